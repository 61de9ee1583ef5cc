/*
 * Loads files picked in the open dialog or dropped on the window, and passes the current song's
 * file to the import. Each path is normalised, its last three characters become a type code, and
 * that code picks a loader. The dialog and the drop share one single-file routine and differ in
 * the choosing function and the extension text they hand to it. A drop of several files skips the
 * loaders and fills the quick list instead.
 */
#include "playback/open_drop.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_song.h"
#include "media/video/video_songs.h"
#include "playback/playback_state.h"
#include "playback/reading_desk.h"
#include "playback/running_order.h"
#include "playback/song_type_labels.h"
#include "sequencer/sequencer_state.h"
#include "song/song_load.h"
#include "songlists/songlists_state.h"

namespace zv {

namespace {

constexpr int kUiTextSupported = 119, kUiTextImages = 121, kUiTextMidi = 122, kUiTextInfo = 128,
              kUiTextSelectOne = 156;

// Display text only, for the dialog's first entry and the refusal message. DialogLoader decides
// what really loads, so a change to one needs the same change in the other.
constexpr const char* kDialogExtensions =
    " (*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf;*.bmp;*.jpg;*.gif;*.ytb)";
constexpr const char* kDropExtensions =
    " (*.mp3;*.wav;*.mid;*.kar;*.bmp;*.jpg;*.gif;*.mpg;*.avi;*.mp4;*.flv;*.txt;*.rtf;*.ytb)";

bool OneOf(const std::string& s, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (s == c) return true;
    return false;
}

// The loader a file from disk goes to, by its extension. The dialog and the
// drop accept different sets.
enum class DiskLoader { None, Audio, CdgAudio, Song, Video, Text, Picture, Youtube };

// Codes are compared exactly, so they must arrive in upper case, as TypeCodeOfPath returns them.
// Only three characters count: "a.jpeg" gives "PEG" and ends at None.
DiskLoader DialogLoader(const std::string& code) {
    if (code == "MP3" || code == "WAV") return DiskLoader::Audio;
    if (code == "CDG") return DiskLoader::CdgAudio;
    if (code == "MID" || code == "KAR") return DiskLoader::Song;
    if (OneOf(code, {"MPG", "AVI", "MP4", "FLV", "WMV"})) return DiskLoader::Video;
    if (code == "TXT" || code == "RTF") return DiskLoader::Text;
    if (OneOf(code, {"BMP", "JPG", "GIF"})) return DiskLoader::Picture;
    if (code == "YTB") return DiskLoader::Youtube;
    return DiskLoader::None;
}

// The drop refuses ".cdg" and ".wmv".
DiskLoader DropLoader(const std::string& code) {
    // Other codes follow the dialog's choice, so a type added to DialogLoader is accepted by a
    // drop as well.
    if (code == "CDG" || code == "WMV") return DiskLoader::None;
    return DialogLoader(code);
}

// YTB is not in this set, so a .ytb file passes the type check when dropped alone but is skipped
// among several files.
bool GoesToQuickList(const std::string& code) {
    return OneOf(code, {"MP3", "WAV", "MID", "KAR", "BMP", "JPG", "GIF", "MPG", "AVI", "MP4", "FLV", "TXT", "RTF"});
}

// The file becomes the current song outside the database, nothing follows it.
void ResetForSingleFile(App& app) {
    app.play.CurrentSong.Type = "   ";
    StandAlone(app);
}

void RunLoader(App& app, DiskLoader loader, const std::string& path) {
    switch (loader) {
    case DiskLoader::Audio: LoadAudio(app, path); break;
    // LoadAudio receives the path that AudioPathOfCdg derives, not the .cdg path itself.
    case DiskLoader::CdgAudio: LoadAudio(app, AudioPathOfCdg(path)); break;
    case DiskLoader::Song: LoadSong(app, path, false, false); break;
    case DiskLoader::Video: LoadVideoSong(app, path, false); break;
    case DiskLoader::Text: LoadTextDocument(app, path); break;
    case DiskLoader::Picture: LoadPictureDocument(app, path); break;
    // An online item waits for the online service.
    case DiskLoader::Youtube: break;
    case DiskLoader::None: break;
    }
}

// One file from disk: an unrecognised one changes nothing, not even the
// labels, and says what is accepted.
void LoadSingleFile(App& app, const std::string& rawPath, DiskLoader (*choose)(const std::string&),
                    const char* accepted) {
    const std::string path = NormalisePath(rawPath);
    const DiskLoader loader = choose(TypeCodeOfPath(path));
    if (loader == DiskLoader::None) {
        ShowStatus(app.core.services, Ui(app.core.lang, kUiTextSupported) + accepted);
        return;
    }
    // This check has to come before the reset: a song file that fails it returns here, with
    // ResetForSingleFile, the loader and the labels not yet reached.
    if (loader == DiskLoader::Song && !CheckSongFile(app, path)) return;
    ResetForSingleFile(app);
    RunLoader(app, loader, path);
    ShowSongTypeLabels(app, path);
}

}  // namespace

std::string OpenDialogFilter(App& app) {
    const LanguageState& l = app.core.lang;
    std::string f;
    // Each entry is a description and a pattern list, both closed by "|". The extensions in
    // brackets are only shown; the list after the bar does the filtering.
    f += Ui(l, kUiTextSupported) + kDialogExtensions +
         "|*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf;*.bmp;*.jpg;*.gif;*.ytb|";
    f += Ui(l, kUiTextMidi) + " (*.mid;*.kar)|*.mid;*.kar|";
    f += Ui(l, kUiTextImages) + " (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif|";
    f += "File AUDIO (*.mp3;*.cdg;*.wav)|*.mp3;*.cdg;*.wav|";
    f += "File VIDEO (*.mpg;*.avi;*.flv;*.mp4)|*.mpg;*.avi;*.flv;*.mp4;*.wmv|";
    f += "File MP3 (*.mp3)|*.mp3|";
    f += "File CDG (*.cdg)|*.cdg|";
    f += "File WAVE (*.wav)|*.wav|";
    f += "File AVI (*.avi)|*.avi|";
    f += "File MPG (*.mpg)|*.mpg|";
    f += "File FLV (*.flv)|*.flv|";
    f += "File MP4 (*.mp4)|*.mp4|";
    f += "File WindowsMediaVideo (*.wmv)|*.wmv|";
    f += "File TEXT (*.txt)|*.txt|";
    f += "File RTF (*.rtf)|*.rtf|";
    f += "File BITMAP(*.bmp)|*.bmp|";
    f += "File JOINT PHOTOGRAPHIC EXPERTS GROUP (*.jpg)|*.jpg|";
    f += "File GRAPHIC INTERCHANGE FORMAT (*.gif)|*.gif|";
    f += "File YouTube (*.ytb)|*.ytb|";
    return f;
}

void CmdLOADFILE_Click(App& app) {
    // A direct load during a crossfade would leave two songs sounding.
    if (app.seq.peers.IsMixing || !app.play.window) return;
    const std::string path = app.play.window->ShowOpenDialog(OpenDialogFilter(app));
    // A cancelled dialog gives an empty path, and the current song stays.
    if (path.empty()) return;
    LoadSingleFile(app, path, DialogLoader, kDialogExtensions);
}

void DropFiles(App& app, const std::vector<std::string>& files) {
    PlaybackState& s = app.play;
    if (files.size() == 1) {
        if (app.seq.peers.IsMixing) return;
        LoadSingleFile(app, files.front(), DropLoader, kDropExtensions);
        return;
    }
    if (!s.window) return;
    IPlaybackWindow& p = *s.window;
    int added = 0;
    for (const std::string& raw : files) {
        const std::string path = NormalisePath(raw);
        // The type test runs first, so AddToQuickList is not called for a refused type. Only files
        // the list accepted are counted: of five files with one .cdg and one turned away by the
        // list, three count.
        if (GoesToQuickList(TypeCodeOfPath(path)) && p.AddToQuickList(path)) ++added;
    }
    ShowStatus(app.core.services, std::to_string(added) + " Files inserted in F10");
    // The quick list is opened only when it gained something and is not already on show. An empty
    // drop therefore reports 0 files and leaves the current list alone.
    if (p.CurrentSongList() != kQuickList && added > 0) p.OpenSongList(kQuickList);
}

void CmdImport_Click(App& app) {
    PlaybackState& s = app.play;
    // A file name of three characters or fewer counts as no song loaded, the same limit
    // NothingFollows applies to the next song.
    if (s.CurrentSong.File.size() <= 3) {
        ShowMessage(app.core.services, Ui(app.core.lang, kUiTextInfo), Ui(app.core.lang, kUiTextSelectOne),
                    MsgIcon::Information);
        return;
    }
    s.ExternalImportPending = true;
    // The call returns once the import window has closed, so the flag around it is set for exactly
    // that time.
    s.import.ImportOneFile(s.CurrentSong.File);
    s.ExternalImportPending = false;
}

}  // namespace zv
