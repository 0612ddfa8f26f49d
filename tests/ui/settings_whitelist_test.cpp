/*
 * Tests the whitelist tab against a fake controller: names typed or browsed into the entry are
 * trimmed, refused when blank or an exact duplicate, and otherwise written to the store and shown
 * in the list at once, while removal acts only on the selected row. Each test builds the tab
 * through the fixture, drives it with real clicks and checks the store, the list, the entry, the
 * log and the dialog calls.
 */
#include "main_window/tabs/whitelist_tab.h"

#include "settings_test_support.h"
#include "support/fake_controller.h"
#include "support/log_capture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Copies each row's text in list order so a whole list can be matched with ElementsAre; an empty
// list gives an empty vector.
std::vector<std::string> lines_of(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

struct WhitelistFixture : ::testing::Test {
    // The store is filled before the tab is made, so the tab's first list comes from the store; an
    // empty vector leaves the store as it is.
    void build(const std::vector<std::string>& stored = {}) {
        if (!stored.empty())
            controller.store->set_whitelist_apps(stored);
        tab = std::make_unique<WhitelistTab>(&tabs, controller);
        // The tab widget is shown at a fixed size so the rows have real geometry for the click on
        // a row's centre in RemovesTheSelectedLine.
        tabs.resize(900, 500);
        tabs.show();
    }
    // Takes the user's path: type into the entry, then click the add button.
    void add(const QString& typed) {
        type_text(tab->whitelist_entry(), typed);
        QTest::mouseClick(tab->add_button(), Qt::LeftButton);
    }

    // Members are destroyed in reverse order: the tab first, then the tab widget it was given,
    // then the controller it refers to.
    FakeController controller;
    QTabWidget tabs;
    std::unique_ptr<WhitelistTab> tab;
};

TEST_F(WhitelistFixture, AddsTrimmedNamesAndStoresAtOnce) {
    build();
    EXPECT_EQ(tab->whitelist_listbox()->count(), 0);
    // Captured after build, so only the add's own record is counted.
    const LogCapture log;
    add(QStringLiteral("  notepad.exe  "));
    EXPECT_THAT(controller.store->get_whitelist_apps(), ElementsAre("notepad.exe"));
    EXPECT_THAT(lines_of(tab->whitelist_listbox()), ElementsAre("notepad.exe"));
    EXPECT_EQ(tab->whitelist_entry()->text(), QString());
    EXPECT_THAT(log.records(), ElementsAre("INFO - 白名单应用已更新，共 1 个"));

    // Whitespace alone trims to nothing: the store is unchanged and no box is shown.
    add(QStringLiteral("   ")); // blank: nothing happens
    EXPECT_THAT(controller.store->get_whitelist_apps(), ElementsAre("notepad.exe"));
    EXPECT_THAT(controller.fake_dialogs.calls, IsEmpty());
}

TEST_F(WhitelistFixture, DuplicatesAreExactAndCaseSensitive) {
    // Stored "Notepad.exe" differs in case from "notepad.exe", so the first add is accepted and
    // only the second, identical one is refused.
    build({"Notepad.exe"});
    add(QStringLiteral("notepad.exe"));
    add(QStringLiteral("notepad.exe"));
    EXPECT_THAT(controller.store->get_whitelist_apps(), ElementsAre("Notepad.exe", "notepad.exe"));
    EXPECT_THAT(lines_of(tab->whitelist_listbox()), ElementsAre("Notepad.exe", "notepad.exe"));
    EXPECT_EQ(tab->whitelist_entry()->text(), QStringLiteral("notepad.exe")); // the refused name stays
    EXPECT_THAT(controller.fake_dialogs.calls, IsEmpty());
}

TEST_F(WhitelistFixture, BrowsePutsOnlyTheFileNameIntoTheEntry) {
    build();
    // Two queued answers: a full path, then an empty string standing for a cancelled dialog.
    controller.fake_dialogs.file_answers = {QStringLiteral("/home/alice/Tools/game.exe"), QString()};
    QTest::mouseClick(tab->browse_button(), Qt::LeftButton);
    EXPECT_EQ(tab->whitelist_entry()->text(), QStringLiteral("game.exe"));
    QTest::mouseClick(tab->browse_button(), Qt::LeftButton); // cancelled
    // A cancelled browse leaves the previous entry text alone.
    EXPECT_EQ(tab->whitelist_entry()->text(), QStringLiteral("game.exe"));

    EXPECT_THAT(boxes(controller.fake_dialogs),
                ElementsAre("open_file: 选择应用程序 / 可执行文件 (*.exe);;所有文件 (*.*)",
                            "open_file: 选择应用程序 / 可执行文件 (*.exe);;所有文件 (*.*)"));
    // Browsing only fills the entry; nothing reaches the store until add is clicked.
    EXPECT_THAT(controller.store->get_whitelist_apps(), IsEmpty());
}

TEST_F(WhitelistFixture, RemovesTheSelectedLine) {
    build({"a.exe", "b.exe", "c.exe", "d.exe", "e.exe"});
    QListWidget* list = tab->whitelist_listbox();

    const LogCapture log;
    // With no row selected, remove changes nothing and logs nothing.
    QTest::mouseClick(tab->remove_button(), Qt::LeftButton); // nothing selected
    EXPECT_THAT(controller.store->get_whitelist_apps(),
                ElementsAre("a.exe", "b.exe", "c.exe", "d.exe", "e.exe"));
    EXPECT_THAT(log.records(), IsEmpty());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    ASSERT_EQ(list->currentRow(), 2);
    QTest::mouseClick(tab->remove_button(), Qt::LeftButton);
    EXPECT_THAT(controller.store->get_whitelist_apps(), ElementsAre("a.exe", "b.exe", "d.exe", "e.exe"));
    EXPECT_THAT(lines_of(list), ElementsAre("a.exe", "b.exe", "d.exe", "e.exe"));
    // One record, carrying the count left after the removal.
    EXPECT_THAT(log.records(), ElementsAre("INFO - 白名单应用已更新，共 4 个"));
}

} // namespace
} // namespace korvane::test
