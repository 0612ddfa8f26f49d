/*
 * Drives PasswordTab through a table of save cases. Each run may first store an admin password,
 * then snapshots the store's JSON document, types into the six masked entries, may retype the
 * prefilled question, and clicks save. It then requires exactly one dialog. Each secret is checked
 * by its verify call or found unchanged against the snapshot, the stored question is compared, and
 * the test checks whether the entries were cleared. A second test checks which entries are masked
 * and with what character.
 */
#include "main_window/tabs/password_tab.h"

#include "settings_test_support.h"
#include "support/fake_controller.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

using ::testing::ElementsAre;

const char* const stored_admin = "old-secret";
// The question the tab must prefill on a fresh store. Rows that do not change the question also
// expect this text to be stored afterwards.
const char* const default_question = "你的出生年份是？";
// Expected box texts, in the "kind: title / text" form that boxes() builds.
const char* const saved = "information: 成功 / 密码设置已保存！";
const char* const wrong_old = "warning: 错误 / 旧密码不正确！";

// nullptr in an "after" column: that stored value must not have changed.
struct PasswordCase {
    // Also the name shown for the case, through PrintTo and the INSTANTIATE name lambda.
    const char* name;
    // When true, stored_admin is set before the tab is built, so the old password must match it.
    bool admin_stored;
    const char* old_password;
    const char* admin_password;
    const char* admin_confirm;
    const char* temp_password;
    const char* temp_confirm;
    const char* question; // nullptr: the prefilled question is left as it is
    const char* answer;
    // The one dialog the save must show.
    const char* box;
    // Non-null: verify_admin_password must accept this value after the save.
    const char* admin_after;
    const char* temp_after;
    const char* answer_after;
    const char* question_after;
    // Whether every masked entry must be empty after the save. Only rows expecting saved set it.
    bool cleared;
};

// TempMismatchKeepsTheNewAdminPassword shows that the new admin password is already stored when
// the temp mismatch warns, while the typed question and answer are not.
// TempPasswordWithoutOldPassword shows that a temp password is taken with an empty old password
// even though an admin one is stored. ConfirmationDiffersInCase shows that the confirmation is
// compared case by case.
const PasswordCase cases[] = {
    {"FirstRunNeedsNoOldPassword", false, "", "Adm1n", "Adm1n", "", "", nullptr, "", saved, "Adm1n", nullptr,
     nullptr, default_question, true},
    {"OldPasswordTypedWhenNoneIsStored", false, "x", "Adm1n", "Adm1n", "", "", nullptr, "", wrong_old,
     nullptr, nullptr, nullptr, default_question, false},
    {"OldPasswordEmptyWhenOneIsStored", true, "", "new", "new", "t", "t", nullptr, "", wrong_old, nullptr,
     nullptr, nullptr, default_question, false},
    {"OldPasswordWrong", true, "wrong", "new", "new", "", "", nullptr, "", wrong_old, nullptr, nullptr,
     nullptr, default_question, false},
    {"ConfirmationDiffersInCase", true, stored_admin, "NewPass", "newpass", "", "", nullptr, "",
     "warning: 错误 / 管理员密码两次输入不一致！", nullptr, nullptr, nullptr, default_question, false},
    {"TempMismatchKeepsTheNewAdminPassword", true, stored_admin, "NewPass", "NewPass", "t1", "t2", "Pet?",
     "Rex", "warning: 错误 / 临时密码两次输入不一致！", "NewPass", nullptr, nullptr, default_question, false},
    {"TempPasswordWithoutOldPassword", true, "", "", "", "t1", "t1", nullptr, "", saved, nullptr, "t1",
     nullptr, default_question, true},
    {"ConfirmationsAloneAreIgnored", false, "", "", "lonely", "", "alone", nullptr, "", saved, nullptr,
     nullptr, nullptr, default_question, true},
    {"QuestionWithoutAnswerStoresNeither", false, "", "", "", "", "", "Pet?", "", saved, nullptr, nullptr,
     nullptr, default_question, true},
    {"QuestionAndAnswer", false, "", "", "", "", "", "宠物的名字？", "Rex", saved, nullptr, nullptr, "Rex",
     "宠物的名字？", true},
    {"BlankPasswordIsStoredAsTyped", false, "", " ", " ", "", "", nullptr, "", saved, " ", nullptr, nullptr,
     default_question, true},
    {"NothingTyped", false, "", "", "", "", "", nullptr, "", saved, nullptr, nullptr, nullptr,
     default_question, true},
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const PasswordCase& c, std::ostream* os) {
    *os << c.name;
}

