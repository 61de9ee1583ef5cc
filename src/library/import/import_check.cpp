/*
 * Classifies one file at a time for the import and collects what the library row needs. Check
 * picks the kind from the last three characters of the path, has PathProblem vet a recognised file
 * before it is opened, and sends it to the MIDI, audio or video branch, which fill the shared
 * result_. A refusal sets status "ko" and adds a line to invalidLog. The duplicate test comes last
 * and may turn the status into "db"; it needs the duplicate table filled beforehand. Since result_
 * is overwritten by the next Check, callers must take what they need first.
 */
#include "library/import/import_check.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/rounding.h"
#include "database/statements.h"
#include "mixer/mixer_state.h"
#include "online/ytb.h"
#include "platform/audio/audio_decoder.h"
#include "platform/db/text_fold.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "song/lyric_tags.h"
#include "song/song_model.h"
#include "song/song_text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QChar>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::library {

namespace {

// Works on bytes and ASCII letters alone, without looking for a dot: "/m/a.mid" gives "MID". A
// path shorter than three bytes comes back whole, upper-cased.
std::string UpperLast3(const std::string& path) {
    std::string e = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    for (char& c : e)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return e;
}

bool OneOf(const std::string& e, std::initializer_list<const char*> set) {
    for (const char* s : set)
        if (e == s) return true;
    return false;
}

// Titles and names never carry control characters into the library.
std::string DropControlChars(std::string s) {
    // The cast matters: where char is signed, the bytes of a multi-byte UTF-8 character are
    // negative and would count as below 32.
    s.erase(std::remove_if(s.begin(), s.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }),
            s.end());
    return s;
}

// A MIDI text as shown: UTF-8 when its bytes are valid UTF-8, else the code
// page the font character set names.
std::string MidiText(std::string_view raw, int fontCharset) {
    return DropControlChars(DecodeEventText(raw, platform::IsValidUtf8(raw), CodePageForCharset(fontCharset)));
}

// Microseconds per quarter note to beats per minute: 500000 gives 120, and 0 gives 120 too instead
// of a division by zero.
int BpmOf(uint32_t us) {
    if (us == 0) return 120;
    return static_cast<int>(roundHalfEven(60000000.0 / static_cast<double>(us)));
}

// Reads a regular file of at most `limit` bytes whole; FIFOs and devices are
// never read. "" reason when read.
std::string ReadRegularFile(const std::string& path, std::uintmax_t limit, std::string& out) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. The type is then asked
    // of the open descriptor, so it is that of the very file read below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? check_reason::kNotFound : check_reason::kUnreadable;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return check_reason::kUnreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return check_reason::kNotRegular;
    }
    const std::uintmax_t size = static_cast<std::uintmax_t>(st.st_size);
    if (size > limit) {
        ::close(fd);
        return "File too large";
    }
    out.assign(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    // One read may return less than asked, so the loop goes on from got; a read interrupted by a
    // signal is repeated.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cuts off the zero filler when the file turned out shorter than fstat reported.
    out.resize(got);
    return {};
}

std::string Reversed(std::string s) {
    std::reverse(s.begin(), s.end());
    return s;
}

// In sorted order the strings that begin with prefix start at its lower bound, so looking at that
// one entry settles the question. The vector must be sorted.
bool HasPrefixIn(const std::vector<std::string>& sorted, const std::string& prefix) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), prefix);
    return it != sorted.end() && it->compare(0, prefix.size(), prefix) == 0;
}

