#pragma once

#include "app_main.h"

#include <QObject>
#include <memory>

namespace korvane {

class Clock;
class ConfigManager;
struct Platform;

// The controller: owns every part of the running system for the life of the process.
class MainWindow final : public QObject, public Controller {
    Q_OBJECT
public:
    MainWindow(Platform& platform, const Clock& clock);
    ~MainWindow() override;

    void run() override;
    // The orderly end: stops every part and ends the UI loop.
    void safe_exit();

    ConfigManager& config_manager() { return *config_manager_; }

private:
    Platform& platform_;
    const Clock& clock_;
    std::unique_ptr<ConfigManager> config_manager_;
};

} // namespace korvane
