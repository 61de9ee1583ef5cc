// Saving the song as a Standard MIDI File: round trips of real files, the
// performer's choices, and a target that is never put at risk.

#include "platform/midifile/midi_file.h"
#include "song/song_hooks.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "song/song_save.h"
#include "tests/song/song_test_util.h"

#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {
namespace song_save_test {

using test::Smf;
using test::Track;

// Returns void because ASSERT needs it. A failed load leaves only this helper, and the calling
// test goes on.
void LoadBytesForSave(App& app, const std::string& bytes) {
    LoadReport r;
    ASSERT_TRUE(LoadSongFromBytes(app.song, bytes, {}, r));
}

// The song as saved with the given arguments, read back into a fresh model.
std::unique_ptr<SongModel> SaveAndReload(App& app, const SaveSongArgs& a) {
    std::string bytes;
    // EXPECT is used as the function returns a value; on failure the caller still receives a model
    // that is not null.
    EXPECT_TRUE(BuildSongMidiBytes(app, a, bytes));
    auto s = std::make_unique<SongModel>();
    LoadReport r;
    EXPECT_TRUE(LoadSongFromBytes(*s, bytes, {}, r));
    return s;
}

// The defaulted comparison covers all five fields, the time included, so two equal lists match in
// content, order and timing.
struct Ev {
    int st, d1, d2;
    std::string text;
    int32_t time;
    bool operator==(const Ev&) const = default;
};

std::vector<Ev> Events(const SongModel& s, bool withTime = true) {
    std::vector<Ev> v;
    for (int i = 1; i <= s.EvCount; ++i) {
        // The end-of-track is left out, so lists can be compared even when the saved song ends at
        // another time. Tests of the song end read the model directly.
        if (s.EvStatus[i] == 0xFF && s.EvData1[i] == 0x2F) continue;
        v.push_back({s.EvStatus[i], s.EvData1[i], s.EvData2[i], std::string(s.EvText[i]), withTime ? s.EvTime[i] : 0});
    }
    return v;
}

// The kind is the upper half of the status byte and the channel counts from 1, so status 0x9A is
// kind 0x90 on channel 11. Meta events have 0xF0 as their upper half and do not match the note,
// controller or program kinds asked for here.
std::vector<Ev> Channel(const SongModel& s, int kind, int channel) {
    std::vector<Ev> v;
    for (auto& e : Events(s))
        if ((e.st & 0xF0) == kind && (e.st & 0x0F) == channel - 1) v.push_back(e);
    return v;
}

class RealFileRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RealFileRoundTrip, ComesBackEventForEvent) {
    test::SongApp sa;
    std::string original = test::ReadFile(test::TestData(std::string("/midi/") + GetParam()));
    LoadBytesForSave(sa.app, original);
    test::TempDir dir;
    std::string target = dir / "out.mid";
    ASSERT_TRUE(SaveSongAsMidi(sa.app, target, SaveSongArgs::Identity()));
    std::string bytes = test::ReadFile(target);
    ASSERT_GE(bytes.size(), 14u);
    // The header must announce format 0 with a single track, whatever the source had, and take
    // over the division in bytes 12 and 13. Keeping the division lets the ticks, and so the times
    // compared below, come back unchanged. The length 12 is needed because the literal contains
    // zero bytes.
    EXPECT_EQ(bytes.substr(0, 14), std::string("MThd\0\0\0\6\0\0\0\1", 12) + original.substr(12, 2));
    auto back = std::make_unique<SongModel>();
    LoadReport r;
    ASSERT_TRUE(LoadSongFromBytes(*back, bytes, {}, r));
    EXPECT_EQ(Events(*back), Events(sa.app.song));
}

INSTANTIATE_TEST_SUITE_P(Song, RealFileRoundTrip,
                         ::testing::Values("test.mid", "twinkle.kar", "lindaamiga.mid", "Schubert_Standchen.mid"));

