// The settings file as it is read at start-up: the input becomes st.pt in an empty folder and a
// store is built over it, then everything the program reads from a loaded document is asked for.
// A first byte "E" seals the rest with this machine's file key in a valid envelope, so the
// decrypted text goes through the same UTF-8, JSON and validation steps as a plain file; any
// other first byte leaves the rest as it is (plain text, or an envelope of the input's making).
#include "config/config_manager.h"
#include "config/crypto.h"
#include "fuzz_environment.h"
#include "platform/hotkey_combination.h"
#include "time_checker.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

using korvane::ConfigManager;
using korvane::Json;
using korvane::fuzz::FuzzEnvironment;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "settings_load: %s\n", what);
    std::abort();
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write the settings file");
}

QByteArray sealed(const QByteArray& plain) {
    // Any store of this login on this machine has the key the loaded store will use.
    static const QByteArray key = ConfigManager(FuzzEnvironment::get().folder(QStringLiteral("key")),
                                                FuzzEnvironment::get().system_info())
                                      ._get_file_encryption_key();
    static const QByteArray iv("korvane-fuzz-iv!", 16);
    return QByteArray("KV_ENCRYPTED") + iv + korvane::crypto::aes256_cbc_encrypt(key, iv, plain);
}

// What the controller, the lock screen, the tray and the settings window read.
void read_everything(const ConfigManager& store) {
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        store.get_day_schedule(day);
    korvane::test::FakeClock clock; // a Monday noon
    for (const QDateTime& at : {QDateTime(QDate(2024, 3, 4), QTime(12, 0)),
                                QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 999))}) {
        clock.set(at);
        const korvane::TimeChecker checker(store, clock);
        checker.is_locked_time();
        checker.get_next_unlock_time();
        checker.get_next_lock_time();
    }
    const Json hotkeys = store.get_hotkeys();
    for (const auto& [action, text] : hotkeys.items()) {
        if (!text.is_string())
            continue;
        try {
            korvane::parse_hotkey_combination(text.get<std::string>());
        } catch (const std::runtime_error&) {
        }
    }
    store.get_temp_unlock_duration();
    store.get_warning_before_lock();
    store.get_whitelist_apps();
    store.get_emergency_question();
    store.get_usage_stats();
    store.get_autostart_enabled();
    store.is_passwords_configured();
    store.verify_admin_password("1234");
    store.verify_temp_password("1234");
    store.verify_emergency_answer("2010");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const QString folder = FuzzEnvironment::get().folder(QStringLiteral("settings"));
    const QString file = folder + QStringLiteral("/st.pt");
    QFile::remove(file + QStringLiteral(".backup"));
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    write_file(file, data[0] == 'E' ? sealed(rest) : rest);

    const auto& system_info = FuzzEnvironment::get().system_info();
    Json loaded;
    {
        ConfigManager store(folder, system_info);
        read_everything(store);
        loaded = store.document();
        store.save_config();
    }
    // Whatever was loaded is written in a form that loads back to the same document.
    if (ConfigManager(folder, system_info).document() != loaded)
        fail("the saved document does not load back the same");
    return 0;
}
