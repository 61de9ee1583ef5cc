/*
 * Builds the subtitle panel's controls by hand and turns their clicks into ticker updates, saved
 * options and focus changes. The settings hold the colours, speed, text and on/off state, while
 * the font in use lives in the karaoke state; SendText combines these with the given text and
 * passes them to the monitor. Access to the monitor, the saving and the window's layout goes
 * through a host object, and without one those steps are skipped. InstallSubtitlePanel sets that
 * host, so it has to run before the panel can drive the ticker. Showing the panel reloads its
 * controls from the settings.
 */
#include "karaoke/ui/subtitle_panel.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/dialog_service.h"
#include "core/language.h"
#include "core/options.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/subtitle_state.h"
#include "karaoke/ticker.h"
#include "karaoke/ui/display_tick_ui.h"
#include "karaoke/ui/kar_monitor.h"
#include "shell/ui/mainw.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <cmath>

namespace zv {

using platform::FontSpec;

namespace {

// Stored colours keep red in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green
// 128, blue 255. Higher bits are ignored.
QColor PanelColor(int stored) {
    const auto v = static_cast<unsigned>(stored);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

QLabel* PanelLabel(QWidget* parent, const char* name, const QString& text, const QRect& r) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

QPushButton* PanelButton(QWidget* parent, const char* name, const QString& text, const QString& tip,
                         const QRect& r) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setGeometry(r);
    // The keyboard stays with the main window.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void Swatch(QLabel* l, int stored) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, PanelColor(stored));
    l->setPalette(p);
    // A plain label does not paint its Window colour by itself, so without this the swatch would
    // stay see-through.
    l->setAutoFillBackground(true);
}

// The title bar's picture, drawn in code: a dark gradient.
QPixmap TitleBar() {
    QPixmap pm(SubtitlePanel::kWidth, SubtitlePanel::kFoldedHeight);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(70, 96, 92));
    g.setColorAt(1, QColor(30, 46, 44));
    p.fillRect(pm.rect(), g);
    return pm;
}

}  // namespace