struct SaveFixture : ::testing::Test {
    test::SongApp sa;
    // Refers into sa, so sa has to be declared first.
    App& app = sa.app;
    SaveSongArgs args = SaveSongArgs::Identity();
    // One quarter is 120 ticks and lasts 600 ms. The notes start at 600 ms and the last note-offs
    // come at 1,200 ms. Note 125 is there to pass the top of the range when transposed, and
    // channels 10 and 11 stand for drums.
    void SetUp() override {
        Track t;
        t.Tempo(0, 600000)
            .Ev(0, {0xC0, 5})
            .Sysex(0, 0xF0, std::string("\x41\x10\x42\x12\x40\x1A\x15\x02\x0F\xF7", 10))
            .Meta(0, 1, "comment")
            .Ev(120, {0x90, 60, 100})
            .Ev(0, {0x91, 62, 100})
            .Ev(0, {0x92, 64, 100})
            .Ev(0, {0x99, 36, 100})
            .Ev(0, {0x9A, 38, 100})
            .Ev(0, {0x90, 125, 100})
            .Meta(0, 5, "%Am")
            .Meta(0, 5, "la")
            .Ev(0, {0xB9, 91, 80})
            .Ev(0, {0xB9, 93, 80})
            .Ev(0, {0xB0, 7, 100})
            .Ev(120, {0x80, 60, 0})
            .Ev(0, {0x80, 125, 0})
            .End();
        LoadBytesForSave(app, Smf(0, 120, {t}));
    }
};

TEST_F(SaveFixture, ChannelMapAndUnwrittenChannels) {
    // The index is the song's channel and the value the channel written, both counted from 1.
    args.outChannelMap[3] = 5;
    args.outChannelMap[1] = 0;    // out of range: kept
    args.outChannelMap[2] = 200;  // out of range: kept
    args.channelWritten[2] = false;
    auto s = SaveAndReload(app, args);
    EXPECT_TRUE(Channel(*s, 0x90, 3).empty());
    EXPECT_EQ(Channel(*s, 0x90, 5).size(), 1u);
    EXPECT_TRUE(Channel(*s, 0x90, 2).empty());
    // Both note-ons of channel 1, 60 and 125, stay where they were because the target 0 is
    // ignored.
    EXPECT_EQ(Channel(*s, 0x90, 1).size(), 2u);
    bool comment = false;
    for (auto& e : Events(*s)) comment |= e.text == "comment";
    EXPECT_TRUE(comment);
}

TEST_F(SaveFixture, SpeedFactorDividesTempos) {
    struct Case {
        double factor;
        uint32_t us;
    } cases[] = {{1.10, 545455}, {0.0, 600000}, {-2.0, 600000}, {NAN, 600000}, {INFINITY, 600000}, {2.0, 300000}};
    for (const auto& c : cases) {
        args.speedFactor = c.factor;
        auto s = SaveAndReload(app, args);
        EXPECT_EQ(std::lround(s->TempoMsPerQuarter[0] * 1000), c.us) << c.factor;
    }
}

TEST_F(SaveFixture, TransposeSparesDrumsAndClampsNotes) {
    args.transpose = 2;
    auto s = SaveAndReload(app, args);
    auto ch1 = Channel(*s, 0x90, 1);
    ASSERT_EQ(ch1.size(), 2u);
    EXPECT_EQ(ch1[0].d1, 62);
    EXPECT_EQ(ch1[1].d1, 127);   // 125 + 2
    EXPECT_EQ(Channel(*s, 0x90, 10)[0].d1, 36);
    EXPECT_EQ(Channel(*s, 0x90, 11)[0].d1, 38);   // the song's SysEx makes 11 a drum part
    // Note-offs must be moved exactly like their note-ons, or the shifted note 127 would never be
    // ended.
    auto off = Channel(*s, 0x80, 1);
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(off[1].d1, 127);
}

