#pragma once
// What the video engine needs of the windows and of the audio engine, as small
// interfaces: the windows that own the video boxes implement IVideoOutput, the
// audio engine's slot 0 is read through ISoundSlot.

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstdint>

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

// What the engine reads of the karaoke monitor.
class IVideoMonitorSide {
public:
    virtual ~IVideoMonitorSide() = default;
    virtual bool KarMonVisible() const = 0;
};

// What the engine reads of the main window.
class IVideoMainSide {
public:
    virtual ~IVideoMainSide() = default;
    virtual QSize InnerSize() const = 0;
};

}  // namespace zv
