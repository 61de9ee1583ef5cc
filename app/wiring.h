#pragma once
// The one wiring of the running program. main() builds a Program from the
// command line and runs the event loop; the end-to-end tests build the same
// Program with test devices (a recording MIDI port, a capturing audio sink,
// scripted message boxes) and act on its windows as a user does.
//
// WireEngines installs every engine's peers and hooks before the start-up
// sequence; WireMainWindow installs the parts that act on the main window's
// controls during its load. EmptyHooks names every upward hook that neither
// installed: the start-up reports them in the debug list, the tests fail.

#include "core/services.h"
#include "media/audio_wiring.h"
#include "platform/midi/midi_device.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace zv {

struct App;
class QtStartupUi;

namespace shell {
class Mainw;
}
namespace platform {
class KeyStateTracker;
class SingleInstance;
}  // namespace platform
namespace platform::legacydb {
class LegacyTableReader;
}

// What differs between the program and a test of it; defaults are the
// program's own.
struct ProgramSetup {
    // The command line without the program's name and program-folder option.
    std::vector<std::string> args;
    // The program folder (resolved by the caller) and the shipped resources.
    std::string programFolder;
    std::string resFolder;
    // The resources made at build time (the keyboard-shortcut documents),
    // copied into the program folder at start-up; empty: none.
    std::string generatedResFolder;
    // The MIDI outputs; empty: the built-in GM port sounding through the
    // audio engine, then the system's ALSA ports.
    std::function<std::vector<std::unique_ptr<platform::MidiOutDevice>>(App&)> midiDevices;
    // The audio engine's devices (sinks) and SoundFonts.
    AudioWiringOptions audio;
    // Message boxes; empty: Qt's, over the main window or the splash.
    std::shared_ptr<IMessageBox> messages;
    // Hand-offs of later starts arrive on this local socket; empty: none.
    std::string handoffSocket;
    // SIGTERM, SIGINT, SIGHUP and the desktop's log-out close the window.
    bool watchCloseSignals = true;
    // The reader of old Jet databases (import, open, merge); empty: the
    // mdbtools back end.
    std::function<std::unique_ptr<platform::legacydb::LegacyTableReader>()> legacyReader;
};

class Program {
public:
    Program(App& app, ProgramSetup setup);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The splash and the start-up sequence: the main window is made, loaded,
    // wired and shown; a song on the command line opens at its activation.
    void Start();

    App& app() { return app_; }
    shell::Mainw* MainWindow() const;
    QtStartupUi& StartupUi() { return *ui_; }
    platform::SingleInstance* Handoff() const { return instance_.get(); }

private:
    App& app_;
    ProgramSetup setup_;
    std::unique_ptr<platform::KeyStateTracker> keys_;
    std::unique_ptr<QtStartupUi> ui_;
    std::unique_ptr<platform::SingleInstance> instance_;
    bool handoffsOpen_ = false;  // between the main window's load and its shut-down
};

// Every engine's peers, hooks and start-up steps; before RunStartup.
void WireEngines(App& app, const ProgramSetup& setup);

// The parts that act on the main window's named controls, once they exist.
void WireMainWindow(App& app, shell::Mainw& w);

// The commands of the shortcut keys that live above the shell, by name.
void RegisterKeyCommands(App& app, shell::Mainw& w);

// The names of the upward hooks nobody installed.
std::vector<std::string> EmptyHooks(const App& app);

}  // namespace zv
