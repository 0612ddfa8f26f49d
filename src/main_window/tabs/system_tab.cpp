/*
 * Builds the system settings tab as a column of groups on a ScrollPanel: start at logon, the two
 * durations, the four hotkeys with a hint, a save button and a help text. Each field starts from
 * ConfigManager, and hotkeys missing from the stored object fall back to the default table.
 * toggle_autostart calls the auto starter first and stores the flag only when that succeeds,
 * otherwise it puts the checkbox back. save_system_settings checks both durations before writing
 * anything, then stores the non-empty hotkeys and asks the hotkey manager, if there is one, to
 * reload.
 */
#include "main_window/tabs/system_tab.h"

#include "auto_starter.h"
#include "config/config_manager.h"
#include "hotkey_manager.h"
#include "logger.h"
#include "main_window/controller_port.h"
#include "main_window/dialogs.h"
#include "main_window/tabs/scroll_panel.h"
#include "main_window/tabs/tab_widgets.h"
#include "main_window/tabs/whole_number.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

namespace korvane {
namespace {

// Both tables are indexed by the same row as SystemTab::hotkey_actions, so an entry's position
// decides its label, its default and the action it is saved under.
constexpr std::array<const char*, 4> hotkey_labels{"显示窗口:", "隐藏窗口:", "立即锁定:", "退出程序:"};
constexpr std::array<const char*, 4> hotkey_defaults{"ctrl+alt+a", "ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+q"};

const char* const help_text = "• 关闭窗口：点击右上角X按钮，窗口隐藏但程序继续运行\n"
                              "• 显示窗口：按快捷键 Ctrl+Alt+A 或重新运行程序\n"
                              "• 退出程序：按快捷键 Ctrl+Alt+E 并输入管理员密码\n"
                              "• 强制退出：运行'停止程序.bat' 或按 Ctrl+Alt+Shift+Q";

// Each group gets 20 pixels left and right and 10 above and below. The panel layout has no
// spacing, so two neighbouring groups end up 20 pixels apart.
QGroupBox* add_group(ScrollPanel& panel, const QString& title) {
    auto* group = new QGroupBox(title);
    add_with_margins(panel.layout(), group, {20, 10, 20, 10});
    return group;
}

// The label sits right-aligned in column 0 and the entry left-aligned in column 1. The empty
// stretching column 2 from group_grid keeps the pair packed to the left, and the entry is fixed to
// `chars` digit widths.
QLineEdit* add_entry_row(QGridLayout* grid, int row, const QString& label, const QString& text, int chars) {
    auto* entry = new QLineEdit(text);
    set_width_in_chars(entry, chars);
    grid->addWidget(new QLabel(label), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(entry, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    return entry;
}

} // namespace

SystemTab::SystemTab(QTabWidget* tabs, ControllerPort& controller) : controller_(controller) {
    setup_system_tab(tabs);
}

void SystemTab::setup_system_tab(QTabWidget* tabs) {
    ConfigManager& store = controller_.config_manager();
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("系统设置"));
    // ScrollPanel installs the page's layout itself, which is why the page is created bare here.
    scroll_panel_ = new ScrollPanel(page);

    QGroupBox* group = add_group(*scroll_panel_, QStringLiteral("开机自启动"));
    auto* autostart_layout = new QVBoxLayout(group);
    autostart_layout->setContentsMargins(20, 20, 20, 20);
    autostart_check_ = new QCheckBox(QStringLiteral("启用开机自启动"));
    // The checkbox starts from the stored flag, not from the auto starter's actual state.
    autostart_check_->setChecked(store.get_autostart_enabled());
    autostart_layout->addWidget(autostart_check_, 0, Qt::AlignLeft);
    // clicked, not toggled: only the user's click acts, not the reset after a failure.
    connect(autostart_check_, &QCheckBox::clicked, this, &SystemTab::toggle_autostart);

    group = add_group(*scroll_panel_, QStringLiteral("临时解锁设置"));
    temp_unlock_entry_ = add_entry_row(group_grid(group), 0, QStringLiteral("临时解锁持续时间（分钟）:"),
                                       QString::number(store.get_temp_unlock_duration()), 10);

    group = add_group(*scroll_panel_, QStringLiteral("锁定前提醒"));
    warning_entry_ = add_entry_row(group_grid(group), 0, QStringLiteral("锁定前提醒时间（分钟）:"),
                                   QString::number(store.get_warning_before_lock()), 10);

    group = add_group(*scroll_panel_, QStringLiteral("快捷键设置"));
    QGridLayout* grid = group_grid(group);
    const Json hotkeys = store.get_hotkeys();
    // Each pass fills grid row `row` (0 to 3) with the label, the stored or default text, and the
    // entry that save_system_settings later reads by the same index.
    for (std::size_t row = 0; row < hotkey_actions.size(); ++row) {
        const char* action = hotkey_actions[row];
        // A stored value that is not a string, such as a number, is shown in its JSON form by
        // json_text. A hotkeys value that is not an object makes every row show its default.
        const QString text = hotkeys.is_object() && hotkeys.contains(action)
                                 ? json_text(hotkeys[action])
                                 : QString::fromUtf8(hotkey_defaults[row]);
        hotkey_entries_[row] =
            add_entry_row(grid, static_cast<int>(row), QString::fromUtf8(hotkey_labels[row]), text, 20);
    }
    auto* hint = new QLabel(QStringLiteral("快捷键格式: ctrl+alt+字母 (例如: ctrl+alt+a)"));
    hint->setFont(arial(8));
    hint->setStyleSheet(QStringLiteral("color: gray"));
    hint->setContentsMargins(0, 5, 0, 5); // 10 in all with the cell's own 5
    // Grid row 4 is the first free row under the four hotkey rows, and the hint spans both the
    // label and the entry column.
    grid->addWidget(hint, 4, 0, 1, 2, Qt::AlignCenter);

    auto* save_panel = new QWidget;
    auto* save_layout = new QVBoxLayout(save_panel);
    save_layout->setContentsMargins(0, 5, 0, 5);
    save_button_ = new QPushButton(QStringLiteral("保存系统设置"));
    save_layout->addWidget(save_button_, 0, Qt::AlignHCenter);
    // The button gets 20 pixels of margin from the helper plus 5 above and below from its own
    // layout.
    add_with_margins(scroll_panel_->layout(), save_panel, {20, 20, 20, 20});
    connect(save_button_, &QPushButton::clicked, this, &SystemTab::save_system_settings);

    group = add_group(*scroll_panel_, QStringLiteral("退出程序说明"));
    auto* help_layout = new QVBoxLayout(group);
    help_layout->setContentsMargins(25, 25, 25, 25);
    auto* help = new QLabel(QString::fromUtf8(help_text));
    help->setFont(arial(9));
    help->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    help_layout->addWidget(help, 0, Qt::AlignLeft);
}

void SystemTab::toggle_autostart() {
    // By the time clicked is delivered the box already shows the new state, so isChecked is the
    // state the user asked for.
    const bool enabled = autostart_check_->isChecked();
    if (controller_.auto_starter().set_autostart(enabled)) {
        controller_.config_manager().set_autostart_enabled(enabled);
        controller_.dialogs().information(QStringLiteral("成功"), enabled
                                                                      ? QStringLiteral("开机自启动已启用")
                                                                      : QStringLiteral("开机自启动已禁用"));
        return;
    }
    // The box goes back to the state it had before the click. The stored flag is not touched on
    // this path.
    autostart_check_->setChecked(!enabled);
    controller_.dialogs().error(QStringLiteral("错误"), QStringLiteral("设置开机自启动失败"));
}

void SystemTab::save_system_settings() {
    ConfigManager& store = controller_.config_manager();
    Dialogs& dialogs = controller_.dialogs();
    const QString error_title = QStringLiteral("错误");
    // number_failure returns void, so `return number_failure();` both shows the error and leaves
    // the function.
    const auto number_failure = [&] { dialogs.error(error_title, QStringLiteral("请输入有效的数字")); };
    try {
        // Both numbers are checked before anything is stored.
        const std::optional<int> temp_unlock = parse_whole_number(temp_unlock_entry_->text());
        // Examples: " 1_5 " is read as 15; "0" passes parsing but gets the at-least-1 warning;
        // "abc" or an empty entry gets the number error.
        if (!temp_unlock)
            return number_failure();
        if (*temp_unlock < 1)
            return dialogs.warning(error_title, QStringLiteral("临时解锁时间至少为1分钟"));
        const std::optional<int> warning = parse_whole_number(warning_entry_->text());
        if (!warning)
            return number_failure();
        if (*warning < 1)
            return dialogs.warning(error_title, QStringLiteral("提醒时间至少为1分钟"));

        // The durations are stored before the hotkeys. Anything thrown by a later step leaves
        // these values already saved when the catch block reports the error.
        store.set_temp_unlock_duration(*temp_unlock);
        store.set_warning_before_lock(*warning);
        for (std::size_t row = 0; row < hotkey_actions.size(); ++row) {
            // An emptied entry keeps the stored combination; the text is not checked for form.
            const QString hotkey = hotkey_entries_[row]->text().trimmed().toLower();
            if (!hotkey.isEmpty())
                store.set_hotkey(hotkey_actions[row], hotkey.toStdString());
        }
        // No manager when the hotkeys could not be set up; the old registrations then stay.
        if (HotkeyManager* manager = controller_.hotkey_manager())
            manager->reload_hotkeys();
        // Success is reported only when every store call and the reload returned without throwing.
        dialogs.information(QStringLiteral("成功"), QStringLiteral("系统设置已保存！"));
    } catch (const std::exception& e) {
        // The exception text is both logged and shown in the dialog.
        logger().error(std::string("保存系统设置失败: ") + e.what());
        dialogs.error(error_title, QStringLiteral("保存设置时出错: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace korvane
