/*
 * Checks where the Windows folder helpers place logs, settings and resources: the log folder under
 * APPDATA, the settings folder under LOCALAPPDATA, and resources beside the running program.
 * ScopedVariable sets or removes an environment variable for one case and restores the earlier
 * value when it leaves scope.
 */
#include "platform/windows/win32_api.h"
#include "platform/windows/win32_folders.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace korvane::win32 {
namespace {

// Sets (or, with nothing, removes) an environment variable for one test.
class ScopedVariable final {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
        std::wstring old(32768, L'\0'); // the largest value Windows allows
        // A zero length means the variable is unset, so old_ stays empty and the destructor
        // removes the variable.
        if (const DWORD length = GetEnvironmentVariableW(name, old.data(), static_cast<DWORD>(old.size())))
            old_ = old.substr(0, length);
        SetEnvironmentVariableW(name, value);
    }
    // Passing null to SetEnvironmentVariableW deletes the variable, which restores an unset state.
    ~ScopedVariable() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

TEST(Folders, LogFolderFollowsAppData) {
    struct Case {
        const wchar_t* appdata;
        std::wstring log_folder;
    };
    const Case cases[] = {
        {L"C:\\Users\\kid\\AppData\\Roaming", L"C:\\Users\\kid\\AppData\\Roaming\\Korvane\\logs"},
        {L"D:\\数据\\漫游", L"D:\\数据\\漫游\\Korvane\\logs"},
        {nullptr, L".\\Korvane\\logs"}, // unset: under the working folder
    };
    for (const Case& c : cases) {
        // Scoped to each iteration, so APPDATA is back to its old value before the next case.
        const ScopedVariable appdata(L"APPDATA", c.appdata);
        EXPECT_EQ(log_folder(), c.log_folder) << (c.appdata ? c.appdata : L"(unset)");
    }
}

TEST(Folders, SettingsFolderIsUnderLocalAppData) {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(settings_folder(), std::wstring(local) + L"\\Korvane\\Korvane");
}

TEST(Folders, ResourceFolderIsBesideTheProgram) {
    const std::filesystem::path program = program_path();
    EXPECT_TRUE(std::filesystem::is_regular_file(program)) << program;
    EXPECT_EQ(resource_folder(), program.parent_path().wstring() + L"\\resources");
}

} // namespace
} // namespace korvane::win32