SubtitlePanel::SubtitlePanel(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("ctrSottotitoli1");
    resize(kWidth, kHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(45, 68, 64));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // Made first because later siblings stack above earlier ones: the caption and the symbols have
    // to lie over the picture.
    barPic_ = PanelLabel(this, "BarPic", QString(), QRect(0, 0, kWidth, kFoldedHeight));
    barPic_->setPixmap(TitleBar());
    barPic_->setScaledContents(true);
    labelCaption_ = PanelLabel(this, "LabelCaption", QString(), QRect(6, 2, 400, 17));
    labelMaximize_ = PanelLabel(this, "LabelMaximize", QStringLiteral("\u25A1"), QRect(440, 2, 17, 17));
    labelMaximize_->setToolTip("Maximize/Minimize");
    // Shares its rectangle with the maximize symbol; resizeEvent shows just one of the two,
    // depending on the height.
    labelMinimize_ = PanelLabel(this, "Labelminimize", QStringLiteral("-"), QRect(440, 2, 17, 17));
    labelClose_ = PanelLabel(this, "LabelClose", QStringLiteral("x"), QRect(466, 2, 17, 17));
    labelClose_->setToolTip("Close");
    for (QLabel* l : {labelMaximize_, labelMinimize_, labelClose_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so eventFilter picks up the mouse releases.
        l->installEventFilter(this);
    }

    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName("Text1");
    text1_->setGeometry(6, 26, 476, 58);
    QPalette tp = text1_->palette();
    tp.setColor(QPalette::Base, Qt::black);
    tp.setColor(QPalette::Text, Qt::white);
    text1_->setPalette(tp);
    QFont tf("Arial");
    tf.setPixelSize(15);   // 11.25 pt at 96 dpi
    tf.setBold(true);
    text1_->setFont(tf);
    text1_->installEventFilter(this);
    // At most 500 characters: what goes past is cut as it is typed or pasted.
    connect(text1_, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = text1_->toPlainText();
        if (t.size() <= kSubtitleMaxChars) return;
        const std::string cut = CutSubtitleText(t.toStdString());
        // If the cut changed nothing, the box is left alone, which keeps the cursor and the undo
        // history.
        if (QString::fromStdString(cut) == t) return;
        // Keeps setPlainText from firing textChanged and entering this handler again.
        const QSignalBlocker quiet(text1_);
        text1_->setPlainText(QString::fromStdString(cut));
        // Replacing the text puts the cursor at the start, so it is moved back to the end where
        // typing can go on.
        text1_->moveCursor(QTextCursor::End);
    });

    cmdRfsh_ = PanelButton(this, "CmdRfsh", QString(), "Refresh", QRect(6, 90, 150, 24));
    connect(cmdRfsh_, &QPushButton::clicked, this, [this] { CmdRfsh_Click(); });
    buttonSubEnable_ = PanelButton(this, "ButtonSubEnable", QString(), "On/Off", QRect(162, 90, 150, 24));
    // There is no clicked connection here: eventFilter takes the press before the button sees it
    // and runs the action itself.
    buttonSubEnable_->installEventFilter(this);
    buttonKarMon_ = PanelButton(this, "ButtonKarMon", QStringLiteral("Karaoke Monitor"), "Karaoke Monitor",
                                QRect(318, 90, 164, 24));
    connect(buttonKarMon_, &QPushButton::clicked, this, [this] { ButtonKarMon_Click(); });

    // The empty rectangles in this row are placeholders; PlaceColourRow sets the real positions
    // once all eight widgets exist.
    backCaption_ = PanelLabel(this, "LabelClSl(0)", "Background Color", QRect());
    subColor_ = PanelLabel(this, "SubColor", QString(), QRect());
    cmdSubCol_ = PanelButton(this, "CmdSubCol", "...", QString(), QRect());
    connect(cmdSubCol_, &QPushButton::clicked, this, [this] { CmdSubCol_Click(); });
    foreCaption_ = PanelLabel(this, "LabelClSl(2)", "Text Color", QRect());
    subFore_ = PanelLabel(this, "SubFore", QString(), QRect());
    cmbSubFore_ = PanelButton(this, "CmbSubFore", "...", QString(), QRect());
    connect(cmbSubFore_, &QPushButton::clicked, this, [this] { CmbSubFore_Click(); });
    fontCaption_ = PanelLabel(this, "LabelClSl(1)", "FONT ", QRect());
    cmdFont_ = PanelButton(this, "cmdFont", "...", QString(), QRect());
    connect(cmdFont_, &QPushButton::clicked, this, [this] { cmdFont_Click(); });
    PlaceColourRow();

    PanelLabel(this, "LabelClSl(3)", "Scroll Speed", QRect(6, 154, 90, 18));
    sldspd_ = new QSlider(Qt::Horizontal, this);
    sldspd_->setObjectName("sldspd");
    sldspd_->setRange(1, 100);
    sldspd_->setValue(20);
    sldspd_->setTracking(false);   // a change counts once it is completed
    sldspd_->setFocusPolicy(Qt::NoFocus);
    sldspd_->setGeometry(100, 152, 330, 22);
    // While showEvent loads the saved speed, loading_ keeps that change from being treated as the
    // user's and sent to the monitor.
    connect(sldspd_, &QSlider::valueChanged, this, [this] {
        if (!loading_) sldspd_Change();
    });
    lblspd_ = PanelLabel(this, "lblspd", QStringLiteral("20"), QRect(436, 154, 46, 18));
    ShowSwatches();
}

// The text and the on/off state come from the caller; the colours and speed are read from the
// settings and the font from the karaoke state. A caller that changes one of those must store it
// before calling.
void SubtitlePanel::SendText(const std::string& text, bool show) {
    if (!host_) return;
    const Settings& o = app_.core.opt;
    host_->Monitor().SET_SCROLLING_BAR(ScrollingBar{SubtitleTextFromBox(text), show, app_.kar.subtitle.SubtitleFont,
                                                    o.SubtitleBackColor, o.SubtitleForeColor, o.SubtitleSpeed});
}

void SubtitlePanel::ApplySubtitleText() {
    // Passes the current on/off state along, so refreshing the text or a colour does not ask for a
    // ticker that is off to be shown.
    SendText(text1_->toPlainText().toStdString(), app_.core.opt.SubtitleShown);
}

