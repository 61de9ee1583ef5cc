#pragma once
// The database window's view settings: the name shown for the library, the
// fonts and colours of the song grid and of the file explorer, the grid's
// sort column and direction, and the widths of its 18 columns. They live
// here while the program runs and in dbopt.ini between runs
// (database/db_options_file.h). The database window reads them when it
// opens, the setup dialog edits them, and ApplyDBOpzioni puts them on the
// window's controls through IDbViewTargets.

#include "core/dialog_service.h"

#include <QDate>
#include <QLocale>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

struct App;

// The grid: column 0 is the row header, columns 1-17 show the grid query's
// 17 columns under these headers.
inline constexpr int kDbGridColumnCount = 18;
inline constexpr std::array<const char*, kDbGridColumnCount> kDbGridHeaders = {
    "",       "ID",     "Songlist", "Title",     "Artist", "Author", "File",     "Type",   "Karaoke",
    "Tempo",  "ChOff",  "TempoP",   "Transpose", "Volume", "Media",  "TextFile", "Ordine", "Key"};
// Default widths in twips, by column.
inline constexpr std::array<int, kDbGridColumnCount> kDbDefaultColumnWidths = {
    300, 750, 1800, 1800, 1020, 1020, 3000, 1020, 1020, 1020, 1020, 1020, 1020, 1020, 3000, 3000, 1020, 1020};
// Widths outside 0..kDbMaxColumnWidth twips take their column's default, as
// the grid would show nothing sensible for them.
inline constexpr int kDbMaxColumnWidth = 30000;
// The setup dialog's check boxes show a column at this width.
inline constexpr int kDbShownColumnWidth = 1050;
// Font sizes are kept within these points.
inline constexpr int kDbMinFontSize = 1;
inline constexpr int kDbMaxFontSize = 28;
inline constexpr int kDbTwipsPerPixel = 15;  // at 96 dpi

// Colours are Windows RGB values: red in the low byte.
inline constexpr int kDbWhite = 16777215;
inline constexpr int kDbBlack = 0;

struct DbFont {
    std::string name = "Calibri";
    int size = 8;  // whole points
    bool bold = false;
    bool italic = false;
    bool operator==(const DbFont&) const = default;
};

// Index of each colour in DbViewOptions::DbColors.
enum DbColorIndex { kDbGridBack = 0, kDbGridFore = 1, kDbExplorerBack = 2, kDbExplorerFore = 3 };

struct DbViewOptions {
    std::string CurrentDbName;  // the name shown in LabelDBName and offered by "save a copy"
    DbFont DbGridFont;
    DbFont DbExplorerFont;
    std::array<int, 4> DbColors = {kDbWhite, kDbBlack, kDbBlack, kDbWhite};
    // 1-based column of the grid query; any value is kept as stored, the grid
    // query sorts by ID for one outside 1..17.
    int DbSortColumn = 1;
    bool DbSortDescending = false;
    std::array<int, kDbGridColumnCount> DbColumnWidths = kDbDefaultColumnWidths;  // twips; 0 hides

    // Where the default name's date comes from: today, written as the
    // system's locale writes a short date. Tests set both; never stored.
    struct NameSource {
        std::optional<QDate> date;
        std::optional<QLocale> locale;
    } nameSource;

    // The stored values alike (the name source is not one of them).
    bool SameValues(const DbViewOptions& other) const;
    // Takes the stored values of another, keeping this one's name source.
    void AssignValues(const DbViewOptions& other);
};

// The date-based name of a library: the date in the locale's short format,
// every "/" replaced by "_" (other separators stay), then
// "Zv6Database.zv6pro".
std::string DefaultDbName(const QDate& date, const QLocale& locale);
// The same for the options' name source (today and the system's locale
// unless set).
std::string DefaultDbName(const DbViewOptions& v);

// Sets every value to its default. A database name given by the caller is
// kept as CurrentDbName; without one (the start-up reset, the setup
// dialog's Reset) the library gets the date-based name. No file, no control.
void DBOpzioniDefault(DbViewOptions& v, std::string_view dbName = {});
// The same on the program's settings, app.db.view.
void DBOpzioniDefault(App& app, std::string_view dbName = {});

// ---- Applying the settings to the database window ----------------------------

// A colour as the controls take it.
struct ViewColor {
    int red = 0, green = 0, blue = 0;
    bool operator==(const ViewColor&) const = default;
};
ViewColor FromWindowsRgb(int rgb);
int ToWindowsRgb(const ViewColor& c);

// The controls the view settings act on, implemented by the database window.
// Widths are in pixels; a control that refuses a setting throws, keeps its
// previous value, and the other settings are still applied.
class IDbViewTargets {
public:
    virtual ~IDbViewTargets() = default;
    // The song grid DataGrid.
    virtual void SetGridColumnCount(int count) = 0;
    virtual void SetGridColumnWidth(int column, int pixels) = 0;
    virtual int GridColumnWidth(int column) const = 0;
    virtual std::string GridHeaderText(int column) const = 0;
    virtual void SetGridColors(const ViewColor& back, const ViewColor& fore) = 0;
    virtual void SetGridFont(const FontChoice& font) = 0;
    virtual FontChoice GridFont() const = 0;
    // Another control of the window, by its name (kDbExplorerLists,
    // kDbEditBoxes).
    virtual void SetControlColors(const std::string& control, const ViewColor& back, const ViewColor& fore) = 0;
    virtual void SetControlFont(const std::string& control, const FontChoice& font) = 0;
    // The label LabelDBName.
    virtual void SetDbNameLabel(const std::string& text) = 0;
};

// The explorer lists, in the order they are set; they take the explorer's
// colours and font.
inline constexpr std::array<const char*, 4> kDbExplorerLists = {"Drive1", "FolderList", "Dir1", "File1"};
// The edit and combo boxes that take the explorer's colours (their fonts stay).
inline constexpr std::array<const char*, 17> kDbEditBoxes = {
    "cmbFilterList", "CmbFilterType", "ComboVisual", "titoloRic", "LabelTitle", "LabelVol",
    "LabelTempo",    "LabelTone",     "LabelCH",     "ListCombo2", "ListCombo3", "TextFlex",
    "TextNewP",      "TextOld",       "ListCombo",   "YNCombo",    "KeyCombo"};

FontChoice ToFontChoice(const DbFont& f);
// Pixels of a width in twips, rounded half to even.
int TwipsToPixels(int twips);

// Puts the settings on the window: the grid's 18 columns with their widths,
// its colours and font; the explorer lists' colours and font; the edit
// boxes' colours; the name label. Each setting on its own: one that a
// control refuses is written to the debug list and the rest still apply.
// Neither re-queries nor re-sorts the grid.
void ApplyDBOpzioni(App& app, const DbViewOptions& v, IDbViewTargets& targets);
// The program's settings, app.db.view, on the window.
void ApplyDBOpzioni(App& app, IDbViewTargets& targets);

// Runs in its place in the window's load, before the settings are read. The
// old controls needed their character set switched to the system's; Qt
// fonts draw every script, so there is nothing to set.
void SetDbFontCharsets(IDbViewTargets& targets);

}  // namespace zv
