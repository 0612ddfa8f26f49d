#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class SystemInfo;
namespace crypto {
class Pbkdf2Prefetch;
}
using Json = nlohmann::ordered_json;

// The settings store: holds the one settings document, reads it once at construction, writes
// the whole (machine-bound encrypted) file after every change, and seals and verifies the
// credentials. Thread-safe: one mutex guards the document; object and list answers are copies.
class ConfigManager final {
public:
    // `settings_folder` is created when missing; throws std::runtime_error when it cannot be.
    ConfigManager(const QString& settings_folder, const SystemInfo& system_info);

    ConfigManager(const ConfigManager&) = delete;
    ConfigManager& operator=(const ConfigManager&) = delete;

    static Json default_document();

    // Starts deriving the settings file's key on a worker thread: it depends only on who and where
    // we run, and it is most of what a start costs, so a start can have it derived on another core
    // while the UI toolkit comes up. A store constructed while the returned object lives takes it
    // from there. Quiet: nothing is logged here, a failing lookup is reported by the store when it
    // asks for the key itself. Null when the login name cannot be had.
    static std::unique_ptr<crypto::Pbkdf2Prefetch> prefetch_file_key(const SystemInfo& system_info);

    QString config_file() const { return config_file_; }
    QString backup_file() const { return config_file_ + QStringLiteral(".backup"); }

    void set_weekly_schedule(const Json& schedule);
    Json get_day_schedule(const std::string& day) const;
    bool is_passwords_configured() const;
    int get_temp_unlock_duration() const;
    void set_temp_unlock_duration(int minutes);
    int get_warning_before_lock() const;
    void set_warning_before_lock(int minutes);
    std::vector<std::string> get_whitelist_apps() const;
    void set_whitelist_apps(const std::vector<std::string>& apps);
    std::string get_emergency_question() const;
    void set_emergency_question(const std::string& question);
    void set_emergency_answer(const std::string& answer);
    bool verify_emergency_answer(const std::string& answer) const;
    Json get_usage_stats() const;
    void update_usage_stats(const std::string& date_key, double minutes);
    void clear_usage_stats();
    bool get_autostart_enabled() const;
    void set_autostart_enabled(bool enabled);
    Json get_hotkeys() const;
    void set_hotkey(const std::string& action, const std::string& hotkey);
    void set_admin_password(const std::string& password);
    void set_temp_password(const std::string& password);
    bool verify_admin_password(const std::string& password) const;
    bool verify_temp_password(const std::string& password) const;
    bool verify_old_admin_password(const std::string& password) const;
    void save_config();

    // A copy of the whole document (statistics, tests, tools).
    Json document() const;

    // Credential and envelope operations; public so tools and tests can reach them directly.
    std::string _get_machine_identifier() const;
    QByteArray _get_file_encryption_key() const;
    QByteArray _get_password_encryption_key() const;
    QByteArray _encrypt_config(const std::string& json_text) const;
    Json _decrypt_config(const QByteArray& after_magic) const;
    std::string _encrypt_password(const std::string& secret) const;
    bool _verify_password(const std::string& candidate, const std::string& stored) const;

private:
    void _load_config();
    void _validate(Json& value) const;
    // Writes the file; answers the failure description, already logged, or nothing.
    std::optional<std::string> _save_locked();
    bool credential_set(const char* key) const;
    template <typename T> T get_or(const char* key, T fallback) const;

    const SystemInfo& system_info_;
    QString config_file_;
    mutable std::mutex mutex_;
    Json document_;
};

} // namespace korvane
