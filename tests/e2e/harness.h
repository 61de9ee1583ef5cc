#pragma once
// The running program for end-to-end tests: the wiring main() calls, started
// offscreen in a private program folder, with a recording MIDI port as the
// chosen output and a capturing sink in place of the sound card. A test acts
// on the real widgets as a user does and checks what comes out: the bytes on
// the port with their times, the sink's samples and grabs of the windows.

#include "app/wiring.h"
#include "core/app.h"
// Every state: the end-to-end tests read across the whole program, and one
// list here keeps them independent of how the test files are batched.
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "media/video/video_state.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_model.h"
#include "songlists/songlists_state.h"
#include "core/options.h"
#include "platform/audio/audio_sink.h"
#include "platform/midi/midi_recorder.h"
#include "platform/single_instance.h"
#include "tests/support/fake_services.h"

#include <QImage>
#include <QRect>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace zv::e2e {

// What reached the sound card: one level per engine block, with the wall
// time it was written at, and the first minutes of samples.
class CapturedAudio {
public:
    struct Block {
        int64_t tNs = 0;      // steady clock, when the block was written
        int64_t frame = 0;    // first frame of the block
        float peak = 0;
        float rms = 0;
    };
    CapturedAudio();
    void Add(const float* lr, int frames);
    std::vector<Block> Blocks() const;
    int64_t Frames() const;
    // Loudest and RMS level of the blocks written in [fromNs, toNs).
    float PeakBetween(int64_t fromNs, int64_t toNs) const;
    float RmsBetween(int64_t fromNs, int64_t toNs) const;
    std::vector<float> Samples() const;  // interleaved L R, at most kKeptFrames

    static constexpr int64_t kKeptFrames = 48000 * 120;

private:
    mutable std::mutex m_;
    std::vector<Block> blocks_;
    std::vector<float> samples_;
    int64_t frames_ = 0;
};

struct HarnessOptions {
    // The command line, as a user types it after the program's name.
    std::vector<std::string> args;
    // Changes to the options before the start (written to zvopt.ini).
    std::function<void(Settings&)> options;
    // Other files to put in the program folder before the start.
    std::function<void(const std::string& folder)> prepareFolder;
    // Interface language code for lang.def ("EN", "IT", "DE", "FR", "ES").
    std::string language = "EN";
    // The built-in GM port as MIDI device 0 (sounding in the sink), the
    // recorder then being device 1. Without it the recorder is device 0.
    bool gmPort = false;
    // How many recording devices the system offers, side by side in the
    // device list (each with its own index, all writing to midi()).
    int recorders = 1;
    // Main window size (the window mode's fixed size otherwise).
    int width = 0, height = 0;
    // The reader of old Jet databases; empty: the program's own.
    std::function<std::unique_ptr<platform::legacydb::LegacyTableReader>()> legacyReader;
    // The common dialogs from the start on (the start-up may ask for a file);
    // empty: scripted dialogs that answer every question with Cancel.
    std::shared_ptr<IDialogs> dialogs;
    // The start claims its program folder (the folder's lock and its hand-off
    // channel) as main() does, in this environment; empty: a channel of the
    // test's own and no lock.
    std::function<std::string(const char*)> claimEnv;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    App& app() { return *app_; }
    Program& program() { return *program_; }
    shell::Mainw& mainw();
    const std::string& folder() const { return folder_; }
    platform::MidiRecorder& midi() { return rec_; }
    // The first recording device's index; the others follow it.
    int recorderDevice() const { return recorderDevice_; }
    CapturedAudio& audio() { return *audio_; }
    test::ScriptedMessageBox& boxes() { return *boxes_; }

    // Runs the event loop until `done` holds or the time is up; false on time-out.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs);
    void RunFor(int ms);

