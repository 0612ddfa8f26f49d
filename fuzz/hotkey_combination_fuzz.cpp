// The hotkey combination parser over any text. A text it accepts names one canonical key that
// reads back as itself, and the combination written out again ("ctrl+alt+shift+win+key" in
// that order) parses to the same modifiers and key; a refusal is a std::runtime_error.
#include "platform/hotkey_combination.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using korvane::HotkeyCombination;

[[noreturn]] void fail(const std::string& text, const char* what) {
    std::fprintf(stderr, "hotkey_combination: \"%s\" %s\n", text.c_str(), what);
    std::abort();
}

std::string written_out(const HotkeyCombination& combination) {
    std::string text;
    const std::pair<unsigned, const char*> names[] = {{korvane::hotkey_ctrl, "ctrl"},
                                                      {korvane::hotkey_alt, "alt"},
                                                      {korvane::hotkey_shift, "shift"},
                                                      {korvane::hotkey_win, "win"}};
    for (const auto& [bit, name] : names)
        if (combination.modifiers & bit)
            text += std::string(name) + "+";
    return text + combination.key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    HotkeyCombination combination;
    try {
        combination = korvane::parse_hotkey_combination(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    try {
        if (combination.modifiers & ~0xfu)
            fail(text, "set an unknown modifier bit");
        if (korvane::parse_hotkey_combination(combination.key) != HotkeyCombination{0, combination.key})
            fail(text, "gave a key name that is not canonical");
        if (korvane::parse_hotkey_combination(written_out(combination)) != combination)
            fail(text, "does not read back from its written-out form");
    } catch (const std::runtime_error& e) {
        fail(text, e.what());
    }
    return 0;
}
