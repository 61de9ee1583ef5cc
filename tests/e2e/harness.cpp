#include "tests/e2e/harness.h"

#include "zv_paths.h"
#include "core/options.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "shell/layout.h"
#include "shell/command_registry.h"
#include "shell/menu_table.h"
#include "shell/shell.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "core/core_state.h"
#include "media/cdg/cdg.h"
#include "media/video/video_state.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace zv::e2e {

namespace fs = std::filesystem;

// A steady clock, so changes of the system time cannot reorder stamps. The values mean something
// only against each other; captured blocks and RecentRms share this clock.
int64_t Harness::NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- the captured sound ---------------------------------------------------------

CapturedAudio::CapturedAudio() {
    // Reserved up front so that Add seldom or never has to reallocate while sound is running. The
    // samples never outgrow their reserve, because Add stops at kKeptFrames.
    blocks_.reserve(1 << 16);
    samples_.reserve(static_cast<size_t>(kKeptFrames) * 2);
}

// Takes interleaved stereo, so lr holds frames * 2 values. The levels are worked out before the
// lock is taken, which keeps readers from waiting on the loop. The stamp is the time the block
// arrived.
void CapturedAudio::Add(const float* lr, int frames) {
    Block b;
    b.tNs = Harness::NowNs();
    double sum = 0;
    for (int i = 0; i < frames * 2; ++i) {
        const float v = std::fabs(lr[i]);
        b.peak = std::max(b.peak, v);
        sum += static_cast<double>(lr[i]) * lr[i];
    }
    // For two frames 0.6, 0, 0.8, 0 the sum is 1.0 over 4 values, so the RMS is 0.5 and the peak
    // 0.8. A block of no frames gets 0 instead of a division by zero.
    b.rms = frames > 0 ? static_cast<float>(std::sqrt(sum / (frames * 2))) : 0.f;
    std::lock_guard<std::mutex> g(m_);
    // The position of the block's first frame, so it is read before the total grows: two blocks of
    // 512 get 0 and 512.
    b.frame = frames_;
    frames_ += frames;
    blocks_.push_back(b);
    // Once kKeptFrames frames are stored the room is 0 and nothing more is copied. Samples
    // therefore holds the start of the sound, while the blocks and the frame count go on.
    const size_t room = static_cast<size_t>(kKeptFrames) * 2 - samples_.size();
    samples_.insert(samples_.end(), lr, lr + std::min(room, static_cast<size_t>(frames) * 2));
}

std::vector<CapturedAudio::Block> CapturedAudio::Blocks() const {
    std::lock_guard<std::mutex> g(m_);
    return blocks_;
}

int64_t CapturedAudio::Frames() const {
    std::lock_guard<std::mutex> g(m_);
    return frames_;
}

// The end is excluded, so a block on the border of two adjoining windows counts in one of them. A
// window without blocks gives 0, the same as silence.
float CapturedAudio::PeakBetween(int64_t fromNs, int64_t toNs) const {
    std::lock_guard<std::mutex> g(m_);
    float p = 0;
    for (const Block& b : blocks_)
        if (b.tNs >= fromNs && b.tNs < toNs) p = std::max(p, b.peak);
    return p;
}

// Each block weighs the same whatever its length: blocks of 0.3 and 0.4 give the root of (0.09 +
// 0.16) / 2, about 0.35.
float CapturedAudio::RmsBetween(int64_t fromNs, int64_t toNs) const {
    std::lock_guard<std::mutex> g(m_);
    double sum = 0;
    int n = 0;
    for (const Block& b : blocks_)
        if (b.tNs >= fromNs && b.tNs < toNs) {
            sum += static_cast<double>(b.rms) * b.rms;
            ++n;
        }
    return n ? static_cast<float>(std::sqrt(sum / n)) : 0.f;
}

std::vector<float> CapturedAudio::Samples() const {
    std::lock_guard<std::mutex> g(m_);
    return samples_;
}

namespace {

// The sound card of the test: blocks are kept and paced at real time, as a
// device would take them.
class CaptureSink : public platform::AudioSink {
public:
    explicit CaptureSink(std::shared_ptr<CapturedAudio> out)
        : out_(std::move(out)), pace_(platform::SteadyAudioClock()) {}
    // The block is stamped and kept before the pacing sink sees it, so time spent there does not
    // shift the stamp.
    bool Write(const float* lr, int frames) override {
        out_->Add(lr, frames);
        return pace_.Write(lr, frames);
    }
    int64_t QueuedFrames() override { return pace_.QueuedFrames(); }
    bool RealTime() const override { return pace_.RealTime(); }
    std::string Name() const override { return "capture"; }

private:
    std::shared_ptr<CapturedAudio> out_;
    platform::NullSink pace_;
};

std::string LanguageFileText(const std::string& code) { return code + "\r\n"; }

}  // namespace

