// mixer_soak: the running program's real main window, offscreen, plays the
// generated dense song and lindaamiga.mid in turn on the thread clock in
// real time, while a random performer clicks the mixer's cells, buttons,
// lists and the channel panel every 20 to 200 ms and moves channels between
// two recording devices. At the end the recording is written as JSONL and
// checked for notes left sounding and data bytes above 127.
//
//   mixer_soak --minutes M --seed S --record out.jsonl
//
// Exit status 0 when nothing was left sounding.

#include "app/wiring.h"
#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "mixer/mixer_state.h"
#include "platform/audio/audio_sink.h"
#include "platform/midi/midi_recorder.h"
#include "platform/paths.h"
#include "playback/open_drop.h"
#include "sequencer/sequencer_state.h"
#include "shell/command_registry.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "tools/midi_balance/midi_balance.h"
#include "tools/mixer_soak/dense_song.h"
#include "zv_paths.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SoakArgs {
    double minutes = 10.0;
    std::uint32_t seed = 1;
    std::string record = "mixer_soak.jsonl";
};

bool ParseArgs(int argc, char** argv, SoakArgs& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const std::string v = argv[++i];
        if (a == "--minutes") out.minutes = std::atof(v.c_str());
        else if (a == "--seed") out.seed = static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
        else if (a == "--record") out.record = v;
        else return false;
    }
    return out.minutes > 0;
}

// Boxes answer at once: nobody is there to close them.
class SilentMessageBox : public zv::IMessageBox {
public:
    zv::MsgAnswer Show(const std::string& title, const std::string& text, zv::MsgIcon, zv::MsgButtons) override {
        std::fprintf(stderr, "mixer_soak: box \"%s\": %s\n", title.c_str(), text.c_str());
        return zv::MsgAnswer::Ok;
    }
};

void RunEvents(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Press(QWidget* w, bool release) {
    if (!w) return;
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    if (!release) return;
    QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &up);
}

std::string Indexed(const char* base, int i) { return std::string(base) + "(" + std::to_string(i) + ")"; }

class Performer {
public:
    Performer(zv::App& app, zv::shell::Mainw& w, std::uint32_t seed) : app_(app), w_(w), rng_(seed) {}

    long operations = 0;

    // One random gesture on the mix.
    void Act() {
        const int ch = Between(1, 16);
        ++operations;
        switch (Between(0, 13)) {
            case 0: Press(w_.control(Indexed("ChVol", ch)), true); break;
            case 1: Press(w_.control(Indexed("PCNG", ch)), true); break;  // mute, or the channel menu
            case 2: Press(w_.control(Indexed("CheckDrum", Between(0, 7))), true); break;
            case 3: Choose("ComboCover", Between(0, 10)); break;
            case 4:
                app_.mixer.SelectedChannel = ch;
                Run("DeviceNo(" + std::to_string(Between(1, 2)) + ")");
                break;
            case 5:
                app_.mixer.SelectedChannel = ch;
                Run("PopDettagli");
                break;
            case 6:
                app_.mixer.SelectedChannel = ch;
                Run("PopDrmEdit");
                break;
            case 7: Press(w_.control("Activer"), true); break;
            case 8: Press(w_.control("CmdSolo"), true); break;
            case 9: Press(w_.control("CheckNoTranspose"), true); break;
            case 10: Press(w_.control("cmdRestore"), true); break;
            case 11: Steps("SliderKeyCH"); break;
            case 12: Choose(Indexed("DMkeyTo", Between(1, 8)), Between(35, 81)); break;
            case 13: Steps("SliderChVol"); break;
        }
    }

    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    void Run(const std::string& item) { app_.shell.commands.RunItem(item); }

    // A list entry picked as the performer picks it.
    void Choose(const std::string& name, int index) {
        auto* c = qobject_cast<QComboBox*>(w_.control(name));
        if (!c || c->count() == 0) return;
        index = std::clamp(index, 0, c->count() - 1);
        c->setCurrentIndex(index);
        Q_EMIT c->activated(index);
    }

    // A few steps of a fader, as a drag does.
    void Steps(const std::string& name) {
        auto* f = qobject_cast<QAbstractSlider*>(w_.control(name));
        if (!f) return;
        const auto action = Between(0, 1) ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
        for (int n = Between(1, 6); n > 0; --n) f->triggerAction(action);
    }

    zv::App& app_;
    zv::shell::Mainw& w_;
    std::mt19937 rng_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    SoakArgs args;
    if (!ParseArgs(argc, argv, args)) {
        std::fprintf(stderr, "usage: mixer_soak --minutes M --seed S --record out.jsonl\n");
        return 2;
    }
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/program";
    const std::string res = std::string(ZV_SOURCE_DIR) + "/res";
    std::string error;
    if (!zv::platform::PrepareProgramFolder(folder, res, &error)) {
        std::fprintf(stderr, "mixer_soak: %s\n", error.c_str());
        return 1;
    }
    std::ofstream(fs::path(folder) / "lang.def", std::ios::binary) << "EN\r\n";

