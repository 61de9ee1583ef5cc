#pragma once
// The library's Songs table as the settings store expects it: the 40
// columns in their fixed order, byte cells as BLOBs, and the new-row
// defaults (0xFF in every byte cell, Volume 100, Transpose and Extra2 0,
// ChOff ""), for tests and benchmarks that need a library file.

#include <string>

namespace zv::songset::test {

inline std::string FfLiteral(int n) { return "x'" + std::string(static_cast<std::size_t>(2 * n), 'F') + "'"; }

inline std::string SongsTableSql() {
    std::string sql =
        "CREATE TABLE Songs (ID INTEGER PRIMARY KEY AUTOINCREMENT, Songlist INTEGER, Title TEXT, "
        "Interpreter TEXT, Author TEXT, File TEXT, Type TEXT, Karaoke TEXT, Tempo INTEGER, ChOff TEXT DEFAULT '', "
        "TempoP INTEGER, Transpose INTEGER DEFAULT 0, Volume INTEGER DEFAULT 100, Media TEXT, TextFile TEXT, "
        "Ordine REAL, Extra1 BLOB DEFAULT " + FfLiteral(4) + ", Extra2 INTEGER DEFAULT 0, "
        "Locators INTEGER DEFAULT 0, Extra3, VolEx1, VolEx2, DrumEx1 BLOB DEFAULT " + FfLiteral(32);
    for (const char* c : {"TrackVol", "TrackOut", "TrackPan", "TrackRev", "TrackCho", "TrackKey", "TrackTim",
                          "TrackCut", "TrackAtk", "TrackRel", "TrackDec", "TrackMod", "TrackMDL", "TrackMFQ",
                          "TrackPCG"})
        sql += std::string(", ") + c + " BLOB DEFAULT " + FfLiteral(16);
    sql += ", TrackBANK BLOB DEFAULT " + FfLiteral(32) + ", DrumEdit BLOB DEFAULT " + FfLiteral(32) + ")";
    return sql;
}

}  // namespace zv::songset::test
