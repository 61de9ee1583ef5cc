#include "song/song_load.h"

#include "core/app.h"
#include "core/core_state.h"
#include "platform/text_codec.h"
#include "song/lyric_engine.h"
#include "song/song_hooks.h"
#include "song/song_model.h"
#include "song/song_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>
#include <numeric>

namespace zv {

namespace {

// Rounds num / den (den > 0) to the nearest integer, halves to even, exactly.
int64_t DivRoundHalfEven(int64_t num, int64_t den) {
    int64_t q = num / den, r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
}

int32_t ClampI32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

uint32_t TempoUs(std::string_view d) {
    if (d.size() < 3) return 0;
    return (uint32_t(uint8_t(d[0])) << 16) | (uint32_t(uint8_t(d[1])) << 8) | uint8_t(d[2]);
}

bool IsChannelMessage(uint8_t st) { return st >= 0x80 && st < 0xF0; }

// The time of a tick in units of 1 / den ms: num = tick-weighted µs sums.
struct TimeBase {
    bool smpte = false;
    int64_t den = 1;          // 1000 x division, or fps x 100 x ticks per frame / 100 000
};

}  // namespace

SongLoadOptions ReadSongLoadOptions(const App& app) {
    const Settings& o = app.core.opt;
    SongLoadOptions s;
    s.IgnoreChannelOnLoad = o.IgnoreChannelOnLoad;
    s.ChordTextEvents = o.ChordTextEvents;
    s.FontCharset = o.FontCharset;
    s.StartAtFirstNote = o.StartAtFirstNote != 0;
    s.Autostart = o.Autostart;
    s.ClockPeriod = o.ClockPeriod;
    s.OFFSETKAR = o.OFFSETKAR;
    return s;
}

// ---------------------------------------------------------------- clearing

void ClearSongEvents(SongModel& s) {
    std::fill(s.EvStatus.begin(), s.EvStatus.end(), 0);
    std::fill(s.EvData1.begin(), s.EvData1.end(), 0);
    std::fill(s.EvData2.begin(), s.EvData2.end(), 0);
    std::fill(s.EvTime.begin(), s.EvTime.end(), 0);
    std::fill(s.EvDelta.begin(), s.EvDelta.end(), 0.0);
    s.EvText.ClearAll();
    s.EvCount = 0;
    s.PendingLyricEventCount = 0;
}

void ClearLyricLineBuffers(SongModel& s) {
    LyricState& l = s.lyric;
    for (auto& t : l.KarRowText) t.clear();
    for (auto& t : l.KarSungText) t.clear();
    l.KarLineBuffer.clear();
}

void ClearLyricLines(SongModel& s) {
    s.lyric.KarCurLine = 0;
    ClearLyricLineBuffers(s);
}

void ClearLyrics(SongModel& s) {
    LyricState& l = s.lyric;
    for (auto& t : l.KarLines) t.clear();
    l.KarLineCount = 0;
    l.SongSyllableText.assign(1, std::string());
    l.SongSyllableTime.assign(1, 0);
    l.SongSyllableSlot.assign(1, 0);
    l.SongSyllableCount = 0;
    for (auto& t : l.SyncText) t.clear();
    std::fill(l.SyncTime.begin(), l.SyncTime.end(), 0);
    l.SyncCount = 0;
    l.SyncNextSyllable = 0;
    l.SyncCurLine = 0;
    for (auto& t : s.ChordNames) t.clear();
    std::fill(s.ChordTimes.begin(), s.ChordTimes.end(), 0);
    std::fill(s.ChordLyricLines.begin(), s.ChordLyricLines.end(), 0);
    s.ChordCount = 0;
    s.ChordsLoaded = 0;
    ClearLyricLines(s);
}

void ResetLyricProgress(SongModel& s) {
    LyricState& l = s.lyric;
    l.KarCurLine = 0;
    l.LyricLineStarted = 0;
    for (auto& t : l.KarRowText) t.clear();
    for (auto& t : l.KarSungText) t.clear();
    for (int r = 0; r < 4; ++r) SetKarRowDirty(l, r, true);
    for (auto& f : l.resetObservers)
        if (f) f();
}

void ResetTempoMap(SongModel& s) {
    std::fill(s.TempoBpm.begin(), s.TempoBpm.end(), 120);
    std::fill(s.TempoMsPerQuarter.begin(), s.TempoMsPerQuarter.end(), 500.0);
    s.TicksPerQuarter = 480;
    s.SmpteFps = 0;
    s.SmpteTicksPerFrame = 0;
    std::fill(s.TempoMsPerTick.begin(), s.TempoMsPerTick.end(), 500.0 / 480.0);
    s.TempoCount = 1;
    s.TempoSegments.assign(1, TempoSegment{});
    s.MsPerTick = 500.0 / 480.0;
    s.TicksPerMsFile = 480.0 / 500.0;
    s.BeatsPerBar = 4;
    s.BeatUnitNote = 4;
    s.BeatUnit = 1.0;
    std::fill(s.BeatTimes.begin(), s.BeatTimes.end(), 0);
}

void ClearMelody(SongModel& s) {
    std::fill(s.MelodyNoteOn.begin(), s.MelodyNoteOn.end(), 0);
    std::fill(s.MelodyNoteOff.begin(), s.MelodyNoteOff.end(), 0);
    std::fill(s.MelodyNotePitch.begin(), s.MelodyNotePitch.end(), 0);
    s.MelodyNoteCount = 0;
}

// ---------------------------------------------------------------- reading

bool ReadMidiFileEvents(SongModel& s, const platform::SmfFile& f, const SongLoadOptions& opt,
                        LoadReport& report) {
    struct Ref {
        int64_t tick;
        int track;
        int index;
    };
    std::vector<Ref> refs;
    std::size_t total = 0;
    for (const auto& t : f.tracks) total += t.events.size();
    refs.reserve(total + 2);
    int64_t endTick = 0;
    for (int t = 0; t < static_cast<int>(f.tracks.size()); ++t) {
        const auto& ev = f.tracks[t].events;
        for (int i = 0; i < static_cast<int>(ev.size()); ++i) {
            const platform::SmfEvent& e = ev[i];
            endTick = std::max(endTick, e.tick);
            if (e.status == 0xFF && e.data1 == 0x2F) continue;   // only the latest is kept
            if (opt.IgnoreChannelOnLoad >= 1 && opt.IgnoreChannelOnLoad <= 16 && IsChannelMessage(e.status) &&
                (e.status & 0x0F) + 1 == opt.IgnoreChannelOnLoad)
                continue;
            refs.push_back({e.tick, t, i});
        }
    }
    // Tracks were appended in order and events in file order, so a stable
    // sort by tick leaves ties in track order, then file order.
    std::stable_sort(refs.begin(), refs.end(), [](const Ref& a, const Ref& b) { return a.tick < b.tick; });

    ClearSongEvents(s);
    s.TicksPerQuarter = f.IsSmpte() ? 0 : f.division;
    s.SmpteFps = f.SmpteFps();
    s.SmpteTicksPerFrame = f.SmpteTicksPerFrame();

    int slot = 0;
    auto put = [&](int64_t tick, uint8_t st, uint8_t d1, uint8_t d2, std::string_view text) -> bool {
        if (slot >= kEvLastSlot) {
            report.partial = true;
            return false;
        }
        ++slot;
        s.EvStatus[slot] = st;
        s.EvData1[slot] = d1;
        s.EvData2[slot] = d2;
        s.EvDelta[slot] = static_cast<double>(tick);
        s.EvTime[slot] = ClampI32(tick);
        s.EvText.Set(slot, text);
        return true;
    };

    // A first tempo after tick 0 would otherwise make entry 0 its tempo,
    // while the song plays at 120 until it: a 120 BPM tempo goes first.
    for (const Ref& r : refs) {
        const auto& e = f.tracks[r.track].events[r.index];
        if (e.status == 0xFF && e.data1 == 0x51) {
            if (r.tick > 0) put(0, 0xFF, 0x51, 0, std::string_view("\x07\xA1\x20", 3));
            break;
        }
    }
    std::string sysex;
    for (const Ref& r : refs) {
        const auto& e = f.tracks[r.track].events[r.index];
        std::string_view data = f.Data(e);
        bool ok;
        if (e.status == 0xF0) {
            sysex.assign(1, '\xF0');
            sysex.append(data);
            ok = put(r.tick, 0xF0, 0, 0, sysex);
        } else if (e.status == 0xFF && e.data1 == 0x58) {
            // Time signatures are kept as "numerator/denominator" text.
            int num = data.size() >= 2 ? uint8_t(data[0]) : 0;
            int pw = data.size() >= 2 ? uint8_t(data[1]) : 99;
            std::string sig = (num == 0 || pw > 6) ? std::string("4/4")
                                                   : std::to_string(num) + "/" + std::to_string(1 << pw);
            ok = put(r.tick, 0xFF, 0x58, 0, sig);
        } else if (e.status == 0xFF || e.status == 0xF7) {
            ok = put(r.tick, e.status, e.data1, 0, data);
        } else {
            ok = put(r.tick, e.status, e.data1, e.data2, {});
        }
        if (!ok) break;
    }
    if (!report.partial) {
        put(std::max<int64_t>(endTick, slot > 0 ? static_cast<int64_t>(s.EvDelta[slot]) : 0), 0xFF, 0x2F, 0, {});
    }
    s.EvCount = slot;
    return true;
}

double TickToMs(const SongModel& s, double tick) {
    if (s.SmpteFps > 0) {
        double fps = s.SmpteFps == 29 ? 29.97 : s.SmpteFps;
        return tick * 1000.0 / (fps * s.SmpteTicksPerFrame);
    }
    int div = s.TicksPerQuarter > 0 ? s.TicksPerQuarter : 480;
    const auto& seg = s.TempoSegments;
    auto it = std::upper_bound(seg.begin(), seg.end(), tick,
                               [](double t, const TempoSegment& g) { return t < double(g.tick); });
    const TempoSegment& g = it == seg.begin() ? seg.front() : *(it - 1);
    double from = it == seg.begin() ? 0.0 : double(g.tick);
    double base = it == seg.begin() ? 0.0 : g.msAtTick;
    uint32_t us = it == seg.begin() ? 500000u : g.usPerQuarter;
    return base + (tick - from) * us / 1000.0 / div;
}

double MsToTick(const SongModel& s, double ms) {
    if (s.SmpteFps > 0) {
        double fps = s.SmpteFps == 29 ? 29.97 : s.SmpteFps;
        return ms * fps * s.SmpteTicksPerFrame / 1000.0;
    }
    int div = s.TicksPerQuarter > 0 ? s.TicksPerQuarter : 480;
    const auto& seg = s.TempoSegments;
    auto it = std::upper_bound(seg.begin(), seg.end(), ms,
                               [](double m, const TempoSegment& g) { return m < g.msAtTick; });
    if (it == seg.begin()) return ms * 1000.0 * div / 500000.0;
    const TempoSegment& g = *(it - 1);
    return double(g.tick) + (ms - g.msAtTick) * 1000.0 * div / g.usPerQuarter;
}

void ConvertTicksToMs(SongModel& s) {
    const bool smpte = s.SmpteFps > 0;
    const int64_t div = smpte ? 0 : std::max(1, s.TicksPerQuarter);
    // Exact times: num / den ms, num accumulated per tempo segment, never per
    // event, so long songs do not drift.
    int64_t den = smpte ? int64_t(s.SmpteFps == 29 ? 2997 : s.SmpteFps * 100) * s.SmpteTicksPerFrame
                        : 1000 * div;
    int64_t segTick = 0, segNum = 0;
    uint32_t us = 500000;
    s.TempoSegments.assign(1, TempoSegment{});
    int entries = 0;
    bool sigSeen = false;
    const double smpteMsPerTick = smpte ? 100000.0 / double(den) : 0.0;
    auto setEntry = [&](int k, uint32_t u) {
        if (k >= kTempoEntries) return;
        s.TempoBpm[k] = static_cast<int32_t>(DivRoundHalfEven(60000000, u));
        s.TempoMsPerQuarter[k] = u / 1000.0;
        s.TempoMsPerTick[k] = smpte ? smpteMsPerTick : s.TempoMsPerQuarter[k] / double(div);
    };
    setEntry(0, 500000);
    for (int i = 1; i <= s.EvCount; ++i) {
        int64_t tick = static_cast<int64_t>(s.EvDelta[i]);
        int64_t num = smpte ? tick * 100000 : segNum + (tick - segTick) * int64_t(us);
        s.EvTime[i] = ClampI32(DivRoundHalfEven(num, den));
        if (s.EvStatus[i] == 0xFF && s.EvData1[i] == 0x51) {
            uint32_t u = TempoUs(s.EvText[i]);
            if (u == 0) u = us;   // short or zero tempo: the one in effect repeats
            setEntry(entries, u);
            ++entries;
            us = u;
            if (!smpte) {
                segNum = num;
                segTick = tick;
                TempoSegment g;
                g.tick = tick;
                g.usPerQuarter = u;
                g.msAtTick = double(num) / double(den);
                s.TempoSegments.push_back(g);
            }
        }
        if (!sigSeen && s.EvStatus[i] == 0xFF && s.EvData1[i] == 0x58) {
            sigSeen = true;
            std::string_view t = s.EvText[i];
            auto slash = t.find('/');
            int n = 0, d = 0;
            auto number = [](std::string_view x) {
                int v = 0;
                for (char c : x) {
                    if (c < '0' || c > '9' || v > 1000) return 0;
                    v = v * 10 + (c - '0');
                }
                return v;
            };
            if (slash != std::string_view::npos) {
                n = number(t.substr(0, slash));
                d = number(t.substr(slash + 1));
            }
            if (n <= 0 || d <= 0 || n > 255 || d > 255) n = 4, d = 4;
            s.BeatsPerBar = static_cast<uint8_t>(n);
            s.BeatUnitNote = static_cast<uint8_t>(d);
            s.BeatUnit = d >= 8 ? 0.5 : 1.0;
        }
    }
    if (!sigSeen) {
        s.BeatsPerBar = 4;
        s.BeatUnitNote = 4;
        s.BeatUnit = 1.0;
    }
    s.TempoCount = std::clamp(entries, 1, kTempoEntries);
    s.MsPerTick = s.TempoMsPerTick[0];
    s.TicksPerMsFile = s.MsPerTick > 0 ? 1.0 / s.MsPerTick : 0.0;

    // Melody line of channel 4.
    ClearMelody(s);
    int open = -1;
    uint8_t openPitch = 0;
    int32_t songEnd = s.EvCount > 0 ? s.EvTime[s.EvCount] : 0;
    for (int i = 1; i <= s.EvCount; ++i) {
        uint8_t st = s.EvStatus[i];
        if ((st & 0x0F) != 3 || (st & 0xE0) != 0x80) continue;
        bool on = (st & 0xF0) == 0x90 && s.EvData2[i] > 0;
        int32_t t = s.EvTime[i];
        if (on) {
            if (open >= 0) {
                s.MelodyNoteOff[open + 1] = t;
                open = -1;
            }
            // The melody line is a display aid: past its room it just ends,
            // while every event of the song loaded and plays.
            if (s.MelodyNoteCount >= kMaxMelodyNotes) continue;
            open = s.MelodyNoteCount++;
            s.MelodyNoteOn[open] = t > 0 ? t : 1;   // 0 reads as "no note"
            s.MelodyNotePitch[open] = s.EvData1[i];
            openPitch = s.EvData1[i];
        } else if (open >= 0 && s.EvData1[i] == openPitch) {
            s.MelodyNoteOff[open + 1] = t;
            open = -1;
        }
    }
    if (open >= 0) s.MelodyNoteOff[open + 1] = songEnd;
}

void MarkersToLocators(SongModel& s) {
    int counted = 0;
    const char* cp = s.TextCodePage.c_str();
    for (int i = 1; i <= s.EvCount && counted < 10; ++i) {
        if (s.EvStatus[i] != 0xFF || s.EvData1[i] != 6) continue;
        ++counted;
        std::string_view raw = s.EvText[i];
        bool utf8 = s.SongTextIsUtf8 && platform::IsValidUtf8(raw);
        Locator& loc = s.SongLocators[counted];
        loc.Position.store(s.EvTime[i] > 0 ? s.EvTime[i] : 1, std::memory_order_relaxed);
        loc.Name = Utf8Prefix(DecodeEventText(raw, utf8, cp), 16);
    }
}

// ------------------------------------------------------------ lyric lines

namespace {

bool Blank(std::string_view s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// Non-blank lines the events of one meta type give under the line rules.
int CountCarrierLines(const SongModel& s, uint8_t type, int last) {
    int lines = 0;
    std::string cur;
    auto close = [&] {
        if (!Blank(cur)) ++lines;
        cur.clear();
    };
    for (int i = 1; i <= last; ++i) {
        if (s.EvStatus[i] != 0xFF || s.EvData1[i] != type) continue;
        std::string_view raw = s.EvText[i];
        if (!IsSyllableText(raw)) continue;
        SyllableMarks m = ClassifySyllable(raw);
        if (m.startsLine && !cur.empty()) close();
        cur += m.text;
        if (m.endsLine && !cur.empty()) close();
    }
    if (!cur.empty()) close();
    return lines;
}

int LastWalkedSlot(const SongModel& s) {
    return std::clamp(s.EvCount + s.PendingLyricEventCount, 0, kEvLastSlot);
}

bool IsChordEvent(const SongModel& s, int i, bool textCarrier, bool chordTextEvents) {
    if (s.EvStatus[i] != 0xFF) return false;
    std::string_view raw = s.EvText[i];
    if (s.EvData1[i] == 5) return !raw.empty() && raw[0] == '%';
    if (s.EvData1[i] == 1 && chordTextEvents) {
        if (textCarrier) return !raw.empty() && raw[0] == '%';
        return raw.empty() || raw[0] != '@';
    }
    return false;
}

// Builds syllables, lines and chords from the table with the given carrier.
void BuildLyrics(SongModel& s, bool textCarrier, bool chordTextEvents, LoadReport& report) {
    const uint8_t carrier = textCarrier ? 1 : 5;
    const int last = LastWalkedSlot(s);
    // UTF-8 when every carrier text and every chord text is valid UTF-8.
    bool utf8 = true;
    for (int i = 1; i <= last && utf8; ++i) {
        if (s.EvStatus[i] != 0xFF) continue;
        if (s.EvData1[i] == carrier || IsChordEvent(s, i, textCarrier, chordTextEvents))
            utf8 = platform::IsValidUtf8(s.EvText[i]);
    }
    s.SongTextIsUtf8 = utf8;
    const char* cp = s.TextCodePage.c_str();

    LyricState& l = s.lyric;
    int line = 0;          // index of the line being filled
    bool linesFull = false;
    std::string cur;
    auto newLine = [&] {
        if (line >= kKarLineLast) {
            linesFull = true;
            return;
        }
        l.KarLines[line] = cur;
        cur.clear();
        ++line;
    };
    for (int i = 1; i <= last; ++i) {
        if (s.EvStatus[i] != 0xFF) continue;
        std::string_view raw = s.EvText[i];
        if (IsChordEvent(s, i, textCarrier, chordTextEvents)) {
            if (s.ChordCount >= kMaxMidiChords) {
                report.partial = true;
                continue;
            }
            int j = ++s.ChordCount;
            s.ChordTimes[j] = s.EvTime[i];
            s.ChordNames[j + 1] = DecodeEventText(ChordNameBytes(raw), utf8, cp);
            s.ChordLyricLines[j] = line;
            continue;
        }
        if (s.EvData1[i] != carrier || !IsSyllableText(raw)) continue;
        SyllableMarks m = ClassifySyllable(raw);
        l.SongSyllableText.emplace_back(raw);
        l.SongSyllableTime.push_back(s.EvTime[i]);
        l.SongSyllableSlot.push_back(i);
        ++l.SongSyllableCount;
        if (linesFull) continue;
        if (m.startsLine && !cur.empty()) newLine();
        if (linesFull) continue;
        cur += DecodeEventText(m.text, utf8, cp);
        if (m.endsLine && !cur.empty()) newLine();
    }
    if (linesFull) report.partial = true;
    else if (!cur.empty()) l.KarLines[line++] = cur;   // a trailing empty line does not count
    l.KarLineCount = line;
    s.ChordNames[1].clear();
    s.ChordTimes[s.ChordCount + 1] = kChordTimeAfterLast;
    s.ChordsLoaded = s.ChordCount > 0 ? -1 : 0;
}

}  // namespace

void CollectLyricsAndChords(SongModel& s, const SongLoadOptions& opt, LoadReport& report) {
    ClearLyrics(s);
    s.TextCodePage = CodePageForCharset(opt.FontCharset);
    const int last = LastWalkedSlot(s);
    int lyricLines = CountCarrierLines(s, 5, last);
    int textLines = CountCarrierLines(s, 1, last);
    // Text events carry the syllables only when lyric events give fewer than
    // five lines and text events give more: a short song of lyric events
    // without text events keeps its lyrics.
    bool textCarrier = lyricLines < 5 && textLines > lyricLines;
    s.LyricEventKinds[0] = 0;   // no SysEx lyric format is read
    s.LyricEventKinds[1] = textCarrier ? -1 : 0;
    BuildLyrics(s, textCarrier, opt.ChordTextEvents, report);
}

void ExtractLyrics(App& app) {
    SongModel& s = app.song;
    if (s.LyricEventKinds[0] != 0) return;
    LoadReport report;
    ClearLyrics(s);
    BuildLyrics(s, s.LyricEventKinds[1] != 0, app.core.opt.ChordTextEvents, report);
}

bool LoadSongFromBytes(SongModel& s, std::string_view bytes, const SongLoadOptions& opt, LoadReport& report,
                       bool markersToLocators) {
    platform::SmfFile f;
    report.read = platform::ReadSmf(bytes, f, kEvLastSlot + 1);
    if (!report.read.Loaded()) return false;
    ReadMidiFileEvents(s, f, opt, report);
    ConvertTicksToMs(s);
    CollectLyricsAndChords(s, opt, report);
    if (markersToLocators) MarkersToLocators(s);
    return true;
}

// ------------------------------------------------------------ table tools

int32_t FirstNoteTick(const SongModel& s) {
    int last = std::min(1000, s.EvCount);
    for (int i = 1; i <= last; ++i)
        if ((s.EvStatus[i] & 0xF0) == 0x90 && s.EvData2[i] > 0) return s.EvTime[i];
    return 0;
}

void BuildBeatTable(SongModel& s) {
    std::fill(s.BeatTimes.begin(), s.BeatTimes.end(), 0);
    s.BeatTimes[0] = 1;   // 0 means "not built"
    const int32_t end = s.EvCount > 0 ? s.EvTime[s.EvCount] : 0;
    const double unit = s.BeatUnit > 0 ? s.BeatUnit : 1.0;
    for (int k = 1; k < kBeatSlots - 1; ++k) {
        double ms;
        if (s.SmpteFps > 0) ms = k * s.TempoMsPerQuarter[0] * unit;
        else ms = TickToMs(s, k * double(std::max(1, s.TicksPerQuarter)) * unit);
        s.BeatTimes[k] = static_cast<int32_t>(std::nearbyint(ms));   // default rounding: half to even
        if (s.BeatTimes[k] >= end) break;
    }
}

void MergeSortEvents(SongModel& s, int first, int last) {
    if (first < 1 || last > kEvLastSlot || first > last) return;
    std::vector<int> order(last - first + 1);
    std::iota(order.begin(), order.end(), first);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return s.EvTime[a] < s.EvTime[b]; });
    auto permute = [&](auto& col) {
        using T = typename std::decay_t<decltype(col)>::value_type;
        std::vector<T> tmp(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) tmp[k] = col[order[k]];
        std::copy(tmp.begin(), tmp.end(), col.begin() + first);
    };
    permute(s.EvStatus);
    permute(s.EvData1);
    permute(s.EvData2);
    permute(s.EvTime);
    permute(s.EvDelta);
    s.EvText.Permute(first, order);
}

