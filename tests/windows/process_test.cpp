#include "platform/windows/win32_api.h"
#include "platform/windows/win32_folders.h"
#include "platform/windows/win32_process.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace korvane::win32 {
namespace {

// A second instance of this test program, created suspended so that it runs nothing; ended
// when the test is done.
class SuspendedChild final {
public:
    SuspendedChild() {
        const std::wstring program = program_path();
        std::wstring command_line = L"\"" + program + L"\" --gtest_filter=-*";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                            nullptr, nullptr, &startup, &child_))
            throw std::runtime_error("cannot start the child process");
    }
    ~SuspendedChild() {
        TerminateProcess(child_.hProcess, 0);
        WaitForSingleObject(child_.hProcess, INFINITE);
        CloseHandle(child_.hThread);
        CloseHandle(child_.hProcess);
    }
    std::int64_t pid() const { return child_.dwProcessId; }

private:
    PROCESS_INFORMATION child_{};
};

TEST(ProcessProbe, AnswersWhetherTheProcessExists) {
    const SuspendedChild child;
    EXPECT_TRUE(is_process_running(current_pid()));
    EXPECT_TRUE(is_process_running(child.pid()));
    // Not an ended child: wine keeps an ended process openable for about half a second.
    EXPECT_FALSE(is_process_running(0xFFFFFFFC)); // far above any PID handed out
}

TEST(ProcessProbe, AcceptsExactlyTheRangeOfAWindowsProcessId) {
    for (const std::int64_t pid : {std::int64_t{1}, std::int64_t{0xFFFFFFFF}})
        EXPECT_NO_THROW(is_process_running(pid)) << pid;
    for (const std::int64_t pid : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{0x100000000},
                                   std::numeric_limits<std::int64_t>::min()})
        EXPECT_THROW(is_process_running(pid), std::out_of_range) << pid;
}

} // namespace
} // namespace korvane::win32