// Uses the set's own lower_bound, which descends the tree; std::lower_bound would have to step
// through the set's iterators one by one.
bool HasPrefixIn(const std::set<std::string>& sorted, const std::string& prefix) {
    auto it = sorted.lower_bound(prefix);
    return it != sorted.end() && it->compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// ------------------------------------------------------------------ probe

MediaProbeResult PlatformMediaProbe::Probe(const std::string& path) {
    MediaProbeResult r;
    platform::MediaTags tags;
    platform::ProbeMediaLength(path, &r.code, &tags);
    r.title = std::move(tags.title);
    r.artist = std::move(tags.artist);
    r.composer = std::move(tags.composer);
    return r;
}

CheckOptions SnapshotCheckOptions(const App& app, bool groove, bool quickCheck, bool skipExisting) {
    CheckOptions o;
    o.groove = groove;
    o.quickCheck = quickCheck;
    o.skipExisting = skipExisting;
    o.keyNames = app.mixer.KeySignatureNames;
    o.midiLoad = ReadSongLoadOptions(app);
    o.programFolder = app.core.paths.ProgramFolder;
    o.invalidText = Ui(app.core.lang, 171);
    return o;
}

// ------------------------------------------------------------ duplicates

std::string FileNameKey(std::string_view path) {
    return platform::db::TextFold::foldCase(FileNameFromPath(path, true));
}

// Leaving case folding aside, a stored "/m/ab.mid" is kept as "dim.ba/m/", and the name "ab.mid"
// is looked up as its prefix "dim.ba". The reversal is by bytes, which is enough because both
// sides are reversed alike. The final sort is what HasPrefixIn relies on.
void DuplicateTable::Assign(const std::vector<std::string>& storedFiles) {
    keys_.clear();
    added_.clear();
    keys_.reserve(storedFiles.size());
    for (const std::string& f : storedFiles) keys_.push_back(Reversed(platform::db::TextFold::foldCase(f)));
    std::sort(keys_.begin(), keys_.end());
}

void DuplicateTable::Load(SQLite::Database& db) {
    std::vector<std::string> files;
    SQLite::Statement q(db, SongDbStatements::kAllFiles);
    while (q.executeStep()) files.push_back(q.getColumn(0).getString());
    Assign(files);
}

// Goes into added_ alone, so keys_ stays sorted and size() still counts the loaded rows. The value
// must be folded and reversed just as in Assign.
void DuplicateTable::Add(std::string_view storedFile) {
    added_.insert(Reversed(platform::db::TextFold::foldCase(storedFile)));
}

bool DuplicateTable::Contains(std::string_view path) const {
    const std::string name = FileNameKey(path);
    // An empty name would be a prefix of the first stored key, making a path that ends in a
    // separator look like a duplicate.
    if (name.empty()) return false;
    const std::string r = Reversed(name);
    return HasPrefixIn(keys_, r) || HasPrefixIn(added_, r);
}

// ------------------------------------------------------------- TrimTitle

std::string TrimTitle(std::string_view text) {
    // Code points with their byte spans.
    struct Cp {
        char32_t c;
        std::size_t from, to;
    };
    std::vector<Cp> cps;
    for (std::size_t pos = 0; pos < text.size();) {
        // Noted before decode moves pos past the code point; the spans let the result be cut from
        // the original bytes without encoding anything again.
        const std::size_t from = pos;
        const char32_t c = platform::db::TextFold::decode(text, pos);
        cps.push_back({c, from, pos});
    }
    const auto kept = [](char32_t c) { return QChar::isLetter(c) || QChar::isDigit(c); };
    // cps.size() stands for "none found" until the first letter or digit turns up.
    std::size_t first = cps.size(), last = cps.size();
    for (std::size_t i = 0; i < cps.size(); ++i)
        if (kept(cps[i].c)) {
            if (first == cps.size()) first = i;
            last = i;
        }
    if (first == cps.size()) return {};
    // Marks attached to the last kept character stay with it.
    while (last + 1 < cps.size() && QChar::isMark(cps[last + 1].c)) ++last;
    // Only the ends are trimmed: "(A b)1." keeps the span from "A" to "1" and gives "A b)1".
    return std::string(text.substr(cps[first].from, cps[last].to - cps[first].from));
}

// ------------------------------------------------------------ path checks

std::string PathProblem(const std::string& path) {
    if (!platform::IsValidUtf8(path)) return check_reason::kNotUtf8;
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
        return check_reason::kControls;
    // A relative path is refused here, before stat could resolve it against the working directory.
    if (path.empty() || path[0] != '/') return check_reason::kNotFound;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? check_reason::kNotFound : check_reason::kUnreadable;
    if (!S_ISREG(st.st_mode)) return check_reason::kNotRegular;
    return {};
}

// ----------------------------------------------------------------- check

FileChecker::FileChecker(CheckOptions options, IMediaProbe& probe) : opt_(std::move(options)), probe_(probe) {
    midi_.SetEventLimitPerTrack(static_cast<std::size_t>(kEvLastSlot) + 1);
}

// Defined here, where song/song_model.h is included, because destroying lyricModel_ needs the
// complete SongModel.
FileChecker::~FileChecker() = default;

std::optional<std::filesystem::path> FileChecker::FindSibling(const std::string& path) {
    namespace fs = std::filesystem;
    struct stat st {};
    // The exact spelling is tried first and costs no folder listing. If that name belongs to
    // something other than a regular file, the search by folded name still follows.
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) return fs::path(path);
    }
    const fs::path p(path);
    const std::string folder = p.parent_path().string();
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    // Adding, removing or renaming an entry changes the folder's modification time and so forces a
    // new listing. One folder is held at a time; a file from another folder replaces it.
    if (names_.folder != folder || names_.mtimeSec != st.st_mtim.tv_sec || names_.mtimeNsec != st.st_mtim.tv_nsec) {
        // Stores the time read before the listing, so a later change that moves the folder's time
        // is noticed by the next call.
        names_ = FolderNames{folder, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, {}};
        std::error_code ec;
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const std::string folded = QString::fromStdString(name).toCaseFolded().toStdString();
            auto [at, added] = names_.byFolded.emplace(folded, name);
            // Directory order is unspecified, so of names that differ in case the smallest in byte
            // order is kept: "A.CDG" wins over "a.cdg" however they are listed.
            if (!added && name < at->second) at->second = name;
        }
    }
    const std::string wanted = QString::fromStdString(p.filename().string()).toCaseFolded().toStdString();
    const auto it = names_.byFolded.find(wanted);
    if (it == names_.byFolded.end()) return std::nullopt;
    const fs::path found = fs::path(folder) / it->second;
    std::error_code ec;
    // The listing takes in entries of every type, and a cached name may be gone by now, so the hit
    // is checked before it is returned.
    if (!fs::is_regular_file(found, ec)) return std::nullopt;
    return found;
}

