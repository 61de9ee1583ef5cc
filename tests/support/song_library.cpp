/*
 * Builds song libraries for tests in two ways: a generated one of any size from a seed, and a
 * small hand-written fixture. The generator draws every value from a single random stream, row by
 * row, so adding, removing or moving a draw changes all that follows it. The result stays in
 * memory until it is written to an open database, songs first and locators second, because
 * locators refer to songs by row index and need the new IDs. The fixture path creates an empty
 * library file, opens it, inserts fixed rows and checkpoints.
 */
#include "tests/support/song_library.h"

#include "database/song_db.h"
#include "platform/db/connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace zv::test {

namespace fs = std::filesystem;

// The 18 distinct codes must stay in the first 18 slots, since make_song_library indexes them
// directly for rows 0 to 17. Later rows draw from all 24 slots, so MID, KAR and MP3 each come 3
// times in 24 and any other code once.
const std::array<const char*, 24> kLibraryTypeCodes = {
    "MID", "KAR", "MP3", "CDG", "WAV", "MPG", "AVI", "FLV", "MP4", "WMV", "TXT", "RTF",
    "JPG", "BMP", "GIF", "MGV", "AGV", "YTB", "MID", "KAR", "MP3", "MID", "KAR", "MP3"};

namespace song_library_detail {

// splitmix64: the same numbers on every platform and standard library.
struct Rng {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be above zero: zero would divide by zero, and a negative n would
    // turn into a huge unsigned divisor.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    template <size_t N>
    const char* pick(const std::array<const char*, N>& a) { return a[static_cast<size_t>(below(N))]; }
};

const std::array<const char*, 64> kWords = {
    "perché",  "città",   "però",    "amore",   "notte",   "cuore",   "sole",     "mare",
    "ancora",  "volare",  "più",     "libertà", "canción", "corazón", "niño",     "mañana",
    "señor",   "sí",      "adiós",   "música",  "baión",   "pequeño", "straße",   "über",
    "müde",    "größe",   "mädchen", "schön",   "fräulein", "weiß",   "grüße",    "köln",
    "cœur",    "été",     "garçon",  "noël",    "œuvre",   "français", "déjà",    "là-bas",
    "amour",   "lune",    "rêve",    "fête",    "rock",    "love",    "yesterday", "night",
    "don't",   "l'amour", "it's",    "\"live\"", "50%",    "fast_lane", "blue",   "dance",
    "my",      "way",     "river",   "fire",    "dream",   "heart",   "road",     "soul"};

const std::array<const char*, 24> kFirstNames = {
    "Lucio", "Édith", "Frank", "Nena", "Mina", "José", "Françoise", "Jürgen", "Ángela", "Renée",
    "Zoë", "Björn", "Adriano", "Patty", "Loredana", "Ornella", "Julio", "Gloria", "Michel", "Céline",
    "Udo", "Herbert", "Raffaella", "Miguel"};
const std::array<const char*, 24> kLastNames = {
    "Dalla", "Piaf", "Sinatra", "Kerner", "Mazzini", "Feliciano", "Hardy", "Drews", "Carrasco", "Lévêque",
    "Müller", "Ulvaeus", "Celentano", "Pravo", "Bertè", "Vanoni", "Iglesias", "Estefan", "Polnareff", "Dion",
    "Lindenberg", "Grönemeyer", "Carrà", "Ríos"};

// Joins one to four words with single spaces. Only an ASCII first letter is capitalised, by
// subtracting 32, so a title starting with "été" or "\"live\"" keeps that word as it is.
std::string Title(Rng& r) {
    std::string t;
    const int words = 1 + r.below(4);
    for (int w = 0; w < words; ++w) {
        if (w) t += ' ';
        std::string word = r.pick(kWords);
        if (w == 0 && !word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
        t += word;
    }
    return t;
}

std::string Person(Rng& r) { return std::string(r.pick(kFirstNames)) + " " + r.pick(kLastNames); }

// Channel bytes that cover the hard cases: 00, 27 (the quote), 80-9F and FF.
std::string ChannelBytes(Rng& r, size_t width) {
    // Starting from all FF lets the two draws out of six that reach the default case leave their
    // cell alone. The result can hold zero bytes, so its length must come from size(), not from a
    // terminator.
    std::string b(width, static_cast<char>(0xFF));
    for (size_t i = 0; i < width; ++i) {
        switch (r.below(6)) {
            case 0: b[i] = 0x00; break;
            case 1: b[i] = 0x27; break;
            case 2: b[i] = static_cast<char>(0x80 + r.below(32)); break;
            // Yields 01 to 80 hex, so 27 and 80 can come from here as well as from their own
            // cases.
            case 3: b[i] = static_cast<char>(1 + r.below(128)); break;
            default: break;  // FF: nothing stored
        }
    }
    return b;
}

// Changes ASCII letters only; the bytes of accented UTF-8 letters lie outside A to Z and pass
// through, so the text stays valid and keeps its length.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; });
    return s;
}

// ASCII only, like Lower: "/music/été" becomes "/MUSIC/éTé".
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; });
    return s;
}

}  // namespace song_library_detail

