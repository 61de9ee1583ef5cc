// The lyrics and chords of an audio song, and the lyric sheet of any song.

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_song.h"
#include "media/media_state.h"
#include "platform/paths.h"
#include "sequencer/sequencer_hooks.h"
#include "sequencer/sequencer_state.h"
#include "song/lyric_tags.h"
#include "song/song_hooks.h"
#include "song/song_model.h"

#include <cctype>
#include <filesystem>

namespace zv {

namespace {

std::string UpperTail(const std::string& s, size_t n) {
    std::string t = s.size() >= n ? s.substr(s.size() - n) : s;
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

// A side file in the STORE folder, found whatever its case ("" when none).
std::string StoreSideFile(const App& app, const std::string& audioPath, const std::string& ext) {
    if (auto found = platform::FindSiblingNoCase(StorePath(app, audioPath, ext))) return found->string();
    return {};
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void LoadAudioLyrics(App& app, const std::string& path) {
    auto& m = app.media;
    SongModel& song = app.song;
    // A fresh fill: what an earlier song left must not stop the side file
    // from supplying what this one lacks.
    song.lyric.SyncLoaded = 0;
    song.ChordsLoaded = 0;

    const std::string ztl = StoreSideFile(app, path, ".ztl");
    m.LyricSyncFileExists = !ztl.empty();
    if (m.LyricSyncFileExists) ReadZtlFile(app, ztl);

    const std::string zcl = StoreSideFile(app, path, ".zcl");
    m.ChordSyncFileExists = !zcl.empty();
    if (m.ChordSyncFileExists) ReadZclFile(app, zcl);

    // The blocks inside a WAV file are read only on request.
    const bool readBlocks = UpperTail(path, 3) != "WAV" || app.core.opt.ForceWaveKar;
    if (readBlocks && !app.seq.peers.CdgPresent && !m.LyricSyncFileExists) {
        ParseSyncLyrics(app, path);
        if (song.lyric.KarCurLine < 5) LoadMp3LyricsTag(app, path);
    }
    if (readBlocks && !m.ChordSyncFileExists) song.ChordsLoaded = ReadChordBlock(app, path) ? -1 : 0;

    LoadZtxSideFile(app, path);

    // The chord names' notation and key follow with the chord bar.
}

bool LoadLyricSheet(App& app) {
    auto& m = app.media;
    if (!IsRegularFile(m.SongTextFile)) {
        m.SongTextFile.clear();
        return false;
    }
    const std::string ext = UpperTail(m.SongTextFile, 3);
    if (ext != "TXT" && ext != "RTF") return false;
    RunHook(m.hooks.LoadReadingDeskText, m.SongTextFile);
    return true;
}

}  // namespace zv
