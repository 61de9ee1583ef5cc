// The running program end to end, as a performer uses it: which device the
// notes go to, a second song starting clean after a first that changed
// programs, key and drum channel, the CD+G picture following a rewind and a
// locator jump, the transport buttons on an MP3, and the karaoke monitor
// singing the first row on time.

#include "tests/e2e/harness.h"
#include "song/song_model.h"

#include "karaoke/karaoke_state.h"
#include "karaoke/ui/kar_monitor.h"
#include "media/cdg/cdg.h"
#include "platform/midifile/midi_file.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"
#include "tests/video/cdg_writer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wroad {

// ---- small songs written by the test ---------------------------------------------

constexpr int kTpq = 480;  // ticks per quarter; the songs run at 120 bpm, 500 ms a quarter

struct SongWriter {
    std::vector<platform::SmfWriteEvent> events;

    SongWriter() {
        // 120 bpm, so 1 ms of song is ~1 tick of 0.96.
        events.push_back({0, 0xFF, 0x51, 0, std::string("\x07\xA1\x20", 3)});
    }
    void Note(int64_t tick, int channel, int key, int length = kTpq / 4) {
        events.push_back({tick, static_cast<uint8_t>(0x90 + channel - 1), static_cast<uint8_t>(key), 100, {}});
        events.push_back({tick + length, static_cast<uint8_t>(0x80 + channel - 1), static_cast<uint8_t>(key), 0, {}});
    }
    void Program(int64_t tick, int channel, int program) {
        events.push_back({tick, static_cast<uint8_t>(0xC0 + channel - 1), static_cast<uint8_t>(program), 0, {}});
    }
    // SysEx bytes after the F0, ending in F7.
    void SysEx(int64_t tick, const std::string& bytes) { events.push_back({tick, 0xF0, 0, 0, bytes}); }
    void Marker(int64_t tick, const std::string& name) { events.push_back({tick, 0xFF, 0x06, 0, name}); }
    std::string Save(const std::string& path) {
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.tick < b.tick; });
        std::ofstream(path, std::ios::binary) << platform::WriteSmf(kTpq, {events});
        return path;
    }
};

// The drum-part message that makes channel 11 a rhythm part (GS).
const std::string kDrumPartCh11("\x41\x10\x42\x12\x40\x1A\x15\x02\x0F\xF7", 10);

struct Played {
    int dev;
    int status;
    int key;
    int64_t tNs;
};

std::vector<Played> NotesSince(const Harness& h, int64_t fromNs) {
    std::vector<Played> out;
    for (const auto& n : h.NotesOn())
        if (n.tNs >= fromNs) out.push_back({n.dev, n.status, n.key, n.tNs});
    return out;
}

// The note-ons of the loaded song's table, as (status, key), in order.
std::vector<std::pair<int, int>> SongNotes(const SongModel& m) {
    std::vector<std::pair<int, int>> out;
    for (int i = 1; i <= m.EvCount; ++i)
        if ((m.EvStatus[i] & 0xF0) == 0x90 && m.EvData2[i] > 0) out.push_back({m.EvStatus[i], m.EvData1[i]});
    return out;
}

// Runs until every note of the loaded song reached the port after `fromNs`.
bool PlayOut(Harness& h, int64_t fromNs) {
    const size_t want = SongNotes(h.app().song).size();
    const int endMs = h.app().song.EvTime[h.app().song.EvCount];
    return h.RunUntil([&] { return NotesSince(h, fromNs).size() >= want; }, endMs + 8000);
}

// ---- the chosen device and the channel map ---------------------------------------

// A second of notes on channels 1, 3 and 10.
std::string WriteThreeChannelSong(const std::string& folder) {
    SongWriter w;
    for (int i = 0; i < 6; ++i) {
        w.Note(i * kTpq / 2, 1, 60 + i);
        w.Note(i * kTpq / 2, 3, 48 + i);
        w.Note(i * kTpq / 2, 10, i % 2 ? 42 : 36);
    }
    return w.Save(folder + "/three.mid");
}

