#pragma once
// The project's one song-library generator, and fixture A.
//
// make_song_library(n, seed) gives the same rows for the same arguments:
// accented Italian, French, German and Spanish words (with quotes, '%' and
// '_' in some titles), songs spread over lists 1-9 and 11-40 with list 7
// holding exactly 2,000 songs in libraries of 20,000 or more (a tenth of the
// songs below that), 5 % duplicate files (every third a case variant), every
// type code, channel cells holding 00, 27, 80-9F and FF, and locators for a
// tenth of the songs.
//
// Fixture A is the twelve songs the database tests reason about (IDs 1-12,
// the other columns at their defaults; ID 12 with known byte cells).

#include "database/add_data_row.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv::test {

struct LibraryLocators {
    size_t row = 0;                  // index into SongLibrary::rows
    std::array<int, 10> positions{};  // Loc1..Loc10, milliseconds
    std::array<std::string, 10> names;
    int startLoc = 0, endLoc = 0;
};

struct SongLibrary {
    std::vector<DataRow> rows;
    std::vector<LibraryLocators> locators;
    int fullList = 7;  // the list holding exactly 2,000 songs (n >= 20,000)
};

SongLibrary make_song_library(int n, uint64_t seed);

// The type codes of the grid's type filter, the common ones repeated so
// they come more often; the first 18 rows take each code once.
extern const std::array<const char*, 24> kLibraryTypeCodes;

// Writes the rows through AddDataRow and the locators into Locatori (setting
// the songs' Locators flag), in one transaction. Returns the new IDs by row.
std::vector<int64_t> WriteSongLibrary(SQLite::Database& db, const SongLibrary& lib);

// Creates <programFolder>/Database/ZV6.zv6pro as a new empty library
// (English list names); returns its path. Throws on failure.
std::filesystem::path CreateTestLibrary(const std::filesystem::path& programFolder);

// Fixture A's twelve rows, inserted with their IDs into an empty library.
void FillFixtureA(SQLite::Database& db);
// A new library at <programFolder>/Database/ZV6.zv6pro holding fixture A.
std::filesystem::path MakeFixtureA(const std::filesystem::path& programFolder);

// ID 12's byte cells.
std::string FixtureATrackPCG();   // 00..0F
std::string FixtureATrackBANK();  // 10..2F
std::string FixtureADrumEdit();   // 80..9F
std::string FixtureADrumEx1();    // 27 27 00 + 29 x FF

}  // namespace zv::test
