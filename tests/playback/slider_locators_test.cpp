// The position slider's seek protocol and the two rows of locator buttons.

#include "core/app.h"
#include "playback/slider_locators.h"
#include "tests/editor/transport_peers_fake.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using transport_test::FakeTransportPeers;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SliderLocators : public ::testing::Test {
protected:
    SliderLocators() : p(std::make_shared<FakeTransportPeers>(app)) { app.controls.peers = p; }

    void MidiSongEndingAt(int lastEventMs) {
        app.play.SongKind = kKindMidi;
        app.song.EvCount = 3;
        app.song.EvTime[1] = 0;
        app.song.EvTime[2] = 1000;
        app.song.EvTime[3] = lastEventMs;
    }
    void SetLocator(int n, int ms) { app.song.SongLocators[static_cast<std::size_t>(n)].Position = ms; }

    App app;
    std::shared_ptr<FakeTransportPeers> p;
};

// ---- slider ---------------------------------------------------------------------

TEST_F(SliderLocators, SeekTargetIsThePerCentOfTheLengthRoundedDown) {
    struct Case {
        int value;
        std::int64_t length, target;
    };
    const Case cases[] = {
        {50, 200001, 100000}, {100, 200001, 200001}, {0, 200001, 0},   {33, 1000, 330},
        {1, 199, 1},          {50, 0, 0},            {100, 0, 0},      {99, 3, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SliderSeekTarget(c.value, c.length), c.target) << c.value << " of " << c.length;
}

TEST_F(SliderLocators, SliderSeeksByKind) {
    struct Case {
        int kind;
        int value;
        const char* seek;   // nullptr: no seek
    };
    const Case cases[] = {
        {kKindMidi, 50, "SeekToTick 100000,True"},
        {kKindMidi, 100, "SeekToTick 200001,True"},
        {kKindAudio, 50, "SeekAudio 90000,False"},
        {kKindVideo, 25, "SeekVideo 45000"},
        {kKindNone, 50, nullptr},
        {kKindSheet, 50, nullptr},
        {kKindYoutube, 50, nullptr},
    };
    MidiSongEndingAt(200001);
    app.media.AudioLengthMs = 180000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        app.play.SongKind = c.kind;
        p->slider = c.value;
        p->log.clear();
        app.controls.SliderSeekPending = true;
        SliderTime_Change(app);
        if (c.seek)
            EXPECT_THAT(p->log, ElementsAre(c.seek, "FocusPicture1"));
        else
            EXPECT_THAT(p->log, ElementsAre("FocusPicture1"));
        EXPECT_FALSE(app.controls.SliderSeekPending.load());
    }
}

TEST_F(SliderLocators, NoSeekWhileTheLogoShows) {
    MidiSongEndingAt(5000);
    p->logoVisible = true;
    p->slider = 40;
    app.controls.SliderSeekPending = true;
    SliderTime_Change(app);
    EXPECT_THAT(p->log, ElementsAre("FocusPicture1"));
    EXPECT_FALSE(app.controls.SliderSeekPending.load());
}

TEST_F(SliderLocators, ADragSeeksOnceAtTheReleaseAndTheDisplayTickWaitsForIt) {
    MidiSongEndingAt(10000);
    p->slider = 10;
    SliderTime_Press(app);
    for (int v = 11; v <= 30; ++v) {
        p->slider = v;                          // the performer moves the knob
        ShowSongPositionOnSlider(app, 12);      // the display tick keeps away
        ASSERT_EQ(p->slider, v);
    }
    EXPECT_THAT(p->With("Seek"), IsEmpty());
    CommitSliderSeek(app);                      // the release
    EXPECT_THAT(p->log, ElementsAre("SeekToTick 3000,True", "FocusPicture1"));
    EXPECT_FALSE(app.controls.SliderSeekPending.load());
    ShowSongPositionOnSlider(app, 31);
    EXPECT_EQ(p->slider, 31);
}

TEST_F(SliderLocators, CommitOnlyActsWhileASeekIsPending) {
    MidiSongEndingAt(10000);
    p->slider = 50;
    CommitSliderSeek(app);                      // the gestures timer, nothing pending
    EXPECT_THAT(p->log, IsEmpty());
    SliderTime_Press(app);
    CommitSliderSeek(app);
    CommitSliderSeek(app);                      // the second finds the flag clear
    EXPECT_THAT(p->log, ElementsAre("SeekToTick 5000,True", "FocusPicture1"));
}

