/*
 * Exercises AutoStarter on top of a LinuxAutostart registry confined to a temporary folder. Each
 * test reads the written desktop entry back as text to check its header, its Type line and its
 * quoted Exec value, and captures the log records each call makes. The fixture members build on
 * one another in declaration order: the folder, the registry rooted there, the starter bound to
 * that registry, and the expected entry path. Standalone tests check that the default folder
 * follows XDG_CONFIG_HOME, and that each failure makes set_autostart answer false with a single
 * ERROR record.
 */
#include "auto_starter.h"

#include "platform/linux/linux_autostart.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Answers an empty string when the file cannot be opened, so a removed entry reads as empty
// instead of failing here.
QString read_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Returns what follows the first line that starts with "Exec=" (mid(5) drops those five
// characters), or an empty string when there is no such line.
QString exec_line(const QString& entry) {
    for (const QString& line : entry.split(u'\n'))
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    return {};
}

class AutoStarterTest : public testing::Test {
protected:
    // Points one level below a fresh temporary folder, so the autostart folder does not exist
    // until the first enable creates it.
    QString folder_ = test::make_temp_folder(QStringLiteral("autostart")) + QStringLiteral("/autostart");
    LinuxAutostart registry_{folder_};
    // Declared after registry_, so the pointer it takes refers to an already constructed registry.
    AutoStarter starter_{&registry_, QStringLiteral("/opt/korvane/korvane")};
    QString entry_ = folder_ + QStringLiteral("/Korvane.desktop");
};

TEST_F(AutoStarterTest, ExecHoldsThePathAsOneQuotedArgument) {
    struct Case {
        QString path;
        QString exec; // as written in the file
    };
    const std::vector<Case> cases = {
        {"/opt/korvane/korvane", R"("/opt/korvane/korvane")"},
        {"/home/a b/My Apps/korvane", R"("/home/a b/My Apps/korvane")"},
        // Quote, backtick, dollar and backslash are escaped inside the quotes, and the value's
        // own escaping doubles every backslash; '%' is doubled so it is no field code.
        {R"(/x/"q" `t` $HOME/50%/a\b)", R"("/x/\\"q\\" \\`t\\` \\$HOME/50%%/a\\\\b")"},
        {"/x/tab\there", R"("/x/tab\there")"},
        {"/x/中文/korvane", R"("/x/中文/korvane")"},
    };
    // Every case writes the same entry file, so each read sees only that case's write.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        test::LogCapture log;
        ASSERT_TRUE(starter_.set_autostart(true, c.path));
        const QString entry = read_text(entry_);
        EXPECT_TRUE(entry.startsWith(QLatin1String("[Desktop Entry]\n")));
        EXPECT_TRUE(entry.contains(QLatin1String("\nType=Application\n")));
        EXPECT_EQ(exec_line(entry), c.exec);
        // One INFO record per enable, ending with the Exec value exactly as it appears in the
        // file.
        EXPECT_EQ(log.records(), std::vector<std::string>{"INFO - 开机自启已启用: " + c.exec.toStdString()});
    }
}

TEST_F(AutoStarterTest, EnableOverwritesAndDisableRemoves) {
    // Without a path argument the starter uses the executable path given at construction.
    ASSERT_TRUE(starter_.set_autostart(true));
    EXPECT_EQ(exec_line(read_text(entry_)), R"("/opt/korvane/korvane")");
    ASSERT_TRUE(starter_.set_autostart(true, QStringLiteral("/usr/bin/korvane")));
    EXPECT_EQ(exec_line(read_text(entry_)), R"("/usr/bin/korvane")");
    // Written by rename: no temporary file stays behind.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList{QStringLiteral("Korvane.desktop")});

    test::LogCapture log;
    EXPECT_TRUE(starter_.set_autostart(false));
    EXPECT_FALSE(QFile::exists(entry_));
    // Disabling with no entry left still answers true, and only one record is logged across the
    // two disables.
    EXPECT_TRUE(starter_.set_autostart(false));
    EXPECT_EQ(log.records(), std::vector<std::string>{"INFO - 开机自启已禁用"});
}

TEST_F(AutoStarterTest, OnlyItsOwnEntryIsTouched) {
    QDir().mkpath(folder_);
    QFile other(folder_ + QStringLiteral("/other.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\n");
    other.close();
    ASSERT_TRUE(starter_.set_autostart(true));
    ASSERT_TRUE(starter_.set_autostart(false));
    // Only the entry with the starter's own name is written and removed; a sibling file in the
    // folder survives both calls.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList{QStringLiteral("other.desktop")});
}

TEST(AutoStarterFolder, FollowsXdgConfigHome) {
    // Saved here and put back at the end, because the test changes the process-wide environment.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(LinuxAutostart().entry_file(), QStringLiteral("/somewhere/config/autostart/Korvane.desktop"));
    // With the variable unset, the folder falls back to .config/autostart under the home
    // directory.
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(LinuxAutostart().entry_file(),
              QDir::homePath() + QStringLiteral("/.config/autostart/Korvane.desktop"));
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(AutoStarterFailure, FailuresAnswerFalseAndLogTheCause) {
    // Running as root defeats permission bits, so the folders are made unusable by their shape:
    // a plain file where a folder must be, a folder where the entry must be.
    const QString base = test::make_temp_folder(QStringLiteral("autostart-fail"));
    QFile blocker(base + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Puts a non-empty folder at the entry's own path, which blocks both writing and removing the
    // entry.
    QDir().mkpath(base + QStringLiteral("/taken/Korvane.desktop/inside"));

    // The autostart folder would have to be made beneath a plain file, which cannot succeed.
    LinuxAutostart below_a_file(base + QStringLiteral("/file/autostart"));
    LinuxAutostart entry_is_a_folder(base + QStringLiteral("/taken"));
    struct Case {
        const char* name;
        AutostartRegistry* registry;
        bool enable;
    };
    const Case cases[] = {
        {"no mechanism, enable", nullptr, true},
        {"no mechanism, disable", nullptr, false},
        {"folder cannot be made", &below_a_file, true},
        {"entry cannot be written", &entry_is_a_folder, true},
        {"entry cannot be removed", &entry_is_a_folder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        // A null registry is the no-mechanism case; a fresh starter is built for each case.
        EXPECT_FALSE(AutoStarter(c.registry, QStringLiteral("/opt/korvane/korvane")).set_autostart(c.enable));
        const auto records = log.records();
        ASSERT_EQ(records.size(), 1u);
        // rfind at position 0 is a prefix test; the next check requires some cause text after the
        // prefix.
        EXPECT_EQ(records[0].rfind("ERROR - 设置开机自启失败: ", 0), 0u) << records[0];
        EXPECT_GT(records[0].size(), std::string("ERROR - 设置开机自启失败: ").size());
    }
}

} // namespace
} // namespace korvane
