#pragma once
// dbopt.ini in the program folder: the database window's view settings as
// 34 line records (texts quoted, numbers bare, Booleans #TRUE#/#FALSE#, CR
// LF), in Windows-1252 unless the database name does not fit it, then wholly
// UTF-8. Items, in order: the database name; the grid font's name, size,
// bold, italic; the four colours (grid back, grid fore, explorer back,
// explorer fore); the sort column; the grid font size again (this one is
// the size read); descending; the explorer font's name, size, bold, italic;
// the 18 column widths.

#include "database/view_options.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

struct App;

inline constexpr const char* kDbOptionsFileName = "dbopt.ini";
inline constexpr int kDbOptionItemCount = 34;

// The file's text (UTF-8 in memory).
std::string FormatDbOptionsText(const DbViewOptions& v);

// The stored values of a file's text, or nothing when an item is missing,
// has the wrong kind or does not fit 32 bits: the file is then taken as a
// whole or not at all. Values are checked: font sizes clamp to 1..28, a
// width outside 0..30000 twips takes its column's default, colours keep
// their low 24 bits. The sort column is kept as written. Items after the
// 34th are not read.
std::optional<DbViewOptions> ParseDbOptionsText(std::string_view utf8Text);

std::filesystem::path DbOptionsPath(const App& app);

// Reads dbopt.ini into v. When it is missing or cannot be used, v gets the
// defaults (DBOpzioniDefault) and a fresh file is written at once; a file
// that was there but could not be used is first kept as dbopt.ini.bad. No
// message either way. True when the file's values were taken.
bool ReadDBOpzioni(App& app, DbViewOptions& v);
// Into the program's settings, app.db.view.
bool ReadDBOpzioni(App& app);

// Writes dbopt.ini through the atomic writer. A failure leaves the old file,
// shows nothing and is written to the debug list. True on success.
bool DBSalvaOpzioni(App& app, const DbViewOptions& v);
// The program's settings, app.db.view.
bool DBSalvaOpzioni(App& app);

}  // namespace zv
