/*
 * Holds the database window's view settings: their defaults, their comparison and copying, and
 * their conversion into the pixels, colours and fonts the window takes. ApplyDBOpzioni pushes a
 * whole set to the window through IDbViewTargets. nameSource, the date and locale behind the
 * default name, is no setting and stays out of comparison and copying.
 */
#include "database/view_options.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "database/database_state.h"

#include <QString>

#include <exception>
#include <functional>

namespace zv {

// Lists the fields by hand and omits nameSource; a new setting must be added here or a change to
// it goes unnoticed.
bool DbViewOptions::SameValues(const DbViewOptions& o) const {
    return CurrentDbName == o.CurrentDbName && DbGridFont == o.DbGridFont &&
           DbExplorerFont == o.DbExplorerFont && DbColors == o.DbColors && DbSortColumn == o.DbSortColumn &&
           DbSortDescending == o.DbSortDescending && DbColumnWidths == o.DbColumnWidths;
}

void DbViewOptions::AssignValues(const DbViewOptions& o) {
    const NameSource keep = nameSource;
    *this = o;
    nameSource = keep;
}

// Slashes cannot stand in a file name, so a short date of 5/3/24 gives 5_3_24Zv6Database.zv6pro;
// other separators stay.
std::string DefaultDbName(const QDate& date, const QLocale& locale) {
    QString text = locale.toString(date, QLocale::ShortFormat);
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    return text.toStdString() + "Zv6Database.zv6pro";
}

// A date or locale set in nameSource wins; otherwise today's date and the system locale are used.
std::string DefaultDbName(const DbViewOptions& v) {
    const QDate date = v.nameSource.date.value_or(QDate::currentDate());
    return DefaultDbName(date, v.nameSource.locale ? *v.nameSource.locale : QLocale::system());
}

void DBOpzioniDefault(DbViewOptions& v, std::string_view dbName) {
    DbViewOptions defaults;
    // The name is built from v, not from defaults, because v holds the nameSource to be used.
    defaults.CurrentDbName = dbName.empty() ? DefaultDbName(v) : std::string(dbName);
    v.AssignValues(defaults);
}

void DBOpzioniDefault(App& app, std::string_view dbName) { DBOpzioniDefault(app.db.view, dbName); }

// Red sits in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
ViewColor FromWindowsRgb(int rgb) {
    return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
}

int ToWindowsRgb(const ViewColor& c) {
    return (c.red & 0xFF) | (c.green & 0xFF) << 8 | (c.blue & 0xFF) << 16;
}

FontChoice ToFontChoice(const DbFont& f) {
    FontChoice c;
    c.name = f.name;
    c.size = f.size;
    c.bold = f.bold;
    c.italic = f.italic;
    return c;
}

// Divides as double so the fraction survives to the rounding; halves go to the even pixel, 2.5 to
// 2 and 3.5 to 4.
int TwipsToPixels(int twips) {
    return roundHalfEvenTo<int>(static_cast<double>(twips) / kDbTwipsPerPixel);
}

void ApplyDBOpzioni(App& app, const DbViewOptions& v, IDbViewTargets& t) {
    // Every setting on its own: a control that refuses one keeps its old
    // value and the others still reach the window.
    auto step = [&app](const std::string& what, const std::function<void()>& set) {
        try {
            set();
        } catch (const std::exception& e) {
            app.core.debug.Add("ApplyDBOpzioni " + what, e.what());
        }
    };
    // The column count goes first, so the columns exist before their widths are set.
    step("DataGrid.Cols", [&] { t.SetGridColumnCount(kDbGridColumnCount); });
    for (int c = 0; c < kDbGridColumnCount; ++c) {
        step("DataGrid.ColWidth(" + std::to_string(c) + ")",
             [&] { t.SetGridColumnWidth(c, TwipsToPixels(v.DbColumnWidths[static_cast<size_t>(c)])); });
    }
    const ViewColor gridBack = FromWindowsRgb(v.DbColors[kDbGridBack]);
    const ViewColor gridFore = FromWindowsRgb(v.DbColors[kDbGridFore]);
    const ViewColor expBack = FromWindowsRgb(v.DbColors[kDbExplorerBack]);
    const ViewColor expFore = FromWindowsRgb(v.DbColors[kDbExplorerFore]);
    step("DataGrid colours", [&] { t.SetGridColors(gridBack, gridFore); });
    step("DataGrid font", [&] { t.SetGridFont(ToFontChoice(v.DbGridFont)); });
    const FontChoice expFont = ToFontChoice(v.DbExplorerFont);
    for (const char* name : kDbExplorerLists) {
        step(std::string(name) + " colours", [&] { t.SetControlColors(name, expBack, expFore); });
        step(std::string(name) + " font", [&] { t.SetControlFont(name, expFont); });
    }
    // The edit boxes take the explorer's colours but are given no font.
    for (const char* name : kDbEditBoxes) {
        step(std::string(name) + " colours", [&] { t.SetControlColors(name, expBack, expFore); });
    }
    step("LabelDBName", [&] { t.SetDbNameLabel(v.CurrentDbName); });
}

void ApplyDBOpzioni(App& app, IDbViewTargets& targets) { ApplyDBOpzioni(app, app.db.view, targets); }

void SetDbFontCharsets(IDbViewTargets&) {}

}  // namespace zv
