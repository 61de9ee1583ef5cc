#include "tests/e2e/layout/layout_walk.h"

#include "tests/support/contrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <sstream>

namespace zv::e2e::layout {

namespace {

std::string Str(const QRect& r) {
    std::ostringstream o;
    o << r.width() << "x" << r.height() << " at " << r.x() << "," << r.y();
    return o.str();
}

std::string Str(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// Widgets whose insides are Qt's own parts (cells, arrows, the edit line):
// the walk checks the widget, not what it is made of.
bool Opaque(const QWidget* w) {
    if (qobject_cast<const QScrollArea*>(w)) return false;
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

bool Interactive(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w);
}

bool HasCaption(const QWidget* w);

// A widget others may sit on: neither a control nor a caption.
bool Backdrop(const QWidget* w) { return !Interactive(w) && !HasCaption(w); }

// A see-through label with no text and no picture: nothing of it shows.
bool PaintsNothing(const QWidget* w) {
    auto* l = qobject_cast<const QLabel*>(w);
    return l && l->text().isEmpty() && l->pixmap().isNull() && !l->movie() && !l->autoFillBackground() &&
           l->styleSheet().isEmpty() && l->frameShape() == QFrame::NoFrame && l->children().isEmpty();
}

std::vector<QWidget*> ShownChildren(const QWidget* parent) {
    std::vector<QWidget*> out;
    for (QObject* o : parent->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || !c->isVisible()) continue;
        if (c->objectName().startsWith(QLatin1String("qt_scrollarea"))) continue;
        out.push_back(c);
    }
    return out;
}

QRect InWindow(const QWidget* w, const QWidget* window, const QRect& local) {
    return QRect(w->mapTo(window, local.topLeft()), local.size());
}

// What a caption needs and where it is drawn, for the widgets that show one.
struct Caption {
    QString text;
    QRect room;      // where the widget draws it, in its own pixels
    QRect drawn;     // the pixels the text takes there
    QSize need;      // what the text needs at the widget's font
};

bool CaptionOf(const QWidget* w, Caption& c) {
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (!l->pixmap().isNull() || l->text().isEmpty()) return false;
        QString text = l->text();
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            QTextDocument doc;
            doc.setHtml(text);
            text = doc.toPlainText();
        }
        if (text.trimmed().isEmpty()) return false;
        const int m = l->margin();
        c.text = text;
        c.room = l->contentsRect().adjusted(m, m, -m, -m);
        const int flags = static_cast<int>(l->alignment()) | Qt::TextExpandTabs | (l->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect need = fm.boundingRect(c.room, flags, text);
        c.need = need.size();
        c.drawn = need & c.room;
        return true;
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return false;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        QRect room = b->rect().adjusted(2, 2, -2, -2);
        if (qobject_cast<const QCheckBox*>(b)) room = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
        else if (qobject_cast<const QRadioButton*>(b))
            room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
        else if (auto* p = qobject_cast<const QPushButton*>(b)) {
            if (p->isFlat()) opt.features |= QStyleOptionButton::Flat;
            room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        }
        if (!b->icon().isNull()) room.setLeft(room.left() + b->iconSize().width() + 4);
        c.text = b->text();
        c.room = room;
        c.need = fm.size(Qt::TextShowMnemonic, c.text);
        // Buttons centre their caption; check boxes draw it from the left.
        const bool left = qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b);
        c.drawn = QStyle::alignedRect(b->layoutDirection(), left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter,
                                      c.need, room) &
                  room;
        return true;
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        if (g->title().isEmpty()) return false;
        c.text = g->title();
        c.need = fm.size(Qt::TextShowMnemonic, c.text);
        c.room = QRect(0, 0, g->width() - 16, fm.height() + 2);
        c.drawn = QRect(8, 0, c.need.width(), c.need.height()) & g->rect();
        return true;
    }
    return false;
}

bool HasCaption(const QWidget* w) {
    Caption c;
    return CaptionOf(w, c);
}

class Walker {
public:
    Walker(QWidget* window, std::string name)
        : window_(window), name_(std::move(name)), visible_(VisibleArea(window)),
          grab_(window->grab().toImage().convertToFormat(QImage::Format_RGB32)) {}

