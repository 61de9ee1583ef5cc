// A library song's stored settings loaded again and again while a dense song
// plays on the real clock thread. Run under ThreadSanitizer (./zv tsan) it
// shows the loads and the tick share the channel tables without a race; in
// every build it shows that whoever holds the playback lock sees one row's
// channel block whole, never half of one and half of the other, and that
// every note that went out was released.

#include "platform/midi/midi_recorder.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "songsettings/song_settings.h"
#include "tests/songsettings/song_table_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace zv::songset::test {
namespace load_race {

// The channel cells the loads write, as one value.
std::vector<int> ChannelBlock(const SequencerState& s) {
    std::vector<int> b;
    for (int ch = 1; ch <= 16; ++ch) {
        b.push_back(s.ChUserVolume[ch]);
        b.push_back(s.ChPan[ch]);
        b.push_back(s.ChProgram[ch]);
        b.push_back(s.ChTranspose[ch]);
    }
    return b;
}

// Notes on all sixteen channels every 10 ticks, each held 25 ticks; the song
// loops, so the clock never runs out of notes.
void DenseSong(SongModel& song) {
    int k = 0;
    for (int t = 0; t < 2000; t += 10) {
        const int ch = (t / 10) % 16;
        const int key = 48 + (t / 10) % 24;
        ++k;
        song.EvStatus[k] = static_cast<std::uint8_t>(0x90 | ch);
        song.EvData1[k] = static_cast<std::uint8_t>(key);
        song.EvData2[k] = 100;
        song.EvTime[k] = t;
        ++k;
        song.EvStatus[k] = static_cast<std::uint8_t>(0x80 | ch);
        song.EvData1[k] = static_cast<std::uint8_t>(key);
        song.EvData2[k] = 0;
        song.EvTime[k] = t + 25;
    }
    // The table is in time order.
    std::vector<std::tuple<int, int, int, int>> ev;
    for (int i = 1; i <= k; ++i) ev.emplace_back(static_cast<int>(song.EvTime[i]), song.EvStatus[i], song.EvData1[i], song.EvData2[i]);
    std::stable_sort(ev.begin(), ev.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    for (int i = 1; i <= k; ++i) {
        song.EvTime[i] = std::get<0>(ev[static_cast<std::size_t>(i - 1)]);
        song.EvStatus[i] = static_cast<std::uint8_t>(std::get<1>(ev[static_cast<std::size_t>(i - 1)]));
        song.EvData1[i] = static_cast<std::uint8_t>(std::get<2>(ev[static_cast<std::size_t>(i - 1)]));
        song.EvData2[i] = static_cast<std::uint8_t>(std::get<3>(ev[static_cast<std::size_t>(i - 1)]));
    }
    song.EvCount = k;
    song.TempoCount = 1;
    song.TempoBpm[0] = 120;
    song.TempoMsPerQuarter[0] = 500.0;
    song.BeatsPerBar = 4;
    song.BeatUnitNote = 4;
    song.BeatUnit = 1.0;
}

TEST(SongSettingsLoadRace, AlternatingLoadsWhileTheClockThreadPlaysKeepEveryBlockWholeAndEveryNoteReleased) {
    platform::MidiRecorder rec;   // before the app: the outputs record their close into it
    SongTableRig r;
    App& app = r.app;
    SequencerState& s = app.seq;
    {
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
        devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "Dev0"));
        InstallMidiOutDevices(s, std::move(devs));
        s.outs.open(0);
    }
    // Two rows that differ in every channel cell the load writes.
    const auto a = r.AddSong("A", "/songs/a.mid", "MID");
    const auto hex = [](const char* byte) {
        std::string h = "x'";
        for (int ch = 0; ch < 16; ++ch) h += byte;
        return h + "'";
    };
    r.Set(a, "TrackVol", hex("33"));
    r.Set(a, "TrackPan", hex("15"));
    r.Set(a, "TrackPCG", hex("06"));
    r.Set(a, "Transpose", "2");
    const auto b = r.AddSong("B", "/songs/b.mid", "MID");
    r.Set(b, "TrackVol", hex("55"));
    r.Set(b, "TrackPan", hex("70"));
    r.Set(b, "TrackPCG", hex("29"));
    r.Set(b, "Transpose", "-3");

    // The block each row leaves, loaded once with no clock.
    std::set<std::vector<int>> whole;
    for (auto id : {a, b}) {
        app.play.CurrentSong.ID = id;
        LoadMidiSongParameters(app);
        whole.insert(ChannelBlock(s));
    }
    ASSERT_EQ(whole.size(), 2u) << "the two rows must leave different blocks";

    DenseSong(app.song);
    s.peers.IsMidiGroove = true;
    s.peers.LoopAllowed = true;
    s.clockOverride.reset();
    app.core.opt.ClockKind = 1;   // the thread clock
    app.core.opt.ClockPeriod = 2;
    RefreshSequencerSettings(app);
    s.TicksPerPeriod = 4.0;
    ASSERT_TRUE(StartClockFor(s, app.song));

    // A second reader takes the lock as the tick does and checks the block.
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, looks{0};
    std::thread checker([&] {
        while (!done.load()) {
            {
                PlaybackLock hold(s);
                if (!whole.count(ChannelBlock(s))) torn.fetch_add(1);
            }
            looks.fetch_add(1);
            std::this_thread::yield();
        }
    });
    // At least 1,000 loads, and for at least two seconds, so the clock
    // thread plays a few hundred notes among them however fast loads run.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000 || std::chrono::steady_clock::now() - start < std::chrono::seconds(2); ++i) {
        app.play.CurrentSong.ID = (i % 2) ? b : a;
        LoadMidiSongParameters(app);
    }
    done = true;
    checker.join();
    const int played = static_cast<int>(s.SongPos.load());
    StopClock(s);
    ReleaseAllNotes(s);

    EXPECT_EQ(torn.load(), 0) << "of " << looks.load() << " looks under the lock";
    EXPECT_GT(played, 0) << "the clock thread never played";

    // Every note-on has a later release on its channel and key (a note-off,
    // a velocity 0, or the channel's all-notes-off).
    std::map<std::pair<int, int>, int> sounding;
    int notes = 0;
    for (const auto& e : rec.entries()) {
        if (e.kind != platform::MidiRecorder::Kind::Short || e.len < 3) continue;
        const auto bytes = rec.bytesOf(e);
        const int st = bytes[0] & 0xF0, ch = bytes[0] & 0x0F;
        if (st == 0x90 && bytes[2] > 0) {
            ++sounding[{ch, bytes[1]}];
            ++notes;
        } else if (st == 0x80 || (st == 0x90 && bytes[2] == 0)) {
            auto it = sounding.find({ch, bytes[1]});
            if (it != sounding.end() && it->second > 0) --it->second;
        } else if (st == 0xB0 && (bytes[1] == 123 || bytes[1] == 120)) {
            for (auto& [key, n] : sounding)
                if (key.first == ch) n = 0;
        }
    }
    int hanging = 0;
    for (const auto& [key, n] : sounding) hanging += n;
    EXPECT_GT(notes, 100) << "the song hardly played";
    EXPECT_EQ(hanging, 0) << "notes left sounding";
}

}  // namespace load_race
}  // namespace zv::songset::test
