// The reading desk widget: the documents it builds from text and RTF sheets,
// as the running order fills it.

#include "core/app.h"
#include "core/core_state.h"
#include "platform/fonts.h"
#include "playback/playback_state.h"
#include "playback/reading_desk.h"
#include "playback/ui/mainw_playback.h"
#include "playback/ui/reading_desk_widget.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace zv::test::desk_widget {
namespace {

namespace fs = std::filesystem;

// One run of equally formatted text. The alignment comes from the run's paragraph, since Qt keeps
// it in the block format and not in the character format.
struct Fragment {
    QString text;
    QTextCharFormat format;
    Qt::Alignment align;
};

// Walks the blocks in document order, so front() is the first run of the sheet and back() the
// last. A paragraph without text has no fragments and leaves no entry; checks that must cover such
// paragraphs have to walk the blocks themselves.
std::vector<Fragment> Fragments(const QTextDocument& doc) {
    std::vector<Fragment> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                out.push_back({it.fragment().text(), it.fragment().charFormat(), b.blockFormat().alignment()});
    return out;
}

// Hooks two real widgets into the app as main and monitor desk, so that a LoadTextDocument call on
// the app can be checked in both.
class DeskWidget : public ::testing::Test {
protected:
    DeskWidget() {
        platform::ApplyFontSubstitutions();
        app.play.MainDesk = std::make_shared<TextEditDesk>(&widget);
        app.play.MonitorDesk = std::make_shared<TextEditDesk>(&twin);
        fs::create_directories(dir);
    }
    ~DeskWidget() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path to load. Binary mode keeps the line ends exactly as the
        // test wrote them.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }

    App app;
    ReadingDeskWidget widget;
    ReadingDeskWidget twin;
    // The process id keeps test processes running side by side from deleting each other's sheets.
    fs::path dir = fs::temp_directory_path() / ("zv_desk_widget_" + std::to_string(::getpid()));
};

TEST_F(DeskWidget, TxtSheetWithDefaultsIsBlackLiberationSansOnWhiteFromTheTop) {
    LoadTextDocument(app, Write("a.txt", "first line\r\nsecond line\r\n"));
    EXPECT_FALSE(widget.isHidden());
    EXPECT_EQ(QFontInfo(widget.font()).family(), "Liberation Sans");
    EXPECT_EQ(widget.font().pointSize(), 16);
    EXPECT_FALSE(widget.font().bold());
    EXPECT_EQ(widget.palette().color(QPalette::Base), QColor(Qt::white));
    for (const Fragment& f : Fragments(*widget.document())) {
        EXPECT_EQ(f.format.foreground().color(), QColor(Qt::black)) << f.text.toStdString();
        EXPECT_TRUE(f.align == Qt::AlignLeft || f.align == Qt::Alignment()) << f.text.toStdString();
    }
    // Two lines that each end in CR LF give three blocks, the last one empty. Breaking on CR and
    // LF separately would give five.
    EXPECT_EQ(widget.document()->blockCount(), 3);
    EXPECT_EQ(widget.textCursor().position(), 0);
    EXPECT_FALSE(widget.textCursor().hasSelection());
    // The monitor's twin shows the same sheet.
    EXPECT_FALSE(twin.isHidden());
    EXPECT_EQ(twin.toPlainText(), widget.toPlainText());
}

TEST_F(DeskWidget, CentredTxtCentresEveryParagraph) {
    // This flag is the only option changed from the defaults, under which the first test finds its
    // text aligned left.
    app.core.opt.TxtCustomColors = true;
    LoadTextDocument(app, Write("a.txt", "one\ntwo\nthree"));
    for (QTextBlock b = widget.document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignHCenter) << b.text().toStdString();
}

TEST_F(DeskWidget, RtfSheetKeepsItsOwnRunsWithoutPictureBytes) {
    app.core.opt.RtfBackColor = Rgb(250, 240, 200);
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}"
        "{\\*\\generator Some Writer;}"
        "\\pard\\qc{\\cf2\\b\\fs48 Red bold}{\\i  italic {\\ul under}} caf\\'e9 \\u8364?\\par"
        "{\\pict\\pngblip 89504e470d0a1a0a}\\pard plain\\par}";
    LoadTextDocument(app, Write("s.rtf", rtf));
    const QString text = widget.toPlainText();
    EXPECT_TRUE(text.contains(QString::fromUtf8("café €"))) << text.toStdString();
    EXPECT_FALSE(text.contains("89504e")) << text.toStdString();
    EXPECT_FALSE(text.contains("Writer")) << text.toStdString();
    EXPECT_EQ(widget.palette().color(QPalette::Base), QColor(250, 240, 200));

