#pragma once
// Chords over the lyrics: one chord text per lyric line, and the reached part
// of the chord text of each row of the page. The chord display fills them
// while a song with chords plays; both stay empty otherwise, and a style that
// draws them then shows nothing above its lines.

#include <array>
#include <string>
#include <vector>

namespace zv {

struct ChordLyricsState {
    // ChordLineTexts(0..4096): the line's chord names, each followed by the
    // same run of blanks, so that at half the lyric size it spreads over the line.
    std::vector<std::string> ChordLineTexts = std::vector<std::string>(4097);
    // ChordRowTexts(0..6): the leading part of a row's chord text, through
    // the last chord reached.
    std::array<std::string, 7> ChordRowTexts{};
};

}  // namespace zv
