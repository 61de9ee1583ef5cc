#pragma once
// The preview panel's decisions, without widgets: what its fields show for
// a grid row, what the picture box does with the row's Media cell, whether
// an edited field is written and as what, which loader Play uses, and where
// fast-forward and rewind jump.

#include "database/statements.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::db {

// The panel's fields in the order a row fills them.
enum class PreviewField { ID, Title, Info, Tone, Tempo, TempoOr, CH, Vol, Perc };
inline constexpr int kPreviewFieldCount = 9;

// The fields before any row was shown: "0", "No song", "?", "+0", "120",
// "120", "", "100", "".
std::vector<std::pair<PreviewField, std::string>> PreviewStartTexts();

// The texts of a row, taken from its grid cells (cells[c] is grid column c,
// 1-17; cells[0] unused), in the order LabelID, LabelTitle, LabelINFO,
// LabelTone, LabelTempo, LabelTempoOr, LabelCH, LabelVol, LabelPerc.
std::vector<std::pair<PreviewField, std::string>> PreviewRowTexts(const std::array<std::string, 18>& cells);

// What the picture box does with a Media cell.
enum class PictureStep {
    Keep,   // a sound, video or MIDI file: the picture shown stays
    Clear,  // an empty cell
    Load,   // anything else is decoded as a picture
};
PictureStep PreviewPictureStep(std::string_view media);

// The fields that edit the row, and how an edit ends.
enum class EditableField { Title, Tempo, Tone, Vol, CH };
struct PreviewEdit {
    enum class Kind { Unchanged, Refused, Write };
    Kind kind = Kind::Unchanged;
    int gridColumn = 0;   // the cell written (3, 11, 12, 13 or 10)
    std::string text;     // what the field and the cell show after the write
};
// text is the field's new text, oldText its text when it got the focus;
// type the row's type code (LabelINFO) and tempoOr its own tempo
// (LabelTempoOr).
PreviewEdit ValidatePreviewEdit(EditableField field, std::string_view text, std::string_view oldText,
                                std::string_view type, std::string_view tempoOr);

// Play's loader by the row's type code.
enum class PlayRoute {
    Nothing,  // the path is shorter than 5 characters
    Midi,     // LoadSong (MID, KAR, MGV)
    Youtube,  // PlayYoutubeSong
    Audio,    // LoadAudio (every other type)
};
PlayRoute PreviewPlayRoute(std::string_view path, std::string_view type);

// Fast-forward and rewind of a MIDI song: 4 beats from pos, rounded half to
// even; rewinding never goes below the song's start.
std::int32_t ForwardTarget(std::int32_t songPos, double ticksPerBeat);
std::int32_t RewindTarget(std::int32_t songPos, double ticksPerBeat);

}  // namespace zv::db
