#pragma once
// The owners that menu items and keys wait for, by one name each: an item or
// key of an owner not built yet stays disabled or does nothing until the
// owner registers its command. ARCHITECTURE.md's "Waiting for" table uses the
// same names.

namespace zv::owners {

inline constexpr const char* kSongLists = "Song lists, quick list and search panel";
inline constexpr const char* kDatabase = "Song database";
inline constexpr const char* kDatabaseWindow = "Database window";
inline constexpr const char* kImport = "Library import";
inline constexpr const char* kReports = "Library maintenance and reports";
inline constexpr const char* kLyricEditing = "Lyric synchronisation and lyric editing";
inline constexpr const char* kMixer = "Mixer and channels";
inline constexpr const char* kSettings = "Per-song settings store";
inline constexpr const char* kExplorer = "Media explorer, favourites and pre-listen";
inline constexpr const char* kEditor = "Song editor and locators";
inline constexpr const char* kSynth = "Synthesizer and sound banks";
inline constexpr const char* kChords = "Chords, melody bar and score";
inline constexpr const char* kInstruments = "Live instruments and drums";
inline constexpr const char* kPlayers = "Extra players and recorder";
inline constexpr const char* kOnline = "Online services";

}  // namespace zv::owners
