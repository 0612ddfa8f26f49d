#pragma once

#include "platform/hotkey_facility.h"

#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvane::test {

// A global keyboard hook without a keyboard: records registrations, refuses the combinations it
// is told to, and "presses" a combination by running its callbacks on a thread of its own, as a
// real facility does.
class FakeHotkeyFacility final : public HotkeyFacility {
public:
    // Combinations that register_hotkey refuses, as if another program held them.
    std::set<std::string> refused;
    // remove_all() throws NothingRegisteredError until something has been registered.
    bool report_nothing_registered = false;
    // remove_all() throws std::runtime_error("remove failed").
    bool removal_fails = false;

    void register_hotkey(const std::string& combination, std::function<void()> callback) override {
        std::lock_guard lock(mutex_);
        if (refused.count(combination))
            throw std::runtime_error("\"" + combination + "\" is already taken by another program");
        entries_.emplace_back(combination, std::move(callback));
        ever_registered_ = true;
    }
    void remove_all() override {
        std::lock_guard lock(mutex_);
        if (report_nothing_registered && !ever_registered_)
            throw NothingRegisteredError("nothing registered");
        if (removal_fails)
            throw std::runtime_error("remove failed");
        entries_.clear();
    }
    std::vector<std::string> registrations() const override {
        std::lock_guard lock(mutex_);
        std::vector<std::string> texts;
        for (const auto& entry : entries_)
            texts.push_back(entry.first);
        return texts;
    }

    // Runs every callback registered for `combination` on another thread and waits for it;
    // answers how many ran.
    int press(const std::string& combination) {
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [text, callback] : entries_)
                if (text == combination)
                    due.push_back(callback);
        }
        std::thread hook_thread([&due] {
            for (const auto& callback : due)
                callback();
        });
        hook_thread.join();
        return static_cast<int>(due.size());
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::function<void()>>> entries_;
    bool ever_registered_ = false;
};

} // namespace korvane::test
