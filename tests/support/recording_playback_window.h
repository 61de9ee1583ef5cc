/*
 * Acts as a small in-memory main window for the running order: setters store what they are given,
 * and later queries return it. The grid is a list of columns of song entries with a cursor the
 * code under test can move, so loading and stepping through songs works without widgets. Steps
 * that leave nothing else to look at go to the log, and a few calls do both. Tests prepare the
 * members first, run the code, then compare members and log.
 */
#pragma once
// A recording main window as the running order sees it: a song grid with its
// cursor, the labels it writes, the quick list, the wait window, and one
// ordered log of the calls that only act.

#include "playback/playback_window.h"

#include <string>
#include <vector>

namespace zv::test {

class RecordingPlaybackWindow : public IPlaybackWindow {
public:
    // Plain setters such as SetNextTitleCaption are not logged, so their order relative to these
    // entries cannot be seen.
    std::vector<std::string> log;

    // Entries shorthand: (title, type) with the path /m/<title>.<type>.
    static SongEntry Entry(const std::string& title, const std::string& type, int64_t id = 0) {
        // The values are matched by position, so their order has to follow the member order of
        // SongEntry.
        return SongEntry{title, "/m/" + title + "." + type, type, id};
    }

    // ---- Main window --------------------------------------------------------
    bool mainVisible = true, logoVisible = true, listFrameVisible = false, picture1Visible = true;
    bool explorerVisible = false, backgroundVideo = false, labelSaveShown = true;
    int lockList = 0;
    std::string nextCaption = "STOP", nextInterpreter = "?", nextAuthor = "?";
    // The placeholder differs from an empty path, so a call with "" can be told from no call at
    // all.
    std::string typeLabelsPath = "(none)";
    int focusCount = 0;

    bool MainWindowVisible() override { return mainVisible; }
    bool LogoVisible() override { return logoVisible; }
    void FocusPicture1() override {
        ++focusCount;
        log.push_back("FocusPicture1");
    }
    void Move_barraAccordi() override { log.push_back("Move_barraAccordi"); }
    void SetNextTitleCaption(const std::string& c) override { nextCaption = c; }
    void SetNextInterpreterCaption(const std::string& c) override { nextInterpreter = c; }
    void SetNextAuthorCaption(const std::string& c) override { nextAuthor = c; }
    bool ListFrameVisible() override { return listFrameVisible; }
    int LockListValue() override { return lockList; }
    void ShowSongTypeLabels(const std::string& path) override {
        typeLabelsPath = path;
        log.push_back("ShowSongTypeLabels " + path);
    }
    bool Picture1Visible() override { return picture1Visible; }
    bool MediaExplorerVisible() override { return explorerVisible; }
    void HideLabelSave() override { labelSaveShown = false; }
    void DefaultMousePointer() override { log.push_back("DefaultMousePointer"); }
    bool VideoBackgroundActive() override { return backgroundVideo; }

    // ---- Grid (column by column) ---------------------------------------------
    std::vector<std::vector<SongEntry>> columns;
    // Set apart from columns: a test that fills a column must also set this if the code asks for
    // GridRows, whereas GridCols follows from columns.
    int rowCount = 0;  // the grid's Rows (the single-column layout)
    int row = 0, col = 0, leftCol = 0, topRow = 0;
    bool redraw = true;
    int redrawOffs = 0;

    // Columns may differ in length. A position outside them, negative ones included, yields a
    // default entry, so code may probe past the end: with one column of 3 entries, (0, 3) and (1,
    // 0) both come back empty.
    SongEntry GridEntry(int c, int r) override {
        if (c < 0 || c >= static_cast<int>(columns.size())) return {};
        const auto& column = columns[static_cast<size_t>(c)];
        if (r < 0 || r >= static_cast<int>(column.size())) return {};
        return column[static_cast<size_t>(r)];
    }
    int GridRows() override { return rowCount; }
    int GridCols() override { return static_cast<int>(columns.size()); }
    int GridRow() override { return row; }
    int GridCol() override { return col; }
    // The selection end equals the cursor, so a selection here is one cell.
    int GridRowSel() override { return row; }
    int GridColSel() override { return col; }
    // The cursor is stored unchecked; a row beyond the data is kept and GridEntry then answers
    // with an empty entry.
    void SetGridRow(int r) override { row = r; }
    void SetGridCol(int c) override { col = c; }
    void SetGridLeftCol(int c) override { leftCol = c; }
    void SetGridTopRow(int r) override { topRow = r; }
    void SetGridRedraw(bool on) override {
        // Counts the switch-offs only, so a test can see that redraw was suspended even though
        // redraw is true again at the end.
        redrawOffs += on ? 0 : 1;
        redraw = on;
    }
    // Goes by the length of File alone and looks at the full columns whatever rowCount says: an
    // empty File or "abc" adds 0, "/m/a" with its 4 characters adds 1.
    int CountGridSongs() override {
        int n = 0;
        for (const auto& column : columns)
            for (const auto& e : column) n += e.File.size() > 3;
        return n;
    }

