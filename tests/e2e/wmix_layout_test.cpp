// How the mixer's windows read in the running program at the three window
// sizes a performer uses: the strip and master section, the bottom frame's
// mixer buttons, the channel detail panel's three pages and the master
// transpose panel. Every visible control lies inside its window and its
// parents, nothing else covers it, its caption shows whole at its font, and
// its text stands out from its face. Grabs go to the build's artifacts/.

#include "tests/e2e/harness.h"

#include "shell/ui/mainw.h"
#include "tests/support/contrast.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wmix_layout {

struct WindowSize {
    int width, height;
};
constexpr WindowSize kSizes[] = {{1024, 600}, {1280, 800}, {1920, 1080}};

std::string Name(QWidget* w) { return w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString(); }

QRect OnWindow(QWidget* w, QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// The text a control shows and the room its face leaves for it.
struct Caption {
    QString text;
    QRect room;  // in the control's own pixels
};

Caption CaptionOf(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->wordWrap() || l->text().isEmpty()) return {};
        return {l->text(), l->contentsRect()};
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return {};
        // The program's flat buttons keep 4 pixels at each side and 2 above
        // and below.
        return {b->text(), b->rect().adjusted(4, 2, -4, -2)};
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->currentText().isEmpty()) return {};
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        return {c->currentText(), field};
    }
    return {};
}

bool IsControl(QWidget* w) {
    if (qobject_cast<QScrollBar*>(w)) return false;
    // The parts a list or a box makes for itself.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractItemView*>(p) || qobject_cast<QLineEdit*>(p))
            return false;
    return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSlider*>(w) || qobject_cast<QLineEdit*>(w);
}

// The contrast of a small caption against its face (the control's most
// common colour): that of its most distant pixel inside the control's
// border. The mixer's captions are a few pixels high, and their smoothed
// strokes (a hyphen is three pixels) leave too few pixels of the exact
// text colour for test::TextContrast's count; a rendered control has no
// stray pixels, so one pixel of the text's colour is the text.
double SmallTextContrast(const QImage& grab, const QRect& r) {
    std::map<QRgb, int> count;
    const QRect in = r.adjusted(1, 1, -1, -1) & grab.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) ++count[grab.pixel(x, y) & 0xffffff];
    QRgb face = 0;
    int best = -1;
    for (const auto& [rgb, n] : count)
        if (n > best) best = n, face = rgb;
    double most = 1.0;
    for (const auto& [rgb, n] : count) most = std::max(most, test::Contrast(QColor(face), QColor(rgb)));
    return most;
}

// What is wrong with the visible controls of `root` (itself among them) on
// the window, whose grab is `grab`.
std::vector<std::string> Faults(QWidget* window, QWidget* root, const QImage& grab) {
    std::vector<std::string> out;
    std::vector<QWidget*> all{root};
    for (QWidget* w : root->findChildren<QWidget*>()) all.push_back(w);
    for (QWidget* w : all) {
        if (!w->isVisible() || !IsControl(w) || w->width() <= 0 || w->height() <= 0) continue;
        const std::string n = Name(w);
        const QRect r = OnWindow(w, window);
        if (!window->rect().contains(r)) out.push_back(n + " lies outside the window");
        for (QWidget* c = w; c != window && c->parentWidget(); c = c->parentWidget())
            if (!c->parentWidget()->rect().contains(c->geometry())) {
                out.push_back(n + " is cut by " + Name(c->parentWidget()));
                break;
            }
        // Nothing else is on top of it: the window finds the control (or a
        // part of it) at its corners and its middle.
        const QRect in = r.adjusted(2, 2, -3, -3);
        for (const QPoint p : {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight(), in.center()}) {
            QWidget* at = window->childAt(p);
            if (at != w && !w->isAncestorOf(at)) {
                out.push_back(n + " is covered by " + (at ? Name(at) : std::string("nothing")));
                break;
            }
        }
        const Caption cap = CaptionOf(w);
        if (cap.text.isEmpty()) continue;
        const QFontMetrics fm(w->font());
        const int width = fm.horizontalAdvance(cap.text);
        if (width > cap.room.width())
            out.push_back(n + " cuts \"" + cap.text.toStdString() + "\" (" + std::to_string(width) + " px in " +
                          std::to_string(cap.room.width()) + ")");
        if (fm.ascent() + fm.descent() > cap.room.height() + 2)
            out.push_back(n + " is too low for its font (" + std::to_string(fm.ascent() + fm.descent()) + " px in " +
                          std::to_string(cap.room.height()) + ")");
        // A disabled control may read dimmer: it offers nothing to do.
        const double contrast = SmallTextContrast(grab, r);
        if (w->isEnabled() && contrast < 4.5)
            out.push_back(n + " \"" + cap.text.toStdString() + "\" has contrast " + std::to_string(contrast));
    }
    return out;
}

