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

// What the lyric area needs of the main window: its size, its panels and view
// flags, and the controls the layout places. The main window implements it
// over its real controls (the methods that the display tick's view also has
// keep the same signatures, so one override serves both).
class MainLyricHost {
public:
    virtual ~MainLyricHost() = default;

    // Client area (ScaleWidth, ScaleHeight) and outer width, in pixels.
    virtual int ScaleWidth() const = 0;
    virtual int ScaleHeight() const = 0;
    virtual int OuterWidth() const = 0;
    virtual bool WindowVisible() const = 0;

    // Side panels and view flags read by the layout and the renderers.
    virtual bool MixerVisible() const = 0;          // FrameMixer
    virtual bool EditViewVisible() const = 0;
    virtual bool ChannelDetailVisible() const = 0;  // ChannelDetailInterface
    virtual int ChannelDetailWidth() const = 0;
    virtual int IndicatorLeft() const = 0;
    virtual bool ChordGridVisible() const = 0;      // ChordFlex
    virtual int ChordGridHeight() const = 0;
    virtual int FrameListTop() const = 0;           // FrameList
    virtual bool ImageLogoVisible() const = 0;
    virtual bool DjPanelVisible() const = 0;        // the DJ deck view
    virtual bool VideoBackgroundActive() const = 0;
    virtual bool SongMediaExists() const = 0;       // FileExists(SongMediaPath)
    virtual std::string LabelCurrentCaption() const = 0;

    // Controls the layout places (pixels).
    virtual void PlaceImageCdg(int left, int width) = 0;
    virtual void PlaceLyricSheet(int left, int width) = 0;  // LeggioRTF
    // ZavoraDigitalPiano, SamplePlayer1, ChordFlex and ctrSottotitoli1.
    virtual void PlaceSideControls(int left) = 0;
    virtual void SetChordColumnWidth(int column, int twips) = 0;
    virtual void FocusKeySink() = 0;  // the hidden focus box Picture1

    // Row 0 of the chord grid ChordFlex and its selected column.
    virtual std::string ChordGridText(int column) const = 0;
    virtual void SetChordGridText(int column, const std::string& text) = 0;
    virtual int ChordGridColumn() const = 0;
    virtual void SetChordGridColumn(int column) = 0;

    // The shell's 3-second transient message (LabelSave).
    virtual void ShowTransientMessage(const std::string& text) = 0;
    virtual void RefreshMainBackground() = 0;
};

// The host in use: the main window's, null while there is none (the layout
// then has nothing to place and the renderers nothing to draw on).
MainLyricHost* LyricHost(App& app);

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
