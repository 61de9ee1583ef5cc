#pragma once
// What the performer does on the song grid MSfilesGrid: selection changes,
// the column wrap of Up and Down, Enter and Space, typed characters (the
// type-ahead), focus, and the controls of the bottom frame that act on the
// list (CheckLockList, cmdRicerca, the song labels; the list button openList is
// the shell's).

#include <cstdint>
#include <string>

namespace zv {

struct App;

namespace shell {
class Mainw;
}

// SelChange: the selection takes its song's type colour, LbList and
// GridListNo follow the entry, and the monitor's copy follows.
void GridSelChange(App& app, shell::Mainw& w);
// KeyDown: Up and Down wrap between columns in the multi-column layout.
// True when the key moved the current cell itself.
bool GridKeyDown(App& app, shell::Mainw& w, int key);

// The type-ahead text's pause: each typed character restarts one timer,
// whose end empties and hides TextRS.
inline constexpr int kTypingPauseMs = 1000;
class GridTypeAhead {
public:
    void Restart(App& app, shell::Mainw& w);
    void Clear(shell::Mainw& w);

private:
    std::uint64_t timer_ = 0;
};

// KeyPress: Enter loads the selected entry (not during a crossfade); a
// character from '0' to 'z' searches by TypeSearchMode; every other key
// empties the type-ahead text.
void GridKeyPress(App& app, shell::Mainw& w, int ch, GridTypeAhead& typing);
// MouseDown: the entry menu's captions and states (QuickEdit, Prenota,
// PopSaveF10, and Pick and Release by the pick in hand); the right button
// stops the drag gestures and shows the entry menu at the mouse.
void GridMouseDown(App& app, shell::Mainw& w, int button);
// CheckLockList: the list shown again, and the lock follows the button.
void CheckLockList_Click(App& app, shell::Mainw& w);
// cmdRicerca: the search panel and the list frame for the list shown.
void cmdRicerca_Click(App& app, shell::Mainw& w);

// Connects the grid's handlers and the bottom frame's list controls.
void InstallGridInput(App& app, shell::Mainw& w);

}  // namespace zv