class PasswordSave : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordSave, FollowsTheRules) {
    const PasswordCase& c = GetParam();
    FakeController controller;
    if (c.admin_stored)
        controller.store->set_admin_password(stored_admin);
    // Snapshot for the nullptr "after" columns: those keys must still equal their values from
    // before the save.
    const Json before = controller.store->document();
    QTabWidget tabs;
    PasswordTab tab(&tabs, controller);
    ASSERT_EQ(tab.emergency_question_entry()->text(), QString::fromUtf8(default_question));

    // Kept as pairs, so one list drives both the typing and the final cleared-or-kept check.
    const std::vector<std::pair<QLineEdit*, const char*>> fields{
        {tab.old_password_entry(), c.old_password},   {tab.admin_password_entry(), c.admin_password},
        {tab.admin_confirm_entry(), c.admin_confirm}, {tab.temp_password_entry(), c.temp_password},
        {tab.temp_confirm_entry(), c.temp_confirm},   {tab.emergency_answer_entry(), c.answer}};
    // The entries start empty, so plain typing is enough; type_text also carries the non-Latin-1
    // characters.
    for (const auto& [entry, text] : fields)
        type_text(entry, QString::fromUtf8(text));
    // The text the question entry must show at the end, whether typed or prefilled.
    const QString question = c.question ? QString::fromUtf8(c.question) : QString::fromUtf8(default_question);
    // The entry is prefilled, so it is retyped rather than appended to.
    if (c.question)
        retype(tab.emergency_question_entry(), question);
    QTest::mouseClick(tab.save_button(), Qt::LeftButton);

    // A single-element match: every save shows exactly one box, either success or the first
    // warning hit.
    EXPECT_THAT(boxes(controller.fake_dialogs), ElementsAre(c.box));
    const Json after = controller.store->document();
    if (c.admin_after)
        EXPECT_TRUE(controller.store->verify_admin_password(c.admin_after));
    else
        EXPECT_EQ(after["admin_password"], before["admin_password"]);
    if (c.temp_after)
        EXPECT_TRUE(controller.store->verify_temp_password(c.temp_after));
    else
        EXPECT_EQ(after["temp_password"], before["temp_password"]);
    if (c.answer_after)
        EXPECT_TRUE(controller.store->verify_emergency_answer(c.answer_after));
    else
        EXPECT_EQ(after["emergency_answer"], before["emergency_answer"]);
    // Checked in every row. In QuestionWithoutAnswerStoresNeither the typed question is not
    // stored, so default_question remains.
    EXPECT_EQ(controller.store->get_emergency_question(), c.question_after);

    // A save that ends at a warning clears nothing; the question field always keeps its text.
    for (const auto& [entry, text] : fields)
        EXPECT_EQ(entry->text(), c.cleared ? QString() : QString::fromUtf8(text));
    EXPECT_EQ(tab.emergency_question_entry()->text(), question);
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordSave, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordTab, FieldsAreMaskedExceptTheQuestion) {
    FakeController controller;
    QTabWidget tabs;
    PasswordTab tab(&tabs, controller);
    for (QLineEdit* entry :
         {tab.old_password_entry(), tab.admin_password_entry(), tab.admin_confirm_entry(),
          tab.temp_password_entry(), tab.temp_confirm_entry(), tab.emergency_answer_entry()})
        EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    EXPECT_EQ(tab.emergency_question_entry()->echoMode(), QLineEdit::Normal);
    // The mask character is a style hint, so it is queried with a frame option initialised from
    // the entry itself.
    QStyleOptionFrame option;
    option.initFrom(tab.admin_password_entry());
    EXPECT_EQ(tab.admin_password_entry()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option,
                                                             tab.admin_password_entry()),
              '*');
}

} // namespace
} // namespace korvane::test
