/*
 * Builds the channel detail panel as three pages in one stacked widget and connects its controls
 * to the sequencer tables, the drum edits and the user programs. Controls are found by name, so
 * the strings in the handlers must match those given while building. User input goes through the
 * handlers into the shared state, and two timers bring that state back into the controls, so a
 * handler need not redraw everything it changes. Show and hide events of the host widget, not the
 * calls that ask for them, set ChannelDetailVisible and start the refresh.
 */
#include "mixer/ui/channel_detail.h"
#include "mixer/mixer_state.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/ui/controls.h"
#include "karaoke/main_layout.h"
#include "mixer/family.h"
#include "mixer/number_box.h"
#include "mixer/ui/frame_mixer.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "songsettings/songsettings_state.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <algorithm>

namespace zv::mixer {

namespace {

constexpr PanelGeometry kGeometry{500, 500, 500, 400};

// The key number Panel_KeyDown compares with; eventFilter turns Qt's Control key into it.
constexpr int kKeyCtrl = 17;

QColor FamilyNormal() { return QColor(45, 48, 60); }

// The drum view: the names of the song's drum notes in their colours, drawn
// from the items the last tick computed.
class DrumViewWidget : public QWidget {
public:
    // Keeps a reference, not a copy, so the list must outlive the widget and be replaced in place.
    // DrawDrumView does that by assigning to the same drumView_ member.
    DrumViewWidget(QWidget* parent, const std::vector<DrumViewItem>& items) : QWidget(parent), items_(items) {
        QFont f("DejaVu Sans");
        f.setPixelSize(9);
        setFont(f);
        // Qt no longer clears the background before painting, so paintEvent must fill the whole
        // rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        for (const DrumViewItem& it : items_) {
            p.setPen(QColor::fromRgb(it.rgb));
            p.drawText(QRect(it.x, it.y, kDrumViewNameWidth, 11), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromStdString(it.name).trimmed());
        }
    }

private:
    const std::vector<DrumViewItem>& items_;
};

// The sound editor's test field: the mouse plays a note by where it presses.
class TestFieldWidget : public QWidget {
public:
    TestFieldWidget(QWidget* parent, ChannelDetailInterface& panel) : QWidget(parent), panel_(panel) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(20, 24, 32));
        p.setPen(QColor(120, 130, 150));
        p.drawText(rect().adjusted(2, 0, 0, -2), Qt::AlignLeft | Qt::AlignBottom, "Note \u2192");
        p.drawText(rect().adjusted(0, 2, -2, 0), Qt::AlignRight | Qt::AlignTop, "Dyn \u2193");
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The position is relative to this widget, so (0, 0) is the field's top left corner
        // wherever the page stands.
        panel_.PictureTest_MouseDown(e->position().toPoint().x(), e->position().toPoint().y());
    }
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so a drag out of the field still ends the note.
    void mouseReleaseEvent(QMouseEvent*) override { panel_.PictureTest_MouseUp(); }

private:
    ChannelDetailInterface& panel_;
};

// Makes the names of numbered controls: "Family" and 3 give "Family(3)". eventFilter reads the
// number back out of the DmKey names.
std::string Arr(const char* base, int i) { return std::string(base) + "(" + std::to_string(i) + ")"; }

// Entry k labels Slider(6 + k), so entry 0 stands beside Slider6 and entry 7 beside Slider13.
const char* kSoundSliderLabels[8] = {"Timbre:", "CutOff:", "Attack :", "Release :", "Decay:", "Mod:", "No use :",
                                     "Mod Fq:"};
// This table and the two after it are indexed by the ChannelSlider value. A slider added or moved
// in that enum needs the same change at the same place in all three.
const char* kChannelSliderLabels[kChannelSliderCount] = {"Volume :", "Pan :",    "Reverb :", "Chorus :", "CutOff:",
                                                         "Timbre:",  "Attack :", "Release :", "Decay:",  "Mod:",
                                                         "Mod Fq:",  "Dyn :",    "Key :"};
// The value label beside a slider ("" none).
const char* kChannelSliderValueLabels[kChannelSliderCount] = {"LabelVOLUME", "LabelPAN", "LabelREVERB", "LabelCHORUS",
                                                              "", "", "", "", "", "", "", "", "LabelKey"};
// Positions used only while building; RefreshSliders replaces them with the channel's values once
// the panel is visible.
constexpr int kChannelSliderDesign[kChannelSliderCount] = {100, 64, 0, 0, 64, 64, 64, 64, 64, 64, 64, 64, 0};

// A slider named "SliderPan" would have the caption control "LabelSliderPan".
// RefreshDeviceAndSoundKind relies on the same rule to hide both together.
std::string SliderCaptionName(ChannelSlider s) { return std::string("Label") + SliderSpec(s).name; }

}  // namespace

const PanelGeometry& ChannelPanelGeometry() { return kGeometry; }

template <class W>
W* ChannelDetailInterface::Add(QWidget* parent, const std::string& name, W* w, int x, int y, int width, int height) {
    // The Qt parent owns the widget from here on; controls_ holds plain pointers that do not
    // delete anything.
    w->setParent(parent);
    w->setObjectName(QString::fromStdString(name));
    w->setGeometry(x, y, width, height);
    // Controls take no keyboard focus by default, so a click on a button leaves it where it was.
    // Boxes and faders that need it set their own policy after Add returns.
    w->setFocusPolicy(Qt::NoFocus);
    // The name is the key, so adding a second control under the same name would replace the first
    // in the map.
    controls_[name] = w;
    return w;
}

ChannelDetailInterface::ChannelDetailInterface(App& app, QStackedWidget* host, IChannelPanelHost& peer)
    : QObject(host), app_(app), host_(host), peer_(peer) {
    // Creation, with the place's updates held until every page is built.
    host_->setUpdatesEnabled(false);
    const char* frames[3] = {"Frame1", "Frame2", "Frame3"};
    // The order fixes the stack index of each page, which is its PanelPage value minus 1.
    for (int i = 0; i < 3; ++i) {
        pages_[static_cast<std::size_t>(i)] = new QFrame(host_);
        pages_[static_cast<std::size_t>(i)]->setObjectName(frames[i]);
        controls_[frames[i]] = pages_[static_cast<std::size_t>(i)];
        host_->addWidget(pages_[static_cast<std::size_t>(i)]);
    }
    BuildManagerPage();
    BuildDrumPage();
    BuildEditorPage();
    // Needs the drum page's labels and lists, so it comes after they are built.
    ShowDrumEditRows();
    host_->setCurrentIndex(0);
    host_->setUpdatesEnabled(true);
    host_->installEventFilter(this);
    // Starts from the real visibility, so the first show or hide event after this is told apart
    // from one that changes nothing.
    shown_ = host_->isVisible();
    // Without a timer service the panel still answers its controls, but nothing refreshes it
    // periodically.
    if (auto& timers = app_.core.services.timers) {
        checkTimer_ = timers->Start(200, true, [this] { CheckTimer_Tick(); });
        checkTimer2_ = timers->Start(100, true, [this] { CheckTimer2_Tick(); });
    }
}

