/*
 * Binds the menu items that the shell handles itself to handlers in the shared command registry. A
 * handler changes a setting or a lock flag, then refreshes what shows it, such as the lyric area,
 * the monitor background or the check marks; the style and font choices also save the options. The
 * File menu switches flip their flag and leave the marks to the menu's opening logic, so the flags
 * stay the one source for them. RegisterShellMenuCommands must run before these items can act.
 */
#include "shell/menu_commands.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/dialog_service.h"
#include "core/language.h"
#include "core/lock_files.h"
#include "core/options.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_layout.h"
#include "karaoke/playback_display.h"
#include "karaoke/monitor_layout.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/layout.h"
#include "shell/menu_form.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Item numbers and style numbers part ways after Txt4: Txt6 is style 4 and Txt5 is style 5, so a
// style can't be computed from the name.
constexpr std::pair<const char*, int> kLyricStyles[] = {{"Txt1", 0}, {"Txt2", 1}, {"Txt3", 2}, {"Txt4", 3},
                                                        {"Txt6", 4}, {"Txt5", 5}, {"Txt7", 6}};

void RunPopFile(App& app) {
    // The File menu's opening logic with the loaded song, when the wiring
    // registered it; the switches' marks otherwise.
    if (!app.shell.commands.Run("PopFile")) PopFile_Click(app, LoadedSong{});
}

}  // namespace

// The match is exact, including case; the same table feeds the registration, so both agree on the
// style.
std::optional<int> LyricStyleOfItem(const std::string& item) {
    for (const auto& [name, style] : kLyricStyles)
        if (item == name) return style;
    return std::nullopt;
}

void SetLyricDisplayStyle(App& app, Shell& shell, int style) {
    // "No Karaoke" first empties the CD+G picture of the loaded song.
    if (style == 4 && app.seq.peers.CdgPresent && app.kar.idleDisplay) app.kar.idleDisplay->ClearCdgPicture();
    // Stored before the layout pass and the line reset, so that both run with the new style in
    // place.
    app.core.opt.LyricDisplayStyle = style;
    shell.DIM_FIxedKarw();
    ResetLyricLines(app);
    // "No Karaoke" is the one style item with a check mark.
    app.shell.menuItems["Txt6"].checked = style == 4;
    SaveOptions(app);
}

void SetMonitorStyle(App& app, int style) {
    // The style is set before the background is loaded, so the load sees the new value.
    app.core.opt.KarMonStyle = style;
    LoadMonitorBackground(app);
    SaveOptions(app);
    // The page styles have no ball; the two karaoke styles keep it as it is.
    if (style >= 3 && app.kar.idleDisplay) app.kar.idleDisplay->HideMonitorBall();
}

void SetMonitorBaseFontSize(App& app, int index) {
    const auto& sizes = MonitorFontSizes();
    // An index outside the size table leaves the setting, the background and the marks untouched.
    if (index < 0 || static_cast<size_t>(index) >= sizes.size()) return;
    app.core.opt.KarMonBaseFontSize = sizes[static_cast<size_t>(index)];
    LoadMonitorBackground(app);
    SaveOptions(app);
    // The marks go by size, not by index, and all items are rewritten so that the former choice
    // loses its mark.
    for (size_t i = 0; i < sizes.size(); ++i)
        app.shell.menuItems[ArrayName("basekmn", static_cast<int>(i))].checked =
            sizes[i] == app.core.opt.KarMonBaseFontSize;
}

// Writes settings only; the redraw and the save are left to PopFont_Click.
void ApplyLyricFontChoice(App& app, const std::optional<FontChoice>& chosen) {
    Settings& o = app.core.opt;
    if (!chosen) return;  // Cancel: the dialog gives the window's own font back
    o.KarFontName = chosen->name;
    o.Mbld = chosen->bold;
    o.Mitlc = chosen->italic;
    o.MainFontStrikethru = chosen->strikeout;
    o.MainFontUnderline = chosen->underline;
    // A negative character set means that none was reported, so the stored one stays.
    if (chosen->charset >= 0) o.FontCharset = chosen->charset;
    // The setting is one byte: a larger size would wrap.
    const double size = std::nearbyint(chosen->size);  // halves to even in the default rounding mode
    // Rounding comes before the clamp: 10.5 gives 10, 11.5 gives 12, 0.4 rounds to 0 and is raised
    // to 1, and 300 is cut to 255.
    o.FontSizeMain = static_cast<int>(std::clamp(size, 1.0, 255.0));
    o.KarTextColor[0] = chosen->colour;
}