bool RebuildLyricEvents(SongModel& s) {
    const LyricState& l = s.lyric;
    int start = s.EvCount + s.PendingLyricEventCount;
    int need = l.SongSyllableCount + s.ChordCount;
    if (start + need > kEvLastSlot) return false;
    int slot = start;
    auto put = [&](int32_t t, std::string_view text) {
        ++slot;
        s.EvStatus[slot] = 0xFF;
        s.EvData1[slot] = 5;
        s.EvData2[slot] = 0;
        s.EvTime[slot] = t;
        s.EvDelta[slot] = -1;   // made in ms
        s.EvText.Set(slot, text);
    };
    for (int i = 1; i <= l.SongSyllableCount; ++i) put(l.SongSyllableTime[i], l.SongSyllableText[i]);
    for (int j = 1; j <= s.ChordCount; ++j)
        put(s.ChordTimes[j], "%" + EncodeEventText(s.ChordNames[j + 1], s.SongTextIsUtf8));
    s.PendingLyricEventCount += need;
    MergeSortEvents(s, 1, s.EvCount + s.PendingLyricEventCount);
    return true;
}

// ------------------------------------------------------------ LoadSong

void ReloadMidiFileForm(App& app) { app.song.handleMidi.MIDIFile1 = std::make_unique<platform::MIDIFile>(); }

