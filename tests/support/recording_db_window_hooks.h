/*
 * Stands in for the database window by keeping its state in plain public fields. Most calls that
 * act on the window append one text to `log`, and those that change state also write it to a
 * field. The const getters answer from the same fields, so code under test reads back what it set:
 * SetGridRows feeds RowIds, GoToCell feeds CurrentRow. Getters write nothing to the log, and a
 * test that sets a field directly leaves no entry either.
 */
#pragma once
// A recording database window: every call in order as one text, the rows
// handed to the grid, and a selection store, a current row and a search
// frame the test sets.

#include "database/db_window_hooks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {

class RecordingDbWindowHooks : public db::DbWindowHooks {
public:
    std::vector<std::string> log;
    std::vector<std::int64_t> rows;
    int setGridRowsCalls = 0;
    // The window's state the test controls.
    std::vector<std::int64_t> selected;
    int viewMode = 0;
    bool loading = false;
    int currentRow = 0;
    int currentCol = 0;
    bool searchFrame = false;
    bool allSelected = true;
    // Both this and `allSelected` start true, so a first call that turns one off shows as a change
    // in the field.
    bool ctrlSelecting = true;

    void mousePause() override { log.push_back("mousePause"); }
    void mouseReady() override { log.push_back("mouseReady"); }
    void ShowWaitFrame(bool visible) override { log.push_back(visible ? "wait shown" : "wait hidden"); }
    void LabelInfoWait(const std::string& text) override { log.push_back("LabelInfoWait " + text); }
    void LockDatabaseWindow(bool locked) override {
        log.push_back(locked ? "LockDatabaseWindow true" : "LockDatabaseWindow false");
    }
    void SetGridRedraw(bool on) override { log.push_back(on ? "redraw on" : "redraw off"); }
    void SetGridVisible(bool visible) override { log.push_back(visible ? "grid shown" : "grid hidden"); }
    // The size is logged before the move, because `ids` can no longer be relied on afterwards. Two
    // ids give "SetGridRows 2". The current row stays as it was, even if it now lies past the end.
    void SetGridRows(std::vector<std::int64_t> ids) override {
        log.push_back("SetGridRows " + std::to_string(ids.size()));
        rows = std::move(ids);
        ++setGridRowsCalls;
    }
    // Hands out a reference to `rows` itself, so a caller still holding it after the next
    // SetGridRows sees the new ids.
    const std::vector<std::int64_t>& RowIds() const override { return rows; }
    int CurrentRow() const override { return currentRow; }
    void GoToCell(int row, int col) override {
        currentRow = row;
        currentCol = col;
        log.push_back("GoToCell " + std::to_string(row) + "," + std::to_string(col));
    }
    // Turns `allSelected` off without an "AllSelected false" entry, so only the field shows it.
    // After GoToCell(3, 1) the entry reads "MarkCurrentRow 3".
    void MarkCurrentRow() override {
        allSelected = false;
        log.push_back("MarkCurrentRow " + std::to_string(currentRow));
    }
    void ShowSongInPreview() override { log.push_back("ShowSongInPreview " + std::to_string(currentRow)); }
    void HideCellEditors() override { log.push_back("HideCellEditors"); }
    void LabelShown(const std::string& text) override { log.push_back("LabelShown " + text); }
    void ShowSelectionCount() override { log.push_back("ShowSelectionCount"); }
    void ShowDatabaseStats() override { log.push_back("ShowDatabaseStats"); }
    std::vector<std::int64_t> SelectedIds() const override { return selected; }
    int SelectionViewMode() const override { return viewMode; }
    void ClearGridSelection() override {
        selected.clear();
        log.push_back("ClearGridSelection");
    }
    // Empties the same vector as ClearGridSelection, so only the log tells which of the two ran.
    void ClearSelectionList() override {
        selected.clear();
        log.push_back("ClearSelectionList");
    }
    void SetAllSelected(bool on) override {
        allSelected = on;
        log.push_back(on ? "AllSelected true" : "AllSelected false");
    }
    void SetCtrlSelecting(bool on) override {
        ctrlSelecting = on;
        log.push_back(on ? "CtrlSelecting true" : "CtrlSelecting false");
    }
    bool LoadingWindow() const override { return loading; }
    void ShowFilterEntries(int listEntry, int typeEntry) override {
        log.push_back("filters " + std::to_string(listEntry) + "," + std::to_string(typeEntry));
    }
    bool SearchFrameVisible() const override { return searchFrame; }
    void SetSearchFrameVisible(bool visible) override {
        searchFrame = visible;
        log.push_back(visible ? "search frame shown" : "search frame hidden");
    }
    void FocusSearchText() override { log.push_back("FocusSearchText"); }
};

}  // namespace zv::test
