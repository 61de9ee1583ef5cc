// Pictures of the splash and of the started window in each of the five
// languages, written to <build dir>/artefacts/ for a person to look at (accents
// and special letters must show as letters, not as stray symbols).
#include "core/app.h"
#include "core/language.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/ui/forms.h"
#include "core/ui/message_box.h"
#include "core/ui/startup_ui.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zv
