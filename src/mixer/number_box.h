#pragma once
// The panel's number boxes: what a typed or pasted text is worth. Only the
// leading decimal digits count ("12ab" is 12, "abc" and "-5" are 0, "12.7"
// is 12), so nothing negative or fractional reaches a MIDI byte.

#include <string>
#include <string_view>

namespace zv {

// The leading number of a text (leading blanks skipped); 0 when it starts
// with anything else. Very long digit runs stop growing past 1,000,000.
int LeadingNumber(std::string_view text);
// The leading number bounded to lo..hi.
int BoxValue(std::string_view text, int lo, int hi);
// The text a box is replaced by after a change: the bounded value in decimal.
std::string BoxText(std::string_view text, int lo, int hi);

// The bounds of the program box of the channel page: 1..128 when program
// numbers are shown from 1, 0..127 otherwise.
inline int ProgramBoxLow(bool pcFrom1) { return pcFrom1 ? 1 : 0; }
inline int ProgramBoxHigh(bool pcFrom1) { return pcFrom1 ? 128 : 127; }

}  // namespace zv
