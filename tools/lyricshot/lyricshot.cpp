/*
 * Renders the karaoke lyrics of a song off screen and saves, for each asked position, a PNG of
 * each display and a JSON description of the text on it. ParseShotArgs turns the command line into
 * options, and RunLyricShot builds an App with the real sequencer and lyric engine, in-memory
 * surfaces and a recording MIDI device. It then moves a manual clock, or seeks, to each position
 * and runs the display tick that draws. ShotSurface notes each draw on its way to the real
 * surface, and Describe matches those notes with the layout's text slots. Without seeking the
 * clock only runs forward, so the positions have to be in rising order.
 */
#include "tools/lyricshot/lyricshot.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_display_view.h"
#include "karaoke/main_layout.h"
#include "karaoke/monitor_layout.h"
#include "karaoke/monitor_view.h"
#include "karaoke/over_video.h"
#include "karaoke/lyric_text.h"
#include "platform/surface/font_guards.h"
#include "media/media_state.h"
#include "platform/atomic_file.h"
#include "platform/clock/playback_clock.h"
#include "platform/fonts.h"
#include "platform/midi/midi_recorder.h"
#include "platform/surface/qimage_lyric_surface.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "sequencer/song_bridge.h"
#include "karaoke/clone_rule.h"
#include "shell/layout.h"
#include "song/lyric_engine.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "tests/support/null_main_display_view.h"
#include "tests/support/recording_lyric_host.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>

