// Loading, saving and applying the options file zvopt.ini. The layout is the
// table of options_table.cpp; this file only walks it.

#include "core/options.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/damaged_files.h"
#include "core/helpers.h"
#include "core/line_record.h"
#include "core/lock_files.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace zv {
namespace {

// The list order becomes a query's ORDER BY: only the twelve order texts
// of the song lists load (in any case, blanks ignored), as written there.
bool AcceptText(const OptionRow& row, std::string& text) {
    if (row.label != "ListOrder") return true;
    static constexpr const char* kOrders[] = {"ID",      "TITLE",      "INTERPRETER",      "AUTHOR",
                                              "TYPE,ID", "TYPE,TITLE", "TYPE,INTERPRETER", "TYPE,AUTHOR",
                                              "INTERPRETER,TITLE", "AUTHOR,TITLE", "ORDINE", "TEMPO,TITLE"};
    std::string folded;
    for (char c : text)
        if (c != ' ' && c != '\t') folded += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (const char* o : kOrders)
        if (folded == o) {
            text = o;
            return true;
        }
    return false;
}

}  // namespace

namespace {

// A real options file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxOptionsFileBytes = 4u << 20;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The slots for the options file's own messages are new; until the language
// table carries them the English text is shown rather than an empty box.
std::string UiOr(const LanguageState& lang, int slot, std::string_view english) {
    const std::string& text = Ui(lang, slot);
    return text.empty() ? std::string(english) : text;
}

std::filesystem::path OptionsPath(const App& app) {
    return app.core.paths.ProgramFolder / kOptionsFileName;
}

void SetRowDefault(const OptionRow& row, Settings& s) {
    switch (row.type) {
    case OptionType::Bool: row.b.ref(s) = row.defBool; break;
    case OptionType::Int: row.i.ref(s) = static_cast<int>(row.defInt); break;
    case OptionType::Double: row.d.ref(s) = row.defDouble; break;
    case OptionType::Text: row.s.ref(s) = std::string(row.defText); break;
    }
}

// The number as the row accepts it, or nothing when the row falls back to
// its default.
std::optional<double> ByRange(const OptionRow& row, double v) {
    if (row.action == OutOfRange::Keep || (v >= row.min && v <= row.max)) return v;
    if (row.action == OutOfRange::Clamp) return v < row.min ? row.min : row.max;
    return std::nullopt;
}

// Takes the line's value into `s`; false when the line cannot be used.
bool ReadRow(const OptionRow& row, std::string_view line, Settings& s) {
    if (!platform::IsValidUtf8(line)) return false;
    const auto items = ParseRecord(line);
    if (!items || items->size() != 2) return false;
    const RecordItem& label = (*items)[1];
    if (label.kind != RecordItem::Kind::Text || label.text != row.label) return false;
    const RecordItem& value = (*items)[0];
    switch (row.type) {
    case OptionType::Bool: {
        const auto b = value.AsBool();
        if (!b) return false;
        row.b.ref(s) = *b;
        return true;
    }
    case OptionType::Int: {
        const auto n = value.AsInt();
        if (!n) return false;
        if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
            // Beyond what the option can hold: clamp when the row clamps,
            // otherwise its default.
            if (row.action != OutOfRange::Clamp) {
                SetRowDefault(row, s);
                return true;
            }
        }
        const auto v = ByRange(row, static_cast<double>(*n));
        if (v) {
            row.i.ref(s) = static_cast<int>(*v);
        } else {
            SetRowDefault(row, s);
        }
        return true;
    }
    case OptionType::Double: {
        const auto d = value.AsDouble();
        if (!d) return false;
        const auto v = ByRange(row, *d);
        if (v) {
            row.d.ref(s) = *v;
        } else {
            SetRowDefault(row, s);
        }
        return true;
    }
    case OptionType::Text:
        if (value.kind != RecordItem::Kind::Text) return false;
        row.s.ref(s) = value.text;
        if (!AcceptText(row, row.s.ref(s))) {
            SetRowDefault(row, s);
            return true;
        }
        if (row.action == OutOfRange::Clamp && row.max > 0) {
            // Keep the first `max` code points of a text with a length limit.
            std::string& t = row.s.ref(s);
            size_t seen = 0;
            for (size_t i = 0; i < t.size(); ++i) {
                if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;
                if (seen == static_cast<size_t>(row.max)) {
                    t.resize(i);
                    break;
                }
                ++seen;
            }
        }
        return true;
    }
    return false;
}

}  // namespace