ChannelDetailInterface::~ChannelDetailInterface() {
    // The timer callbacks hold this object's pointer, so both must stop before it goes.
    if (auto& timers = app_.core.services.timers) {
        timers->Stop(checkTimer_);
        timers->Stop(checkTimer2_);
    }
}

// ---- construction -----------------------------------------------------------

void ChannelDetailInterface::BuildManagerPage() {
    QFrame* p = pages_[0];
    Add(p, "LabelManagerTitle", new QLabel("Channel Manager"), 4, 4, 120, 18);
    auto* ch = Add(p, "cmbCh", new QComboBox, 128, 2, 54, 22);
    for (int i = 1; i <= 16; ++i) ch->addItem(QString::number(i));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // UserControl_Show can set the list without coming back here. The index counts from 0, the
    // channel from 1.
    connect(ch, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { cmbCh_Click(i); });
    Add(p, "LabelChan", new QLabel("Track"), 186, 4, 60, 18);
    auto* close = Add(p, "CmdClose", new vbkFlat, 470, 2, 26, 22);
    close->SetCaption("X");
    connect(close, &QAbstractButton::clicked, this, [this] { CmdClose_Click(); });

    Add(p, "LabelSoundInfo", new QLabel("Sound Info (PC - MSB - LSB)"), 4, 26, 170, 16);
    Add(p, "LabelTipo", new QLabel("Normal Sound"), 176, 26, 110, 16);
    Add(p, "lblPc", new QLabel, 4, 44, 110, 18);
    Add(p, "LabelInstrName", new QLabel("-"), 116, 44, 170, 18);
    auto* edit = Add(p, "EditPc", new vbkFlat, 288, 44, 30, 20);
    edit->SetCaption("PC");
    connect(edit, &QAbstractButton::clicked, this, [this] { EditPc_Click(); });
    Add(p, "LabelDeviceTitle", new QLabel("Track midi Device"), 324, 26, 170, 16);
    auto* dev = Add(p, "LabelDevice", new QLabel("Zavora Synth Engine"), 324, 44, 170, 18);
    // A label has no clicked signal; eventFilter catches the mouse press and calls
    // LabelDevice_Click.
    dev->installEventFilter(this);

    for (int k = 0; k < kChannelSliderCount; ++k) {
        const auto sl = static_cast<ChannelSlider>(k);
        const ChannelSliderSpec& spec = SliderSpec(sl);
        // Rows stand 24 pixels apart from y = 70, so the thirteenth slider, k = 12, is at y = 358.
        const int y = 70 + k * 24;
        Add(p, SliderCaptionName(sl), new QLabel(kChannelSliderLabels[k]), 4, y, 66, 20);
        auto* f = Add(p, spec.name, new ZvFader, 72, y, 150, 20);
        f->setRange(spec.min, spec.max);
        f->SetPosition(kChannelSliderDesign[k]);
        f->setFocusPolicy(Qt::ClickFocus);
        connect(f, &ZvFader::ValueEvent, this, [this, sl](int v) { Slider_Value(sl, v); });
        connect(f, &ZvFader::ResetEvent, this, [this, sl] { Slider_Reset(sl); });
        if (*kChannelSliderValueLabels[k]) Add(p, kChannelSliderValueLabels[k], new QLabel, 226, y, 44, 20);
    }

    // Both mirror a channel flag: only their handlers change the value, on
    // the mouse-down.
    auto* on = Add(p, "Activer", new ZvCheckButton(nullptr, "ON"), 280, 70, 60, 22);
    on->SetAutoToggle(false);
    connect(on, &ZvCheckButton::MouseDown, this, [this] { Activer_MouseDown(); });
    auto* lock = Add(p, "CheckNoTranspose", new ZvCheckButton(nullptr, "Lock"), 344, 70, 152, 22);
    lock->SetAutoToggle(false);
    lock->SetCaption(QString::fromStdString(Ui(app_.core.lang, 392)));
    connect(lock, &ZvCheckButton::MouseDown, this, [this] { CheckNoTranspose_MouseDown(); });
    auto* solo = Add(p, "CmdSolo", new vbkFlat, 280, 96, 60, 22);
    solo->SetCaption("Solo");
    connect(solo, &QAbstractButton::clicked, this, [this] { CmdSolo_Click(); });
    auto* restore = Add(p, "cmdRestore", new vbkFlat, 344, 96, 80, 22);
    restore->SetCaption("Restore");
    connect(restore, &QAbstractButton::clicked, this, [this] { cmdRestore_Click(); });
    auto* toDrums = Add(p, "vbkFlat1", new vbkFlat, 456, 96, 40, 22);
    toDrums->SetCaption(">>>");
    connect(toDrums, &QAbstractButton::clicked, this, [this] {
        CmdDrumEdit_Click();
    });

    Add(p, "LabelFamilyTitle", new QLabel("Sound family select"), 280, 122, 200, 16);
    for (int f = 0; f < kFamilyButtons; ++f) {
        // Four buttons to a row: f = 5 falls in column 1 of row 1, at x = 334 and y = 162.
        auto* b = Add(p, Arr("Family", f), new vbkFlat(nullptr, f), 280 + (f % 4) * 54, 140 + (f / 4) * 22, 52, 20);
        b->SetCaption(QString::fromStdString(FamilyCaption(0, f).value_or("")));
        // The narrower face: "Orchestra" and "Room Kit." fill the button.
        b->setFont(MixerCellFont(9));
        // Connected to the press, not the click, so the sound menu opens while the button is still
        // going down.
        connect(b, &QAbstractButton::pressed, this, [this, f] { Family_Press(f); });
    }

    auto* bank = Add(p, "FrameBank", new QFrame, 280, 298, 216, 70);
    bank->setFrameShape(QFrame::Box);
    // Hidden until EditPc_Click fills the three boxes and shows it.
    bank->hide();
    Add(bank, "LabelBankTitle", new QLabel("   PC    MSB   LSB"), 4, 2, 130, 16);
    // Lets through up to three digits, or an empty box. It does not limit the value: 999 passes
    // here and is dealt with by NumberBoxChanged.
    const auto digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this);
    const char* boxes[3] = {"E_PC", "E_MSB", "E_LSB"};
    for (int i = 0; i < 3; ++i) {
        auto* e = Add(bank, boxes[i], new QLineEdit, 4 + i * 44, 20, 40, 20);
        e->setValidator(digits);
        e->setFocusPolicy(Qt::StrongFocus);
        e->installEventFilter(this);
        const std::string n = boxes[i];
        // The textEdited signal is sent for typing but not for setText, so the correction in
        // NumberBoxChanged does not call this again.
        connect(e, &QLineEdit::textEdited, this, [this, n] {
            // Read at every edit, not once while building, so a change of the option applies to
            // the next key typed.
            const bool from1 = app_.core.opt.PCfrom1;
            if (n == "E_PC")
                NumberBoxChanged(n, ProgramBoxLow(from1), ProgramBoxHigh(from1));
            else
                NumberBoxChanged(n, 0, 127);
        });
    }
    auto* ok = Add(bank, "CmdOK", new vbkFlat, 140, 20, 34, 20);
    ok->SetCaption("OK");
    connect(ok, &QAbstractButton::clicked, this, [this] { CmdOK_Click(); });
    auto* discard = Add(bank, "Discard", new vbkFlat, 178, 20, 34, 20);
    discard->SetCaption("X");
    connect(discard, &QAbstractButton::clicked, this, [this] { Discard_Click(); });
    auto* test = Add(bank, "PCTEST", new vbkFlat, 140, 44, 72, 20);
    test->SetCaption("TEST");
    // Press and release are connected separately, so the test lasts as long as the button is held.
    connect(test, &QAbstractButton::pressed, this, [this] { PCTEST_MouseDown(); });
    connect(test, &QAbstractButton::released, this, [this] { PCTEST_MouseUp(); });
}

