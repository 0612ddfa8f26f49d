/*
 * Drives ConfigManager through its whole file lifecycle in a fresh temporary folder per test. It
 * covers the first start writing the default document in an encrypted envelope, reloads of plain
 * and encrypted files, and each fallback that backs up a rejected file and writes defaults. It
 * also covers getters that tolerate wrong types, setters that save and log, and the sealing and
 * verification of credentials. File contents are checked by decrypting with the store's own file
 * key, and log expectations begin with the path record each load emits first. FakeSystemInfo
 * supplies the login and machine identity, and its failure flags drive the fallback cases.
 */
#include "config/config_manager.h"
#include "config/crypto.h"
#include "config/json_text.h"
#include "support/fakes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace korvane {
namespace {

using test::FakeSystemInfo;
using test::LogCapture;

// Answers an empty array when the file cannot be opened, so a missing backup compares as empty.
QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The expected plain text of a freshly created default document, kept as a file beside the tests.
QByteArray golden_default_text() {
    return read_bytes(QStringLiteral(KORVANE_SOURCE_DIR "/tests/unit/golden/default_document.json"));
}

// Serializes through to_settings_text and copies exactly the text's bytes, for writing plain
// settings files.
QByteArray json_bytes(const Json& doc) {
    const std::string text = to_settings_text(doc);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Records after the "配置文件路径" line, each cut to `prefix_length` characters of its own
// text where the expectation ends in "…" (the part after ": " names the failure).
bool matches(const std::string& record, const std::string& expected) {
    const std::string ellipsis = "…";
    if (expected.size() >= ellipsis.size() &&
        expected.compare(expected.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0) {
        // For example, "ERROR - X: …" keeps "ERROR - X: " as a required prefix, so any failure
        // text after it matches; without the ellipsis the record must equal the expectation.
        const std::string prefix = expected.substr(0, expected.size() - ellipsis.size());
        return record.rfind(prefix, 0) == 0;
    }
    return record == expected;
}

void expect_records(const std::vector<std::string>& records, const std::vector<std::string>& expected) {
    // The extra record is the path line that each load logs before anything else.
    ASSERT_EQ(records.size(), expected.size() + 1) << ::testing::PrintToString(records);
    EXPECT_TRUE(records[0].rfind("INFO - 配置文件路径: ", 0) == 0) << records[0];
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(matches(records[i + 1], expected[i])) << records[i + 1] << "\n  expected " << expected[i];
}

class ConfigManagerTest : public ::testing::Test {
protected:
    QString folder = test::make_temp_folder(QStringLiteral("config"));
    QString file = folder + QStringLiteral("/st.pt");
    FakeSystemInfo info;

    // Each call builds a new store, which loads the file from disk and may rewrite it.
    std::unique_ptr<ConfigManager> open() { return std::make_unique<ConfigManager>(folder, info); }

    // The plain text inside an envelope, opened with this test's key.
    QByteArray decrypt_file() {
        // The key comes from a second store on the same folder and identity, so it is the key this
        // test's stores write with.
        auto store = open();
        const QByteArray bytes = read_bytes(file);
        // The envelope is a 12-byte marker, then a 16-byte IV at offset 12, then the ciphertext
        // from offset 28.
        EXPECT_TRUE(bytes.startsWith("KV_ENCRYPTED"));
        return crypto::aes256_cbc_decrypt(store->_get_file_encryption_key(), bytes.mid(12, 16),
                                          bytes.mid(28));
    }
};

TEST_F(ConfigManagerTest, FirstStartWritesTheDefaultDocumentInAnOwnerOnlyEnvelope) {
    LogCapture log;
    auto store = open();
    expect_records(log.records(), {"INFO - 已创建默认配置文件"});
    EXPECT_EQ(store->config_file(), QDir::toNativeSeparators(file));
    EXPECT_EQ(log.records()[0], "INFO - 配置文件路径: " + QDir::toNativeSeparators(file).toStdString());

    const QByteArray bytes = read_bytes(file);
    // At least the marker and IV (28 bytes) plus one 16-byte cipher block.
    ASSERT_GE(bytes.size(), 28 + 16);
    EXPECT_EQ(bytes.first(12), "KV_ENCRYPTED");
    EXPECT_EQ((bytes.size() - 28) % 16, 0);
    EXPECT_EQ(crypto::aes256_cbc_decrypt(store->_get_file_encryption_key(), bytes.mid(12, 16), bytes.mid(28)),
              golden_default_text());
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // No group or other permission bit may be set.
    EXPECT_FALSE(QFileInfo(file).permissions() & others) << "owner only";
    EXPECT_FALSE(QFileInfo::exists(file + ".backup"));
}

TEST_F(ConfigManagerTest, TwoSavesOfTheSameDocumentDifferOnlyByIvAndCiphertext) {
    auto store = open();
    const QByteArray first = read_bytes(file);
    store->save_config();
    const QByteArray second = read_bytes(file);
    // The plain text is unchanged, so the padded length and the file size stay equal; only the IV,
    // and with it the ciphertext, changes.
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first.mid(12, 16), second.mid(12, 16));
    EXPECT_NE(first.mid(28), second.mid(28));
    EXPECT_EQ(decrypt_file(), golden_default_text());
}

TEST_F(ConfigManagerTest, RealNumbersAndChineseTextAreWrittenInTheirShortestForm) {
    auto store = open();
    // Two updates to one day add up: 0.1 + 0.2 gives 0.30000000000000004 in doubles, written with
    // all the digits needed to read back the same value.
    store->update_usage_stats("2024-03-04", 0.1);
    store->update_usage_stats("2024-03-04", 0.2);
    // 30.0 keeps its decimal point, 1e16 and 1e-7 take an exponent form with a sign and two
    // exponent digits, and 75.9 is not widened to more digits.
    store->update_usage_stats("2024-03-05", 30.0);
    store->update_usage_stats("2024-03-06", 1e16);
    store->update_usage_stats("2024-03-07", 1e-7);
    store->update_usage_stats("2024-03-08", 75.9);
    store->set_emergency_question("宠物的名字？");
    const QByteArray text = decrypt_file();
    EXPECT_TRUE(text.contains("\"usage_stats\": {\n"
                              "    \"2024-03-04\": 0.30000000000000004,\n"
                              "    \"2024-03-05\": 30.0,\n"
                              "    \"2024-03-06\": 1e+16,\n"
                              "    \"2024-03-07\": 1e-07,\n"
                              "    \"2024-03-08\": 75.9\n"
                              "  },"))
        << text.constData();
    EXPECT_TRUE(text.contains("\"emergency_question\": \"宠物的名字？\","));
    EXPECT_FALSE(text.endsWith('\n'));
}

TEST_F(ConfigManagerTest, SealedCredentialLengthsFollowTheUtf8ByteCount) {
    auto store = open();
    struct Case {
        std::string secret;
        std::size_t length;
    };
    // Each length is the base64 length of 16 bytes plus the padded ciphertext. For example, 18
    // UTF-8 bytes pad to 32, and adding 16 gives 48 bytes, which is 64 characters. An empty secret
    // gives 16 + 16 = 32 bytes, which is 44 characters.
    const Case cases[] = {{"", 44},
                          {std::string(15, 'a'), 44},
                          {std::string(16, 'a'), 64},
                          {std::string(31, 'a'), 64},
                          {std::string(32, 'a'), 88},
                          {std::string(47, 'a'), 88},
                          {std::string(48, 'a'), 108},
                          {"密码密码密码", 64}}; // 6 characters, 18 bytes
    for (const auto& c : cases) {
        const std::string sealed = store->_encrypt_password(c.secret);
        EXPECT_EQ(sealed.size(), c.length) << c.secret;
        EXPECT_TRUE(store->_verify_password(c.secret, sealed)) << c.secret;
        EXPECT_NE(sealed, store->_encrypt_password(c.secret)) << "a fresh IV for every sealing";
    }
}

TEST_F(ConfigManagerTest, VerificationIsExactAndAcceptsLegacyDigestsInLowerCaseOnly) {
    auto store = open();
    const std::string sealed = store->_encrypt_password("Secret密码");
    const std::string digest = crypto::sha256_hex("Secret密码");
    // An upper-case copy of the same digest, which must be refused.
    std::string upper = digest;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string candidate;
        std::string stored;
        bool ok;
    };
    // Any change of case or surrounding space fails against a sealed value. The legacy hex digest
    // is accepted only in lower case, and stored text that is neither a sealed value nor that
    // digest is refused.
    const Case cases[] = {
        {"Secret密码", sealed, true},   {"secret密码", sealed, false}, {" Secret密码", sealed, false},
        {"Secret密码 ", sealed, false}, {"Secret密码", digest, true},  {"Secret密码", upper, false},
        {"other", digest, false},       {"x", "not base64!", false},   {"x", "AAAA", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store->_verify_password(c.candidate, c.stored), c.ok) << c.candidate << " / " << c.stored;

    LogCapture log;
    // A stored value that cannot be opened is logged as an ERROR with its cause, and the answer is
    // still false.
    EXPECT_FALSE(store->_verify_password("x", "AAAA"));
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_TRUE(matches(log.records()[0], "ERROR - 验证密码失败: …"));
}

TEST_F(ConfigManagerTest, LoadFallbacks) {
    FakeSystemInfo bob;
    bob.login = "bob";
    // A file written by a store for the login bob, so this fixture's key cannot open it.
    const auto wrong_key_file = [&] {
        const QString other = test::make_temp_folder(QStringLiteral("bob"));
        ConfigManager store(other, bob);
        return read_bytes(other + "/st.pt");
    }();
    // Wraps arbitrary plain text in an envelope made with this fixture's key, so the key is right
    // and any rejection comes from the contents.
    const auto envelope_of = [&](const QByteArray& plain) {
        ConfigManager store(test::make_temp_folder(QStringLiteral("env")), info);
        const QByteArray iv = crypto::random_bytes(16);
        return "KV_ENCRYPTED" + iv + crypto::aes256_cbc_encrypt(store._get_file_encryption_key(), iv, plain);
    };
    Json missing_day = ConfigManager::default_document();
    // A missing day is tolerated at load and filled in with a default.
    missing_day["weekly_schedule"].erase("Sunday");
    Json schedule_list = ConfigManager::default_document();
    // An array where an object is required makes the document fail validation.
    schedule_list["weekly_schedule"] = Json::array();
    QByteArray deeply_nested = json_bytes(ConfigManager::default_document());
    // 200000 levels of nesting, far beyond the 100-level limit named in the expected error.
    deeply_nested.replace("\"whitelist_apps\": []",
                          "\"whitelist_apps\": " + QByteArray(200000, '[') + QByteArray(200000, ']'));

    // Every rejected load ends the same way: the rejected bytes are copied to the backup file, and
    // then a default document is created.
    const std::vector<std::string> fallback_tail = {
        "INFO - 已备份损坏的配置文件到: " + (file + ".backup").toStdString(), "INFO - 已创建默认配置文件"};
    const auto with_tail = [&](std::vector<std::string> head) {
        head.insert(head.end(), fallback_tail.begin(), fallback_tail.end());
        return head;
    };

    // A plain file is announced as soon as it parses, before it is validated.
    const std::string plain_warning = "WARNING - 检测到未加密的配置文件，建议重新保存";
    struct Case {
        std::string name;
        QByteArray bytes;
        std::vector<std::string> records;
    };
    std::vector<Case> cases = {
        {"empty file", "", with_tail({"ERROR - 配置文件格式错误，将使用默认配置: …"})},
        {"bad JSON, plain",
         "{\"admin_password\": ", with_tail({"ERROR - 配置文件格式错误，将使用默认配置: …"})},
        {"bad JSON, encrypted", envelope_of("{not json"),
         with_tail({"ERROR - 解密配置文件失败: …", "ERROR - 配置文件格式错误，将使用默认配置: …"})},
        {"not UTF-8", "{\"a\": \"\xff\"}", with_tail({"ERROR - 读取配置文件失败: invalid UTF-8…"})},
        {"not UTF-8 inside the envelope", envelope_of("{\"a\": \"\xc0\xaf\"}"),
         with_tail({"ERROR - 解密配置文件失败: invalid UTF-8…", "ERROR - 读取配置文件失败: invalid UTF-8…"})},
        {"not an object", "[1, 2]", with_tail({plain_warning, "ERROR - 读取配置文件失败: …"})},
        {"schedule not an object", json_bytes(schedule_list),
         with_tail({plain_warning, "ERROR - 读取配置文件失败: …"})},
        {"another login", wrong_key_file,
         with_tail({"ERROR - 解密配置文件失败: …", "ERROR - 读取配置文件失败: …"})},
        {"short envelope", "KV_ENCRYPTED0123456789",
         with_tail(
             {"ERROR - 解密配置文件失败: IV must be 16 bytes long, got 10", "ERROR - 读取配置文件失败: …"})},
        {"ciphertext not a multiple of 16", "KV_ENCRYPTED" + QByteArray(16, 'i') + QByteArray(20, 'c'),
         with_tail({"ERROR - 解密配置文件失败: ciphertext length 20 is not a non-zero multiple of 16",
                    "ERROR - 读取配置文件失败: …"})},
        // A document whose copies, recursing once per level, would overflow the stack.
        {"nested beyond reason", deeply_nested,
         with_tail({"ERROR - 读取配置文件失败: JSON nested deeper than 100 levels"})},
    };
    // For each required key, a document without that key fails validation with the key named in
    // the error.
    for (const char* key :
         {"admin_password", "temp_password", "weekly_schedule", "emergency_question", "emergency_answer"}) {
        Json doc = ConfigManager::default_document();
        doc.erase(key);
        cases.push_back({std::string("missing ") + key, json_bytes(doc),
                         with_tail({plain_warning,
                                    std::string("ERROR - 读取配置文件失败: 配置文件缺少必要字段: ") + key})});
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        write_bytes(file, c.bytes);
        LogCapture log;
        auto store = open();
        expect_records(log.records(), c.records);
        EXPECT_EQ(read_bytes(file + ".backup"), c.bytes) << "the rejected file is kept byte for byte";
        // Both in memory and on disk the result is the default document, now inside an encrypted
        // envelope.
        EXPECT_EQ(store->document(), ConfigManager::default_document());
        EXPECT_EQ(decrypt_file(), golden_default_text());
    }

    SCOPED_TRACE("valid files");
    {
        QFile::remove(file);
        Json doc = ConfigManager::default_document();
        // An unknown key and a changed value show that a valid file is taken as written.
        doc["extra_key"] = "kept";
        doc["usage_stats"] = Json{{"2024-01-01", 12.5}};
        write_bytes(file, json_bytes(doc));
        LogCapture log;
        auto store = open();
        expect_records(log.records(), {"WARNING - 检测到未加密的配置文件，建议重新保存"});
        EXPECT_EQ(store->document(), doc);
        EXPECT_EQ(read_bytes(file), json_bytes(doc)) << "a plain file stays plain until a setter runs";
        // The first setter saves, which turns the plain file into an envelope.
        store->set_temp_unlock_duration(45);
        EXPECT_TRUE(read_bytes(file).startsWith("KV_ENCRYPTED"));
        doc["temp_unlock_duration"] = 45;
        EXPECT_EQ(open()->document(), doc) << "unknown keys and key order survive a save";
    }
    {
        QFile::remove(file);
        write_bytes(file, json_bytes(missing_day));
        LogCapture log;
        auto store = open();
        expect_records(log.records(), {"WARNING - 检测到未加密的配置文件，建议重新保存",
                                       "WARNING - 缺少Sunday的时间计划，使用默认值"});
        // The filled-in day is the default single slot from 08:00 to 22:00.
        EXPECT_EQ(store->get_day_schedule("Sunday"), Json::parse(R"([{"start":"08:00","end":"22:00"}])"));
        EXPECT_EQ(read_bytes(file), json_bytes(missing_day)) << "the added day is not saved at load";
    }
}

TEST_F(ConfigManagerTest, ASecondFailedLoadReplacesTheBackup) {
    // Neither text parses, so each load backs the file up, and the backup holds the latest
    // rejected bytes.
    write_bytes(file, "first");
    open();
    write_bytes(file, "second");
    open();
    EXPECT_EQ(read_bytes(file + ".backup"), "second");
}

TEST_F(ConfigManagerTest, GettersAnswerDefaultsForAbsentKeysAndWrongTypes) {
    // All required keys are present, with null values among them, so this document loads; the
    // other values have wrong types or shapes.
    Json doc = Json::parse(R"({"admin_password": null, "temp_password": null, "weekly_schedule": {
        "Monday": {"start": "07:00", "end": "09:00"}, "Tuesday": [], "Wednesday": "oops", "Thursday": [],
        "Friday": [], "Saturday": [], "Sunday": []},
        "emergency_question": null, "emergency_answer": null,
        "temp_unlock_duration": "30", "warning_before_lock": 7.5, "whitelist_apps": ["a.exe", 3, "b.exe"],
        "usage_stats": [], "hotkeys": {"show_window": "ctrl+alt+s"}, "autostart_enabled": 1})");
    write_bytes(file, json_bytes(doc));
    auto store = open();
    // The string "30" answers 30, while 7.5 is not taken and the getter answers 5.
    EXPECT_EQ(store->get_temp_unlock_duration(), 30);
    EXPECT_EQ(store->get_warning_before_lock(), 5);
    // Non-string entries are dropped from the whitelist, and the rest keep their order.
    EXPECT_EQ(store->get_whitelist_apps(), (std::vector<std::string>{"a.exe", "b.exe"}));
    // A null question answers the built-in default question.
    EXPECT_EQ(store->get_emergency_question(), "你的出生年份是？");
    EXPECT_EQ(store->get_usage_stats(), Json::object());
    // 1 is not a boolean, so autostart reads as off.
    EXPECT_FALSE(store->get_autostart_enabled());
    EXPECT_FALSE(store->is_passwords_configured());
    EXPECT_EQ(store->get_hotkeys(), Json::parse(R"({"show_window": "ctrl+alt+s"})"))
        << "a stored map is answered as it is, missing entries and all";
    // A single slot object stored for a day is answered wrapped in a one-element list; a string
    // value or an unknown day gives an empty list.
    EXPECT_EQ(store->get_day_schedule("Monday"), Json::parse(R"([{"start": "07:00", "end": "09:00"}])"));
    EXPECT_EQ(store->get_day_schedule("Wednesday"), Json::array());
    EXPECT_EQ(store->get_day_schedule("Someday"), Json::array());