void SetDefaultOptions(Settings& s) {
    for (const OptionRow& row : OptionTable()) SetRowDefault(row, s);
}

namespace {

// The two folder lists default to the program folder, which only the
// running program knows; an empty path is taken the same way.
void FillFolderDefaults(App& app) {
    const std::string folder = app.core.paths.ProgramFolder.string();
    if (app.core.opt.FolderListPath1.empty()) app.core.opt.FolderListPath1 = folder;
    if (app.core.opt.FolderListPath2.empty()) app.core.opt.FolderListPath2 = folder;
}

}  // namespace

void SetDefaultOptions(App& app) {
    SetDefaultOptions(app.core.opt);
    FillFolderDefaults(app);
}

std::string FormatOptionsFile(const Settings& s) {
    RecordWriter w;
    for (const OptionRow& row : OptionTable()) {
        switch (row.type) {
        case OptionType::Bool: w.Bool(row.b.cref(s)); break;
        case OptionType::Int: w.Int(row.i.cref(s)); break;
        case OptionType::Double: w.Double(row.d.cref(s)); break;
        case OptionType::Text: w.Text(row.s.cref(s)); break;
        }
        w.Text(row.label).EndRecord();
    }
    return w.Str();
}

OptionsParseResult ParseOptionsFile(std::string_view bytes, Settings& s) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    const auto lines = SplitLines(bytes);
    OptionsParseResult result;
    for (const OptionRow& row : OptionTable()) {
        const auto index = static_cast<size_t>(row.line - 1);
        if (index >= lines.size()) {
            SetRowDefault(row, s);
            ++result.missingLines;
        } else if (ReadRow(row, lines[index], s)) {
            ++result.linesRead;
        } else {
            SetRowDefault(row, s);
            ++result.badLines;
        }
    }
    return result;
}

void ApplyForcedOptionValues(App& app) {
    Settings& o = app.core.opt;
    DerivedState& d = app.core.derived;
    // The built-in synthesizer and the instrument host never start from a
    // stored switch: only the options dialog turns them on during a run.
    o.UseZseSynth = false;
    o.UseVstHost = false;
    o.ClockResolution = o.ClockKind == 2 ? 5 : 100;
    d.WriteSyltTag = true;
    d.LyricSizeStep = 1;
    d.ChannelLabelBackColor = 0;  // the menu-text colour of the desktop theme
    d.ChannelLabelHighlight = Rgb(66, 100, 113);
    d.MenuLabelColors[0] = Rgb(0, 23, 40);
    d.ImageCropMargins = {0, 53, 65, 75};
    if (!FileExists(o.ImageKar)) o.ImageKar.clear();
}

