#pragma once

#include <QObject>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace korvane {

class ControllerPort;

// The tab "使用统计": a text report of the minutes of use per day with their total.
class StatsTab final : public QObject {
    Q_OBJECT
public:
    // Builds the tab, adds it to `tabs` and writes the report once.
    StatsTab(QTabWidget* tabs, ControllerPort& controller);

    void refresh_stats();
    void clear_stats();

    QPlainTextEdit* stats_text() const { return stats_text_; }
    QPushButton* refresh_button() const { return refresh_button_; }
    QPushButton* clear_button() const { return clear_button_; }

private:
    void setup_stats_tab(QTabWidget* tabs);

    ControllerPort& controller_;
    QPlainTextEdit* stats_text_ = nullptr;
    QPushButton* refresh_button_ = nullptr;
    QPushButton* clear_button_ = nullptr;
};

} // namespace korvane
