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

// The karaoke monitor as the video songs use it. Everything but the query has
// a do-nothing default: the behaviour while no monitor is built.
class IVideoMonitorSide {
public:
    virtual ~IVideoMonitorSide() = default;
    virtual bool KarMonVisible() const = 0;
    virtual void ShowPictureVideo() {}
    virtual void SetLyricStripVisible(bool shown) { (void)shown; }  // its PictureLogVid
    virtual void FormResize() {}                                     // lays the monitor out again
};

// The main window as the video songs use it; same defaults.
class IVideoMainSide {
public:
    virtual ~IVideoMainSide() = default;
    virtual QSize InnerSize() const = 0;
    virtual void SetVisible(VideoControl control, bool shown) { (void)control, (void)shown; }
    virtual bool IsVisible(VideoControl control) const { (void)control; return false; }
    virtual void SetLabel(VideoLabel label, const std::string& text) { (void)label, (void)text; }
    virtual std::string Label(VideoLabel label) const { (void)label; return {}; }
    virtual void SetVocalRemoverSlider(int value) { (void)value; }  // SliderVocalRemover
    virtual void SetSaveVirtuallyEnabled(bool on) { (void)on; }     // CmdSaveVirtually
    virtual void SetLyricStripWidth(int width) { (void)width; }     // PictureLogVid
    virtual bool ListLocked() const { return false; }                // CheckLockList down
    virtual void LayoutChordBar() {}                                 // Move_barraAccordi
    virtual void RedrawMixer() {}                                    // FrameMixer hidden and shown again
    virtual void ClearExtendedStyles() {}                            // the double-buffer option's window styles
    virtual void SetWaitPointer(bool on) { (void)on; }
    virtual void RefreshStatus() {}                                  // LabelSave repainted at once
};

}  // namespace zv