    // ---- Wait window -----------------------------------------------------------
    bool waitShown = false;
    std::string waitTitle, waitSubtitle;
    // Hiding also clears both texts, whatever was passed, so text left from an earlier wait cannot
    // satisfy a check.
    void ShowWaitWindow(const std::string& t, const std::string& sub, bool hide) override {
        waitShown = !hide;
        waitTitle = hide ? "" : t;
        waitSubtitle = hide ? "" : sub;
    }
    void SetWaitSubtitle(const std::string& sub) override {
        // Ignored while the window is hidden, so a subtitle sent before ShowWaitWindow or after
        // hiding leaves no trace.
        if (waitShown) waitSubtitle = sub;
    }

    // ---- Open dialog, quick list -------------------------------------------------
    std::string dialogAnswer;  // "" cancels
    std::string dialogFilter;
    std::vector<std::string> quickList;
    // Lower this to test a full list without adding 2000 entries.
    int quickListCap = 2000;
    int currentList = 0;
    bool listStops = false;
    std::string ShowOpenDialog(const std::string& filter) override {
        log.push_back("ShowOpenDialog");
        dialogFilter = filter;
        return dialogAnswer;
    }
    bool AddToQuickList(const std::string& path) override {
        // The check comes before the insert, so with a cap of 2 the third path is refused and the
        // first two stay. Duplicates are accepted.
        if (static_cast<int>(quickList.size()) >= quickListCap) return false;
        quickList.push_back(path);
        return true;
    }
    int CurrentSongList() override { return currentList; }
    bool CurrentListStops() override { return listStops; }
    void OpenSongList(int list) override {
        log.push_back("OpenSongList " + std::to_string(list));
        // Later CurrentSongList calls answer with the opened list, but columns stay as they are;
        // the test supplies the songs.
        currentList = list;
    }

    // ---- Text and picture songs ----------------------------------------------------
    std::string titleCaption, authorCaption, interpreterCaption = "old singer", currentCaption, tempoCaption;
    std::string songMediaPath, background = "(none)";
    bool saveEnabled = true, logo2 = false, cdgPictureShown = true, tabletShown = false;
    DeskArea deskArea{false, 53, 55, 1024, 600};
    void SetTitleCaption(const std::string& c) override { titleCaption = c; }
    void SetAuthorCaption(const std::string& c) override { authorCaption = c; }
    void SetInterpreterCaption(const std::string& c) override { interpreterCaption = c; }
    std::string InterpreterCaption() override { return interpreterCaption; }
    void SetCurrentCaption(const std::string& c) override { currentCaption = c; }
    void SetTempoCaption(const std::string& c) override { tempoCaption = c; }
    void EnableSaveSettings(bool on) override { saveEnabled = on; }
    void HideCdgPicture() override { cdgPictureShown = false; }
    std::string SongMediaPath() override { return songMediaPath; }
    void SetSongMediaPath(const std::string& p) override { songMediaPath = p; }
    void SetMainBackground(const std::string& p, int margin) override {
        // Path and margin are joined into one string: "a.jpg" with margin 10 reads "a.jpg|10".
        background = p + "|" + std::to_string(margin);
    }
    void ShowLogo2() override { logo2 = true; }
    DeskArea ReadingDeskArea() override { return deskArea; }
    void ShowTabletButton() override { tabletShown = true; }
    void HideTabletButton() override { tabletShown = false; }

    // The log entries that start with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix) const {
        // A prefix finds calls whatever their argument: "OpenSongList" matches "OpenSongList 3".
        // It also matches longer names that begin the same way, and an empty prefix returns the
        // full log.
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
};

}  // namespace zv::test