namespace zv::lyricshot {

namespace {

using platform::ColorRef;
using platform::SurfaceRect;

// ---------------------------------------------------------------- arguments

bool ParseInt(const std::string& s, int& out) {
    // Accepts a string only when the number fills it: "12x", an empty string, a leading space or
    // plus sign and a value too large for int all fail. On "12x" out has already been set to 12,
    // so callers must not use it after a false.
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Splits at the first x of either case, so "1280x720" gives 1280 and 720, while "1280x720x2" fails
// because "720x2" is not a number. Each side must lie in 1 to 16384. The outputs may be changed
// even when the result is false.
bool ParseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 && w <= 16384 &&
           h <= 16384;
}

// Adds the positions to what out already holds, so a second --at extends the first.
// "3000,1000,1000" ends as 1000, 3000.
bool ParsePositions(const std::string& s, std::vector<int>& out) {
    std::size_t from = 0;
    // The equal case matters: after a comma at the very end one more round runs on an empty part,
    // and ParseInt rejects it. So "1000," is an error, not a list of one.
    while (from <= s.size()) {
        const auto comma = s.find(',', from);
        const std::string part = s.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        int ms = 0;
        if (!ParseInt(part, ms) || ms < 0) return false;
        out.push_back(ms);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // RunLyricShot runs the clock forward from one position to the next, so an earlier position
    // after a later one could not be reached. Duplicates would write the same files twice.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return !out.empty();
}

// ------------------------------------------------------------ the windows

// The main window as the lyric layout sees it: a client area of the asked
// size, shown, with or without the mixer panel.
// The main window's answers for the layout: its size and the mixer panel.
using ShotHost = lyric_test::RecordingHost;


// The display tick's view of the main window: no labels, and the panel and
// video flags the run asks for.
class ShotMainView : public test::NullMainDisplayView {
public:
    // Set by the run after the panels are laid out and read by each display tick through Flags.
    MainViewFlags flags;
    MainViewFlags Flags() const override { return flags; }
};

// Reports a monitor with nothing on it but the lyrics: no element visible, no banner and a banner
// height of 0. Requests to show something are dropped, so they cannot change a later answer.
class ShotMonitorView : public MonitorView {
public:
    bool Visible(MonitorElement) const override { return false; }
    void SetVisible(MonitorElement, bool) override {}
    void ShowCdgPicture(const QImage&) override {}
    int BannerHeight() const override { return 0; }
    bool BannerLoaded() const override { return false; }
};

// The real surface, noting each text drawn (with the font in force) and each
// slot's sung boundary until an erase covers its origin.
class ShotSurface : public platform::QImageLyricSurface {
public:
    // One plain text with its origin, its measured width, and the fit state and horizontal scale
    // at the time it was drawn.
    struct Run {
        int x = 0, y = 0, width = 0;
        std::string text;
        bool fit = false;
        double scaleX = 1;
    };
    struct Sung {
        int x = 0, y = 0, boundary = 0;
    };
    // In drawing order, which RunAt relies on to find the newest text at a place.
    std::vector<Run> runs;
    // Keyed by slot, so a later draw for the same slot replaces the earlier boundary.
    std::map<int, Sung> sung;
    // Rectangle texts as drawn, with their rows; the sung characters of each.
    struct RectRun {
        SurfaceRect rect;
        unsigned flags = 0;
        std::string text;
        std::vector<RectRow> rows;
        int sungChars = 0;
        int px = 0;
    };
    std::vector<RectRun> rects;

    int DrawTextRect(const SurfaceRect& r, const std::string& utf8, unsigned flags, ColorRef color) override {
        // Rows and pixel size are taken at draw time, because the font may have changed by the
        // time the record is described. The sung count starts at 0 and is raised by DrawSungRect.
        rects.push_back({r, flags, utf8, RectTextRows(r, utf8, flags), 0, platform::ToQFont(Font()).pixelSize()});
        return QImageLyricSurface::DrawTextRect(r, utf8, flags, color);
    }
    int DrawSungRect(int slot, const SurfaceRect& r, const std::string& utf8, unsigned flags, int n,
                     ColorRef color) override {
        const int done = QImageLyricSurface::DrawSungRect(slot, r, utf8, flags, n, color);
        // Finds the matching records by top left corner and text, since the draw call carries no
        // other key. The maximum keeps a later call with fewer sung characters from lowering the
        // count.
        for (RectRun& run : rects)
            if (run.rect.left == r.left && run.rect.top == r.top && run.text == utf8)
                run.sungChars = std::max(run.sungChars, done);
        return done;
    }

    void DrawText(int x, int y, const std::string& utf8, ColorRef color) override {
        runs.push_back({x, y, TextAdvance(utf8), utf8, FitLive(), Font().scaleX});
        QImageLyricSurface::DrawText(x, y, utf8, color);
    }
    int DrawSung(int slot, int x, int y, const std::string& shown, int sungChars, ColorRef color) override {
        // The base class works out the boundary while drawing, so it is recorded after the call,
        // unlike the plain texts above.
        const int b = QImageLyricSurface::DrawSung(slot, x, y, shown, sungChars, color);
        sung[slot] = {x, y, b};
        return b;
    }
    void Erase(const SurfaceRect& r) override {
        // Tests the origin alone, with right and bottom outside: for a rectangle from 0 to 100, a
        // text at x 99 is forgotten and one at 100 is kept. A text that starts outside and merely
        // reaches into the rectangle also stays recorded.
        auto inside = [&r](int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        std::erase_if(runs, [&](const Run& run) { return inside(run.x, run.y); });
        std::erase_if(sung, [&](const auto& kv) { return inside(kv.second.x, kv.second.y); });
        std::erase_if(rects, [&](const RectRun& run) { return inside(run.rect.left, run.rect.top); });
        QImageLyricSurface::Erase(r);
    }
    void EraseAll() override {
        runs.clear();
        sung.clear();
        rects.clear();
        QImageLyricSurface::EraseAll();
    }
    bool SetBackgroundPicture(const std::string& path) override {
        const bool ok = QImageLyricSurface::SetBackgroundPicture(path);
        if (ok) {
            runs.clear();
            sung.clear();
        }
        return ok;
    }

    // The last text drawn with its cell at (x, y), if still shown.
    const Run* RunAt(int x, int y) const {
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            if (it->x == x && it->y == y) return &*it;
        return nullptr;
    }
};

// A common shape for the text positions of the main window and the monitor, so that Describe can
// serve both.
struct SlotPos {
    int left, top;
};

// Chord fixture: line i of the file is lyric line i's chord text (anything
// after a "|" is ignored).
void ReadChordFixture(const std::string& text, ChordLyricsState& chords) {
    std::size_t from = 0;
    // With the equal case a text that ends in a newline gives one more, empty, row, as long as the
    // table has room.
    for (std::size_t line = 0; from <= text.size() && line < chords.ChordLineTexts.size(); ++line) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(from, end - from);
        if (!row.empty() && row.back() == '\r') row.pop_back();
        const std::size_t bar = row.find('|');
        // Without a bar, find gives npos and substr then takes the whole row.
        chords.ChordLineTexts[line] = row.substr(0, bar);
        from = end + 1;
    }
}

// Reads only what the surface has recorded and still counts as shown. Slots yield the single-line
// texts and their sung boundaries; the rectangle texts are listed on their own with their rows, as
// they belong to no slot.
QJsonObject Describe(const ShotSurface& s, const std::vector<SlotPos>& slots, int positionMs, double songPos) {
    QJsonArray list;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const ShotSurface::Run* run = s.RunAt(slots[k].left, slots[k].top);
        // Empty slots are left out, so an entry's place in the list is not its slot number; the
        // "slot" value is.
        if (!run) continue;
        int boundary = 0;
        const auto it = s.sung.find(static_cast<int>(k));
        // A boundary counts only when it was drawn at the run's own origin. If the slot has moved
        // since, the old boundary says nothing about this text and 0 is reported.
        if (it != s.sung.end() && it->second.x == run->x && it->second.y == run->y) boundary = it->second.boundary;
        QJsonObject o;
        o["slot"] = static_cast<int>(k);
        o["text"] = QString::fromStdString(run->text);
        o["x"] = run->x;
        o["y"] = run->y;
        o["width"] = run->width;
        o["sung"] = boundary;
        o["fit"] = run->fit;
        o["scaleX"] = run->scaleX;
        list.append(o);
    }
    QJsonObject doc;
    doc["position"] = positionMs;
    doc["songPos"] = songPos;
    doc["width"] = s.Width();
    doc["height"] = s.Height();
    doc["fitLive"] = s.FitLive();
    // The size of the base font, not of the font in force, which may have been narrowed or changed
    // for the last text.
    doc["fontPx"] = platform::ToQFont(s.BaseFont()).pixelSize();
    doc["slots"] = list;
    QJsonArray rects;
    for (const ShotSurface::RectRun& run : s.rects) {
        QJsonObject o;
        o["text"] = QString::fromStdString(run.text);
        o["left"] = run.rect.left;
        o["top"] = run.rect.top;
        o["right"] = run.rect.right;
        o["bottom"] = run.rect.bottom;
        o["flags"] = static_cast<int>(run.flags);
        o["px"] = run.px;
        o["sungChars"] = run.sungChars;
        QJsonArray rows;
        for (const auto& row : run.rows) {
            QJsonObject r;
            r["first"] = row.first;
            r["count"] = row.count;
            r["x"] = row.x;
            r["width"] = row.width;
            r["top"] = row.top;
            rows.append(r);
        }
        o["rows"] = rows;
        rects.append(o);
    }
    doc["rects"] = rects;
    return doc;
}

bool WriteJson(const QString& path, const QJsonObject& o) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Indented);
    // A short write, for example on a full disk, counts as a failure just like a file that cannot
    // be opened.
    return f.write(bytes) == bytes.size();
}

}  // namespace

