/*
 * Keeps the karaoke rows in step with a song, through state held in the song's LyricState. MIDI
 * songs advance KarCurLine from dispatched events, while audio songs advance SyncCurLine and
 * SyncNextSyllable from the playing position. Both take their text from KarLines and place a line
 * in the row given by its number modulo the row count. The sung part of a row is kept as a prefix
 * of its line. For audio songs the lines have to be rebuilt from the syllables before paging
 * starts.
 */
#include "song/lyric_engine.h"

#include "core/app.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "song/song_text.h"

#include <algorithm>

namespace zv {

namespace {

const std::string& LineAt(const LyricState& l, int32_t line) {
    // Callers ask for the line after the current one, which at the last line is out of range; they
    // then get this empty text.
    static const std::string empty;
    return line >= 0 && line <= kKarLineLast ? l.KarLines[line] : empty;
}

int RowOf(const LyricState& l, int32_t line) {
    int rows = l.KarRowCount > 0 && l.KarRowCount <= 4 ? l.KarRowCount : 4;
    return static_cast<int>(line % rows);
}

// The row after the current one shows the next line, not yet sung.
void ShowNextRow(LyricState& l) {
    int next = RowOf(l, l.KarCurLine + 1);
    l.KarRowText[next] = LineAt(l, l.KarCurLine + 1);
    l.KarSungText[next].clear();
}

// Keeps a sung part a prefix of its line whatever the syllables held.
std::string AsPrefixOf(const std::string& line, const std::string& sung) {
    // When the texts differ, only the length of the sung part counts: "Hxl" against the line
    // "Hello" gives "Hel".
    if (line.compare(0, sung.size(), sung) == 0) return sung;
    return Utf8Prefix(line, Utf8Length(sung));
}

}  // namespace

void NextLyricLineSlot(SongModel& s) {
    LyricState& l = s.lyric;
    l.KarCurLine = std::clamp(l.KarCurLine, 0, kKarLineLast);
    int row = RowOf(l, l.KarCurLine);
    bool moved = false;
    // An unsung row does not advance. So when one syllable ends a line and the next one starts a
    // line, the second call finds the sung part just cleared and the line moves once, not twice.
    if (!l.KarSungText[row].empty() && l.KarCurLine < kKarLineLast) {
        ++l.KarCurLine;
        moved = true;
    }
    int newRow = RowOf(l, l.KarCurLine);
    // Tested before the row text is set below, as an empty row is one of the two reasons to
    // redraw.
    if (moved || l.KarRowText[newRow].empty()) SetKarRowDirty(l, newRow, true);
    l.KarSungText[newRow].clear();
    l.KarRowText[newRow] = LineAt(l, l.KarCurLine);
}

void AdvanceLyrics(App& app, int32_t ev, bool recording) {
    SongModel& s = app.song;
    LyricState& l = s.lyric;
    int last = std::min(s.EvCount + s.PendingLyricEventCount, kEvLastSlot);
    if (ev < 1 || ev > last) return;
    if (s.EvStatus[ev] == 0xFF) {
        // Syllables are taken from one meta event type, 1 (text) or 5 (lyric), so a song carrying
        // both does not have its words sung twice.
        const uint8_t carrier = s.LyricEventKinds[1] != 0 ? 1 : 5;
        std::string_view raw = s.EvText[ev];
        // A text starting with '%' is a chord: it refreshes the rows but adds nothing to the sung
        // part.
        bool chord = !raw.empty() && raw[0] == '%' && (s.EvData1[ev] == 5 || s.EvData1[ev] == 1);
        l.KarCurLine = std::clamp(l.KarCurLine, 0, kKarLineLast);
        if (chord) {
            int row = RowOf(l, l.KarCurLine);
            l.KarRowText[row] = LineAt(l, l.KarCurLine);
            ShowNextRow(l);
        } else if (s.EvData1[ev] == carrier && IsSyllableText(raw)) {
            SyllableMarks m = ClassifySyllable(raw);
            // A line start is handled before the syllable is added and a line end after it, so the
            // syllable lands on the right line in both cases.
            if (m.startsLine) {
                l.LyricLineStarted = -1;
                NextLyricLineSlot(s);
            }
            int row = RowOf(l, l.KarCurLine);
            const std::string& line = LineAt(l, l.KarCurLine);
            l.KarRowText[row] = line;
            l.KarSungText[row] = AsPrefixOf(line, l.KarSungText[row] +
                                                      DecodeEventText(m.text, s.SongTextIsUtf8, s.TextCodePage.c_str()));
            ShowNextRow(l);
            if (m.endsLine) NextLyricLineSlot(s);
        }
    }
    // A recording pass moves the lyrics alike; only the chord bar's cursor
    // (which comes with the chord bar) will tell it apart.
    (void)recording;
}

void LyricPageForAudio(SongModel& s, int32_t pos) {
    LyricState& l = s.lyric;
    l.SyncCurLine = std::clamp(l.SyncCurLine, 0, kKarLineLast);
    int row = RowOf(l, l.SyncCurLine);
    l.KarRowText[row] = LineAt(l, l.SyncCurLine);
    l.KarRowText[RowOf(l, l.SyncCurLine + 1)] = LineAt(l, l.SyncCurLine + 1);
    l.KarSungText[RowOf(l, l.SyncCurLine + 3)].clear();
    int count = std::min(l.SyncCount, kSyncSlots - 1);
    if (l.SyncNextSyllable < 0) l.SyncNextSyllable = 0;
    // Goes on from where the last call stopped and does not step back; a jump to an earlier
    // position needs ResetAudioLyrics first.
    while (l.SyncNextSyllable <= count && l.SyncTime[l.SyncNextSyllable] < pos) {
        const std::string& syl = l.SyncText[l.SyncNextSyllable];
        auto lf = syl.find('\n');
        if (lf != std::string::npos) {
            // Moves by the line feed's position in the syllable (1 when it leads).
            l.SyncCurLine = std::min<int32_t>(l.SyncCurLine + static_cast<int32_t>(lf) + 1, kKarLineLast);
            int r = RowOf(l, l.SyncCurLine);
            SetKarRowDirty(l, r, true);
            l.KarSungText[r].clear();
            l.KarRowText[r] = LineAt(l, l.SyncCurLine);
        }
        std::string plain;
        for (char c : syl)
            if (c != '\n' && c != '\r') plain.push_back(c);
        int r = RowOf(l, l.SyncCurLine);
        // Counts characters instead of joining texts: 3 already sung plus "lo" shows the first 5
        // characters of the line.
        std::size_t n = Utf8Length(l.KarSungText[r]) + Utf8Length(plain);
        l.KarSungText[r] = Utf8Prefix(LineAt(l, l.SyncCurLine), n);
        ++l.SyncNextSyllable;
    }
}

void ResetAudioLyrics(App& app, int32_t pos) {
    SongModel& s = app.song;
    LyricState& l = s.lyric;
    l.SyncCurLine = 0;
    l.SyncNextSyllable = 0;
    l.KarCurLine = 0;
    // Runs the cursors from the start up to pos before the rows are emptied; the next paging call
    // fills the row texts again from those cursors.
    if (l.SyncLoaded != 0) LyricPageForAudio(s, pos);
    for (int r = 0; r < 4; ++r) {
        l.KarRowText[r].clear();
        l.KarSungText[r].clear();
        SetKarRowDirty(l, r, true);
    }
}

void RebuildAudioLines(SongModel& s, int offsetKar) {
    LyricState& l = s.lyric;
    for (auto& t : l.KarLines) t.clear();
    int32_t line = 0;
    int count = std::min(l.SyncCount, kSyncSlots - 1);
    for (int i = 0; i <= count; ++i) {
        std::string& t = l.SyncText[i];
        // Changes the stored syllables too, as LyricPageForAudio looks for line feeds alone when
        // it counts lines.
        std::replace(t.begin(), t.end(), '\r', '\n');
        auto lf = t.find('\n');
        // Must advance by the same rule as LyricPageForAudio, or the playing line and KarLines
        // drift apart. A leading line feed moves one line, one at index 2 moves three, and the
        // whole syllable goes to the new line.
        if (lf != std::string::npos) line = std::min<int32_t>(line + static_cast<int32_t>(lf) + 1, kKarLineLast);
        for (char c : t)
            if (c != '\n') l.KarLines[line].push_back(c);
        if (i < 4000) s.MelodyNoteOn[i] = l.SyncTime[i] - offsetKar;
    }
    l.KarLineCount = line + 1;
    l.KarCurLine = line;
}

void RestartLyricsForSeek(SongModel& s) {
    // Both resets come before the row texts, which are taken from KarCurLine as these calls leave
    // it.
    ClearLyricLineBuffers(s);
    ResetLyricProgress(s);
    LyricState& l = s.lyric;
    for (int r = 0; r < 4; ++r) {
        SetKarRowDirty(l, r, true);
        l.KarSungText[r].clear();
    }
    l.KarRowText[RowOf(l, l.KarCurLine)] = LineAt(l, l.KarCurLine);
    l.KarRowText[RowOf(l, l.KarCurLine + 1)] = LineAt(l, l.KarCurLine + 1);
}

}  // namespace zv
