// Real key presses from the X server to the main window, reported only:
// xdotool injects them through XTEST into the program's window (run under
// Xvfb with QT_QPA_PLATFORM=xcb).
// - Key to status label painted: Shift+Ctrl+M toggles the metronome and
//   shows "Metronome ON"/"OFF"; from the line handed to xdotool to the
//   label's paint event. Goal on an idle UI: p95 within one frame, 17 ms.
// - Page Up at 30 Hz for 10 s, the rate of a held key's repeat: every press
//   the X server sends is dispatched (TempoUp runs once per press), as
//   separate taps (/0) and as the server's repeats of the key held down (/1).
// Without an X display or without xdotool both skip with a message.

#include "core/app.h"
#include "core/core_state.h"
#include "core/ui/controls.h"
#include "sequencer/sequencer_state.h"
#include "shell/key_map.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"
#include "tests/support/recording_shell.h"

#include <benchmark/benchmark.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

struct XKeyMenus : zv::IMenuPresenter {
    std::string PopUp(const std::string&, int, int) override { return {}; }
    std::string PopUpOnScreen(const std::string&, int, int) override { return {}; }
};

struct XKeyPointer : zv::IPointer {
    int Buttons() const override { return 0; }
    double CursorX() const override { return 0; }
    double CursorY() const override { return 0; }
};

// Why the X benchmarks cannot run here, "" when they can.
std::string NoRealX() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return "needs a real X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return "no X display (DISPLAY unset)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) return "xdotool is not installed";
    return {};
}

// Runs the event loop for ms milliseconds.
void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The main window on screen with the keyboard focus, and one xdotool reading
// commands from its standard input, so a press costs no process start.
struct XRig {
    zv::App app;
    zv::test::CallLog log;
    zv::test::RecordingShellCalls calls{log};
    XKeyMenus menus;
    XKeyPointer pointer;
    zv::shell::Mainw w{app, &calls, &menus, &pointer};
    QProcess xdotool;

    XRig() {
        app.core.lang.UiText.assign(900, "text");
        app.core.lang.UiText[zv::kUiTextMetronomeOn] = "Metronome ON";
        app.core.lang.UiText[zv::kUiTextMetronomeOff] = "Metronome OFF";
    }

    bool Start(std::string* why) {
        w.resize(1024, 600);
        w.move(40, 40);
        w.show();
        w.raise();
        w.activateWindow();
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("-")});
        if (!xdotool.waitForStarted(3000)) {
            *why = "xdotool did not start";
            return false;
        }
        Send("windowfocus --sync " + std::to_string(w.winId()));
        QElapsedTimer waited;
        waited.start();
        while (!w.isActiveWindow() && waited.elapsed() < 3000) Spin(10);
        if (!w.isActiveWindow()) {
            *why = "the main window did not get the keyboard focus";
            return false;
        }
        Spin(200);  // idle: the first paints are done
        return true;
    }

    void Send(const std::string& command) {
        const std::string line = command + "\n";
        xdotool.write(line.data(), static_cast<qint64>(line.size()));
        xdotool.waitForBytesWritten(1000);
    }

    ~XRig() {
        xdotool.closeWriteChannel();
        xdotool.waitForFinished(2000);
    }
};

// Notes the first paint of the status label showing the awaited text.
class PaintWatch : public QObject {
public:
    QString awaited;
    bool painted = false;
    std::chrono::steady_clock::time_point at;
    QEventLoop* loop = nullptr;

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && !painted && !awaited.isEmpty()) {
            auto* line = static_cast<zv::StatusLine*>(watched);
            if (line->text() == awaited || line->ShownText() == awaited) {
                painted = true;
                at = std::chrono::steady_clock::now();
                if (loop) loop->quit();
            }
        }
        return false;
    }
};

// Notes when the key press reaches the program, to tell the X server's and
// xdotool's share of the time from the program's.
class KeyWatch : public QObject {
public:
    bool seen = false;
    std::chrono::steady_clock::time_point at;

    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && !seen && static_cast<QKeyEvent*>(e)->key() == Qt::Key_M) {
            seen = true;
            at = std::chrono::steady_clock::now();
        }
        return false;
    }
};

// Counts the X server's key-press events as they reach the program, before
// Qt reads them (an xcb event's first byte is its type; 2 is a key press).
class NativeKeyPresses : public QAbstractNativeEventFilter {
public:
    int presses = 0;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" && (static_cast<const unsigned char*>(message)[0] & 0x7f) == 2) ++presses;
        return false;
    }
};

