#pragma once
// Reads a recording device's JSONL file and tells whether every note that
// started also ended: each note-on with a velocity above 0 needs a later
// release on the same device, channel and note (a note-off, a note-on of
// velocity 0, or controller 120 or 123 on that channel). Releases of the
// final silencing block (the trailing run of note-offs and controllers 120,
// 121, 123 and 64) do not count, so a stop cannot hide a stuck note. Data
// bytes above 127 are counted too.

#include <istream>
#include <string>
#include <vector>

namespace zv::tools {

struct BalanceReport {
    long messages = 0;
    long notesOn = 0;
    long unmatched = 0;
    long badDataBytes = 0;
    // "dev 0 ch 3 note 60" for each note left sounding.
    std::vector<std::string> stuck;
};

BalanceReport CheckMidiBalance(std::istream& jsonl);

}  // namespace zv::tools
