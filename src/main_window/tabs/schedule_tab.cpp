/*
 * Builds the "时间设置" page. Each weekday, from Monday, gets a group of editable start/end rows taken
 * from its stored schedule and an "添加时间段" button, and one save button covers the whole week.
 * time_inputs_ maps the English day name to its rows and is the only thing save_time_schedule
 * reads. Rows must therefore be created through _add_time_slot_row and removed through remove_row.
 * Saving writes all seven days in one set_weekly_schedule call, each as an array of {start, end}
 * strings, without checking the texts.
 */
#include "main_window/tabs/schedule_tab.h"

#include "config/config_manager.h"
#include "main_window/controller_port.h"
#include "main_window/dialogs.h"
#include "main_window/tabs/scroll_panel.h"
#include "main_window/tabs/tab_widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace korvane {
namespace {

struct Day {
    const char* name;
    const char* chinese;
};

// The English name keys time_inputs_, add_buttons_ and the config manager calls; the Chinese name
// only appears in the group title.
constexpr std::array<Day, 7> days{{{"Monday", "星期一"},
                                   {"Tuesday", "星期二"},
                                   {"Wednesday", "星期三"},
                                   {"Thursday", "星期四"},
                                   {"Friday", "星期五"},
                                   {"Saturday", "星期六"},
                                   {"Sunday", "星期日"}}};

// Used for every new row, and for a stored slot that lacks a start or an end.
const QString default_start = QStringLiteral("08:00");
const QString default_end = QStringLiteral("22:00");

} // namespace

ScheduleTab::ScheduleTab(QTabWidget* tabs, ControllerPort& controller) : controller_(controller) {
    setup_time_tab(tabs);
}

void ScheduleTab::setup_time_tab(QTabWidget* tabs) {
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("时间设置"));
    scroll_panel_ = new ScrollPanel(page);
    QVBoxLayout* panel_layout = scroll_panel_->layout();

    // Clearing first means a rebuild starts from an empty map instead of keeping rows from an
    // earlier build.
    time_inputs_.clear();
    for (const Day& day : days) {
        const std::string name = day.name;
        auto* group = new QGroupBox(
            QStringLiteral("%1 (%2)").arg(QLatin1String(day.name), QString::fromUtf8(day.chinese)));
        auto* group_layout = new QVBoxLayout(group);
        group_layout->setContentsMargins(10, 10, 10, 10);
        group_layout->setSpacing(0);
        add_with_margins(panel_layout, group, {10, 5, 10, 5});

        // A single stored slot object counts as a list of one; anything else but a list as none.
        Json slots = controller_.config_manager().get_day_schedule(name);
        // Example: {"start":"09:00","end":"12:00"} becomes a one-element list; a string or null
        // becomes an empty list and shows no rows.
        if (slots.is_object()) {
            Json list = Json::array();
            list.push_back(std::move(slots));
            slots = std::move(list);
        } else if (!slots.is_array())
            slots = Json::array();

        // The key is created even for a day with no slots, so saving writes an empty array for it.
        time_inputs_[name] = {};
        auto* rows_panel = new QWidget;
        auto* rows_layout = new QVBoxLayout(rows_panel);
        rows_layout->setContentsMargins(0, 0, 0, 0);
        rows_layout->setSpacing(0);
        group_layout->addWidget(rows_panel);
        for (const Json& slot : slots) {
            QString start = default_start;
            QString end = default_end;
            // A slot that is not an object, or lacks a key, still gives a row, with 08:00 or 22:00
            // in place of the missing text.
            if (slot.is_object() && slot.contains("start"))
                start = json_text(slot["start"]);
            if (slot.is_object() && slot.contains("end"))
                end = json_text(slot["end"]);
            _add_time_slot_row(rows_panel, name, start, end);
        }

        auto* button_area = new QWidget;
        auto* button_layout = new QHBoxLayout(button_area);
        button_layout->setContentsMargins(5, 0, 5, 0);
        auto* add = new QPushButton(QStringLiteral("添加时间段"));
        button_layout->addWidget(add);
        button_layout->addStretch();
        add_with_margins(group_layout, button_area, {0, 5, 0, 5});
        // rows_panel and the day name are captured by value, so each button appends to its own
        // day's panel and list.
        connect(add, &QPushButton::clicked, this, [this, rows_panel, name] {
            _add_time_slot_row(rows_panel, name, default_start, default_end);
        });
        add_buttons_[name] = add;
    }

    auto* save_area = new QWidget;
    auto* save_layout = new QVBoxLayout(save_area);
    save_layout->setContentsMargins(0, 5, 0, 5);
    save_button_ = new QPushButton(QStringLiteral("保存时间设置"));
    save_layout->addWidget(save_button_, 0, Qt::AlignHCenter);
    add_with_margins(panel_layout, save_area, {20, 10, 20, 10});
    connect(save_button_, &QPushButton::clicked, this, &ScheduleTab::save_time_schedule);
}

void ScheduleTab::_add_time_slot_row(QWidget* rows_panel, const std::string& day, const QString& start,
                                     const QString& end) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(5, 2, 5, 2);
    layout->setSpacing(10);
    auto* start_entry = new QLineEdit(start);
    auto* end_entry = new QLineEdit(end);
    set_width_in_chars(start_entry, 10);
    set_width_in_chars(end_entry, 10);
    auto* remove = new QPushButton(QStringLiteral("删除"));
    layout->addWidget(new QLabel(QStringLiteral("可用开始时间:")));
    layout->addWidget(start_entry);
    layout->addWidget(new QLabel(QStringLiteral("可用结束时间:")));
    layout->addWidget(end_entry);
    layout->addWidget(remove);
    layout->addStretch();
    rows_panel->layout()->addWidget(row);

    // Appending keeps the list in the same order as the panel, so saving preserves the displayed
    // order.
    time_inputs_[day].push_back({row, start_entry, end_entry, remove});
    // The row pointer is the identity remove_row matches on.
    connect(remove, &QPushButton::clicked, this, [this, day, row] { remove_row(day, row); });
}

void ScheduleTab::remove_row(const std::string& day, QWidget* row) {
    // By identity: another row with the same texts stays.
    auto& rows = time_inputs_[day];
    // If no row matches, nothing is erased, but the widget is still hidden and scheduled for
    // deletion.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [row](const TimeRow& r) { return r.row == row; }),
               rows.end());
    // The click that asked for this is still being delivered to the row's own button.
    row->hide();
    // Hiding takes the row off screen now. deleteLater frees it, with its entries and button, once
    // control returns to the event loop.
    row->deleteLater();
}

void ScheduleTab::save_time_schedule() {
    Json schedule = Json::object();
    for (const Day& day : days) {
        Json slots = Json::array();
        // operator[] inserts an empty list for a day with no key, so every one of the seven days
        // is written.
        for (const TimeRow& row : time_inputs_[day.name])
            slots.push_back(
                Json{{"start", row.start->text().toStdString()}, {"end", row.end->text().toStdString()}});
        schedule[day.name] = std::move(slots);
    }
    // The success message is shown right after this call, without looking at any result.
    controller_.config_manager().set_weekly_schedule(schedule);
    controller_.dialogs().information(QStringLiteral("成功"), QStringLiteral("时间设置已保存！"));
}

} // namespace korvane