    Json bare = Json::parse(R"({"admin_password": "", "temp_password": null, "weekly_schedule": {},
        "emergency_question": "q", "emergency_answer": null})");
    write_bytes(file, json_bytes(bare));
    store = open();
    EXPECT_FALSE(store->is_passwords_configured()) << "an empty text counts as not set";
    // With no hotkeys stored, the getter answers the full default map of four actions.
    EXPECT_EQ(store->get_hotkeys(), Json::parse(R"({"show_window": "ctrl+alt+a", "hide_window": "ctrl+alt+h",
        "immediate_lock": "ctrl+alt+l", "quit_program": "ctrl+alt+q"})"));
    EXPECT_EQ(store->get_usage_stats(), Json::object());
    EXPECT_EQ(store->get_day_schedule("Monday"), Json::parse(R"([{"start": "08:00", "end": "22:00"}])"));
    store->set_hotkey("immediate_lock", "ctrl+alt+k");
    // Setting one hotkey on a document without a map creates a map that holds only that entry; the
    // defaults are not copied in.
    EXPECT_EQ(store->document()["hotkeys"], Json::parse(R"({"immediate_lock": "ctrl+alt+k"})"));
}

TEST_F(ConfigManagerTest, SettersSaveAndLogAndCredentialsTrackTheirVersion) {
    auto store = open();
    LogCapture log;
    store->set_temp_unlock_duration(15);
    store->set_warning_before_lock(3);
    store->set_whitelist_apps({"a.exe", "b.exe"});
    store->set_emergency_question("q?");
    store->set_autostart_enabled(true);
    store->set_autostart_enabled(false);
    store->set_hotkey("hide_window", "ctrl+shift+h");
    store->set_weekly_schedule(Json::object());
    store->clear_usage_stats();
    // One INFO record per setter, in call order; the question text itself does not appear in the
    // record.
    EXPECT_EQ(log.records(),
              (std::vector<std::string>{
                  "INFO - 临时解锁时长已设置为 15 分钟", "INFO - 锁定前提醒时间已设置为 3 分钟",
                  "INFO - 白名单应用已更新，共 2 个", "INFO - 安全问题已更新", "INFO - 开机自启已启用",
                  "INFO - 开机自启已禁用", "INFO - 快捷键 hide_window 已设置为 ctrl+shift+h",
                  "INFO - 时间计划已更新", "INFO - 使用统计已清除"}));

    Json doc = store->document();
    // An older version marker written into the file survives setting the emergency answer, but is
    // replaced by v3 once a temporary password is set.
    doc["encryption_version"] = "v2";
    write_bytes(file, json_bytes(doc));
    store = open();
    store->set_emergency_answer("1990");
    EXPECT_EQ(store->document()["encryption_version"], "v2");
    EXPECT_TRUE(store->verify_emergency_answer("1990"));
    EXPECT_FALSE(store->verify_emergency_answer("1991"));
    store->set_temp_password("temp");
    EXPECT_EQ(store->document()["encryption_version"], "v3");

    LogCapture verify_log;
    // With no admin password set, both admin checks answer false, and only one warning is logged
    // across the three checks.
    EXPECT_FALSE(store->verify_admin_password("x"));
    EXPECT_FALSE(store->verify_old_admin_password("x"));
    EXPECT_TRUE(store->verify_temp_password("temp"));
    EXPECT_EQ(verify_log.records(), (std::vector<std::string>{"WARNING - 管理员密码未设置"}));
    store->set_admin_password("admin");
    EXPECT_TRUE(store->is_passwords_configured());
    EXPECT_TRUE(store->verify_admin_password("admin"));
    EXPECT_TRUE(store->verify_old_admin_password("admin"));
    // The temporary password does not accept the admin password.
    EXPECT_FALSE(store->verify_temp_password("admin"));

    EXPECT_EQ(open()->document(), store->document()) << "what was saved is what the next run reads";
}