double Percentile(std::vector<double> v, int pct) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * static_cast<size_t>(pct) / 100)];
}

// False, with the benchmark skipped and the reason given, where there is no
// real X display (checked before the window is made) or the rig cannot start.
bool HasRealX(benchmark::State& state) {
    const std::string why = NoRealX();
    if (!why.empty()) state.SkipWithError(why.c_str());
    return why.empty();
}
bool Started(benchmark::State& state, XRig& r) {
    std::string why;
    if (r.Start(&why)) return true;
    state.SkipWithError(why.c_str());
    return false;
}

void BM_XKeyToStatusLabelPainted(benchmark::State& state) {
    if (!HasRealX(state)) return;
    XRig r;
    if (!Started(state, r)) return;
    auto* label = r.w.findChild<zv::StatusLine*>(QStringLiteral("LabelSave"));
    if (!label) {
        state.SkipWithError("the main window has no status label");
        return;
    }
    PaintWatch watch;
    label->installEventFilter(&watch);
    KeyWatch key;
    qApp->installEventFilter(&key);
    std::vector<double> ms, toKey;
    int lost = 0;
    for (auto _ : state) {
        // The press turns the metronome on when it is off, and back.
        const bool on = r.app.seq.MetronomeOn.load() == 0;
        watch.awaited = on ? QStringLiteral("Metronome ON") : QStringLiteral("Metronome OFF");
        watch.painted = false;
        key.seen = false;
        QEventLoop loop;
        watch.loop = &loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        const auto t0 = std::chrono::steady_clock::now();
        r.Send("key --delay 0 shift+ctrl+m");
        if (!watch.painted) loop.exec();
        watch.loop = nullptr;
        if (!watch.painted) {
            ++lost;
            state.SetIterationTime(1.0);
        } else {
            const double took = std::chrono::duration<double, std::milli>(watch.at - t0).count();
            ms.push_back(took);
            if (key.seen) toKey.push_back(std::chrono::duration<double, std::milli>(key.at - t0).count());
            state.SetIterationTime(took / 1000.0);
        }
        state.PauseTiming();
        Spin(40);  // idle between presses, as a performer's presses are
        state.ResumeTiming();
    }
    label->removeEventFilter(&watch);
    qApp->removeEventFilter(&key);
    state.counters["p50_ms"] = Percentile(ms, 50);
    state.counters["p95_ms"] = Percentile(ms, 95);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["not_painted"] = lost;
    state.counters["to_key_p50_ms"] = Percentile(toKey, 50);
}
BENCHMARK(BM_XKeyToStatusLabelPainted)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_XPageUpAt30HzFor10s(benchmark::State& state) {
    if (!HasRealX(state)) return;
    XRig r;
    if (!Started(state, r)) return;
    const bool held = state.range(0) == 1;
    int dispatched = 0;
    r.app.shell.commands.RegisterPlain("TempoUp", [&dispatched] { ++dispatched; });
    // The key presses the X server sends the program: with the key held,
    // XTEST ignores a press of a key already down and the presses are the
    // server's own repeats, at its rate (Xvfb: 25 Hz after 660 ms).
    NativeKeyPresses fromServer;
    qApp->installNativeEventFilter(&fromServer);
    constexpr int kPresses = 300;  // 10 s at 30 Hz
    for (auto _ : state) {
        dispatched = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPresses; ++i) {
            const auto due = start + std::chrono::microseconds(i * 1000000 / 30);
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            if (wait.count() > 0) Spin(static_cast<int>(wait.count()));
            // Arg 1: the key stays down and each further press comes as the
            // X server's repeat of a held key; arg 0: separate taps.
            r.Send(held ? "keydown Prior" : "key --delay 0 Prior");
        }
        if (held) r.Send("keyup Prior");
        QElapsedTimer settle;
        settle.start();
        Spin(100);  // the last presses on their way
        const int expected = held ? fromServer.presses : kPresses;
        while (dispatched < expected && settle.elapsed() < 2000) Spin(10);
    }
    qApp->removeNativeEventFilter(&fromServer);
    state.counters["written_to_xdotool"] = kPresses;
    state.counters["presses_from_server"] = fromServer.presses;
    state.counters["dispatched"] = dispatched;
    state.counters["lost"] = fromServer.presses - dispatched;
}
BENCHMARK(BM_XPageUpAt30HzFor10s)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