TEST(MidiDevices, TheMainPortOfTheOptionsTakesEveryNoteAndTheChannelMapMovesOneChannel) {
    struct Case {
        const char* name;
        bool channelMap;  // channel 3 on device 0 through mdevices.ini
    } cases[] = {{"main port only", false}, {"channel 3 moved", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir songs;
        HarnessOptions o;
        o.args = {WriteThreeChannelSong(songs.path().toStdString())};
        o.recorders = 2;
        o.options = [&](Settings& s) {
            s.DefaultPort = 1;
            s.AllowMultiMidiOut = c.channelMap;
        };
        if (c.channelMap)
            o.prepareFolder = [](const std::string& folder) {
                std::ofstream f(folder + "/mdevices.ini", std::ios::binary);
                for (int ch = 1; ch <= 16; ++ch) f << (ch == 3 ? 0 : 1) << "\r\n";
            };
        Harness h(o);
        ASSERT_EQ(h.app().seq.MidiOutCount.load(), 2);
        ASSERT_GT(h.app().song.EvCount, 0) << "the song did not load";
        ASSERT_TRUE(PlayOut(h, 0)) << NotesSince(h, 0).size() << " notes reached the devices";
        const auto notes = NotesSince(h, 0);
        ASSERT_EQ(notes.size(), SongNotes(h.app().song).size());
        int moved = 0;
        for (const auto& n : notes) {
            const bool channel3 = (n.status & 0x0F) == 2;
            const int want = c.channelMap && channel3 ? 0 : 1;
            EXPECT_EQ(n.dev, want) << std::hex << "note " << n.status << " " << n.key;
            moved += n.dev == 0;
        }
        EXPECT_EQ(moved, c.channelMap ? 6 : 0);
        // Each device gets a reset as it opens; after that, system messages
        // (the reset before the song) go to the main port only.
        std::vector<bool> openReset(2, false);
        int songSysEx = 0;
        for (const auto& e : h.midi().entries()) {
            if (e.kind != platform::MidiRecorder::Kind::SysEx) continue;
            if (e.dev >= 0 && e.dev < 2 && !openReset[static_cast<size_t>(e.dev)]) {
                openReset[static_cast<size_t>(e.dev)] = true;
                continue;
            }
            const auto bytes = h.midi().bytesOf(e);
            EXPECT_EQ(e.dev, 1) << platform::MidiRecorder::Hex(bytes.data(), bytes.size()) << " went to device "
                                << e.dev;
            ++songSysEx;
        }
        EXPECT_GT(songSysEx, 0) << "no reset before the song";
    }
}

// ---- a clean start for the next song ---------------------------------------------

bool IsProgramChange(const std::vector<uint8_t>& b) { return !b.empty() && (b[0] & 0xF0) == 0xC0; }

TEST(NextSong, StartsWithTheDefaultsWhateverTheSongBeforeChanged) {
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    // Song A: programs on channels 1, 2 and 11, channel 11 made a drum part.
    SongWriter a;
    a.SysEx(0, kDrumPartCh11);
    a.Program(0, 1, 40);
    a.Program(0, 2, 20);
    a.Program(0, 11, 25);
    for (int i = 0; i < 40; ++i) {
        const int64_t t = kTpq / 2 + i * kTpq / 2;
        a.Note(t, 1, 60 + i % 5);
        a.Note(t, 2, 50 + i % 5);
        a.Note(t, 11, 38);
        a.Note(t, 10, 36);
    }
    const std::string songA = a.Save(folder + "/a.mid");
    // Song B: the same channels, none of that.
    SongWriter b;
    for (int i = 0; i < 12; ++i) {
        const int64_t t = kTpq / 2 + i * kTpq / 2;
        b.Note(t, 1, 62 + i % 5);
        b.Note(t, 2, 52 + i % 5);
        b.Note(t, 11, 40);
        b.Note(t, 10, 38);
    }
    const std::string songB = b.Save(folder + "/b.mid");

    HarnessOptions o;
    o.args = {songA};
    Harness h(o);
    App& app = h.app();
    ASSERT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= 4; }, 8000)) << "song A does not play";
    auto* keyLabel = qobject_cast<QLabel*>(h.Control("labelTonalita"));
    ASSERT_NE(keyLabel, nullptr);

    // A plays two semitones up: its melodic channels move, its drum parts do not.
    h.Click("ButtonToneP");
    h.Click("ButtonToneP");
    ASSERT_EQ(app.seq.SongTranspose.load(), 2);
    const int64_t keyed = Harness::NowNs();
    ASSERT_TRUE(h.RunUntil([&] { return NotesSince(h, keyed).size() >= 8; }, 5000));
    for (const auto& n : NotesSince(h, keyed)) {
        const int ch = (n.status & 0x0F) + 1;
        if (ch == 1) {
            EXPECT_GE(n.key, 62);
        } else if (ch == 11) {
            EXPECT_EQ(n.key, 38) << "the drum part of channel 11 was transposed";
        } else if (ch == 10) {
            EXPECT_EQ(n.key, 36);
        }
    }
    const auto& msgs = h.midi().entries();
    bool sawProgram = false;
    for (const auto& e : msgs) sawProgram = sawProgram || IsProgramChange(h.midi().bytesOf(e));
    ASSERT_TRUE(sawProgram) << "song A's programs never reached the port";

    // B dropped on the window while A plays.
    const size_t entriesBeforeB = h.midi().entries().size();
    const int64_t dropped = Harness::NowNs();
    h.Drop({songB});
    ASSERT_EQ(app.play.CurrentSong.File, songB);
    EXPECT_EQ(keyLabel->text().toStdString(), "0");
    ASSERT_TRUE(PlayOut(h, dropped)) << "song B did not play out";

    // B's notes are its own, key for key, channel for channel.
    const auto written = SongNotes(app.song);
    const auto played = NotesSince(h, dropped);
    ASSERT_EQ(played.size(), written.size());
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ(std::make_pair(played[i].status, played[i].key), written[i]) << "note " << i;

    // On the port from B's load: the reset that puts the module back to its
    // defaults (drums on channel 10 only, the first program everywhere) comes
    // before B's first note, and nothing of A follows it.
    const int64_t firstB = played.front().tNs;
    bool reset = false;
    const auto entries = h.midi().entries();
    for (size_t i = entriesBeforeB; i < entries.size(); ++i) {
        const auto& e = entries[i];
        const std::vector<uint8_t> bytes = h.midi().bytesOf(e);
        const std::string hex = platform::MidiRecorder::Hex(bytes.data(), bytes.size());
        if (e.kind == platform::MidiRecorder::Kind::SysEx) {
            EXPECT_NE(std::string(bytes.begin() + 1, bytes.end()), kDrumPartCh11) << "A's drum part was sent again";
            if (hex == "F0 41 10 42 12 40 00 7F 00 41 F7" && e.tNs <= firstB) reset = true;
        }
        EXPECT_FALSE(IsProgramChange(bytes)) << "program change " << hex << " in song B";
    }
    EXPECT_TRUE(reset) << "no reset reached the port before song B";

    // And B treats channel 11 as the melodic channel it is: a key change
    // moves it with channel 1, while channel 10 keeps its drums.
    h.Click("vbkPlay");
    ASSERT_TRUE(h.RunUntil([&] { return app.seq.ClockRunning.load(); }, 3000));
    h.Click("ButtonToneP");
    const int64_t keyedB = Harness::NowNs();
    ASSERT_TRUE(h.RunUntil([&] { return NotesSince(h, keyedB).size() >= 8; }, 5000));
    for (const auto& n : NotesSince(h, keyedB)) {
        const int ch = (n.status & 0x0F) + 1;
        if (ch == 11) {
            EXPECT_EQ(n.key, 41) << "channel 11 is still kept as a drum part";
        } else if (ch == 10) {
            EXPECT_EQ(n.key, 38);
        }
    }
}

