#pragma once
// The import's file check: what kind of song a file is, whether it may be
// imported, and the title, artist, author, tempo, key and karaoke flag it
// brings (elements 0 to 6 of FileCheckResult, and FileCheckKey).
//
// A FileChecker belongs to one import worker. It reads only the snapshot it
// was made with (options, the check boxes, the key names, the song loader's
// options), owns its MIDI reader, reaches audio only through the slot-free
// header probe, and keeps its results in its own members: nothing of the
// loaded song or of another window is read or written, so it runs on any
// thread. Every per-file failure is a line of `invalidLog`; the run goes on.

#include "library/file_check.h"
#include "mixer/key_names.h"
#include "platform/midifile/midi_file.h"
#include "song/song_load.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv {
struct App;
}

namespace zv::library {

inline constexpr int kFileCheckTitle = 1;
inline constexpr int kFileCheckArtist = 2;
inline constexpr int kFileCheckTempo = 4;
inline constexpr int kFileCheckAuthor = 5;

// FileCheckKey before a MIDI file names its key: "-" and three blanks.
inline constexpr const char* kNoKey = "-   ";

// Per-file reasons, fixed English, written after the path and "*  - ".
namespace check_reason {
inline constexpr const char* kNotFound = "File not found";
inline constexpr const char* kNotRegular = "Not a regular file";
inline constexpr const char* kNotUtf8 = "File name is not valid UTF-8";
inline constexpr const char* kControls = "File name contains control characters";
inline constexpr const char* kBadReference = "Not a valid YouTube reference";
inline constexpr const char* kUnreadable = "Cannot read the file";
inline constexpr const char* kNoAudioBesideCdg = "No audio file beside the .cdg";
}  // namespace check_reason
inline constexpr const char* kReasonMark = "*  - ";

// What the header probe reports of an audio file.
struct MediaProbeResult {
    int code = 0;  // the load result codes: 0 ok, 1 cannot open, 2 unsupported, 3 too long, 4 refused
    std::string title, artist, composer;
};

// The audio probe the check uses (the tests script it).
class IMediaProbe {
public:
    virtual ~IMediaProbe() = default;
    virtual MediaProbeResult Probe(const std::string& path) = 0;
};

// platform::ProbeMediaLength with its tags: no player slot, no decoding.
class PlatformMediaProbe final : public IMediaProbe {
public:
    MediaProbeResult Probe(const std::string& path) override;
};

// Everything the check reads, taken on the UI thread before a run.
struct CheckOptions {
    bool groove = false;        // Check_Groove: MIDI as "MGV", audio as "AGV"
    bool quickCheck = true;     // CheckCheck: audio files are not probed
    bool skipExisting = false;  // CheckDuplicato: the duplicate test
    KeySignatureTable keyNames{};
    SongLoadOptions midiLoad{};            // the MIDI lyric detector's options (FontCharset too)
    std::filesystem::path programFolder;   // STORE side files of the audio lyric detector
    std::string invalidText = "*  - Invalid file";  // UiText 171 in the program's language
};
// The snapshot of the running program; the three boxes are the window's.
CheckOptions SnapshotCheckOptions(const App& app, bool groove, bool quickCheck, bool skipExisting);

// The duplicate test's name key: the file name with its extension (split at
// either separator), case-folded as paths are (no accent folding).
std::string FileNameKey(std::string_view path);

// The stored File values, each folded and reversed, sorted: "ends with the
// name" is a binary search for the reversed name as a prefix. Every
// character of a name is literal.
class DuplicateTable {
public:
    // The one query of a run: every File of Songs.
    void Load(SQLite::Database& db);
    void Assign(const std::vector<std::string>& storedFiles);
    // A file placed by the run becomes visible to the files after it.
    void Add(std::string_view storedFile);
    // Whether some stored File ends with the name of `path`.
    bool Contains(std::string_view path) const;
    std::size_t size() const { return keys_.size(); }

private:
    std::vector<std::string> keys_;  // sorted
    // The rows of this run: a tree, since a run adds one per file and
    // inserting into a sorted vector grew with the square of the files.
    std::set<std::string> added_;
};

// Leading and trailing characters that are not letters or digits removed;
// a combining mark stays with the character it follows. "--Hello!!" gives
// "Hello", "Café" stays whole, "****" gives "".
std::string TrimTitle(std::string_view text);

// Path checks before any file is opened: absolute, valid UTF-8, no control
// characters, an existing regular file (links followed). "" when fine, else
// the reason.
std::string PathProblem(const std::string& path);

class FileChecker {
public:
    FileChecker(CheckOptions options, IMediaProbe& probe);
    ~FileChecker();

    // The duplicate table the test reads (filled once per run by the caller).
    DuplicateTable& duplicates() { return duplicates_; }

    // Classifies one file: FileCheckResult, FileCheckKey and the two logs.
    void Check(const std::string& path);
    void CheckMidiFile(const std::string& path);
    // forced: probe the tags even under the quick check.
    void CheckAudioFile(const std::string& path, bool forced);
    void CheckVideoFile(const std::string& path);

    const FileCheckResult& result() const { return result_; }
    const std::string& FileCheckKey() const { return key_; }
    // A ".ytb" file's reference and key line (line 4), set by Check.
    const std::string& ytbReference() const { return ytbReference_; }
    const std::string& ytbKey() const { return ytbKey_; }

    // Lines path + reason + CR LF, and path + CR LF; emptied by the run.
    std::string invalidLog;
    std::string existingLog;

    const CheckOptions& options() const { return opt_; }

private:
    void Invalid(const std::string& path, const std::string& reasonText);
    // The file of that name regardless of case in its folder. The folder's
    // names are listed once and kept while its modification time stays, so
    // a folder of thousands of files is not listed once per file.
    std::optional<std::filesystem::path> FindSibling(const std::string& path);
    void AudioProbe(const std::string& probePath, int& code, bool& loaded);

    CheckOptions opt_;
    IMediaProbe& probe_;
    platform::MIDIFile midi_;
    // The model the lyric detection reads each MIDI file into: built on the
    // first MIDI file and kept for the run (building one per file cost more
    // than reading the file).
    std::unique_ptr<SongModel> lyricModel_;
    DuplicateTable duplicates_;
    FileCheckResult result_{};
    std::string key_ = kNoKey;
    std::string ytbReference_;
    std::string ytbKey_;
    struct FolderNames {
        std::string folder;
        int64_t mtimeSec = -1, mtimeNsec = -1;
        std::map<std::string, std::string> byFolded;  // folded name -> the first name spelled so
    } names_;
};

}  // namespace zv::library