// --- the program --------------------------------------------------------------------

std::string TestFile(const std::string& relative) { return std::string(ZV_TESTDATA_DIR) + "/" + relative; }

// An empty name keeps the source's file name. The name may contain subfolders, which are created
// first.
std::string CopyTestFile(const std::string& relative, const std::string& folder, const std::string& name) {
    const fs::path from = TestFile(relative);
    const fs::path to = fs::path(folder) / (name.empty() ? from.filename().string() : name);
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    // The copy takes over the source's permissions, so a read-only test file would otherwise give
    // a copy the program cannot write to.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    return to.string();
}

// The order matters: folder, language, the test's own files, then saved options, and only then the
// start, so that everything is in place when the program first looks.
Harness::Harness(HarnessOptions options)
    : audio_(std::make_shared<CapturedAudio>()), boxes_(std::make_shared<test::ScriptedMessageBox>()) {
    folder_ = dir_.path().toStdString() + "/program";
    const std::string res = std::string(ZV_SOURCE_DIR) + "/res";
    std::string error;
    platform::PrepareProgramFolder(folder_, res, &error);
    {
        // The block closes the file before prepareFolder or the program can open it. Binary mode
        // keeps the line end as written.
        std::ofstream lang(fs::path(folder_) / "lang.def", std::ios::binary | std::ios::trunc);
        lang << LanguageFileText(options.language);
    }
    // Runs after the language file is written, so a test can replace that file too.
    if (options.prepareFolder) options.prepareFolder(folder_);

    app_ = std::make_unique<App>();
    app_->core.services.messages = boxes_;
    // No test opens a real modal dialog: unscripted, every dialog is cancelled.
    app_->core.services.dialogs = options.dialogs ? options.dialogs : std::make_shared<test::ScriptedDialogs>();
    // Starts from the defaults, applies the test's changes and saves them, so they reach the
    // program through its folder. The folder must be set first for SaveOptions to know where to
    // write.
    if (options.options) {
        app_->core.paths.ProgramFolder = folder_;
        SetDefaultOptions(*app_);
        options.options(app_->core.opt);
        SaveOptions(*app_);
    }

    ProgramSetup setup;
    setup.args = options.args;
    setup.programFolder = folder_;
    setup.resFolder = res;
    setup.generatedResFolder = platform::GeneratedResFolder();
    setup.messages = boxes_;
    setup.watchCloseSignals = false;
    setup.legacyReader = options.legacyReader;
    if (options.claimEnv) {
        claim_ = platform::ClaimProgramFolder(folder_, platform::BuildHandoffCommandLine(options.args),
                                              options.claimEnv);
        // An EXPECT, because the fatal assertions of GoogleTest return from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(claim_.outcome, platform::StartClaim::Outcome::Run) << "the start did not become a running copy";
        setup.handoffSocket = claim_.socketPath;
        for (const std::string& note : claim_.notes) app_->core.debug.Add("Single instance", note);
    } else {
        setup.handoffSocket = dir_.path().toStdString() + "/handoff";
    }
    const bool gm = options.gmPort;
    // With gmPort the recorders are appended to the program's own devices and the first becomes
    // device 1; without it they are the whole list and start at 0.
    recorderDevice_ = gm ? 1 : 0;
    platform::MidiRecorder* rec = &rec_;
    setup.audio.engine.listDevices = [] {
        return std::vector<std::pair<std::string, std::string>>{{"Test capture", "capture"}};
    };
    // Shared with each sink, so the captured sound outlives whichever of the sink and the harness
    // goes first.
    std::shared_ptr<CapturedAudio> audio = audio_;
    setup.audio.engine.openSink = [audio](int, const std::string&, int) -> std::unique_ptr<platform::AudioSink> {
        return std::make_unique<CaptureSink>(audio);
    };
    const int recorders = std::max(1, options.recorders);
    // Numbers and names run together: with first 1 and two recorders, device 1 is "Recorder" and
    // device 2 is "Recorder 2". All of them write into the one rec_, told apart by device number.
    auto recordingDevices = [rec, recorders](int first) {
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
        for (int i = 0; i < recorders; ++i)
            devs.push_back(std::make_unique<platform::RecordingMidiOut>(
                *rec, first + i, i == 0 ? std::string("Recorder") : "Recorder " + std::to_string(i + 1)));
        return devs;
    };
    if (!gm) {
        setup.midiDevices = [recordingDevices](App&) { return recordingDevices(0); };
    } else {
        setup.audio.listMidiPorts = false;
        setup.audio.extraMidiDevices = recordingDevices;
    }
    program_ = std::make_unique<Program>(*app_, std::move(setup));
    program_->Start();
    if (options.width > 0 && options.height > 0) mainw().resize(options.width, options.height);
    // The first activation opens the command line's song; offscreen windows
    // are activated by hand.
    mainw().activateWindow();
    RunFor(50);
}

