/*
 * Helpers for path parts, text conversion, file access, sorted lists and temporary files, working
 * on what the caller passes in. File reads and writes first turn the path text into a real path
 * with platform::LocalPath. Whole-file loads share ReadWhole; a failed load or save shows a
 * message box through ReportFileError, except in ReadTextFileQuiet. The two byte edits stream the
 * old content through CopyPieces into an atomic writer and commit only after the last piece.
 */
#include "core/helpers.h"

#include "core/core_state.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace zv {

namespace {

constexpr int kUiErrorTitle = 123;

// Start of the last n code points of a UTF-8 text (0 when it has fewer).
size_t StartOfLastCodePoints(std::string_view s, size_t n, size_t* count) {
    // Walks back from the end, one code point per round: for "song.mid" and n = 4 it stops at 4,
    // the dot. The count lets a caller tell "exactly n" from "fewer than n", since both return 0.
    size_t pos = s.size();
    size_t seen = 0;
    while (pos > 0 && seen < n) {
        --pos;
        // Step back over continuation bytes to the lead byte.
        while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
        ++seen;
    }
    if (count) *count = seen;
    return pos;
}

// A path that ends in a separator gives an empty name; LastPathPart strips one first for that
// reason.
std::string_view LastComponent(std::string_view path) {
    const size_t sep = platform::LastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string ErrorTitle(const CoreState& core) {
    const std::string& t = Ui(core.lang, kUiErrorTitle);
    return t.empty() ? std::string("Error!") : t;
}

// The path is appended directly to what, so what must bring its own separator, as "Cannot save : "
// does.
void ReportFileError(CoreState& core, const char* what, std::string_view path) {
    ShowMessage(core.services, ErrorTitle(core),
                std::string("File access error.\r\n") + what + std::string(path), MsgIcon::Critical);
}

std::optional<std::string> ReadWhole(std::string_view path, TextFileEncoding encoding) {
    auto bytes = platform::ReadFileBytes(platform::LocalPath(path));
    if (!bytes) return std::nullopt;
    if (encoding == TextFileEncoding::LineFile) return platform::DecodeLineFileText(*bytes);
    return bytes;
}

// Copies length bytes of in to out in pieces.
bool CopyPieces(std::ifstream& in, platform::AtomicFileWriter& out, uint64_t length, std::string* error) {
    std::string piece(kFileMovePiece, '\0');
    while (length > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(length, kFileMovePiece));
        in.read(piece.data(), static_cast<std::streamsize>(n));
        // A short read fails the copy, so a file that ends before its measured length is never
        // written out as if it were complete.
        if (static_cast<size_t>(in.gcount()) != n) {
            if (error) *error = "cannot read the file";
            return false;
        }
        if (!out.Write(std::string_view(piece.data(), n), error)) return false;
        length -= n;
    }
    return true;
}

struct OpenedForEdit {
    fs::path path;
    uint64_t length = 0;
    std::ifstream in;
};

// Fills f for an edit: the length is measured here once, and both edits work out their ranges from
// it. On success the stream stands at byte 0, where the first CopyPieces starts. The error_code
// overloads keep failures as false plus a text.
bool OpenForEdit(std::string_view pathText, OpenedForEdit& f, std::string* error) {
    f.path = platform::LocalPath(pathText);
    std::error_code ec;
    if (!fs::is_regular_file(f.path, ec)) {
        if (error) *error = "no such file: " + std::string(pathText);
        return false;
    }
    f.length = fs::file_size(f.path, ec);
    if (ec) {
        if (error) *error = "cannot read the size of " + std::string(pathText);
        return false;
    }
    f.in.open(f.path, std::ios::binary);
    if (!f.in) {
        if (error) *error = "cannot open " + std::string(pathText);
        return false;
    }
    return true;
}

// QString compares by UTF-16 code unit, not by the rules of a locale, so the order is the same on
// every machine.
int CompareTexts(const std::string& a, const std::string& b, bool caseSensitive) {
    return QString::fromStdString(a).compare(QString::fromStdString(b),
                                             caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

}  // namespace

// --- files and path parts -----------------------------------------------------

bool FileExists(std::string_view path) {
    // Texts of one or two bytes are refused without looking at the disk, even if a file has such a
    // name.
    if (path.size() <= 2) return false;
    std::error_code ec;
    return fs::is_regular_file(platform::LocalPath(path), ec);
}

// Unlike FileExists, this accepts anything that exists, folders included, and has no minimum
// length beyond non-empty.
bool FileExistsByAttr(std::string_view path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::exists(platform::LocalPath(path), ec);
}

bool FileExists(const CoreState& core, std::string_view path) {
    return core.derived.UseAttrFileCheck ? FileExistsByAttr(path) : FileExists(path);
}

std::string FileNameFromPath(std::string_view path, bool withExtension) {
    const std::string_view name = LastComponent(path);
    if (withExtension) return std::string(name);
    // The extension is taken to be the last four characters, dot included: "song.mid" gives
    // "song". A name of exactly four gives an empty text, and so does a shorter one.
    size_t seen = 0;
    const size_t cut = StartOfLastCodePoints(name, 4, &seen);
    if (seen < 4) return {};
    return std::string(name.substr(0, cut));
}

std::string LastPathPart(std::string_view path) {
    if (!path.empty() && platform::IsSeparator(path.back())) path.remove_suffix(1);
    return std::string(LastComponent(path));
}

// For "music/kar/a.mid" the separators are at 9 and 5, so the three characters from 6 on are
// returned: "kar". A path needs two separators; "kar/a.mid" gives an empty text.
std::string ParentFolderName(std::string_view path) {
    const size_t last = platform::LastSeparator(path);
    if (last == std::string_view::npos || last == 0) return {};
    const size_t before = path.substr(0, last).find_last_of("/\\");
    if (before == std::string_view::npos) return {};
    return std::string(path.substr(before + 1, last - before - 1));
}

std::string SafeFileName(std::string_view text) {
    std::string s(text);
    // Each replaced character is a single ASCII byte, so the length stays the same and multi-byte
    // UTF-8 characters pass through whole.
    for (char& c : s)
        if (std::string_view("\"/\\:*?<>").find(c) != std::string_view::npos) c = '_';
    return s;
}

std::string StripInvalidFileChars(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    // Drops the characters instead of replacing them: "AC/DC: Live" becomes "ACDC Live". Two
    // different texts can therefore end up as the same name.
    for (char c : text)
        if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) s += c;
    return s;
}

// --- text for other languages -------------------------------------------------

std::string SqlQuote(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 2);
    // Only doubles the single quotes, "it's" becoming "it''s"; the caller still has to put the
    // enclosing quotes around the result.
    for (char c : text) {
        s += c;
        if (c == '\'') s += '\'';
    }
    return s;
}