TEST_F(ConfigManagerTest, UsageUpdatesAddUpAndRewriteTheFileEachTime) {
    auto store = open();
    const QByteArray before = read_bytes(file);
    store->update_usage_stats("2024-03-04", 30.5);
    const QByteArray after_first = read_bytes(file);
    // Each update saves the file, and 30.5 + 15 accumulates to 45.5 for the day.
    store->update_usage_stats("2024-03-04", 15);
    EXPECT_NE(before, after_first);
    EXPECT_NE(after_first, read_bytes(file));
    EXPECT_EQ(store->get_usage_stats(), Json::parse(R"({"2024-03-04": 45.5})"));
}

TEST_F(ConfigManagerTest, WithoutALoginNameFilesArePlainAndNewCredentialsAreLegacyDigests) {
    auto store = open();
    store->set_temp_password("sealed-before");
    // From here on no login name can be found, so sealing, file encryption and verification of the
    // earlier sealed value all fail.
    info.login_fails = true;
    LogCapture log;
    store->set_admin_password("admin");
    // The new admin password falls back to the lower-case SHA-256 hex digest, which still
    // verifies.
    EXPECT_EQ(store->document()["admin_password"], crypto::sha256_hex("admin"));
    EXPECT_TRUE(store->verify_admin_password("admin"));
    EXPECT_FALSE(store->verify_temp_password("sealed-before"));
    const auto records = log.records();
    // In order: sealing fails, file encryption fails, the setter reports success, and the earlier
    // sealed temporary password cannot be checked.
    ASSERT_EQ(records.size(), 4u) << ::testing::PrintToString(records);
    EXPECT_TRUE(matches(records[0], "ERROR - 加密密码失败: no login name"));
    EXPECT_TRUE(matches(records[1], "ERROR - 加密配置文件失败: no login name"));
    EXPECT_EQ(records[2], "INFO - 管理员密码已更新");
    EXPECT_TRUE(matches(records[3], "ERROR - 验证密码失败: no login name"));
    EXPECT_FALSE(read_bytes(file).startsWith("KV_ENCRYPTED"));
    // The saved file is plain JSON equal to the in-memory document.
    EXPECT_EQ(Json::parse(read_bytes(file).toStdString()), store->document());
}