// The window is closed while the program still exists, and the pumping lets the work started by
// that finish. The Program holds a reference to the App, so it has to go first.
Harness::~Harness() {
    if (program_ && program_->MainWindow()) program_->MainWindow()->close();
    RunFor(20);
    program_.reset();
    app_.reset();
}

shell::Mainw& Harness::mainw() { return *program_->MainWindow(); }

// The condition is tested before the clock, so one that already holds returns at once without
// pumping, and one met during the last pass still counts. The short sleep keeps the loop from
// using a whole core.
bool Harness::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Harness::RunFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

QWidget* Harness::Control(const std::string& name) { return mainw().control(name); }

void Harness::Click(const std::string& name) { ClickWidget(Control(name)); }

namespace {

// The submenu chain from `m` down to the action named `item`, or empty.
bool FindMenuPath(QMenu* m, const QString& item, std::vector<QAction*>& path) {
    // Searches depth first. On success the path runs from the entry in this menu down to the item,
    // so its front is what to pick here and a length of 1 means the item is in this very menu.
    for (QAction* a : m->actions()) {
        if (a->objectName() == item && !a->menu()) {
            path.push_back(a);
            return true;
        }
        if (QMenu* sub = a->menu()) {
            // Pushed before the search below it and popped if that fails, so dead branches leave
            // nothing in the path. A submenu may also be named itself, by the object name of its
            // QMenu.
            path.push_back(a);
            if (sub->objectName() == item || FindMenuPath(sub, item, path)) return true;
            path.pop_back();
        }
    }
    return false;
}

// Closing a submenu makes its parent the active popup, hence the loop until none is left.
void CloseAllPopups() {
    while (QWidget* p = QApplication::activePopupWidget()) {
        p->close();
        QCoreApplication::processEvents();
    }
}

}  // namespace

// Returns at once, with a result that a timer fills in later, so it must be called before the
// click that opens the menu. The fields that stay false tell how far the choice came.
std::shared_ptr<Harness::MenuChoice> Harness::ChooseInNextMenu(const std::string& item, int timeoutMs) {
    auto choice = std::make_shared<MenuChoice>();
    // Owned by the window, so a chooser whose menu never showed goes with it.
    auto* poll = new QTimer(&mainw());
    poll->setInterval(10);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    const QString name = QString::fromStdString(item);
    QObject::connect(poll, &QTimer::timeout, [poll, choice, started, name, timeoutMs] {
        // Deleted later and not at once, because this runs inside the timer's own signal.
        auto finish = [poll] {
            poll->stop();
            poll->deleteLater();
        };
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m) {
            if (started->elapsed() > timeoutMs) finish();
            return;
        }
        // Only the first menu seen is recorded; the submenus opened on later ticks do not
        // overwrite its name and items.
        if (!choice->shown) {
            choice->shown = true;
            choice->menu = m->objectName().toStdString();
            for (QAction* a : m->actions())
                if (!a->isSeparator() && a->isVisible()) choice->items.push_back(a->objectName().toStdString());
        }
        std::vector<QAction*> path;
        if (!FindMenuPath(m, name, path)) {
            // The menu must be closed even on failure, or its event loop could hold the test
            // inside the click.
            CloseAllPopups();
            finish();
            return;
        }
        QAction* next = path.front();
        if (!next->isVisible() || !next->isEnabled()) {
            // True only if the item itself is hidden or disabled. If a submenu on the way to it is
            // blocked, the item counts as not found.
            choice->found = path.size() == 1;
            CloseAllPopups();
            finish();
            return;
        }
        m->setActiveAction(next);
        // For an item inside a submenu, the first tick sends Right to open the submenu; the next
        // finds that as the active popup with a path of length 1 and sends Return.
        QKeyEvent down(QEvent::KeyPress, next->menu() ? Qt::Key_Right : Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(m, &down);
        if (path.size() == 1) {
            choice->found = true;
            choice->enabled = true;
            finish();
        }
        // A submenu opened: the next tick goes on inside it.
    });
    poll->start();
    return choice;
}