SongLibrary make_song_library(int n, uint64_t seed) {
    using namespace song_library_detail;
    SongLibrary lib;
    Rng r{seed * 0x2545F4914F6CDD1Dull + 1};
    // For n = 50000 this gives 2000 songs at a stride of 25. Below 10 rows the count is 0, and the
    // stride is then set to 0 instead of dividing by it.
    const int fullCount = n >= 20000 ? 2000 : n / 10;
    const int stride = fullCount > 0 ? n / fullCount : 0;
    int inFull = 0;
    // A negative n would become an enormous size_t here; clamped to 0, it simply gives an empty
    // library.
    lib.rows.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        DataRow row;
        // The stride is rounded down, so the multiples alone can be too many: n = 30005 has stride
        // 15 and 2001 multiples, and the inFull test stops at 2000. Testing stride > 0 first also
        // keeps the modulo from dividing by zero.
        if (stride > 0 && i % stride == 0 && inFull < fullCount) {
            row.list = lib.fullList;
            ++inFull;
        } else {
            // Lists 1-9 and 11-40 without list 7.
            static const std::array<int, 38> kOthers = {1,  2,  3,  4,  5,  6,  8,  9,  11, 12, 13, 14, 15,
                                                        16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                                        29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
            // The 38 must match the size of kOthers (8 lists below 10 and 30 above). List 10 is
            // left out too.
            row.list = kOthers[static_cast<size_t>(r.below(38))];
        }
        row.title = Title(r);
        row.interpreter = Person(r);
        row.author = Person(r);
        row.type = i < 18 ? kLibraryTypeCodes[static_cast<size_t>(i)]
                          : kLibraryTypeCodes[static_cast<size_t>(r.below(24))];
        const bool midi = row.type == "MID" || row.type == "KAR" || row.type == "MGV";
        // KAR and CDG are always karaoke and take no draw here; other types are karaoke about once
        // in four.
        row.karaoke = (row.type == "KAR" || row.type == "CDG" || r.below(4) == 0) ? "Y" : "N";
        // The i > 0 test protects the pick below, which for the first row would call below(0) on
        // an empty list.
        if (r.below(20) == 0 && i > 0) {
            // 5 %: the file of an earlier song, every third in other letter case.
            const auto& earlier = lib.rows[static_cast<size_t>(r.below(i))];
            // The copied path keeps the earlier song's extension, which may not fit this row's own
            // type. The earlier path may itself be a duplicate.
            row.file = (i % 3 == 0) ? Upper(earlier.file) : earlier.file;
        } else {
            // The row index in the name keeps these paths distinct even when interpreter and title
            // repeat.
            row.file = "/music/" + row.interpreter + "/" + row.title + " " + std::to_string(i) + "." +
                       Lower(row.type);
        }
        if (midi) {
            row.tempo = 60 + r.below(140);
            // About a third of the MIDI rows get a second tempo within 5 of the first: tempo 120
            // gives 115 to 125. The others keep the field's default.
            if (r.below(3) == 0) row.tempoP = row.tempo + r.below(11) - 5;
            row.program = ChannelBytes(r, 16);
            row.bank = ChannelBytes(r, 32);
            row.volume = ChannelBytes(r, 16);
            row.reverb = ChannelBytes(r, 16);
            row.chorus = ChannelBytes(r, 16);
            row.dynamics = ChannelBytes(r, 16);
            if (r.below(5) == 0) row.mutedChannels = "4";
        } else {
            row.volume = std::to_string(r.below(25));  // audio rows keep decimal digits
        }
        row.transpose = r.below(7) - 3;
        row.order = i + 1;
        lib.rows.push_back(std::move(row));
        // Rows 3, 13, 23 and so on get locators, so a library of fewer than four rows has none.
        if (i % 10 == 3) {
            LibraryLocators l;
            l.row = static_cast<size_t>(i);
            for (int k = 0; k < 10; ++k) {
                // Only the first four slots are filled, matching startLoc 1 and endLoc 4.
                // Positions always rise, since slot k = 0 ends at 1499 and k = 1 begins at 2000.
                l.positions[static_cast<size_t>(k)] = k < 4 ? 1000 * (k + 1) + r.below(500) : 0;
                l.names[static_cast<size_t>(k)] = k < 4 ? std::string(r.pick(kWords)) : std::string();
            }
            l.startLoc = 1;
            l.endLoc = 4;
            lib.locators.push_back(std::move(l));
        }
    }
    return lib;
}