    // A named control of the main window (nullptr when there is none).
    QWidget* Control(const std::string& name);
    // A left click in the middle of a named control, as the mouse gives it.
    void Click(const std::string& name);
    // Chooses an item of the menu form as the performer does: the menu that
    // holds it is opened by its own widget (the File, Tools, View, Database,
    // Extra and Songs labels; the main pop-up by the right button on the logo
    // or the picture under the lyrics; the song grid's entry menu by the right
    // button on the grid's current cell), and the item is chosen in the opened
    // QMenu, through its submenus. A menu no widget of the main window opens
    // by itself, a missing, hidden or disabled item, and an item whose choice
    // runs no command of its name fail the test.
    void ChooseMenuItem(const std::string& item);
    // The same through a widget the test names: `opener` clicked with `button`
    // (at `at`, its middle by default) opens the menu.
    void ChooseMenuItemFrom(const std::string& item, QWidget* opener, Qt::MouseButton button = Qt::LeftButton,
                            QPoint at = QPoint(-1, -1));
    // The performer's choice in the next menu that pops up (a context menu, a
    // button's or a cell's pop-up, a menu opened from another): once the menu
    // shows, the item of this object name is made active, through the
    // submenus that hold it, and chosen with Return. Arm it, then do what
    // opens the menu (a click, a key); the result says what happened.
    struct MenuChoice {
        bool shown = false;       // a menu popped up
        std::string menu;         // the object name of the first menu shown
        bool found = false;       // the item was in it or in its submenus
        bool enabled = false;     // and could be chosen
        std::vector<std::string> items;  // the visible items' object names, in order
    };
    std::shared_ptr<MenuChoice> ChooseInNextMenu(const std::string& item, int timeoutMs = 3000);
    // A mouse click on a widget (its middle unless `at` is given), as the
    // window system delivers it: press, release, then the loop runs.
    void ClickWidget(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1),
                     Qt::KeyboardModifiers mods = Qt::NoModifier);
    // A key pressed and released on the widget that has the keyboard focus
    // (the main window when none has it).
    void PressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
    // Text typed into an edit box as the performer types it: a click into
    // it, Ctrl+A over what it held, then one key per character.
    void TypeInto(QWidget* edit, const QString& text);
    // A second start of the program with this command line.
    bool HandOff(const std::vector<std::string>& args);
    // Files dropped on the main window.
    void Drop(const std::vector<std::string>& paths);
    // The text the status line shows now ("" when hidden).
    std::string StatusText();
    // What the main window shows, as the screen has it.
    QImage Grab(QWidget* w = nullptr);

    // The note-ons (status 0x9n, velocity > 0) recorded, with their times.
    struct Note {
        int64_t tNs;       // when it was handed to the port
        int64_t playNs;    // when the port sounds it (its due time plus the port's fixed latency)
        int dev;
        uint8_t status, key, velocity;
    };
    std::vector<Note> NotesOn() const;
    // Steady-clock nanoseconds now, as the recorder stamps.
    static int64_t NowNs();

private:
    QTemporaryDir dir_;
    std::string folder_;
    platform::MidiRecorder rec_;  // outlives the App: the port records its close
    std::shared_ptr<CapturedAudio> audio_;
    std::shared_ptr<test::ScriptedMessageBox> boxes_;
    platform::StartClaim claim_;
    std::unique_ptr<App> app_;
    std::unique_ptr<Program> program_;
    int recorderDevice_ = 0;
};

// A picture saved as artifacts/<name>.png under the build folder.
void SaveArtifact(const QImage& img, const std::string& name);
// What the CD+G decoder makes of a file up to a song time, with the
// program's options.
QImage CdgDecoderFrame(const App& app, const std::string& cdg, int64_t ms);
// The picture a label shows now (null when it shows none).
QImage ShownPicture(QLabel* label);

// Pixels of one colour in a picture; `box`, when given, gets their bounds.
int CountColour(const QImage& img, QRgb colour, QRect* box = nullptr);
// A colour as the options file keeps it (0xBBGGRR).
QRgb FromOptionColour(int rgb);
// The sink's RMS over the last `ms` milliseconds of wall time.
float RecentRms(Harness& h, int ms);

// The test files shipped with the checkout.
std::string TestFile(const std::string& relative);
// A copy of a test file in a folder of the test's own, under a new name.
std::string CopyTestFile(const std::string& relative, const std::string& folder, const std::string& name = {});

}  // namespace zv::e2e
