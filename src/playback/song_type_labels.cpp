/*
 * Picks a colour for the loaded song from the last three characters of its path and one for the
 * reserved song from its stored type code, then builds both type badges on those colours. The
 * results go into PlaybackState::Labels before the window is asked to draw, so the labels are up
 * to date even while there is no window. An ending or code that matches no kind keeps the colour
 * already there.
 */
#include "playback/song_type_labels.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"

#include <cctype>

namespace zv {

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool OneOf(const std::string& s, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (s == c) return true;
    return false;
}

// The loaded song's colour by its file's extension and the groove flags.
int LoadedColor(App& app, const std::string& tail, int unchanged) {
    const Settings& o = app.core.opt;
    if (OneOf(tail, {"MID", "KAR"})) return app.seq.peers.IsMidiGroove ? o.MgvSongColor : o.MidiSongColor;
    if (OneOf(tail, {"MP3", "WAV"})) return app.media.IsAudioGroove ? o.AgvSongColor : o.AudioSongColor;
    if (tail == "CDG") return o.CdgSongColor;
    if (OneOf(tail, {"MPG", "AVI", "FLV", "MP4", "WMV", "YTB"})) return o.VideoSongColor;
    if (OneOf(tail, {"TXT", "RTF"})) return o.TextSongColor;
    if (OneOf(tail, {"JPG", "BMP", "GIF"})) return o.ImageSongColor;
    return unchanged;
}

// The next song's colour by its type code; a groove shows by its code.
int NextColor(App& app, const std::string& code, int unchanged) {
    const Settings& o = app.core.opt;
    if (code == "MGV") return o.MgvSongColor;
    if (code == "AGV") return o.AgvSongColor;
    if (OneOf(code, {"MID", "KAR"})) return o.MidiSongColor;
    if (OneOf(code, {"MP3", "WAV"})) return o.AudioSongColor;
    // Codes not matched above end here, such as CDG, video, text and pictures. MID and MP3 must be
    // caught first, because LoadedColor would colour them by the groove flags of the loaded song.
    return LoadedColor(app, code, unchanged);
}

}  // namespace

void ShowSongTypeLabels(App& app, const std::string& path) {
    PlaybackState& s = app.play;
    SongTypeLabels& l = s.Labels;
    const Settings& o = app.core.opt;
    // Takes three characters without looking for a dot: "song.mp3" gives "MP3", while "photo.jpeg"
    // gives "PEG", which matches no kind.
    const std::string tail = path.size() >= 3 ? Upper(path.substr(path.size() - 3)) : Upper(path);
    l.TitleColor = LoadedColor(app, tail, l.TitleColor);
    // An MP3 song with CdgPresent set gets the CDG colour while its badge still reads "MP3".
    if (app.seq.peers.CdgPresent) l.TitleColor = o.CdgSongColor;
    const std::string nextCode = Upper(s.NextSong.Type);
    l.NextTitleColor = NextColor(app, nextCode, l.NextTitleColor);
    if (!tail.empty()) l.Badge0 = tail;
    l.Badge0Back = l.TitleColor;
    l.Badge0Fore = o.ListBG;
    l.Badge1 = nextCode;
    l.Badge1Back = l.NextTitleColor;
    l.Badge1Fore = o.ListBG;
    if (app.media.SongKind == kKindYoutube) {
        // The badge keeps the background the loaded song's colour gave it.
        l.TitleColor = o.VideoSongColor;
        l.Badge0 = "YTB";
    }
    if (s.window) s.window->ShowSongTypeLabels(path);
}

}  // namespace zv
