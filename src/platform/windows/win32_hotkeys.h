#pragma once

#include <optional>
#include <string_view>

namespace korvane::win32 {

// A key combination as RegisterHotKey takes it.
struct Hotkey {
    unsigned modifiers = 0;   // MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN
    unsigned virtual_key = 0; // VK_*
    bool operator==(const Hotkey&) const = default;
};

// Reads a combination text such as "ctrl+alt+a": key names joined by "+", any case, spaces
// around a name ignored; modifiers ctrl/control, alt, shift, win/super/windows; exactly one other
// key: a-z, 0-9, f1-f24, space, enter/return, esc/escape, tab, backspace, delete, insert, home,
// end, pageup, pagedown, the arrows (up, down, left, right) and the punctuation keys
// , . / ; ' [ ] \ - = `. Anything else gives nothing.
std::optional<Hotkey> parse_hotkey(std::string_view text);

} // namespace korvane::win32
