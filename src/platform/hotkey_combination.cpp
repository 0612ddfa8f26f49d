/*
 * Turns a combination text into modifier bits and one canonical key name. parse_hotkey_combination
 * splits the text at each '+', trims blanks from each part and lowercases its ASCII letters, then
 * asks modifier_bit whether the part is a modifier; any other part goes to canonical_key, which
 * maps it, aliases included, to its canonical spelling. The first non-modifier name ends the
 * combination: a part after it is an error, and so is a text without one. Every failure throws
 * std::runtime_error quoting the whole text.
 */
#include "platform/hotkey_combination.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace korvane {
namespace {

struct Alias {
    std::string_view name;
    std::string_view canonical;
};

constexpr std::array<std::string_view, 15> named_keys{
    "space", "enter",  "escape",   "tab", "backspace", "delete", "insert", "home",
    "end",   "pageup", "pagedown", "up",  "down",      "left",   "right",
};
// Aliases are tried only after named_keys, so "return" and "esc" come back as "enter" and
// "escape".
constexpr std::array<Alias, 2> aliases{{{"return", "enter"}, {"esc", "escape"}}};
constexpr std::string_view punctuation = ",./;'[]\\-=`";

// Answers 0 for anything but a modifier, which the caller tests as false; a repeated modifier such
// as "ctrl+control+a" just sets the same bit twice.
unsigned modifier_bit(std::string_view name) {
    if (name == "ctrl" || name == "control")
        return hotkey_ctrl;
    if (name == "alt")
        return hotkey_alt;
    if (name == "shift")
        return hotkey_shift;
    if (name == "win" || name == "super" || name == "windows")
        return hotkey_win;
    return 0;
}

// The canonical name of a non-modifier key, or "" when `name` is none.
std::string canonical_key(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || punctuation.find(c) != std::string_view::npos)
            return std::string(name);
        return {};
    }
    // The string is never empty here, because the caller rejects empty parts. At most two digits
    // follow the 'f', so stoi sees 0 to 99 and cannot overflow: "f12" is kept, while "f25" and
    // "f0" are rejected.
    if (name[0] == 'f' && name.size() <= 3 &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int number = std::stoi(std::string(name.substr(1)));
        // "f01" would name the same key as "f1"; keep one spelling.
        if (number >= 1 && number <= 24 && name[1] != '0')
            return std::string(name);
        return {};
    }
    if (std::find(named_keys.begin(), named_keys.end(), name) != named_keys.end())
        return std::string(name);
    for (const Alias& alias : aliases)
        if (alias.name == name)
            return std::string(alias.canonical);
    return {};
}

// Only spaces and tabs count as blanks.
std::string_view trimmed(std::string_view part) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!part.empty() && blank(part.front()))
        part.remove_prefix(1);
    while (!part.empty() && blank(part.back()))
        part.remove_suffix(1);
    return part;
}

} // namespace

HotkeyCombination parse_hotkey_combination(std::string_view text) {
    // Built once, so that every error message quotes the text exactly as it was given.
    const std::string quoted = "\"" + std::string(text) + "\"";
    HotkeyCombination combination;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = text.find('+', start);
        const std::string_view raw =
            trimmed(text.substr(start, plus == std::string_view::npos ? text.npos : plus - start));
        // A leading, trailing or doubled '+' gives an empty part, so "ctrl++a" fails here.
        if (raw.empty())
            throw std::runtime_error("empty key name in hotkey " + quoted);
        // Checked before the current part is read: a key that is already set means this part
        // follows it, so "a+ctrl" fails on "ctrl".
        if (!combination.key.empty())
            throw std::runtime_error("key \"" + combination.key + "\" must be the last name in hotkey " +
                                     quoted);
        std::string name(raw);
        // Only ASCII letters change; other bytes stay as they are and then fail in canonical_key.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        if (const unsigned bit = modifier_bit(name)) {
            combination.modifiers |= bit;
        } else {
            combination.key = canonical_key(name);
            if (combination.key.empty())
                throw std::runtime_error("unknown key name \"" + std::string(raw) + "\" in hotkey " + quoted);
        }
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    // Reached when every part was a modifier, as in "ctrl+alt".
    if (combination.key.empty())
        throw std::runtime_error("hotkey " + quoted + " has no key besides its modifiers");
    return combination;
}

} // namespace korvane