std::string UrlEncode(std::string_view text, bool spaceAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(text.size() * 3);
    for (char ch : text) {
        // Works on bytes, so "é" in UTF-8 becomes %C3%A9. The unsigned cast keeps c >> 4 within 0
        // to 15 for bytes above 0x7F; a negative char would index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            s += ch;
        } else if (c == ' ' && spaceAsPlus) {
            s += '+';
        } else {
            s += '%';
            s += kHex[c >> 4];
            s += kHex[c & 0x0F];
        }
    }
    return s;
}

// --- whole text files -----------------------------------------------------------

bool SaveTextFile(CoreState& core, std::string_view path, std::string_view text, TextFileEncoding encoding) {
    std::string content(text);
    // Added before the encoding step, and without a check: text that already ends in a line break
    // gets a second one.
    content += "\r\n";
    if (encoding == TextFileEncoding::LineFile) content = platform::EncodeLineFileText(content);
    if (path.empty() || !platform::WriteFileAtomic(platform::LocalPath(path), content)) {
        ReportFileError(core, "Cannot save : ", path);
        return false;
    }
    return true;
}

std::string LoadTextFile(CoreState& core, std::string_view path, TextFileEncoding encoding) {
    std::string text;
    // A failed load has already been reported to the user by this call; the caller just gets an
    // empty text.
    LoadTextFile(core, path, text, encoding);
    return text;
}