std::vector<int64_t> WriteSongLibrary(SQLite::Database& db, const SongLibrary& lib) {
    std::vector<int64_t> ids;
    ids.reserve(lib.rows.size());
    platform::db::InTransaction(db, [&] {
        DataRowInserter ins(db);
        for (const auto& row : lib.rows) {
            const AddDataRowResult res = ins.add(row);
            // Stopping at the first refused row keeps ids aligned with lib.rows, which the locator
            // loop and the caller rely on.
            if (!res.stored) throw SQLite::Exception("library row not stored: " + res.error, -1);
            ids.push_back(res.id);
        }
        SQLite::Statement loc(db,
                              "INSERT INTO Locatori (ID_Song, Loc1, Loc2, Loc3, Loc4, Loc5, Loc6, Loc7, Loc8, Loc9, "
                              "Loc10, Name1, Name2, Name3, Name4, Name5, Name6, Name7, Name8, Name9, Name10, "
                              "StartLoc, EndLoc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?, ?)");
        SQLite::Statement flag(db, "UPDATE Songs SET Locators = 1 WHERE ID = ?");
        for (const auto& l : lib.locators) {
            // l.row is used unchecked, so it must be a valid index into lib.rows.
            const int64_t id = ids[l.row];
            loc.bind(1, id);
            // Parameters count from 1: the ID is 1, positions take 2 to 11, names 12 to 21, and
            // the start and end 22 and 23.
            for (int k = 0; k < 10; ++k) loc.bind(2 + k, l.positions[static_cast<size_t>(k)]);
            for (int k = 0; k < 10; ++k) loc.bind(12 + k, l.names[static_cast<size_t>(k)]);
            loc.bind(22, l.startLoc);
            loc.bind(23, l.endLoc);
            loc.exec();
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // both statements are reset before the next round.
            loc.reset();
            flag.bind(1, id);
            flag.exec();
            flag.reset();
        }
    });
    return ids;
}

fs::path CreateTestLibrary(const fs::path& programFolder) {
    const fs::path folder = programFolder / kDatabaseFolderName;
    fs::create_directories(folder);
    const fs::path file = folder / kLibraryFileName;
    std::array<std::string, 40> names;
    // List numbers start at 1 and the array at 0, so list 10's name goes to names[9].
    for (int n = 1; n <= 40; ++n) names[static_cast<size_t>(n - 1)] = n == 10 ? "Song list TEMP" : "Song list " + std::to_string(n);
    std::string error;
    if (!CreateEmptyLibrary(file, names, &error)) throw SQLite::Exception("test library: " + error, -1);
    return file;
}