void ChannelDetailInterface::BuildDrumPage() {
    QFrame* p = pages_[1];
    Add(p, "LabelDrumTitle", new QLabel("Drum Editing"), 50, 4, 120, 18);
    auto* prev = Add(p, "CmdPrev", new vbkFlat, 4, 2, 40, 20);
    prev->SetCaption("<<<");
    connect(prev, &QAbstractButton::clicked, this, [this] { UserControl_FirstPage(); });
    auto* next = Add(p, "CmdGoUser", new vbkFlat, 456, 2, 40, 20);
    next->SetCaption(">>>");
    connect(next, &QAbstractButton::clicked, this, [this] { CmdGoUser_Click(); });
    Add(p, "LabelFromNote", new QLabel("From Note"), 4, 26, 100, 16);
    Add(p, "LabelToNote", new QLabel("To Note"), 200, 26, 100, 16);
    Add(p, "LabelDyn", new QLabel("% Dyn"), 396, 26, 100, 16);
    // One list serves all eight rows: DmKey_Click moves it over the row that was clicked and shows
    // it there.
    auto* sel = Add(p, "DMfromSelector", new QComboBox, 4, 44, 170, 20);
    sel->hide();
    connect(sel, QOverload<int>::of(&QComboBox::activated), this, [this](int n) { DMfromSelector_Click(n); });
    for (int i = 1; i <= 8; ++i) {
        const int y = 44 + (i - 1) * 24;
        auto* key = Add(p, Arr("DmKey", i), new QLabel("-"), 4, y, 170, 20);
        key->installEventFilter(this);
        auto* old = Add(p, Arr("PrWOld", i), new vbkFlat(nullptr, i), 176, y, 20, 20);
        old->SetCaption("\u25B6");
        connect(old, &QAbstractButton::clicked, this, [this, i] { PrWOld_Click(i); });
        auto* to = Add(p, Arr("DMkeyTo", i), new QComboBox, 200, y, 170, 20);
        connect(to, QOverload<int>::of(&QComboBox::activated), this, [this, i](int n) { DMkeyTo_Click(i, n); });
        auto* nw = Add(p, Arr("PrWNew", i), new vbkFlat(nullptr, i), 372, y, 20, 20);
        nw->SetCaption("\u25B6");
        connect(nw, &QAbstractButton::clicked, this, [this, i] { PrWNew_Click(i); });
        auto* dyn = Add(p, Arr("DMdyn", i), new ZvFader, 396, y, 100, 20);
        // The level is a percentage with 100 as the reset value, so a row can go up to double or
        // down to 1.
        dyn->setRange(1, 200);
        dyn->SetPosition(100);
        dyn->setFocusPolicy(Qt::ClickFocus);
        connect(dyn, &ZvFader::ValueEvent, this, [this, i](int v) { DMdyn_Value(i, v); });
        connect(dyn, &ZvFader::ResetEvent, this, [this, i] { DMdyn_Reset(i); });
    }
    // The selector and the target lists name the 128 notes.
    std::vector<QComboBox*> lists{sel};
    for (int i = 1; i <= 8; ++i) lists.push_back(qobject_cast<QComboBox*>(controls_[Arr("DMkeyTo", i)]));
    for (QComboBox* c : lists) {
        const QSignalBlocker quiet(c);
        c->clear();
        // Names are added in note order, so the index in the list is the note number and the
        // handlers can use it unchanged.
        for (const std::string& n : app_.songset.DrumNoteNames) c->addItem(QString::fromStdString(n).trimmed());
    }
    auto* reset = Add(p, "ResetNote", new vbkFlat, 4, 240, 60, 20);
    reset->SetCaption("Reset");
    connect(reset, &QAbstractButton::clicked, this, [this] { ResetNote_Click(); });
    // The view scrolls sideways when the song's drum part needs more columns
    // than the window shows; the bar then hangs below the names, so no row
    // is covered.
    drumViewScroll_ = Add(p, "DrumViewScroll", new QScrollArea, 12, 268, kDrumViewWidth, kDrumViewHeight);
    drumViewScroll_->setFrameShape(QFrame::NoFrame);
    drumViewScroll_->setWidgetResizable(false);
    drumViewScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    drumViewScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The widget gets the drumView_ member itself and paints whatever it holds at the time.
    drumViewWidget_ = new DrumViewWidget(nullptr, drumView_);
    drumViewWidget_->setObjectName("DrumView");
    drumViewWidget_->resize(kDrumViewWidth, kDrumViewHeight);
    // The scroll area takes ownership of the view. As the view did not go through Add, its name
    // and its entry in controls_ are set by hand.
    drumViewScroll_->setWidget(drumViewWidget_);
    controls_["DrumView"] = drumViewWidget_;
}

