// How the running program's main window reads: its captions in each
// interface language, and the status line's text against every background
// the window can show behind it (the idle logo, a karaoke song's lyric
// background, a bright picture song). Grabs go to the build's artifacts/.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "core/language.h"
#include "shell/ui/mainw.h"
#include "tests/support/contrast.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <string>

namespace zv::e2e {
namespace wlook {

TEST(MainWindowLanguage, EveryLanguageShowsItsOwnCaptionsAndTips) {
    for (const char* code : {"IT", "EN", "DE", "FR", "ES"}) {
        SCOPED_TRACE(code);
        HarnessOptions o;
        o.language = code;
        Harness h(o);
        const LanguageState& lang = h.app().core.lang;
        auto label = [&h](const char* n) {
            auto* l = qobject_cast<QLabel*>(h.Control(n));
            return l ? l->text().toStdString() : std::string("<no label>");
        };
        auto button = [&h](const char* n) { return qobject_cast<QAbstractButton*>(h.Control(n)); };
        EXPECT_EQ(label("Label5"), Ui(lang, 105));
        EXPECT_EQ(label("Label7"), Ui(lang, 106));
        EXPECT_EQ(label("Label11"), Ui(lang, 108));
        ASSERT_NE(button("ButtonBackgr"), nullptr);
        EXPECT_EQ(button("ButtonBackgr")->text().toStdString(), Ui(lang, 711));
        ASSERT_NE(button("vbkPlay"), nullptr);
        EXPECT_EQ(button("vbkPlay")->toolTip().toStdString(), Ui(lang, 845));
        EXPECT_EQ(button("vbkSTOP")->toolTip().toStdString(), Ui(lang, 846));
        EXPECT_EQ(h.Control("LabelClose")->toolTip().toStdString(), Ui(lang, 114));
        SaveArtifact(h.Grab(), std::string("MainWindowLanguage_") + code);
    }
}

// The status line's text contrast in a grab of the whole window.
double StatusContrastNow(Harness& h, const std::string& name) {
    QWidget* line = h.Control("LabelSave");
    if (!line || line->isHidden()) return 0;
    const QImage grab = h.Grab();
    SaveArtifact(grab, "StatusLine_" + name);
    const QRect onWindow(line->mapTo(&h.mainw(), QPoint(0, 0)), line->size());
    return test::TextContrast(grab, onWindow);
}

TEST(StatusLine, ReadsOnTheIdleLogoTheLyricBackgroundAndAPictureSong) {
    QTemporaryDir songs;
    const std::string dir = songs.path().toStdString();
    const std::string missing = dir + "/missing.kar";
    // A hand-off carries only files that exist: a refused one is an empty .mid.
    const std::string empty = dir + "/empty.mid";
    { QFile f(QString::fromStdString(empty)); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    {
        SCOPED_TRACE("idle logo");
        HarnessOptions o;
        o.args = {missing};
        Harness h(o);
        ASSERT_TRUE(h.RunUntil([&] { return !h.StatusText().empty(); }, 3000));
        EXPECT_EQ(h.StatusText(), "File Not Found. -" + missing);
        EXPECT_GE(StatusContrastNow(h, "idle_logo"), 4.5);
    }
    {
        SCOPED_TRACE("lyric background");
        HarnessOptions o;
        o.args = {CopyTestFile("midi/twinkle.kar", dir)};
        Harness h(o);
        ASSERT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= 2; }, 5000)) << "the song did not start";
        ASSERT_TRUE(h.HandOff({empty}));
        ASSERT_TRUE(h.RunUntil([&] { return !h.StatusText().empty(); }, 3000));
        EXPECT_EQ(h.StatusText(), "Not a Standard MIDI File -" + empty);
        h.RunFor(300);  // a display tick or two over the lyric rows
        EXPECT_GE(StatusContrastNow(h, "lyric_background"), 4.5);
    }
    {
        SCOPED_TRACE("picture song");
        // A bright picture: white with light yellow and grey bands, the worst
        // case for light text.
        QImage bright(1024, 600, QImage::Format_RGB32);
        bright.fill(QColor(250, 250, 250));
        for (int y = 0; y < 600; y += 20)
            for (int x = 0; x < 1024; ++x) bright.setPixelColor(x, y, y % 40 ? QColor(250, 240, 120) : QColor(200, 200, 200));
        const std::string picture = dir + "/bright.jpg";
        ASSERT_TRUE(bright.save(QString::fromStdString(picture), "JPG", 95));
        Harness h;
        h.Drop({picture});
        h.RunFor(500);
        const QImage shown = h.Grab();
        EXPECT_GT(qGray(shown.pixel(shown.width() / 2, shown.height() / 2)), 180) << "the picture is not shown";
        ASSERT_TRUE(h.HandOff({empty}));
        ASSERT_TRUE(h.RunUntil([&] { return !h.StatusText().empty(); }, 3000));
        h.RunFor(200);
        EXPECT_GE(StatusContrastNow(h, "picture_song"), 4.5);
    }
}

}  // namespace wlook
}  // namespace zv::e2e