bool LoadOptions(App& app, int level) {
    // 999 reads every entry; the old program retried at 700 with the entries
    // of its older layout. There is one layout, so both read the same lines
    // and a retry could not read more: the level is accepted and not used.
    (void)level;
    const auto path = OptionsPath(app);
    std::error_code ec;
    const bool present = !app.core.paths.ProgramFolder.empty() && std::filesystem::exists(path, ec);

    Settings loaded;
    SetDefaultOptions(loaded);
    bool ok = false;
    bool rewrite = false;
    if (present) {
        if (auto bytes = platform::ReadFileBytes(path, kMaxOptionsFileBytes)) {
            const OptionsParseResult r = ParseOptionsFile(*bytes, loaded);
            ok = !r.Unreadable();
            // A file cut short or partly garbled: what it held is kept for
            // the performer before the whole set, defaults included, is
            // written back (so the next load reads it whole and says nothing).
            if (ok && (r.badLines > 0 || r.missingLines > 0))
                rewrite = CopyDamagedFileAside(
                    app, path, *bytes,
                    std::to_string(r.linesRead) + " of " + std::to_string(kOptionLineCount) + " lines read, " +
                        std::to_string(r.badLines) + " unreadable, " + std::to_string(r.missingLines) + " missing");
        }
    }

    if (ok) {
        app.core.opt = std::move(loaded);
        FillFolderDefaults(app);
        if (rewrite) {
            ApplyForcedOptionValues(app);
            SaveOptions(app);
        }
    } else {
        SetDefaultOptions(app);
        bool write = true;
        if (present) {
            // Keep what was there for the performer to look at, then write a
            // fresh file. If it cannot be kept, leave it alone: the defaults
            // still apply for this run.
            auto bad = path;
            bad += ".bad";
            std::filesystem::rename(path, bad, ec);
            write = !ec;
            ShowMessage(app.core.services, UiOr(app.core.lang, 128, "Info"),
                        UiOr(app.core.lang, kUiTextOptionsFileReset,
                             "The options file could not be read and has been kept as "
                             "zvopt.ini.bad. The default options are in use."),
                        MsgIcon::Information);
        }
        ApplyForcedOptionValues(app);
        if (write) SaveOptions(app);
    }
    ApplyForcedOptionValues(app);
    // A complete set of options is in place, read or defaulted.
    app.core.derived.CtrlSSavesParameters = true;
    RunGuardedSteps(app, app.core.hooks.afterOptionsApplied);
    return ok;
}

bool SaveOptions(App& app) {
    const auto path = OptionsPath(app);
    std::string error;
    // Without a program folder the file would land in the working folder.
    if (app.core.paths.ProgramFolder.empty()) {
        error = "no program folder";
    } else if (WriteLineFile(path, FormatOptionsFile(app.core.opt), LineFileEncoding::Utf8, &error)) {
        return true;
    }
    ShowMessage(app.core.services, UiOr(app.core.lang, 123, "Error!"),
                UiOr(app.core.lang, kUiTextOptionsSaveFailed, "The options could not be saved.") +
                    "\r\n" + path.string() + (error.empty() ? "" : "\r\n" + error),
                MsgIcon::Critical);
    return false;
}

void ApplyDisplayOptions(App& app) {
    // The stored options first, so every later step sizes and paints from
    // them (and the synthesizer switch is off again).
    LoadOptions(app, 999);
    RunGuardedSteps(app, app.core.hooks.displayOptionSteps);
    RunGuardedStep(app, {"LoadChannelDevices", [](App& a) { LoadChannelDevices(a); }});
    RunGuardedStep(app, {"LoadLockStates", [](App& a) { LoadLockStates(a); }});
    RunGuardedSteps(app, app.core.hooks.afterOptionsApplied);
}

GridLayoutResult ComputeGridLayout(const Settings& s, const GridGeometry& g) {
    GridLayoutResult r;
    if (s.GridLayout == 1) {
        // Several columns of RowsSlist rows, scrolled sideways.
        const int rows = s.RowsSlist > 0 ? s.RowsSlist : 1;
        const int columns = s.MainGridColumns > 0 ? s.MainGridColumns : 1;
        r.multiColumn = true;
        r.rowsPerColumn = rows;
        r.columnCount = static_cast<int>(std::nearbyint(120000.0 / rows + 2));
        r.slistWidth = g.gridWidthTwips / columns;
        r.rowHeight = (g.gridHeightTwips - (g.scrollBarWidthPx + rows) * g.twipsPerPixelY) / rows;
    } else {
        // One long column (left or right), scrolled up and down.
        r.multiColumn = false;
        r.rowsPerColumn = 120000;
        r.columnCount = 1;
        r.rowHeight = s.CellSizeY * (s.GridInfoMode < 2 ? 35 : 55);
        r.slistWidth = s.SlistWidth;
    }
    r.wordWrap = s.GridInfoMode >= 2;
    return r;
}

GridLayoutResult ApplyMainLayout(App& app, const GridGeometry& g) {
    const GridLayoutResult r = ComputeGridLayout(app.core.opt, g);
    app.core.derived.GridRowsPerColumn = r.rowsPerColumn;
    app.core.derived.GridColumnCount = r.columnCount;
    app.core.derived.GridRowHeight = r.rowHeight;
    if (r.multiColumn) app.core.opt.SlistWidth = r.slistWidth;
    return r;
}

}  // namespace zv
