// What a key press hands to the shortcuts on real keyboard layouts: the key
// pressed (Qt key, modifiers, X key code) on a layout compiled by xkbcommon
// gives a virtual-key code and Shift state, or nothing at all.

#include "platform/keys.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace zv::platform;

namespace keys_translate_test {

constexpr Qt::KeyboardModifiers kNo = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kMeta = Qt::MetaModifier;
constexpr Qt::KeyboardModifiers kAltGr = Qt::GroupSwitchModifier;
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;
constexpr int kNotForwarded = 0;

// Qt keys of letters of other scripts are their upper-case code points.
constexpr int kCyrillicEf = 0x0424;  // the Russian key at the US "A"
constexpr int kCyrillicBe = 0x0411;  // the Russian key at the US ","
constexpr int kCyrillicE = 0x042D;   // the Russian key at the US apostrophe
constexpr int kGreekAlpha = 0x0391;

struct Case {
    const char* what;
    int qtKey;
    Qt::KeyboardModifiers mods;
    quint32 scan;
    const char* layout;  // "" when the scan code is 0 (no layout is read)
    int vk;              // kNotForwarded: the key reaches no shortcut
    int mask;
};

const Case kCases[] = {
    // The digit row is its digit whatever it types.
    {"US Shift+1 types !", Qt::Key_Exclam, kShift, 10, "us", 49, 1},
    {"AZERTY & key", Qt::Key_Ampersand, kNo, 10, "fr", 49, 0},
    {"AZERTY Shift+& types 1", Qt::Key_1, kShift, 10, "fr", 49, 1},
    {"AZERTY 6 key types -", Qt::Key_Minus, kNo, 15, "fr", 54, 0},
    {"AZERTY 0 key types a-grave", Qt::Key_Agrave, kNo, 19, "fr", 48, 0},
    {"German Shift+0 types =", Qt::Key_Equal, kShift, 19, "de", 48, 1},

    // "+": the US "=" key and the "+" key of Italian, German, Spanish keyboards.
    {"US = key", Qt::Key_Equal, kNo, 21, "us", 187, 0},
    {"US Shift+= types +", Qt::Key_Plus, kShift, 21, "us", 187, 1},
    {"French = key", Qt::Key_Equal, kNo, 21, "fr", 187, 0},
    {"French Shift+= types +", Qt::Key_Plus, kShift, 21, "fr", 187, 1},
    {"German dead accent at the US = key", Qt::Key_Dead_Acute, kNo, 21, "de", kNotForwarded, 0},
    {"Italian + key", Qt::Key_Plus, kNo, 35, "it", 187, 0},
    {"Italian Shift++ types *", Qt::Key_Asterisk, kShift, 35, "it", 187, 1},
    {"German + key", Qt::Key_Plus, kNo, 35, "de", 187, 0},
    {"German Shift++ types *", Qt::Key_Asterisk, kShift, 35, "de", 187, 1},
    {"Spanish + key", Qt::Key_Plus, kNo, 35, "es", 187, 0},
    {"Spanish Shift++ types *", Qt::Key_Asterisk, kShift, 35, "es", 187, 1},
    {"Ctrl with the Italian + key", Qt::Key_Plus, kCtrl, 35, "it", 187, 2},

    // "-", "," and ".".
    {"US - key", Qt::Key_Minus, kNo, 20, "us", 189, 0},
    {"US Shift+- types _", Qt::Key_Underscore, kShift, 20, "us", 189, 1},
    {"Italian - key", Qt::Key_Minus, kNo, 61, "it", 189, 0},
    {"German - key", Qt::Key_Minus, kNo, 61, "de", 189, 0},
    {"Spanish - key", Qt::Key_Minus, kNo, 61, "es", 189, 0},
    {"US , key", Qt::Key_Comma, kNo, 59, "us", 188, 0},
    {"US Shift+, types <", Qt::Key_Less, kShift, 59, "us", 188, 1},
    {"US . key", Qt::Key_Period, kNo, 60, "us", 190, 0},
    {"German , key", Qt::Key_Comma, kNo, 59, "de", 188, 0},
    {"German . key", Qt::Key_Period, kNo, 60, "de", 190, 0},
    {"French , key", Qt::Key_Comma, kNo, 58, "fr", 188, 0},
    {"French ; key types . with Shift", Qt::Key_Semicolon, kNo, 59, "fr", 190, 0},
    {"French Shift+; types .", Qt::Key_Period, kShift, 59, "fr", 190, 1},
    {"Russian . key", Qt::Key_Period, kNo, 61, "ru", 190, 0},

    // The keys beside Enter, the apostrophe key and the 102nd key by position.
    {"US \\ key", Qt::Key_Backslash, kNo, 51, "us", 220, 0},
    {"French key beside Enter", Qt::Key_Asterisk, kNo, 51, "fr", 220, 0},
    {"German # key", Qt::Key_NumberSign, kNo, 51, "de", 220, 0},
    {"Italian u-grave key", Qt::Key_Ugrave, kNo, 51, "it", 220, 0},
    {"Spanish c-cedilla key", Qt::Key_Ccedilla, kNo, 51, "es", 220, 0},
    {"Russian key beside Enter", Qt::Key_Backslash, kNo, 51, "ru", 220, 0},
    {"US ' key", Qt::Key_Apostrophe, kNo, 48, "us", 222, 0},
    {"French u-grave key", Qt::Key_Ugrave, kNo, 48, "fr", 222, 0},
    {"German a-umlaut key", Qt::Key_Adiaeresis, kNo, 48, "de", 222, 0},
    {"Italian a-grave key", Qt::Key_Agrave, kNo, 48, "it", 222, 0},
    {"Spanish dead accent key", Qt::Key_Dead_Acute, kNo, 48, "es", 222, 0},
    {"Russian E key", kCyrillicE, kNo, 48, "ru", 222, 0},
    {"German < key (102nd)", Qt::Key_Less, kNo, 94, "de", 226, 0},
    {"US 102nd key", Qt::Key_Less, kNo, 94, "us", 226, 0},
    {"Italian Shift+< (102nd)", Qt::Key_Greater, kShift, 94, "it", 226, 1},

    // Other punctuation has no code.
    {"US [ key", Qt::Key_BracketLeft, kNo, 34, "us", kNotForwarded, 0},
    {"US ] key", Qt::Key_BracketRight, kNo, 35, "us", kNotForwarded, 0},
    {"US ; key", Qt::Key_Semicolon, kNo, 47, "us", kNotForwarded, 0},
    {"US / key", Qt::Key_Slash, kNo, 61, "us", kNotForwarded, 0},
    {"US ` key", Qt::Key_QuoteLeft, kNo, 49, "us", kNotForwarded, 0},
    {"German sharp s key", Qt::Key_ssharp, kNo, 20, "de", kNotForwarded, 0},
    {"Italian e-grave key", Qt::Key_Egrave, kNo, 34, "it", kNotForwarded, 0},
    {"Russian be key (US , position)", kCyrillicBe, kNo, 59, "ru", kNotForwarded, 0},

    // Letters: the layout's letter; the US letter under other scripts.
    {"AZERTY A (US Q position)", Qt::Key_A, kNo, 24, "fr", 65, 0},
    {"AZERTY M (US ; position)", Qt::Key_M, kNo, 47, "fr", 77, 0},
    {"German Z (US Y position)", Qt::Key_Z, kNo, 29, "de", 90, 0},
    {"Cyrillic ef at the US A", kCyrillicEf, kNo, 38, "ru", 65, 0},
    {"Cyrillic ef with Ctrl", kCyrillicEf, kCtrl, 38, "ru", 65, 2},
    {"Greek alpha at the US A", kGreekAlpha, kNo, 38, "gr", 65, 0},

    // Keypad.
    {"keypad +", Qt::Key_Plus, kPad, 86, "us", 107, 0},
    {"keypad -", Qt::Key_Minus, kPad, 82, "it", 109, 0},
    {"keypad *", Qt::Key_Asterisk, kPad, 63, "de", 106, 0},
    {"keypad /", Qt::Key_Slash, kPad, 106, "fr", 111, 0},
    {"keypad Enter", Qt::Key_Enter, kPad, 104, "us", 13, 0},
    {"keypad 5", Qt::Key_5, kPad, 84, "us", 101, 0},
    {"German keypad decimal comma", Qt::Key_Comma, kPad, 91, "de", 110, 0},
    {"keypad 7 with Num Lock off is Home", Qt::Key_Home, kPad, 79, "us", 36, 0},

    // Modifiers: a modifier's own press includes its bit; Meta, AltGr and
    // the group switch are not Alt.
    {"Ctrl alone", Qt::Key_Control, kNo, 37, "us", 17, 2},
    {"Shift alone", Qt::Key_Shift, kNo, 50, "us", 16, 1},
    {"Alt alone", Qt::Key_Alt, kNo, 64, "us", 18, 4},
    {"Shift with Ctrl held", Qt::Key_Shift, kCtrl, 50, "us", 16, 3},
    {"Alt+Q", Qt::Key_Q, kAlt, 24, "us", 81, 4},
    {"Ctrl+Alt+S", Qt::Key_S, kCtrl | kAlt, 39, "us", 83, 6},
    {"AltGr+Q is Q without Alt", Qt::Key_Q, kAltGr, 24, "us", 81, 0},
    {"AltGr itself", Qt::Key_AltGr, kNo, 108, "de", kNotForwarded, 0},
    {"Meta+Q", Qt::Key_Q, kMeta, 24, "us", kNotForwarded, 0},
    {"Meta+Shift+F5", Qt::Key_F5, kMeta | kShift, 71, "us", kNotForwarded, 0},
    {"Meta itself", Qt::Key_Meta, kMeta, 133, "us", kNotForwarded, 0},
    {"Super itself", Qt::Key_Super_L, kNo, 133, "us", kNotForwarded, 0},
    {"F13 has no code", Qt::Key_F13, kNo, 191, "us", kNotForwarded, 0},

    // No scan code (offscreen, synthetic): as typed on a US keyboard.
    {"synthetic +", Qt::Key_Plus, kNo, 0, "", 187, 0},
    {"synthetic Shift+4 as $", Qt::Key_Dollar, kShift, 0, "", 52, 1},
    {"synthetic Shift+0 as )", Qt::Key_ParenRight, kShift, 0, "", 48, 1},
    {"synthetic <", Qt::Key_Less, kShift, 0, "", 188, 1},
    {"synthetic _", Qt::Key_Underscore, kShift, 0, "", 189, 1},
    {"synthetic >", Qt::Key_Greater, kShift, 0, "", 190, 1},
    {"synthetic |", Qt::Key_Bar, kShift, 0, "", 220, 1},
    {"synthetic \"", Qt::Key_QuoteDbl, kShift, 0, "", 222, 1},
    {"synthetic letter", Qt::Key_K, kCtrl, 0, "", 75, 2},
    {"synthetic [", Qt::Key_BracketLeft, kNo, 0, "", kNotForwarded, 0},
    {"synthetic /", Qt::Key_Slash, kNo, 0, "", kNotForwarded, 0},
    {"synthetic Cyrillic letter (no key known)", kCyrillicEf, kNo, 0, "", kNotForwarded, 0},
    {"synthetic keypad + stays keypad", Qt::Key_Plus, kPad, 0, "", 107, 0},
    {"synthetic Meta+A", Qt::Key_A, kMeta, 0, "", kNotForwarded, 0},
};

const IKeyLayout& Layout(const std::string& name) {
    static std::map<std::string, std::unique_ptr<IKeyLayout>> layouts;
    auto& slot = layouts[name];
    if (!slot) slot = KeyLayoutFromNames(name);
    if (!slot) ADD_FAILURE() << "the keyboard data has no layout " << name;
    static const struct Empty : IKeyLayout {
        KeyLevels Levels(quint32, quint32) const override { return {}; }
    } none;
    if (!slot) return none;
    return *slot;
}

// Refuses to be read: a key without a scan code must not look at a layout.
struct UnreadableLayout : IKeyLayout {
    KeyLevels Levels(quint32 keycode, quint32) const override {
        ADD_FAILURE() << "layout read for key code " << keycode;
        return {};
    }
};

}  // namespace keys_translate_test

