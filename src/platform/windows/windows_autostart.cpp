#include "platform/windows/windows_autostart.h"

#include "platform/windows/win32_autostart.h"

namespace korvane {
namespace {

// The Qt face of the Win32 registry code, which carries the behaviour and is tested on its own.
class WindowsAutostart final : public AutostartRegistry {
public:
    QString write_entry(const QString& program_path) override {
        return QString::fromStdWString(registry_.enable(program_path.toStdWString()));
    }
    bool remove_entry() override { return registry_.disable() == win32::AutostartRegistry::Removal::removed; }

private:
    win32::AutostartRegistry registry_;
};

} // namespace

std::unique_ptr<AutostartRegistry> make_windows_autostart() {
    return std::make_unique<WindowsAutostart>();
}

} // namespace korvane
