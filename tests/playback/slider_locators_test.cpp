// The position slider's seek protocol and the two rows of locator buttons,
// with the real engines under them and a recording main window.

#include "core/app.h"
#include "media/media_state.h"
#include "playback/slider_locators.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/support/transport_rig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks how slider gestures and clicks on the two rows of locator buttons turn into seeks. Each
// test prepares a song and its kind, calls a handler and compares the logged seeks, the window's
// log and the focus count. A press raises SliderSeekPending; a change, a commit or the loss of
// focus lowers it, and while it is up the display tick leaves the knob alone. Buttons count from 0
// but the stored locators from 1, so button 2 is locator 3 and a stored 0 means none.
class SliderLocators : public test::TransportRig {
protected:
    void MidiSongEndingAt(int lastEventMs) {
        app.media.SongKind = kKindMidi;
        // The last event sets the length of the song that the slider's per cent refers to. It
        // should lie after 1000 ms to keep the events in time order.
        SetSong({{0, 0x90, 60, 100}, {1000, 0x80, 60, 0}, {lastEventMs, 0x90, 62, 0}});
    }
    void SetLocator(int n, int ms) { app.song.SongLocators[static_cast<std::size_t>(n)].Position = ms; }
};

// ---- slider ---------------------------------------------------------------------

TEST_F(SliderLocators, SeekTargetIsThePerCentOfTheLengthRoundedDown) {
    struct Case {
        int value;
        std::int64_t length, target;
    };
    // Fractions are dropped: 50 % of 200001 is 100000.5 and gives 100000, 1 % of 199 gives 1, and
    // 99 % of 3 is 2.97 and gives 2. A length of 0 gives 0 for any slider value.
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
        {kKindMidi, 50, "MIDI 100000"},
        {kKindMidi, 100, "MIDI 200001"},
        {kKindAudio, 50, "audio 90000"},
        {kKindVideo, 25, "video 45000"},
        {kKindNone, 50, nullptr},
        {kKindSheet, 50, nullptr},
        {kKindYoutube, 50, nullptr},
    };
    MidiSongEndingAt(200001);
    // Audio and video share this length: 50 % of 180000 is 90000 and 25 % is 45000. MIDI uses the
    // length of the song set above.
    app.media.AudioLengthMs = 180000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        app.media.SongKind = c.kind;
        w->slider = c.value;
        ClearSeeks();
        pw->focusCount = 0;
        // Raised by hand, to show that the handler lowers it and returns the focus even for kinds
        // that have nothing to seek.
        app.controls.SliderSeekPending = true;
        SliderTime_Change(app);
        if (c.seek)
            EXPECT_THAT(Seeks(), ElementsAre(c.seek));
        else
            EXPECT_THAT(Seeks(), IsEmpty());
        EXPECT_EQ(pw->focusCount, 1);
        EXPECT_FALSE(app.controls.SliderSeekPending.load());
    }
}

TEST_F(SliderLocators, NoSeekWhileTheLogoShows) {
    MidiSongEndingAt(5000);
    // The logo stops the seek but not the tidying up. If the flag stayed up, the display tick
    // would go on keeping off the slider.
    pw->logoVisible = true;
    w->slider = 40;
    app.controls.SliderSeekPending = true;
    SliderTime_Change(app);
    EXPECT_THAT(Seeks(), IsEmpty());
    EXPECT_EQ(pw->focusCount, 1);
    EXPECT_FALSE(app.controls.SliderSeekPending.load());
}

TEST_F(SliderLocators, ADragSeeksOnceAtTheReleaseAndTheDisplayTickWaitsForIt) {
    MidiSongEndingAt(10000);
    pw->logoVisible = false;
    w->slider = 10;
    SliderTime_Press(app);
    // Twenty moves of the knob, and none of them may seek. Only the value at the release counts:
    // 30 % of 10000 ms is 3000.
    for (int v = 11; v <= 30; ++v) {
        w->slider = v;                          // the performer moves the knob
        ShowSongPositionOnSlider(app, 12);      // the display tick keeps away
        ASSERT_EQ(w->slider, v);
    }
    EXPECT_THAT(Seeks(), IsEmpty());
    CommitSliderSeek(app);                      // the release
    EXPECT_THAT(Seeks(), ElementsAre("MIDI 3000"));
    EXPECT_EQ(pw->focusCount, 1);
    EXPECT_FALSE(app.controls.SliderSeekPending.load());
    // The flag is down again, so the tick may write to the slider once more.
    ShowSongPositionOnSlider(app, 31);
    EXPECT_EQ(w->slider, 31);
}

TEST_F(SliderLocators, CommitOnlyActsWhileASeekIsPending) {
    MidiSongEndingAt(10000);
    pw->logoVisible = false;
    w->slider = 50;
    CommitSliderSeek(app);                      // the gestures timer, nothing pending
    EXPECT_THAT(Seeks(), IsEmpty());
    EXPECT_EQ(pw->focusCount, 0);
    SliderTime_Press(app);
    CommitSliderSeek(app);
    EXPECT_THAT(Seeks(), ElementsAre("MIDI 5000"));
    ClearSeeks();
    CommitSliderSeek(app);                      // the second finds the flag clear
    EXPECT_THAT(Seeks(), IsEmpty());
    // One focus call over all the commits in this test: those without a pending seek leave the
    // focus where it is.
    EXPECT_EQ(pw->focusCount, 1);
}

