/*
 * Makes a text or picture file the current song, although it has no sound of its own. Both loaders
 * first refuse a missing file, then stop playback and set the song state and captions through
 * BecomeSilentSong, and end with the background. Text also passes through ReadSheet, which parses
 * RTF or decodes plain text, and on to the main reading desk and, if the option asks for it, the
 * monitor's desk. Stopping playback hides both desks, so it has to come before the new sheet is
 * shown.
 */
#include "core/app.h"
#include "core/helpers.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "karaoke/monitor_layout.h"
#include "playback/reading_desk.h"
#include "playback/transport.h"
#include "song/song_load.h"
#include "song/song_text.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <cctype>

namespace zv {

namespace {

constexpr int kUiTextFileNotFound = 149;
// The sheet's colour and centring reach this far (the whole sheet in practice).
constexpr int kDeskRange = 999999;
// A sheet has no duration, so it gets a nominal one of about 27.8 hours (99999999 / 3600000).
constexpr int64_t kSheetLengthMs = 99999999;
constexpr int kMixerWidth = 251;
// A sheet bigger than this is not a sheet.
constexpr std::uintmax_t kMaxSheetBytes = 64ull << 20;

std::string UpperTail(const std::string& path) {
    std::string t = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

bool ReportMissing(App& app, const std::string& path) {
    // True means missing, and the loaders return on it before they stop anything, so a wrong path
    // leaves the current song playing.
    if (FileExists(path)) return false;
    ShowStatus(app.core.services, Ui(app.core.lang, kUiTextFileNotFound) + " -" + path);
    return true;
}

// Steps shared by both loaders: the file becomes a silent current song.
void BecomeSilentSong(App& app, const std::string& path, std::string& title) {
    IPlaybackWindow* w = app.play.window.get();
    app.media.AudioFilePath = path;
    // Ends the previous song and hides its sheet. Done after the new text was loaded, it would
    // hide that text again.
    StopPlayback(app);
    if (w) w->HideCdgPicture();
    app.seq.peers.CdgPresent = false;
    app.media.IsWavSong = false;
    if (w) w->SetTempoCaption("N/D");
    app.media.AudioLengthMs = kSheetLengthMs;
    title = FileNameFromPath(path, false);
    if (w) w->SetTitleCaption(title);
    app.play.CurrentSong.File = path;
    if (w) w->EnableSaveSettings(false);
}

// The main window's background and the monitor's follow the sheet.
void ShowSheetBackground(App& app, const std::string& picture, int margin) {
    if (IPlaybackWindow* w = app.play.window.get()) w->SetMainBackground(picture, margin);
    if (app.kar.monitor.KarMonVisible) LoadMonitorBackground(app);
}

int CropMargin(App& app) {
    const auto& margins = app.core.derived.ImageCropMargins;
    // Keeps an out-of-range ImageCrop inside the table: with four margins, 9 reads the last one
    // and -1 the first. The table needs at least one entry.
    const auto i = static_cast<size_t>(std::clamp(app.core.opt.ImageCrop, 0, static_cast<int>(margins.size()) - 1));
    return margins[i];
}

// Works on text already in the desk, so it is called after Load. TXT gets one text colour for the
// whole sheet; RTF keeps the colours of its document and takes only the background and, by option,
// the centring.
void FormatDesk(IReadingDesk& d, const std::string& tail, const Settings& o) {
    if (tail == "TXT") {
        d.SetBackColor(o.TxtBackColor);
        d.ColorRange(0, kDeskRange, o.TxtForeColor);
        if (o.TxtCustomColors) d.CenterRange(0, kDeskRange);
    } else if (tail == "RTF") {
        d.SetBackColor(o.RtfBackColor);
        if (o.RtfCustomColors) d.CenterRange(0, kDeskRange);
    } else {
        return;
    }
    // Ends with an empty selection at the start of the sheet.
    d.Select(0, 0);
}

DeskFont FontOf(const Settings& o) { return {o.TxtFontName, o.TxtFontSize, o.TxtFontBold, o.TxtFontItalic}; }

}  // namespace

std::string DecodeSheetText(std::string_view bytes, int fontCharset) {
    std::string text;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // UTF-8 is tried first because text in a single-byte code page rarely passes the check: a lone
    // E9 byte at the end of a word fails it, so the whole sheet is then decoded with the code page
    // of the font's charset. Plain ASCII passes and reads the same either way.
    if (platform::IsValidUtf8(bytes))
        text = DecodeEventText(bytes, true, nullptr);
    else
        text = DecodeEventText(bytes, false, CodePageForCharset(fontCharset));
    // Every line end becomes one "\n".
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the "\n" of a "\r\n" pair so that it counts once: "a\r\nb\rc" becomes
            // "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ReadSheet(const std::string& path, int fontCharset, SheetContent& out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The size is checked before reading, so an oversized file is refused without being loaded.
    // The error_code form reports a vanished file as a failure here instead of throwing.
    if (ec || size > kMaxSheetBytes) return false;
    const auto bytes = platform::ReadFileBytes(path, kMaxSheetBytes);
    if (!bytes) return false;
    // Clears what a reused object held. A failure before this point leaves out as it was; an RTF
    // that cannot be parsed leaves it empty.
    out = SheetContent{};
    if (UpperTail(path) == "RTF") {
        auto doc = ReadRtf(*bytes);
        if (!doc) return false;
        out.rtf = true;
        out.doc = std::move(*doc);
        return true;
    }
    out.text = DecodeSheetText(*bytes, fontCharset);
    return true;
}

void LoadTextDocument(App& app, const std::string& path) {
    if (ReportMissing(app, path)) return;
    PlaybackState& s = app.play;
    IPlaybackWindow* w = s.window.get();
    const Settings& o = app.core.opt;
    std::string title;
    BecomeSilentSong(app, path, title);
    // A library song's stored settings, author, artist and picture.
    const auto& st = s.settings;
    // Runs before the author and interpreter are asked for. Each of these callbacks may be unset;
    // a missing one gives an empty text, and the caption then reads "Title - ".
    if (st.LoadMediaSongParameters) st.LoadMediaSongParameters();
    const std::string author = st.SongAuthor ? st.SongAuthor() : std::string();
    const std::string interpreter = st.SongInterpreter ? st.SongInterpreter() : std::string();
    if (w) {
        w->SetAuthorCaption(author);
        w->SetInterpreterCaption(interpreter);
        w->SetCurrentCaption(title + " - " + interpreter);
    }
    const std::string tail = UpperTail(path);
    if (tail == "TXT" || tail == "RTF") {
        app.media.SongKind = kKindSheet;
        LoadReadingDeskText(app, path);
    }
    const std::string media = w ? w->SongMediaPath() : std::string();
    // The song's own picture is used only if it exists and MediaImgMode is 0 or 2; otherwise the
    // background is set with no picture and no margin.
    if (FileExists(media) && (o.MediaImgMode == 0 || o.MediaImgMode == 2))
        ShowSheetBackground(app, media, CropMargin(app));
    else
        ShowSheetBackground(app, "", 0);
}

void LoadPictureDocument(App& app, const std::string& path) {
    if (ReportMissing(app, path)) return;
    PlaybackState& s = app.play;
    IPlaybackWindow* w = s.window.get();
    std::string title;
    BecomeSilentSong(app, path, title);
    // The performer label stays as the previous song left it.
    if (w) w->SetCurrentCaption(title + " - " + w->InterpreterCaption());
    ClearLyrics(app.song);
    app.media.SongKind = kKindSheet;
    if (w) {
        // The picture itself becomes the song's media path, the same path from which
        // LoadTextDocument takes its background.
        w->SetSongMediaPath(path);
        w->ShowLogo2();
    }
    ShowSheetBackground(app, path, CropMargin(app));
}

void LoadReadingDeskText(App& app, const std::string& path) {
    PlaybackState& s = app.play;
    IReadingDesk* desk = s.MainDesk.get();
    if (!desk) return;
    const Settings& o = app.core.opt;
    desk->SetDeskFont(FontOf(o));
    const IPlaybackWindow::DeskArea a = s.window ? s.window->ReadingDeskArea() : IPlaybackWindow::DeskArea{};
    // The desk fills what the mixer, status bar and bottom area leave free. A 1280 x 720 client
    // with the mixer visible, a status height of 30 and a bottom height of 100 gives left 251, top
    // 30, width 1029 and height 590. A window too small for that gives 0, not a negative size.
    const int left = a.mixerVisible ? kMixerWidth : 0;
    desk->SetBounds(left, a.statusHeight, std::max(0, a.clientWidth - left),
                    std::max(0, a.clientHeight - a.bottomHeight - a.statusHeight));
    SheetContent sheet;
    if (!ReadSheet(path, o.FontCharset, sheet)) {
        // The desk keeps its visibility; the monitor's desk is not touched.
        desk->SetPlainText("error while reading - :" + path);
        return;
    }
    const std::string tail = UpperTail(path);
    desk->Load(sheet);
    FormatDesk(*desk, tail, o);
    desk->SetShown(true);
    // HideReadingDesks makes the same test, so in mode 2 neither function touches the tablet
    // button.
    if (o.TabletPosMode != 2 && s.window) s.window->ShowTabletButton();
    if (!o.TextOnKarMonitor) return;
    IReadingDesk* twin = s.MonitorDesk.get();
    if (!twin) return;
    twin->SetDeskFont(FontOf(o));
    twin->Load(sheet);
    twin->SetShown(true);
    FormatDesk(*twin, tail, o);
}

namespace {

void ScrollDesks(App& app, int code) {
    PlaybackState& s = app.play;
    if (s.MainDesk) s.MainDesk->Scroll(code);
    // The monitor's desk scrolls only while shown; the main desk scrolls whether shown or not.
    if (s.MonitorDesk && s.MonitorDesk->Shown()) s.MonitorDesk->Scroll(code);
}

}  // namespace

void ScrollDeskDown(App& app, bool byPage) { ScrollDesks(app, byPage ? kDeskPageDown : kDeskLineDown); }
void ScrollDeskUp(App& app, bool byPage) { ScrollDesks(app, byPage ? kDeskPageUp : kDeskLineUp); }

void HideReadingDesks(App& app) {
    PlaybackState& s = app.play;
    if (s.MainDesk) s.MainDesk->SetShown(false);
    if (s.MonitorDesk) s.MonitorDesk->SetShown(false);
    if (app.core.opt.TabletPosMode != 2 && s.window) s.window->HideTabletButton();
}

}  // namespace zv