    const auto frags = Fragments(*widget.document());
    ASSERT_FALSE(frags.empty());
    const Fragment& red = frags.front();
    EXPECT_EQ(red.text, "Red bold");
    EXPECT_EQ(red.format.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(red.format.fontWeight(), QFont::Bold);
    EXPECT_EQ(red.format.fontPointSize(), 24.0);
    EXPECT_EQ(red.align, Qt::AlignHCenter);
    bool italic = false, underlined = false;
    // Runs split wherever the format changes, so the flags are gathered over all of them. The
    // nested "under" group must keep the italic of the group around it.
    for (const Fragment& f : frags) {
        italic |= f.text.contains("italic") && f.format.fontItalic();
        underlined |= f.text == "under" && f.format.fontUnderline() && f.format.fontItalic();
    }
    EXPECT_TRUE(italic);
    EXPECT_TRUE(underlined);
    // The last run is "plain", where \pard has ended the centring set by \qc.
    EXPECT_EQ(frags.back().align, Qt::AlignLeft);
}

TEST_F(DeskWidget, ColourRangeEndsWhereItSaysAndIsClippedToTheText) {
    TextEditDesk desk(&widget);
    desk.Load(SheetContent{false, "0123456789", {}});
    desk.ColorRange(0, 5, Rgb(200, 0, 0));
    desk.ColorRange(8, 999999, Rgb(0, 0, 200));  // past the end: clipped, no crash
    QTextCursor c(widget.document());
    c.setPosition(5);  // the format of the character before
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(200, 0, 0));
    // The range 0 to 5 colours characters 0 to 4. Position 5 reads character 4, the last red one,
    // and position 6 reads character 5, the first outside; an inclusive end would turn it red.
    c.setPosition(6);
    EXPECT_NE(c.charFormat().foreground().color(), QColor(200, 0, 0));
    c.setPosition(10);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 200));
}

TEST_F(DeskWidget, ScrollingMovesTheView) {
    std::string lines;
    for (int i = 0; i < 400; ++i) lines += "line " + std::to_string(i) + "\n";
    // A small view and 400 lines make sure there is something to scroll; without a scroll range
    // the comparisons below would prove nothing.
    widget.resize(300, 200);
    LoadTextDocument(app, Write("long.txt", lines));
    auto* bar = widget.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int start = bar->value();
    ScrollDeskDown(app, false);
    EXPECT_GT(bar->value(), start);
    ScrollDeskUp(app, false);
    EXPECT_EQ(bar->value(), start);
}

TEST(OpenDialogFilters, EntriesBecomeQtNameFilters) {
    // Labels and patterns alternate between the bars, and the closing bar adds no third entry.
    // Each pattern list goes in parentheses after its label, with spaces for semicolons, while the
    // label keeps its own text unchanged.
    const QStringList f = QtNameFilters("Midi Sequence (*.mid;*.kar)|*.mid;*.kar|File MP3 (*.mp3)|*.mp3|");
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0], "Midi Sequence (*.mid;*.kar) (*.mid *.kar)");
    EXPECT_EQ(f[1], "File MP3 (*.mp3) (*.mp3)");
}

}  // namespace
}  // namespace zv::test::desk_widget