bool LoadTextFile(CoreState& core, std::string_view path, std::string& text, TextFileEncoding encoding) {
    auto content = ReadWhole(path, encoding);
    if (!content) {
        ReportFileError(core, "Cannot load : ", path);
        return false;
    }
    // Assigned only after a successful read, so the caller's text keeps its old content on
    // failure.
    text = std::move(*content);
    return true;
}

// A file that cannot be read and an empty one give the same result here; use LoadTextFile where
// the difference matters.
std::string ReadTextFileQuiet(std::string_view path, TextFileEncoding encoding) {
    auto content = ReadWhole(path, encoding);
    return content ? std::move(*content) : std::string();
}

// --- in-place byte edits ---------------------------------------------------------

bool RemoveFileBytes(std::string_view path, int64_t start, int64_t count, std::string* error) {
    OpenedForEdit f;
    if (!OpenForEdit(path, f, error)) return false;
    // start counts from 1. The range is checked before count, so a position outside the file fails
    // even when there is nothing to remove.
    if (start < 1 || static_cast<uint64_t>(start) > f.length) {
        if (error) *error = "position " + std::to_string(start) + " is outside the file";
        return false;
    }
    if (count <= 0) return true;
    const uint64_t head = static_cast<uint64_t>(start - 1);
    // Clamped to what is left of the file. With length 10, start 3 and count 4, head is 2, removed
    // 4 and the tail 4; with count 50, removed becomes 8 and the tail 0.
    const uint64_t removed = std::min<uint64_t>(static_cast<uint64_t>(count), f.length - head);
    platform::AtomicFileWriter out(f.path);
    if (!out.Open(error) || !CopyPieces(f.in, out, head, error)) return false;
    f.in.seekg(static_cast<std::streamoff>(head + removed));
    return CopyPieces(f.in, out, f.length - head - removed, error) && out.Commit(error);
}

bool InsertFileBytes(std::string_view path, std::string_view bytes, int64_t position, std::string* error) {
    OpenedForEdit f;
    if (!OpenForEdit(path, f, error)) return false;
    // One past the end is allowed and appends: with length 10 and position 11, head is 10 and the
    // tail is empty.
    if (position < 1 || static_cast<uint64_t>(position) > f.length + 1) {
        if (error) *error = "position " + std::to_string(position) + " is outside the file";
        return false;
    }
    const uint64_t head = static_cast<uint64_t>(position - 1);
    platform::AtomicFileWriter out(f.path);
    // The order matters: after the head is copied the input stands right at the insert position,
    // so the tail follows without a seek. Any failing step skips the rest, Commit included.
    return out.Open(error) && CopyPieces(f.in, out, head, error) && out.Write(bytes, error) &&
           CopyPieces(f.in, out, f.length - head, error) && out.Commit(error);
}

// --- small conversions and checks -------------------------------------------------

void SplitRgb(int64_t colour, uint8_t& red, uint8_t& green, uint8_t& blue) {
    // Red sits in the low byte: 0x123456 gives red 0x56, green 0x34, blue 0x12. Bits above the
    // lowest 24 are ignored, so negative values are accepted too.
    const auto c = static_cast<uint64_t>(colour);
    red = static_cast<uint8_t>(c & 0xFF);
    green = static_cast<uint8_t>((c >> 8) & 0xFF);
    blue = static_cast<uint8_t>((c >> 16) & 0xFF);
}

