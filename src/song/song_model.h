#pragma once
// The in-memory song: event table, tempo map, beat table, melody line,
// lyric lines and chord list, the locator store and the MIDI-file holder.
//
// Indexes follow the documented arrays: the event table has slots 0..99,999
// with slot 0 a header that is never sorted or written; the lyric line model
// has lines 0..4,096; chords are numbered from 1. Every array is sized once,
// at construction, so readers may index any documented slot.

#include "platform/midifile/midi_file.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr int kEvSlots = 100000;         // slots 0..99,999
inline constexpr int kEvLastSlot = 99999;
inline constexpr int kTempoEntries = 2049;      // entries 0..2,048
inline constexpr int kKarLineSlots = 4097;      // KarLines 0..4,096
inline constexpr int kKarLineLast = 4096;
inline constexpr int kMaxMelodyNotes = 4096;    // notes 0..4,095, ends in 1..4,096
inline constexpr int kMelodySlots = 4097;
inline constexpr int kChordSlots = 4098;        // 0..4,097
inline constexpr int kMaxMidiChords = 4000;
inline constexpr int32_t kChordTimeAfterLast = 99999999;
inline constexpr int kSyncSlots = 4097;         // SyncText/SyncTime 0..4,096
inline constexpr int kRowSlots = 11;            // KarRowText/KarSungText 0..10
inline constexpr int kBeatSlots = 100001;       // up to 99,999 beats + the 0 end mark
inline constexpr int kLocatorSlots = 12;        // SongLocators 0..11

// The event-text column: raw bytes per slot (never re-encoded), kept in one
// byte pool so 100,000 slots cost a few bytes each. Overwriting a slot leaves
// its old bytes in the pool until the table is cleared or compacted.
class EventTextColumn {
public:
    EventTextColumn() : off_(kEvSlots, 0), len_(kEvSlots, 0) {}

    std::string_view operator[](int slot) const {
        if (slot < 0 || slot >= kEvSlots) return {};
        return std::string_view(pool_).substr(off_[slot], len_[slot]);
    }
    std::string_view operator()(int slot) const { return (*this)[slot]; }
    std::string Str(int slot) const { return std::string((*this)[slot]); }

    void Set(int slot, std::string_view bytes);
    void Swap(int a, int b) {
        std::swap(off_[a], off_[b]);
        std::swap(len_[a], len_[b]);
    }
    // Reorders slots first..last so that new slot first+k holds old slot order[k].
    void Permute(int first, const std::vector<int>& order);
    void ClearAll();
    void Compact();
    std::size_t PoolBytes() const { return pool_.capacity(); }
    std::size_t ColumnBytes() const {
        return off_.capacity() * sizeof(uint32_t) + len_.capacity() * sizeof(uint32_t);
    }

private:
    std::vector<uint32_t> off_;
    std::vector<uint32_t> len_;
    std::string pool_;
};

// A time-ordered tempo change of the loaded file, kept beyond the 2,049
// tempo-map entries so times convert exactly however many there are.
struct TempoSegment {
    int64_t tick = 0;
    uint32_t usPerQuarter = 500000;
    double msAtTick = 0.0;   // exact song time at this tick
};

struct Locator {
    std::atomic<int32_t> Position{0};   // read by the sequencer tick
    std::string Name;
    std::string JumpFirst = "x";
    std::string JumpNext = "x";
};

// The lyric line model shared by the song loader, the lyric engine and every
// lyric renderer. All of it is touched on the UI thread only.
struct LyricState {
    std::vector<std::string> KarLines = std::vector<std::string>(kKarLineSlots);
    int32_t KarCurLine = 0;
    int32_t SyncCurLine = 0;
    int32_t KarRowCount = 4;
    std::array<std::string, kRowSlots> KarRowText{};
    std::array<std::string, kRowSlots> KarSungText{};
    std::array<bool, 4> KarRowDirty{};   // write through SetKarRowDirty
    // Raised with KarRowDirty(0): each renderer (main window, monitor, text
    // over video) tests and clears only its own.
    bool RowDirtyLatchMain = false;
    bool RowDirtyLatchMonitor = false;
    bool RowDirtyLatchOverVideo = false;
    std::string KarLineBuffer;
    int16_t LyricLineStarted = 0;
    int32_t KarLineCount = 0;            // lines in KarLines (ours)

    // MIDI syllables, 1..SongSyllableCount (entry 0 empty): raw event bytes
    // and ms times, plus the decoded display text of each.
    std::vector<std::string> SongSyllableText{std::string()};
    std::vector<int32_t> SongSyllableTime{0};
    std::vector<int32_t> SongSyllableSlot{0};   // event slot it came from (ours)
    int32_t SongSyllableCount = 0;

    // Audio syllables 1..SyncCount (entry 0 empty), UTF-8, times in ms.
    std::vector<std::string> SyncText = std::vector<std::string>(kSyncSlots);
    std::vector<int32_t> SyncTime = std::vector<int32_t>(kSyncSlots, 0);
    int32_t SyncCount = 0;
    int32_t SyncNextSyllable = 0;
    int16_t SyncLoaded = 0;

    // Timed lyric lines; nothing fills them yet, the video outputs erase them.
    std::vector<std::string> TimedLyricText;
    std::vector<int32_t> TimedLyricStart;
    std::vector<int32_t> TimedLyricEnd;

    // Run after every ResetLyricProgress (the lyric display resets its own
    // redraw thresholds and event cursor there).
    std::vector<std::function<void()>> resetObservers;
};

