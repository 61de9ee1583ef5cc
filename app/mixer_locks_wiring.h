#pragma once

namespace zv {

struct App;
namespace shell {
class Mainw;
}

// The mixer's locks, cover sets, master transposition and name tables in the
// running program, installed when the main window is made (its load reads
// the lock files): the lock files shown once read, the cover step of every
// MIDI load, the display-option steps (cover list, key names, name tables),
// and the commands of the lock buttons, ComboCover and PopMasterTone.
void InstallMixerLocks(App& app, shell::Mainw& w);

}  // namespace zv
