#pragma once
// Standard MIDI File reading and writing, standard library only.
//
// ReadSmf parses a whole file held in memory into per-track event lists with
// absolute ticks. It never throws and never reads out of bounds: a file it
// cannot trust is refused with a reason and a byte offset; a file cut short in
// its last chunk keeps every complete event before the cut. WriteSmf builds
// the bytes of a file from event lists. MIDIFile is the event-by-event view
// of one read file that the song loader, the import check and the drummer use.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv::platform {

inline constexpr std::uintmax_t kMaxSmfBytes = 64ull * 1024 * 1024;

struct SmfEvent {
    int64_t tick = 0;        // absolute tick within its track (format 2: within the song)
    uint32_t dataOff = 0;    // meta, SysEx and escape bytes in SmfFile::pool
    uint32_t dataLen = 0;
    uint8_t status = 0;      // channel status, 0xF0 SysEx, 0xF7 escape, 0xFF meta
    uint8_t data1 = 0;       // meta type for metas
    uint8_t data2 = 0;
};

struct SmfTrack {
    std::vector<SmfEvent> events;
    bool hasEndOfTrack = false;
};

struct SmfFile {
    int format = 0;
    uint16_t division = 0;   // raw header word
    int headerTrackCount = 0;
    std::vector<SmfTrack> tracks;
    std::string pool;        // the data bytes of every meta and SysEx event

    bool IsSmpte() const { return (division & 0x8000) != 0; }
    int TicksPerQuarter() const { return IsSmpte() ? 0 : division; }
    int SmpteFps() const { return IsSmpte() ? -static_cast<int8_t>(division >> 8) : 0; }
    int SmpteTicksPerFrame() const { return IsSmpte() ? (division & 0xFF) : 0; }
    std::string_view Data(const SmfEvent& e) const {
        return std::string_view(pool).substr(e.dataOff, e.dataLen);
    }
};

enum class SmfStatus {
    Ok,
    Truncated,      // loaded up to byte `offset`
    NotSmf,         // "Not a Standard MIDI File"
    Damaged,        // "Damaged MIDI file (<what> at byte <n>)"
    TooLarge,       // "MIDI file too large"
    Unreadable,     // "Cannot read the file"
};

struct SmfResult {
    SmfStatus status = SmfStatus::Ok;
    std::string what;         // for Damaged: what was wrong
    uint64_t offset = 0;      // byte offset of the fault, or of the cut
    bool Loaded() const { return status == SmfStatus::Ok || status == SmfStatus::Truncated; }
    // The fixed English text shown for a refused or cut file (without path).
    std::string Message() const;
};

// A reader that keeps only the first events of each track can stop reading
// a track there: a caller with a table of fixed size never needs more, and a
// huge file then costs no more time or memory than that.
inline constexpr std::size_t kAllSmfEvents = static_cast<std::size_t>(-1);

SmfResult ReadSmf(std::string_view bytes, SmfFile& out, std::size_t maxEventsPerTrack = kAllSmfEvents);
// Refuses, before reading, anything that is not a regular file, over 64 MiB
// or unreadable.
SmfResult ReadSmfPath(const std::filesystem::path& path, SmfFile& out,
                      std::size_t maxEventsPerTrack = kAllSmfEvents);

// Events of one track to write, absolute ticks, already in order.
struct SmfWriteEvent {
    int64_t tick = 0;
    uint8_t status = 0;      // channel status, 0xF0, 0xF7 or 0xFF
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    std::string data;        // meta data; SysEx bytes after 0xF0; escape bytes
};

// Format 0 when one track is given, else format 1. An end-of-track is added
// to a track that does not end in one.
std::string WriteSmf(uint16_t division, const std::vector<std::vector<SmfWriteEvent>>& tracks);

// One event as the facade reports it.
struct MIDIFileEvent {
    uint32_t deltaTicks = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    std::string text;        // meta text bytes, or SysEx bytes after the status
    uint32_t tempoUs = 500000;
};

// The event-by-event view of a Standard MIDI File (tracks and events from 1).
class MIDIFile {
public:
    bool ResetFlag = false;   // stored only

    void Clear();
    void Close() { Clear(); }
    void SetFileName(std::string name) { fileName_ = std::move(name); }
    const std::string& FileName() const { return fileName_; }
    // Mode 1 reads the named file at once; mode 2 ("done") releases it.
    SmfResult SetMode(int mode);
    SmfResult ReadBuffer(std::string_view bytes);
    // Reads keep at most this many events of each track (all by default).
    void SetEventLimitPerTrack(std::size_t n) { limit_ = n; }
    bool IsOpen() const { return open_; }
    const SmfFile& File() const { return file_; }
    SmfFile& MutableFile() { return file_; }
    const SmfResult& LastResult() const { return last_; }

    uint32_t FileTempo() const { return tempo_; }       // first tempo event in file order, 0 when none
    void SetFileTempo(uint32_t us) { tempo_ = us; }
    int TicksPerQuarter() const { return tpq_; }        // 0 when absent or SMPTE
    void SetTicksPerQuarter(int tpq) { tpq_ = tpq; }
    int TrackCount() const { return open_ ? static_cast<int>(file_.tracks.size()) : 0; }
    void SelectTrack(int track) { track_ = track; }
    int SelectedTrack() const { return track_; }
    int TrackEventCount() const;
    int TotalEventCount() const;
    void SelectEvent(int index) { event_ = index; across_ = false; }
    // The index-th event counted across all tracks in file order (the drummer).
    void SelectEventAcross(int index) { event_ = index; across_ = true; }

    // The current event; past a track's end every field reads zero.
    MIDIFileEvent Current() const;
    uint32_t DeltaTicks() const { return Current().deltaTicks; }
    uint8_t Status() const { return Current().status; }
    uint8_t Data1() const { return Current().data1; }
    uint8_t Data2() const { return Current().data2; }
    std::string MetaText() const;
    std::string SysExData() const;
    int8_t KeySigSharps() const;
    uint8_t KeySigMinor() const;
    uint32_t TempoInEffect() const { return Current().tempoUs; }
    int TimeSigNumerator() const { return tsNum_; }
    int TimeSigPower() const { return tsPow_; }

private:
    const SmfEvent* Find(int* trackOut, int* indexOut) const;
    void Index();

    std::size_t limit_ = kAllSmfEvents;
    std::string fileName_;
    SmfFile file_;
    SmfResult last_;
    bool open_ = false;
    uint32_t tempo_ = 0;
    int tpq_ = 0;
    int track_ = 1;
    int event_ = 1;
    bool across_ = false;
    int tsNum_ = 4;
    int tsPow_ = 2;
    std::vector<std::pair<int64_t, uint32_t>> tempoByTick_;  // every tempo in tick order
};

}  // namespace zv::platform
