/*
 * Plays the main window for the song lists: commands are logged by bare name, and their arguments
 * land in members that hold the latest value. Position, visibility and redraw state written by the
 * code are what later queries return, so the code sees the effect of its own calls. A test checks
 * order through the log and results through the members.
 */
#pragma once
// Records what the song lists do to the main window's grid, list frame and
// labels, and answers with a current cell the test sets.

#include "songlists/song_grid.h"

#include <string>
#include <vector>

namespace zv::test {

class RecordingSongListWindow : public ISongListWindow {
public:
    // Only commands are entered; queries such as GridRow leave no trace.
    std::vector<std::string> calls;   // every call by name, in order
    int row = 0, col = 0, leftCol = 0, topRow = 0;
    bool redraw = true, gridVisible = true, frameVisible = false, mainVisible = true;
    int selectionColor = -2;
    std::string listName, lbList;
    std::vector<int> searchLists;
    int resets = 0, looks = 0, monitorLayouts = 0;

    void GridReset() override {
        calls.push_back("GridReset");
        ++resets;
        // The cursor goes back to the first cell, but leftCol and topRow keep their values until
        // SetGridTopLeft.
        row = col = 0;
    }
    void GridLooksChanged() override {
        calls.push_back("GridLooksChanged");
        ++looks;
    }
    int GridRow() override { return row; }
    int GridCol() override { return col; }
    // Column comes first, then row, here and in SetGridTopLeft.
    void SetGridCell(int c, int r) override {
        calls.push_back("SetGridCell");
        col = c, row = r;
    }
    void SetGridTopLeft(int c, int r) override {
        calls.push_back("SetGridTopLeft");
        leftCol = c, topRow = r;
    }
    void SetGridRedraw(bool on) override {
        calls.push_back(on ? "RedrawOn" : "RedrawOff");
        redraw = on;
    }
    // The grid sits in the list frame and shows only if both flags are set; with the starting
    // values the answer is false, because frameVisible is false.
    bool GridVisible() override { return gridVisible && frameVisible; }
    void SetGridVisible(bool on) override {
        calls.push_back(on ? "ShowGrid" : "HideGrid");
        gridVisible = on;
    }
    void FocusGrid() override { calls.push_back("FocusGrid"); }
    void SetGridSelectionColor(int rgb) override {
        calls.push_back("SelectionColor");
        selectionColor = rgb;
    }
    bool FrameListVisible() override { return frameVisible; }
    void SetFrameListVisible(bool on) override {
        calls.push_back(on ? "ShowFrame" : "HideFrame");
        frameVisible = on;
    }
    void SetListNameCaption(const std::string& caption, bool repaintNow) override {
        // The caption is stored either way; whether an immediate repaint was asked for survives
        // only in the logged name.
        calls.push_back(repaintNow ? "ListNameNow" : "ListName");
        listName = caption;
    }
    void SetLbListCaption(const std::string& caption) override {
        calls.push_back("LbList");
        lbList = caption;
    }
    void Move_barraAccordi() override { calls.push_back("Move_barraAccordi"); }
    bool MainWindowVisible() override { return mainVisible; }
    void EnableGestureTimer() override { calls.push_back("EnableGestureTimer"); }
    void SearchCtlSongList(int list) override {
        calls.push_back("SearchCtlSongList");
        // The log has just the name, so the list numbers are kept here in call order.
        searchLists.push_back(list);
    }
    void SearchCtlNoResult() override { calls.push_back("SearchCtlNoResult"); }
    void LayoutMonitorSongGrid() override {
        calls.push_back("LayoutMonitorSongGrid");
        ++monitorLayouts;
    }
};

}  // namespace zv::test
