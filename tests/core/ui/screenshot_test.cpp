// Pictures of the splash and of the started window in each of the five
// languages, written to <build dir>/artefacts/ for a person to look at (accents
// and special letters must show as letters, not as stray symbols).
#include "zv_paths.h"
#include "core/app.h"
#include "core/language.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/ui/forms.h"
#include "core/ui/message_box.h"
#include "core/ui/pictures_ui.h"
#include "core/ui/startup_ui.h"
#include "shell/ui/mainw.h"
#include "tests/shell/shell_fakes.h"
#include "core/core_state.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <iostream>

namespace zv {
namespace {

// Slots whose texts carry accented letters, inverted marks and umlauts.
constexpr int kShownSlots[] = {330, 113, 290, 502, 551, 149};

QString ArtefactDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
    QDir().mkpath(dir);
    return dir;
}

TEST(Screenshots, SplashAndStartedWindowInFiveLanguages) {
    for (const char* code : {"IT", "EN", "DE", "FR", "ES"}) {
        SCOPED_TRACE(code);
        QTemporaryDir dir;
        auto app = std::make_unique<App>();
        app->core.paths.ProgramFolder = dir.path().toStdString();
        app->core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
        ASSERT_TRUE(WriteLanguageCode(app->core.paths.ProgramFolder, code));
        app->core.opt.WindowMode = 1;
        ASSERT_TRUE(SaveOptions(*app));

        QtStartupUi ui(*app);
        QImage splashShot;
        // Just before the main window loads, the splash shows a text of the
        // chosen language; take its picture then.
        app->core.hooks.startupSteps.push_back({"screenshot", [&](App& a) {
            ui.SetSplashStep(50, Ui(a.core.lang, 330));
            splashShot = ui.Splash()->grab().toImage();
        }});
        ui.ShowSplash();
        RunStartup(*app, ui);
        ASSERT_EQ(app->core.lang.LanguageCode, code);
        ASSERT_FALSE(splashShot.isNull());

        Mainw* w = ui.MainWindow();
        ASSERT_NE(w, nullptr);
        auto* panel = new QWidget(w);
        auto* lay = new QVBoxLayout(panel);
        for (int slot : kShownSlots) {
            const std::string& text = Ui(app->core.lang, slot);
            ASSERT_FALSE(text.empty()) << slot;
            // What the window shows decodes back to the table's bytes.
            EXPECT_EQ(MessageText(text).toStdString(), QString::fromStdString(text).remove('\r').toStdString());
            EXPECT_FALSE(MessageText(text).contains(QChar::ReplacementCharacter)) << slot;
            auto* label = new QLabel(MessageText(text), panel);
            label->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
            lay->addWidget(label);
        }
        panel->setGeometry(40, 40, 700, 400);
        panel->show();
        QApplication::processEvents();
        const QImage windowShot = w->grab().toImage();
        EXPECT_EQ(w->frameGeometry().size(), QSize(1024, 600));
        EXPECT_EQ(windowShot.size(), w->size());

        const QString base = ArtefactDir() + QStringLiteral("/startup_") + QString::fromLatin1(code);
        EXPECT_TRUE(splashShot.save(base + QStringLiteral("_splash.png")));
        EXPECT_TRUE(windowShot.save(base + QStringLiteral("_window.png")));
    }
}

// The shell's main window as the performer first sees it: the load handler
// run on recording fakes (no sound card, MIDI port or network), the real
// pictures, then a picture of the window.
struct MainwShot {
    QTemporaryDir dir;
    App app;
    test::CallLog log;
    test::RecordingShellCalls calls{log};
    test::RecordingMenuPresenter menus;
    test::FakePointer pointer;
    test::FakeMonotonicClock clock;
    std::shared_ptr<test::ManualTimerService> timers = std::make_shared<test::ManualTimerService>(clock);
    std::unique_ptr<shell::Mainw> w;
    QImage shot;

    MainwShot(int width, int height) {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
        app.core.opt.WindowMode = 1;
        app.core.services.timers = timers;
        LoadInterfacePictures(app);
        w = std::make_unique<shell::Mainw>(app, &calls, &menus, &pointer);
        w->resize(width, height);
        w->Load({});
        w->show();
        QApplication::processEvents();
        shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Where a control is drawn, in window pixels.
    QRect At(const char* name) const {
        QWidget* c = w->control(name);
        if (!c) return {};
        return QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size());
    }
    bool Drawn(const char* name) const { return w->control(name) && w->control(name)->isVisibleTo(w.get()); }
    // True when some pixel of the band differs from the window's background.
    bool BandPainted(int top, int bottom) const {
        const QRgb bg = ColorOfOption(app.core.opt.BackgroundColor);
        for (int y = top; y <= bottom && y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF)) return true;
        return false;
    }
    static QRgb ColorOfOption(int rgb) { return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
    QString Save(const QString& name) const {
        const QString dirPath = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QDir().mkpath(dirPath);
        const QString path = dirPath + "/" + name;
        EXPECT_TRUE(shot.save(path));
        std::cout << "main window picture: " << path.toStdString() << std::endl;
        return path;
    }
};

TEST(Screenshots, MainWindowAt1024x600) {
    MainwShot m(1024, 600);
    m.Save(QStringLiteral("mainw-1024x600.png"));
    ASSERT_EQ(m.shot.size(), QSize(1024, 600));
    // The documented places of the window's frames and status-bar labels
    // (labels inside the status frame sit at their twip positions / 15).
    EXPECT_EQ(m.At("FrameStatus").width(), 1024);
    EXPECT_EQ(m.At("FrameBottom"), QRect(0, 545, 1024, 55));
    EXPECT_EQ(m.At("FrameYoutube"), QRect(0, 53, 1024, 492));
    EXPECT_EQ(m.At("ImageCDG"), QRect(0, 0, 1024, 600));
    // The title-bar labels keep their distance from the window's outer right
    // edge (the frame width the window system reports): 415, 820 and 1100
    // twips, 14945, 14540 and 14260 twips from the left of a 1024-pixel frame.
    const double ow = m.w->frameGeometry().width();
    EXPECT_NEAR(ow - m.At("LabelClose").left(), 415 / 15.0, 1.0);
    EXPECT_NEAR(ow - m.At("LabelMaximize").left(), 820 / 15.0, 1.0);
    EXPECT_NEAR(ow - m.At("Labelminimize").left(), 1100 / 15.0, 1.0);
    // The logo is centred and drawn.
    const QRect logo = m.At("ImageLogo");
    EXPECT_TRUE(m.Drawn("ImageLogo"));
    EXPECT_NEAR(logo.center().x(), 512, 2);
    // The status bar and the bottom frame are painted, not bare background.
    EXPECT_TRUE(m.BandPainted(0, 51));
    EXPECT_TRUE(m.BandPainted(545, 599));
    // No quick icon at this width.
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(m.Drawn(ArrayName("quickIco", i).c_str())) << i;
}

TEST(Screenshots, MainWindowAt1280x720ShowsTheFirstSixQuickIcons) {
    MainwShot m(1280, 720);
    m.Save(QStringLiteral("mainw-1280x720.png"));
    ASSERT_EQ(m.shot.size(), QSize(1280, 720));
    for (int i = 0; i < 12; ++i) {
        const std::string name = ArrayName("quickIco", i);
        EXPECT_EQ(m.Drawn(name.c_str()), i < 6) << name;
        if (i < 6) {
            EXPECT_TRUE(QRect(0, 0, 1280, 720).contains(m.At(name.c_str()))) << name;
        }
    }
}

}  // namespace
}  // namespace zv