namespace {

// The top-level menu that holds an item of the menu form ("" for another name).
std::string MenuHolding(const std::string& item) {
    // The entry that stands for a top-level menu itself is passed over, since it is not something
    // to choose.
    for (const MenuItemDef& d : MenuTable())
        if (d.name == item && !(d.submenu && d.parent.empty() && d.menu == d.name)) return d.menu;
    return {};
}

}  // namespace

// Looks up which menu holds the item and opens that menu from the widget a user would click. A
// failed ASSERT leaves only this function, so the calling test goes on unless it checks for the
// failure.
void Harness::ChooseMenuItem(const std::string& item) {
    const std::string menu = MenuHolding(item);
    ASSERT_FALSE(menu.empty()) << item << " is no item of the menu form";
    // The labels of the main window's menu bar, each opening its menu.
    static const std::map<std::string, std::string> labels = {
        {"PopFile", "Label5"},         {"PopStrumenti", "Label7"}, {"PopVisualizzazione", "Label11"},
        {"OpenDB", "LabelDatabase"},   {"popExtra", "LabelExtra"}, {"popDemoSongs", "LabelSongs"}};
    if (auto l = labels.find(menu); l != labels.end()) {
        QWidget* label = Control(l->second);
        ASSERT_TRUE(label && label->isVisible()) << l->second << " (which opens " << menu << ") is not shown";
        ChooseMenuItemFrom(item, label);
        return;
    }
    if (menu == "popMen") {
        // The first of these pictures that is visible takes the right click. With none shown, the
        // click goes to the window's lower left corner, 2 pixels in.
        for (const char* name : {"ImageLogo", "ImageCDG", "antvideo"})
            if (QWidget* w = Control(name); w && w->isVisible()) {
                ChooseMenuItemFrom(item, w, Qt::RightButton);
                return;
            }
        ChooseMenuItemFrom(item, &mainw(), Qt::RightButton, QPoint(2, mainw().height() - 2));
        return;
    }
    if (menu == "popOnList") {
        shell::SongGridWidget& g = mainw().grid();
        ASSERT_TRUE(g.isVisible()) << "the song grid is not shown";
        QModelIndex at = g.currentIndex();
        if (!at.isValid()) at = g.model()->index(0, 0);
        // The row's rectangle is in viewport coordinates, so the click is sent to the viewport and
        // not to the grid.
        ChooseMenuItemFrom(item, g.viewport(), Qt::RightButton, g.visualRect(at).center());
        return;
    }
    if (menu == "DBMenu") {
        // The database window's own menu label.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "DataBaseW" && top->isVisible()) {
                ChooseMenuItemFrom(item, top->findChild<QWidget*>("LabelDatabase"));
                return;
            }
        FAIL() << item << " lives in the database window's menu, and that window is not shown";
    }
    FAIL() << item << " lives in " << menu << ", which the test opens from its widget (ChooseMenuItemFrom)";
}

void Harness::ChooseMenuItemFrom(const std::string& item, QWidget* opener, Qt::MouseButton button, QPoint at) {
    ASSERT_NE(opener, nullptr) << item;
    CommandRegistry& r = app().shell.commands;
    const std::string command = SplitArrayName(item).first;
    int ran = 0;
    // The observer refers to local variables, so it is removed below before the first ASSERT,
    // which could return and leave it dangling.
    r.SetObserver([&](const std::string& name, const CommandArgs&) { ran += name == command; });
    // Armed before the click, because the press may not return until the menu is closed.
    auto choice = ChooseInNextMenu(item);
    // The cursor over the click: a menu raised at the mouse pops up there.
    QCursor::setPos(opener->mapToGlobal(at.x() < 0 ? QPoint(opener->width() / 2, opener->height() / 2) : at));
    ClickWidget(opener, button, at);
    RunFor(20);
    r.SetObserver(nullptr);
    ASSERT_TRUE(choice->shown) << opener->objectName().toStdString() << " opened no menu for " << item;
    ASSERT_TRUE(choice->found) << item << " is not in the menu " << choice->menu;
    ASSERT_TRUE(choice->enabled) << item << " is hidden or disabled in " << choice->menu;
    // Exactly one run is wanted, so a choice that triggers its command twice fails as well.
    EXPECT_EQ(ran, 1) << "choosing " << item << " ran its command " << ran << " times";
}