// Sets a row's redraw flag; setting row 0 also raises the three renderer
// latches, since row 0 is their signal to draw a new page.
inline void SetKarRowDirty(LyricState& l, int row, bool value) {
    if (row < 0 || row >= 4) return;
    l.KarRowDirty[row] = value;
    if (row == 0 && value) {
        l.RowDirtyLatchMain = true;
        l.RowDirtyLatchMonitor = true;
        l.RowDirtyLatchOverVideo = true;
    }
}

// Holder of the MIDI-file reader the loader and the import check share.
struct HandleMidi {
    std::unique_ptr<platform::MIDIFile> MIDIFile1 = std::make_unique<platform::MIDIFile>();
};

struct SongLoadHooks;
struct PlaybackLockHooks;

// Call-outs to the layers above the song model; the wiring fills them (see
// song_hooks.h).
struct SongHookSet {
    std::shared_ptr<SongLoadHooks> load;
    std::shared_ptr<PlaybackLockHooks> playbackLock;
    SongHookSet();
};

struct SongModel {
    // Event table, slots 0..99,999 (slot 0 the header).
    std::vector<uint8_t> EvStatus = std::vector<uint8_t>(kEvSlots, 0);
    std::vector<uint8_t> EvData1 = std::vector<uint8_t>(kEvSlots, 0);
    std::vector<uint8_t> EvData2 = std::vector<uint8_t>(kEvSlots, 0);
    std::vector<int32_t> EvTime = std::vector<int32_t>(kEvSlots, 0);
    std::vector<double> EvDelta = std::vector<double>(kEvSlots, 0.0);  // tick as read; -1 made in ms
    EventTextColumn EvText;
    int32_t EvCount = 0;
    int32_t PendingLyricEventCount = 0;

    // Division of the loaded file (ours): ticks per quarter, or SMPTE frames
    // per second (24, 25, 29 meaning 29.97, 30) and ticks per frame.
    int32_t TicksPerQuarter = 480;
    int32_t SmpteFps = 0;          // 0 = metrical division
    int32_t SmpteTicksPerFrame = 0;

    // Tempo map, entries 0..2,048; entry k is the k-th tempo event in time order.
    std::vector<int32_t> TempoBpm = std::vector<int32_t>(kTempoEntries, 120);
    std::vector<double> TempoMsPerQuarter = std::vector<double>(kTempoEntries, 500.0);
    std::vector<double> TempoMsPerTick = std::vector<double>(kTempoEntries, 500.0 / 480.0);
    int32_t TempoCount = 1;                      // entries in use (ours)
    std::vector<TempoSegment> TempoSegments{TempoSegment{}};  // every tempo change (ours)
    double MsPerTick = 500.0 / 480.0;
    double TicksPerMsFile = 480.0 / 500.0;

    // Time signature and beat table.
    uint8_t BeatsPerBar = 4;
    uint8_t BeatUnitNote = 4;
    double BeatUnit = 1.0;
    std::vector<int32_t> BeatTimes = std::vector<int32_t>(kBeatSlots, 0);

    // Melody line of channel 4: note i starts at MelodyNoteOn(i) and ends at
    // MelodyNoteOff(i + 1).
    std::vector<int32_t> MelodyNoteOn = std::vector<int32_t>(kMelodySlots, 0);
    std::vector<int32_t> MelodyNoteOff = std::vector<int32_t>(kMelodySlots, 0);
    std::vector<uint8_t> MelodyNotePitch = std::vector<uint8_t>(kMelodySlots, 0);
    int32_t MelodyNoteCount = 0;   // ours

    LyricState lyric;

    // Chord list: chord j = 1..ChordCount at ChordTimes(j), its name in
    // ChordNames(j + 1) (UTF-8); ChordTimes(ChordCount + 1) = 99,999,999.
    std::vector<std::string> ChordNames = std::vector<std::string>(kChordSlots);
    std::vector<int32_t> ChordTimes = std::vector<int32_t>(kChordSlots, 0);
    std::vector<int32_t> ChordLyricLines = std::vector<int32_t>(kChordSlots, 0);
    int32_t ChordCount = 0;
    int16_t ChordsLoaded = 0;

    // Load state.
    int16_t IsLoadingSong = 0;
    // MIDI loads so far: a timer that never runs inside a load (no nested
    // event loop) still sees that one happened since its last look.
    std::atomic<uint32_t> SongLoadCount{0};
    std::array<int16_t, 2> LyricEventKinds{};   // [0] SysEx lyrics, [1] text-event syllables
    int16_t MuteMelodyChannel = 0;
    bool SongTextIsUtf8 = false;                // ours
    std::string TextCodePage = "CP1252";        // code page of the song's non-UTF-8 texts (ours)

    // Locator store: records 1..10 on the locator buttons.
    std::array<Locator, kLocatorSlots> SongLocators{};
    uint8_t StartLocator = 0;
    std::atomic<uint8_t> EndLocator{0};
    std::array<uint8_t, 2> CurrentLocator{};
    uint8_t LoopStartLocator = 0;
    uint8_t LoopEndLocator = 0;
    bool LocatorsFromDatabase = false;
    std::atomic<bool> SongHasLocators{false};
    // The next loop jump of the current locator is skipped once (the Delete
    // key); the bar-line jump reads it on the sequencer thread.
    std::atomic<bool> LeaveLoopRequested{false};

    HandleMidi handleMidi;
    SongHookSet hooks;

    SongModel() = default;
    SongModel(const SongModel&) = delete;
    SongModel& operator=(const SongModel&) = delete;
};

}  // namespace zv