// Without a dialog service the choice stays empty and the call runs just like a cancelled dialog.
void PopFont_Click(App& app) {
    Settings& o = app.core.opt;
    std::optional<FontChoice> chosen;
    if (auto& dialogs = app.core.services.dialogs) {
        FontChoice start;
        start.name = o.KarFontName;
        start.size = o.FontSizeMain;
        start.bold = o.Mbld;
        start.italic = o.Mitlc;
        start.underline = o.MainFontUnderline;
        start.strikeout = o.MainFontStrikethru;
        start.colour = o.KarTextColor[0];
        start.charset = o.FontCharset;
        chosen = dialogs->ChooseFont(start);
    }
    ApplyLyricFontChoice(app, chosen);
    // OK or Cancel, the lyric area is laid out again and the options saved.
    RedrawLyrics(app);
    ApplyCustomLyricFont(app);
    // All four lyric rows are marked, since a new font or colour affects text already drawn.
    for (int row = 0; row < 4; ++row) SetKarRowDirty(app.song.lyric, row, true);
    SaveOptions(app);
}

// The handlers hold references to app and shell, so both must live as long as the registry can run
// them.
void RegisterShellMenuCommands(App& app, Shell& shell) {
    CommandRegistry& r = app.shell.commands;
    for (const auto& [name, style] : kLyricStyles) {
        // A plain copy, because a lambda can't capture a structured binding before C++20.
        const int s = style;
        r.RegisterPlain(name, [&app, &shell, s] { SetLyricDisplayStyle(app, shell, s); });
    }
    // Txt1k to Txt5k choose monitor styles 1 to 5; the last three also hide the ball.
    for (int k = 1; k <= 5; ++k)
        r.RegisterPlain("Txt" + std::to_string(k) + "k", [&app, k] { SetMonitorStyle(app, k); });
    // The item's index in its control array arrives as the first integer; a call without one does
    // nothing.
    r.Register("basekmn", [&app](const CommandArgs& a) {
        if (!a.ints.empty()) SetMonitorBaseFontSize(app, a.ints[0]);
    });
    r.RegisterPlain("PopFont", [&app] { PopFont_Click(app); });
    r.RegisterPlain("Popfont1", [&shell] { shell.cmdFont2_Click(); });
    r.RegisterPlain("PopFont2", [&shell] { shell.cmdFont1_Click(); });
    r.RegisterPlain("PopOpzioni", [&shell] { shell.CmdOpzioni_Click(); });
    r.RegisterPlain("PopSupport", [&shell] { shell.CmdHelp_Click(); });

    // The item's mark is the opposite of AutoNext, so turning AutoNext off sets it.
    r.RegisterPlain("PopStopAll", [&app] {
        app.core.opt.AutoNext = !app.core.opt.AutoNext;
        RunPopFile(app);
    });
    r.RegisterPlain("PopStopIfBook", [&app] {
        app.core.opt.StopAtSongEnd = !app.core.opt.StopAtSongEnd;
        RunPopFile(app);
    });
    r.RegisterPlain("PopRandom", [&app] {
        app.core.opt.NextRandom = !app.core.opt.NextRandom;
        RunPopFile(app);
    });
    // This flag lives with the lock states rather than in the options, hence its own save call.
    r.RegisterPlain("popAutoLockK", [&app] {
        app.core.derived.lockFiles.AutoLockKeys = !app.core.derived.lockFiles.AutoLockKeys;
        SaveLockStates(app);
        RunPopFile(app);
    });

    // Here the mark is flipped first and the option copied from it; PopMen_Click sets the mark
    // from the option again when it runs.
    r.RegisterPlain("popNotSiae", [&app] {
        MenuItemState& item = app.shell.menuItems["popNotSiae"];
        item.checked = !item.checked;
        app.core.opt.SiaeDoNotInsert = item.checked;
    });
    // Only sets the lock, so choosing the item again leaves the keys locked and repeats the
    // message.
    r.RegisterPlain("PopBloccaTasti", [&app, &shell] {
        app.core.derived.KeysLocked = true;
        shell.ShowStatusMessage(Ui(app.core.lang, 648));
    });
    // The song is stopped first, and the MIDI panic follows whether or not a stop hook is set.
    r.RegisterPlain("panic", [&app] {
        if (app.shell.hooks.StopSong) app.shell.hooks.StopSong();
        MidiPanic(app);
    });
}

}  // namespace zv