// Goes through the arguments once and stops at the first bad one, with the reason in error and no
// options returned. Repeated options overwrite the earlier value, except --at, which adds to it.
std::optional<ShotOptions> ParseShotArgs(const std::vector<std::string>& args, std::string& error) {
    ShotOptions o;
    bool haveAt = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // as an option. It is taken as it stands: "--song --mixer" makes "--mixer" the song name.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--mixer") {
            o.mixer = true;
        } else if (a == "--side-panel") {
            o.sidePanel = true;
        } else if (a == "--video-background") {
            o.videoBackground = true;
        } else if (a == "--seek") {
            o.seek = true;
        } else if (a == "--song" || a == "--at" || a == "--main-style" || a == "--mon-style" || a == "--main-size" ||
                   a == "--mon-size" || a == "--fps" || a == "--background" || a == "--out" || a == "--mon-base" ||
                   a == "--chords") {
            if (!value(v)) {
                error = a + " needs a value";
                return std::nullopt;
            }
            // Stays true for the plain text options, whose files are first tried in RunLyricShot.
            // The numeric ones set it from their parse and range check.
            bool ok = true;
            if (a == "--song") o.song = v;
            else if (a == "--out") o.outDir = v;
            else if (a == "--background") o.background = v;
            else if (a == "--chords") o.chords = v;
            else if (a == "--at") ok = haveAt = ParsePositions(v, o.atMs);
            else if (a == "--main-style") ok = ParseInt(v, o.mainStyle) && o.mainStyle >= 0 && o.mainStyle <= 6;
            else if (a == "--mon-style") ok = ParseInt(v, o.monStyle) && o.monStyle >= 1 && o.monStyle <= 5;
            else if (a == "--main-size") ok = ParseSize(v, o.mainWidth, o.mainHeight);
            else if (a == "--mon-size") ok = ParseSize(v, o.monWidth, o.monHeight);
            else if (a == "--fps") ok = ParseInt(v, o.fps) && o.fps >= 0 && o.fps <= 3;
            else if (a == "--mon-base") ok = ParseInt(v, o.monBaseFont) && o.monBaseFont > 0 && o.monBaseFont < 1000;
            if (!ok) {
                error = "bad value for " + a + ": " + v;
                return std::nullopt;
            }
        } else {
            error = "unknown argument: " + a;
            return std::nullopt;
        }
    }
    // An empty value counts as missing, so passing "" for the song or the output folder ends here
    // too.
    if (o.song.empty() || o.outDir.empty() || !haveAt) {
        error = "--song, --at and --out are required";
        return std::nullopt;
    }
    return o;
}

