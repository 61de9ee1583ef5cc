#pragma once
// Timed lyrics of audio songs: the program's own synchronisation blocks and
// side files, and the lyric tags other programs put into MP3 files (ID3v2
// SYLT frames, Lyrics3 v2 blocks). Any damage makes that source yield nothing.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct App;
struct SongModel;

struct SyncSyllables {
    std::vector<std::string> text;   // entry 0 unused
    std::vector<int32_t> time;
};

// "<ZV5SYNCT>" block of a file: syllables from entry 1, at most 4,096.
bool ReadSyncBlockFromFile(const std::string& path, SyncSyllables& out);
// Into the model (SyncText, SyncTime, SyncCount, SyncLoaded) with the display lines rebuilt.
bool ReadSyncBlock(App& app, const std::string& path);
bool ReadChordBlock(App& app, const std::string& path);
void ReadZtlFile(App& app, const std::string& path);
void ReadZclFile(App& app, const std::string& path);
void LoadZtxSideFile(App& app, const std::string& audioPath);
// STORE path of a side file: <program folder>/STORE/<file name><ext>.
std::string StorePath(const App& app, const std::string& audioPath, const std::string& ext);

// The first SYLT frame of lyrics (else the first) of an ID3v2 tag at the
// start of the bytes, syllables normalised as the program stores its own.
bool ParseSyltSyllables(std::string_view file, SyncSyllables& out);
// Stamped "LYR" lines of a Lyrics3 v2 block at the end of the bytes.
bool ParseLyrics3Syllables(std::string_view file, SyncSyllables& out);

void ParseSyncLyrics(App& app, const std::string& path);
void LoadMp3LyricsTag(App& app, const std::string& path);
void ParseTimedLyricLines(App& app);

// 0 none, 1 SYLT, 2 Lyrics3, 3 ".ztl" side file, 4 lyric block (in the file or a ".ztx").
uint8_t DetectAudioLyricsKind(App& app, const std::string& path);

// How much of the file the detector reads. A song load searches the whole
// file; the import, which runs over thousands of files, reads the ID3v2 tag
// at the start (where SYLT frames live) and the last 256 KiB (the program's
// own blocks are written before the end, Lyrics3 sits at the end).
enum class LyricsScan { WholeFile, TagAndTail };
inline constexpr std::size_t kLyricsTailBytes = 256 * 1024;
// The detector with the program folder given (STORE side files): reads no
// state of the program, so a worker may call it.
uint8_t DetectAudioLyricsKind(const std::filesystem::path& programFolder, const std::string& path, LyricsScan scan);

// Fills the audio syllables and rebuilds lines and marks from them.
void InstallAudioSyllables(App& app, const SyncSyllables& syl);

}  // namespace zv
