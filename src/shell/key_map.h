#pragma once
// The key map: what each shortcut key does once the dispatcher's gates let
// it through, as one table of rows. A row names its keys, the modifier
// states it takes, whether the list frame must be shown or hidden, the
// conditions that must hold and the steps it runs. Within a key the rows are
// tried from the top and the first that matches acts; the search-filter rows
// are tried in addition (before the key's other rows, or after them for B).
// A step is either one of the map's own actions (KeyActionNames) or a
// command of the registry by name, which does nothing until its owner
// registers it.

#include <string>
#include <vector>

namespace zv {

struct App;
class IShortcutHost;

// Virtual-key codes the map and the dispatcher use.
namespace vk {
constexpr int Back = 8, Return = 13, Shift = 16, Control = 17, Alt = 18, Pause = 19, Escape = 27,
              Space = 32, PageUp = 33, PageDown = 34, End = 35, Left = 37, Up = 38, Right = 39,
              Down = 40, Insert = 45, Delete = 46, Digit0 = 48, Digit9 = 57, A = 65, B = 66, C = 67,
              D = 68, E = 69, F = 70, G = 71, H = 72, I = 73, J = 74, K = 75, L = 76, M = 77, N = 78,
              O = 79, P = 80, Q = 81, R = 82, S = 83, T = 84, U = 85, V = 86, W = 87, X = 88, Y = 89,
              Z = 90, NumPlus = 107, NumMinus = 109, F1 = 112, F4 = 115, F10 = 121, F11 = 122,
              F12 = 123, OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190,
              Oem5 = 220, Oem7 = 222, Oem102 = 226;
}

// Modifier states a row takes, one bit per state (1 Shift, 2 Ctrl, 4 Alt).
namespace mods {
constexpr unsigned None = 1u << 0, Shift = 1u << 1, Ctrl = 1u << 2, ShiftCtrl = 1u << 3, Alt = 1u << 4,
                   CtrlAlt = 1u << 6;
constexpr unsigned Any = None | Shift | Ctrl | ShiftCtrl | Alt | CtrlAlt;
}  // namespace mods

enum class ListState { Any, Hidden, Shown };
// Main: the key's own rows. FilterFirst/FilterLast: the search-filter rows,
// tried before or after them, in addition.
enum class RowPass { Main, FilterFirst, FilterLast };

struct KeyStep {
    std::string name;       // a map action or a registry command
    std::vector<int> args;  // "OpenSongListByF" adds the key's offset from F1
};

struct KeyMapRow {
    std::vector<int> keys;
    unsigned mods = mods::Any;
    ListState list = ListState::Any;
    std::vector<std::string> conditions;  // all hold; "!" in front negates
    std::vector<KeyStep> steps;           // empty: the key does nothing
    RowPass pass = RowPass::Main;
};

// The key map, and the Ctrl+Alt window keys looked up before the panels that
// keep the keyboard.
const std::vector<KeyMapRow>& KeyMap();
const std::vector<KeyMapRow>& CtrlAltKeyMap();

// The map's named conditions and actions (everything else a step names is a
// registry command).
const std::vector<std::string>& KeyConditionNames();
const std::vector<std::string>& KeyActionNames();

struct KeyContext {
    App& app;
    IShortcutHost& host;
    int key = 0;
    int shift = 0;
};

// Whether a row matches the key, its state, the list frame and conditions.
bool KeyRowMatches(const KeyMapRow& row, KeyContext& k);
// Runs a row's steps.
void RunKeyRow(const KeyMapRow& row, KeyContext& k);
// Runs the key's rows as the map says; returns how many rows acted (the
// filter row included).
int RunKeyMap(KeyContext& k);
// The Ctrl+Alt table; true when the key is bound.
bool RunCtrlAltKey(KeyContext& k);

// The texts of the key map's messages.
inline constexpr int kUiTextExitLoop = 863;
inline constexpr int kUiTextMetronomeOn = 864;
inline constexpr int kUiTextMetronomeOff = 865;
inline constexpr int kUiTextSongVolumeSet = 866;
inline constexpr int kUiTextVocalRemoverSet = 867;
inline constexpr int kUiTextKeysLocked = 648;
inline constexpr int kUiTextKeysUnlocked = 649;
inline constexpr int kUiTextMixerKeys = 651;

}  // namespace zv