void ChannelDetailInterface::BuildEditorPage() {
    QFrame* p = pages_[2];
    // The page itself can take the focus, so the test note's key reaches eventFilter even when no
    // box is being edited.
    p->setFocusPolicy(Qt::StrongFocus);
    p->installEventFilter(this);
    auto* back = Add(p, "cmdDrumEdit", new vbkFlat, 4, 2, 40, 20);
    back->SetCaption("<<<");
    connect(back, &QAbstractButton::clicked, this, [this] { CmdDrumEdit_Click(); });
    Add(p, "LabelEditorTitle", new QLabel("Sound Editor"), 50, 4, 120, 18);
    Add(p, "LabelUserSounds", new QLabel("USER Sounds"), 180, 4, 100, 18);
    Add(p, "LabelBank", new QLabel("BANK"), 300, 4, 60, 18);
    for (int i = 0; i < 12; ++i) {
        // Six buttons to a row: i = 7 falls in column 1 of row 1, at x = 86 and y = 48.
        auto* b = Add(p, Arr("EditFam", i), new vbkFlat(nullptr, i), 4 + (i % 6) * 82, 26 + (i / 6) * 22, 80, 20);
        b->SetCaption(QString("USER %1").arg(i + 1));
        connect(b, &QAbstractButton::clicked, this, [this, i] { EditFam_Click(i); });
    }
    for (int i = 0; i < 8; ++i) {
        auto* b = Add(p, Arr("USERPROG", i), new vbkFlat(nullptr, i), 4 + (i % 4) * 123, 74 + (i / 4) * 22, 121, 20);
        connect(b, &QAbstractButton::clicked, this, [this, i] { USERPROG_Click(i); });
    }
    auto* name = Add(p, "TextName", new QLineEdit, 4, 122, 300, 20);
    // The same 32 characters that StoredProgramName keeps, so a longer name cannot be typed and
    // then cut on saving.
    name->setMaxLength(32);
    name->setFocusPolicy(Qt::StrongFocus);
    const char* boxLabels[3] = {"Program change PC", "MSB BANK CC # 0", "LSB BANK CC  #32"};
    const char* boxes[3] = {"TEXTPCG", "TEXTMSB", "TEXTLSB"};
    const auto digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this);
    for (int i = 0; i < 3; ++i) {
        Add(p, std::string("Label") + boxes[i], new QLabel(boxLabels[i]), 4, 150 + i * 24, 130, 20);
        auto* e = Add(p, boxes[i], new QLineEdit("0"), 136, 150 + i * 24, 44, 20);
        e->setValidator(digits);
        e->setFocusPolicy(Qt::StrongFocus);
        e->installEventFilter(this);
        const std::string n = boxes[i];
        // These boxes take 0 to 127 whatever PCfrom1 says, unlike the program box of the manager
        // page.
        connect(e, &QLineEdit::textEdited, this, [this, n] { NumberBoxChanged(n, 0, 127); });
    }
    // Counted apart from k because the hidden slider takes no row: k = 7 lands in row 6, at y =
    // 282, and leaves no gap.
    int row = 0;
    for (int k = 0; k < 8; ++k) {
        const std::string n = "Slider" + std::to_string(6 + k);
        const int y = 150 + row * 22;
        // Right of the test field, which reaches x = 218.
        auto* label = Add(p, "Label" + n, new QLabel(kSoundSliderLabels[k]), 224, y, 62, 20);
        auto* f = Add(p, n, new ZvFader, 288, y, 150, 20);
        f->setRange(0, 127);
        f->SetPosition(64);
        // Only the reset is connected. Moving a sound slider changes nothing outside the page;
        // EditorFields reads the positions when a test or a save needs them.
        connect(f, &ZvFader::ResetEvent, this, [this, k] { SoundSlider_Reset(k); });
        if (k == 6) {
            // Sound byte 7 is kept with the record but has no control of its own.
            label->hide();
            f->hide();
        } else {
            ++row;
        }
    }
    Add(p, "LabelTest", new QLabel("TEST"), 4, 226, 60, 18);
    Add(p, "PictureTest", new TestFieldWidget(nullptr, *this), 4, 246, kTestFieldWidth, kTestFieldHeight);
    Add(p, "LabelCtrl", new QLabel("[LEFT CTRL]"), 4, 314, 100, 18);
    Add(p, "LabelSave", new QLabel("Save -->"), 226, 318, 70, 20);
    auto* save = Add(p, "CmdSaveSound", new vbkFlat, 296, 318, 60, 22);
    save->SetCaption("Save");
    connect(save, &QAbstractButton::clicked, this, [this] { CmdSaveSound_Click(); });
    auto* exp = Add(p, "cmdExp", new vbkFlat, 362, 318, 64, 22);
    exp->SetCaption("Export..");
    auto* imp = Add(p, "VbkFlat2", new vbkFlat, 432, 318, 64, 22);
    imp->SetCaption("..Import");
    // The user-program file and its dialogs belong to the sound banks; until
    // they exist the two buttons have nothing to run.
    exp->setEnabled(false);
    imp->setEnabled(false);
}

// ---- lookups ------------------------------------------------------------------

