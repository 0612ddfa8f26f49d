/*
 * Keeps the settings as one JSON document in memory, loaded once in the constructor and rewritten
 * whole, encrypted, after every setter. The file holds a 12-byte marker, a random 16-byte IV and
 * AES-256-CBC ciphertext, under a key derived by PBKDF2 from the login name and a machine
 * identifier; a file without the marker is read as plain JSON. Credentials are sealed separately
 * with a second key and stored as Base64 strings, while SHA-256 hex digests still verify. Every
 * public method takes the one mutex, and the private helpers that read or write document_ expect
 * the caller to hold it.
 */
#include "config/config_manager.h"

#include "config/crypto.h"
#include "config/json_text.h"
#include "installation_keys.h"
#include "logger.h"
#include "platform/system_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace korvane {
namespace {

// The marker written at the start of every encrypted file; magic_size is its length without the
// terminating null, so exactly 12 bytes are stored and stripped.
constexpr char magic[] = "KV_ENCRYPTED";
constexpr int magic_size = 12;
// PBKDF2 rounds for the two keys; changing either derives a different key, and files or
// credentials sealed with the old one can no longer be opened.
constexpr int file_key_iterations = 100000;
constexpr int credential_key_iterations = 200000;
// Indexes 0 to 4 are the weekdays, which default_document fills in one loop; _validate walks all
// seven.
constexpr const char* day_names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                     "Friday", "Saturday", "Sunday"};

