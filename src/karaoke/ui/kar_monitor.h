#pragma once
// KarMonitor: the topmost window for the audience. It hosts the monitor's
// lyric surface (bottom-most, covering the client area) and every element
// the other parts fill as a plain child widget: logos, banner, CD+G picture,
// the reading-desk text, the video box, the lyric strip over video, the song
// list, the chord bar, the melody bar and staff, the next title and the
// subtitle strip. It never keeps the keyboard.

#include "karaoke/monitor_view.h"
#include "media/video/video_outputs.h"
#include "karaoke/ticker.h"
#include "platform/surface/lyric_surface.h"
#include "platform/time/timer_service.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <map>
#include <string>

class QLabel;
class QFrame;
class QTextEdit;

namespace zv {

struct App;
class ChordBar;
class MonitorSurfaceView;
class TickerStrip;
class VideoView;

// What the monitor needs of the main window.
class KarMonitorHost {
public:
    virtual ~KarMonitorHost() = default;
    virtual bool MainVisible() const = 0;
    // Gives the keyboard back to the main window's focus-keeping Picture1.
    virtual void FocusMain() = 0;
    // The main window's next-title label labelTitleNext: caption and colours.
    virtual std::string NextTitleCaption() const = 0;
    virtual QColor NextTitleBackColor() const = 0;
    virtual QColor NextTitleForeColor() const = 0;
    virtual bool FrameListVisible() const = 0;
    // The YouTube player's area FrameYoutube: shown, and its current picture.
    virtual bool YoutubeFrameVisible() const = 0;
    virtual QImage YoutubeFrame() = 0;
    // Check marks of the monitor menu items KaraMon and KarMon2.
    virtual void SetMonitorMenuChecks(bool checked) = 0;
    // The main window's background colour (red in the low byte).
    virtual int MainBackgroundColor() const = 0;
};

class KarMonitor : public QWidget, public MonitorView, public IVideoMonitorSide {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Karaoke Monitor";
    static constexpr int kDesignWidth = 877;
    static constexpr int kDesignHeight = 503;
    static constexpr int kRsTimerMs = 200;
    static constexpr int kYtbTimerMs = 40;

    // Load: fonts, background, logo, banner and chord bar; starts the timers.
    KarMonitor(App& app, KarMonitorHost& host, QWidget* parent = nullptr);
    ~KarMonitor() override;

    // Replaces the lyric surface and the widget that shows it (the monitor
    // makes its own real one at load); the monitor renderers draw on it from
    // now on. The widget becomes the bottom-most child.
    void SetLyricSurface(QWidget* widget, platform::ILyricSurface* surface);

    // The layout pass; other parts call it when what they changed affects it.
    void Form_Resize();
    void ToggleMonitorFullScreen();
    void LayoutMonitorChordBar();
    // The timers' ticks (public so the timer service and tests reach them).
    void RSTimer1_Tick();
    void YTBTimer_Tick();

    // The subtitle ticker: sets it up and switches it on or off, then lays
    // the window out again (the strip on the bottom edge, the bottom
    // elements above it).
    void SET_SCROLLING_BAR(const ScrollingBar& bar);
    // Only the step changes; nothing is redrawn or laid out.
    void SET_SPEED(int speed);
    // The ticker's 10 ms tick: nothing unless the window and the strip show.
    void BLITTIMER_Tick();
    bool TickerRunning() const;
    TickerStrip& tickerStrip() { return *ticker_; }

    // A child element by its name ("ImageLogo", "ChordFlex", ...); null if none.
    QWidget* element(const std::string& name) const;
    ChordBar& chordFlex() { return *chordFlex_; }
    VideoView& pictureVideo() { return *pictureVideo_; }
    QLabel& labelTitleNext() { return *labelTitleNext_; }
    // The copy of the YouTube picture last shown (null when none yet).
    const QImage& youtubeCopy() const { return youtube_; }

    // MonitorView
    bool Visible(MonitorElement e) const override;
    void SetVisible(MonitorElement e, bool visible) override;
    void ShowCdgPicture(const QImage& picture) override;
    int BannerHeight() const override;
    bool BannerLoaded() const override;

    // IVideoMonitorSide
    bool KarMonVisible() const override;
    void ShowPictureVideo() override;
    void SetLyricStripVisible(bool shown) override;
    void FormResize() override { Form_Resize(); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // ImageClose switched the ticker off; the subtitle panel hides.
    void tickerClosed();

private:
    void ImageClose_Click();

    QLabel* Label(const std::string& name, bool scaled);
    QWidget* Child(const std::string& name, QWidget* w);
    void WatchForDoubleClick(QWidget* w);
    QWidget* ElementWidget(MonitorElement e) const;

    App& app_;
    KarMonitorHost& host_;
    std::map<std::string, QWidget*> elements_;
    QWidget* surfaceWidget_ = nullptr;
    MonitorSurfaceView* ownSurface_ = nullptr;   // the real surface, made at load
    QLabel* imageLogo_ = nullptr;
    QLabel* logo2_ = nullptr;
    QFrame* frameBanner_ = nullptr;
    QLabel* imageBanner_ = nullptr;
    QLabel* imageCdg_ = nullptr;
    QTextEdit* leggio_ = nullptr;
    VideoView* pictureVideo_ = nullptr;
    QWidget* pictureLogVid_ = nullptr;
    QWidget* songGrid_ = nullptr;
    ChordBar* chordFlex_ = nullptr;
    QWidget* melodyBar_ = nullptr;
    QFrame* lineMelody_ = nullptr;
    QWidget* staff_ = nullptr;
    QLabel* labelTitleNext_ = nullptr;
    TickerStrip* ticker_ = nullptr;
    QWidget* youtubeBox_ = nullptr;
    QImage youtube_;
    bool bannerLoaded_ = false;
    platform::TimerId rsTimer_ = 0;
    platform::TimerId ytbTimer_ = 0;
    platform::TimerId blitTimer_ = 0;
};

// The monitor toggle of the menus (KaraMon, KarMon2): shows the window when
// hidden and closes it when shown, then sets both check marks.
void ToggleKarMonitor(KarMonitor& monitor, KarMonitorHost& host);

}  // namespace zv
