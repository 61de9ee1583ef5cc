/*
 * Turns lists of events into the bytes of a Standard MIDI File and captures what song code does in
 * response. Track methods append to one byte string and return the track, so a body is built by
 * chaining; Smf then wraps each body in a chunk behind a header. On the other side,
 * RecordingLoadHooks fills a SongLoadHooks whose steps write into a shared HookLog, where tests
 * look up what ran and in which order. The log and the recorder must both outlive the hooks, which
 * hold pointers to them.
 */
#pragma once
// Byte-level builders for small MIDI-file fixtures, and recording versions of
// the song model's hooks.

#include "zv_paths.h"
#include "core/app.h"
#include "song/song_hooks.h"
#include "tests/support/fake_services.h"
#include "core/core_state.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {

// Variable-length quantity: seven bits per byte, highest group first, with the top bit set on each
// byte but the last. The groups are split off lowest first, hence the buffer emptied backwards.
// Example: 480 gives 0x60, then 480 >> 7 = 3 gives 0x83, written as 83 60. Zero still gives one
// byte, and 32 bits need at most five.
inline void PutVlq(std::string& o, uint32_t v) {
    char buf[5];
    int n = 0;
    buf[n++] = char(v & 0x7F);
    while (v >>= 7) buf[n++] = char((v & 0x7F) | 0x80);
    while (n) o.push_back(buf[--n]);
}

// One MTrk body, written event by event exactly as given (running status,
// missing end-of-track and broken bytes included).
struct Track {
    std::string b;
    Track& Ev(uint32_t delta, std::initializer_list<int> bytes) {
        PutVlq(b, delta);
        for (int x : bytes) b.push_back(char(x));
        return *this;
    }
    // The length is taken from the data, so it always matches; to write a wrong length, spell the
    // bytes out with Ev.
    Track& Meta(uint32_t delta, int type, const std::string& data) {
        PutVlq(b, delta);
        b.push_back(char(0xFF));
        b.push_back(char(type));
        PutVlq(b, static_cast<uint32_t>(data.size()));
        b += data;
        return *this;
    }
    // Keeps the low 24 bits, high byte first: 500000 is 0x07A120, written as 07 A1 20.
    Track& Tempo(uint32_t delta, uint32_t us) {
        return Meta(delta, 0x51, std::string{char(us >> 16), char(us >> 8), char(us)});
    }
    // The data goes in as given after its length, so a closing F7 has to be part of it.
    Track& Sysex(uint32_t delta, int status, const std::string& data) {
        PutVlq(b, delta);
        b.push_back(char(status));
        PutVlq(b, static_cast<uint32_t>(data.size()));
        b += data;
        return *this;
    }
    // Never added by itself: a track that should end properly has to call this last.
    Track& End(uint32_t delta = 0) { return Meta(delta, 0x2F, ""); }
};

inline std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

inline std::string Chunk(const std::string& id, const std::string& body) { return id + Be32(uint32_t(body.size())) + body; }

// A headerCount of 0 or more is written even when it disagrees with the tracks that follow, which
// lets a test build a header that lies. The default -1 writes the real number.
inline std::string Smf(int format, uint16_t division, const std::vector<Track>& tracks, int headerCount = -1) {
    int n = headerCount >= 0 ? headerCount : int(tracks.size());
    std::string h{char(format >> 8), char(format), char(n >> 8), char(n), char(division >> 8), char(division)};
    std::string out = Chunk("MThd", h);
    for (const auto& t : tracks) out += Chunk("MTrk", t.b);
    return out;
}

// No separator is inserted here, unlike SongData, so rel must bring its own if the folder macro
// does not end in one.
inline std::string TestData(const std::string& rel) { return std::string(ZV_TESTDATA_DIR) + rel; }
inline std::string SongData(const std::string& rel) { return std::string(ZV_SOURCE_DIR) + "/tests/song/data/" + rel; }

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream o(p, std::ios::binary);
    o.write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream i(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(i), {});
}