// Copies the string's bytes with no conversion, so the text is expected to be UTF-8 already.
QByteArray utf8(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// One time slot as stored in weekly_schedule, e.g. {"start":"08:00","end":"22:00"}.
Json slot(const char* start, const char* end) {
    return Json{{"start", start}, {"end", end}};
}

// Also what get_hotkeys answers when the document's hotkeys entry is missing or not an object.
Json default_hotkeys() {
    return Json{{"show_window", "ctrl+alt+a"},
                {"hide_window", "ctrl+alt+h"},
                {"immediate_lock", "ctrl+alt+l"},
                {"quit_program", "ctrl+alt+q"}};
}

// True for exactly 64 hex digits of either case, the shape of the SHA-256 hex digest that
// _encrypt_password falls back to.
bool is_legacy_digest(const std::string& stored) {
    return stored.size() == 64 && std::all_of(stored.begin(), stored.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// The settings document is four levels deep. nlohmann's parser and its copies recurse once per
// level, so a damaged or crafted file nested some hundred thousand levels deep would overflow the
// stack at start-up; anything deeper than this is refused before it is built, like any bad file.
constexpr int max_nesting = 100;

// The callback sees every parse event with its depth, and throwing from it aborts the parse. That
// runtime_error reaches _load_config's generic catch, so a too-deep file is backed up and replaced
// like a damaged one. Returning true keeps every value.
Json parse_settings_text(const QByteArray& text) {
    const auto refuse_deep = [](int depth, Json::parse_event_t, Json&) {
        if (depth > max_nesting)
            throw std::runtime_error("JSON nested deeper than " + std::to_string(max_nesting) + " levels");
        return true;
    };
    return Json::parse(text.constData(), text.constData() + text.size(), refuse_deep);
}

// Writes `bytes` to `path` atomically (temporary file, flush, rename), readable by the owner only:
// the sealed credentials can be unsealed by anyone on this machine who can read the file.
void write_private_file(const QString& path, const QByteArray& bytes) {
    // Serves both the settings file and the backup of a damaged one; any failure throws with the
    // path in the message.
    QSaveFile file(path);
    // Without the direct-write fallback, a folder where the rename cannot be done makes commit
    // fail instead of overwriting the target in place, so the target holds either the old or the
    // new content.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString() + ": " + path.toStdString());
    // Set before any byte is written, so the temporary file already has owner-only permissions
    // before commit renames it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString() + ": " + path.toStdString());
}

} // namespace

ConfigManager::ConfigManager(const QString& settings_folder, const SystemInfo& system_info)
    : system_info_(system_info) {
    if (!QDir().mkpath(settings_folder))
        throw std::runtime_error("cannot create the settings folder " + settings_folder.toStdString());
    // The file name is fixed; backup_file() is the same path with .backup appended.
    config_file_ = QDir::toNativeSeparators(QDir(settings_folder).absoluteFilePath(QStringLiteral("st.pt")));
    logger().info("配置文件路径: " + config_file_.toStdString());
    // Taken although no other thread can see the object yet, so _load_config and _save_locked run
    // under the mutex as they do everywhere else.
    std::lock_guard lock(mutex_);
    _load_config();
}

Json ConfigManager::default_document() {
    Json schedule = Json::object();
    // Days 0 to 4 are Monday to Friday, each with one 08:00 to 22:00 slot.
    for (int day = 0; day < 5; ++day)
        schedule[day_names[day]] = Json::array({slot("08:00", "22:00")});
    schedule["Saturday"] = Json::array({slot("09:00", "23:00")});
    schedule["Sunday"] = Json::array({slot("09:00", "22:00")});
    Json hotkeys = default_hotkeys();
    hotkeys["quit_program"] = "ctrl+alt+e";
    // The three credentials start as null, which credential_set reports as not set, so every
    // verify call fails until one is chosen; 30 and 5 match the getters' fallbacks.
    return Json{{"admin_password", nullptr},
                {"temp_password", nullptr},
                {"weekly_schedule", schedule},
                {"temp_unlock_duration", 30},
                {"warning_before_lock", 5},
                {"whitelist_apps", Json::array()},
                {"emergency_question", "你的出生年份是？"},
                {"emergency_answer", nullptr},
                {"usage_stats", Json::object()},
                {"hotkeys", hotkeys},
                {"autostart_enabled", false},
                {"encryption_version", "v3"}};
}

// ---- load and save -------------------------------------------------------------------------

void ConfigManager::_load_config() {
    // A missing file skips straight to the defaults, which are then saved. An existing file that
    // fails any step falls through the catches to a backup copy, then to the defaults too.
    if (QFileInfo::exists(config_file_)) {
        try {
            QFile file(config_file_);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString() + ": " +
                                         config_file_.toStdString());
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw std::runtime_error(file.errorString().toStdString() + ": " +
                                         config_file_.toStdString());
            Json value;
            // Files with the marker are decrypted from byte 12 on; anything else must be UTF-8
            // JSON text.
            if (bytes.startsWith(magic)) {
                value = _decrypt_config(bytes.mid(magic_size));
            } else {
                crypto::check_utf8(bytes);
                value = parse_settings_text(bytes);
                logger().warning("检测到未加密的配置文件，建议重新保存");
            }
            // Validation may add missing days to value, so it runs before document_ takes it, and
            // a throw here leaves document_ untouched.
            _validate(value);
            document_ = std::move(value);
            return;
        } catch (const Json::parse_error& e) {
            logger().error(std::string("配置文件格式错误，将使用默认配置: ") + e.what());
        } catch (const std::exception& e) {
            logger().error(std::string("读取配置文件失败: ") + e.what());
        }
        // The file is read again because the bytes from the failed attempt are out of scope; the
        // copy keeps the damaged content before the defaults overwrite the file.
        try {
            QFile source(config_file_);
            if (!source.open(QIODevice::ReadOnly))
                throw std::runtime_error(source.errorString().toStdString() + ": " +
                                         config_file_.toStdString());
            const QByteArray bytes = source.readAll();
            if (source.error() != QFileDevice::NoError)
                throw std::runtime_error(source.errorString().toStdString() + ": " +
                                         config_file_.toStdString());
            // Each damaged file replaces the previous backup, with the same owner-only permissions
            // as the settings file.
            write_private_file(backup_file(), bytes);
            logger().info("已备份损坏的配置文件到: " + backup_file().toStdString());
        } catch (const std::exception& e) {
            logger().error(std::string("备份损坏配置文件失败: ") + e.what());
        }
    }
    // Reached when there was no file or it could not be used; the default document stays in memory
    // even when the save fails.
    document_ = default_document();
    if (const auto failure = _save_locked())
        logger().error("无法创建默认配置文件: " + *failure);
    else
        logger().info("已创建默认配置文件");
}

// Throws on a non-object or a missing required key, which _load_config treats as a bad file. A
// missing day is instead filled in place with an 08:00 to 22:00 slot, Saturday and Sunday
// included, and logged.
void ConfigManager::_validate(Json& value) const {
    if (!value.is_object())
        throw std::runtime_error("配置文件内容不是 JSON 对象");
    for (const char* key :
         {"admin_password", "temp_password", "weekly_schedule", "emergency_question", "emergency_answer"})
        if (!value.contains(key))
            throw std::runtime_error(std::string("配置文件缺少必要字段: ") + key);
    Json& schedule = value["weekly_schedule"];
    if (!schedule.is_object())
        throw std::runtime_error("weekly_schedule 不是 JSON 对象");
    for (const char* day : day_names) {
        if (!schedule.contains(day)) {
            logger().warning(std::string("缺少") + day + "的时间计划，使用默认值");
            schedule[day] = Json::array({slot("08:00", "22:00")});
        }
    }
}

// Callers must hold mutex_. Every failure is caught and logged here, so setters can ignore the
// answer and keep their in-memory change; _load_config uses it to choose its log line.
std::optional<std::string> ConfigManager::_save_locked() {
    try {
        // If the key cannot be derived, _encrypt_config answers the plain JSON text, and that is
        // what gets written.
        const QByteArray bytes = _encrypt_config(to_settings_text(document_));
        // The folder may have been removed while we run: made again, it keeps the settings and
        // the minutes held in memory, instead of losing them all to the default document at the
        // next start.
        QDir().mkpath(QFileInfo(config_file_).absolutePath());
        write_private_file(config_file_, bytes);
        logger().debug("配置文件已保存（加密）");
        return std::nullopt;
    } catch (const std::exception& e) {
        logger().error(std::string("保存配置文件失败: ") + e.what());
        return std::string(e.what());
    }
}

void ConfigManager::save_config() {
    std::lock_guard lock(mutex_);
    _save_locked();
}

// A copy taken under the lock, so the caller may keep it while other threads change the store.
Json ConfigManager::document() const {
    std::lock_guard lock(mutex_);
    return document_;
}

// ---- getters and setters -------------------------------------------------------------------

// A hand-edited file may hold a known key with a value of another type: its getter answers the
// default then, as for an absent key.
template <typename T> T ConfigManager::get_or(const char* key, T fallback) const {
    const auto it = document_.find(key);
    if (it == document_.end())
        return fallback;
    // The branch is chosen at compile time by T; the instantiations used here are int, bool and
    // std::string.
    if constexpr (std::is_same_v<T, int>) {
        if (!it->is_number_integer())
            return fallback;
        const auto value = it->get<long long>();
        // e.g. 3000000000 in the file exceeds the int range, so the fallback is answered instead
        // of a wrapped value.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return fallback;
        return static_cast<int>(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->get<bool>() : fallback;
    } else {
        return it->is_string() ? it->get<std::string>() : fallback;
    }
}

// Callers hold mutex_. A credential counts as set only when it is a non-empty string; null, as in
// the default document, means not set.
bool ConfigManager::credential_set(const char* key) const {
    const auto it = document_.find(key);
    return it != document_.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// Replaces the whole schedule without checking its shape; get_day_schedule tolerates odd entries
// when reading.
void ConfigManager::set_weekly_schedule(const Json& schedule) {
    std::lock_guard lock(mutex_);
    document_["weekly_schedule"] = schedule;
    _save_locked();
    logger().info("时间计划已更新");
}

// A single slot object is wrapped into a one-element array, and an array is answered as is. A
// missing day or any other type gives an empty array; day must match one of the English names used
// as keys.
Json ConfigManager::get_day_schedule(const std::string& day) const {
    std::lock_guard lock(mutex_);
    const auto schedule = document_.find("weekly_schedule");
    if (schedule == document_.end() || !schedule->is_object())
        return Json::array();
    const auto entry = schedule->find(day);
    if (entry == schedule->end())
        return Json::array();
    if (entry->is_object())
        return Json::array({*entry});
    if (entry->is_array())
        return *entry;
    return Json::array();
}

bool ConfigManager::is_passwords_configured() const {
    std::lock_guard lock(mutex_);
    return credential_set("admin_password");
}

int ConfigManager::get_temp_unlock_duration() const {
    std::lock_guard lock(mutex_);
    return get_or<int>("temp_unlock_duration", 30);
}

// The value is stored unchecked, and the file is rewritten before the log line.
void ConfigManager::set_temp_unlock_duration(int minutes) {
    std::lock_guard lock(mutex_);
    document_["temp_unlock_duration"] = minutes;
    _save_locked();
    logger().info("临时解锁时长已设置为 " + std::to_string(minutes) + " 分钟");
}

int ConfigManager::get_warning_before_lock() const {
    std::lock_guard lock(mutex_);
    return get_or<int>("warning_before_lock", 5);
}

void ConfigManager::set_warning_before_lock(int minutes) {
    std::lock_guard lock(mutex_);
    document_["warning_before_lock"] = minutes;
    _save_locked();
    logger().info("锁定前提醒时间已设置为 " + std::to_string(minutes) + " 分钟");
}

std::vector<std::string> ConfigManager::get_whitelist_apps() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> apps;
    const auto it = document_.find("whitelist_apps");
    if (it == document_.end() || !it->is_array())
        return apps;
    // Entries that are not strings are skipped, so the answer may be shorter than the stored list.
    for (const auto& entry : *it)
        if (entry.is_string())
            apps.push_back(entry.get<std::string>());
    return apps;
}

void ConfigManager::set_whitelist_apps(const std::vector<std::string>& apps) {
    std::lock_guard lock(mutex_);
    // Stored as a JSON array of strings in the given order, duplicates included.
    document_["whitelist_apps"] = apps;
    _save_locked();
    logger().info("白名单应用已更新，共 " + std::to_string(apps.size()) + " 个");
}

std::string ConfigManager::get_emergency_question() const {
    std::lock_guard lock(mutex_);
    return get_or<std::string>("emergency_question", "你的出生年份是？");
}

void ConfigManager::set_emergency_question(const std::string& question) {
    std::lock_guard lock(mutex_);
    document_["emergency_question"] = question;
    _save_locked();
    logger().info("安全问题已更新");
}

void ConfigManager::set_emergency_answer(const std::string& answer) {
    std::lock_guard lock(mutex_);
    // Sealed with the credential key, like the passwords, and later checked by decrypting rather
    // than by hashing.
    document_["emergency_answer"] = _encrypt_password(answer);
    _save_locked();
    logger().info("安全答案已更新");
}

bool ConfigManager::verify_emergency_answer(const std::string& answer) const {
    std::lock_guard lock(mutex_);
    if (!credential_set("emergency_answer"))
        return false;
    // credential_set has confirmed the entry exists and is a string, so get<std::string> cannot
    // throw here.
    return _verify_password(answer, document_["emergency_answer"].get<std::string>());
}

Json ConfigManager::get_usage_stats() const {
    std::lock_guard lock(mutex_);
    const auto it = document_.find("usage_stats");
    return it != document_.end() && it->is_object() ? *it : Json::object();
}

void ConfigManager::update_usage_stats(const std::string& date_key, double minutes) {
    std::lock_guard lock(mutex_);
    // operator[] creates the entry when absent; a non-object value is replaced by an empty object,
    // dropping whatever was there.
    Json& stats = document_["usage_stats"];
    if (!stats.is_object())
        stats = Json::object();
    Json& entry = stats[date_key];
    // Minutes accumulate per date key, e.g. 12.5 stored plus 3 gives 15.5; a missing or
    // non-numeric entry starts from 0. The whole file is rewritten on each call.
    const double before = entry.is_number() ? entry.get<double>() : 0.0;
    entry = before + minutes;
    _save_locked();
}

void ConfigManager::clear_usage_stats() {
    std::lock_guard lock(mutex_);
    document_["usage_stats"] = Json::object();
    _save_locked();
    logger().info("使用统计已清除");
}

bool ConfigManager::get_autostart_enabled() const {
    std::lock_guard lock(mutex_);
    return get_or<bool>("autostart_enabled", false);
}

void ConfigManager::set_autostart_enabled(bool enabled) {
    std::lock_guard lock(mutex_);
    document_["autostart_enabled"] = enabled;
    _save_locked();
    logger().info(std::string("开机自启已") + (enabled ? "启用" : "禁用"));
}

Json ConfigManager::get_hotkeys() const {
    std::lock_guard lock(mutex_);
    const auto it = document_.find("hotkeys");
    return it != document_.end() && it->is_object() ? *it : default_hotkeys();
}

// action may be any name, not only the four defaults; it is added as a new key when absent.
void ConfigManager::set_hotkey(const std::string& action, const std::string& hotkey) {
    std::lock_guard lock(mutex_);
    Json& hotkeys = document_["hotkeys"];
    if (!hotkeys.is_object())
        hotkeys = Json::object();
    hotkeys[action] = hotkey;
    _save_locked();
    logger().info("快捷键 " + action + " 已设置为 " + hotkey);
}

void ConfigManager::set_admin_password(const std::string& password) {
    std::lock_guard lock(mutex_);
    document_["admin_password"] = _encrypt_password(password);
    // Stored with each new admin or temporary password; nothing in this file reads it back.
    document_["encryption_version"] = "v3";
    _save_locked();
    logger().info("管理员密码已更新");
}

void ConfigManager::set_temp_password(const std::string& password) {
    std::lock_guard lock(mutex_);
    document_["temp_password"] = _encrypt_password(password);
    document_["encryption_version"] = "v3";
    _save_locked();
    logger().info("临时密码已更新");
}

bool ConfigManager::verify_admin_password(const std::string& password) const {
    std::lock_guard lock(mutex_);
    if (!credential_set("admin_password")) {
        logger().warning("管理员密码未设置");
        return false;
    }
    // Only success or failure is logged, never the password itself.
    const bool ok = _verify_password(password, document_["admin_password"].get<std::string>());
    logger().debug(std::string("管理员密码验证: ") + (ok ? "成功" : "失败"));
    return ok;
}

bool ConfigManager::verify_temp_password(const std::string& password) const {
    std::lock_guard lock(mutex_);
    if (!credential_set("temp_password")) {
        logger().warning("临时密码未设置");
        return false;
    }
    const bool ok = _verify_password(password, document_["temp_password"].get<std::string>());
    logger().debug(std::string("临时密码验证: ") + (ok ? "成功" : "失败"));
    return ok;
}

// The same check as verify_admin_password, without its log lines.
bool ConfigManager::verify_old_admin_password(const std::string& password) const {
    std::lock_guard lock(mutex_);
    if (!credential_set("admin_password"))
        return false;
    return _verify_password(password, document_["admin_password"].get<std::string>());
}

// ---- machine-bound keys, envelope and credentials -------------------------------------------

std::string ConfigManager::_get_machine_identifier() const {
    // When the system cannot name the machine, its hardware address in decimal is used instead.
    // prefetch_file_key makes the same choice, so both derive the same key.
    try {
        return system_info_.machine_identifier();
    } catch (const std::exception& e) {
        logger().warning(std::string("获取机器标识符失败: ") + e.what());
        return std::to_string(system_info_.hardware_address());
    }
}

namespace {
// Key input is prefix + login + "_" + machine + suffix as UTF-8, e.g. login ana on machine M1 puts
// ana_M1 between prefix and suffix.
QByteArray key_password(const std::string& login, const std::string& machine, const char* prefix,
                        const char* suffix) {
    return utf8(std::string(prefix) + login + "_" + machine + suffix);
}

// PBKDF2-HMAC-SHA1 with the given salt and rounds yields 32 bytes, the AES-256 key size. Both keys
// depend on login and machine, so a file copied to another user or machine fails to decrypt or
// parse, and _load_config backs it up and starts from the defaults.
QByteArray derive_key(const std::string& login, const std::string& machine, const char* prefix,
                      const char* suffix, const char* salt, int iterations) {
    return crypto::pbkdf2_hmac_sha1(key_password(login, machine, prefix, suffix), QByteArray(salt),
                                    iterations, 32);
}
} // namespace

QByteArray ConfigManager::_get_file_encryption_key() const {
    const std::string login = system_info_.login_name();
    return derive_key(login, _get_machine_identifier(), installation::file_key_prefix,
                      installation::file_key_suffix, installation::file_key_salt, file_key_iterations);
}

// Builds the same password, salt and rounds as _get_file_encryption_key, so the prefetched result
// equals the key the store derives. Any exception, such as a failing login lookup, answers null.
std::unique_ptr<crypto::Pbkdf2Prefetch> ConfigManager::prefetch_file_key(const SystemInfo& system_info) {
    try {
        const std::string login = system_info.login_name();
        std::string machine;
        try {
            machine = system_info.machine_identifier();
        } catch (const std::exception&) {
            machine = std::to_string(system_info.hardware_address()); // as _get_machine_identifier
        }
        return std::make_unique<crypto::Pbkdf2Prefetch>(
            key_password(login, machine, installation::file_key_prefix, installation::file_key_suffix),
            QByteArray(installation::file_key_salt), file_key_iterations, 32);
    } catch (const std::exception&) {
        return nullptr;
    }
}

QByteArray ConfigManager::_get_password_encryption_key() const {
    const std::string login = system_info_.login_name();
    return derive_key(login, _get_machine_identifier(), installation::credential_key_prefix,
                      installation::credential_key_suffix, installation::credential_key_salt,
                      credential_key_iterations);
}

// Output is the marker, then a random 16-byte IV, then ciphertext; a fresh IV makes each save
// differ even for the same settings. On any failure the plain JSON bytes are answered, and
// _load_config reads those back through its unencrypted branch.
QByteArray ConfigManager::_encrypt_config(const std::string& json_text) const {
    try {
        const QByteArray key = _get_file_encryption_key();
        const QByteArray iv = crypto::random_bytes(16);
        return QByteArray(magic, magic_size) + iv + crypto::aes256_cbc_encrypt(key, iv, utf8(json_text));
    } catch (const std::exception& e) {
        logger().error(std::string("加密配置文件失败: ") + e.what());
        return utf8(json_text);
    }
}

Json ConfigManager::_decrypt_config(const QByteArray& after_magic) const {
    try {
        const QByteArray key = _get_file_encryption_key();
        // Fewer than 16 bytes cannot hold the IV, e.g. a file that is the marker alone.
        if (after_magic.size() < 16)
            throw std::runtime_error("IV must be 16 bytes long, got " + std::to_string(after_magic.size()));
        // first(16) is the IV and the rest is ciphertext, mirroring the layout _encrypt_config
        // writes.
        const QByteArray plain = crypto::aes256_cbc_decrypt(key, after_magic.first(16), after_magic.mid(16));
        crypto::check_utf8(plain);
        return parse_settings_text(plain);
    } catch (const std::exception& e) {
        logger().error(std::string("解密配置文件失败: ") + e.what());
        // Rethrown after logging so that _load_config backs the file up and falls back to the
        // defaults.
        throw;
    }
}

// The answer is Base64 of IV plus ciphertext. On failure it is the SHA-256 hex digest of the
// secret instead, which _verify_password recognises by its shape.
std::string ConfigManager::_encrypt_password(const std::string& secret) const {
    try {
        const QByteArray key = _get_password_encryption_key();
        const QByteArray iv = crypto::random_bytes(16);
        return (iv + crypto::aes256_cbc_encrypt(key, iv, utf8(secret))).toBase64().toStdString();
    } catch (const std::exception& e) {
        logger().error(std::string("加密密码失败: ") + e.what());
        return crypto::sha256_hex(utf8(secret));
    }
}

bool ConfigManager::_verify_password(const std::string& candidate, const std::string& stored) const {
    // A legacy digest is hexadecimal digits only; a sealed text of the same length is Base64 of
    // random bytes and (but for a vanishing chance) holds other characters.
    if (is_legacy_digest(stored))
        return crypto::sha256_hex(utf8(candidate)) == stored;
    try {
        const QByteArray key = _get_password_encryption_key();
        // Decoding aborts on any invalid Base64 character, so a damaged string fails instead of
        // decoding in part.
        const auto decoded =
            QByteArray::fromBase64Encoding(utf8(stored), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw std::runtime_error("the stored credential is not valid Base64");
        const QByteArray& raw = *decoded;
        // At least 32 bytes: the 16-byte IV plus one 16-byte cipher block.
        if (raw.size() < 32)
            throw std::runtime_error("the stored credential is too short: " + std::to_string(raw.size()) +
                                     " bytes");
        const QByteArray plain = crypto::aes256_cbc_decrypt(key, raw.first(16), raw.mid(16));
        crypto::check_utf8(plain);
        // Compares the decrypted bytes with the candidate's UTF-8 bytes exactly, so case and
        // whitespace matter.
        return plain == utf8(candidate);
    } catch (const std::exception& e) {
        // Every failure, a key that no longer matches included, answers false rather than throwing
        // to the caller.
        logger().error(std::string("验证密码失败: ") + e.what());
        return false;
    }
}

} // namespace korvane
