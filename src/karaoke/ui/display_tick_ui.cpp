/*
 * Joins the display tick, the lyric layout and the karaoke monitor to the main window through
 * three adapter objects. Each is a child of the window and is looked up by object name, so
 * installing twice creates nothing twice. The tick's view and the lyric host are also published in
 * app.kar and withdraw themselves when destroyed. Control state lives twice, in the shell's table
 * and in the Qt widgets: setters mostly write both, while many of the visibility answers come from
 * the table alone. The monitor must be installed before it is toggled, because that step creates
 * its host.
 */
#include "karaoke/ui/display_tick_ui.h"
#include "mixer/mixer_state.h"

#include "core/app.h"
#include "core/ui/controls.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_display_view.h"
#include "karaoke/main_layout.h"
#include "karaoke/monitor_layout.h"
#include "karaoke/ui/chord_bar.h"
#include "karaoke/ui/kar_monitor.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTableWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace zv {

using shell::Mainw;

namespace {

// Red sits in the low byte: 0x00FFFF gives red 255, green 255, blue 0, which is yellow.
QColor FromColorRef(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The main window's controls as the display tick sees them. Every write goes
// to the shell's control table too, so a later push of the table keeps it.
class MainwDisplayView : public QObject, public MainDisplayView {
public:
    // Unlike MainwLyricHost, this object does not register itself; InstallDisplayTick stores the
    // pointer in app.kar.tick.view.
    MainwDisplayView(Mainw& w, App& app) : QObject(&w), w_(w), app_(app) {
        setObjectName("MainwDisplayView");
        if (auto* s = qobject_cast<QSlider*>(w.control("SliderTime"))) s->setRange(0, 100);
    }
    // As a child this is deleted while the main window itself is being destroyed, so only app_ may
    // be used here, not w_. The comparison leaves a view alone that has been registered in its
    // place since.
    ~MainwDisplayView() override {
        if (app_.kar.tick.view == this) app_.kar.tick.view = nullptr;
        SetTimerLedEnabled(app_, false);
    }

    MainViewFlags Flags() const override {
        const ShellViewFlags& v = w_.shell().view();
        MainViewFlags f;
        f.EditViewVisible = v.EditViewVisible;
        f.MediaExplorerVisible = v.MediaExplorerVisible;
        f.DrummerVisible = app_.seq.peers.DrummerVisible;
        f.DjControlVisible = v.DjControlVisible;
        f.DjPanelVisible = v.DjPanelVisible;
        f.VideoBackgroundActive = v.VideoBackgroundActive;
        // The melody bar counts as visible when it shows in either window. For the monitor,
        // isHidden asks about the bar's own state, so hiding the monitor window does not by itself
        // change the answer.
        f.MelodyBarVisible = Shown("MelodyBarPICALL");
        if (KarMonitor* m = w_.findChild<KarMonitor*>("KarMonitor")) {
            const QWidget* bar = m->element("MelodyBarPICALL");
            f.MelodyBarVisible = f.MelodyBarVisible || (bar && !bar->isHidden());
        }
        return f;
    }

    // The caption is stored even when the window has no such label. The widget is written only
    // when the text differs, which spares it needless updates on repeated ticks.
    void SetLabel(MainLabel l, const std::string& text) override {
        const char* name = MainLabelControl(l);
        if (Control* c = Table(name)) c->caption = text;
        if (auto* label = qobject_cast<QLabel*>(w_.control(name))) {
            const QString t = QString::fromStdString(text);
            if (label->text() != t) label->setText(t);
        }
    }
    void SetCountdownColor(uint32_t color) override {
        // The mask drops the top byte, so the stored colour is never negative: 0xFF0000FF is kept
        // as 0x0000FF.
        if (Control* c = Table("LabelCountDown")) c->foreColor = static_cast<int>(color & 0xFFFFFFu);
        if (QWidget* wgt = w_.control("LabelCountDown")) {
            QPalette p = wgt->palette();
            p.setColor(QPalette::WindowText, FromColorRef(color));
            wgt->setPalette(p);
        }
    }
    void SetSliderTime(int value) override { SetValue("SliderTime", value); }
    void SetMidiMeter(int value) override { SetValue("ProgressControl2", value); }
    void SetAudioMeter(int value) override { SetValue("ProgressControl1", value); }
    bool ImageLogoVisible() const override { return Shown("ImageLogo"); }
    bool Logo2Visible() const override { return Shown("Logo2"); }
    std::string SongMediaPath() const override { return w_.shell().view().SongMediaPath; }
    // The picture goes to the label only; the control table gets no copy of it.
    void ShowCdgPicture(const QImage& picture) override {
        if (auto* l = qobject_cast<QLabel*>(w_.control("ImageCDG"))) l->setPixmap(QPixmap::fromImage(picture));
    }
    void ShowTransientMessage(const std::string& text) override { w_.shell().ShowStatusMessage(text); }

private:
    // Gives null for a name the table lacks. The pointer leads into the shell's own table, so
    // callers use it at once and do not keep it.
    Control* Table(const std::string& name) const {
        Controls& c = w_.shell().controls();
        return c.has(name) ? &c.at(name) : nullptr;
    }
    // Reads the table's flag, not the widget's, so a control can count as shown while the main
    // window is hidden.
    bool Shown(const std::string& name) const {
        const Control* c = Table(name);
        return c && c->visible;
    }
    // Serves sliders and ProgressControl meters alike; a widget of another kind changes in the
    // table only. A slider limits what it shows to its range, the table does not: with 0 to 100, a
    // value of 120 stays 120 in the table while the slider stands at 100.
    void SetValue(const std::string& name, int value) {
        if (Control* c = Table(name)) c->value = value;
        QWidget* wgt = w_.control(name);
        if (auto* s = qobject_cast<QSlider*>(wgt)) {
            if (s->value() != value) s->setValue(value);
        } else if (auto* m = qobject_cast<ProgressControl*>(wgt)) {
            m->SetPosition(value);
        }
    }

    Mainw& w_;
    App& app_;
};

// The main window as the lyric layout and the renderers see it: its client
// area (the lyric stage covers it whole), its panels and view flags, and the
// controls the layout places.
class MainwLyricHost : public QObject, public MainLyricHost {
public:
    // Registers itself, which is why InstallDisplayTick can drop the pointer; the main window owns
    // the object.
    MainwLyricHost(Mainw& w, App& app) : QObject(&w), w_(w), app_(app) {
        setObjectName("MainwLyricHost");
        app_.kar.display.Host = this;
    }
    ~MainwLyricHost() override {
        if (app_.kar.display.Host == this) app_.kar.display.Host = nullptr;
    }

    int ScaleWidth() const override { return w_.width(); }
    int ScaleHeight() const override { return w_.height(); }
    // Counts the window frame's borders, which ScaleWidth leaves out.
    int OuterWidth() const override { return w_.frameGeometry().width(); }
    bool WindowVisible() const override { return w_.isVisible(); }
    bool MixerVisible() const override { return Shown("FrameMixer"); }
    bool EditViewVisible() const override { return w_.shell().view().EditViewVisible; }
    bool ChannelDetailVisible() const override { return app_.mixer.ChannelDetailVisible; }
    int ChannelDetailWidth() const override {
        const Control* c = Table("ChannelDetailInterface");
        return c ? c->width : 0;
    }
    int IndicatorLeft() const override { return w_.shell().state().IndicatorLeft; }
    bool ChordGridVisible() const override { return Shown("ChordFlex"); }
    int ChordGridHeight() const override {
        const Control* c = Table("ChordFlex");
        return c ? c->height : 0;
    }
    int FrameListTop() const override {
        const Control* c = Table("FrameList");
        // Without a FrameList the answer is 1073741824, lower than any window reaches, so the list
        // can't appear to cover a row.
        return c ? c->top : 1 << 30;
    }
    bool ImageLogoVisible() const override { return Shown("ImageLogo"); }
    bool DjPanelVisible() const override { return w_.shell().view().DjPanelVisible; }
    bool VideoBackgroundActive() const override { return w_.shell().view().VideoBackgroundActive; }
    bool SongMediaExists() const override {
        std::error_code ec;
        const std::string& path = w_.shell().view().SongMediaPath;
        // The error_code overload turns an unreadable path into false instead of an exception.
        // Directories give false too, and the disk is asked on each call.
        return !path.empty() && std::filesystem::is_regular_file(path, ec);
    }
    std::string LabelCurrentCaption() const override {
        const Control* c = Table("LabelCurrent");
        return c ? c->caption : std::string();
    }
    void PlaceImageCdg(int left, int width) override { Place("ImageCDG", left, width); }
    void PlaceLyricSheet(int left, int width) override { Place("LeggioRTF", left, width); }
    // The panels under the lyric rows start where the rows do.
    void PlaceSideControls(int left) override {
        for (const char* name : {"ZavoraDigitalPiano", "SamplePlayer1", "ChordFlex", "ctrSottotitoli1"})
            PlaceLeft(name, left);
    }
    // There are 15 twips to a pixel at 96 dpi, so 1000 twips become 66.67 and round to 67 pixels.
    // A column beyond the end widens the grid; here and in SetChordGridText it only ever grows.
    void SetChordColumnWidth(int column, int twips) override {
        auto* grid = qobject_cast<QTableWidget*>(w_.control("ChordFlex"));
        if (!grid || column < 0) return;
        if (column >= grid->columnCount()) grid->setColumnCount(column + 1);
        grid->setColumnWidth(column, static_cast<int>(std::lround(twips / 15.0)));
    }
    std::string ChordGridText(int column) const override {
        auto* grid = qobject_cast<QTableWidget*>(w_.control("ChordFlex"));
        // A cell that was never written has no item, and a column out of range has none either;
        // both read as an empty text.
        const QTableWidgetItem* item = grid && grid->rowCount() > 0 ? grid->item(0, column) : nullptr;
        return item ? item->text().toStdString() : std::string();
    }
    void SetChordGridText(int column, const std::string& text) override {
        auto* grid = qobject_cast<QTableWidget*>(w_.control("ChordFlex"));
        if (!grid || column < 0 || grid->rowCount() < 1) return;
        if (column >= grid->columnCount()) grid->setColumnCount(column + 1);
        if (QTableWidgetItem* item = grid->item(0, column)) item->setText(QString::fromStdString(text));
        else grid->setItem(0, column, new QTableWidgetItem(QString::fromStdString(text)));
    }
    int ChordGridColumn() const override {
        auto* grid = qobject_cast<QTableWidget*>(w_.control("ChordFlex"));
        // Qt reports -1 when no cell is current, so 0 means either the first column or none.
        return grid ? std::max(grid->currentColumn(), 0) : 0;
    }
    // A column outside the grid is ignored; unlike the width and text setters, this one adds no
    // columns.
    void SetChordGridColumn(int column) override {
        auto* grid = qobject_cast<QTableWidget*>(w_.control("ChordFlex"));
        if (grid && grid->rowCount() > 0 && column >= 0 && column < grid->columnCount()) grid->setCurrentCell(0, column);
    }
    void FocusKeySink() override {
        if (QWidget* p = w_.control("Picture1")) p->setFocus(Qt::OtherFocusReason);
    }
    void ShowTransientMessage(const std::string& text) override { w_.shell().ShowStatusMessage(text); }
    void RefreshMainBackground() override { w_.RefreshMainBackground(); }

private:
    const Control* Table(const std::string& name) const {
        const Controls& c = w_.shell().controls();
        return c.has(name) ? &c.at(name) : nullptr;
    }
    bool Shown(const std::string& name) const {
        const Control* c = Table(name);
        return c && c->visible;
    }
    // Moves a control's left edge in the table and on screen, its width kept.
    void PlaceLeft(const std::string& name, int left) {
        Controls& c = w_.shell().controls();
        if (!c.has(name)) return;
        c.at(name).left = left;
        // The vertical position is taken from the widget, so the layout moves these controls
        // sideways only.
        if (QWidget* wgt = w_.control(name)) wgt->move(left, wgt->y());
    }
    // Moves a control in the table and on screen (the table keeps it for the
    // next push).
    void Place(const std::string& name, int left, int width) {
        Controls& c = w_.shell().controls();
        if (!c.has(name)) return;
        Control& ctl = c.at(name);
        ctl.left = left;
        ctl.width = width;
        // Top and height come from the widget as it stands; the table's own top and height are
        // neither read nor changed.
        if (QWidget* wgt = w_.control(name)) wgt->setGeometry(left, wgt->y(), width, wgt->height());
    }

    Mainw& w_;
    App& app_;
};

// The main window as the monitor's host.
class MainwMonitorHost : public QObject, public KarMonitorHost {
public:
    // Not published in app.kar: the monitor gets this host through its constructor.
    explicit MainwMonitorHost(Mainw& w) : QObject(&w), w_(w) { setObjectName("MainwMonitorHost"); }

    bool MainVisible() const override { return w_.isVisible(); }
    void FocusMain() override {
        if (QWidget* p = w_.control("Picture1")) p->setFocus(Qt::OtherFocusReason);
    }
    std::string NextTitleCaption() const override {
        const Control* c = Table("labelTitleNext");
        return c ? c->caption : std::string("STOP");
    }
    QColor NextTitleBackColor() const override {
        const Control* c = Table("labelTitleNext");
        // A negative stored colour, or a missing label, falls back to black here and to white for
        // the text below.
        return c && c->backColor >= 0 ? FromColorRef(static_cast<uint32_t>(c->backColor)) : QColor(Qt::black);
    }
    QColor NextTitleForeColor() const override {
        const Control* c = Table("labelTitleNext");
        return c && c->foreColor >= 0 ? FromColorRef(static_cast<uint32_t>(c->foreColor)) : QColor(Qt::white);
    }
    bool FrameListVisible() const override {
        const Control* c = Table("FrameList");
        return c && c->visible;
    }
    // Asks the widget, so the answer is also false while the main window is hidden;
    // FrameListVisible reads the table and does not depend on that.
    bool YoutubeFrameVisible() const override {
        const QWidget* f = w_.control("FrameYoutube");
        return f && f->isVisible();
    }
    QImage YoutubeFrame() override {
        QWidget* f = w_.control("FrameYoutube");
        return f ? f->grab().toImage() : QImage();
    }
    // Both menu items show the same state; one that is absent from the menu is passed over.
    void SetMonitorMenuChecks(bool checked) override {
        auto& items = w_.shell().menuItems();
        for (const char* name : {"KaraMon", "KarMon2"}) {
            auto it = items.find(name);
            if (it != items.end()) it->second.checked = checked;
        }
    }
    int MainBackgroundColor() const override {
        const QColor c = w_.palette().color(QPalette::Window);
        // The reverse of FromColorRef: red 16, green 32 and blue 48 pack to 0x302010.
        return c.red() | (c.green() << 8) | (c.blue() << 16);
    }

private:
    const Control* Table(const std::string& name) const {
        const Controls& c = w_.shell().controls();
        return c.has(name) ? &c.at(name) : nullptr;
    }
    Mainw& w_;
};

}  // namespace

bool KarMonitorChordBarVisible(Mainw& w) {
    KarMonitor* m = w.findChild<KarMonitor*>("KarMonitor");
    return m && !m->chordFlex().isHidden();
}

// May be called again: the objects are found by name and only the LED timer is enabled anew. The
// lyric host has to exist before ApplyCustomLyricFont, as its constructor sets the Host through
// which the layout sees the window.
void InstallDisplayTick(Mainw& w, App& app) {
    if (!w.findChild<MainwDisplayView*>("MainwDisplayView")) app.kar.tick.view = new MainwDisplayView(w, app);
    if (!w.findChild<MainwLyricHost*>("MainwLyricHost")) {
        new MainwLyricHost(w, app);
        // The lyric rows take their places in the window as it is now; every
        // resize lays them out again through the shell's fixed layout.
        ApplyCustomLyricFont(app);
    }
    // Its counterpart is in the destructor of MainwDisplayView, which switches the LED timer off.
    SetTimerLedEnabled(app, true);
}

// Returns the monitor already there, or builds a hidden one. The host comes first because the
// monitor's constructor takes it by reference; the main window owns both.
KarMonitor& InstallKarMonitor(Mainw& w, App& app) {
    if (KarMonitor* m = w.findChild<KarMonitor*>("KarMonitor")) return *m;
    auto* host = w.findChild<MainwMonitorHost*>("MainwMonitorHost");
    if (!host) host = new MainwMonitorHost(w);
    auto* monitor = new KarMonitor(app, *host, &w);
    monitor->hide();
    return *monitor;
}

void ToggleKarMonitor(Mainw& w, App& app) {
    KarMonitor& m = InstallKarMonitor(w, app);
    // Not a recursion: this picks the overload for a monitor and its host. The lookup is
    // dereferenced unchecked and counts on InstallKarMonitor having made the host along with the
    // monitor.
    ToggleKarMonitor(m, *w.findChild<MainwMonitorHost*>("MainwMonitorHost"));
}

}  // namespace zv