// Uses the saved text instead of the text box, because the box is filled only when the panel is
// shown. It asks for the ticker to be shown without looking at SubtitleShown, so that decision is
// the caller's. The font is restored even when there is no host.
void SubtitlePanel::SHOW_SUBTITLE() {
    const Settings& o = app_.core.opt;
    app_.kar.subtitle.SubtitleFont = SubtitleFontFromOptions(o);
    ShowSwatches();
    if (!host_) return;
    host_->Monitor().SET_SCROLLING_BAR(ScrollingBar{o.SubtitleText, true, app_.kar.subtitle.SubtitleFont,
                                                    o.SubtitleBackColor, o.SubtitleForeColor, o.SubtitleSpeed});
}

void SubtitlePanel::ShowEnableCaption(bool on) {
    // One caption for every state of the button.
    buttonSubEnable_->setText(QString::fromStdString(Ui(app_.core.lang, on ? 703 : 702)));
}

void SubtitlePanel::ShowSwatches() {
    Swatch(subColor_, app_.core.opt.SubtitleBackColor);
    Swatch(subFore_, app_.core.opt.SubtitleForeColor);
}

void SubtitlePanel::AfterAction() {
    if (host_) host_->FocusMain();
}

void SubtitlePanel::Save() {
    if (host_) host_->SaveOptions();
}

// Left to right: each caption as wide as its text at the font it has now
// (the main window's font reaches the panel after it was made, and the lyric
// font dialog changes it), then its swatch and its button, so a caption is
// never cut nor lies under its swatch.
void SubtitlePanel::PlaceColourRow() {
    constexpr int top = 122, height = 18, swatch = 28, button = 26, gap = 4, groupGap = 12;
    // Each call to place moves x past the widget and its gap. With a first caption 100 wide, the
    // swatch starts at 6 + 100 + 4 = 110, its button at 110 + 28 + 2 = 140 and the next caption at
    // 140 + 26 + 12 = 178.
    int x = 6;
    auto place = [&x](QWidget* w, int width, int after) {
        w->setGeometry(x, top, width, height);
        x += width + after;
    };
    auto captionWidth = [](const QLabel* l) { return l->fontMetrics().horizontalAdvance(l->text()) + 2; };
    place(backCaption_, captionWidth(backCaption_), gap);
    place(subColor_, swatch, 2);
    place(cmdSubCol_, button, groupGap);
    place(foreCaption_, captionWidth(foreCaption_), gap);
    place(subFore_, swatch, 2);
    place(cmbSubFore_, button, groupGap);
    place(fontCaption_, captionWidth(fontCaption_), gap);
    place(cmdFont_, button, 0);
}

void SubtitlePanel::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // backCaption_ is null until the constructor reaches the colour row, so a font change before
    // that is ignored; the constructor places the row itself.
    if (e->type() == QEvent::FontChange && backCaption_) PlaceColourRow();
}

// Refills the controls from the settings each time the panel appears, so text in the box that was
// not stored there is replaced. The ticker is sent again only if it is switched on.
void SubtitlePanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    PlaceColourRow();
    const Settings& o = app_.core.opt;
    labelCaption_->setText(QString::fromStdString(Ui(app_.core.lang, 700)));
    cmdRfsh_->setText(QString::fromStdString(Ui(app_.core.lang, 701)));
    loading_ = true;
    text1_->setPlainText(QString::fromStdString(o.SubtitleText));
    app_.kar.subtitle.SubtitleFont = SubtitleFontFromOptions(o);
    ShowSwatches();
    sldspd_->setValue(ClampSubtitleSpeed(o.SubtitleSpeed));
    // Set by hand, because loading_ holds back sldspd_Change, which would otherwise update this
    // label.
    lblspd_->setText(QString::number(ClampSubtitleSpeed(o.SubtitleSpeed)));
    loading_ = false;
    ShowEnableCaption(o.SubtitleShown);
    if (o.SubtitleShown) SendText(text1_->toPlainText().toStdString(), true);
}

void SubtitlePanel::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Only the panel's own hiding counts, not its window's.
    if (!isHidden()) return;
    Save();
}

void SubtitlePanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The limit lies between the two heights the panel uses: 21 counts as folded, 193 as open.
    const bool folded = height() < 100;
    labelMaximize_->setVisible(folded);
    labelMinimize_->setVisible(!folded);
}