using namespace keys_translate_test;

TEST(KeyTranslation, KeysOnLayouts) {
    const UnreadableLayout unreadable;
    for (const Case& c : kCases) {
        const IKeyLayout& layout = c.scan ? Layout(c.layout) : unreadable;
        const KeyCode k = ForwardedKeyPress(c.qtKey, c.mods, c.scan, &layout, 0);
        const std::string where = std::string(c.what) + (c.scan ? std::string(" on ") + c.layout : std::string());
        EXPECT_EQ(k.vk, c.vk) << where;
        EXPECT_EQ(k.shift, c.vk == kNotForwarded ? 0 : c.mask) << where;
    }
}

// A keymap with two groups: the event's state says which one is typing
// (X puts the group in bits 13-14).
TEST(KeyTranslation, TheActiveGroupOfTheEventDecides) {
    const auto usDe = KeyLayoutFromNames("us,de");
    ASSERT_NE(usDe, nullptr);
    const quint32 firstGroup = 0, secondGroup = 1u << 13;
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Equal, kNo, 21, usDe.get(), firstGroup), 187);
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Dead_Acute, kNo, 21, usDe.get(), secondGroup), 0);
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_BracketRight, kNo, 35, usDe.get(), firstGroup), 0);
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Plus, kNo, 35, usDe.get(), secondGroup), 187);
    // Shift and Lock bits beside the group change nothing.
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Asterisk, kShift, 35, usDe.get(), secondGroup | 0x3u), 187);
}

TEST(KeyTranslation, UnknownLayoutNamesGiveNoLayout) {
    EXPECT_EQ(KeyLayoutFromNames("no-such-layout"), nullptr);
}
