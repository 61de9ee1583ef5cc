/*
 * Renders a text sheet into a Qt document and adapts a text view to the reading desk interface. A
 * sheet enters through Load, which rebuilds the whole document, so colours and centring applied by
 * character range must come after it. Those range operations share one clipping helper, so
 * positions beyond the text cannot leave the document. The view is held by a guarded pointer and
 * is checked before use, since the widget may be destroyed before its adapter.
 */
#include "playback/ui/reading_desk_widget.h"

#include "core/app.h"
#include "playback/playback_state.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace zv {

namespace {

// Stored colours have red in the low byte.
QColor StoredColor(int rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
// The RTF model's colours are 0xRRGGBB.
QColor ModelColor(int64_t c) {
    // The byte order is the reverse of StoredColor's: 0xFF8000 here is red 255, green 128, blue 0,
    // while the same number as a stored colour has blue 255.
    return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF));
}

Qt::Alignment AlignmentOf(RtfAlign a) {
    switch (a) {
    case RtfAlign::Center: return Qt::AlignHCenter;
    case RtfAlign::Right: return Qt::AlignRight;
    case RtfAlign::Justify: return Qt::AlignJustify;
    // Left shares the final return, so a value outside the enum also aligns left.
    case RtfAlign::Left: break;
    }
    return Qt::AlignLeft;
}

// A cursor over characters [start, start + length), clipped to the document.
QTextCursor RangeCursor(QTextDocument& doc, int start, int length) {
    // Qt counts the final paragraph separator as a character, so an empty document has a count of
    // 1 and its last cursor position is 0.
    const int last = std::max(0, doc.characterCount() - 1);
    const int from = std::clamp(start, 0, last);
    // The sum is made in 64 bits so that a huge length cannot overflow. With "hello" (last = 5),
    // start 3 and length 10 select 3 to 5; start -2 and length 4 select 0 to 2. A negative length
    // gives an empty range.
    const int to = static_cast<int>(std::clamp<long long>(static_cast<long long>(start) + length, from, last));
    QTextCursor c(&doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    return c;
}

}  // namespace

void FillDeskDocument(QTextDocument& doc, const SheetContent& sheet) {
    doc.clear();
    if (!sheet.rtf) {
        doc.setPlainText(QString::fromStdString(sheet.text));
        return;
    }
    QTextCursor c(&doc);
    bool first = true;
    for (const RtfParagraph& p : sheet.doc.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(AlignmentOf(p.align));
        // A cleared document already has one empty block. The first paragraph formats that block,
        // as inserting another would leave a blank line on top.
        if (first)
            c.setBlockFormat(block);
        else
            c.insertBlock(block);
        first = false;
        for (const RtfRun& r : p.runs) {
            QTextCharFormat f;
            f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(r.italic);
            f.setFontUnderline(r.underline);
            // Sizes come in half points, so 25 becomes 12.5 pt. Zero or less leaves the size unset
            // and the document's default applies.
            if (r.fontHalfPoints > 0) f.setFontPointSize(r.fontHalfPoints / 2.0);
            // An index that is negative, past the font table or points to an empty name leaves the
            // family unset as well.
            if (r.font >= 0 && static_cast<size_t>(r.font) < sheet.doc.fonts.size() &&
                !sheet.doc.fonts[static_cast<size_t>(r.font)].empty())
                f.setFontFamilies({QString::fromStdString(sheet.doc.fonts[static_cast<size_t>(r.font)])});
            // A negative colour means none was given, while 0 is a real black.
            if (r.color >= 0) f.setForeground(ModelColor(r.color));
            if (r.background >= 0) f.setBackground(ModelColor(r.background));
            QString text = QString::fromStdString(r.text);
            // A line break inside a paragraph stays inside it.
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            c.insertText(text, f);
        }
    }
}

void TextEditDesk::SetDeskFont(const DeskFont& font) {
    if (!edit_) return;
    QFont f(QString::fromStdString(font.name));
    // Qt does not accept point sizes of zero or less, hence the floor of 1.
    f.setPointSize(std::max(1, font.size));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    edit_->setFont(f);
    // Runs that FillDeskDocument left without a family or size are drawn in this font.
    edit_->document()->setDefaultFont(f);
}

void TextEditDesk::SetBounds(int left, int top, int width, int height) {
    // The host's callback replaces the direct call and is tried first, so it is called even when
    // the widget is gone.
    if (setBounds)
        setBounds(left, top, width, height);
    else if (edit_)
        edit_->setGeometry(left, top, width, height);
}

void TextEditDesk::Load(const SheetContent& sheet) {
    if (edit_) FillDeskDocument(*edit_->document(), sheet);
}

void TextEditDesk::SetPlainText(const std::string& text) {
    if (edit_) edit_->setPlainText(QString::fromStdString(text));
}

void TextEditDesk::SetBackColor(int rgb) {
    if (!edit_) return;
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, StoredColor(rgb));
    edit_->setPalette(p);
}

void TextEditDesk::ColorRange(int start, int length, int rgb) {
    if (!edit_) return;
    QTextCharFormat f;
    f.setForeground(StoredColor(rgb));
    // Merging changes the text colour alone; the weight, size and family of each run stay.
    RangeCursor(*edit_->document(), start, length).mergeCharFormat(f);
}

void TextEditDesk::CenterRange(int start, int length) {
    if (!edit_) return;
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignHCenter);
    // Alignment belongs to paragraphs, so each paragraph the range touches is centred whole, even
    // when only part of it is covered.
    RangeCursor(*edit_->document(), start, length).mergeBlockFormat(f);
}

void TextEditDesk::Select(int start, int length) {
    if (!edit_) return;
    // The caret lands at the end of the range, so that end is what scrolls into view. A length of
    // 0 just places the caret.
    edit_->setTextCursor(RangeCursor(*edit_->document(), start, length));
    // The view follows the caret even while the desk is still hidden.
    edit_->ensureCursorVisible();
}

void TextEditDesk::SetShown(bool on) {
    if (setShown)
        setShown(on);
    else if (edit_)
        edit_->setVisible(on);
    // Repeated after either route has shown the desk, because its size may have changed since the
    // last Select.
    if (on && edit_) edit_->ensureCursorVisible();
}

bool TextEditDesk::Shown() const {
    if (shown) return shown();
    // isHidden tells whether the desk itself was hidden. Unlike isVisible, it does not report a
    // desk as off merely because its window is not on screen.
    return edit_ && !edit_->isHidden();
}

void TextEditDesk::Scroll(int code) {
    if (!edit_) return;
    QScrollBar* bar = edit_->verticalScrollBar();
    switch (code) {
    // The scroll bar applies its own step sizes and stops at its ends, so no range check is needed
    // here.
    case kDeskLineUp: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case kDeskLineDown: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case kDeskPageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case kDeskPageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    default: break;
    }
}

ReadingDeskWidget::ReadingDeskWidget(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setObjectName("LeggioRTF");
    // The explicit hide makes isHidden true from the start, so a desk over this widget reports
    // itself as not shown until it is shown.
    hide();
}

// The adapter does not own the widget. It has no host callbacks here, so bounds and visibility go
// straight to the widget.
void InstallMonitorDesk(App& app, QTextEdit* edit) { app.play.MonitorDesk = std::make_shared<TextEditDesk>(edit); }

}  // namespace zv
