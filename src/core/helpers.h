#pragma once
// Common helpers every subsystem uses: file tests and path parts, text files,
// in-place byte edits of files, text checks and conversions, the temporary
// files, and the played-songs log name.
//
// Paths are UTF-8 texts and may be written with either separator ("\" as in
// stored paths, or "/"); a path with backslashes that names nothing as written
// is read with backslashes as separators.

#include "core/rounding.h"
#include "platform/paths.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct CoreState;
struct Paths;

// --- files and path parts -----------------------------------------------------

// True when the path is longer than 2 characters and names an existing file
// (not a folder); any failure gives false.
bool FileExists(std::string_view path);
// True when the path's attributes can be read: a file or a folder.
bool FileExistsByAttr(std::string_view path);
// FileExists as the import's folder walk expects it: while
// UseAttrFileCheck is set, FileExistsByAttr answers instead.
bool FileExists(const CoreState& core, std::string_view path);

// The last component (after the last "\" or "/", the whole text when there is
// none); without withExtension, that component less its last 4 characters,
// "" when it has fewer than 4.
std::string FileNameFromPath(std::string_view path, bool withExtension);
// The last component after dropping one trailing separator.
std::string LastPathPart(std::string_view path);
// The name of the folder that holds the file: the text between the last two
// separators; "" when there are fewer than two.
std::string ParentFolderName(std::string_view path);

using platform::GetSpecialFolder;

// Every " / \ : * ? < > replaced by "_".
std::string SafeFileName(std::string_view text);
// Every \ / : * ? " < > | removed.
std::string StripInvalidFileChars(std::string_view text);

// --- text for other languages -------------------------------------------------

// Every single quote doubled, for an SQL string literal.
std::string SqlQuote(std::string_view text);
// A-Z, a-z and 0-9 stay; a blank becomes "+" (spaceAsPlus) or "%20"; every
// other byte of the UTF-8 text becomes "%" and two upper-case hex digits.
std::string UrlEncode(std::string_view text, bool spaceAsPlus);

// --- whole text files -----------------------------------------------------------

// LineFile: the text is written in Windows-1252 when every character fits,
// else in UTF-8, and read back by detection (the inherited line files).
// Raw: the bytes are written and read as they are (a downloaded reply).
enum class TextFileEncoding { LineFile, Raw };

// Creates or replaces the file (atomically) with the text and a final CR LF.
// On failure: the critical box "File access error." CR LF "Cannot save : "
// + path, titled "Error!", and false.
bool SaveTextFile(CoreState& core, std::string_view path, std::string_view text,
                  TextFileEncoding encoding = TextFileEncoding::LineFile);
// The whole file; on failure the box "File access error." CR LF
// "Cannot load : " + path and "".
std::string LoadTextFile(CoreState& core, std::string_view path,
                         TextFileEncoding encoding = TextFileEncoding::LineFile);
// The same into text; on failure text keeps what it held and false.
bool LoadTextFile(CoreState& core, std::string_view path, std::string& text,
                  TextFileEncoding encoding = TextFileEncoding::LineFile);
// The whole file, or "" without a message.
std::string ReadTextFileQuiet(std::string_view path, TextFileEncoding encoding = TextFileEncoding::LineFile);

// --- in-place byte edits ---------------------------------------------------------

// Both work on a temporary copy that replaces the file only when complete, so
// a failure leaves the file as it was; false with a reason in *error.
//
// Removes count bytes starting at the 1-based byte position start. A range
// running past the end removes up to the end. start outside 1..length fails.
bool RemoveFileBytes(std::string_view path, int64_t start, int64_t count, std::string* error = nullptr);
// Inserts bytes so that they begin at the 1-based position: 1 puts them at
// the start, length + 1 at the end, and the file's length puts them before
// its last byte. Positions outside 1..length + 1 fail.
bool InsertFileBytes(std::string_view path, std::string_view bytes, int64_t position,
                     std::string* error = nullptr);

// Bytes are copied in pieces of this size.
inline constexpr size_t kFileMovePiece = 262144;

// --- small conversions and checks -------------------------------------------------

// A colour stored as red + 256 x green + 65536 x blue.
void SplitRgb(int64_t colour, uint8_t& red, uint8_t& green, uint8_t& blue);

// Check-box value of a flag, and back: only the value 1 is true.
inline uint8_t BoolToByte(bool value) { return value ? 1 : 0; }
inline bool ByteToBool(int value) { return value == 1; }

// False for a valid SysEx list: groups of two hex digits (0-9, A-F) and one
// blank or "|", the text ending anywhere in a group; "" is valid.
bool IsInvalidSysExText(std::string_view text);

// How often the one character occurs in text, ignoring letter case. Throws
// std::invalid_argument when character is not exactly one character.
int32_t CountOccurrences(std::string_view character, std::string_view text);

// A text buffer that grows in steps of 1,000 characters.
class StringConcat {
public:
    void CLEAR();
    void ADD(std::string_view text);
    const std::string& GetStr() const { return text_; }

private:
    std::string text_;
};

// --- lists ------------------------------------------------------------------------

struct ListItem {
    std::string text;
    int64_t data = 0;
};

// The list helper of list boxes. With sortAll it re-sorts every entry, stable,
// by text (or by data when byData and not byText), ascending or descending,
// with or without regard to letter case; item and data are then unused.
// Without sortAll it adds item with its data at its place in that order.
void ManageListItem(std::vector<ListItem>& list, std::string_view item, int64_t data, bool ascending,
                    bool byText, bool byData, bool caseSensitive, bool sortAll);

// How many of the loaded windows' names equal name, ignoring letter case.
int CountFormsNamed(const std::vector<std::string>& loadedWindowNames, std::string_view name);

// --- temporary files ----------------------------------------------------------------

// The fixed temporary names; they live in the temporary folder only.
inline constexpr std::array<const char*, 7> kTempFileNames = {
    "temp_exp.mid", "temp_exp.wav", "temp.zmid", "temp.zmp3", "temp2.zmp3", "inputT.ztxt", "outputT.ztxt"};

std::filesystem::path TempFolder(const Paths& paths);
std::filesystem::path TempFilePath(const Paths& paths, std::string_view name);

// Deletes exactly the fixed temporary names in the temporary folder; errors
// are ignored.
void DeleteTempFiles(const Paths& paths);

// --- played-songs log ---------------------------------------------------------------

// <program folder>/SIAE/<dd>_<MM>_<yyyy>__<HH>_<mm>_<ss>.txt for the start time.
std::string SiaeListFile(const std::filesystem::path& programFolder, const QDateTime& start);

// --- media length --------------------------------------------------------------------

// The length of a media file as the audio engine reads it.
class IMediaLength {
public:
    virtual ~IMediaLength() = default;
    // Milliseconds; 0 when the length cannot be read.
    virtual int32_t MediaLengthMs(const std::string& path) = 0;
};

// 0 when no audio engine is installed or the length is unknown.
inline int32_t GetMediaLength(IMediaLength* engine, const std::string& path) {
    if (!engine) return 0;
    const int32_t ms = engine->MediaLengthMs(path);
    return ms > 0 ? ms : 0;
}

}  // namespace zv
