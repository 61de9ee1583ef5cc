/*
 * Builds the audience window out of named child widgets and keeps them placed, filled and shown.
 * The constructor creates the children, publishes the window, its video box and its lyric surface
 * in the shared App state, and starts two polling timers; the destructor withdraws what it
 * published. Size changes, ticker changes and a new surface all end in Form_Resize, which works
 * out the positions from the client size and the ticker's height. Between layouts, RSTimer1_Tick
 * pulls the next title and the chord texts, and YTBTimer_Tick copies player pictures. Child events
 * pass through eventFilter, which hands the keyboard back to the host and turns double clicks into
 * a full-screen switch.
 */
#include "karaoke/ui/kar_monitor.h"

#include "karaoke/ui/ticker_strip.h"
#include "karaoke/over_video.h"
#include "karaoke/ui/video_lyric_strip.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/pictures.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_layout.h"
#include "karaoke/monitor_layout.h"
#include "karaoke/ui/chord_bar.h"
#include "media/media_state.h"
#include "media/ui/video_view.h"
#include "media/video/video_engine.h"
#include "media/video/video_songs.h"
#include "media/video/video_state.h"
#include "platform/surface/qimage_lyric_surface.h"
#include "playback/playback_state.h"
#include "playback/ui/reading_desk_widget.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextEdit>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Red sits in the low byte, so 0x804000 gives red 0, green 64 and blue 128. The cast to unsigned
// keeps the shifts well defined for negative values, and whatever the top byte holds is dropped.
QColor FromColorRef(int c) {
    const auto v = static_cast<unsigned>(c);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

// Designed sizes of the elements whose height the layout does not set.
constexpr int kLogo2Width = 189;
constexpr int kLogo2Height = 75;
constexpr int kTitleNextHeight = 22;
constexpr int kLogVidHeight = 60;
constexpr int kMelodyBarHeight = 60;

// A widget that shows one picture stretched over its whole area.
class StretchedPicture : public QWidget {
public:
    explicit StretchedPicture(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
        // The box covers the whole monitor while it shows; letting mouse events through means a
        // double click still reaches the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(rect(), image_);
    }

private:
    // A reference, not a copy: the owner assigns a new image to its own member and the next paint
    // shows it. The image must stay alive for as long as this widget can paint. KarMonitor
    // destroys its image before the QWidget base deletes this child, so a destructor here must not
    // read it.
    const QImage& image_;
};

}  // namespace