QWidget* ChannelDetailInterface::Control(const std::string& name) const {
    // An unknown name gives null. Code that uses the result at once relies on the builders having
    // added that name.
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

ZvFader* ChannelDetailInterface::Fader(const std::string& name) const {
    // Null for an unknown name and also for a control of another type.
    return dynamic_cast<ZvFader*>(Control(name));
}

// The selected channel is brought into 1..16 on every read, so the handlers can index the channel
// tables with it without a test of their own.
int ChannelDetailInterface::Channel() const { return std::clamp(app_.mixer.SelectedChannel, 1, 16); }

void ChannelDetailInterface::SetLabel(const std::string& name, const std::string& text) {
    if (auto* l = qobject_cast<QLabel*>(Control(name))) {
        const QString t = QString::fromStdString(text);
        // Called from a timer, so a text that has not changed is left alone to avoid needless
        // repainting.
        if (l->text() != t) l->setText(t);
    }
}

std::string ChannelDetailInterface::BoxText(const std::string& name) const {
    auto* e = qobject_cast<QLineEdit*>(Control(name));
    return e ? e->text().toStdString() : std::string();
}

void ChannelDetailInterface::NumberBoxChanged(const std::string& name, int lo, int hi) {
    auto* e = qobject_cast<QLineEdit*>(Control(name));
    if (!e) return;
    // The zv:: prefix is needed because the member BoxText would otherwise hide the free function
    // that brings the text into range.
    const QString t = QString::fromStdString(zv::BoxText(e->text().toStdString(), lo, hi));
    // Writing back only a text that differs keeps the cursor in place while valid digits are
    // typed, since setText moves it to the end.
    if (e->text() != t) e->setText(t);
}

// ---- pages ----------------------------------------------------------------------

PanelPage ChannelDetailInterface::PageInFront() const {
    // Stack indexes 0 to 2 become pages 1 to 3. An empty stack reports -1, which the clamp turns
    // into the first page.
    return static_cast<PanelPage>(std::clamp(host_->currentIndex(), 0, 2) + 1);
}

void ChannelDetailInterface::BringToFront(PanelPage page) {
    host_->setCurrentIndex(static_cast<int>(page) - 1);
    const int w = page == PanelPage::ChannelManager ? kGeometry.managerWidth
                  : page == PanelPage::DrumEditing  ? kGeometry.drumWidth
                                                    : kGeometry.editorWidth;
    // The pages may differ in width, so the host is told on every change of page.
    peer_.SetPanelWidth(w);
}

void ChannelDetailInterface::UserControl_FirstPage() { BringToFront(PanelPage::ChannelManager); }

void ChannelDetailInterface::CmdDrumEdit_Click() {
    BringToFront(PanelPage::DrumEditing);
    // The list may still be open over a row from an earlier visit, so it is closed before the rows
    // are shown.
    Control("DMfromSelector")->hide();
    ShowDrumEditRows();
    ScanSongDrumNotes(app_, panel_);
}

void ChannelDetailInterface::CmdGoUser_Click() {
    BringToFront(PanelPage::SoundEditor);
    SelectFirstUserProgram();
}

bool ChannelDetailInterface::Visible() const { return peer_.PanelShown(); }

void ChannelDetailInterface::SetVisible(bool shown) { peer_.ShowPanel(shown); }

// Hiding the panel makes OnHidden put the manager page in front. The page is therefore remembered
// first and set again between the hide and the show, so the user comes back to the same one.
void ChannelDetailInterface::ShowAgain() {
    const PanelPage front = PageInFront();
    SetVisible(false);
    host_->setCurrentIndex(static_cast<int>(front) - 1);
    SetVisible(true);
}

int ChannelDetailInterface::Width() const { return host_->width(); }

// The one place for input that the widgets have no signal for: visibility of the host, presses on
// labels, focus and arrow keys of the number boxes, and the test key. Returning true stops the
// event there; false lets the widget handle it as usual.
bool ChannelDetailInterface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_) {
        // Checking shown_ as well makes repeated events of the same kind harmless: OnShown and
        // OnHidden run only on a real change.
        if (event->type() == QEvent::Show && !shown_) OnShown();
        if (event->type() == QEvent::Hide && shown_) OnHidden();
        return false;
    }
    const std::string name = watched->objectName().toStdString();
    if (event->type() == QEvent::MouseButtonPress) {
        if (name == "LabelDevice") {
            LabelDevice_Click();
            return true;
        }
        if (name.rfind("DmKey(", 0) == 0) {
            // The six characters of "DmKey(" are skipped and atoi stops at the closing bracket, so
            // "DmKey(3)" gives row 3.
            DmKey_Click(std::atoi(name.c_str() + 6));
            return true;
        }
    }
    if (name == "E_PC" || name == "E_MSB" || name == "E_LSB") {
        // Tells the rest of the program that digits are being typed into the program boxes, for as
        // long as one of the three has the focus.
        if (event->type() == QEvent::FocusIn) app_.mixer.ChannelTextHasFocus = true;
        if (event->type() == QEvent::FocusOut) app_.mixer.ChannelTextHasFocus = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const char* to = nullptr;
            // Left and Right walk along PC, MSB and LSB. At either end there is no neighbour, so
            // the key goes on to the box and moves its cursor.
            if (key == Qt::Key_Right) to = name == "E_PC" ? "E_MSB" : name == "E_MSB" ? "E_LSB" : nullptr;
            if (key == Qt::Key_Left) to = name == "E_LSB" ? "E_MSB" : name == "E_MSB" ? "E_PC" : nullptr;
            if (to) {
                Control(to)->setFocus();
                return true;
            }
        }
    }
    if (event->type() == QEvent::FocusIn) {
        // Selects up to three characters, which is the whole of a number box, so typing replaces
        // the old value.
        if (auto* e = qobject_cast<QLineEdit*>(watched)) e->setSelection(0, 3);
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // The panel's keys are the sound editor page's (its test note).
        auto* editorBox = qobject_cast<QLineEdit*>(watched);
        if (watched == pages_[2] || (editorBox && pages_[2]->isAncestorOf(editorBox))) {
            auto* k = static_cast<QKeyEvent*>(event);
            // A held key repeats press and release events; dropping them keeps one long press from
            // restarting or ending the test note.
            if (k->isAutoRepeat()) return false;
            const int key = k->key() == Qt::Key_Control ? kKeyCtrl : k->key();
            if (event->type() == QEvent::KeyPress)
                Panel_KeyDown(key);
            else
                Panel_KeyUp(key);
        }
    }
    return false;
}

void ChannelDetailInterface::OnShown() {
    shown_ = true;
    // Set before the refresh, so code called from UserControl_Show already finds the panel marked
    // as visible.
    app_.mixer.ChannelDetailVisible = true;
    UserControl_Show();
}

void ChannelDetailInterface::OnHidden() {
    shown_ = false;
    // Cleared before the lyric lines and the layout are redone, so both run with the panel marked
    // as closed.
    app_.mixer.ChannelDetailVisible = false;
    ResetLyricLines(app_);
    // The manager page back in front; the width stays until a page member sets it.
    host_->setCurrentIndex(0);
    LayoutMainPanels(app_);
}

void ChannelDetailInterface::UserControl_Show() {
    const SequencerState& s = app_.seq;
    const int c = Channel();
    if (auto* cmb = qobject_cast<QComboBox*>(Control("cmbCh"))) {
        // Keeps the list silent while it is set to the current channel.
        const QSignalBlocker quiet(cmb);
        cmb->setCurrentIndex(c - 1);
    }
    SetLabel("LabelTipo", KindLabel(c, s.ChProgram[c]));
    const int p = s.ChProgram[c];
    SetLabel("lblPc", ProgramLabel(p, s.ChBankMsb[c], s.ChBankLsb[c], app_.core.opt.PCfrom1));
    // A program of 255 or more leaves the last name standing. The name comes from the strip's
    // cell, so both places show the same text.
    if (p < 255) SetLabel("LabelInstrName", peer_.InstrumentCellText(c));
    SetFamilyCaptions(c == 10 ? 1 : 0);
    // Reverb and chorus are hidden only when all three hold: channel 10, the built-in synth in
    // use, and a drum effect mode other than 0.
    const bool effectsHidden = c == 10 && s.settings.UseZseSynth && s.settings.DrumEffectMode != 0;
    Control("SliderRevCh")->setVisible(!effectsHidden);
    Control("SliderChoCh")->setVisible(!effectsHidden);
    Fader("SliderChVol")->SetPosition(s.ChUserVolume[c]);
    // Open program boxes would still hold the numbers of the channel shown before, so they are
    // closed.
    Control("FrameBank")->hide();
    // Comes after LabelTipo was set above, because it may replace that text with a more exact one.
    RefreshDeviceAndSoundKind();
    LayoutMainPanels(app_);
}

