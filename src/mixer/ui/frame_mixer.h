#pragma once
// The mixer frame FrameMixer: the sixteen channel rows (LED, number,
// instrument, volume and device cells), the drum-group and metronome buttons,
// the master section's faders and lists, the global reverb and chorus, the
// four lock buttons and the cover-set list. It also makes the mixer's
// controls that sit elsewhere on the main window: the melody buttons, the
// mixer button and the second-track fader of the bottom frame, and the places
// of the master-transpose panel and of the channel detail panel.
//
// Every control carries its documented objectName ("PCNG(5)"). The main
// window places them from its layout table; the mixer's handlers and
// refresh write their captions, colours and values.

#include <QFrame>

#include <map>
#include <string>
#include <vector>

class QComboBox;
class QFont;
class QLabel;
class QStackedWidget;

namespace zv {

class ZvCheckButton;
class ZvFader;
class vbkFlat;

namespace mixer {

// The dynamic property, true on the controls whose texts and colours the
// mixer draws itself (the channel cells and lights): the main window's table
// places them but leaves their faces alone.
inline constexpr const char* kDrawnByMixer = "zvDrawnByMixer";

// The mixer's font, which its frame and the two buttons it puts in the
// bottom frame use; the channel cells' narrower face of it, at a size.
QFont MixerFont();
QFont MixerCellFont(int pixelSize);
// The cells' size; a name too long for its cell is drawn smaller, down to
// the smallest size (the strip's view fits each caption).
inline constexpr int kCellPixelSize = 10;
inline constexpr int kCellSmallestPixelSize = 7;

// The fader names with their range and design value.
struct FaderSpec {
    const char* name;
    int minimum, maximum, design;
};
const std::vector<FaderSpec>& FaderSpecs();

class FrameMixer : public QFrame {
    Q_OBJECT
public:
    // window: the main window (parent of the frame and of the panel places);
    // bottom: its bottom frame.
    FrameMixer(QWidget* window, QWidget* bottom);

    // Every control made here by name, the frame itself included.
    const std::map<std::string, QWidget*>& Controls() const { return controls_; }
    QWidget* Control(const std::string& name) const;
    ZvFader* Fader(const std::string& name) const;
    ZvCheckButton* Check(const std::string& name) const;
    QLabel* Label(const std::string& name) const;
    QComboBox* Combo(const std::string& name) const;
    vbkFlat* Button(const std::string& name) const;
    // The channel detail panel's place, whose pages the panel adds.
    QStackedWidget* ChannelDetailHost() const;
    // The master-transpose panel's place.
    QWidget* ExtendedIntfHost() const;

    // Channel cells, 1..16.
    QLabel* ChannelCell(const char* base, int channel) const;

private:
    template <class W>
    W* Add(const std::string& name, W* w);

    std::map<std::string, QWidget*> controls_;
};

}  // namespace mixer
}  // namespace zv