namespace {

bool CdgBeside(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.size() < 3) return false;
    fs::path want(path.substr(0, path.size() - 3) + "cdg");
    std::error_code ec;
    if (fs::exists(want, ec)) return true;
    fs::path dir = want.parent_path().empty() ? fs::path(".") : want.parent_path();
    std::string name = want.filename().string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }) &&
            it->is_regular_file(ec))
            return true;
    }
    return false;
}

}  // namespace

namespace {
void LoadSongImpl(App& app, const std::string& path, bool loadOnly, bool secondTrack, bool takeLock);

// Reads the file into a reader of its own; false, with the status message,
// when it is missing or refused.
bool ReadSongFile(App& app, const std::string& path, platform::MIDIFile& reader, platform::SmfResult& read) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        ShowStatus(app.core.services, Ui(app.core.lang, 149) + " -" + path);
        return false;
    }
    reader.SetFileName(path);
    // The table takes the first kEvLastSlot events by time, which lie among
    // the first kEvLastSlot of each track: one more shows the overflow.
    reader.SetEventLimitPerTrack(kEvLastSlot + 1);
    read = reader.SetMode(1);
    if (read.Loaded()) return true;
    ShowStatus(app.core.services, read.Message() + " -" + path);
    return false;
}
}  // namespace

bool CheckSongFile(App& app, const std::string& path) {
    platform::MIDIFile reader;
    platform::SmfResult read;
    return ReadSongFile(app, path, reader, read);
}