TEST_F(ConfigManagerTest, AMissingMachineIdentifierFallsBackToTheHardwareAddressInDecimal) {
    auto store = open();
    info.machine_fails = true;
    LogCapture log;
    // The expected identifier is the 48-bit hardware address written as a decimal integer.
    EXPECT_EQ(store->_get_machine_identifier(), std::to_string(0x0242ac110002ULL));
    EXPECT_EQ(log.records(),
              (std::vector<std::string>{"WARNING - 获取机器标识符失败: no machine identifier"}));
}

TEST_F(ConfigManagerTest, AStoreTakesTheFileKeyPrefetchedForItsOwnLoginAndMachineOnly) {
    open()->set_temp_unlock_duration(45); // an encrypted file, written without a prefetch
    {
        // Derives the file key ahead of time for this identity; the next store with the same
        // identity takes it instead of deriving again.
        const auto prefetch = ConfigManager::prefetch_file_key(info);
        ASSERT_TRUE(prefetch);
        EXPECT_EQ(open()->get_temp_unlock_duration(), 45);
        EXPECT_TRUE(prefetch->taken());
    }
    FakeSystemInfo bob = info;
    bob.login = "bob";
    FakeSystemInfo other_machine = info;
    other_machine.machine = "fedcba9876543210fedcba9876543210";
    FakeSystemInfo no_machine = info;
    no_machine.machine_fails = true; // both sides fall back to the hardware address
    // A prefetch for another login or another machine is left untaken; the store derives its own
    // key and still reads 45.
    for (const FakeSystemInfo* prefetched : {&bob, &other_machine}) {
        const auto prefetch = ConfigManager::prefetch_file_key(*prefetched);
        EXPECT_EQ(open()->get_temp_unlock_duration(), 45);
        EXPECT_FALSE(prefetch->taken());
    }
    {
        // Written and read with the same failing machine lookup, so both sides use the same
        // fallback identity and the prefetch matches.
        ConfigManager(folder, no_machine).set_temp_unlock_duration(50);
        const auto prefetch = ConfigManager::prefetch_file_key(no_machine);
        LogCapture log;
        EXPECT_EQ(ConfigManager(folder, no_machine).get_temp_unlock_duration(), 50);
        EXPECT_TRUE(prefetch->taken());
        const auto records = log.records();
        EXPECT_NE(
            std::find(records.begin(), records.end(), "WARNING - 获取机器标识符失败: no machine identifier"),
            records.end())
            << "the store still says so itself";
    }
    FakeSystemInfo no_login = info;
    no_login.login_fails = true;
    // Without a login name there is nothing to prefetch.
    EXPECT_EQ(ConfigManager::prefetch_file_key(no_login), nullptr);
}

