/*
 * Answers layout questions from fields the test sets and stores what the layout code writes back.
 * There is no common log: placements keep their last value, while focus calls, background
 * refreshes and chord grid writes are counted. The chord grid's text and column work both ways,
 * since their setters change what the getters return next.
 */
#pragma once
// A main window for the lyric-area tests: scriptable answers, recorded writes.

#include "karaoke/main_layout.h"

#include <map>
#include <string>
#include <vector>

namespace zv::lyric_test {

class RecordingHost : public MainLyricHost {
public:
    int width = 800;
    int height = 600;
    // By default 16 pixels wider than `width`, so a mix-up of outer and inner width shows in the
    // results.
    int outer = 816;
    bool visible = true;
    bool mixer = false;
    bool editView = false;
    bool channelDetail = false;
    int channelDetailWidth = 0;
    int indicatorLeft = 1;
    bool chordGridVisible = false;
    int chordGridHeight = 0;
    // 1 << 30 is 1073741824, far below any real window height, so by default the frame list does
    // not limit a layout that compares against it.
    int frameListTop = 1 << 30;
    bool imageLogo = false;
    bool djPanel = false;
    bool videoBackground = false;
    bool mediaExists = false;
    std::string caption;

    std::map<int, std::string> grid;       // ChordFlex row 0
    int gridColumn = 0;
    int gridTextWrites = 0;
    int gridColumnWrites = 0;

    // -999 marks a placement that was never made, which a real left of 0 or a small negative one
    // could not do.
    struct Placement {
        int left = -999, width = -999;
    } imageCdg, lyricSheet;
    int sideControlsLeft = -999;
    // Holds the last width given for each column; a column that was never set has no entry.
    std::map<int, int> columnTwips;
    int focusCalls = 0;
    std::vector<std::string> messages;
    int refreshBackgroundCalls = 0;

    int ScaleWidth() const override { return width; }
    int ScaleHeight() const override { return height; }
    int OuterWidth() const override { return outer; }
    bool WindowVisible() const override { return visible; }
    bool MixerVisible() const override { return mixer; }
    bool EditViewVisible() const override { return editView; }
    bool ChannelDetailVisible() const override { return channelDetail; }
    int ChannelDetailWidth() const override { return channelDetailWidth; }
    int IndicatorLeft() const override { return indicatorLeft; }
    bool ChordGridVisible() const override { return chordGridVisible; }
    int ChordGridHeight() const override { return chordGridHeight; }
    int FrameListTop() const override { return frameListTop; }
    bool ImageLogoVisible() const override { return imageLogo; }
    bool DjPanelVisible() const override { return djPanel; }
    bool VideoBackgroundActive() const override { return videoBackground; }
    bool SongMediaExists() const override { return mediaExists; }
    std::string LabelCurrentCaption() const override { return caption; }

    void PlaceImageCdg(int left, int w) override { imageCdg = {left, w}; }
    void PlaceLyricSheet(int left, int w) override { lyricSheet = {left, w}; }
    void PlaceSideControls(int left) override { sideControlsLeft = left; }
    void SetChordColumnWidth(int column, int twips) override { columnTwips[column] = twips; }
    void FocusKeySink() override { ++focusCalls; }

    // Looks up with find because the method is const and operator[] would add a cell. A column
    // never written reads as empty text.
    std::string ChordGridText(int column) const override {
        auto it = grid.find(column);
        return it == grid.end() ? std::string() : it->second;
    }
    // Counts every write, even one that repeats the text already there, so a test can tell a
    // skipped update from a redundant one. SetChordGridColumn counts in the same way.
    void SetChordGridText(int column, const std::string& text) override {
        grid[column] = text;
        ++gridTextWrites;
    }
    int ChordGridColumn() const override { return gridColumn; }
    void SetChordGridColumn(int column) override {
        gridColumn = column;
        ++gridColumnWrites;
    }

    void ShowTransientMessage(const std::string& text) override { messages.push_back(text); }
    void RefreshMainBackground() override { ++refreshBackgroundCalls; }
};

}  // namespace zv::lyric_test