void LoadSong(App& app, const std::string& path, bool loadOnly, bool secondTrack) {
    LoadSongImpl(app, path, loadOnly, secondTrack, true);
}

void LoadSongLocked(App& app, const std::string& path, bool loadOnly, bool secondTrack) {
    LoadSongImpl(app, path, loadOnly, secondTrack, false);
}

namespace {
void LoadSongImpl(App& app, const std::string& path, bool loadOnly, bool secondTrack, bool takeLock) {
    SongModel& s = app.song;
    const PlaybackLockHooks* lock = takeLock ? s.hooks.playbackLock.get() : nullptr;
    SongLoadHooks& h = *s.hooks.load;
    Services& sv = app.core.services;
    if (s.IsLoadingSong != 0) {
        ReloadMidiFileForm(app);
        RunLoadStep(h.SetTimerLed, true);
        s.IsLoadingSong = 0;
        return;
    }
    // The file is read before anything changes: a file that is refused
    // leaves the playing song playing and only says why.
    auto fresh = std::make_unique<platform::MIDIFile>();
    platform::SmfResult read;
    if (!ReadSongFile(app, path, *fresh, read)) return;
    const SongLoadOptions opt = ReadSongLoadOptions(app);
    RunLoadStep(h.ClearLocatorJumpPending);
    RunLoadStep(h.SetSysexDrumChannel, 0);
    RunLoadStep(h.SetTimerLed, false);
    s.LyricEventKinds = {-1, -1};
    RunLoadStep(h.UpdateListStopsAfterSong);
    if (AskLoadStep(h.CurrentSongList, 0) < 45) {
        const bool wasMuted = AskLoadStep(h.TakeMelodyWasMuted, false);
        s.MuteMelodyChannel = wasMuted || AskLoadStep(h.SongListMelody, false) ? -1 : 0;
        if (!loadOnly && !secondTrack) RunLoadStep(h.LoadMidiSongParameters);
    }
    RunLoadStep(h.ClearPlaybackFlags);
    if (!AskLoadStep(h.IsMixing, false)) RunLoadStep(h.StopSong);
    RunLoadStep(h.MixingTimerOffForMixMode1);
    if (!loadOnly && !secondTrack) RunLoadStep(h.SetCdgPresent, CdgBeside(path));

    s.handleMidi.MIDIFile1 = std::move(fresh);
    platform::MIDIFile& mf = *s.handleMidi.MIDIFile1;
    mf.ResetFlag = true;
    s.IsLoadingSong = -1;
    s.SongLoadCount.fetch_add(1);
    LoadReport report;
    report.read = read;
    {
        PlaybackLockScope g(lock);
        ReadMidiFileEvents(s, mf.File(), opt, report);
        ConvertTicksToMs(s);
        CollectLyricsAndChords(s, opt, report);
        if (!s.LocatorsFromDatabase && !secondTrack) MarkersToLocators(s);
    }
    if (read.status == platform::SmfStatus::Truncated) ShowStatus(sv, read.Message() + " -" + path);
    if (report.partial) ShowStatus(sv, std::string(kPartialLoadText) + " -" + path);

    RunLoadStep(h.SetSongKindMidi);
    if (AskLoadStep(h.CurrentSongType, std::string()) == "MGV") RunLoadStep(h.SetMidiGroove);
    RunLoadStep(h.ShowSongTitle, path);

    s.SongHasLocators.store(s.LocatorsFromDatabase || s.SongLocators[1].Position.load() > 0);
    int32_t start = 0;
    if (s.StartLocator >= 1 && s.StartLocator <= 10 && s.SongLocators[s.StartLocator].Position.load() > 0)
        start = s.SongLocators[s.StartLocator].Position.load();
    else if (opt.StartAtFirstNote)
        start = FirstNoteTick(s);
    RunLoadStep(h.SetStartTick, start);

    s.IsLoadingSong = 0;
    RunLoadStep(h.SetSongPos, 0.0);
    RunLoadStep(h.CoverStep, !takeLock);
    if (loadOnly) {
        RunLoadStep(h.SetTimerLed, true);
        return;
    }
    try {
        RunLoadStep(h.SendChannelSetup);
        RunLoadStep(h.SendInitialControllers);
        RunLoadStep(h.ShowLocatorButtons);
    } catch (const std::exception& e) {
        RunLoadStep(h.SetTimerLed, true);
        ShowStatus(sv, e.what());
        return;
    } catch (...) {
        RunLoadStep(h.SetTimerLed, true);
        return;
    }
    RunLoadStep(h.SetTimerLed, true);
    if (opt.Autostart == 1) RunLoadStep(h.StartPlayback);
}
}  // namespace

