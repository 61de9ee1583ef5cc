/*
 * Draws the sixteen channel rows and turns mouse gestures on them into calls to the strip's
 * handlers. Drawing goes through the view stored in app.mixer.stripView, which skips texts,
 * tooltips and colours that have not changed. Input comes from one event filter on each name,
 * volume and device cell, and from click connections on the buttons. ConnectMixerStrip needs the
 * mixer frame to be registered with the window, and it installs the view before the first drawing,
 * which uses it.
 */
#include "mixer/ui/strip_ui.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/ui/zv_check_button.h"
#include "mixer/mixer_state.h"
#include "mixer/strip.h"
#include "mixer/ui/frame_mixer.h"
#include "playback/ui/mainw_controls_edit.h"
#include "sequencer/sequencer_state.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include <array>
#include <memory>
#include <string>

namespace zv::mixer {

namespace {

// The lowest byte is red, then green, then blue; the top byte is ignored. 0xFF8000 gives red 0,
// green 128 and blue 255.
QColor FromWin(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

const char* CellBase(StripCell cell) {
    switch (cell) {
        case StripCell::Name: return "PCNG";
        case StripCell::Volume: return "ChVol";
        case StripCell::Device: return "DevOut";
    }
    return "PCNG";
}

// A name table entry keeps NUL padding where nothing was written; the cell
// shows the text before it.
QString CellText(const std::string& s) {
    // fromStdString keeps embedded NULs, so padding left in place would upset the comparison with
    // the label's present text and the width measured for it. A string that begins with NUL gives
    // an empty cell.
    const auto end = s.find('\0');
    return QString::fromStdString(end == std::string::npos ? s : s.substr(0, end));
}

// A name longer than its cell (the instrument tables hold up to 24
// characters, and the bank numbers may come before them) is drawn smaller
// rather than cut.
void FitCaption(QLabel& l) {
    const int room = l.contentsRect().width();
    // Each fit starts again from the full size, so a short name after a long one grows back. If 10
    // and 9 are too wide and 8 fits, the loop stops at 8. Size 7 is accepted without measuring, so
    // a very long name can still be cut.
    int size = kCellPixelSize;
    while (size > kCellSmallestPixelSize && QFontMetrics(MixerCellFont(size)).horizontalAdvance(l.text()) > room)
        --size;
    if (l.font().pixelSize() != size) l.setFont(MixerCellFont(size));
}

void SetRole(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    // Setting a palette makes the widget update, so an unchanged colour returns early. A null
    // widget is accepted, which lets callers pass a lookup's result directly.
    if (!w || w->palette().color(role) == c) return;
    QPalette p = w->palette();
    // Without a group argument this sets the colour for the active, inactive and disabled states
    // together.
    p.setColor(role, c);
    w->setPalette(p);
}

class MainwMixerStripView : public IMixerStripView {
public:
    MainwMixerStripView(App& app, shell::Mainw& w, FrameMixer& f) : app_(app), w_(&w), f_(&f) {
        // Taken before the view has coloured any cell, so it is the original background. Channel 1
        // stands for all sixteen name cells.
        nameBack_ = f.ChannelCell("PCNG", 1)->palette().color(QPalette::Window);
    }

    void SetCellText(StripCell cell, int ch, const std::string& text) override {
        QLabel* l = Cell(cell, ch);
        const QString t = CellText(text);
        // The font is refitted only when the text changes; a change of the cell's width is handled
        // by CellMouse on resize.
        if (!l || l->text() == t) return;
        l->setText(t);
        if (cell != StripCell::Volume) FitCaption(*l);
    }
    void SetCellToolTip(StripCell cell, int ch, const std::string& text) override {
        QLabel* l = Cell(cell, ch);
        const QString t = QString::fromStdString(text);
        if (l && l->toolTip() != t) l->setToolTip(t);
    }
    void SetCellForeColor(StripCell cell, int ch, std::uint32_t c) override {
        SetRole(Cell(cell, ch), QPalette::WindowText, FromWin(c));
    }
    void SetCellBackColor(StripCell cell, int ch, std::uint32_t c) override {
        SetRole(Cell(cell, ch), QPalette::Window, FromWin(c));
    }
    void RestoreCellBackColor(StripCell cell, int ch) override {
        // Name cells go back to the background saved at construction, volume and device cells to
        // the fixed kVolumeBack.
        SetRole(Cell(cell, ch), QPalette::Window, cell == StripCell::Name ? nameBack_ : FromWin(kVolumeBack));
    }
    void SetLed(int ch, std::uint32_t c) override {
        if (f_) SetRole(f_->ChannelCell("ShActiv", ch), QPalette::Window, FromWin(c));
    }
    void SetInputIndicator(std::uint32_t c) override {
        if (f_) SetRole(f_->Label("ShapeIN"), QPalette::Window, FromWin(c));
    }
    void FlipLocatorButton(int index) override {
        if (!w_) return;
        // Index 0 is the table's plain CmdLoc1 and is flipped there. Other indexes are looked up
        // among the window's child buttons, such as CmdLoc1(2), and flipped directly.
        if (index == 0) {
            EditControls(*w_, [](Controls& c) {
                if (c.has("CmdLoc1")) c.at("CmdLoc1").visible = !c.at("CmdLoc1").visible;
            });
            return;
        }
        // isHidden reports the button's own flag. isVisible would also be false for a button
        // inside a hidden parent, and the flip would then go wrong.
        if (auto* b = w_->findChild<QAbstractButton*>(QString::fromStdString(ArrayName("CmdLoc1", index))))
            b->setVisible(b->isHidden());
    }
    void SetButtonValue(const std::string& name, int value) override {
        if (!w_) return;
        EditControls(*w_, [&](Controls& c) {
            if (c.has(name)) c.at(name).value = value;
        });
        // Sets the widget as well when the name belongs to one of the mixer's check buttons; for
        // other names the table edit is all that happens.
        if (ZvCheckButton* b = f_ ? f_->Check(name) : nullptr) b->SetValue(value);
    }
    CellBox CellRect(StripCell cell, int ch) const override {
        QLabel* l = Cell(cell, ch);
        if (!l || !w_) return {};
        // The position is relative to the main window's top left corner, not to the mixer frame
        // that holds the cell.
        const QPoint at = l->mapTo(w_.data(), QPoint(0, 0));
        return {at.x(), at.y(), l->width(), l->height()};
    }
    void PopUpMenu(const std::string& menu, int x, int y, const std::string& defaultItem) override {
        if (!w_) return;
        w_->PushControls();  // the menu shows the captions just set
        IMenuPresenter& menus = w_->shell().menuPresenter();
        // The call returns only after the menu has closed, and the window may be gone by then,
        // which is why w_ is tested again below.
        const std::string chosen =
            defaultItem.empty() ? menus.PopUp(menu, x, y) : menus.PopUpWithDefault(menu, x, y, defaultItem);
        // The presenter only reports the choice of a modal pop-up: its item's
        // command runs here, as the menus of the window's labels run theirs.
        if (w_) w_->shell().MenuItemChosen(chosen);
    }
    void SetMenuItemCaption(const std::string& item, const std::string& caption) override {
        // Only stores the caption; PopUpMenu pushes it to the window before it opens a menu.
        app_.shell.menuItems[item].caption = caption;
    }
    void HideMixerKeysLabel() override {
        if (w_) EditControls(*w_, [](Controls& c) { c.at("LabelUseKey").visible = false; });
    }
    void ToggleMixerFrame() override {
        if (!w_) return;
        App& app = app_;
        EditControls(*w_, [&app](Controls& c) {
            // The visibility is flipped first, so the song list is placed from the frame's new
            // state, and both changes belong to one edit.
            c.at("FrameMixer").visible = !c.at("FrameMixer").visible;
            PlaceSongListBesideMixer(c, app.core.opt);
        });
    }
    bool WindowVisible() const override { return w_ && w_->isVisible(); }
    void FocusPicture1() override {
        if (!w_) return;
        if (QWidget* p = w_->control("Picture1"); p && p->isVisible()) p->setFocus(Qt::OtherFocusReason);
    }

private:
    // Gives null once the frame has been destroyed, so the methods that use it must accept null.
    QLabel* Cell(StripCell cell, int ch) const { return f_ ? f_->ChannelCell(CellBase(cell), ch) : nullptr; }

    App& app_;
    QPointer<shell::Mainw> w_;
    QPointer<FrameMixer> f_;
    QColor nameBack_;
};

// The table keeps the value a control shows, so the window's next push
// leaves what the performer set.
void KeepValue(shell::Mainw& w, const std::string& name, int value) {
    Controls& c = w.shell().controls();
    if (c.has(name)) c.at(name).value = value;
}

// Mouse gestures of one channel cell.
class CellMouse : public QObject {
public:
    CellMouse(QLabel* cell, App& app, StripCell kind, int channel)
        : QObject(cell), cell_(cell), app_(app), kind_(kind), ch_(channel) {
        cell->installEventFilter(this);
        // Without tracking, move events arrive only while a mouse button is held, so
        // ChVol_MouseMove sees drags and not plain hovering.
        cell->setMouseTracking(false);
    }

    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress: {
                // Returning false leaves other mouse buttons to the label; returning true, as
                // below, keeps the event from it.
                if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
                Press();
                return true;
            }
            case QEvent::MouseMove: {
                const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
                // During a drag the point can lie outside the cell, so x and y may be negative or
                // larger than the size passed with them.
                if (kind_ == StripCell::Volume) ChVol_MouseMove(app_, ch_, p.x(), p.y(), cell_->width(), cell_->height());
                return true;
            }
            case QEvent::MouseButtonRelease: {
                auto* m = static_cast<QMouseEvent*>(e);
                if (m->button() != Qt::LeftButton) return false;
                const bool inside = cell_->rect().contains(m->position().toPoint());
                Release(inside);
                return true;
            }
            // Qt sends press, release, double-click, release. The double-click does not go through
            // Press, so pressed_ is still false at the second release and no second click follows.
            case QEvent::MouseButtonDblClick:
                if (kind_ == StripCell::Name && app_.mixer.ChannelDetailVisible) PCNG_DblClick(app_, ch_);
                return true;
            case QEvent::Resize:
                // The window's table places the cells after their first names.
                if (kind_ != StripCell::Volume) FitCaption(*cell_);
                // The event is passed on, because the label needs it for its own layout.
                return false;
            default:
                return false;
        }
    }

private:
    void Press() {
        pressed_ = true;
        switch (kind_) {
            case StripCell::Volume: ChVol_MouseDown(app_, ch_); break;
            case StripCell::Name:
                // With the panel hidden the press opens the channel menu,
                // which takes the release: no click follows.
                pressed_ = app_.mixer.ChannelDetailVisible;
                PCNG_MouseDown(app_, ch_);
                break;
            case StripCell::Device:
                // With the detail panel hidden and UseZseSynth off, the press is not followed by a
                // click; either one being on keeps the click. This is decided before
                // DevOut_MouseDown runs, so a change made by that handler does not affect it.
                if (!app_.mixer.ChannelDetailVisible && !app_.seq.settings.UseZseSynth) pressed_ = false;
                DevOut_MouseDown(app_, ch_);
                break;
        }
    }
    void Release(bool inside) {
        // Runs even when the pointer has left the cell, so a drag begun by ChVol_MouseDown is
        // ended wherever the button is let go. It comes before the click handler.
        if (kind_ == StripCell::Volume) ChVol_MouseUp(app_, ch_);
        const bool click = pressed_ && inside;
        // Cleared before any click handler runs, so one press gives at most one click.
        pressed_ = false;
        if (!click) return;
        switch (kind_) {
            case StripCell::Volume: ChVol_Click(app_, ch_); break;
            case StripCell::Name: PCNG_Click(app_, ch_); break;
            case StripCell::Device: DevOut_Click(app_, ch_); break;
        }
    }

