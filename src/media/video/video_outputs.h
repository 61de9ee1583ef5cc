#pragma once
// What the video engine needs of the windows and of the audio engine, as small
// interfaces: the windows that own the video boxes implement IVideoOutput, the
// audio engine's slot 0 is read through ISoundSlot.

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstdint>
#include <string>

namespace zv {

// A box that shows video pictures: the main window's antvideo or the karaoke
// monitor's PictureVideo. Called on the user-interface thread only.
class IVideoOutput {
public:
    virtual ~IVideoOutput() = default;
    virtual QSize InnerSize() const = 0;
    // Places the box inside its window.
    virtual void SetBoxGeometry(const QRect& r) = 0;
    // Where the picture goes inside the box (box coordinates); the rest is black.
    virtual void SetPictureRect(const QRect& r) = 0;
    // The frame to show, scaled into the picture rectangle; a null image shows black.
    virtual void ShowFrame(const QImage& frame) = 0;
};

// The sound's player slot as the pictures follow it. Thread-safe queries.
class ISoundSlot {
public:
    virtual ~ISoundSlot() = default;
    virtual int GetState() = 0;  // 1 playing, 2 paused, 0 stopped
    virtual std::int64_t GetPosition() = 0;  // ms
};

// The controls of the main window that video songs show, hide and fill.
enum class VideoControl {
    antvideo,
    CommandTablet,
    ImageCDG,
    LabelSave,
    Slider2ndTrk,
    FrameList,
    ImageLogo,
    Logo2,
    PictureLogVid,  // the lyric strip over a background video
};

enum class VideoLabel {
    TotMillsc,
    LblTempo,
    LbLtempo2,
    LabelTitle,
    LabelAuthor,
    LabelInterpreter,
    LabelCurrent,
    LabelSave,
};

// The karaoke monitor as the video songs use it (its window implements it).
class IVideoMonitorSide {
public:
    virtual ~IVideoMonitorSide() = default;
    virtual bool KarMonVisible() const = 0;
    virtual void ShowPictureVideo() = 0;
    virtual void SetLyricStripVisible(bool shown) = 0;  // its PictureLogVid
    virtual void FormResize() = 0;                      // lays the monitor out again
};

// The main window as the video songs use it (its window implements it).
class IVideoMainSide {
public:
    virtual ~IVideoMainSide() = default;
    virtual QSize InnerSize() const = 0;
    virtual void SetVisible(VideoControl control, bool shown) = 0;
    virtual bool IsVisible(VideoControl control) const = 0;
    virtual void SetLabel(VideoLabel label, const std::string& text) = 0;
    virtual std::string Label(VideoLabel label) const = 0;
    virtual void SetVocalRemoverSlider(int value) = 0;  // SliderVocalRemover
    virtual void SetSaveVirtuallyEnabled(bool on) = 0;  // CmdSaveVirtually
    virtual void SetLyricStripWidth(int width) = 0;     // PictureLogVid
    virtual bool ListLocked() const = 0;                // CheckLockList down
    virtual void LayoutChordBar() = 0;                  // Move_barraAccordi
    virtual void RedrawMixer() = 0;                     // FrameMixer hidden and shown again
    virtual void SetWaitPointer(bool on) = 0;
    virtual void RefreshStatus() = 0;                   // LabelSave repainted at once
};

}  // namespace zv