bool SubtitlePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_) {
        if (event->type() == QEvent::FocusIn) app_.kar.subtitle.SubtitleTextHasFocus = true;
        if (event->type() == QEvent::FocusOut) app_.kar.subtitle.SubtitleTextHasFocus = false;
        // The focus change is only noted; returning false lets the text box handle it as usual.
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // On/off acts on the press of any button.
        if (watched == buttonSubEnable_) {
            ButtonSubEnable_Press();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == labelMaximize_) LabelMaximize_Click();
        else if (watched == labelMinimize_) Labelminimize_Click();
        else if (watched == labelClose_) LabelClose_Click();
        else return QWidget::eventFilter(watched, event);
        // Consumes the release, so the label does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SubtitlePanel::ButtonSubEnable_Press() {
    const bool on = !app_.core.opt.SubtitleShown;
    SendText(text1_->toPlainText().toStdString(), on);
    // The caption follows the setting as it stands after the send, not the state asked for; the
    // panel itself never writes SubtitleShown.
    ShowEnableCaption(app_.core.opt.SubtitleShown);
    Save();
    AfterAction();
}

void SubtitlePanel::CmdRfsh_Click() {
    ApplySubtitleText();
    Save();
    AfterAction();
}

void SubtitlePanel::CmdSubCol_Click() {
    auto& dialogs = app_.core.services.dialogs;
    // Without a dialog service the result is empty, the same as a cancelled choice: nothing
    // changes and the keyboard still goes back.
    const std::optional<int> c = dialogs ? dialogs->ChooseColor(app_.core.opt.SubtitleBackColor) : std::nullopt;
    if (c) {
        // Keeps the three colour bytes only, so 0x12345678 would be stored as 0x345678. The
        // setting is written before ApplySubtitleText, which reads the colour from there.
        app_.core.opt.SubtitleBackColor = *c & 0xFFFFFF;
        ShowSwatches();
        ApplySubtitleText();
    }
    AfterAction();
}

void SubtitlePanel::CmbSubFore_Click() {
    auto& dialogs = app_.core.services.dialogs;
    const std::optional<int> c = dialogs ? dialogs->ChooseColor(app_.core.opt.SubtitleForeColor) : std::nullopt;
    if (c) {
        app_.core.opt.SubtitleForeColor = *c & 0xFFFFFF;
        ShowSwatches();
        ApplySubtitleText();
    }
    AfterAction();
}

void SubtitlePanel::cmdFont_Click() {
    auto& dialogs = app_.core.services.dialogs;
    // A reference to the font in use, not a copy: the edits below are already in place when
    // ApplySubtitleText sends it.
    FontSpec& f = app_.kar.subtitle.SubtitleFont;
    FontChoice start;
    start.name = f.family;
    start.size = f.pointSize;
    start.bold = f.bold;
    start.italic = f.italic;
    start.underline = f.underline;
    start.strikeout = f.strikeout;
    // Only gives the dialog its starting colour; the result's colour is not read, and the text
    // colour is changed through CmbSubFore_Click.
    start.colour = app_.core.opt.SubtitleForeColor;
    const std::optional<FontChoice> chosen = dialogs ? dialogs->ChooseFont(start) : std::nullopt;
    // An empty font name counts as no choice, so the current font stays whole.
    if (chosen && !chosen->name.empty()) {
        f.family = chosen->name;
        f.bold = chosen->bold;
        f.italic = chosen->italic;
        f.strikeout = chosen->strikeout;
        f.underline = chosen->underline;
        // Rounds to whole points, then holds the size within the limits: under the default
        // rounding mode 11.25 becomes 11 and 12.5 becomes 12, the even neighbour, if the limits
        // allow them.
        f.pointSize = std::clamp(std::nearbyint(chosen->size), double(kSubtitleMinFontPt), double(kSubtitleMaxFontPt));
        ApplySubtitleText();
        // The font has to reach the settings before Save(), because the options are what gets
        // saved.
        StoreSubtitleFont(app_.core.opt, f);
        Save();
    }
    AfterAction();
}

void SubtitlePanel::sldspd_Change() {
    Settings& o = app_.core.opt;
    o.SubtitleSpeed = ClampSubtitleSpeed(sldspd_->value());
    lblspd_->setText(QString::number(o.SubtitleSpeed));
    // Sends the speed alone, so the text, font and colours are not sent again for a slider move.
    if (host_) host_->Monitor().SET_SPEED(o.SubtitleSpeed);
}

