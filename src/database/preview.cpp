/*
 * Turns grid cells and typed text into plain values that tell the preview panel what to show,
 * store, load or play. The functions keep no state and can be called in any order; results depend
 * only on the arguments. The grid column numbers are the link between them: an accepted edit names
 * the same column that the row texts read for that field.
 */
#include "database/preview.h"

#include "core/rounding.h"
#include "database/editor_choice.h"
#include "database/number_readers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zv::db {

namespace {

// Works on the last three bytes, or on the whole string if it is shorter, and changes ASCII
// letters only: "song.mid" gives "MID". No dot is looked for.
std::string Upper3(std::string_view s) {
    std::string t(s.substr(s.size() >= 3 ? s.size() - 3 : 0));
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return t;
}

// Skips UTF-8 continuation bytes (10xxxxxx), so "é.mp3" counts as 5 although it takes 6 bytes.
std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::vector<std::pair<PreviewField, std::string>> PreviewStartTexts() {
    return {{PreviewField::ID, "0"},     {PreviewField::Title, "No song"}, {PreviewField::Info, "?"},
            {PreviewField::Tone, "+0"},  {PreviewField::Tempo, "120"},     {PreviewField::TempoOr, "120"},
            {PreviewField::CH, ""},      {PreviewField::Vol, "100"},       {PreviewField::Perc, ""}};
}

std::vector<std::pair<PreviewField, std::string>> PreviewRowTexts(const std::array<std::string, 18>& cells) {
    return {{PreviewField::ID, cells[1]},     {PreviewField::Title, cells[3]}, {PreviewField::Info, cells[7]},
            {PreviewField::Tone, cells[12]},  {PreviewField::Tempo, cells[11]}, {PreviewField::TempoOr, cells[9]},
            {PreviewField::CH, cells[10]},    {PreviewField::Vol, cells[13]},   {PreviewField::Perc, cells[6]}};
}

PictureStep PreviewPictureStep(std::string_view media) {
    static constexpr const char* kKeep[] = {"MPG", "AVI", "FLV", "MP4", "WMV", "MP3", "WAV", "MID", "KAR"};
    const std::string last = Upper3(media);
    for (const char* k : kKeep)
        if (last == k) return PictureStep::Keep;
    if (media.empty()) return PictureStep::Clear;
    return PictureStep::Load;
}

PreviewEdit ValidatePreviewEdit(EditableField field, std::string_view text, std::string_view oldText,
                                std::string_view type, std::string_view tempoOr) {
    PreviewEdit e;
    if (text == oldText) return e;
    // Refusal with the old text is set up first, so a case that breaks early restores the field
    // and leaves gridColumn at 0.
    e.kind = PreviewEdit::Kind::Refused;
    e.text = std::string(oldText);
    const std::string t = NormalType(type);
    const bool midi = t == "MID" || t == "KAR";
    auto ranged = [&](int column, std::int64_t lo, std::int64_t hi) {
        const std::int64_t n = LeadingWhole(text);
        if (n < lo || n > hi) return;
        e.kind = PreviewEdit::Kind::Write;
        e.gridColumn = column;
        // The parsed number is written back, not the typed text, so the cell holds plain decimal
        // digits with at most a minus sign.
        e.text = std::to_string(n);
    };
    switch (field) {
    case EditableField::Title:
        e.kind = PreviewEdit::Kind::Write;
        e.gridColumn = 3;
        e.text = std::string(text);
        break;
    case EditableField::Tone:
        ranged(12, -6, 5);
        break;
    case EditableField::Vol:
        ranged(13, 1, 100);
        break;
    case EditableField::Tempo: {
        if (!midi) break;
        const double b = BaseTempo(tempoOr);
        const std::int64_t n = LeadingWhole(text);
        const double v = static_cast<double>(n);
        // Both limits are inclusive, and dividing by 2.0 keeps the half: a base of 125 gives 62.5
        // to 250, so 62 is refused and 63 accepted.
        if (v < b / 2.0 || v > b * 2.0) break;
        e.kind = PreviewEdit::Kind::Write;
        e.gridColumn = 11;
        e.text = std::to_string(n);
        break;
    }
    case EditableField::CH: {
        if (!midi) break;
        const auto list = StrictChannelList(text);
        if (!list) break;
        e.kind = PreviewEdit::Kind::Write;
        e.gridColumn = 10;
        e.text = *list;
        break;
    }
    }
    return e;
}

PlayRoute PreviewPlayRoute(std::string_view path, std::string_view type) {
    // The length test comes before the type, so a short path plays nothing even for YTB.
    if (CodePoints(path) < 5) return PlayRoute::Nothing;
    const std::string t = NormalType(type);
    if (t == "MID" || t == "KAR" || t == "MGV") return PlayRoute::Midi;
    if (t == "YTB") return PlayRoute::Youtube;
    return PlayRoute::Audio;
}

std::int32_t ForwardTarget(std::int32_t songPos, double ticksPerBeat) {
    // The distance is rounded before it is added: from 1001 with 120.125 ticks per beat, 480.5
    // becomes 480 and the target 1481, whereas rounding the sum would give 1482.
    const double target = static_cast<double>(songPos) + roundHalfEvenReal(4.0 * ticksPerBeat);
    return roundHalfEvenTo<std::int32_t>(target);
}

std::int32_t RewindTarget(std::int32_t songPos, double ticksPerBeat) {
    const double target = static_cast<double>(songPos) - roundHalfEvenReal(4.0 * ticksPerBeat);
    // From 300 with 120 ticks per beat the difference is -180, which becomes 0.
    return std::max<std::int32_t>(0, roundHalfEvenTo<std::int32_t>(target));
}

}  // namespace zv::db
