/*
 * Turns key-map rows into readable text and draws that text as a three-column PDF table, once per
 * language. Control runs downwards: the folder function calls the PDF writer for each language,
 * which asks for the finished lines, and each line is put together from small helpers for
 * modifiers, keys, conditions and steps. The helpers look identifiers up in constant tables that
 * are built on first use and then shared by both languages. Identifiers are matched as exact
 * strings, so a rename in the key map needs the same rename here, or the lookup falls back to the
 * raw name.
 */
#include "tools/shortcutsdoc/shortcuts_doc.h"

#include "shell/key_map.h"

#include <QDir>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <map>
#include <utility>

namespace zv::shortcutsdoc {

namespace {

using Text = std::pair<const char*, const char*>;  // English, Italian

// Anything other than Italian yields the English text, so a further language would need a new
// member in Text as well as a branch here.
const char* Pick(const Text& t, DocLanguage lang) { return lang == DocLanguage::Italian ? t.second : t.first; }

// Tries the table of named keys first, then the letter, digit and function-key ranges. A key
// outside all of them still gets a printable name, so a new key in the map shows up in the
// document without stopping the build of it.
std::string KeyName(int key, DocLanguage lang) {
    // Both spellings sit side by side, even where they are equal, because the lookup has no
    // fallback from one language to the other. The two keys described by position have a label
    // that depends on the keyboard layout.
    static const std::map<int, Text> names = {
        {vk::Back, {"Backspace", "Backspace"}},   {vk::Return, {"Enter", "Invio"}},
        {vk::Shift, {"Shift", "Maiusc"}},         {vk::Pause, {"Pause", "Pausa"}},
        {vk::Escape, {"Esc", "Esc"}},             {vk::Space, {"Space", "Spazio"}},
        {vk::PageUp, {"Page Up", "Pag Su"}},      {vk::PageDown, {"Page Down", "Pag Giù"}},
        {vk::End, {"End", "Fine"}},               {vk::Insert, {"Insert", "Ins"}},
        {vk::Delete, {"Delete", "Canc"}},         {vk::NumPlus, {"keypad +", "+ tastierino"}},
        {vk::NumMinus, {"keypad -", "- tastierino"}}, {vk::OemPlus, {"+", "+"}},
        {vk::OemComma, {",", ","}},               {vk::OemMinus, {"-", "-"}},
        {vk::OemPeriod, {".", "."}},              {vk::Oem5, {"\\ (beside Enter)", "\\ (accanto a Invio)"}},
        {vk::Oem7, {"' (quote)", "' (apostrofo)"}}, {vk::Oem102, {"< (beside left Shift)", "< (accanto a Maiusc sinistro)"}},
    };
    const auto it = names.find(key);
    if (it != names.end()) return Pick(it->second, lang);
    // Letter and digit codes equal their character codes, so the cast alone gives the name: code
    // 65 becomes "A".
    if (key >= vk::A && key <= vk::Z) return std::string(1, static_cast<char>(key));
    if (key >= vk::Digit0 && key <= vk::Digit9) return std::string(1, static_cast<char>(key));
    // The codes run without gaps, so the offset from F1 gives the number: F5 is four above F1, and
    // 4 + 1 prints "F5".
    if (key >= vk::F1 && key <= vk::F12) return "F" + std::to_string(key - vk::F1 + 1);
    // The fallback is the decimal key code, for example "#200" for a code of 200 that nothing
    // above recognises.
    return "#" + std::to_string(key);
}

// Joins the alternative keys of one row with " / ", so Page Up and Page Down become "Page Up /
// Page Down". An empty list gives an empty string.
std::string Keys(const std::vector<int>& keys, DocLanguage lang) {
    // Ten keys beginning with F1 are shortened to a range to fit the narrow column. Just the count
    // and the first key are tested, so a row of this shape has to hold F1 to F10 in full.
    if (keys.size() == 10 && keys.front() == vk::F1) return "F1..F10";
    std::string s;
    for (size_t i = 0; i < keys.size(); ++i) s += (i ? " / " : "") + KeyName(keys[i], lang);
    return s;
}

// Builds the prefix placed directly before the key names. The mask is a set of accepted
// combinations, one bit each, not a set of keys held together: Shift with Ctrl has its own bit,
// distinct from the Shift bit and the Ctrl bit both being set.
std::string Modifiers(unsigned m, DocLanguage lang) {
    const bool it = lang == DocLanguage::Italian;
    // The two broad masks are compared as whole values before the bits are walked. Otherwise they
    // would be spelled out as a long chain of alternatives.
    if (m == mods::Any) return it ? "(qualsiasi modificatore) " : "(any modifier) ";
    // This mask accepts every combination except the bare key, which is why it reads "with a
    // modifier".
    if (m == (mods::Any & ~mods::None)) return it ? "(con un modificatore) " : "(with a modifier) ";
    // The order here is the order in the printed text. The bare key has an empty label, so a row
    // that accepts nothing else prints the key name with no prefix.
    static const std::pair<unsigned, Text> parts[] = {
        {mods::None, {"", ""}},
        {mods::Shift, {"Shift+", "Maiusc+"}},
        {mods::Ctrl, {"Ctrl+", "Ctrl+"}},
        {mods::ShiftCtrl, {"Shift+Ctrl+", "Maiusc+Ctrl+"}},
        {mods::Alt, {"Alt+", "Alt+"}},
        {mods::CtrlAlt, {"Ctrl+Alt+", "Ctrl+Alt+"}},
    };
    std::string s;
    int n = 0;
    for (const auto& [bit, text] : parts) {
        if (!(m & bit)) continue;
        // n counts the alternatives already written, so the separator goes only between them. With
        // the Shift and Ctrl bits set, the first pass adds "Shift+" and the next adds " or Ctrl+",
        // giving "Shift+ or Ctrl+".
        if (n++) s += it ? " o " : " or ";
        s += Pick(text, lang);
    }
    return s;
}

// Translates one condition of a row. A leading '!' means the condition must not hold; it is cut
// off for the lookup and comes back as a word, so "!MixerKeysMode" reads "not mixer-keys mode" in
// English and "non modalità tasti mixer" in Italian.
std::string Condition(const std::string& cond, DocLanguage lang) {
    static const std::map<std::string, Text> names = {
        {"SongEditorOpen", {"song editor open", "editor del brano aperto"}},
        {"PreListenActive", {"pre-listen active", "preascolto attivo"}},
        {"SpaceFN0", {"Space = Play/Pause", "Spazio = Play/Pausa"}},
        {"SpaceFN1", {"Space = Pause/Restart", "Spazio = Pausa/Riavvio"}},
        {"SpaceFN2", {"Space = Open/Hide song list", "Spazio = Apri/Nascondi lista"}},
        {"SearchActiveOrMixing", {"typing a search or mixing", "ricerca in corso o mixaggio"}},
        {"MixerKeysMode", {"mixer-keys mode", "modalità tasti mixer"}},
        {"IsManualMix", {"manual mix", "mixaggio manuale"}},
        {"DigitalPianoVisible", {"digital piano shown", "piano digitale visibile"}},
        {"ReadingDeskVisible", {"reading desk shown", "leggio visibile"}},
        {"SongKindMidi", {"MIDI song", "brano MIDI"}},
        {"LyricLineCanGoDown", {"lyrics not from text events", "testo non da eventi di testo"}},
        {"LyricLineCanGoUp", {"lyrics not from text events", "testo non da eventi di testo"}},
        {"ChannelDetailShown", {"channel detail shown", "dettaglio canale visibile"}},
        {"QuickListShown", {"quick list F10", "lista rapida F10"}},
        {"DrummerVisible", {"drummer shown", "batterista visibile"}},
        {"SamplePadsVisible", {"sample pads shown", "pad campioni visibili"}},
        {"DjControlVisible", {"DJ panel shown", "pannello DJ visibile"}},
        {"SearchPanelShown", {"search panel shown", "pannello di ricerca visibile"}},
        {"CtrlSSavesParameters", {"options loaded", "opzioni caricate"}},
        {"KarMonitorVisible", {"karaoke monitor shown", "monitor karaoke visibile"}},
        {"EditViewVisible", {"Edit Mode", "modalità Edit"}},
    };
    const bool negate = !cond.empty() && cond[0] == '!';
    const auto it = names.find(negate ? cond.substr(1) : cond);
    // A name without '!' that the table lacks is printed unchanged, so the reader still sees that
    // the row is conditional.
    const std::string text = it != names.end() ? Pick(it->second, lang) : cond;
    if (!negate) return text;
    return (lang == DocLanguage::Italian ? "non " : "not ") + text;
}

// Describes one step of a row. Steps whose wording depends on their argument are handled first by
// name; the others go through the table, which ignores arguments.
std::string Action(const KeyStep& step, DocLanguage lang) {
    const bool it = lang == DocLanguage::Italian;
    // Only the first argument is ever used. A step without arguments counts as 0, which selects
    // the zero case below: line scrolling for the reading desk, "no filter" for the search.
    const int a = step.args.empty() ? 0 : step.args[0];
    if (step.name == "OpenSongList") return (it ? "apre la lista " : "opens song list ") + std::to_string(a);
    // Covers ten consecutive lists, matching the ten function keys: an argument of 10 prints
    // "opens song lists 10..19".
    if (step.name == "OpenSongListByF")
        return (it ? "apre le liste " : "opens song lists ") + std::to_string(a) + ".." + std::to_string(a + 9);
    if (step.name == "ChVol") return (it ? "canale " : "channel ") + std::to_string(a) + (it ? " on/off" : " on/off");
    if (step.name == "SearchCtl.Search") {
        static const char* en[] = {"no filter", "", "interpreter", "author", "title", "ID", "tempo"};
        static const char* itn[] = {"nessun filtro", "", "interprete", "autore", "titolo", "ID", "tempo"};
        // The argument indexes the arrays, so both must keep seven entries in the same order.
        // Index 4 gives "search filter: title"; a value outside 0 to 6 leaves the filter name
        // blank and never reads past the array.
        const char* f = a >= 0 && a <= 6 ? (it ? itn[a] : en[a]) : "";
        return (it ? "filtro di ricerca: " : "search filter: ") + std::string(f);
    }
    // The sign of the argument picks the direction and its size is not printed. Zero falls on the
    // minus side.
    if (step.name == "MidiVolumeStep" || step.name == "AudioVolumeStep")
        return (it ? (a > 0 ? "volume del brano +2" : "volume del brano -2") : (a > 0 ? "song volume +2" : "song volume -2"));
    if (step.name == "LyricLineStep")
        return it ? (a > 0 ? "riga del testo successiva" : "riga del testo precedente")
                  : (a > 0 ? "next lyric line" : "previous lyric line");
    // For the desk scrolls any nonzero argument means a whole page and zero means one line.
    if (step.name == "ScrollDeskUp") return it ? (a ? "leggio: pagina su" : "leggio: riga su") : (a ? "reading desk page up" : "reading desk line up");
    if (step.name == "ScrollDeskDown")
        return it ? (a ? "leggio: pagina giù" : "leggio: riga giù") : (a ? "reading desk page down" : "reading desk line down");
    if (step.name == "CycleExternalMonitor")
        return it ? (a ? "stile del monitor karaoke" : "stile del testo") : (a ? "karaoke monitor style" : "lyric style");
    static const std::map<std::string, Text> names = {
        {"Edit.TEST_KAR", {"song editor: replay the syllables", "editor: riprova le sillabe"}},
        {"PreAscolto.PAUSEPLAY", {"pre-listen pause/resume", "preascolto pausa/ripresa"}},
        {"pause_resume", {"pause / resume", "pausa / ripresa"}},
        {"PlayOrResume", {"play when paused, else pause", "play se in pausa, altrimenti pausa"}},
        {"OpenCurrentSongList", {"opens the current song list", "apre la lista corrente"}},
        {"ReserveSelectedSong", {"reserves the selected song", "prenota il brano selezionato"}},
        {"PreAscolto.SETLOC", {"pre-listen cue point", "punto di attacco del preascolto"}},
        {"PreAscolto.FINISHED", {"pre-listen done", "fine preascolto"}},
        {"vbkNext", {"next song", "brano successivo"}},
        {"PreAscolto.STOPPLAY", {"pre-listen restart", "preascolto da capo"}},
        {"vbkPlay", {"play", "play"}},
        {"PreAscolto.FFW", {"pre-listen fast forward", "preascolto avanti"}},
        {"vbkFF", {"fast forward", "avanti veloce"}},
        {"PreAscolto.FREW", {"pre-listen rewind", "preascolto indietro"}},
        {"vbkRw", {"rewind", "indietro veloce"}},
        {"StopAfterCurrentSong", {"stop after this song", "stop dopo questo brano"}},
        {"PreAscolto.PLAY", {"pre-listen play", "preascolto play"}},
        {"vbkPrea", {"pre-listen panel", "pannello preascolto"}},
        {"PopCloneMonitor", {"clone monitor on/off", "monitor clone on/off"}},
        {"SelectMixPreset", {"next mix preset", "preset di mixaggio successivo"}},
        {"PopPianoKey", {"on-screen piano on/off", "pianoforte a video on/off"}},
        {"Fade_now", {"fade out", "dissolvenza in uscita"}},
        {"SaveSongParameters", {"save the song's settings", "salva le impostazioni del brano"}},
        {"Mix_now", {"mix into the next song", "mixa nel brano successivo"}},
        {"Manual_MIX", {"manual mix step", "passo di mixaggio manuale"}},
        {"ZavoraDigitalPiano.COMBI_DOWN", {"digital piano: previous combination", "piano digitale: combinazione precedente"}},
        {"ZavoraDigitalPiano.COMBI_UP", {"digital piano: next combination", "piano digitale: combinazione successiva"}},
        {"TempoUp", {"tempo up", "tempo +"}},
        {"TempoUp2", {"next song's tempo up", "tempo + del brano successivo"}},
        {"TempoDown", {"tempo down", "tempo -"}},
        {"TempoDown2", {"next song's tempo down", "tempo - del brano successivo"}},
        {"ResetTempo", {"original tempo", "tempo originale"}},
        {"ResetTone", {"original key", "tonalità originale"}},
        {"TransposeUp", {"key up a semitone", "tonalità + un semitono"}},
        {"TransposeDown", {"key down a semitone", "tonalità - un semitono"}},
        {"ButtonToneP2", {"next song's key up", "tonalità + del brano successivo"}},
        {"ButtonToneM2", {"next song's key down", "tonalità - del brano successivo"}},
        {"Edit.LocInc_MouseDown", {"editor: next locator", "editor: locator successivo"}},
        {"Edit.LocDec_MouseDown", {"editor: previous locator", "editor: locator precedente"}},
        {"ToggleSecondAudioTrack", {"second track on/off", "seconda traccia on/off"}},
        {"vbkMic2", {"next song's melody on/off", "melodia del brano successivo on/off"}},
        {"ToggleMetronome", {"metronome on/off", "metronomo on/off"}},
        {"VocalRemoverToggle", {"vocal remover 0/100", "vocal remover 0/100"}},
        {"BackspaceSongList", {"current song list and search", "lista corrente e ricerca"}},
        {"AddToQuickList", {"add to the quick list F10", "aggiungi alla lista rapida F10"}},
        {"Edit.DEL_KAR", {"editor: empty the syllable", "editor: svuota la sillaba"}},
        {"RemoveQuickListEntry", {"remove from the quick list", "togli dalla lista rapida"}},
        {"LeaveLoop", {"leave the loop", "esci dal loop"}},
        {"ctrRimbeat.METRO_COMMAND", {"drummer start/stop", "batterista avvio/stop"}},
        {"SamplePlayer.StopALL", {"stop all pads", "ferma tutti i pad"}},
        {"PopFolderMenu", {"folder lists menu", "menu liste cartelle"}},
        {"UnmuteAllChannels", {"all channels on", "tutti i canali attivi"}},
        {"DJControl.Action", {"DJ tempo sync", "sincronizzazione tempo DJ"}},
        {"SoloChannel2Preset", {"only channel 2 and drums", "solo canale 2 e batteria"}},
        {"SoloDrumsPreset", {"only the drums", "solo batteria"}},
        {"FormDebug", {"debug console", "console di debug"}},
        {"SoloChannel4Preset", {"only channel 4", "solo canale 4"}},
        {"SongMutedChannels", {"the song's muted channels again", "di nuovo i canali muti del brano"}},
        {"PCNG", {"mixer cell of channel 16", "cella mixer del canale 16"}},
        {"ToggleDrumMuteGroupA", {"drum group A on/off", "gruppo batteria A on/off"}},
        {"ToggleDrumMuteGroupB", {"drum group B on/off", "gruppo batteria B on/off"}},
        {"MixerKeysToggle", {"mixer and mixer keys on/off", "mixer e tasti mixer on/off"}},
        {"MixerFrameToggle", {"mixer on/off", "mixer on/off"}},
        {"SamplePlayer.Visible", {"sample pads on/off", "pad campioni on/off"}},
        {"LockKeys", {"lock the keyboard", "blocca la tastiera"}},
        {"ToggleChordBar", {"chord bar on/off", "barra accordi on/off"}},
        {"ToggleMonitorChordBar", {"monitor chord bar on/off", "barra accordi del monitor on/off"}},
        {"CycleMelodyBarView", {"melody bar / score / hidden", "barra melodia / spartito / nascosta"}},
        {"NextLyricFontSize", {"lyric size", "dimensione del testo"}},
        {"ToggleBrowserFullScreen", {"full screen on/off", "schermo intero on/off"}},
        {"ToggleStatusBar", {"status bar on/off", "barra di stato on/off"}},
        {"KaraMon", {"karaoke monitor on/off", "monitor karaoke on/off"}},
        {"Edit.RecLOCATOR", {"editor: store the locator", "editor: memorizza il locator"}},
        {"popRimbeat", {"drummer on/off", "batterista on/off"}},
        {"ApriDB", {"database", "database"}},
        {"PopEditView", {"Edit Mode", "modalità Edit"}},
        {"popWdjCtrl", {"DJ control on/off", "controllo DJ on/off"}},
        {"PopExplorer", {"Media Explorer", "Media Explorer"}},
        {"PopPerformanceView", {"Performance view", "vista Performance"}},
        {"popCatalogue", {"songs on line", "brani on line"}},
        {"PopYouTube", {"YouTube", "YouTube"}},
    };
    const auto found = names.find(step.name);
    // An unlisted step appears under its internal name, which keeps the row complete and makes the
    // absent translation easy to spot in the PDF.
    return found != names.end() ? Pick(found->second, lang) : step.name;
}

// Assembles the three cells of one table row. The list state comes first in the middle cell, then
// the conditions in the row's order: a hidden list with "!SongEditorOpen" gives "list hidden, not
// song editor open".
DocLine Line(const KeyMapRow& row, DocLanguage lang) {
    const bool it = lang == DocLanguage::Italian;
    DocLine l;
    l.keys = Modifiers(row.mods, lang) + Keys(row.keys, lang);
    std::vector<std::string> when;
    // A list state other than Hidden or Shown adds no text, so with no conditions either the
    // middle cell stays empty.
    if (row.list == ListState::Hidden) when.push_back(it ? "lista nascosta" : "list hidden");
    if (row.list == ListState::Shown) when.push_back(it ? "lista visibile" : "list shown");
    for (const auto& c : row.conditions) when.push_back(Condition(c, lang));
    for (size_t i = 0; i < when.size(); ++i) l.when += (i ? ", " : "") + when[i];
    // A row may hold no steps at all. It is still listed, as doing nothing, and the loop below
    // then adds nothing to that word.
    if (row.steps.empty()) l.action = it ? "niente" : "nothing";
    for (size_t i = 0; i < row.steps.size(); ++i) l.action += (i ? ", " : "") + Action(row.steps[i], lang);
    return l;
}

}  // namespace

std::vector<DocLine> ShortcutLines(DocLanguage lang) {
    std::vector<DocLine> lines;
    // The tables are walked through pointers, which avoids copying them. Their order in this list
    // sets the order in the document.
    for (const auto* table : {&KeyMap(), &CtrlAltKeyMap()})
        for (const KeyMapRow& row : *table) lines.push_back(Line(row, lang));
    return lines;
}

// Draws the title and then one fixed-height row per line, moving y down and starting a new page
// when the next row would not fit. All distances are in pixels at the resolution set here.
bool WriteShortcutsPdf(const std::string& path, DocLanguage lang) {
    QPdfWriter pdf(QString::fromStdString(path));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Has to come before the page rectangle is computed and painting begins, since the pixel sizes
    // below are chosen for it: at 96 dots per inch an 8-point font is about 11 pixels high and
    // fits a 16-pixel row.
    pdf.setResolution(96);
    pdf.setTitle(lang == DocLanguage::Italian ? "Zavora - scorciatoie da tastiera" : "Zavora - keyboard shortcuts");
    pdf.setCreator("Zavora");
    QPainter p;
    // Starting the painter opens the output file, so a path that cannot be written is noticed
    // here, before any drawing.
    if (!p.begin(&pdf)) return false;
    const QRect page = pdf.pageLayout().paintRectPixels(pdf.resolution());
    QFont title("DejaVu Sans", 14, QFont::Bold), body("DejaVu Sans", 8);
    // Integer percentages of the printable width. With a width of 700 the columns are 196 and 224
    // pixels, and the action column takes the remaining 280, so rounding never leaves a gap at the
    // right edge.
    const int lineH = 16, keysW = page.width() * 28 / 100, whenW = page.width() * 32 / 100;
    int y = 0;
    p.setFont(title);
    p.drawText(QRect(0, y, page.width(), 30), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(lang == DocLanguage::Italian ? "Scorciatoie da tastiera" : "Keyboard shortcuts"));
    y += 40;
    p.setFont(body);
    for (const DocLine& l : ShortcutLines(lang)) {
        // Tested before drawing, so a row is never split across pages. With a height of 1000 the
        // first page holds 60 rows, because the title uses 40 pixels, and later pages hold 62. The
        // title is not repeated.
        if (y + lineH > page.height()) {
            if (!pdf.newPage()) return false;
            y = 0;
        }
        // Draws at the current y, taken by reference. The 6 pixels held back keep neighbouring
        // columns apart, and text too long for its cell is clipped instead of wrapping onto the
        // next row.
        const auto cell = [&](int x, int w, const std::string& text) {
            p.drawText(QRect(x, y, w - 6, lineH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QString::fromStdString(text));
        };
        cell(0, keysW, l.keys);
        cell(keysW, whenW, l.when);
        cell(keysW + whenW, page.width() - keysW - whenW, l.action);
        y += lineH;
    }
    return p.end();
}

bool WriteShortcutDocuments(const std::string& folder) {
    // Creates missing parent folders too, and an existing folder is fine. The result is not
    // checked here; if the folder is absent, opening the first PDF fails and that is what the
    // caller gets.
    QDir().mkpath(QString::fromStdString(folder));
    // The Italian document is attempted only after the English one succeeds. A false result can
    // therefore leave the English file already written.
    return WriteShortcutsPdf(folder + "/shortcuts_en.pdf", DocLanguage::English) &&
           WriteShortcutsPdf(folder + "/shortcuts_it.pdf", DocLanguage::Italian);
}

}  // namespace zv::shortcutsdoc