    std::vector<Fault> Run() {
        if (QScreen* s = window_->screen()) {
            const QRect screen = s->geometry();
            const QRect frame = window_->frameGeometry();
            if (!screen.contains(frame)) {
                Add(window_, kInside, "the window's frame " + Str(frame) + " lies past the screen " + Str(screen));
                // One fault for the cause: the widgets are then checked
                // against their parents only.
                visible_ = window_->rect();
            }
        }
        Children(window_, false);
        return std::move(faults_);
    }

private:
    void Add(const QWidget* w, const char* check, const std::string& detail) {
        faults_.push_back({name_, WidgetName(w), check, detail});
    }

    void Children(QWidget* parent, bool scrolled) {
        const std::vector<QWidget*> kids = ShownChildren(parent);
        for (size_t i = 0; i < kids.size(); ++i) {
            QWidget* w = kids[i];
            Inside(w, parent, scrolled);
            // Children later in the list are drawn above the earlier ones.
            for (size_t j = i + 1; j < kids.size(); ++j) {
                const QRect over = w->geometry() & kids[j]->geometry();
                // A control placed wholly on a picture or a plain panel (the
                // logo on the stage, a button on the bar's picture) sits on
                // it by design; on a control or a caption it hides part of it.
                if (w->geometry().contains(kids[j]->geometry()) && Backdrop(w)) continue;
                if (PaintsNothing(kids[j])) continue;
                if (over.width() > 0 && over.height() > 0) {
                    Add(w, kCovered, "under " + WidgetName(kids[j]) + " over " + Str(over));
                    break;
                }
            }
            Text(w);
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                if (QWidget* content = area->widget(); content && content->isVisible()) Children(content, true);
                continue;
            }
            if (!Opaque(w)) Children(w, scrolled);
        }
    }

    void Inside(QWidget* w, QWidget* parent, bool scrolled) {
        const QRect g = w->geometry();
        if (!parent->rect().contains(g)) {
            Add(w, kInside, Str(g) + " outside its parent " + WidgetName(parent) + " " + Str(parent->size()));
            return;
        }
        if (scrolled) return;  // a scroll area reaches it
        const QRect at = InWindow(w, window_, w->rect());
        if (!visible_.contains(at)) Add(w, kInside, Str(at) + " outside the window's visible " + Str(visible_));
    }

    void Text(QWidget* w) {
        Caption c;
        if (!CaptionOf(w, c)) return;
        const std::string text = c.text.left(40).toStdString();
        // A height short by a pixel loses no letter: the line's leading.
        if (c.need.width() > c.room.width() || c.need.height() > c.room.height() + 1)
            Add(w, kCaption, "\"" + text + "\" needs " + Str(c.need) + ", has " + Str(c.room.size()));
        // Disabled controls are greyed on purpose and read as unavailable.
        if (!w->isEnabled() || c.drawn.isEmpty()) return;
        QRect at = InWindow(w, window_, c.drawn.adjusted(-3, -3, 3, 3) & w->rect()) & grab_.rect() & visible_;
        // Only what its parents show is on the screen: a row a scroll area
        // scrolled past its edge is measured where it can be seen, or not.
        for (QWidget* p = w->parentWidget(); p && p != window_; p = p->parentWidget())
            at &= InWindow(p, window_, p->rect());
        if (at.width() < 6 || at.height() < 6) return;
        // A lone mark ("-", "x") may have only a couple of pixels of ink.
        const double ratio = test::TextContrastOnAnyFace(grab_, at, c.text.trimmed().size() <= 1 ? 2 : 4);
        if (ratio < kMinContrast) {
            std::ostringstream o;
            o.precision(2);
            o << std::fixed << "\"" << text << "\" " << ratio << ":1 in " << Str(at);
            Add(w, kContrast, o.str());
        }
    }

    QWidget* window_;
    std::string name_;
    QRect visible_;
    QImage grab_;
    std::vector<Fault> faults_;
};

}  // namespace

std::string WidgetName(const QWidget* w) {
    if (!w) return "(none)";
    if (!w->objectName().isEmpty()) return w->objectName().toStdString();
    std::string path = w->metaObject()->className();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) return p->objectName().toStdString() + "/" + path;
    return path;
}

QRect VisibleArea(const QWidget* window) {
    QRect area = window->rect();
    if (QScreen* s = window->screen()) {
        const QRect screen = s->geometry();
        area &= QRect(window->mapFromGlobal(screen.topLeft()), screen.size());
    }
    return area;
}

std::vector<Fault> WalkWindow(QWidget* window, const std::string& name) { return Walker(window, name).Run(); }

}  // namespace zv::e2e::layout