// Registers fixed font files before anything is measured, so text widths and line breaks do not
// hang on the fonts a machine prefers. The static makes it run once per process however many shots
// are made. The result of loading is not checked: where a file is missing, Qt chooses from the
// fonts it has.
void PinFonts() {
    static const bool done = [] {
        for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"})
            QFontDatabase::addApplicationFont(f);
        platform::ApplyFontSubstitutions();
        return true;
    }();
    (void)done;
}

// Returns the paths written, PNG and JSON in turn, or an empty list with the reason in error.
// Files saved before a failure stay on disk, though they are not returned. The set-up order
// matters: options, song, sequencer, surfaces and layout come first, then the clock, then the
// shots.
std::vector<std::string> RunLyricShot(const ShotOptions& opt, std::string& error) {
    PinFonts();
    if (!QDir().mkpath(QString::fromStdString(opt.outDir))) {
        error = "cannot make " + opt.outDir;
        return {};
    }
    const std::optional<std::string> bytes = platform::ReadFileBytes(opt.song, 64u << 20);
    // An empty file is reported as unreadable here and does not get as far as the song loader.
    if (!bytes || bytes->empty()) {
        error = "cannot read " + opt.song;
        return {};
    }

    // Declared before the app, which points at them until it is gone; the
    // outputs record their close into the recorder.
    platform::MidiRecorder rec;
    ShotHost host;
    ShotMainView mainView;          // labels, meters and pictures go nowhere
    ShotMonitorView monView;
    ShotSurface mainSurface, monSurface, mainStrip, monStrip;
    auto app = std::make_unique<App>();
    App& a = *app;
    Settings& o = a.core.opt;
    o.LyricDisplayStyle = opt.mainStyle;
    o.KarMonStyle = opt.monStyle;
    o.Fps = opt.fps;
    // A value of 0 or less keeps the setting the App starts with.
    if (opt.monBaseFont > 0) o.KarMonBaseFontSize = opt.monBaseFont;

    LoadReport report;
    if (!LoadSongFromBytes(a.song, *bytes, ReadSongLoadOptions(a), report)) {
        error = "not a song file: " + opt.song;
        return {};
    }

    // The sequencer on a manual clock, playing into a recording device.
    SequencerState& s = a.seq;
    // Time passes only when the loop below fires this clock, so the pictures do not depend on how
    // fast the machine runs. It is shared because the sequencer and the loop both hold it.
    auto clock = std::make_shared<platform::ManualClock>();
    RefreshSequencerSettings(a);
    s.clockOverride = clock;
    std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
    devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "lyricshot"));
    InstallMidiOutDevices(s, std::move(devs));
    s.outs.open(0);
    InstallSequencerSongHooks(a);
    InstallKaraokeEngine(a);
    a.media.SongKind = kKindMidi;

    // The main window's lyric stage and the monitor's lyric surface, laid out
    // as the windows lay them out at these sizes.
    host.width = opt.mainWidth;
    host.height = opt.mainHeight;
    host.mixer = opt.mixer;
    mainSurface.Resize(opt.mainWidth, opt.mainHeight);
    monSurface.Resize(opt.monWidth, opt.monHeight);
    mainSurface.SetBackgroundColor(0);
    monSurface.SetBackgroundColor(0);
    if (!opt.background.empty()) {
        if (!mainSurface.SetBackgroundPicture(opt.background) || !monSurface.SetBackgroundPicture(opt.background)) {
            error = "cannot read picture " + opt.background;
            return {};
        }
    }
    a.kar.display.Host = &host;
    a.kar.tick.view = &mainView;
    a.kar.MainSurface = &mainSurface;
    a.kar.MonitorSurface = &monSurface;
    ApplyLyricFontSize(a);
    LayoutMainPanels(a);
    mainView.flags.EditViewVisible = opt.sidePanel;
    mainView.flags.VideoBackgroundActive = opt.videoBackground;
    host.videoBackground = opt.videoBackground;
    if (!opt.chords.empty()) {
        const std::optional<std::string> text = platform::ReadFileBytes(opt.chords, 1u << 20);
        if (!text) {
            error = "cannot read " + opt.chords;
            return {};
        }
        ReadChordFixture(*text, a.kar.chords);
        // Set after the fixture has been read, so the flag and the chord texts agree.
        a.song.ChordsLoaded = -1;
    }

    MonitorState& m = a.kar.monitor;
    m.view = &monView;
    m.KarMonVisible = true;
    // The base size is meant for a width of 1280 and grows with the monitor: at 1920 wide and base
    // 40 it is 60, plus 2, so 62 points. The division by 1280.0 keeps the fraction; whole numbers
    // would turn 1.5 into 1.
    const int pt = static_cast<int>(std::floor(opt.monWidth / 1280.0 * o.KarMonBaseFontSize)) + 2;
    // Goes to whole pixels and back to points: 62 points are 82.67 pixels, rounded to 83, which is
    // 62.25 points and rounds to 62.
    m.KarMonFontSize = static_cast<int32_t>(std::lround(std::lround(pt * 4.0 / 3.0) * 0.75));
    // After the size is stored, because the base font is made from the App's state; the lines are
    // then laid out on a surface that already has this font.
    monSurface.SetFont(MonitorBaseFont(a));
    ClearMonitorLyrics(a);
    LayoutMonitorLines(a, 7);
    m.KarMonWidth = opt.monWidth;
    if (opt.videoBackground) {
        // The strips as the windows size them.
        const platform::FontSpec mainFont = platform::WithPointSize(MainLyricFont(a), std::max(MainLyricSizePt(a), 36.0));
        // The final height depends on the heights of two fonts, and those are measured on the
        // strip itself. So it gets its width and a height of 1 first, and its real height once
        // both are known.
        mainStrip.Resize(opt.mainWidth, 1);
        mainStrip.SetFont(mainFont);
        // Read before the next SetFont, which would replace the large font by the one for the next
        // line and lose this height.
        const int cell = mainStrip.CellHeight();
        mainStrip.SetFont(platform::WithPointSize(mainFont, kOverVideoMainNextPt));
        mainStrip.Resize(opt.mainWidth, VideoLyricStripHeight(cell, mainStrip.CellHeight()));
        monStrip.Resize(opt.monWidth, 1);
        monStrip.SetFont(MonitorBaseFont(a));
        const int monCell = monStrip.CellHeight();
        monStrip.SetFont(platform::WithPointSize(MonitorBaseFont(a), OverVideoMonitorNextPt(m.KarMonFontSize)));
        monStrip.Resize(opt.monWidth, VideoLyricStripHeight(monCell, monStrip.CellHeight()));
        mainStrip.SetBackgroundColor(0x0C0C0C);
        monStrip.SetBackgroundColor(0x0C0C0C);
        // Handed over only under a background video. In other runs the strips keep a width of 0,
        // and the output loop passes over them.
        a.kar.MainVideoLyricBox = &mainStrip;
        a.kar.MonitorVideoLyricBox = &monStrip;
    }
    ResetLyricProgress(a.song);

    s.TicksPerPeriod = s.settings.ClockPeriod * s.TickFactor.load();
    // Puts the song at its start before the clock runs, so the first fire counts from 0.
    SeekToTick(s, a.song, 0, true);
    if (!StartClockFor(s, a.song)) {
        error = "the clock did not start";
        return {};
    }
    // At least 1 for both values, so that the division below cannot divide by zero when the clock
    // period is under 1.
    const int interval = std::max(LedTimerInterval(opt.fps), 1);
    const int period = std::max(static_cast<int>(s.settings.ClockPeriod), 1);
    // How many clock periods pass between two redraws. An interval of 40 with a period of 10 gives
    // 4; an interval shorter than the period gives 0 and is raised to 1, or the song would stand
    // still.
    const int firesPerTick = std::max(interval / period, 1);

    std::vector<std::string> written;
    // Lives outside the loop, so only the very first position forces a tick.
    bool ticked = false;
    for (const int at : opt.atMs) {
        // Jumps straight to the position and draws once, so the shot does not carry over what
        // playing up to it would have drawn on the way.
        if (opt.seek) {
            SeekToTick(a, at, false);
            DisplayTick(a);
        } else {
            // The first tick at or past the position, as the window's timer would.
            for (long guard = 0; guard < 10'000'000; ++guard) {
                // The first tick is forced because nothing has been drawn before it, which matters
                // for position 0. Later positions that the song has already passed reuse the
                // current picture. After the end of the song the remaining positions show the last
                // state.
                if (ticked && (s.snapshot.read().SongPos >= at || s.SongEnded.load())) break;
                // The clock runs before the redraw, so the display shows the position just reached
                // and not the one before.
                clock->fire(firesPerTick);
                DisplayTick(a);
                ticked = true;
            }
        }
        // Read once, so the files of one shot carry the same song position. It can lie past the
        // asked one, since the song moves in steps of a whole tick.
        const double pos = s.snapshot.read().SongPos;
        // Copied after the tick for each shot, because drawing may move the slots and Describe
        // matches them by exact position.
        const std::vector<SlotPos> mainSlots = [&] {
            std::vector<SlotPos> v;
            for (const auto& p : a.kar.display.LyricTextPos) v.push_back({p.Left, p.Top});
            return v;
        }();
        const std::vector<SlotPos> monSlots = [&] {
            std::vector<SlotPos> v;
            for (const auto& p : m.MonTextPos) v.push_back({p.Left, p.Top});
            return v;
        }();
        // The strips have no slot table, so their JSON has an empty slot list and describes the
        // texts drawn in rectangles.
        const std::vector<SlotPos> noSlots;
        const QString dir = QString::fromStdString(opt.outDir) + "/";
        const QString ms = QString::number(at);
        struct Out {
            const char* name;
            const ShotSurface& surface;
            const std::vector<SlotPos>& slots;
        } outs[] = {{"main-", mainSurface, mainSlots},
                    {"monitor-", monSurface, monSlots},
                    {"strip-main-", mainStrip, noSlots},
                    {"strip-monitor-", monStrip, noSlots}};
        for (const Out& out : outs) {
            if (out.surface.Width() == 0) continue;   // no strips without a video
            // The asked position goes into the name, not the one reached: main-5000.png may show a
            // little later moment, which the JSON gives as songPos.
            const QString png = dir + out.name + ms + ".png";
            const QString json = dir + out.name + ms + ".json";
            if (!out.surface.Render().save(png, "PNG")) {
                error = "cannot write " + png.toStdString();
                return {};
            }
            if (!WriteJson(json, Describe(out.surface, out.slots, at, pos))) {
                error = "cannot write " + json.toStdString();
                return {};
            }
            written.push_back(png.toStdString());
            written.push_back(json.toStdString());
        }
    }
    // Stops the clock while the app, the surfaces and the recorder still exist.
    StopClock(s);
    return written;
}

}  // namespace zv::lyricshot