    const std::string dense = dir.path().toStdString() + "/dense.mid";
    // Half a minute, so the songs change often and the run can end at the
    // end of one.
    std::ofstream(dense, std::ios::binary) << zv::tools::DenseSongSmf(args.seed, {30'000, 300});
    const std::vector<std::string> songs = {dense, std::string(ZV_TESTDATA_DIR) + "/midi/lindaamiga.mid"};

    zv::App app;
    auto boxes = std::make_shared<SilentMessageBox>();
    app.core.services.messages = boxes;
    app.core.paths.ProgramFolder = folder;
    zv::SetDefaultOptions(app);
    app.core.opt.ClockKind = 1;  // the thread clock
    app.core.opt.AllowMultiMidiOut = true;
    zv::SaveOptions(app);

    // Two recording devices, as a performer with two modules has.
    zv::platform::MidiRecorder rec(1 << 22, 1 << 24);
    zv::ProgramSetup setup;
    setup.programFolder = folder;
    setup.resFolder = res;
    setup.messages = boxes;
    setup.watchCloseSignals = false;
    setup.audio.engine.listDevices = [] { return std::vector<std::pair<std::string, std::string>>{{"Null", "null"}}; };
    setup.audio.engine.openSink = [](int, const std::string&, int) -> std::unique_ptr<zv::platform::AudioSink> {
        return std::make_unique<zv::platform::NullSink>(zv::platform::SteadyAudioClock());
    };
    setup.midiDevices = [&rec](zv::App&) {
        std::vector<std::unique_ptr<zv::platform::MidiOutDevice>> devs;
        devs.push_back(std::make_unique<zv::platform::RecordingMidiOut>(rec, 0, "Module A"));
        devs.push_back(std::make_unique<zv::platform::RecordingMidiOut>(rec, 1, "Module B"));
        return devs;
    };
    auto program = std::make_unique<zv::Program>(app, std::move(setup));
    program->Start();
    zv::shell::Mainw* w = program->MainWindow();
    if (!w) {
        std::fprintf(stderr, "mixer_soak: the main window did not open\n");
        return 1;
    }
    w->activateWindow();
    RunEvents(100);
    // The mixer in view, as a performer working it has it.
    w->shell().controls().at("FrameMixer").visible = true;
    w->PushControls();

    // Menus the performer's presses open are closed again without a choice.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) m->close();
    });
    closer.start(15);

    Performer performer(app, *w, args.seed);
    QElapsedTimer clock;
    clock.start();
    const qint64 endMs = static_cast<qint64>(args.minutes * 60'000.0);
    std::size_t next = 0;
    long loads = 0;
    qint64 lastLoad = -10'000;
    while (clock.elapsed() < endMs) {
        // A song ended (or none began): the next one, dropped on the window.
        if (!app.seq.ClockRunning.load() && clock.elapsed() - lastLoad > 2000) {
            zv::DropFiles(app, {songs[next]});
            next = (next + 1) % songs.size();
            ++loads;
            lastLoad = clock.elapsed();
        }
        RunEvents(performer.Between(20, 200));
        performer.Act();
    }
    // The run ends where a song ends by itself, the generated one (which
    // closes with a controller after its last release): a stop in the
    // middle of a song would release what sounds in the recording's final
    // silencing block, which the balance does not count.
    auto playToItsEnd = [&](qint64 capMs) {
        QElapsedTimer wait;
        wait.start();
        while (app.seq.ClockRunning.load() && wait.elapsed() < capMs) RunEvents(50);
    };
    playToItsEnd(10 * 60'000);
    if (next != 1) {  // the song that ended was not the generated one
        zv::DropFiles(app, {dense});
        RunEvents(2000);
        playToItsEnd(60'000);
    }
    RunEvents(300);
    const double seconds = clock.elapsed() / 1000.0;
    w->close();
    RunEvents(100);
    program.reset();

    if (!rec.writeJsonl(args.record)) {
        std::fprintf(stderr, "mixer_soak: cannot write %s\n", args.record.c_str());
        return 1;
    }
    std::ifstream in(args.record);
    const zv::tools::BalanceReport r = zv::tools::CheckMidiBalance(in);
    std::printf("seed %u, %.1f s, %ld songs started, %ld operations (%.1f/s), %ld messages, %ld notes, "
                "%ld unmatched, %ld data bytes above 127\n",
                args.seed, seconds, loads, performer.operations, performer.operations / seconds, r.messages,
                r.notesOn, r.unmatched, r.badDataBytes);
    for (std::size_t k = 0; k < std::min<std::size_t>(r.stuck.size(), 20); ++k)
        std::printf("  stuck: %s\n", r.stuck[k].c_str());
    return r.unmatched == 0 && r.badDataBytes == 0 ? 0 : 1;
}