// Nothing is put between path and reason, so reasonText must bring its own mark, as in "/m/a.mid*
// - Cannot read the file".
void FileChecker::Invalid(const std::string& path, const std::string& reasonText) {
    result_[kFileCheckStatus] = "ko";
    invalidLog += path + reasonText + "\r\n";
}

void FileChecker::Check(const std::string& path) {
    for (auto& e : result_) e.clear();
    ytbReference_.clear();
    ytbKey_.clear();
    const std::string e = UpperLast3(path);
    const bool midi = OneOf(e, {"MID", "KAR"});
    const bool audio = OneOf(e, {"MP3", "CDG", "WAV"});
    const bool video = OneOf(e, {"MPG", "AVI", "MP4", "FLV", "WMV"});
    const bool text = OneOf(e, {"TXT", "RTF"});
    const bool picture = OneOf(e, {"JPG", "BMP", "GIF"});
    const bool ytb = e == "YTB";
    // An unrecognised extension skips this and the branches below, leaving type and status empty;
    // the import takes a file only when its status is "ok".
    if (midi || audio || video || text || picture || ytb) {
        result_[kFileCheckType] = midi && opt_.groove ? "MGV" : e;
        // Every kind names a file that must be there before anything reads it.
        if (const std::string problem = PathProblem(path); !problem.empty()) {
            Invalid(path, std::string(kReasonMark) + problem);
            return;
        }
    }
    if (midi) {
        CheckMidiFile(path);
    } else if (audio) {
        CheckAudioFile(path, false);
        // Set after the call because CheckAudioFile may itself write "CDG" or "WAV" as the type.
        if (opt_.groove) result_[kFileCheckType] = "AGV";
    } else if (video) {
        CheckVideoFile(path);
    } else if (text || picture) {
        // Texts and pictures are not opened here; passing PathProblem is enough for them.
        result_[kFileCheckStatus] = "ok";
        result_[kFileCheckKaraoke] = text ? "Y" : "N";
    } else if (ytb) {
        const online::YtbFile f = online::ReadYtbFile(path);
        if (!f.readable) {
            Invalid(path, std::string(kReasonMark) + check_reason::kUnreadable);
            return;
        }
        ytbReference_ = online::YtbVideoRef(f);
        if (ytbReference_.empty()) {
            Invalid(path, std::string(kReasonMark) + check_reason::kBadReference);
            return;
        }
        result_[kFileCheckStatus] = "ok";
        result_[kFileCheckKaraoke] = "Y";
        result_[kFileCheckTitle] = DropControlChars(online::YtbLine(f, 1));
        result_[kFileCheckArtist] = DropControlChars(online::YtbLine(f, 2));
        result_[kFileCheckAuthor] = DropControlChars(online::YtbLine(f, 3));
        ytbKey_ = DropControlChars(online::YtbLine(f, 4));
    }
    // Runs after the branches so that "db" replaces their "ok" and the import leaves the file out.
    // Refusals that returned above never get here.
    if (opt_.skipExisting && duplicates_.Contains(path)) {
        result_[kFileCheckStatus] = "db";
        existingLog += path + "\r\n";
    }
}

