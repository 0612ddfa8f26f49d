/*
 * Builds the whitelist tab: a list box mirroring the stored list of application names, and a row
 * with an entry and buttons to browse, add and remove. Each change reads the full list from
 * ConfigManager, edits a copy, writes the whole list back, and then refresh_whitelist rebuilds the
 * list box from the store. Because of this rebuild, a row number in the list box is also an index
 * into the stored vector. browse_app only fills the entry; nothing is stored until
 * add_whitelist_app runs.
 */
#include "main_window/tabs/whitelist_tab.h"

#include "config/config_manager.h"
#include "main_window/controller_port.h"
#include "main_window/dialogs.h"
#include "main_window/tabs/tab_widgets.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

WhitelistTab::WhitelistTab(QTabWidget* tabs, ControllerPort& controller) : controller_(controller) {
    setup_whitelist_tab(tabs);
}

void WhitelistTab::setup_whitelist_tab(QTabWidget* tabs) {
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("白名单应用"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);

    add_with_margins(layout, new QLabel(QStringLiteral("白名单应用可以在锁定时间继续使用")), {0, 0, 0, 10},
                     Qt::AlignHCenter);

    auto* group = new QGroupBox(QStringLiteral("当前白名单"));
    auto* group_layout = new QVBoxLayout(group);
    group_layout->setContentsMargins(15, 15, 15, 15); // 10 of the group, 5 around the list
    whitelist_listbox_ = new QListWidget;
    // Only one row can be selected, but remove_whitelist_app still copes with several by taking
    // the lowest.
    whitelist_listbox_->setSelectionMode(QAbstractItemView::SingleSelection);
    whitelist_listbox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    group_layout->addWidget(whitelist_listbox_);
    // Stretch 1 gives the list group all height the title and the entry row leave over.
    layout->addWidget(group, 1);

    auto* name_row = new QWidget;
    auto* row_layout = new QHBoxLayout(name_row);
    row_layout->setContentsMargins(5, 0, 5, 0);
    row_layout->setSpacing(10);
    whitelist_entry_ = new QLineEdit;
    // Fixed to 40 digit widths, so a long name scrolls inside the entry instead of widening the
    // row.
    set_width_in_chars(whitelist_entry_, 40);
    browse_button_ = new QPushButton(QStringLiteral("浏览..."));
    add_button_ = new QPushButton(QStringLiteral("添加"));
    remove_button_ = new QPushButton(QStringLiteral("移除选中"));
    row_layout->addWidget(new QLabel(QStringLiteral("应用程序:")));
    row_layout->addWidget(whitelist_entry_);
    row_layout->addWidget(browse_button_);
    row_layout->addWidget(add_button_);
    row_layout->addWidget(remove_button_);
    row_layout->addStretch();
    add_with_margins(layout, name_row, {0, 10, 0, 10});

    connect(browse_button_, &QPushButton::clicked, this, &WhitelistTab::browse_app);
    connect(add_button_, &QPushButton::clicked, this, &WhitelistTab::add_whitelist_app);
    connect(remove_button_, &QPushButton::clicked, this, &WhitelistTab::remove_whitelist_app);
    refresh_whitelist();
}

void WhitelistTab::refresh_whitelist() {
    // Rebuilding clears the selection, so a removal always needs a fresh selection.
    whitelist_listbox_->clear();
    for (const std::string& app : controller_.config_manager().get_whitelist_apps())
        whitelist_listbox_->addItem(QString::fromStdString(app));
}

void WhitelistTab::add_whitelist_app() {
    // Surrounding spaces are dropped; a blank entry adds nothing.
    const std::string name = whitelist_entry_->text().trimmed().toStdString();
    if (name.empty())
        return;
    ConfigManager& store = controller_.config_manager();
    // The list is read fresh from the store, not from the list box, so the duplicate check and the
    // write both work on the stored state.
    std::vector<std::string> apps = store.get_whitelist_apps();
    // Exact comparison: notepad.exe and Notepad.exe are two names.
    if (std::find(apps.begin(), apps.end(), name) != apps.end())
        return;
    apps.push_back(name);
    store.set_whitelist_apps(apps);
    refresh_whitelist();
    // The entry is cleared only after a successful add. A duplicate name stays in the entry and
    // nothing happens.
    whitelist_entry_->clear();
}

void WhitelistTab::browse_app() {
    const QString path = controller_.dialogs().open_file(
        QStringLiteral("选择应用程序"), QStringLiteral("可执行文件 (*.exe);;所有文件 (*.*)"));
    // A cancelled dialog yields an empty path and leaves the entry as it was.
    if (path.isEmpty())
        return;
    // Only the file name is kept, for example "C:/tools/app.exe" becomes "app.exe".
    whitelist_entry_->setText(QFileInfo(path).fileName());
}

void WhitelistTab::remove_whitelist_app() {
    const QModelIndexList selected = whitelist_listbox_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Of several selected rows, only the one closest to the top is removed.
    const int row =
        std::min_element(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) {
            return a.row() < b.row();
        })->row();
    ConfigManager& store = controller_.config_manager();
    std::vector<std::string> apps = store.get_whitelist_apps();
    // A row past the end of the stored list, possible only when the list box is out of step with
    // the store, changes nothing.
    if (row >= static_cast<int>(apps.size()))
        return;
    // Example: ["a", "b", "c"] with row 1 selected becomes ["a", "c"].
    apps.erase(apps.begin() + row);
    store.set_whitelist_apps(apps);
    refresh_whitelist();
}

} // namespace korvane
