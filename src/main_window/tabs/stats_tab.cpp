/*
 * Builds the usage statistics tab: a text report of minutes used per day, with buttons to rebuild
 * it or to wipe the stored statistics. report turns the stored JSON object into aligned text: it
 * keeps numeric entries only, sorts them by key, converts each with hours_and_minutes and appends
 * a total. refresh_stats is the only method that writes the text box. setup calls it once, and
 * clear_stats calls it after clearing so the view matches the store.
 */
#include "main_window/tabs/stats_tab.h"

#include "config/config_manager.h"
#include "main_window/controller_port.h"
#include "main_window/dialogs.h"
#include "main_window/tabs/tab_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Whole hours, then the whole minutes left over (the fraction dropped).
QString hours_and_minutes(double minutes) {
    // Worked example: 135.7 minutes gives hours = floor(2.26) = 2 and rest = floor(135.7 - 120) =
    // 15, so the line reads "2小时15分钟".
    const double hours = std::floor(minutes / 60);
    const double rest = std::floor(minutes - 60 * hours);
    return QStringLiteral("%1小时%2分钟")
        .arg(static_cast<qlonglong>(hours))
        .arg(static_cast<qlonglong>(rest));
}

QString report(const Json& stats) {
    // Null, arrays, numbers and an empty object all give the fixed message instead of a header
    // over an empty table.
    if (!stats.is_object() || stats.empty())
        return QStringLiteral("暂无使用统计数据");

    // Keys whose values are not numbers are skipped entirely: they get no row and add nothing to
    // the total. An object holding only such keys still prints the header and a zero total.
    std::vector<std::string> dates;
    for (const auto& [date, minutes] : stats.items())
        if (minutes.is_number())
            dates.push_back(date);
    // Text order of YYYY-MM-DD keys is calendar order.
    std::sort(dates.begin(), dates.end());

    // The same 50-dash line goes under the header and above the total.
    const QString rule = QString(50, QLatin1Char('-')) + QLatin1Char('\n');
    QString text = QStringLiteral("日期\t\t使用时间（分钟）\n") + rule;
    double total = 0;
    for (const std::string& date : dates) {
        const double minutes = stats[date].get<double>();
        text +=
            QString::fromStdString(date) + QLatin1Char('\t') + hours_and_minutes(minutes) + QLatin1Char('\n');
        // Example: two rows of 59.9 minutes each show 59 minutes, but the total of 119.8 shows 1
        // hour 59 minutes, not 1 hour 58.
        total += minutes;
    }
    // The total is converted from the sum of the stored minutes, not of the shown rows.
    text += rule + QStringLiteral("总计:\t\t") + hours_and_minutes(total) + QLatin1Char('\n');
    return text;
}

} // namespace

StatsTab::StatsTab(QTabWidget* tabs, ControllerPort& controller) : controller_(controller) {
    setup_stats_tab(tabs);
}

void StatsTab::setup_stats_tab(QTabWidget* tabs) {
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("使用统计"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);

    add_with_margins(layout, new QLabel(QStringLiteral("每日使用时间统计（分钟）")), {0, 0, 0, 20},
                     Qt::AlignHCenter);

    stats_text_ = new QPlainTextEdit;
    stats_text_->setFont(QFont(QStringLiteral("Consolas"), 10));
    stats_text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops are eight widths of '0' in the monospaced font, so the tab-separated dates and
    // durations line up in columns.
    stats_text_->setTabStopDistance(8 *
                                    QFontMetricsF(stats_text_->font()).horizontalAdvance(QLatin1Char('0')));
    // Stretch 1 gives the report all height the title and the button row leave over.
    layout->addWidget(stats_text_, 1);

    auto* buttons = new QWidget;
    auto* button_layout = new QHBoxLayout(buttons);
    button_layout->setContentsMargins(5, 0, 5, 0);
    button_layout->setSpacing(10);
    refresh_button_ = new QPushButton(QStringLiteral("刷新统计"));
    clear_button_ = new QPushButton(QStringLiteral("清除统计"));
    button_layout->addWidget(refresh_button_);
    button_layout->addWidget(clear_button_);
    button_layout->addStretch();
    add_with_margins(layout, buttons, {0, 10, 0, 10});

    connect(refresh_button_, &QPushButton::clicked, this, &StatsTab::refresh_stats);
    connect(clear_button_, &QPushButton::clicked, this, &StatsTab::clear_stats);
    refresh_stats();
}

void StatsTab::refresh_stats() {
    stats_text_->setPlainText(report(controller_.config_manager().get_usage_stats()));
}

void StatsTab::clear_stats() {
    // A declined confirmation leaves both the store and the shown report unchanged.
    if (!controller_.dialogs().question(QStringLiteral("确认"),
                                        QStringLiteral("确定要清除所有使用统计数据吗？")))
        return;
    controller_.config_manager().clear_usage_stats();
    // The report is read back from the store rather than blanked, so it shows whatever
    // clear_usage_stats actually left.
    refresh_stats();
}

} // namespace korvane