void ChannelDetailInterface::SetFamilyCaptions(int kind) {
    // Tested first because the caption is used below without checking that there is one.
    if (kind != 0 && kind != 1) return;
    for (int f = 0; f < kFamilyButtons; ++f) {
        auto* b = qobject_cast<vbkFlat*>(Control(Arr("Family", f)));
        b->SetCaption(QString::fromStdString(*FamilyCaption(kind, f)));
        if (f >= 16) b->setEnabled(true);
    }
    for (int i = 0; i < 12; ++i)
        qobject_cast<vbkFlat*>(Control(Arr("EditFam", i)))->SetCaption(QString("USER %1").arg(i + 1));
}

// Asks once what the channel's device can do and then shows or hides the sliders in three groups,
// each slider with its caption, so that no label is left beside a missing control.
void ChannelDetailInterface::RefreshDeviceAndSoundKind() {
    const SoundKindView v = DeviceAndSoundKind(app_, Channel());
    SetLabel("LabelDevice", v.deviceText);
    Control("LabelDevice")->setEnabled(v.deviceEnabled);
    for (const char* n : {"SliderVibCh", "SliderVibRCh"}) {
        Control(n)->setVisible(v.modShown);
        Control(std::string("Label") + n)->setVisible(v.modShown);
    }
    Control("SliderVibDCh")->setVisible(v.dynShown);
    Control("LabelSliderVibDCh")->setVisible(v.dynShown);
    for (const char* n : {"SliderCffCh", "SliderResCh", "SliderAtkCh", "SliderRelCh", "SliderDecCh"}) {
        Control(n)->setVisible(v.envelopeShown);
        Control(std::string("Label") + n)->setVisible(v.envelopeShown);
    }
    if (v.kind) SetLabel("LabelTipo", *v.kind);
}

void ChannelDetailInterface::RefreshSliders() {
    const SequencerState& s = app_.seq;
    const int c = Channel();
    for (int k = 0; k < kChannelSliderCount; ++k) {
        const auto sl = static_cast<ChannelSlider>(k);
        ZvFader* f = Fader(SliderSpec(sl).name);
        const int v = ChannelSliderPosition(app_, c, sl);
        // A value the slider cannot show leaves it where it is.
        if (v >= f->minimum() && v <= f->maximum()) f->SetPosition(v);
    }
    SetLabel("LabelVOLUME", std::to_string(Fader("SliderChVol")->value()) + "%");
    // Pan is shown relative to the centre: 64 reads 0, 0 reads -64 and 127 reads 63.
    SetLabel("LabelPAN", std::to_string(s.ChPan[c] - 64));
    SetLabel("LabelREVERB", std::to_string(Fader("SliderRevCh")->value()));
    SetLabel("LabelCHORUS", std::to_string(Fader("SliderChoCh")->value()));
    SetLabel("LabelKey", std::to_string(Fader("SliderKeyCH")->value()));
}

void ChannelDetailInterface::CheckTimer_Tick() {
    const SequencerState& s = app_.seq;
    const int c = Channel();
    if (Visible()) {
        // The panel does not stay open without the mixer; the hide event then does the rest of the
        // closing.
        if (!peer_.MixerShown()) SetVisible(false);
        auto* on = dynamic_cast<ZvCheckButton*>(Control("Activer"));
        // The button means "on", the reverse of the mute flag: -1 gives the value 0 and text 151,
        // anything else 1 and text 150.
        on->SetValue(s.ChMute[c] == -1 ? 0 : 1);
        on->SetCaption(QString::fromStdString(Ui(app_.core.lang, on->Value() == 1 ? 150 : 151)));
        RefreshSliders();
        dynamic_cast<ZvCheckButton*>(Control("CheckNoTranspose"))->SetValue(s.ChNoTranspose[c] == -1 ? 1 : 0);
    }
    SetLabel("LabelChan", "");
    // This part runs while the panel is hidden too, so the right family is already lit when it
    // opens.
    const int lit = HighlightedFamily(s.ChProgram[c]);
    for (int f = 0; f < kFamilyButtons; ++f) {
        auto* b = qobject_cast<vbkFlat*>(Control(Arr("Family", f)));
        const QColor want = f == lit ? QColor(255, 255, 255) : FamilyNormal();
        // The background colour serves as the record of what was last drawn, so a button is
        // repainted only when its state changes.
        if (b->BackColor != want) {
            b->BackColor = want;
            b->ForeColor = f == lit ? QColor(0, 0, 0) : QColor(230, 230, 230);
            b->update();
        }
    }
}

// ---- channel manager ---------------------------------------------------------------

void ChannelDetailInterface::cmbCh_Click(int index) {
    app_.mixer.SelectedChannel = std::clamp(index + 1, 1, 16);
    UserControl_Show();
}

void ChannelDetailInterface::CmdClose_Click() {
    SetVisible(false);
    peer_.FocusKeySink();
}

void ChannelDetailInterface::Activer_MouseDown() {
    // Changes only the channel. The button does not toggle itself, so its new look comes with the
    // next CheckTimer_Tick.
    ToggleChannelOn(app_, Channel());
}

void ChannelDetailInterface::CheckNoTranspose_MouseDown() { ToggleNoTranspose(app_, Channel()); }

void ChannelDetailInterface::CmdSolo_Click() {
    SoloButton(app_, panel_, Channel());
    Control("SliderChVol")->setFocus();
}

void ChannelDetailInterface::cmdRestore_Click() {
    RestoreChannel(app_, Channel());
    UserControl_Show();
}

void ChannelDetailInterface::Slider_Value(ChannelSlider slider, int value) {
    ChannelSliderValue(app_, Channel(), slider, value);
}

void ChannelDetailInterface::Slider_Reset(ChannelSlider slider) {
    const std::optional<int> v = ChannelSliderResetValue(app_, slider);
    // A slider without a reset value stays as it is.
    if (!v) return;
    Fader(SliderSpec(slider).name)->SetPosition(*v);
    // The value is applied here explicitly, after the fader has been moved, as if the user had set
    // it.
    Slider_Value(slider, *v);
}