TEST_F(SliderLocators, LosingTheFocusDropsThePendingSeek) {
    MidiSongEndingAt(10000);
    SliderTime_Press(app);
    SliderTime_LostFocus(app);
    EXPECT_FALSE(app.controls.SliderSeekPending.load());
    CommitSliderSeek(app);
    EXPECT_THAT(p->log, IsEmpty());
}

// ---- CmdLoc1 -----------------------------------------------------------------------

TEST_F(SliderLocators, LocatorButtonClicks) {
    struct Case {
        const char* name;
        int kind;
        int button;
        int position;                        // of locator 3
        std::vector<std::string> log;
        bool pending;
        int current;                         // CurrentLocator(0) afterwards
    };
    const Case cases[] = {
        {"left, MIDI", kKindMidi, 1, 12000, {"SeekToTick 12000,True", "ShowAllLocatorButtons", "FocusPicture1"}, false, 3},
        {"left, audio", kKindAudio, 1, 12000, {"SeekAudio 12000,False", "ShowAllLocatorButtons", "FocusPicture1"}, false, 3},
        {"left, video", kKindVideo, 1, 12000, {"SeekVideo 12000", "ShowAllLocatorButtons", "FocusPicture1"}, false, 3},
        {"left, text sheet", kKindSheet, 1, 12000, {"ShowAllLocatorButtons", "FocusPicture1"}, false, 0},
        {"right, MIDI", kKindMidi, 2, 12000, {"FocusPicture1"}, true, 0},
        {"right, audio", kKindAudio, 2, 12000, {"SeekAudio 12000,False", "ShowAllLocatorButtons", "FocusPicture1"}, false, 3},
        {"left, unset locator", kKindMidi, 1, 0, {"ShowAllLocatorButtons", "FocusPicture1"}, false, 0},
        {"left, negative position", kKindAudio, 1, -5, {"ShowAllLocatorButtons", "FocusPicture1"}, false, 0},
        {"middle button", kKindMidi, 4, 12000, {"FocusPicture1"}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.play.SongKind = c.kind;
        SetLocator(3, c.position);
        app.song.CurrentLocator = {0, 0};
        app.seq.LocatorJumpPending = false;
        app.seq.PendingLocator = 0;
        p->log.clear();
        CmdLoc1_MouseDown(app, 2, c.button);
        EXPECT_EQ(p->log, c.log);
        EXPECT_EQ(app.seq.LocatorJumpPending.load(), c.pending);
        EXPECT_EQ(app.seq.PendingLocator.load(), c.pending ? 3 : 0);
        EXPECT_EQ(app.song.CurrentLocator[0], c.current);
    }
}

// ---- CmdLoc2 -----------------------------------------------------------------------

TEST_F(SliderLocators, LoopButtonsChooseStartAndEnd) {
    struct Click {
        int index, button;
        int start, end;       // afterwards
        int paints;           // ShowLoopLocatorButtons calls of this click
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
    };
    const Case cases[] = {
        {"start set then cleared", {{3, 1, 4, 0, 1}, {3, 1, 0, 0, 2}}},
        {"end on the start clears both", {{4, 1, 5, 0, 1}, {4, 2, 0, 0, 2}}},
        {"start and end apart", {{1, 1, 2, 0, 1}, {6, 2, 2, 7, 1}, {1, 1, 0, 7, 1}, {6, 1, 0, 0, 2}}},
        {"end set then cleared", {{9, 2, 0, 10, 1}, {9, 2, 0, 0, 2}}},
        {"other codes only focus", {{2, 3, 0, 0, 0}, {2, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.song.LoopStartLocator = 0;
        app.song.LoopEndLocator = 0;
        for (const auto& k : c.clicks) {
            p->log.clear();
            CmdLoc2_MouseDown(app, k.index, k.button);
            EXPECT_EQ(app.song.LoopStartLocator, k.start);
            EXPECT_EQ(app.song.LoopEndLocator, k.end);
            EXPECT_EQ(p->With("ShowLoopLocatorButtons").size(), static_cast<std::size_t>(k.paints));
            EXPECT_EQ(p->log.back(), "FocusPicture1");
        }
    }
}

}  // namespace
}  // namespace zv