uint8_t DetectMidiLyricsKind(App& app, const std::string& path) {
    platform::SmfFile f;
    try {
        if (!platform::ReadSmfPath(path, f, kEvLastSlot + 1).Loaded()) return 0;
    } catch (...) {
        return 0;
    }
    return DetectMidiLyricsKind(f, ReadSongLoadOptions(app));
}

uint8_t DetectMidiLyricsKind(const platform::SmfFile& f, const SongLoadOptions& options) {
    try {
        SongModel tmp;
        return DetectMidiLyricsKind(f, options, tmp);
    } catch (...) {
        return 0;
    }
}

uint8_t DetectMidiLyricsKind(const platform::SmfFile& f, const SongLoadOptions& options, SongModel& tmp) {
    try {
        LoadReport report;
        SongLoadOptions opt = options;
        opt.IgnoreChannelOnLoad = 0;
        // Clears the model's events before it fills them.
        ReadMidiFileEvents(tmp, f, opt, report);
        int last = tmp.EvCount;
        int lyricLines = CountCarrierLines(tmp, 5, last);
        int textLines = CountCarrierLines(tmp, 1, last);
        bool textCarrier = lyricLines < 5 && textLines > lyricLines;
        if (!textCarrier) return lyricLines >= 1 ? 1 : 0;
        return textLines >= 5 ? 2 : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace zv
