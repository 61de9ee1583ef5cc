// The main window's toggles: the record button's file name and panels, the
// drum-group mutes and the second-track mute.

#include "shell/layout.h"
#include "shell/shell_state.h"
#include "shell/toggles.h"
#include "media/media_state.h"
#include "platform/audio/audio_player.h"
#include "tests/sequencer/seq_fixture.h"

#include <QTemporaryDir>

namespace zv::test {
namespace toggles {

TEST(RecordingName, TheTitleBecomesAPlainNameInsideTheFolder) {
    const std::string e120(120, 'x');
    std::string accents;
    // 130 letters of two bytes are 260 bytes. The limit counts characters, so 120 of them, or 240
    // bytes, have to remain; a cut at 120 bytes would keep only 60.
    for (int i = 0; i < 130; ++i) accents += "\xC3\xA8";  // "è", two bytes each
    // Unfit characters turn into "_" and dots and spaces at the ends are dropped, so "../x/y:z"
    // first gives ".._x_y_z" and then "_x_y_z". If nothing is left the name is "Recording". In the
    // last case the cut at 120 leaves a space at the end, which has to go as well.
    struct Case {
        std::string title, name;
    } cases[] = {
        {"../x/y:z", "_x_y_z"},
        {"a\\b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"tab\there\r\n", "tab_here__"},
        {"  .Song.  ", "Song"},
        {"..", "Recording"},
        {"", "Recording"},
        {" . . ", "Recording"},
        {std::string(200, 'x'), e120},
        {accents, accents.substr(0, 240)},           // 120 characters, none split
        {std::string(119, 'x') + " .y", std::string(119, 'x')},  // cut, then trimmed again
    };
    for (const Case& c : cases) EXPECT_EQ(RecordingTitleName(c.title), c.name) << c.title;
}

TEST(RecordingName, ThePathLiesInTheExportFolderWhichIsCreated) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    // The titles try to climb out of the folder, to name an absolute path, or to go up midway.
    // Each must end as a single file name, so the parent stays the export folder.
    for (const char* title : {"../x/y:z", "../../etc/passwd", "/abs", "a/../../b"}) {
        const std::filesystem::path p = RecordFilePath(folder, title);
        EXPECT_EQ(p.parent_path(), folder / "EXPORTED SONGS") << title;
        EXPECT_EQ(p.extension(), ".wav");
        // Asking for the path also creates the folder, so the recorder can open the file without
        // preparing anything.
        EXPECT_TRUE(std::filesystem::is_directory(folder / "EXPORTED SONGS"));
    }
    EXPECT_EQ(RecordFilePath(folder, "../x/y:z"), folder / "EXPORTED SONGS" / "_x_y_z.wav");
}

TEST(RecordButton, HidesThePanelsDisablesTheControlsNamesTheFileThenStops) {
    App app;
    QTemporaryDir dir;
    app.core.paths.ProgramFolder = dir.path().toStdString();
    Controls c = DesignControls();
    std::vector<std::string> steps;
    // Both callbacks write to one list, so the list gives their order too: the file name has to be
    // handed over before the song is stopped.
    RecordSteps rs;
    rs.recordFileName = [&](const std::filesystem::path& p) { steps.push_back("file " + p.filename().string()); };
    rs.stopSong = [&] { steps.push_back("stop"); };
    VbkRecClick(app, c, "../x/y:z", rs);
    for (const char* p : {"FrameMixer", "FrameTablet", "FrameList", "SamplePlayer1", "PreAscolto1"})
        EXPECT_FALSE(c.at(p).visible) << p;
    for (const char* p : {"ImageTablet", "FrameBottom", "FrameStatus"}) EXPECT_FALSE(c.at(p).enabled) << p;
    // Only the last part of the path is recorded, because the temporary folder is a different one
    // on each run.
    EXPECT_EQ(steps, (std::vector<std::string>{"file _x_y_z.wav", "stop"}));
}

TEST(DrumGroups, EachToggleFlipsItsOwnGroupsOneByOne) {
    App app;
    // On and off are mixed so that a toggle which set its groups all alike could not pass for one
    // that flips each.
    const std::array<int, 8> start = {1, 0, 1, 1, 0, 1, 0, 1};
    for (int g = 0; g < 8; ++g) app.seq.DrumGroupOn[g] = static_cast<std::uint8_t>(start[g]);
    // Copies the groups into plain ints, so whole states can be compared at once and a failure
    // prints them.
    auto groups = [&] {
        std::array<int, 8> a{};
        for (int g = 0; g < 8; ++g) a[g] = app.seq.DrumGroupOn[g];
        return a;
    };
    ToggleDrumMuteGroupA(app);
    // Group A flips the first five, 1 0 1 1 0 to 0 1 0 0 1, and leaves the last three alone. A
    // second call therefore brings the start back.
    EXPECT_EQ(groups(), (std::array<int, 8>{0, 1, 0, 0, 1, 1, 0, 1}));
    ToggleDrumMuteGroupA(app);
    EXPECT_EQ(groups(), start);
    ToggleDrumMuteGroupB(app);
    // Group B flips the other three, 1 0 1 to 0 1 0, so A and B share no entry.
    EXPECT_EQ(groups(), (std::array<int, 8>{1, 0, 1, 1, 0, 0, 1, 0}));
}

class SecondTrack : public SeqTest {
protected:
    Controls c = DesignControls();
    void SetUp() override {
        Build(1);
        // With all channel volumes at 100, the value sent for a channel equals the master volume,
        // which keeps the expected messages simple.
        for (int ch = 1; ch <= 16; ++ch) {
            s.ChannelPort[ch] = 0;
            s.ChVolume[ch] = 100;
            s.ChUserVolume[ch] = 100;
        }
    }
    int Slider() { return c.at("Slider2ndTrk").value; }
};

TEST_F(SecondTrack, AnAudioTrackMutesOnPlayer17AndComesBackToItsVolume) {
    s.peers.SecondTrackIsAudio = true;
    app.media.SecondAudioVolume = 80;
    c.at("Slider2ndTrk").value = 80;
    ToggleSecondAudioTrack(app, c);
    // Muted means 0 at the player but 1 on the slider and in the stored volume. That 1 is the mark
    // by which the next toggle knows to restore.
    EXPECT_EQ(app.media.OwnVolume[platform::kSlotSecondTrack], 0);
    EXPECT_EQ(Slider(), 1);
    EXPECT_EQ(app.media.SecondAudioVolume, 1);
    ToggleSecondAudioTrack(app, c);
    EXPECT_EQ(app.media.OwnVolume[platform::kSlotSecondTrack], 80);
    EXPECT_EQ(Slider(), 80);
    EXPECT_EQ(app.media.SecondAudioVolume, 80);
    // An audio track is handled by its player alone, so no MIDI message may go out.
    EXPECT_TRUE(Msgs().empty());
}

TEST_F(SecondTrack, AMidiTrackMutesThroughTheMasterVolumeOnEveryChannel) {
    s.peers.SecondTrackIsMidi = true;
    app.media.SecondMidiVolume = 70;
    app.core.opt.MidiVol = 70;
    s.MidiMasterVolume = 70;
    c.at("Slider2ndTrk").value = 70;
    ToggleSecondAudioTrack(app, c);
    std::vector<std::string> want;
    // A mute sends controller 7, the channel volume, on all sixteen channels, with status bytes
    // from B0 to BF. The value is 1 because the master of 1 scales a volume of 100.
    for (int ch = 0; ch < 16; ++ch)
        want.push_back(platform::MidiRecorder::Hex(std::vector<std::uint8_t>{std::uint8_t(0xB0 + ch), 7, 1}.data(), 3));
    EXPECT_EQ(Msgs(), want);
    EXPECT_EQ(s.MidiMasterVolume, 1);
    EXPECT_EQ(app.core.opt.MidiVol, 1);
    EXPECT_EQ(app.media.SecondMidiVolume, 1);
    EXPECT_EQ(Slider(), 1);

    // The recorder is emptied so that the sixteen messages counted below belong to the second
    // toggle alone.
    rec.clear();
    ToggleSecondAudioTrack(app, c);
    EXPECT_EQ(s.MidiMasterVolume, 70);
    EXPECT_EQ(app.core.opt.MidiVol, 70);
    EXPECT_EQ(app.media.SecondMidiVolume, 70);
    EXPECT_EQ(Slider(), 70);
    EXPECT_EQ(Msgs().size(), 16u);
    // Hex 46 is 70, the volume from before the mute.
    EXPECT_EQ(Msgs()[0], "B0 07 46");
}

TEST_F(SecondTrack, AHandSetSliderCountsAsMutedAndNothingSavedGivesFullVolume) {
    s.peers.SecondTrackIsAudio = true;
    app.media.SecondAudioVolume = 40;
    // The slider is put to 1 without a toggle, so no earlier volume was saved. The toggle takes
    // this for a mute and goes to 100; the stored 40 is not used.
    c.at("Slider2ndTrk").value = 1;
    ToggleSecondAudioTrack(app, c);
    EXPECT_EQ(app.media.SecondAudioVolume, 100);
    EXPECT_EQ(app.media.OwnVolume[platform::kSlotSecondTrack], 100);
    EXPECT_EQ(Slider(), 100);
}

TEST_F(SecondTrack, ASongWithoutASecondTrackIgnoresTheToggle) {
    c.at("Slider2ndTrk").value = 80;
    app.media.SecondAudioVolume = 80;
    ToggleSecondAudioTrack(app, c);
    EXPECT_EQ(Slider(), 80);
    EXPECT_EQ(app.media.SecondAudioVolume, 80);
    // Neither kind of second track is set, so the toggle must not even save a volume: -1 is the
    // state with nothing saved.
    EXPECT_EQ(app.shell.menus.SavedSecondTrackVolume, -1);
    EXPECT_TRUE(Msgs().empty());
}

}  // namespace toggles
}  // namespace zv::test