void FileChecker::CheckMidiFile(const std::string& path) {
    std::string title, artist;
    // Reset for each MIDI file, or one without a key signature would keep the key of the MIDI file
    // before it.
    key_ = kNoKey;
    std::string bytes;
    const auto invalid = [&] {
        midi_.Clear();
        Invalid(path, opt_.invalidText);
    };
    // The test order matters, since bytes[0] needs a non-empty buffer. A Standard MIDI File begins
    // with "MThd", so other content is turned away before parsing.
    if (!ReadRegularFile(path, platform::kMaxSmfBytes, bytes).empty() || bytes.empty() || bytes[0] != 'M') {
        invalid();
        return;
    }
    if (!midi_.ReadBuffer(bytes).Loaded()) {
        invalid();
        return;
    }
    const platform::SmfFile& file = midi_.File();
    const bool noTempo = midi_.FileTempo() == 0;
    int bpm = noTempo ? 120 : BpmOf(midi_.FileTempo());
    int64_t total = 0;
    int sysex = 0;
    bool tempoTaken = false;
    const int tracks = midi_.TrackCount();
    // SelectTrack counts tracks from 1, file.tracks from 0.
    for (int t = 1; t <= tracks; ++t) {
        midi_.SelectTrack(t);
        total += midi_.TrackEventCount();
        const auto& events = file.tracks[static_cast<std::size_t>(t - 1)].events;
        // Names, key and tempo are looked for in the first 1001 events of each track, while total
        // counts the whole track.
        const std::size_t scan = std::min<std::size_t>(events.size(), 1001);
        for (std::size_t pos = 0; pos < scan; ++pos) {
            const platform::SmfEvent& ev = events[pos];
            const std::string_view data = file.Data(ev);
            // Meta event 3 is the track name. The first non-empty one becomes the title, unless a
            // SysEx text has already filled it.
            if (ev.status == 0xFF && ev.data1 == 3 && title.empty()) title = MidiText(data, opt_.midiLoad.FontCharset);
            if (ev.status == 0xF0 && sysex < 10 && data.size() > 6) {
                const unsigned char fifth = static_cast<unsigned char>(data[4]);
                if (fifth >= 2 && fifth <= 11) {
                    // Drops five leading bytes and two trailing ones: 12 bytes of data leave the 5
                    // at positions 5 to 9. The size test above keeps the length from going below
                    // zero.
                    const std::string cut = MidiText(data.substr(5, data.size() - 7), opt_.midiLoad.FontCharset);
                    if (sysex == 0 && title.empty()) title = cut;
                    // The first matching SysEx can supply the title and the second the artist. The
                    // first is counted even when the title was already known, so the artist still
                    // comes from the second.
                    if (sysex == 1 && artist.empty()) {
                        artist = cut;
                        ++sysex;
                    }
                    ++sysex;
                }
            }
            if (ev.status == 0xFF && ev.data1 == 0x59 && data.size() >= 2) {
                // The file stores sharps or flats as a signed byte. Read unsigned, one flat (-1)
                // becomes row 255, so keyNames must have a row for each byte value.
                const int sf = static_cast<unsigned char>(data[0]);
                int mode = static_cast<unsigned char>(data[1]);
                if (mode > 1) mode = 0;
                const std::string& name = opt_.keyNames[static_cast<std::size_t>(sf)][static_cast<std::size_t>(mode)];
                // A byte with no name leaves the key as it was.
                if (!name.empty()) {
                    // Cut or padded to four characters like kNoKey: "Am" becomes "Am" and two
                    // blanks.
                    key_ = name.substr(0, 4);
                    key_.resize(4, ' ');
                }
            }
            // tempoTaken lasts across tracks, so the first tempo in track order counts, not the
            // earliest in time.
            if (ev.status == 0xFF && ev.data1 == 0x51 && !tempoTaken) {
                if (noTempo) {
                    bpm = 120;
                } else {
                    // Three bytes, highest first: 07 A1 20 is 500000 microseconds, which gives
                    // 120. A shorter event falls back on the reader's own tempo.
                    const uint32_t us = data.size() >= 3 ? (uint32_t(uint8_t(data[0])) << 16) |
                                                               (uint32_t(uint8_t(data[1])) << 8) | uint8_t(data[2])
                                                         : midi_.FileTempo();
                    bpm = BpmOf(us);
                    tempoTaken = true;
                    // Ends the scan of this track alone; the tracks after it are still read.
                    if (pos >= 101) break;
                }
            }
        }
    }
    artist.erase(std::remove_if(artist.begin(), artist.end(), [](char c) { return c == '(' || c == ')'; }),
                 artist.end());
    if (!lyricModel_) lyricModel_ = std::make_unique<SongModel>();
    result_[kFileCheckKaraoke] = DetectMidiLyricsKind(file, opt_.midiLoad, *lyricModel_) != 0 ? "Y" : "N";
    // Not before this point: file refers to the reader's data, which the lyric detection above
    // still needed.
    midi_.Clear();
    // 3 to 99998 events over all tracks make the file "ok"; outside that range the status stays as
    // it was.
    if (total > 2 && total < 99999) result_[kFileCheckStatus] = "ok";
    result_[kFileCheckTitle] = title;
    result_[kFileCheckArtist] = artist;
    result_[kFileCheckTempo] = std::to_string(bpm);
}

