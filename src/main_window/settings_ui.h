#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>

class QPushButton;
class QTabWidget;
class QWidget;

namespace korvane {

class AboutTab;
class ControllerPort;
class PasswordTab;
class ScheduleTab;
class StatsTab;
class SystemTab;
class WhitelistTab;

// The settings window: fills the controller's hidden root window once with its title, the six
// tabs and the bottom bar. The window stays hidden until the controller shows it.
class SettingsUi final : public QObject {
    Q_OBJECT
public:
    static constexpr int window_width = 900;
    static constexpr int window_height = 700;

    // The folder holding "logo.ico": "resources" beside the program.
    static QString default_resource_folder();
    // Top-left corner of the window centred on a screen of that size, by floor division.
    static QPoint centred_origin(const QSize& screen);

    // setup_ui: builds the whole window into `root`, which must have no layout yet.
    SettingsUi(QWidget* root, ControllerPort& controller,
               const QString& resource_folder = default_resource_folder());
    ~SettingsUi() override;

    QTabWidget* tab_widget() const { return tabs_; }
    QPushButton* close_button() const { return close_button_; }
    QPushButton* quit_button() const { return quit_button_; }
    ScheduleTab& schedule_tab() const { return *schedule_tab_; }
    PasswordTab& password_tab() const { return *password_tab_; }
    StatsTab& stats_tab() const { return *stats_tab_; }
    WhitelistTab& whitelist_tab() const { return *whitelist_tab_; }
    SystemTab& system_tab() const { return *system_tab_; }
    AboutTab& about_tab() const { return *about_tab_; }

private:
    void set_icon(QWidget* root, const QString& resource_folder);

    QTabWidget* tabs_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QPushButton* quit_button_ = nullptr;
    std::unique_ptr<ScheduleTab> schedule_tab_;
    std::unique_ptr<PasswordTab> password_tab_;
    std::unique_ptr<StatsTab> stats_tab_;
    std::unique_ptr<WhitelistTab> whitelist_tab_;
    std::unique_ptr<SystemTab> system_tab_;
    std::unique_ptr<AboutTab> about_tab_;
};

} // namespace korvane
