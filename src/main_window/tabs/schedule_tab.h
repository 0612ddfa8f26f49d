#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace korvane {

class ControllerPort;
class ScrollPanel;

// The tab "时间设置": one group per weekday listing that day's allowed time slots as editable
// rows. Nothing is stored until "保存时间设置" writes the whole week at once.
class ScheduleTab final : public QObject {
    Q_OBJECT
public:
    // One row of a day: the entries holding its start and end texts.
    struct TimeRow {
        QWidget* row;
        QLineEdit* start;
        QLineEdit* end;
        QPushButton* remove;
    };
    // Day name to its rows, in the order they were added.
    using TimeInputs = std::map<std::string, std::vector<TimeRow>>;

    // Builds the tab and adds it to `tabs`.
    ScheduleTab(QTabWidget* tabs, ControllerPort& controller);

    void save_time_schedule();

    const TimeInputs& time_inputs() const { return time_inputs_; }
    QPushButton* add_button(const std::string& day) const { return add_buttons_.at(day); }
    QPushButton* save_button() const { return save_button_; }
    ScrollPanel& scroll_panel() const { return *scroll_panel_; }

private:
    void setup_time_tab(QTabWidget* tabs);
    void _add_time_slot_row(QWidget* rows_panel, const std::string& day, const QString& start,
                            const QString& end);
    void remove_row(const std::string& day, QWidget* row);

    ControllerPort& controller_;
    ScrollPanel* scroll_panel_ = nullptr;
    TimeInputs time_inputs_;
    std::map<std::string, QPushButton*> add_buttons_;
    QPushButton* save_button_ = nullptr;
};

} // namespace korvane
