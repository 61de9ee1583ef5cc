#pragma once
// The rebuild of the instrument and drum-kit name tables: the General MIDI
// names, the drum kits in the naming XlightDrm chooses, and the two fixed
// entries past the user range. The user programs, user kits and extra voices
// are written by the sound banks, which are not part of this build.

#include <string>
#include <string_view>

namespace zv {

struct App;
struct SoundNameTables;

// A name as the tables hold it: its first 24 characters (code points, so a
// UTF-8 name is never cut inside a character), blank-padded to 24.
std::string FixedVoiceName(std::string_view name);

// Steps 1 to 4 of the rebuild on the tables alone: instrument names 0..127,
// the first drum-kit naming 0..127, "* UNKNOWN" at 256 and blanks at 257,
// then the second naming over its 26 kits when `xlightDrm` is on. Entries
// 128..255 (and 256, 257 of the kits) are left as they are.
void WriteBuiltInVoiceNames(SoundNameTables& t, bool xlightDrm);

// The whole rebuild with the options in force (start-up step 30 and every
// options apply).
void BuildVoiceNameTables(App& app);

// The text a sound label shows for a program: the drum-kit name on channel
// 10, the instrument name elsewhere; empty for a program outside 0..257.
const std::string& VoiceNameOf(const SoundNameTables& t, int channel, int program);

}  // namespace zv
