#pragma once

#include <string>
#include <string_view>

namespace korvane {

// Modifier bits of a key combination.
enum HotkeyModifier : unsigned {
    hotkey_ctrl = 1u << 0,
    hotkey_alt = 1u << 1,
    hotkey_shift = 1u << 2,
    hotkey_win = 1u << 3,
};

// A parsed combination: its modifiers and the one key they go with.
struct HotkeyCombination {
    unsigned modifiers = 0;
    // Canonical key name: "a"-"z", "0"-"9", "f1"-"f24", "space", "enter", "escape", "tab",
    // "backspace", "delete", "insert", "home", "end", "pageup", "pagedown", "up", "down", "left",
    // "right", or one of the punctuation keys , . / ; ' [ ] \ - = `
    std::string key;

    bool operator==(const HotkeyCombination&) const = default;
};

// Parses a combination text such as "ctrl+alt+a": key names joined by "+", modifiers first and
// exactly one other key last; case-insensitive, blanks around a name are ignored. Modifier names:
// ctrl/control, alt, shift, win/super/windows. Pure (no display, no OS), so it can be fuzzed.
// Throws std::runtime_error naming the problem when the text is not a combination.
HotkeyCombination parse_hotkey_combination(std::string_view text);

} // namespace korvane