// A fresh folder under the system temp dir, removed with the object.
// (Its own inline namespace: other suites' TempDir classes share the test binary.)
inline namespace song_util {
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        static int serial = 0;
        path = std::filesystem::temp_directory_path() /
               ("zv_song_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        // Process ids are reused, so a folder left by an earlier run may carry the same name; it
        // is cleared first.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken write access away from the folder, which would stop the removal.
        // The error codes keep the destructor from throwing.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};
}  // namespace song_util

// Every call of a hook, in order, with its arguments.
struct HookLog {
    std::vector<std::string> calls;
    void Add(std::string c) { calls.push_back(std::move(c)); }
    bool Has(const std::string& c) const {
        for (const auto& x : calls)
            if (x == c) return true;
        return false;
    }
    // Position of the first match, or -1; comparing two positions checks the order of two steps.
    int IndexOf(const std::string& c) const {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == c) return int(i);
        return -1;
    }
};

// Fills every step of a SongLoadHooks with a recorder; the query steps give
// the answers set here.
class RecordingLoadHooks {
public:
    explicit RecordingLoadHooks(HookLog& l) : log(l) {}
    HookLog& log;
    int songList = 0;
    bool melodyWasMuted = false;
    bool mixing = false;
    std::string songType;
    std::string failAt;   // a step name that throws
    int32_t startTick = -1;
    bool cdgPresent = false;

    // Logs before it throws, so the failing step is the last entry. failAt is compared with the
    // whole text, arguments included: "StartTick 0" matches, "StartTick" does not.
    void Step(const std::string& s) {
        log.Add(s);
        if (s == failAt) throw std::runtime_error("step failed: " + s);
    }
    // The lambdas capture this, so the recorder must stay at its address while the hooks are in
    // use. The queries answer without leaving a log entry.
    void Fill(SongLoadHooks& h) {
        h.SetTimerLed = [this](bool on) { Step(on ? "TimerLed on" : "TimerLed off"); };
        h.ClearLocatorJumpPending = [this] { Step("ClearLocatorJumpPending"); };
        h.SetSysexDrumChannel = [this](int c) { Step("SysexDrumChannel " + std::to_string(c)); };
        h.UpdateListStopsAfterSong = [this] { Step("ListStopsAfterSong"); };
        h.CurrentSongList = [this] { return songList; };
        // Reading clears the flag: a second call returns false until the test sets it again.
        h.TakeMelodyWasMuted = [this] {
            bool m = melodyWasMuted;
            melodyWasMuted = false;
            return m;
        };
        h.LoadMidiSongParameters = [this] { Step("LoadMidiSongParameters"); };
        h.ClearPlaybackFlags = [this] { Step("ClearPlaybackFlags"); };
        h.IsMixing = [this] { return mixing; };
        h.StopSong = [this] { Step("StopSong"); };
        h.MixingTimerOffForMixMode1 = [this] { Step("MixingTimerOff"); };
        h.SetCdgPresent = [this](bool p) {
            // Stored before the step is logged, so the value is there even when failAt makes this
            // step throw.
            cdgPresent = p;
            Step(std::string("CdgPresent ") + (p ? "-1" : "0"));
        };
        h.SetSongKindMidi = [this] { Step("SongKind 1"); };
        h.SetSongKindNone = [this] { Step("SongKind 0"); };
        h.CurrentSongType = [this] { return songType; };
        h.SetMidiGroove = [this] { Step("MidiGroove"); };
        h.ShowSongTitle = [this](const std::string&) { Step("ShowSongTitle"); };
        h.SetStartTick = [this](int32_t t) {
            startTick = t;
            Step("StartTick " + std::to_string(t));
        };
        h.SetSongPos = [this](double) { Step("SongPos 0"); };
        h.CoverStep = [this](bool held) { Step(held ? "CoverStep (held)" : "CoverStep"); };
        h.SendChannelSetup = [this] { Step("SendChannelSetup"); };
        h.SendInitialControllers = [this] { Step("SendInitialControllers"); };
        h.ShowLocatorButtons = [this] { Step("ShowLocatorButtons"); };
        h.StartPlayback = [this] { Step("StartPlayback"); };
    }
};

// An App with recording status and message services and the UiText slots the
// song model shows.
struct SongApp {
    App app;
    // Held here by concrete type as well, so tests can read what the services recorded.
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    SongApp() {
        app.core.services.status = status;
        app.core.services.messages = boxes;
        auto& t = app.core.lang.UiText;
        t.resize(730);
        t[103] = "OK";
        t[123] = "Error!";
        t[149] = "File Not Found.";
        t[247] = "File has been saved correctly";
        t[276] = "Error saving the file";
    }
};

}  // namespace zv::test
