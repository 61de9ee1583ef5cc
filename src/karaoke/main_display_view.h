#pragma once
// What the display tick and the lyric renderers see of the main window: its
// labels, position slider, level meters, pictures and view flags. The shell's
// window implements it over its real controls; tests use a recording fake.

#include <QtGui/QImage>

#include <cstdint>
#include <string>

namespace zv {

// The text labels the display tick writes.
enum class MainLabel {
    labelTime,       // elapsed time
    LabelCountDown,  // time left
    LabelBars,       // "bar : beat"
    LblTempo,        // beats per minute
    LabelTsig,       // time signature
    LabelWatch,      // wall clock
};

// The name of the main window's control that shows a label.
inline const char* MainLabelControl(MainLabel l) {
    switch (l) {
        case MainLabel::labelTime: return "labelTime";
        case MainLabel::LabelCountDown: return "LabelCountDown";
        case MainLabel::LabelBars: return "LabelBars";
        case MainLabel::LblTempo: return "LblTempo";
        case MainLabel::LabelTsig: return "LabelTsig";
        case MainLabel::LabelWatch: return "LabelWatch";
    }
    return "";
}

// The shell's view flags as the lyric display reads them.
struct MainViewFlags {
    bool EditViewVisible = false;
    bool MediaExplorerVisible = false;
    bool DrummerVisible = false;
    bool DjControlVisible = false;        // the DJ control panel
    bool DjPanelVisible = false;          // the DJ deck view
    bool VideoBackgroundActive = false;
    bool MelodyBarVisible = false;        // the main window's or the monitor's melody bar
};

class MainDisplayView {
public:
    virtual ~MainDisplayView() = default;

    virtual MainViewFlags Flags() const = 0;

    virtual void SetLabel(MainLabel label, const std::string& text) = 0;
    // Fore colour of LabelCountDown, red in the low byte.
    virtual void SetCountdownColor(uint32_t color) = 0;
    // SliderTime, 0..100.
    virtual void SetSliderTime(int value) = 0;
    // ProgressControl2 (MIDI) and ProgressControl1 (audio), 0..100.
    virtual void SetMidiMeter(int value) = 0;
    virtual void SetAudioMeter(int value) = 0;

    // The big logo ImageLogo and the small logo Logo2 of the main window.
    virtual bool ImageLogoVisible() const = 0;
    virtual bool Logo2Visible() const = 0;
    // The loaded song's own picture or media file ("" none).
    virtual std::string SongMediaPath() const = 0;

    // ImageCDG: shows a copy of the decoded CD+G canvas.
    virtual void ShowCdgPicture(const QImage& picture) = 0;

    // The main window's 3-second transient message (LabelSave).
    virtual void ShowTransientMessage(const std::string& text) = 0;
};

}  // namespace zv