// Built byte by byte because the first byte is zero, which would end a C string at once.
std::string FixtureATrackPCG() {
    std::string s;
    for (int b = 0x00; b <= 0x0F; ++b) s.push_back(static_cast<char>(b));
    return s;
}
// These 32 bytes include 27, the quote character.
std::string FixtureATrackBANK() {
    std::string s;
    for (int b = 0x10; b <= 0x2F; ++b) s.push_back(static_cast<char>(b));
    return s;
}
std::string FixtureADrumEdit() {
    std::string s;
    for (int b = 0x80; b <= 0x9F; ++b) s.push_back(static_cast<char>(b));
    return s;
}
std::string FixtureADrumEx1() {
    // The explicit length and the separate push_back keep the zero byte in the string; 2 + 1 + 29
    // makes 32 bytes.
    std::string s("\x27\x27", 2);
    s.push_back('\0');
    s.append(29, static_cast<char>(0xFF));
    return s;
}

void FillFixtureA(SQLite::Database& db) {
    struct Row {
        int id, list;
        const char *title, *interpreter, *file, *type, *karaoke;
    };
    // Several rows are near twins: 1 and 2 have paths differing only in letter case, 3 and 4
    // differ by an accent, and 5 and 6 use a straight and a curly apostrophe. Row 7 holds the LIKE
    // wildcards % and _. Changing a cell can remove such a contrast.
    static const Row kRows[] = {
        {1, 3, "My Way", "Frank Sinatra", "/m/MyWay.kar", "KAR", "Y"},
        {2, 3, "MYWAY", "frank sinatra", "/m/myway.KAR", "kar", "y"},
        {3, 3, "Perché no", "Lucio Dalla", "/m/Perché.mid", "MID", "N"},
        {4, 12, "perche NO", "Lucio Dalla", "/m/Perche.mid", "MID", "N"},
        {5, 3, "Don't Stop", "Queen", "/m/dont.mp3", "MP3", "N"},
        {6, 40, "Don\u2019t Cry", "Guns", "/m/cry.cdg", "CDG", "Y"},
        {7, 10, "50% Off_Road", "X", "/m/50.mid", "MID", "N"},
        {8, 3, "Straße", "Nena", "/m/strasse.wav", "WAV", "N"},
        {9, 3, "Œuvre", "Édith Piaf", "/m/oeuvre.mp4", "MP4", "N"},
        {10, 1, "Video", "Y", "/m/v.ytb", "YTB", "N"},
        {11, 12, "Groove", "Z", "/m/g.mgv", "MGV", "N"},
        {12, 3, "Rock 'n' Roll", "Rockers", "/m/rock.mid", "MID", "Y"},
    };
    platform::db::InTransaction(db, [&] {
        SQLite::Statement ins(db,
                              "INSERT INTO Songs (ID, Songlist, Title, Interpreter, File, Type, Karaoke) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const Row& r : kRows) {
            ins.bind(1, r.id);
            ins.bind(2, r.list);
            ins.bind(3, r.title);
            ins.bind(4, r.interpreter);
            ins.bind(5, r.file);
            ins.bind(6, r.type);
            ins.bind(7, r.karaoke);
            ins.exec();
            ins.reset();
        }
        SQLite::Statement bytes(db, "UPDATE Songs SET TrackPCG = ?, TrackBANK = ?, DrumEdit = ?, DrumEx1 = ? WHERE ID = ?");
        const std::string pcg = FixtureATrackPCG(), bank = FixtureATrackBANK(), edit = FixtureADrumEdit(),
                          ex1 = FixtureADrumEx1();
        // Binding a pointer with a size stores a BLOB of exactly that many bytes, zero bytes
        // included, where binding the string itself would store text.
        bytes.bind(1, pcg.data(), static_cast<int>(pcg.size()));
        bytes.bind(2, bank.data(), static_cast<int>(bank.size()));
        bytes.bind(3, edit.data(), static_cast<int>(edit.size()));
        bytes.bind(4, ex1.data(), static_cast<int>(ex1.size()));
        bytes.bind(5, 12);
        bytes.exec();
    });
}

fs::path MakeFixtureA(const fs::path& programFolder) {
    const fs::path file = CreateTestLibrary(programFolder);
    platform::db::Connection c(file, platform::db::OpenMode::WorkerWrite);
    FillFixtureA(c.db());
    // Must come after the fill, so that the inserted rows are part of what is checkpointed into
    // the library file before its path is returned.
    c.checkpointTruncate();
    return file;
}

}  // namespace zv::test
