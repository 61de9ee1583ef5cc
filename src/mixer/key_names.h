#pragma once
// The key-signature name table: the key-signature byte of a MIDI song
// (sharps, or 256 minus the flats) and its mode (0 major, 1 minor) to a key
// name of four characters.

#include <array>
#include <string>
#include <vector>

namespace zv {

struct App;

using KeySignatureTable = std::array<std::array<std::string, 3>, 256>;

// Writes the fifteen major and fifteen minor names, blank-padded to four
// characters, and touches no other entry. With the chord notation option
// ChrdNotate at 100 nothing is written.
void InitKeySignatureNames(App& app);
void WriteKeySignatureNames(KeySignatureTable& t);

// The name of a key signature; empty for a byte or mode with no name.
std::string KeySignatureName(const KeySignatureTable& t, int keyByte, int mode);

// The database window's key list: 7 sharps down to none, then 1 to 7 flats,
// the major names first and then the minor ones (30 entries; entries not
// filled are left out, so an unfilled table gives none).
std::vector<std::string> KeyComboEntries(const KeySignatureTable& t);

}  // namespace zv