// Shows the monitor's lyric surface: its paint composes the layers and does
// nothing else; every changed rectangle schedules a repaint of that area.
class MonitorSurfaceView : public QWidget {
public:
    explicit MonitorSurfaceView(QWidget* parent) : QWidget(parent) {
        setObjectName("MonitorLyrics");
        // Qt does not erase the area before paintEvent, which avoids flicker but relies on Compose
        // to cover the whole exposed rectangle.
        setAttribute(Qt::WA_OpaquePaintEvent);
        surface_.onChanged = [this](const QRect& r) { update(r); };
    }
    platform::QImageLyricSurface& surface() { return surface_; }
    // Keeps the layers at the widget's size (a change clears them).
    void Fit(int w, int h) {
        // Form_Resize calls this on every pass, also when only the ticker changed, so an unchanged
        // size must not reach Resize and clear the layers.
        if (surface_.Width() != w || surface_.Height() != h) {
            surface_.Resize(w, h);
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        surface_.Compose(p, e->rect());
    }

private:
    platform::QImageLyricSurface surface_;
};

// The order of construction matters. All children have to exist before SetLyricSurface, because
// that call already runs Form_Resize, which uses them without null checks. The app and the host
// are kept as references and must outlive the window; the destructor still uses the app.
KarMonitor::KarMonitor(App& app, KarMonitorHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      app_(app),
      host_(host) {
    setObjectName("KarMonitor");
    setWindowTitle(kCaption);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt holds back the resize event of a window that has not been shown yet, so Form_Resize does
    // not run here while the child pointers are still null.
    resize(kDesignWidth, kDesignHeight);
    const Settings& o = app.core.opt;

    // Background: the main window's colour.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, FromColorRef(host.MainBackgroundColor()));
    pal.setColor(QPalette::WindowText, QColor(128, 0, 0));
    setPalette(pal);
    setAutoFillBackground(true);

    imageLogo_ = Label("ImageLogo", false);
    if (o.ShowMonitorLogo && app.core.pictures.PicLog && !app.core.pictures.PicLog->isNull()) {
        imageLogo_->setPixmap(QPixmap::fromImage(*app.core.pictures.PicLog));
        // This label does not scale its picture, so it takes the picture's own size, known only
        // once the pixmap is set. Form_Resize centres it from that size.
        imageLogo_->resize(imageLogo_->sizeHint());
    }
    logo2_ = Label("Logo2", true);
    logo2_->resize(kLogo2Width, kLogo2Height);
    if (app.core.pictures.PicSmallLogo && !app.core.pictures.PicSmallLogo->isNull())
        logo2_->setPixmap(QPixmap::fromImage(*app.core.pictures.PicSmallLogo));
    logo2_->hide();

    frameBanner_ = static_cast<QFrame*>(Child("FrameBanner", new QFrame(this)));
    frameBanner_->setAutoFillBackground(true);
    QPalette grey = frameBanner_->palette();
    grey.setColor(QPalette::Window, Qt::gray);
    frameBanner_->setPalette(grey);
    // A child of the frame, not of the window: its coordinates are relative to the frame, and
    // hiding the frame hides it too.
    imageBanner_ = new QLabel(frameBanner_);
    imageBanner_->setObjectName("ImageBANNER");
    imageBanner_->setScaledContents(true);
    elements_["ImageBANNER"] = imageBanner_;
    WatchForDoubleClick(imageBanner_);
    const Picture& banner = app.core.pictures.PicBanner;
    bannerLoaded_ = banner && !banner->isNull();
    if (bannerLoaded_) imageBanner_->setPixmap(QPixmap::fromImage(*banner));
    frameBanner_->setVisible(bannerLoaded_);

    imageCdg_ = Label("ImageCDG", true);
    // The running order fills this twin of the main reading desk when a text
    // song plays and the monitor is meant to show it.
    leggio_ = static_cast<QTextEdit*>(Child("LeggioRTF", new ReadingDeskWidget(this)));
    InstallMonitorDesk(app, leggio_);
    pictureVideo_ = static_cast<VideoView*>(Child("PictureVideo", new VideoView(this)));
    pictureVideo_->setObjectName("PictureVideo");
    pictureVideo_->hide();
    pictureLogVid_ = Child("PictureLogVid", new VideoLyricStrip(app, true, this));
    pictureLogVid_->resize(width(), kLogVidHeight);
    pictureLogVid_->hide();
    songGrid_ = Child("MSfilesGrid", new QWidget(this));
    songGrid_->hide();
    chordFlex_ = static_cast<ChordBar*>(Child("ChordFlex", new ChordBar(this)));
    chordFlex_->hide();
    melodyBar_ = Child("MelodyBarPICALL", new QWidget(this));
    melodyBar_->setEnabled(false);
    melodyBar_->resize(width(), kMelodyBarHeight);
    melodyBar_->hide();
    lineMelody_ = new QFrame(melodyBar_);
    lineMelody_->setObjectName("LineMelody");
    lineMelody_->setAutoFillBackground(true);
    QPalette red = lineMelody_->palette();
    red.setColor(QPalette::Window, Qt::red);
    lineMelody_->setPalette(red);
    lineMelody_->setGeometry(0, 0, 4, kMelodyBarHeight);
    elements_["LineMelody"] = lineMelody_;
    staff_ = Child("MidiSheetCtl1", new QWidget(this));
    staff_->hide();
    labelTitleNext_ = Label("labelTitleNext", false);
    labelTitleNext_->setText("STOP");
    labelTitleNext_->hide();  // shown by the tick once a next song is reserved
    labelTitleNext_->setAlignment(Qt::AlignCenter);
    labelTitleNext_->setFrameShape(QFrame::Box);
    labelTitleNext_->setAutoFillBackground(true);
    QFont tf("Arial");
    tf.setPixelSize(13);  // 9.75 pt at 96 dpi
    tf.setBold(true);
    labelTitleNext_->setFont(tf);
    labelTitleNext_->resize(labelTitleNext_->width(), kTitleNextHeight);
    ticker_ = new TickerStrip(this);
    Child("PictureScrollTxt", ticker_);
    ticker_->resize(width(), 0);
    ticker_->hide();
    ticker_->onClose = [this] { ImageClose_Click(); };
    elements_["ImageClose"] = &ticker_->imageClose();
    // The ticker starts at the strip's left edge once per window object.
    app.kar.subtitle.TickerPos = 0;
    youtubeBox_ = new StretchedPicture(youtube_, this);
    youtubeBox_->hide();

    // Form_Resize reads the chord bar's height in step 8 but lays the bar out only in step 10, so
    // one layout has to come before the first pass.
    LayoutMonitorChordBar();

    // Published before the first layout pass, since the functions called there receive only the
    // app, and step 14 compares app.video.PictureVideo with this window's box.
    app.kar.monitor.view = this;
    app.video.PictureVideo = pictureVideo_;
    app.video.monitorSide = this;

    ownSurface_ = new MonitorSurfaceView(this);
    SetLyricSurface(ownSurface_, &ownSurface_->surface());

    // Without a timer service the window is still built, but next title, chord texts and player
    // picture are not refreshed on their own.
    if (auto& timers = app.core.services.timers) {
        rsTimer_ = timers->Start(kRsTimerMs, true, [this] { RSTimer1_Tick(); });
        ytbTimer_ = timers->Start(kYtbTimerMs, true, [this] { YTBTimer_Tick(); });
    }
    Form_Resize();
    // The video object shows its pictures in PictureVideo too from now on.
    SetupVideoWindows(app);
}

// The timers go first because their callbacks hold this window. Shared pointers are then cleared
// only where they still point here, so entries that another object has taken over survive. The
// children still exist during all of this; the QWidget base deletes them afterwards.
KarMonitor::~KarMonitor() {
    if (auto& timers = app_.core.services.timers) {
        timers->Stop(rsTimer_);
        timers->Stop(ytbTimer_);
        timers->Stop(blitTimer_);
    }
    if (ownSurface_ && app_.kar.MonitorSurface == &ownSurface_->surface()) app_.kar.MonitorSurface = nullptr;
    if (app_.kar.monitor.view == this) app_.kar.monitor.view = nullptr;
    if (app_.video.PictureVideo == pictureVideo_) app_.video.PictureVideo = nullptr;
    // No picture may go to the box after it is gone.
    if (app_.video.SecondGraph.box == pictureVideo_) app_.video.SecondGraph = {};
    if (IVideoObject* vo = app_.video.videoObject) vo->AttachWindow(0, 1, nullptr, 0, 0, 0, 0);
    if (app_.video.monitorSide == this) app_.video.monitorSide = nullptr;
    // The cast gives null for an empty desk and for one of another type, and both are left alone.
    // A desk that writes to leggio_ must go, because that text widget is deleted with the window.
    if (auto* desk = dynamic_cast<TextEditDesk*>(app_.play.MonitorDesk.get()); desk && desk->edit() == leggio_)
        app_.play.MonitorDesk.reset();
    app_.kar.monitor.KarMonVisible = false;
}

QLabel* KarMonitor::Label(const std::string& name, bool scaled) {
    auto* l = new QLabel(this);
    l->setScaledContents(scaled);
    Child(name, l);
    return l;
}

// Registers a widget that already has its parent. It returns the same pointer, so the constructor
// can cast it back to the type it has just created. A second widget under the same name would
// replace the first in the lookup, though both would remain children.
QWidget* KarMonitor::Child(const std::string& name, QWidget* w) {
    w->setObjectName(QString::fromStdString(name));
    w->setFocusPolicy(Qt::NoFocus);
    w->installEventFilter(this);
    elements_[name] = w;
    return w;
}

// The filter alone does not make a widget toggle full screen; it must also be in the list that
// eventFilter compares with.
void KarMonitor::WatchForDoubleClick(QWidget* w) { w->installEventFilter(this); }

QWidget* KarMonitor::element(const std::string& name) const {
    // A lookup through operator[] would add a null entry for each unknown name, and is not
    // possible in a const method.
    auto it = elements_.find(name);
    return it == elements_.end() ? nullptr : it->second;
}

// The former widget is only hidden and stays a child. The new one becomes owned by this window
// through setParent, which also hides it, hence the show() at the end. The surface itself is not
// owned: it must stay valid until it is replaced, and the destructor clears the shared pointer
// only for the built-in one. A null widget leaves no lyric widget on show.
void KarMonitor::SetLyricSurface(QWidget* widget, platform::ILyricSurface* surface) {
    if (surfaceWidget_ && surfaceWidget_ != widget) surfaceWidget_->hide();
    surfaceWidget_ = widget;
    app_.kar.MonitorSurface = surface;
    if (widget) {
        widget->setParent(this);
        widget->setFocusPolicy(Qt::NoFocus);
        widget->installEventFilter(this);
        widget->setGeometry(rect());
        widget->lower();
        widget->show();
    }
    if (surface) surface->SetBackgroundColor(static_cast<platform::ColorRef>(host_.MainBackgroundColor()) & 0xFFFFFFu);
    Form_Resize();
}

// W and H are the client size; OW and OH include the window frame. S is the height of the ticker
// strip, and the elements at the bottom are moved up by it. Later steps use heights set by earlier
// ones, so the order has to be kept.
void KarMonitor::Form_Resize() {
    MonitorState& m = app_.kar.monitor;
    const Settings& o = app_.core.opt;
    const int W = width();
    const int H = height();
    const QRect outer = frameGeometry();
    const int OW = std::max(outer.width(), W);
    const int OH = std::max(outer.height(), H);
    const int S = m.SubtitleBarHeight;

    if (surfaceWidget_) surfaceWidget_->setGeometry(0, 0, W, H);
    // Only the built-in surface is fitted here. A surface passed to SetLyricSurface has its widget
    // resized, but its layers are left to whoever supplied it.
    if (ownSurface_ && surfaceWidget_ == ownSurface_) ownSurface_->Fit(W, H);

    // 1. The big logo, centred.
    imageLogo_->move(W / 2 - imageLogo_->width() / 2, H / 2 - imageLogo_->height() / 2);
    // 2. The lyric font.
    const int pt = static_cast<int>(std::floor(W / 1280.0 * o.KarMonBaseFontSize)) + 2;
    // Points become whole pixels at 96 dpi and then points again. With W 877 and
    // KarMonBaseFontSize 48, the scaled size 32.9 is cut to 32 and raised to 34 pt; that is 45 px,
    // and 33.75 pt is stored as 34.
    const long px = std::lround(pt * 4.0 / 3.0);
    m.KarMonFontSize = static_cast<int32_t>(std::lround(px * 0.75));
    if (app_.kar.MonitorSurface) app_.kar.MonitorSurface->SetFont(MonitorBaseFont(app_));
    // 3. Video box and the lyric strip over video.
    pictureVideo_->setGeometry(0, 0, W, H);
    {
        // The strip holds the current line and two rows of the next one.
        const int pt = std::clamp(m.KarMonFontSize, 0, 255);
        // The height has to be settled here because step 9 uses it to rest the strip on the bottom
        // edge.
        pictureLogVid_->resize(W, VideoLyricStrip::HeightFor(MonitorBaseFont(app_), OverVideoMonitorNextPt(pt)));
    }
    // 4. Banner strip.
    frameBanner_->setGeometry(0, 0, W, H / 6);
    // Sized from the outer window, so the picture may exceed its frame and is clipped there. With
    // an 877 by 503 client area inside an 893 by 540 window, the frame is 877 by 83 and the
    // picture 893 by 90.
    imageBanner_->setGeometry(0, 0, OW, OH / 6);
    // 5. Content below the banner.
    const int T = o.BannerPicturePath.empty() ? 0 : frameBanner_->height();
    // With H 503 and a banner path set, T is 83 and the content gets 420 pixels; with an empty
    // path it starts at the top and gets all 503.
    const int contentH = std::max(H - T, 0);
    imageCdg_->setGeometry(imageCdg_->x(), T, W, contentH);
    leggio_->setGeometry(leggio_->x(), T, W, contentH);
    // 6. The lyric rows.
    ClearMonitorLyrics(app_);
    LayoutMonitorLines(app_, 7);
    // 7. The song list, laid out by the song lists.
    if (o.SongListOnMonitor) app_.shell.commands.Run("LayoutMonitorSongGrid");
    // 8. Bottom bars.
    const int chordH = chordFlex_->height();
    const int labelH = labelTitleNext_->height();
    // The elements stack upwards from the ticker. With H 503, S 30, a chord bar of 40 and a title
    // of 22, the chord bar starts at 433 and the title at 411. PosMelodybar 1 puts the melody bar
    // at the top and 0 at the bottom; with any other value, nothing moves in this step.
    if (o.MelodyBarMON == 0) {
        melodyBar_->hide();
        staff_->hide();
        chordFlex_->move(chordFlex_->x(), H - chordH - S);
        labelTitleNext_->move(labelTitleNext_->x(), H - chordH - labelH - S);
    } else if (o.PosMelodybar == 1) {
        melodyBar_->move(melodyBar_->x(), 0);
        chordFlex_->move(chordFlex_->x(), H - chordH - S);
        labelTitleNext_->move(labelTitleNext_->x(), H - chordH - labelH - S);
        staff_->move(staff_->x(), 0);
    } else if (o.PosMelodybar == 0) {
        // The melody bar now takes the lowest place. With H 503, S 0, heights 60, 40 and 22, and
        // the staff hidden, the melody bar starts at 443, the chord bar at 403 and the title at
        // 381.
        const int barH = melodyBar_->height();
        melodyBar_->move(melodyBar_->x(), H - barH - S);
        // The staff view is not there yet: it asks for no height.
        staff_->resize(staff_->width(), 0);
        const int above = !staff_->isHidden() ? H - staff_->height() : H - barH;
        chordFlex_->move(chordFlex_->x(), above - chordH - S);
        labelTitleNext_->move(labelTitleNext_->x(), H - barH - chordH - labelH - S);
        staff_->move(staff_->x(), H - staff_->height() - S);
    }
    if (o.MelodyBarMON != 0 && (o.PosMelodybar == 0 || o.PosMelodybar == 1))
        staff_->setGeometry(0, staff_->y(), OW, staff_->height());
    // 9. The lyric strip over video.
    if (o.PosTxtVid == 1) {
        pictureLogVid_->move(pictureLogVid_->x(), 0);
    } else if (o.PosTxtVid == 0) {
        pictureLogVid_->move(pictureLogVid_->x(), H - pictureLogVid_->height() - S);
    }
    // 10. Chord bar.
    LayoutMonitorChordBar();
    // 11. The monitor video output fills the window (nothing to place without video).
    pictureVideo_->SetPictureRect(QRect(0, 0, W, H));
    // 12. Right-aligned title and small logo.
    labelTitleNext_->move(W - labelTitleNext_->width(), labelTitleNext_->y());
    logo2_->move(W - logo2_->width(), logo2_->y());
    // 13.
    m.KarMonWidth = W;
    // 14.
    if (o.VideoOnDirectX && app_.video.PictureVideo == pictureVideo_) LayoutVideoWindow(app_, 2);
    // 15.
    m.KarMonLogoAllowed = H >= 400;
    // This pass only ever hides the logo. When the window grows back to 400 or more, the flag
    // allows it again, but showing it is left to others.
    if (!m.KarMonLogoAllowed) logo2_->hide();
    // 16. Ticker strip on the bottom edge, as high as the ticker asks.
    ticker_->setGeometry(0, H - S, W, S);
    // A hidden strip gets no resize event until it shows: its close image
    // is placed here too.
    ticker_->imageClose().move(W - TickerStrip::kImageCloseSize, 0);
    youtubeBox_->setGeometry(0, 0, W, H);
    // 17.
    LoadMonitorBackground(app_);
}

// The layout pass comes last, so that it reads the strip height after ApplyScrollingBar has run
// and places the bottom elements accordingly.
void KarMonitor::SET_SCROLLING_BAR(const ScrollingBar& bar) {
    ApplyScrollingBar(app_, ticker_->surface(), bar);
    if (auto& timers = app_.core.services.timers) {
        // Calling this again while the ticker runs keeps the one timer. A second Start would
        // overwrite the id, and the first timer could then no longer be stopped.
        if (bar.show && !timers->IsActive(blitTimer_)) {
            blitTimer_ = timers->Start(kTickerIntervalMs, true, [this] { BLITTIMER_Tick(); });
        } else if (!bar.show) {
            timers->Stop(blitTimer_);
            blitTimer_ = 0;
        }
    }
    ticker_->setVisible(bar.show);
    Form_Resize();
}

void KarMonitor::SET_SPEED(int speed) { SetTickerSpeed(app_, speed); }

bool KarMonitor::TickerRunning() const {
    const auto& timers = app_.core.services.timers;
    return timers && blitTimer_ != 0 && timers->IsActive(blitTimer_);
}

void KarMonitor::BLITTIMER_Tick() {
    // Hidden monitor or strip: the text holds its place.
    if (!isVisible() || !ticker_->isVisible()) return;
    const int frameWidth = std::max(frameGeometry().width(), width());
    TickerTick(app_, ticker_->surface(), frameWidth);
}

// The current subtitle options are passed along with show set to false, so switching off does not
// replace text, font or colours with blanks. The signal goes out last, when TickerRunning already
// returns false.
void KarMonitor::ImageClose_Click() {
    const Settings& o = app_.core.opt;
    SET_SCROLLING_BAR(ScrollingBar{o.SubtitleText, false, SubtitleFontFromOptions(o), o.SubtitleBackColor,
                                   o.SubtitleForeColor, o.SubtitleSpeed});
    Q_EMIT tickerClosed();
}

void KarMonitor::LayoutMonitorChordBar() {
    const Settings& o = app_.core.opt;
    const int OW = std::max(frameGeometry().width(), width());
    chordFlex_->Layout(o.Chrdbarsize, o.ChordBarCells, OW, o.ScrollChordBar, o.ChordBarColors);
}

void KarMonitor::RSTimer1_Tick() {
    MonitorState& m = app_.kar.monitor;
    const Settings& o = app_.core.opt;
    // Polled, so the flag turns true up to 200 ms after the window appears; showEvent depends on
    // that delay. Closing clears it at once in closeEvent.
    m.KarMonVisible = isVisible();
    // With the option switched off a shown copy goes too.
    if (!o.SongListOnMonitor || !host_.FrameListVisible()) songGrid_->hide();
    const std::string caption = host_.NextTitleCaption();
    // Nothing reserved: the main window's label reads "STOP", or nothing yet.
    const bool reserved = !caption.empty() && caption != "STOP";
    if (reserved && o.ShowNextSongOnMonitor) {
        labelTitleNext_->show();
        const QString c = QString::fromStdString(caption);
        // The text is set only when it differs, which spares the label needless updates on a tick
        // that runs five times a second.
        if (labelTitleNext_->text() != c) labelTitleNext_->setText(c);
        QPalette p = labelTitleNext_->palette();
        p.setColor(QPalette::Window, host_.NextTitleBackColor());
        p.setColor(QPalette::WindowText, host_.NextTitleForeColor());
        labelTitleNext_->setPalette(p);
    } else if (!labelTitleNext_->isHidden()) {
        labelTitleNext_->hide();
    }
    // The array below holds nine texts. A cell count such as 0 or 10 ends the tick here, after the
    // title has been handled, so work unrelated to chords belongs above this line.
    if (o.ChordBarCells < 1 || o.ChordBarCells > 9) return;
    if (!chordFlex_->isHidden()) {
        std::array<std::string, 9> texts;
        const LyricDisplayState& d = app_.kar.display;
        for (int i = 0; i < 9; ++i) texts[static_cast<size_t>(i)] = d.ChordBarCellTexts[static_cast<size_t>(i)];
        chordFlex_->UpdateCells(texts);
        // A scrolling chord bar gets its texts but no cursor column; only the fixed one marks the
        // current chord.
        if (!o.ScrollChordBar) chordFlex_->SelectCursorColumn(d.ChordCursor);
    }
}

void KarMonitor::YTBTimer_Tick() {
    // Nothing is copied while the monitor is hidden.
    if (!isVisible() || app_.media.SongKind != 5 || !host_.YoutubeFrameVisible()) {
        // While SongKind is still 5, the box keeps its last picture even if the player's area is
        // hidden. Only a change to another kind takes it away.
        if (!youtubeBox_->isHidden() && app_.media.SongKind != 5) youtubeBox_->hide();
        return;
    }
    youtube_ = host_.YoutubeFrame();
    youtubeBox_->setGeometry(0, 0, width(), height());
    // Repeated on each copy, so the picture returns to the top if another child was raised since
    // the last tick.
    youtubeBox_->raise();
    youtubeBox_->show();
    youtubeBox_->update();
}

// The frameless flag is itself the state, so no separate variable can disagree with it.
// setWindowFlags hides the window, so each branch must end in a show call or the monitor would
// vanish.
void KarMonitor::ToggleMonitorFullScreen() {
    const Qt::WindowFlags f = windowFlags();
    if (f & Qt::FramelessWindowHint) {
        setWindowFlags(f & ~Qt::FramelessWindowHint);
        setWindowTitle(kCaption);
        showNormal();
    } else {
        setWindowFlags(f | Qt::FramelessWindowHint);
        setWindowTitle(kCaption);
        showMaximized();
    }
}

QWidget* KarMonitor::ElementWidget(MonitorElement e) const {
    switch (e) {
        case MonitorElement::ImageLogo: return imageLogo_;
        case MonitorElement::Logo2: return logo2_;
        case MonitorElement::PictureVideo: return pictureVideo_;
        case MonitorElement::ImageCDG: return imageCdg_;
    }
    // A value outside the four cases ends here: Visible then reports false and SetVisible does
    // nothing.
    return nullptr;
}

bool KarMonitor::Visible(MonitorElement e) const {
    const QWidget* w = ElementWidget(e);
    // isHidden looks at the element's own state. isVisible would report false for every element
    // while the monitor itself is hidden.
    return w && !w->isHidden();
}

void KarMonitor::SetVisible(MonitorElement e, bool visible) {
    // The two are equal exactly when a change is needed: a hidden element (true) asked to show
    // (true), or a shown one (false) asked to hide (false).
    if (QWidget* w = ElementWidget(e); w && w->isHidden() == visible) w->setVisible(visible);
}

void KarMonitor::ShowCdgPicture(const QImage& picture) { imageCdg_->setPixmap(QPixmap::fromImage(picture)); }

int KarMonitor::BannerHeight() const { return frameBanner_->height(); }
bool KarMonitor::BannerLoaded() const { return bannerLoaded_; }

bool KarMonitor::KarMonVisible() const { return app_.kar.monitor.KarMonVisible; }
void KarMonitor::ShowPictureVideo() { pictureVideo_->show(); }
void KarMonitor::SetLyricStripVisible(bool shown) { pictureLogVid_->setVisible(shown); }

void KarMonitor::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

// This window sets KarMonVisible to true only in RSTimer1_Tick, so on a normal opening it is still
// false here and the background loads. A full-screen switch hides and shows the window between two
// ticks, finds the flag still true and skips the load.
void KarMonitor::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Shown again after being hidden: the background may have changed meanwhile.
    if (!app_.kar.monitor.KarMonVisible) LoadMonitorBackground(app_);
}

void KarMonitor::closeEvent(QCloseEvent* e) {
    host_.SetMonitorMenuChecks(false);
    app_.kar.monitor.KarMonVisible = false;
    // With the main window gone from the screen, the close is accepted instead of being turned
    // into a hide.
    if (host_.MainVisible()) {
        // Only hidden: the window, its timers and its state live on.
        e->ignore();
        hide();
        return;
    }
    e->accept();
}

void KarMonitor::focusInEvent(QFocusEvent*) { host_.FocusMain(); }

void KarMonitor::mouseDoubleClickEvent(QMouseEvent*) { ToggleMonitorFullScreen(); }

// Sees events before the watched widgets do. Focus events are passed on after the keyboard has
// been handed back, while a handled double click is swallowed.
bool KarMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        host_.FocusMain();
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == imageBanner_ || watched == imageCdg_ || watched == imageLogo_ || watched == leggio_ ||
            watched == pictureVideo_ || watched == surfaceWidget_) {
            ToggleMonitorFullScreen();
            // Passing the event on could let an unhandled double click climb to the parent's
            // mouseDoubleClickEvent, which would toggle a second time and undo the first.
            return true;
        }
    }
    // The red line keeps its position and width, and only its height follows the bar.
    if (event->type() == QEvent::Resize && watched == melodyBar_)
        lineMelody_->setGeometry(lineMelody_->x(), 0, lineMelody_->width(), melodyBar_->height());
    return QWidget::eventFilter(watched, event);
}