void FileChecker::CheckAudioFile(const std::string& path, bool forced) {
    const std::string e = UpperLast3(path);
    bool loaded = false;
    int code = 0;
    MediaProbeResult tags;
    // Under the quick check nothing is probed unless forced, so the tags stay empty and the title,
    // artist and author below become "".
    if (!opt_.quickCheck || forced) {
        std::string probePath = path;
        if (e == "CDG") {
            // A CD+G graphics file is heard through the MP3 beside it.
            const auto mp3 = FindSibling(path.substr(0, path.size() - 3) + "mp3");
            if (!mp3) {
                Invalid(path, std::string(kReasonMark) + check_reason::kNoAudioBesideCdg);
                return;
            }
            probePath = mp3->string();
        }
        tags = probe_.Probe(probePath);
        code = tags.code;
        loaded = true;
    }
    // For a .cdg path this finds the graphics file itself, so it too ends up as type "CDG" with
    // karaoke "Y".
    const bool companion =
        path.size() >= 3 && FindSibling(path.substr(0, path.size() - 3) + "cdg").has_value();
    if (companion) {
        result_[kFileCheckKaraoke] = "Y";
        result_[kFileCheckType] = "CDG";
    }
    // A lambda, so that the lyric scan is run only by the branches that need it; an MP3 with a
    // companion skips it.
    const auto detected = [&] {
        return DetectAudioLyricsKind(opt_.programFolder, path, LyricsScan::TagAndTail) != 0 ? "Y" : "N";
    };
    // A WAV keeps its own type and takes the detector's answer, even where a companion has just
    // set "CDG" and "Y".
    if (e == "WAV") {
        result_[kFileCheckKaraoke] = detected();
        result_[kFileCheckType] = "WAV";
    } else if (!companion) {
        result_[kFileCheckKaraoke] = detected();
    }
    // A file that was not probed passes; a probed one needs code 0, otherwise the status is left
    // untouched.
    if (!loaded || code == 0) result_[kFileCheckStatus] = "ok";
    result_[kFileCheckTempo].clear();
    result_[kFileCheckTitle] = DropControlChars(tags.title);
    result_[kFileCheckArtist] = DropControlChars(tags.artist);
    result_[kFileCheckAuthor] = DropControlChars(tags.composer);
}

// A video is accepted without being opened, so its path is not used and it brings no title or
// artist.
void FileChecker::CheckVideoFile(const std::string&) {
    result_[kFileCheckStatus] = "ok";
    result_[kFileCheckKaraoke] = "N";
    result_[kFileCheckTempo].clear();
}

}  // namespace zv::library