bool IsInvalidSysExText(std::string_view text) {
    // Judges each character by its position in groups of three: two upper-case hex digits, then a
    // space or '|'. "F0 7E" passes, "f0 7E" does not, and an empty text counts as valid.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i % 3 == 2) {
            if (c != ' ' && c != '|') return true;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return true;
        }
    }
    return false;
}

int32_t CountOccurrences(std::string_view character, std::string_view text) {
    const QString ch = QString::fromUtf8(character.data(), static_cast<qsizetype>(character.size()));
    // Counted in code points, since a character outside the basic plane takes two QString units
    // and would otherwise be refused. An empty search text throws as well.
    if (ch.toUcs4().size() != 1) throw std::invalid_argument("CountOccurrences: the search text must be one character");
    const QString hay = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return static_cast<int32_t>(hay.count(ch, Qt::CaseInsensitive));
}

void StringConcat::CLEAR() { text_.clear(); }

void StringConcat::ADD(std::string_view text) {
    const size_t need = text_.size() + text.size();
    // Grows in steps of 1000 bytes so that many small additions rarely reallocate: a need of 2500
    // reserves 3000.
    if (need > text_.capacity()) text_.reserve((need / 1000 + 1) * 1000);
    text_.append(text);
}

// --- lists ------------------------------------------------------------------------

void ManageListItem(std::vector<ListItem>& list, std::string_view item, int64_t data, bool ascending,
                    bool byText, bool byData, bool caseSensitive, bool sortAll) {
    // Text wins when both flags are set, and is also the key when neither is.
    const bool useData = byData && !byText;
    auto before = [&](const ListItem& a, const ListItem& b) {
        // Data values are compared, not subtracted, because the difference of two int64 values
        // could overflow.
        int cmp = useData ? (a.data < b.data ? -1 : a.data > b.data ? 1 : 0) : CompareTexts(a.text, b.text, caseSensitive);
        return ascending ? cmp < 0 : cmp > 0;
    };
    // In this mode the list is only re-sorted; item and data are not added.
    if (sortAll) {
        std::stable_sort(list.begin(), list.end(), before);
        return;
    }
    ListItem added{std::string(item), data};
    // The list must already be sorted by the same key and direction, or the binary search finds a
    // wrong place. An equal item goes after the existing ones. std::move only casts here, so the
    // search still sees the whole item whichever argument is evaluated first.
    list.insert(std::upper_bound(list.begin(), list.end(), added, before), std::move(added));
}

int CountFormsNamed(const std::vector<std::string>& loadedWindowNames, std::string_view name) {
    int n = 0;
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const std::string& w : loadedWindowNames)
        if (QString::fromStdString(w).compare(wanted, Qt::CaseInsensitive) == 0) ++n;
    return n;
}

// --- temporary files ----------------------------------------------------------------

fs::path TempFolder(const Paths& paths) { return platform::TempFolder(paths.ProgramFolder); }

fs::path TempFilePath(const Paths& paths, std::string_view name) {
    return platform::TempFilePath(paths.ProgramFolder, name);
}

void DeleteTempFiles(const Paths& paths) {
    const fs::path dir = TempFolder(paths);
    // With an empty folder, dir / name would be a bare file name and the removal would hit the
    // current directory.
    if (dir.empty()) return;
    for (const char* name : kTempFileNames) {
        // Errors are ignored for each file, so one that is missing or locked does not stop the
        // others from being removed.
        std::error_code ec;
        fs::remove(dir / name, ec);
    }
}

// --- played-songs log ---------------------------------------------------------------

std::string SiaeListFile(const fs::path& programFolder, const QDateTime& start) {
    // Underscores stand where a time would normally have colons, which some file systems refuse.
    // The name resolves to one second, so two starts within the same second share a file. Only the
    // path is built; the folder is not created here.
    const std::string name = start.toString(QStringLiteral("dd_MM_yyyy__HH_mm_ss")).toStdString() + ".txt";
    return (programFolder / "SIAE" / name).string();
}

}  // namespace zv