TEST_F(SaveFixture, NotesOutOfRangeOnNoTransposeChannelsAreLeftOut) {
    // The channel's own transpose of 5 still applies with this flag set: 60 becomes 65, while 125
    // would become 130, above 127, and is dropped instead of clamped. The mixer choices count only
    // because keepSongValues is off.
    args.mixerChoices[1].noTranspose = true;
    args.mixerChoices[1].transpose = 5;
    args.keepSongValues = false;
    auto s = SaveAndReload(app, args);
    auto on = Channel(*s, 0x90, 1);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].d1, 65);
    EXPECT_EQ(Channel(*s, 0x80, 1).size(), 1u);   // the note-off of 125 went with it
}

TEST_F(SaveFixture, MixerChoicesWhenSongValuesAreNotKept) {
    int stops = 0;
    app.song.hooks.load->StopSong = [&] { ++stops; };
    ChannelSaveValues& ch1 = args.mixerChoices[1];
    ch1.program = 20;
    ch1.bankMsb = 8;
    ch1.bankLsb = 0;
    ch1.userVolumePercent = 50;
    // The offset is centred on 64, so 74 adds 10 and velocity 100 is written as 110.
    ch1.velocityOffset = 74;
    args.keepSongValues = false;
    args.drumEffectMode = 1;
    auto s = SaveAndReload(app, args);
    auto cc = Channel(*s, 0xB0, 1);
    // The song itself has only CC 7 on channel 1. The two bank controllers are added, with CC 0
    // before CC 32.
    ASSERT_EQ(cc.size(), 3u);
    EXPECT_EQ(cc[0].d1, 0);
    EXPECT_EQ(cc[0].d2, 8);
    EXPECT_EQ(cc[1].d1, 32);
    EXPECT_EQ(cc[1].d2, 0);
    EXPECT_EQ(cc[2].d2, 50);   // CC 7 at half the user volume
    EXPECT_EQ(Channel(*s, 0xC0, 1)[0].d1, 20);
    EXPECT_EQ(Channel(*s, 0x90, 1)[0].d2, 110);
    auto drums = Channel(*s, 0xB0, 10);
    // These are the song's CC 91 and CC 93, written as 0 instead of 80 in this drum effect mode.
    ASSERT_EQ(drums.size(), 2u);
    EXPECT_EQ(drums[0].d2, 0);
    EXPECT_EQ(drums[1].d2, 0);
    EXPECT_EQ(stops, 0);   // building bytes alone does not stop playback
}

TEST_F(SaveFixture, TextsChordsStartAndEnd) {
    args.writeChords = false;
    auto s = SaveAndReload(app, args);
    bool chord = false, lyric = false;
    for (auto& e : Events(*s)) {
        chord |= e.text == "%Am";
        lyric |= e.text == "la";
    }
    // Chord and syllable are the same kind of event on the same tick, so only the leading "%"
    // tells them apart.
    EXPECT_FALSE(chord);
    EXPECT_TRUE(lyric);

    args = SaveSongArgs::Identity();
    args.startAtFirstNote = true;
    s = SaveAndReload(app, args);
    EXPECT_EQ(Channel(*s, 0x90, 1)[0].time, 0);
    EXPECT_EQ(Channel(*s, 0xC0, 1)[0].time, 0);
    // Program and note now share time 0, so the times cannot show which comes first; the position
    // in the list does. A program change after the note would let it start with the wrong sound.
    int program = -1, note = -1, k = 0;
    for (auto& e : Events(*s)) {
        if (e.st == 0xC0 && program < 0) program = k;
        if (e.st == 0x90 && note < 0) note = k;
        ++k;
    }
    EXPECT_LT(program, note);   // the earlier program change stays before the note

    args = SaveSongArgs::Identity();
    args.secondsAtEnd = 10;
    s = SaveAndReload(app, args);
    // The pause counts from the last event before the end-of-track, here 1,200 ms, so the end is
    // at 11,200 ms.
    EXPECT_EQ(s->EvTime[s->EvCount], app.song.EvTime[app.song.EvCount - 1] + 10000);
}

