// While a lock window lives the text caret does not blink (a blink repaints the lock twice a
// second for hours); the blink comes back when the last lock window is gone.
#include "lock_screen.h"
#include "platform/command_runner.h"
#include "support/fake_controller.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace korvane::test {
namespace {

class RefusingRunner final : public CommandRunner {
public:
    int run_and_wait(const QString&, const QStringList&) override {
        throw std::logic_error("no program may be started here");
    }
};

TEST(LockCaret, SteadyWhileAnyLockWindowLivesAndBlinkingAfter) {
    FakeController controller;
    RefusingRunner runner;
    QApplication::setCursorFlashTime(1000);

    auto first = std::make_unique<LockScreen>(controller, runner);
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);
    // A new lock can be built while the last one's window still waits for its deletion.
    auto second = std::make_unique<LockScreen>(controller, runner);
    first.reset();
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);
    second.reset();
    EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
}

} // namespace
} // namespace korvane::test