namespace {

// An opening monitor lying over its owner's menu bar moves just below it;
// one the performer has put anywhere else (another screen) stays there.
void KeepBelowMenuBar(KarMonitor& monitor) {
    QWidget* owner = monitor.parentWidget();
    if (!owner) return;
    const QWidget* bar = owner->findChild<QWidget*>(QStringLiteral("FrameStatus"));
    // QRect::bottom() is the last row inside the rectangle, hence the added 1: a bar at y 0 with
    // height 30 has bottom 29 and gives 30. A missing or hidden bar gives 0.
    const int barBottom = bar && !bar->isHidden() ? bar->geometry().bottom() + 1 : 0;
    const QRect barOnScreen(owner->mapToGlobal(QPoint(0, 0)), QSize(owner->width(), barBottom));
    // With a bar on show, a monitor that does not touch it stays put. With none, barBottom is 0,
    // the test is skipped and every opening moves the monitor to the owner's top-left corner.
    if (barBottom > 0 && !monitor.frameGeometry().intersects(barOnScreen)) return;
    monitor.move(owner->mapToGlobal(QPoint(0, barBottom)));
}

}  // namespace

// The position is corrected before show(), so the window does not jump on screen. close() runs
// closeEvent, which may merely hide the window, so the check marks are taken from the visibility
// that results.
void ToggleKarMonitor(KarMonitor& monitor, KarMonitorHost& host) {
    if (monitor.isVisible()) {
        monitor.close();
    } else {
        KeepBelowMenuBar(monitor);
        monitor.show();
    }
    host.SetMonitorMenuChecks(monitor.isVisible());
}

}  // namespace zv