void ChannelDetailInterface::Family_Press(int f) {
    if (f < 0 || f >= kFamilyButtons) return;
    // Read once before the menu opens, so the captions and the labels afterwards belong to the
    // same channel even if the selection changes meanwhile.
    const int c = Channel();
    const auto captions = FamilyMenuCaptions(app_, c, f, InstrumentNames(), DrumKitNames());
    // The eight entries of the sound menu are shared by all families, so they must be filled for
    // this family before the menu opens.
    for (int k = 0; k < 8; ++k)
        app_.shell.menuItems[Arr("BankSound", k)].caption = QString::fromStdString(captions[static_cast<std::size_t>(k)])
                                                               .trimmed()
                                                               .toStdString();
    QWidget* b = Control(Arr("Family", f));
    // The menu wants window coordinates, so the button's corner is converted; the menu opens 12
    // pixels below the button's top.
    const QPoint at = b->mapTo(b->window(), QPoint(0, 0));
    const std::string chosen = peer_.PopUp("PopSuoni", at.x(), at.y() + 12);
    // An empty answer means nothing was chosen. The labels are refreshed either way.
    if (!chosen.empty()) app_.shell.commands.RunItem(chosen);
    const SequencerState& s = app_.seq;
    SetLabel("lblPc", ProgramLabelAfterChoice(s.ChProgram[c], s.ChBankMsb[c], s.ChBankLsb[c], app_.core.opt.PCfrom1));
    SetLabel("LabelInstrName", QString::fromStdString(AfterFamilyMenu(app_, c, InstrumentNames(), DrumKitNames()))
                                   .trimmed()
                                   .toStdString());
    RefreshDeviceAndSoundKind();
    Control("FrameBank")->hide();
    // Focus moves to the volume slider only if it can be seen.
    if (QWidget* vol = Control("SliderChVol"); vol->isVisible()) vol->setFocus();
}

void ChannelDetailInterface::EditPc_Click() {
    const SequencerState& s = app_.seq;
    const int c = Channel();
    const bool from1 = app_.core.opt.PCfrom1;
    // Program 0 is shown as 1 when programs count from 1. Here load() gives both branches the type
    // int.
    const int p = from1 ? s.ChProgram[c] + 1 : s.ChProgram[c].load();
    qobject_cast<QLineEdit*>(Control("E_PC"))
        ->setText(QString::fromStdString(zv::BoxText(std::to_string(p), ProgramBoxLow(from1), ProgramBoxHigh(from1))));
    qobject_cast<QLineEdit*>(Control("E_MSB"))->setText(QString::number(s.ChBankMsb[c]));
    qobject_cast<QLineEdit*>(Control("E_LSB"))->setText(QString::number(s.ChBankLsb[c]));
    Control("FrameBank")->show();
    Control("E_PC")->setFocus();
}

void ChannelDetailInterface::CmdOK_Click() {
    // The boxes are handed over as typed; ApplyProgramBox returns the text for the label. The
    // frame closes whatever they held.
    SetLabel("lblPc", ApplyProgramBox(app_, Channel(), {BoxText("E_PC"), BoxText("E_MSB"), BoxText("E_LSB")}));
    Control("FrameBank")->hide();
}

void ChannelDetailInterface::Discard_Click() { Control("FrameBank")->hide(); }

void ChannelDetailInterface::PCTEST_MouseDown() {
    ProgramBoxTestDown(app_, Channel(), {BoxText("E_PC"), BoxText("E_MSB"), BoxText("E_LSB")});
}

void ChannelDetailInterface::PCTEST_MouseUp() { ProgramBoxTestUp(app_, Channel()); }

void ChannelDetailInterface::LabelDevice_Click() {
    // The press comes through eventFilter and not from a button, so the enabled state is tested
    // here.
    if (!Control("LabelDevice")->isEnabled()) return;
    const std::string chosen = peer_.PopUpAtCursor("popDevice");
    if (!chosen.empty()) app_.shell.commands.RunItem(chosen);
    // Read again after the command has run, so the label shows the device now in force.
    SetLabel("LabelDevice", DeviceLabelText(app_, Channel()));
}

// ---- drum editing ----------------------------------------------------------------------

void ChannelDetailInterface::ShowDrumEditRows() {
    const auto& e = app_.songset.DrumEdits;
    // Rows count from 1, and entry 0 of DrumEdits is not used here.
    for (int i = 1; i <= 8; ++i) {
        const DrumEditEntry& r = e[static_cast<std::size_t>(i)];
        if (auto* to = qobject_cast<QComboBox*>(Control(Arr("DMkeyTo", i)))) {
            const QSignalBlocker quiet(to);
            // A replacement above 127 is no note, so the list stays where it is. A source note
            // above 127 shows as "-".
            if (r.Replacement <= 127) to->setCurrentIndex(r.Replacement);
        }
        SetLabel(Arr("DmKey", i),
                 r.Note <= 127 ? QString::fromStdString(app_.songset.DrumNoteNames[r.Note]).trimmed().toStdString() : "-");
    }
}

void ChannelDetailInterface::DmKey_Click(int row) {
    if (row < 1 || row > 8) return;
    auto& panel = panel_;
    // Remembered because the list's handler receives only a note and not the row it was opened
    // for.
    panel.DrumPickRow = row;
    auto* sel = qobject_cast<QComboBox*>(Control("DMfromSelector"));
    QWidget* key = Control(Arr("DmKey", row));
    sel->move(key->pos());
    const int note = app_.songset.DrumEdits[static_cast<std::size_t>(row)].Note;
    // Compared before the list is moved. With the list on 36 and the row on 38 this is true, and
    // note 38 is then chosen for the row.
    const bool changed = sel->currentIndex() != note;
    {
        const QSignalBlocker quiet(sel);
        if (note <= 127) sel->setCurrentIndex(note);
    }
    // A selection that moved counts as a choice of that note: the row
    // becomes neutral at once.
    if (changed && note <= 127) DMfromSelector_Click(note);
    // Must follow the call above, which hides the list; in the other order the list would vanish
    // as soon as it opened.
    sel->show();
    sel->raise();
}

void ChannelDetailInterface::DMfromSelector_Click(int note) {
    Control("DMfromSelector")->hide();
    // The page in front is passed on, and the rows are redrawn only if the drum page is the one
    // showing.
    ChooseDrumSource(app_, panel_, note, PageInFront());
    if (IsPageInFront(PanelPage::DrumEditing)) ShowDrumEditRows();
}

void ChannelDetailInterface::DMkeyTo_Click(int row, int note) {
    ChooseDrumReplacement(app_, row, note, PageInFront());
    if (IsPageInFront(PanelPage::DrumEditing)) ShowDrumEditRows();
}

// Stores the level at once for every move of the fader and shows it as a tooltip, for example "120
// %".
void ChannelDetailInterface::DMdyn_Value(int row, int value) {
    if (row < 1 || row > 8) return;
    Control(Arr("DMdyn", row))->setToolTip(QString("%1 %").arg(value));
    SetDrumLevel(app_, row, value);
    ShowDrumEditRows();
}

void ChannelDetailInterface::DMdyn_Reset(int row) {
    if (row < 1 || row > 8) return;
    Fader(Arr("DMdyn", row))->SetPosition(100);
    DMdyn_Value(row, 100);
    if (IsPageInFront(PanelPage::DrumEditing)) {
        // Done only with the drum page in front; on another page the reset still stores 100 for
        // the row.
        ApplyDrumRows(app_);
        ShowDrumEditRows();
    }
}