TEST_F(ConfigManagerTest, AFailedSaveKeepsTheChangeInMemory) {
    auto store = open();
    // A folder in the file's place makes every save fail, whoever runs the test (root included).
    QFile::remove(file);
    QDir().mkpath(file);
    LogCapture log;
    store->set_warning_before_lock(9);
    const auto records = log.records();
    // The save error comes first and the setter's INFO record follows, so the setter still logs
    // after a failed save.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(matches(records[0], "ERROR - 保存配置文件失败: …"));
    EXPECT_EQ(records[1], "INFO - 锁定前提醒时间已设置为 9 分钟");
    // The new value is still answered from memory.
    EXPECT_EQ(store->get_warning_before_lock(), 9);
}

TEST_F(ConfigManagerTest, ASettingsPathThatCannotBeWrittenStillGivesTheDefaultDocument) {
    // A folder where the file should be: every save fails, whoever runs the test.
    QDir().mkpath(file);
    LogCapture log;
    auto store = open();
    const auto records = log.records();
    // The records are the path line, a failed read, a failed backup, a failed save and a failure
    // to create defaults, yet the store still holds the default document.
    ASSERT_EQ(records.size(), 5u) << ::testing::PrintToString(records);
    EXPECT_TRUE(matches(records[1], "ERROR - 读取配置文件失败: …"));
    EXPECT_TRUE(matches(records[2], "ERROR - 备份损坏配置文件失败: …"));
    EXPECT_TRUE(matches(records[3], "ERROR - 保存配置文件失败: …"));
    EXPECT_TRUE(matches(records[4], "ERROR - 无法创建默认配置文件: …"));
    EXPECT_EQ(store->document(), ConfigManager::default_document());
}

} // namespace
} // namespace korvane