TEST(SaveSingleTempo, KeepsTheTimingOfARealFile) {
    test::SongApp sa;
    LoadBytesForSave(sa.app, test::ReadFile(test::TestData("/midi/lindaamiga.mid")));
    SaveSongArgs a = SaveSongArgs::Identity();
    a.singleTempo = true;
    auto s = SaveAndReload(sa.app, a);
    int tempos = 0;
    for (int i = 1; i <= s->EvCount; ++i) tempos += s->EvStatus[i] == 0xFF && s->EvData1[i] == 0x51;
    EXPECT_EQ(tempos, 1);
    auto want = Events(sa.app.song), got = Events(*s);
    // The tempo events are taken out of both lists, as the source has many and the saved song one.
    // The rest must then pair up by index, with times within 1 ms because new ticks have to be
    // rounded.
    std::erase_if(want, [](const Ev& e) { return e.st == 0xFF && e.d1 == 0x51; });
    std::erase_if(got, [](const Ev& e) { return e.st == 0xFF && e.d1 == 0x51; });
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_LE(std::abs(got[i].time - want[i].time), 1) << i;
}

TEST_F(SaveFixture, MessagesOnSuccessAndFailure) {
    test::TempDir dir;
    args.quiet = false;
    ASSERT_TRUE(SaveSongAsMidi(app, dir / "ok.mid", args));
    ASSERT_EQ(sa.boxes->shown.size(), 1u);
    EXPECT_EQ(sa.boxes->shown[0].title, "OK");
    EXPECT_EQ(sa.boxes->shown[0].text, "File has been saved correctly");
    EXPECT_EQ(sa.boxes->shown[0].icon, MsgIcon::Information);
}

TEST_F(SaveFixture, ATargetThatCannotBeWrittenStaysAsItWas) {
    test::TempDir dir;
    std::string target = dir / "song.mid";
    test::WriteFile(target, "original");
    ::chmod(target.c_str(), 0644);
    ::chmod(dir.path.c_str(), 0555);
    {
        // Root ignores file modes, so the save runs under another identity and the read-only
        // folder really refuses it. The block ends that identity before the folder mode is
        // restored.
        test::FileAccessAsNobody nobody;  // root would write anyway
        ASSERT_TRUE(test::FileAccessAsNobody::Active());
        EXPECT_FALSE(SaveSongAsMidi(app, target, args));
    }
    ::chmod(dir.path.c_str(), 0700);
    EXPECT_EQ(test::ReadFile(target), "original");
    EXPECT_EQ(sa.boxes->shown.back().title, "Error!");
}

TEST_F(SaveFixture, SavingOverASongKeepsItsMode) {
    test::TempDir dir;
    std::string target = dir / "private.mid";
    test::WriteFile(target, "original");
    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(SaveSongAsMidi(app, target, args));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also carries. A song readable only by its
    // owner must not become readable by others through a save.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(test::ReadFile(target), "original");
}

TEST_F(SaveFixture, FailuresLeaveTheTargetAndNoTemporaryFile) {
    test::TempDir dir;
    std::string target = dir / "song.mid";
    test::WriteFile(target, "original");
    int stops = 0;
    app.song.hooks.load->StopSong = [&] { ++stops; };
    std::filesystem::create_directory(dir / "folder.mid");
    // The four targets are a folder, a file in a folder that does not exist, an empty path and a
    // system file that cannot be replaced.
    struct Case {
        std::string target;
    } cases[] = {{dir / "folder.mid"}, {dir / "missing/x.mid"}, {""}, {"/proc/version"}};
    for (const auto& c : cases) EXPECT_FALSE(SaveSongAsMidi(app, c.target, args)) << c.target;
    EXPECT_EQ(stops, 4);   // playback stops before every attempt
    EXPECT_EQ(test::ReadFile(target), "original");
    // Only song.mid may be counted: folder.mid is a directory, so a second regular file would be a
    // leftover from a failed save.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // Each failed save shows exactly one message, four in all.
    ASSERT_EQ(sa.boxes->shown.size(), 4u);
    for (const auto& b : sa.boxes->shown) {
        EXPECT_EQ(b.title, "Error!");
        EXPECT_EQ(b.text, "Error saving the file");
        EXPECT_EQ(b.icon, MsgIcon::Critical);
    }
}

}  // namespace song_save_test
}  // namespace zv