void ChannelDetailInterface::PrWOld_Click(int row) { PreviewDrumNote(app_, row, false); }

void ChannelDetailInterface::PrWNew_Click(int row) { PreviewDrumNote(app_, row, true); }

void ChannelDetailInterface::ResetNote_Click() {
    ResetDrumRows(app_, panel_);
    ShowDrumEditRows();
    Control("DMdyn(1)")->setFocus();
}

void ChannelDetailInterface::DrawDrumView() {
    // Assigned in place, because the view widget holds a reference to this member.
    drumView_ = DrumViewItems(app_, panel_);
    const int width = DrumViewContentWidth(drumView_);
    if (drumViewWidget_->width() != width) {
        drumViewWidget_->resize(width, kDrumViewHeight);
        // The scroll bar's height is added only when the names are wider than the window, so the
        // visible rows keep their full height.
        const int bar = width > kDrumViewWidth ? drumViewScroll_->horizontalScrollBar()->sizeHint().height() : 0;
        drumViewScroll_->resize(kDrumViewWidth, kDrumViewHeight + bar);
    }
    drumViewWidget_->update();
}

void ChannelDetailInterface::CheckTimer2_Tick() {
    // A false result means there is nothing to draw this time, and the faders and the view keep
    // their state.
    if (!DrumPageTick(app_, panel_, PageInFront())) return;
    const auto& e = app_.songset.DrumEdits;
    for (int i = 1; i <= 8; ++i) Fader(Arr("DMdyn", i))->SetPosition(e[static_cast<std::size_t>(i)].Level);
    DrawDrumView();
}

// ---- sound editor -----------------------------------------------------------------------

SoundEditorFields ChannelDetailInterface::EditorFields() const {
    SoundEditorFields f;
    f.name = BoxText("TextName");
    f.program = BoxText("TEXTPCG");
    f.msb = BoxText("TEXTMSB");
    f.lsb = BoxText("TEXTLSB");
    for (int k = 0; k < 8; ++k) f.sound[static_cast<std::size_t>(k)] = Fader("Slider" + std::to_string(6 + k))->value();
    return f;
}

void ChannelDetailInterface::SelectUserBank(int bankIndex) {
    const int i = std::clamp(bankIndex, 0, 11);
    const auto captions = UserBankCaptions(InstrumentNames(), i);
    for (int j = 0; j < 8; ++j)
        qobject_cast<vbkFlat*>(Control(Arr("USERPROG", j)))
            ->SetCaption(QString::fromStdString(captions[static_cast<std::size_t>(j)]));
    auto& panel = panel_;
    // Must be set before USERPROG_Click, which works out the record from the bank and the slot.
    panel.UserBank = i + 1;
    // Keeps the slot when the bank changes: slot 3 in one bank leads to slot 3 in the next. A slot
    // of 0, none chosen yet, becomes the first.
    USERPROG_Click(std::max(panel.UserSlot, 1) - 1);
    for (int k = 0; k < 12; ++k) {
        auto* b = qobject_cast<vbkFlat*>(Control(Arr("EditFam", k)));
        b->BackColor = k == i ? QColor(0xFB, 0xFB, 0xFB) : FamilyNormal();
        b->ForeColor = k == i ? QColor(0, 0, 0) : QColor(230, 230, 230);
        b->update();
    }
}

void ChannelDetailInterface::SelectFirstUserProgram() {
    // Set first, so that SelectUserBank does not go to the slot left from an earlier visit.
    panel_.UserSlot = 1;
    SelectUserBank(0);
    USERPROG_Click(0);
}

void ChannelDetailInterface::USERPROG_Click(int index) {
    const int i = std::clamp(index, 0, 7);
    auto& panel = panel_;
    panel.UserSlot = i + 1;
    for (int k = 0; k < 8; ++k) {
        auto* b = qobject_cast<vbkFlat*>(Control(Arr("USERPROG", k)));
        b->BackColor = k == i ? QColor(0xFB, 0xFB, 0xFB) : FamilyNormal();
        b->ForeColor = k == i ? QColor(0, 0, 0) : QColor(230, 230, 230);
        b->update();
    }
    // Loads the stored record into the page, so edits that were not saved are replaced.
    ShowUserProgram(UserRecordNumber(panel.UserBank, panel.UserSlot));
}

void ChannelDetailInterface::EditFam_Click(int bankIndex) { SelectUserBank(bankIndex); }

void ChannelDetailInterface::ShowUserProgram(int record) {
    const SoundEditorFields f = UserProgramFields(panel_, record);
    // Filled with setText, which sends no textEdited, so the values appear as stored and do not
    // pass through NumberBoxChanged.
    qobject_cast<QLineEdit*>(Control("TextName"))->setText(QString::fromStdString(f.name));
    qobject_cast<QLineEdit*>(Control("TEXTPCG"))->setText(QString::fromStdString(f.program));
    qobject_cast<QLineEdit*>(Control("TEXTMSB"))->setText(QString::fromStdString(f.msb));
    qobject_cast<QLineEdit*>(Control("TEXTLSB"))->setText(QString::fromStdString(f.lsb));
    for (int k = 0; k < 8; ++k) Fader("Slider" + std::to_string(6 + k))->SetPosition(f.sound[static_cast<std::size_t>(k)]);
}

void ChannelDetailInterface::CmdSaveSound_Click() {
    auto& panel = panel_;
    // If the record could not be stored, the page is left alone and the typed values stay.
    if (!StoreUserProgramRecord(panel, EditorFields())) return;
    // Selecting the bank again refreshes the eight captions and reloads the record, so the page
    // shows what was really stored, such as the cut or padded name. The bank counts from 1, the
    // argument from 0.
    SelectUserBank(panel.UserBank - 1);
}

void ChannelDetailInterface::SoundSlider_Reset(int k) {
    if (ZvFader* f = Fader("Slider" + std::to_string(6 + k))) f->SetPosition(64);
}

void ChannelDetailInterface::PictureTest_MouseDown(int x, int y) {
    // The fields are collected at every press, so the note is heard with the edits on the page
    // before they are saved.
    TestFieldDown(app_, panel_, EditorFields(), x, y);
}

// The false keeps a held Ctrl key from starting its test note again; only a key release allows
// that.
void ChannelDetailInterface::PictureTest_MouseUp() { TestNoteOff(app_, panel_, false); }

void ChannelDetailInterface::Panel_KeyDown(int key) {
    if (key == kKeyCtrl)
        TestKeyDown(app_, panel_, EditorFields(), IsPageInFront(PanelPage::SoundEditor));
}

// The release of any key ends the test note, not just that of Ctrl, so the key number is not
// looked at.
void ChannelDetailInterface::Panel_KeyUp(int /*key*/) { TestNoteOff(app_, panel_, true); }

}  // namespace zv::mixer