// ---- the CD+G picture after a rewind and a locator jump ------------------------

// Packets run at 300 a second: a red tile at 0.1 s and a green one at 2 s.
constexpr int kRedPacket = 30, kGreenPacket = 600;
constexpr int64_t kRedMs = kRedPacket * 10 / 3, kGreenMs = kGreenPacket * 10 / 3;

void WriteCdg(const std::string& path) {
    test::CdgWriter w;
    w.MemoryPreset(0);
    w.LoadColours(0, {0x000, 0xF00, 0x0F0, 0x00F, 0xFFF, 0x888, 0x444, 0xFF0});
    while (w.Count() < kRedPacket) w.Nop();
    w.Solid(1, 5, 10);
    while (w.Count() < kGreenPacket) w.Nop();
    w.Solid(2, 8, 20);
    while (w.Count() < kGreenPacket + 3000) w.Nop();
    w.Save(path);
}

// A pixel that the picture changes at `ms`.
QPoint ChangedAt(const App& app, const std::string& cdg, int64_t ms) {
    const QImage before = CdgDecoderFrame(app, cdg, ms - 10), after = CdgDecoderFrame(app, cdg, ms + 20);
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) return {x, y};
    return {-1, -1};
}

// Whether the window shows the decoder's frame for the song's position now
// (within one display tick and the CD+G offset); says what differs if not.
::testing::AssertionResult ShowsTheFrameOfThePosition(Harness& h, const std::string& cdg) {
    auto* label = qobject_cast<QLabel*>(h.Control("ImageCDG"));
    if (!label) return ::testing::AssertionFailure() << "no ImageCDG";
    const App& app = h.app();
    const double songMs = app.seq.SongPos.load() - app.core.opt.CdgOffset;
    const int64_t decoded = app.video.cdg.CdgClockMs;
    const int tickMs = std::max(50, app.kar.tick.TimerLedIntervalMs);
    if (std::abs(songMs - static_cast<double>(decoded)) > tickMs + 60)
        return ::testing::AssertionFailure() << "the picture is decoded to " << decoded << " ms, the song is at "
                                             << songMs << " ms";
    const QImage shown = ShownPicture(label), want = CdgDecoderFrame(app, cdg, decoded);
    if (shown.size() != want.size()) return ::testing::AssertionFailure() << "the picture has another size";
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (shown.pixel(x, y) != want.pixel(x, y)) {
                SaveArtifact(shown, "wroad_cdg_shown");
                SaveArtifact(want, "wroad_cdg_decoder");
                return ::testing::AssertionFailure() << "first difference at " << x << "," << y << " (decoded to "
                                                     << decoded << " ms)";
            }
    return ::testing::AssertionSuccess();
}

