#pragma once
// The readers that turn what the performer types into the database window's
// cells: numbers as the grid's text box makes them, the leading whole number
// of a preview field, channel lists (the mute frame's lenient preset and the
// preview's strict list), the key cell's four characters and the slider's
// 16-bit value. Pure functions; nothing here reaches SQL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::db {

// A number read from the start of a text: blanks (space, tab, CR, LF) are
// skipped wherever they stand, an optional sign, then digits with at most
// one "."; reading stops at the first other character. Exponents and "&H"
// are not read.
struct NumberRead {
    enum class Kind {
        Empty,     // the text was empty
        Number,    // value holds the number (0 when the text began with none)
        Overflow,  // the digits name a value beyond a double
    };
    Kind kind = Kind::Empty;
    double value = 0.0;
};
// commaIsPoint turns every "," into "." first (the text box's way).
NumberRead ReadLeadingNumber(std::string_view text, bool commaIsPoint);

// The decimal text of a number: whole values without a point ("120"),
// others in the shortest plain decimal form that reads back exactly
// ("12.5"), never with an exponent.
std::string NumberText(double value);

// The text box's "make a number" for Tempo and Ordine: "" stays "", any
// other text becomes the decimal text of its leading number ("12,5" ->
// "12.5", "120 bpm" -> "120", "abc" -> "0"); nothing when the value is
// beyond a double.
std::optional<std::string> MakeNumberText(std::string_view text);

// True when the whole text (blanks aside) is one number as MakeNumberText
// writes it, so a numeric column can take it as a number.
std::optional<double> WholeTextNumber(std::string_view text);

// A preview field's number: the leading number (with the comma step),
// rounded half to even; 0 when there is none. Values beyond 32 bits
// saturate, so a range check after it stays a plain comparison.
std::int64_t LeadingWhole(std::string_view text);

// The slider editor's start value: the cell read as a number (no comma
// step), rounded half to even and clamped to -32768..32767.
int SliderCellValue(std::string_view cellText);

// The preview's channel field: "" is accepted as ""; otherwise every part
// between commas, blanks trimmed, must be digits only and 1-16. Duplicates
// are dropped and the list comes back ascending ("10, 2,2" -> "2,10").
// Nothing for anything else ("0,3", "17", "3' x", "2;3", "2,,3").
std::optional<std::string> StrictChannelList(std::string_view text);

// The mute frame's list: the checked channels (1-16) ascending, joined by
// ","; "" for none.
std::string MuteListText(const std::vector<int>& checkedChannels);

// The key cell as typed: its first four characters (code points). Nothing
// when one of them has no Windows-1252 byte; the caller writes the key
// through the per-song codec.
std::optional<std::string> KeyCut(std::string_view typedUtf8);

}  // namespace zv::db