    QLabel* cell_;
    App& app_;
    StripCell kind_;
    int ch_;
    bool pressed_ = false;
};

}  // namespace

void ConnectMixerStrip(App& app, shell::Mainw& w) {
    auto* frame = qobject_cast<FrameMixer*>(w.control("FrameMixer"));
    if (!frame) return;
    app.mixer.stripView = std::make_shared<MainwMixerStripView>(app, w, *frame);
    // FrameMixer makes all 48 of these cells, so the lookup finds each one; the filter's
    // constructor uses the cell without a null test.
    for (int ch = 1; ch <= 16; ++ch)
        for (StripCell kind : {StripCell::Name, StripCell::Volume, StripCell::Device})
            new CellMouse(frame->ChannelCell(CellBase(kind), ch), app, kind, ch);
    // The cells start as the strip draws them: audible, on their backgrounds.
    for (int ch = 1; ch <= 16; ++ch) {
        ShowMuteState(app, ch, app.seq.ChMute[ch] != 0);
        app.mixer.stripView->SetCellBackColor(StripCell::Volume, ch, kVolumeBack);
    }

    App* a = &app;
    shell::Mainw* win = &w;
    auto onClick = [frame, win](const std::string& name, auto fn) {
        ZvCheckButton* b = frame->Check(name);
        if (!b) return;
        QObject::connect(b, &ZvCheckButton::Click, b, [win, b, name, fn] {
            // The table is updated before the handler, so the handler finds the button's value
            // already stored there.
            KeepValue(*win, name, b->Value());
            fn(b->Value());
        });
    };
    for (int k = 0; k < 8; ++k)
        onClick(ArrayName("CheckDrum", k), [a, k](int v) { CheckDrum_Click(*a, k, v); });
    onClick("ChkMetromomo", [a](int v) { ChkMetromomo_Click(*a, v); });
    // The two melody buttons do not toggle themselves, so their value says nothing about the click
    // and is not passed on.
    onClick("vbkMic", [a](int) { vbkMic_Click(*a); });
    onClick("vbkMic2", [a](int) { vbkMic2_Click(*a); });
    // CheckMixer is a plain vbkFlat, which the check button lookup in onClick would not find, so
    // it is connected separately and stores no value.
    if (auto* mixerButton = frame->Button("CheckMixer"))
        QObject::connect(mixerButton, &QAbstractButton::clicked, mixerButton, [a] { CheckMixer_Click(*a); });
}

}  // namespace zv::mixer