void ExpectNoFaults(const std::vector<std::string>& faults, const std::string& where) {
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << where << ":" << all;
}

HarnessOptions Sized(const WindowSize& s) {
    HarnessOptions o;
    o.options = [](Settings& opt) { opt.WindowMode = 1; };  // a window that takes any size
    o.width = s.width;
    o.height = s.height;
    return o;
}

std::string SizeName(const WindowSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// The mixer shown by its button, with a song's names in the cells: the
// strip, the master section and the bottom frame's buttons read whole.
TEST(MixerLayout, TheStripAndMasterSectionReadWholeAtEverySize) {
    for (const WindowSize& s : kSizes) {
        SCOPED_TRACE(SizeName(s));
        Harness h(Sized(s));
        ASSERT_EQ(h.mainw().size(), QSize(s.width, s.height));
        App& app = h.app();
        // Long instrument names, as a song's programs give them.
        for (int ch = 1; ch <= 16; ++ch) app.seq.ChProgram[ch] = ch == 10 ? 48 : 48 + ch;
        h.Click("CheckMixer");
        ASSERT_TRUE(h.Control("FrameMixer")->isVisible());
        h.RunFor(500);  // the display tick draws the cells
        QWidget& w = h.mainw();
        const QImage grab = h.Grab();
        SaveArtifact(grab, "MixerLayout_" + SizeName(s));
        ExpectNoFaults(Faults(&w, h.Control("FrameMixer"), grab), "mixer frame");
        for (const char* n : {"CheckMixer", "vbkMic2", "openList", "cmdRicerca"})
            ExpectNoFaults(Faults(&w, h.Control(n), grab), n);
        for (int ch = 1; ch <= 16; ++ch) {
            EXPECT_TRUE(h.Control("LabelEtCh(" + std::to_string(ch - 1) + ")")->isVisible()) << ch;
            EXPECT_TRUE(h.Control("DevOut(" + std::to_string(ch) + ")")->isVisible()) << ch;
        }
    }
}

// The channel detail panel's pages, each opened from the strip's channel
// menu as the performer opens it.
TEST(MixerLayout, TheChannelPanelsPagesReadWholeAtEverySize) {
    const struct {
        const char* item;
        const char* page;
    } pages[] = {{"PopDettagli", "Frame1"}, {"PopDrmEdit", "Frame2"}, {"popSuondEdit", "Frame3"}};
    for (const WindowSize& s : kSizes) {
        SCOPED_TRACE(SizeName(s));
        Harness h(Sized(s));
        h.Click("CheckMixer");
        for (const auto& p : pages) {
            SCOPED_TRACE(p.page);
            QWidget* place = h.Control("ChannelDetailInterface");
            if (place->isVisible()) {
                // Back to the first page and closed, as its buttons do.
                for (const char* back : {"cmdDrumEdit", "CmdPrev"})
                    if (QWidget* b = place->findChild<QWidget*>(back); b && b->isVisible()) h.ClickWidget(b);
                h.ClickWidget(place->findChild<QWidget*>("CmdClose"));
            }
            auto choice = h.ChooseInNextMenu(p.item);
            h.ClickWidget(h.Control("PCNG(10)"));
            h.RunFor(300);
            ASSERT_TRUE(choice->enabled);
            QWidget* page = place->findChild<QWidget*>(p.page);
            ASSERT_TRUE(page && page->isVisible());
            const QImage grab = h.Grab();
            SaveArtifact(grab, std::string("ChannelPanel_") + p.page + "_" + SizeName(s));
            ExpectNoFaults(Faults(&h.mainw(), page, grab), p.page);
        }
    }
}

TEST(MixerLayout, TheMasterTransposePanelReadsWholeAtEverySize) {
    for (const WindowSize& s : kSizes) {
        SCOPED_TRACE(SizeName(s));
        Harness h(Sized(s));
        auto choice = h.ChooseInNextMenu("PopMasterTone");
        h.Click("Label7");
        ASSERT_TRUE(choice->enabled);
        QWidget* place = h.Control("ExtendedIntf1");
        ASSERT_TRUE(place->isVisible());
        const QImage grab = h.Grab();
        SaveArtifact(grab, "MasterTranspose_" + SizeName(s));
        ExpectNoFaults(Faults(&h.mainw(), place, grab), "master transpose panel");
        for (const char* n : {"Frame1Caption", "LabelKey1", "labelTonalita"}) {
            QWidget* l = place->findChild<QWidget*>(n);
            ASSERT_NE(l, nullptr) << n;
            EXPECT_GE(SmallTextContrast(grab, OnWindow(l, &h.mainw())), 4.5) << n;
        }
    }
}

}  // namespace wmix_layout
}  // namespace zv::e2e
