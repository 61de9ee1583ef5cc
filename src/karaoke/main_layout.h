#pragma once
// The main window's lyric area: the six row rectangles from the window size,
// the lyric font size and the row count; the left margin that keeps the rows
// clear of the mixer and the channel panel; the chord-only grid; the erases
// of the lyric area; the three lyric size presets and the style cycling keys.

#include "platform/surface/lyric_surface.h"

#include <cstdint>
#include <string>

namespace zv {

struct App;

// What the lyric area needs of the main window and its neighbours. The shell's
// window implements it over its real controls (the methods that the display
// tick's view also has keep the same signatures, so one override serves
// both); every default answers as a window without that control would.
class MainLyricHost {
public:
    virtual ~MainLyricHost() = default;

    // Client area (ScaleWidth, ScaleHeight) and outer width, in pixels.
    virtual int ScaleWidth() const { return 0; }
    virtual int ScaleHeight() const { return 0; }
    virtual int OuterWidth() const { return ScaleWidth(); }
    virtual bool WindowVisible() const { return false; }

    // Side panels and view flags read by the layout and the renderers.
    virtual bool MixerVisible() const { return false; }          // FrameMixer
    virtual bool EditViewVisible() const { return false; }
    virtual bool ChannelDetailVisible() const { return false; }  // ChannelDetailInterface
    virtual int ChannelDetailWidth() const { return 0; }
    virtual int IndicatorLeft() const { return 1; }
    virtual bool ChordGridVisible() const { return false; }      // ChordFlex
    virtual int ChordGridHeight() const { return 0; }
    virtual int FrameListTop() const { return 1 << 30; }         // FrameList
    virtual bool ImageLogoVisible() const { return false; }
    virtual bool DjPanelVisible() const { return false; }        // the DJ deck view
    virtual bool VideoBackgroundActive() const { return false; }
    virtual bool SongMediaExists() const { return false; }       // FileExists(SongMediaPath)
    virtual std::string SongTextFile() const { return {}; }      // sheet mode when not ""
    virtual std::string LabelCurrentCaption() const { return {}; }

    // Controls the layout places (pixels).
    virtual void PlaceImageCdg(int left, int width) { (void)left, (void)width; }
    virtual void PlaceLyricSheet(int left, int width) { (void)left, (void)width; }   // LeggioRTF
    // ZavoraDigitalPiano, SamplePlayer1, ChordFlex and ctrSottotitoli1.
    virtual void PlaceSideControls(int left) { (void)left; }
    virtual void SetChordColumnWidth(int column, int twips) { (void)column, (void)twips; }
    virtual void FocusKeySink() {}   // the hidden focus box Picture1

    // The chord bar's data (ChordBarCellTexts, ChordCursor) and the grid.
    virtual std::string ChordBarCellText(int cell) const { (void)cell; return {}; }
    virtual int ChordCursor() const { return 0; }
    virtual std::string ChordGridText(int column) const { (void)column; return {}; }
    virtual void SetChordGridText(int column, const std::string& text) { (void)column, (void)text; }
    virtual int ChordGridColumn() const { return 0; }
    virtual void SetChordGridColumn(int column) { (void)column; }

    // The shell's 3-second transient message (LabelSave).
    virtual void ShowTransientMessage(const std::string& text) { (void)text; }
    virtual void RefreshMainBackground() {}
    // The monitor's side of style cycling.
    virtual void LoadMonitorBackground() {}
    virtual void HideMonitorBall() {}
    // The video lyric boxes PictureLogVid of the main window and the monitor
    // (null while they do not exist).
    virtual platform::ILyricSurface* VideoLyricBox(bool monitor) { (void)monitor; return nullptr; }
};

// The host in use: the one set in the display state, else a default one.
MainLyricHost& LyricHost(App& app);

// Row offset of a row count (11 → 4, 9 → 3, 7 → 2, 5 → 1, others 0).
int LyricRowOffset(int rows);

void LayoutLyricArea(App& app, int rows);
void ApplyLyricFontSize(App& app);
void NextLyricFontSize(App& app);
void ApplyLyricPresetSmall(App& app);
void ApplyLyricPresetMedium(App& app);
void ApplyLyricPresetLarge(App& app);
void ApplyCustomLyricFont(App& app);
void LayoutMainPanels(App& app);
void LayoutChordGrid(App& app);
// The chord-only style 4: writes changed cells only, and selects the cursor's
// column of a fixed grid.
void RefreshChordGrid(App& app);
void ResetLyricLines(App& app);
void RedrawLyrics(App& app);
void RefreshBackground(App& app);
// Erases the main window's video lyric box and, with alsoMonitor, the monitor's.
void EraseVideoLyricBox(App& app, bool alsoMonitor);
// monitor false: the main style steps on (Shift+W); true: the monitor style (Ctrl+W).
void CycleExternalMonitor(App& app, bool monitor);

// Name of a main style 0..6 or a monitor style 1..5 ("" outside the tables).
std::string LyricStyleName(const App& app, bool monitor, int style);

// The ball marker of the main window.
void HideMainBall(App& app);
void MoveMainBall(App& app, int x, int y, uint32_t color);

// Lyric size presets: LyricSizeStep 0..2.
struct LyricSizePreset {
    int points;
    int rows;
    int ballHeight;
};
inline constexpr LyricSizePreset kLyricSizePresets[3] = {{18, 11, 14}, {26, 9, 20}, {36, 7, 24}};

}  // namespace zv