// A negative x means the centre of the widget. The events go straight to the widget without hit
// testing, so it receives them even if another one covers it.
void Harness::ClickWidget(QWidget* w, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers mods) {
    if (!w) return;
    const QPointF local = at.x() < 0 ? QPointF(w->width() / 2.0, w->height() / 2.0) : QPointF(at);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, mods);
    QCoreApplication::sendEvent(w, &press);
    // A modal pop-up raised by the press has run its own loop by now.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, mods);
    QCoreApplication::sendEvent(w, &release);
    RunFor(10);
}

// Without a focused widget the main window gets the key. The release goes to the same target as
// the press, even if the press moved the focus.
void Harness::PressKey(int key, Qt::KeyboardModifiers mods, const QString& text) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = &mainw();
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(target, &up);
    RunFor(10);
}

void Harness::TypeInto(QWidget* edit, const QString& text) {
    if (!edit) return;
    ClickWidget(edit);
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // The old text is selected by now, and typing replaces it. Empty text sends no keys that would
    // do so, hence the Delete.
    if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
    else QTest::keyClicks(edit, text);
    RunFor(10);
}

bool Harness::HandOff(const std::vector<std::string>& args) {
    platform::SingleInstance second(program_->Handoff()->socketPath());
    return second.SendToRunning(platform::BuildHandoffCommandLine(args));
}

// Sends the enter event and then the drop, as a real drag would. Neither event owns the mime data,
// so it is deleted here after both have been handled.
void Harness::Drop(const std::vector<std::string>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
    data->setUrls(urls);
    const QPointF at(mainw().width() / 2.0, mainw().height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&mainw(), &enter);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&mainw(), &drop);
    delete data;
    RunFor(10);
}

// A hidden label counts as no status, so a caption left over from earlier is not returned.
std::string Harness::StatusText() {
    const zv::Control& c = mainw().shell().controls().at("LabelSave");
    return c.visible ? c.caption : std::string();
}

QImage Harness::Grab(QWidget* w) {
    QWidget* target = w ? w : static_cast<QWidget*>(&mainw());
    return target->grab().toImage();
}

std::vector<Harness::Note> Harness::NotesOn() const {
    std::vector<Note> out;
    for (const auto& e : rec_.entries()) {
        if (e.kind != platform::MidiRecorder::Kind::Short || e.len < 3) continue;
        const std::vector<uint8_t> b = rec_.bytesOf(e);
        // The mask drops the channel, so 0x93 matches as well as 0x90. A note-on with velocity 0
        // is a note-off in MIDI and is left out.
        if ((b[0] & 0xF0) == 0x90 && b[2] > 0) out.push_back({e.tNs, e.playNs, e.dev, b[0], b[1], b[2]});
    }
    return out;
}

void SaveArtifact(const QImage& img, const std::string& name) {
    QDir().mkpath(QStringLiteral(ZV_ARTIFACT_DIR));
    img.save(QStringLiteral(ZV_ARTIFACT_DIR "/") + QString::fromStdString(name) + QStringLiteral(".png"));
}

// Decodes the file with a state of its own, using the app's options and logo, which gives a
// picture to compare with the shown one without touching the player. The format matches that of
// ShownPicture.
QImage CdgDecoderFrame(const App& app, const std::string& cdg, int64_t ms) {
    CdgState st;
    st.opt = ReadCdgOptions(app.core.opt);
    st.PicSmallLogo = app.video.cdg.PicSmallLogo;
    OpenCdg(st, cdg);
    PlayCdgTo(st, ms);
    return st.picCDG.convertToFormat(QImage::Format_RGB32);
}

QImage ShownPicture(QLabel* label) {
    const QPixmap p = label->pixmap();
    return p.isNull() ? QImage() : p.toImage().convertToFormat(QImage::Format_RGB32);
}

// The alpha byte is ignored. The box grows from a null rectangle: hits at (2,3) and (5,4) give one
// at (2,3), 4 wide and 2 high, and no hit leaves it null.
int CountColour(const QImage& img, QRgb colour, QRect* box) {
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    QRect b;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                ++n;
                if (box) b |= QRect(x, y, 1, 1);
            }
    }
    if (box) *box = b;
    return n;
}

// Option colours keep red in the lowest byte, so 0x0000FF is pure red and 0x123456 becomes red
// 0x56, green 0x34, blue 0x12.
QRgb FromOptionColour(int rgb) { return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

float RecentRms(Harness& h, int ms) {
    // Widened to 64 bits before multiplying, since 3000 ms is already 3,000,000,000 ns, more than
    // a 32-bit int holds.
    const int64_t now = Harness::NowNs();
    return h.audio().RmsBetween(now - int64_t{ms} * 1'000'000, now);
}

}  // namespace zv::e2e