void PressWith(QWidget* w, Qt::MouseButton button) {
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, local, w->mapToGlobal(local), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

TEST(CdgOnScreen, AfterARewindAndALocatorJumpThePictureIsTheFrameOfTheNewPosition) {
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    // Six seconds of notes, a marker (locator 1) at 0.25 s.
    SongWriter w;
    w.Marker(kTpq / 2, "start");
    for (int i = 0; i < 24; ++i) w.Note(i * kTpq / 2, 1, 60 + i % 7);
    const std::string song = w.Save(folder + "/picture.mid");
    const std::string cdg = folder + "/picture.cdg";
    WriteCdg(cdg);

    HarnessOptions o;
    o.args = {song};
    Harness h(o);
    App& app = h.app();
    ASSERT_TRUE(app.seq.peers.CdgPresent.load()) << "the .cdg beside the song was not seen";
    ASSERT_GT(app.song.SongLocators[1].Position.load(), 0) << "the marker gave no locator";
    auto* label = qobject_cast<QLabel*>(h.Control("ImageCDG"));
    ASSERT_NE(label, nullptr);
    const QPoint red = ChangedAt(app, cdg, kRedMs), green = ChangedAt(app, cdg, kGreenMs);
    ASSERT_GE(red.x(), 0);
    ASSERT_GE(green.x(), 0);
    const QRgb black = qRgb(0, 0, 0);

    // Played past both tiles.
    auto greenShown = [&] {
        const QImage img = ShownPicture(label);
        return !img.isNull() && img.rect().contains(green) && img.pixel(green) != black;
    };
    ASSERT_TRUE(h.RunUntil(greenShown, 12000)) << "the second tile never showed";
    ASSERT_TRUE(h.RunUntil([&] { return app.seq.SongPos.load() >= kGreenMs + 300; }, 5000));

    struct Step {
        const char* what;
        std::function<void()> act;  // from past the green tile back before it
    } steps[] = {
        // Four beats (2 s) back: between the tiles.
        {"rewind", [&] { h.Click("vbkRw"); }},
        {"locator 1 clicked", [&] {
             ASSERT_TRUE(h.RunUntil(greenShown, 6000));
             ASSERT_TRUE(h.RunUntil([&] { return app.seq.SongPos.load() >= kGreenMs + 300; }, 5000));
             PressWith(h.Control("CmdLoc1"), Qt::LeftButton);
         }},
        {"locator 1 at the next bar line (right click)", [&] {
             ASSERT_TRUE(h.RunUntil(greenShown, 6000));
             ASSERT_TRUE(h.RunUntil([&] { return app.seq.SongPos.load() >= kGreenMs + 300; }, 5000));
             PressWith(h.Control("CmdLoc1"), Qt::RightButton);
             ASSERT_TRUE(h.RunUntil([&] { return app.seq.SongPos.load() < kGreenMs; }, 4000)) << "no jump";
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_LT(app.seq.SongPos.load(), kGreenMs);
        // A display tick later the picture is the frame of where the song is.
        const int tickMs = std::max(50, app.kar.tick.TimerLedIntervalMs);
        h.RunFor(tickMs + 30);
        EXPECT_TRUE(ShowsTheFrameOfThePosition(h, cdg));
        EXPECT_EQ(ShownPicture(label).pixel(green), black) << "the tile of a later time is still shown";
    }
}

// ---- the transport buttons on an MP3 --------------------------------------------

// The test tone plays at about 0.02 RMS; a stopped or paused deck writes zeros.
constexpr float kHeard = 0.005f, kSilent = 0.0005f;

TEST(TransportButtons, EachButtonDoesItsCommandOnAnMp3Song) {
    QTemporaryDir songs;
    const std::string song = CopyTestFile("audio/tone440.mp3", songs.path().toStdString());
    HarnessOptions o;
    o.args = {song};
    Harness h(o);
    App& app = h.app();
    ASSERT_TRUE(h.RunUntil([&] { return RecentRms(h, 200) > kHeard; }, 5000)) << "the MP3 is not heard";
    platform::IAudioPlayer& amp = *app.media.Amp3dj;
    const int deck = app.media.CurrentDeck;
    for (const char* n : {"vbkPlay", "vbkPause", "vbkSTOP", "vbkNext", "vbkFF", "vbkRw"}) {
        QWidget* b = h.Control(n);
        ASSERT_NE(b, nullptr) << n;
        EXPECT_TRUE(b->isVisible()) << n;
    }
    h.RunFor(300);

    // Pause: the position holds and the sound card gets silence.
    h.Click("vbkPause");
    EXPECT_TRUE(app.seq.peers.IsPaused);
    const int64_t held = amp.GetPosition(deck);
    h.RunFor(300);  // what was queued before the pause plays out
    EXPECT_LT(RecentRms(h, 300), kSilent) << "the paused song is still heard";
    EXPECT_EQ(amp.GetPosition(deck), held);

    // Fast forward and rewind while paused: one step each way.
    const int step = app.core.opt.FastForwardMs > 0 ? app.core.opt.FastForwardMs : 3000;
    h.Click("vbkFF");
    EXPECT_NEAR(static_cast<double>(amp.GetPosition(deck)), static_cast<double>(held + step), 50.0);
    h.Click("vbkRw");
    EXPECT_NEAR(static_cast<double>(amp.GetPosition(deck)), static_cast<double>(held), 50.0);

    // Pause again resumes: the song is heard and moves on.
    h.Click("vbkPause");
    EXPECT_FALSE(app.seq.peers.IsPaused);
    EXPECT_TRUE(h.RunUntil([&] { return RecentRms(h, 100) > kHeard; }, 3000)) << "not heard after resuming";
    EXPECT_TRUE(h.RunUntil([&] { return amp.GetPosition(deck) > held + 200; }, 3000));

    // Stop: silence.
    h.Click("vbkSTOP");
    h.RunFor(300);
    EXPECT_LT(RecentRms(h, 300), kSilent) << "the stopped song is still heard";

    // Play: heard again, from the start.
    h.Click("vbkPlay");
    EXPECT_TRUE(h.RunUntil([&] { return RecentRms(h, 100) > kHeard; }, 3000)) << "play did not start";
    EXPECT_LT(amp.GetPosition(deck), held);

    // Next with nothing reserved stops.
    ASSERT_TRUE(app.play.NothingFollows());
    h.Click("vbkNext");
    h.RunFor(300);
    EXPECT_LT(RecentRms(h, 300), kSilent) << "next with nothing reserved left the song sounding";
    EXPECT_NE(amp.GetState(deck), 1);
}

// ---- the karaoke monitor ---------------------------------------------------------

TEST(KarMonitor, OpenedFromTheViewMenuItSingsTheFirstRowOnTime) {
    QTemporaryDir songs;
    const std::string song = CopyTestFile("midi/twinkle.kar", songs.path().toStdString());
    HarnessOptions o;
    o.args = {song};
    Harness h(o);
    App& app = h.app();
    ASSERT_GT(app.song.EvCount, 0) << "the song did not load";
    QAction* item = h.mainw().browse().item("PopKarMon");
    ASSERT_NE(item, nullptr);
    h.ChooseMenuItem("PopKarMon");
    auto* monitor = h.mainw().findChild<KarMonitor*>("KarMonitor");
    ASSERT_NE(monitor, nullptr);
    // The monitor's own timer tells the display tick that it shows.
    ASSERT_TRUE(h.RunUntil([&] { return monitor->isVisible() && app.kar.monitor.KarMonVisible; }, 2000))
        << "the monitor did not open";

    const QRgb sung = FromOptionColour(app.core.opt.KarSungColor[0]);
    const int tickMs = std::max(50, app.kar.tick.TimerLedIntervalMs);
    const auto& syl = app.song.lyric.SongSyllableTime;
    ASSERT_GT(syl.size(), 1u);
    const double first = syl[1];
    // The moment the monitor first shows the sung colour: the position read
    // just before a look that finds it.
    double seenAt = -1;
    QImage seen;
    ASSERT_TRUE(h.RunUntil(
        [&] {
            const double now = app.seq.SongPos.load();
            const QImage img = monitor->grab().toImage();
            if (CountColour(img, sung) == 0) return false;
            seenAt = now;
            seen = img;
            return true;
        },
        static_cast<int>(first) + 10000))
        << "the monitor never sang";
    SaveArtifact(seen, "wroad_monitor_first_syllable");
    EXPECT_GE(seenAt, first - tickMs) << "sung before its time";
    EXPECT_LE(seenAt, first + tickMs) << "sung late";

    // What is sung lies on the row that holds the song's first line.
    QRect box;
    CountColour(seen, sung, &box);
    int row = -1;
    for (int slot = 0; slot <= 4; ++slot)
        if (app.kar.monitor.MonPageLines[static_cast<size_t>(slot)].find_first_not_of(' ') != std::string::npos) {
            row = slot;
            break;
        }
    ASSERT_GE(row, 0) << "no row of the monitor holds text";
    const int top = app.kar.monitor.MonTextPos[static_cast<size_t>(row)].Top;
    EXPECT_GE(box.top(), top - 4);
    EXPECT_LE(box.top(), top + monitor->height() / 6) << "sung pixels from " << box.top() << ", first row at " << top;
}

}  // namespace wroad
}  // namespace zv::e2e
