/*
 * Checks that parse_hotkey_combination turns text such as "ctrl+alt+a" into a mask of hotkey_*
 * modifier flags plus one lowercase key name, and that it throws std::runtime_error for anything
 * else. Each table row runs under SCOPED_TRACE, so a failing row names its input. The refusal rows
 * cover empty parts, a missing or extra key, a modifier after the key, out-of-range function keys
 * and unknown names. The last test checks that the error message quotes the bad part.
 */
#include "platform/hotkey_combination.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace korvane {
namespace {

// One expected parse: the input text, the OR of the flags it must yield, and the canonical key
// name.
struct Parsed {
    const char* text;
    unsigned modifiers;
    const char* key;
};

TEST(HotkeyCombination, ReadsEveryKeyNameInAnySpelling) {
    // The rows show that modifier order, letter case and surrounding spaces do not matter. A
    // repeated modifier counts once: ctrl+ctrl+a gives hotkey_ctrl alone. Aliases collapse to one
    // name (Return to enter, esc to escape, super and windows to win), and function keys run f1 to
    // f24.
    constexpr unsigned ctrl_alt = hotkey_ctrl | hotkey_alt;
    const Parsed cases[] = {
        {"ctrl+alt+a", ctrl_alt, "a"},
        {"ctrl+alt+shift+q", ctrl_alt | hotkey_shift, "q"},
        {"alt+ctrl+a", ctrl_alt, "a"},
        {"Control+ALT+Z", ctrl_alt, "z"},
        {" ctrl + alt + a ", ctrl_alt, "a"},
        {"win+e", hotkey_win, "e"},
        {"super+shift+9", hotkey_win | hotkey_shift, "9"},
        {"windows+0", hotkey_win, "0"},
        {"ctrl+ctrl+a", hotkey_ctrl, "a"},
        {"f1", 0, "f1"},
        {"ctrl+F12", hotkey_ctrl, "f12"},
        {"alt+f24", hotkey_alt, "f24"},
        {"ctrl+space", hotkey_ctrl, "space"},
        {"ctrl+enter", hotkey_ctrl, "enter"},
        {"ctrl+Return", hotkey_ctrl, "enter"},
        {"ctrl+esc", hotkey_ctrl, "escape"},
        {"ctrl+escape", hotkey_ctrl, "escape"},
        {"ctrl+tab", hotkey_ctrl, "tab"},
        {"ctrl+backspace", hotkey_ctrl, "backspace"},
        {"ctrl+delete", hotkey_ctrl, "delete"},
        {"ctrl+insert", hotkey_ctrl, "insert"},
        {"ctrl+home", hotkey_ctrl, "home"},
        {"ctrl+end", hotkey_ctrl, "end"},
        {"ctrl+pageup", hotkey_ctrl, "pageup"},
        {"ctrl+pagedown", hotkey_ctrl, "pagedown"},
        {"ctrl+up", hotkey_ctrl, "up"},
        {"ctrl+down", hotkey_ctrl, "down"},
        {"ctrl+left", hotkey_ctrl, "left"},
        {"ctrl+right", hotkey_ctrl, "right"},
        {"ctrl+alt+,", ctrl_alt, ","},
        {"ctrl+alt+.", ctrl_alt, "."},
        {"ctrl+alt+/", ctrl_alt, "/"},
        {"ctrl+alt+;", ctrl_alt, ";"},
        {"ctrl+alt+'", ctrl_alt, "'"},
        {"ctrl+alt+[", ctrl_alt, "["},
        {"ctrl+alt+]", ctrl_alt, "]"},
        {"ctrl+alt+\\", ctrl_alt, "\\"},
        {"ctrl+alt+-", ctrl_alt, "-"},
        {"ctrl+alt+=", ctrl_alt, "="},
        {"ctrl+alt+`", ctrl_alt, "`"},
    };
    for (const Parsed& c : cases) {
        SCOPED_TRACE(c.text);
        const HotkeyCombination parsed = parse_hotkey_combination(c.text);
        EXPECT_EQ(parsed.modifiers, c.modifiers);
        EXPECT_EQ(parsed.key, c.key);
    }
}

TEST(HotkeyCombination, RefusesWhatIsNotACombination) {
    const char* const cases[] = {
        "",         "+",      "ctrl+",       "+a",      "ctrl++a",      "ctrl+alt",    "ctrl",
        "ctrl+a+b", "a+ctrl", "ctrl+alt+aa", "ctrl+f0", "ctrl+f25",     "ctrl+f01",    "ctrl+fx",
        "ctrl+é",   "ctrl+!", "ctrl+plus",   "meta+a",  "ctrl+page up", "ctrl+alt+\t", "None",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // A row passes only if std::runtime_error is thrown; another exception type, or none,
        // fails it.
        EXPECT_THROW(parse_hotkey_combination(text), std::runtime_error);
    }
}

TEST(HotkeyCombination, ErrorNamesTheOffendingText) {
    try {
        parse_hotkey_combination("ctrl+alt+foo");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The unknown part "foo" must appear wrapped in double quotes inside what().
        EXPECT_NE(std::string(e.what()).find("\"foo\""), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace korvane