void SubtitlePanel::ButtonKarMon_Click() {
    if (host_) host_->ToggleMonitor();
    AfterAction();
}

void SubtitlePanel::LabelMaximize_Click() {
    resize(kWidth, kHeight);
    if (host_) host_->PanelChanged(width(), height(), isVisible());
    Save();
    // Unlike the other actions, unfolding gives the keyboard to the text box, ready for editing.
    text1_->setFocus(Qt::OtherFocusReason);
}

void SubtitlePanel::Labelminimize_Click() {
    // At this height the text box, which starts at 26, is out of sight, so AfterAction then hands
    // the keyboard to the main window.
    resize(kWidth, kFoldedHeight);
    if (host_) host_->PanelChanged(width(), height(), isVisible());
    Save();
    AfterAction();
}

void SubtitlePanel::LabelClose_Click() { HidePanel(); }

void SubtitlePanel::HidePanel() {
    // Read before hide(), which makes it false. A visible panel is saved by hideEvent; one that is
    // not visible gets no hide event, so the Save() below covers that case without saving twice.
    const bool wasVisible = isVisible();
    hide();
    if (host_) host_->PanelChanged(width(), height(), false);
    // Saved whether or not it was shown: the ticker's off state must last.
    if (!wasVisible) Save();
}

namespace {

// The main window as the panel's host.
class MainwSubtitleHost : public QObject, public SubtitlePanelHost {
public:
    // The window is the QObject parent and so owns the host, which is deleted along with it.
    MainwSubtitleHost(shell::Mainw& w, App& app) : QObject(&w), w_(w), app_(app) {
        // The class has no Q_OBJECT, so findChild sees it as a plain QObject and this name is what
        // picks it out.
        setObjectName("MainwSubtitleHost");
    }
    KarMonitor& Monitor() override { return InstallKarMonitor(w_, app_); }
    void ToggleMonitor() override { ToggleKarMonitor(w_, app_); }
    void FocusMain() override {
        if (!w_.isVisible()) return;
        if (QWidget* p = w_.control("Picture1")) p->setFocus(Qt::OtherFocusReason);
    }
    // The zv:: is needed: inside the class the plain name finds this member, not the free
    // function.
    void SaveOptions() override { zv::SaveOptions(app_); }
    void PanelChanged(int width, int height, bool visible) override {
        Controls& c = w_.shell().controls();
        if (!c.has("ctrSottotitoli1")) return;
        // The window's layout works from this record, so the widget's new size and visibility are
        // copied into it.
        Control& ctl = c.at("ctrSottotitoli1");
        ctl.width = width;
        ctl.height = height;
        ctl.visible = visible;
    }

private:
    shell::Mainw& w_;
    App& app_;
};

}  // namespace

SubtitlePanel& InstallSubtitlePanel(shell::Mainw& w, App& app) {
    // Looks the panel up and does not create it: the window must already hold a control of this
    // name.
    auto* panel = qobject_cast<SubtitlePanel*>(w.control("ctrSottotitoli1"));
    auto* host = w.findChild<MainwSubtitleHost*>("MainwSubtitleHost");
    // The host's presence marks the wiring as done, so repeated calls do not connect tickerClosed
    // again.
    if (!host) {
        host = new MainwSubtitleHost(w, app);
        panel->SetHost(host);
        KarMonitor& monitor = InstallKarMonitor(w, app);
        QObject::connect(&monitor, &KarMonitor::tickerClosed, panel, [panel] { panel->HidePanel(); });
    }
    return *panel;
}

void ShowSubtitlePanel(shell::Mainw& w, App& app) {
    // Installing comes before show(), because showEvent may send the ticker's text and SendText
    // drops it while no host is set.
    SubtitlePanel& panel = InstallSubtitlePanel(w, app);
    panel.show();
    panel.raise();
    Controls& c = w.shell().controls();
    // show() does not go through PanelChanged, so the layout's record is updated here.
    if (c.has("ctrSottotitoli1")) c.at("ctrSottotitoli1").visible = true;
}

}  // namespace zv