TEST_F(SliderLocators, LosingTheFocusDropsThePendingSeek) {
    MidiSongEndingAt(10000);
    SliderTime_Press(app);
    // Lowering the flag is the whole cancellation, as the commit that follows then finds nothing
    // to do.
    SliderTime_LostFocus(app);
    EXPECT_FALSE(app.controls.SliderSeekPending.load());
    CommitSliderSeek(app);
    EXPECT_THAT(Seeks(), IsEmpty());
    EXPECT_EQ(pw->focusCount, 0);
}

// ---- CmdLoc1 -----------------------------------------------------------------------

TEST_F(SliderLocators, LocatorButtonClicks) {
    struct Case {
        const char* name;
        int kind;
        int button;
        int position;                        // of locator 3
        std::vector<std::string> seeks;
        bool buttonsShown;                   // the row made whole again
        bool pending;
        int current;                         // CurrentLocator(0) afterwards
    };
    // A right click on a MIDI song does not seek at once: it stores locator 3 in PendingLocator,
    // raises LocatorJumpPending and leaves the current locator alone. On audio the same click
    // jumps straight away. A position of 0 or less counts as unset and causes no seek, though the
    // row is still made whole.
    const Case cases[] = {
        {"left, MIDI", kKindMidi, 1, 12000, {"MIDI 12000"}, true, false, 3},
        {"left, audio", kKindAudio, 1, 12000, {"audio 12000"}, true, false, 3},
        {"left, video", kKindVideo, 1, 12000, {"video 12000"}, true, false, 3},
        {"left, text sheet", kKindSheet, 1, 12000, {}, true, false, 0},
        {"right, MIDI", kKindMidi, 2, 12000, {}, false, true, 0},
        {"right, audio", kKindAudio, 2, 12000, {"audio 12000"}, true, false, 3},
        {"left, unset locator", kKindMidi, 1, 0, {}, true, false, 0},
        {"left, negative position", kKindAudio, 1, -5, {}, true, false, 0},
        {"middle button", kKindMidi, 4, 12000, {}, false, false, 0},
    };
    // The song runs for 60 seconds, so the position of 12000 lies well inside it.
    SetSong({{0, 0x90, 60, 100}, {60000, 0x80, 60, 0}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.media.SongKind = c.kind;
        SetLocator(3, c.position);
        app.song.CurrentLocator = {0, 0};
        app.seq.LocatorJumpPending = false;
        app.seq.PendingLocator = 0;
        ClearSeeks();
        w->ClearLog();
        pw->focusCount = 0;
        CmdLoc1_MouseDown(app, 2, c.button);
        EXPECT_EQ(Seeks(), c.seeks);
        EXPECT_EQ(w->Log(), c.buttonsShown ? std::vector<std::string>{"ShowAllLocatorButtons"} : std::vector<std::string>{});
        EXPECT_EQ(pw->focusCount, 1);
        EXPECT_EQ(app.seq.LocatorJumpPending.load(), c.pending);
        EXPECT_EQ(app.seq.PendingLocator.load(), c.pending ? 3 : 0);
        EXPECT_EQ(app.song.CurrentLocator[0], c.current);
    }
}

// ---- CmdLoc2 -----------------------------------------------------------------------

TEST_F(SliderLocators, LoopButtonsChooseStartAndEnd) {
    // The row is drawn from the pair as it stands after the click; choosing
    // one locator for both roles draws the pair that clears both, then the
    // cleared pair.
    struct Click {
        int index, button;
        int start, end;                     // afterwards
        std::vector<std::string> paints;    // the pairs the row was drawn with
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
    };
    const auto paint = [](int s, int e) {
        return "ShowLoopLocatorButtons S" + std::to_string(s) + " E" + std::to_string(e);
    };
    // A click stores its locator, or 0 if that role already had it, and the row is drawn. If start
    // and end are then equal, both are cleared and the row is drawn again. Button 4 as start gives
    // 5 and 0; as end it gives 5 and 5, then 0 and 0. Taking back a lone start also leaves an
    // equal pair, 0 and 0, which is why that is drawn twice.
    const Case cases[] = {
        {"start set then cleared", {{3, 1, 4, 0, {paint(4, 0)}}, {3, 1, 0, 0, {paint(0, 0), paint(0, 0)}}}},
        {"end on the start clears both", {{4, 1, 5, 0, {paint(5, 0)}}, {4, 2, 0, 0, {paint(5, 5), paint(0, 0)}}}},
        {"start and end apart",
         {{1, 1, 2, 0, {paint(2, 0)}}, {6, 2, 2, 7, {paint(2, 7)}}, {1, 1, 0, 7, {paint(0, 7)}},
          {6, 1, 0, 0, {paint(7, 7), paint(0, 0)}}}},
        {"end set then cleared", {{9, 2, 0, 10, {paint(0, 10)}}, {9, 2, 0, 0, {paint(0, 0), paint(0, 0)}}}},
        {"other codes only focus", {{2, 3, 0, 0, {}}, {2, 0, 0, 0, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case but not for each click, since the clicks of a case build on one
        // another.
        app.song.LoopStartLocator = 0;
        app.song.LoopEndLocator = 0;
        for (const auto& k : c.clicks) {
            w->ClearLog();
            pw->focusCount = 0;
            CmdLoc2_MouseDown(app, k.index, k.button);
            EXPECT_EQ(app.song.LoopStartLocator, k.start);
            EXPECT_EQ(app.song.LoopEndLocator, k.end);
            EXPECT_EQ(w->Log(), k.paints);
            EXPECT_EQ(pw->focusCount, 1);
        }
    }
}

}  // namespace
}  // namespace zv
