/*
 * Checks parse_hotkey, which turns text such as ctrl+alt+a into the modifier flags and virtual-key
 * code that RegisterHotKey takes. The first table shows that names ignore case and may have
 * aliases, that modifiers may come in any order, and that blanks around each name are dropped.
 * Letters and digits map to their upper-case character codes, while named keys and punctuation map
 * to VK constants. The second test lists texts that must yield nullopt rather than a partial
 * hotkey.
 */
#include "platform/windows/win32_api.h"
#include "platform/windows/win32_hotkeys.h"

#include <gtest/gtest.h>
#include <optional>

namespace korvane::win32 {
namespace {

TEST(ParseHotkey, NamesMapToRegisterHotKeyCodes) {
    struct Case {
        const char* text;
        unsigned modifiers;
        unsigned virtual_key;
    };
    const Case cases[] = {
        {"ctrl+alt+a", MOD_CONTROL | MOD_ALT, 'A'},
        {"ctrl+alt+shift+q", MOD_CONTROL | MOD_ALT | MOD_SHIFT, 'Q'},
        {"control+z", MOD_CONTROL, 'Z'},
        {"win+e", MOD_WIN, 'E'},
        {"super+e", MOD_WIN, 'E'},
        {"windows+shift+s", MOD_WIN | MOD_SHIFT, 'S'},
        {" Ctrl + ALT + L ", MOD_CONTROL | MOD_ALT, 'L'},
        {"alt+ctrl+a", MOD_CONTROL | MOD_ALT, 'A'},
        {"ctrl+0", MOD_CONTROL, '0'},
        {"ctrl+9", MOD_CONTROL, '9'},
        {"f1", 0, VK_F1},
        {"shift+f10", MOD_SHIFT, VK_F10},
        {"ctrl+F24", MOD_CONTROL, VK_F24},
        {"ctrl+space", MOD_CONTROL, VK_SPACE},
        {"ctrl+enter", MOD_CONTROL, VK_RETURN},
        {"ctrl+return", MOD_CONTROL, VK_RETURN},
        {"ctrl+esc", MOD_CONTROL, VK_ESCAPE},
        {"ctrl+escape", MOD_CONTROL, VK_ESCAPE},
        {"alt+tab", MOD_ALT, VK_TAB},
        {"ctrl+backspace", MOD_CONTROL, VK_BACK},
        {"ctrl+delete", MOD_CONTROL, VK_DELETE},
        {"ctrl+insert", MOD_CONTROL, VK_INSERT},
        {"ctrl+home", MOD_CONTROL, VK_HOME},
        {"ctrl+end", MOD_CONTROL, VK_END},
        {"ctrl+pageup", MOD_CONTROL, VK_PRIOR},
        {"ctrl+pagedown", MOD_CONTROL, VK_NEXT},
        {"ctrl+up", MOD_CONTROL, VK_UP},
        {"ctrl+down", MOD_CONTROL, VK_DOWN},
        {"ctrl+left", MOD_CONTROL, VK_LEFT},
        {"ctrl+right", MOD_CONTROL, VK_RIGHT},
        {"ctrl+,", MOD_CONTROL, VK_OEM_COMMA},
        {"ctrl+.", MOD_CONTROL, VK_OEM_PERIOD},
        {"ctrl+/", MOD_CONTROL, VK_OEM_2},
        {"ctrl+;", MOD_CONTROL, VK_OEM_1},
        {"ctrl+'", MOD_CONTROL, VK_OEM_7},
        {"ctrl+[", MOD_CONTROL, VK_OEM_4},
        {"ctrl+]", MOD_CONTROL, VK_OEM_6},
        {"ctrl+\\", MOD_CONTROL, VK_OEM_5},
        {"ctrl+-", MOD_CONTROL, VK_OEM_MINUS},
        {"ctrl+=", MOD_CONTROL, VK_OEM_PLUS},
        {"ctrl+`", MOD_CONTROL, VK_OEM_3},
    };
    // ASSERT ends the test at the first unparsed text, because dereferencing an empty optional
    // below would be undefined.
    for (const Case& c : cases) {
        const std::optional<Hotkey> hotkey = parse_hotkey(c.text);
        ASSERT_TRUE(hotkey.has_value()) << c.text;
        EXPECT_EQ(hotkey->modifiers, c.modifiers) << c.text;
        EXPECT_EQ(hotkey->virtual_key, c.virtual_key) << c.text;
    }
}

TEST(ParseHotkey, RefusesWhatIsNotOneKeyWithModifiers) {
    // Together these require exactly one key joined to modifiers by plus signs, no empty or blank
    // names, function keys f1 to f24 with no leading zero, blanks only around a name, and only
    // known modifier and key names.
    for (const char* text : {
             "",             // nothing
             "ctrl+alt",     // no key
             "ctrl+a+b",     // two keys
             "ctrl++a",      // empty name
             "ctrl+alt+a+",  // empty last name
             "+a",           // empty first name
             "ctrl+ +a",     // a blank name
             "ctrl+alt+ä",   // not on the table
             "ctrl+f0",      // no such function key
             "ctrl+f25",     // nor this
             "ctrl+f01",     // nor this spelling
             "ctrl+f1x",     // nor this
             "ctrl+page up", // blanks only around a name
             "hyper+a",      // unknown modifier
             "ctrl-alt-a",   // "+" joins
             "ctrl+alt+aa",  // not a key name
         })
        EXPECT_EQ(parse_hotkey(text), std::nullopt) << '"' << text << '"';
}

} // namespace
} // namespace korvane::win32
