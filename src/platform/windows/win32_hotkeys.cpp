/*
 * Parses hotkey texts such as "Ctrl+Shift+F5" into RegisterHotKey modifier flags and a virtual-key
 * code. The text is split at each '+', and each part is trimmed of spaces and lower-cased. Each
 * part is then matched first as a modifier, then as a key. Modifiers may repeat and combine.
 * Exactly one key is required, and any empty or unknown part rejects the whole text.
 */
#include "platform/windows/win32_hotkeys.h"

#include "platform/windows/win32_api.h"

#include <string>

namespace korvane::win32 {
namespace {

struct Name {
    std::string_view name;
    unsigned code;
};

// Several spellings give one flag, so "ctrl+a" and "Control+A" parse to equal Hotkeys.
constexpr Name modifier_names[] = {
    {"ctrl", MOD_CONTROL}, {"control", MOD_CONTROL}, {"alt", MOD_ALT},     {"shift", MOD_SHIFT},
    {"win", MOD_WIN},      {"super", MOD_WIN},       {"windows", MOD_WIN},
};

// The plus key cannot be named "+" because the parser splits there; "=" names that key.
constexpr Name key_names[] = {
    {"space", VK_SPACE},   {"enter", VK_RETURN}, {"return", VK_RETURN},  {"esc", VK_ESCAPE},
    {"escape", VK_ESCAPE}, {"tab", VK_TAB},      {"backspace", VK_BACK}, {"delete", VK_DELETE},
    {"insert", VK_INSERT}, {"home", VK_HOME},    {"end", VK_END},        {"pageup", VK_PRIOR},
    {"pagedown", VK_NEXT}, {"up", VK_UP},        {"down", VK_DOWN},      {"left", VK_LEFT},
    {"right", VK_RIGHT},   {",", VK_OEM_COMMA},  {".", VK_OEM_PERIOD},   {"/", VK_OEM_2},
    {";", VK_OEM_1},       {"'", VK_OEM_7},      {"[", VK_OEM_4},        {"]", VK_OEM_6},
    {"\\", VK_OEM_5},      {"-", VK_OEM_MINUS},  {"=", VK_OEM_PLUS},     {"`", VK_OEM_3},
};

std::optional<unsigned> find(const auto& table, std::string_view name) {
    for (const Name& entry : table)
        if (entry.name == name)
            return entry.code;
    return std::nullopt;
}

std::optional<unsigned> key_code(std::string_view name) {
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return 'A' + (name[0] - 'a'); // VK_A..VK_Z are the upper-case letters
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<unsigned>(name[0]); // VK_0..VK_9 are the digits
    // For example, "f5" gives VK_F1 + 4 and "f12" gives VK_F1 + 11. "f25", "f1x" and "f0" give
    // nothing, and "f0" fails by falling through to the table.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' && name[1] >= '1' && name[1] <= '9') {
        unsigned number = name[1] - '0';
        if (name.size() == 3) {
            if (name[2] < '0' || name[2] > '9')
                return std::nullopt;
            number = number * 10 + (name[2] - '0');
        }
        if (number <= 24)
            return VK_F1 + number - 1;
        return std::nullopt;
    }
    return find(key_names, name);
}

// Trims only spaces, not tabs, and lower-cases only ASCII letters. An all-space part becomes empty
// and matches neither table.
std::string normalised(std::string_view part) {
    const auto first = part.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    part = part.substr(first, part.find_last_not_of(' ') - first + 1);
    std::string name(part);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

} // namespace

std::optional<Hotkey> parse_hotkey(std::string_view text) {
    Hotkey hotkey;
    bool have_key = false;
    for (;;) {
        const auto plus = text.find('+');
        const std::string name = normalised(text.substr(0, plus));
        if (const auto modifier = find(modifier_names, name)) {
            hotkey.modifiers |= *modifier;
        } else if (const auto key = key_code(name); key && !have_key) {
            hotkey.virtual_key = *key;
            have_key = true;
        } else {
            return std::nullopt; // an empty part, an unknown name or a second key
        }
        if (plus == std::string_view::npos)
            break;
        // For "Ctrl + A" the first pass reads "Ctrl " and the second " A". A trailing '+' leaves
        // an empty last part, which is rejected.
        text.remove_prefix(plus + 1);
    }
    // Modifiers alone, as in "ctrl+alt", make no hotkey.
    if (!have_key)
        return std::nullopt;
    return hotkey;
}

} // namespace korvane::win32
