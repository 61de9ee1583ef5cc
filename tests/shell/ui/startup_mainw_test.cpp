// The whole start-up sequence with the player's main window installed, as
// the program starts: the window that comes up is the player's, loaded.

#include "zv_paths.h"
#include "core/app.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/ui/forms.h"
#include "core/ui/startup_ui.h"
#include "shell/ui/app_shell_calls.h"
#include "shell/ui/mainw.h"
#include "core/core_state.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zv::shell {
namespace {

TEST(StartupWithPlayerWindow, ShowsTheLoadedPlayerWindow) {
    QTemporaryDir dir;
    App app;
    app.core.paths.ProgramFolder = dir.path().toStdString();
    app.core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
    app.core.opt.WindowMode = 1;
    SaveOptions(app);
    InstallShellHooks(app);  // the load's mix preset goes to the running order, as in the program

    std::vector<std::vector<std::string>> loadedWith;
    MainWindowFactory factory;
    factory.create = [](App& a) -> std::unique_ptr<QWidget> { return std::make_unique<Mainw>(a); };
    factory.load = [&loadedWith](QWidget& w, App& a) {
        loadedWith.push_back(a.core.args);
        static_cast<Mainw&>(w).Load(a.core.args);
    };
    QtStartupUi ui(app, std::move(factory));
    ui.ShowSplash();
    RunStartup(app, ui);

    auto* w = qobject_cast<Mainw*>(static_cast<QWidget*>(ui.MainWindow()));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zavora Pro 7.0"));
    EXPECT_NE(w->findChild<QWidget*>(QStringLiteral("LabelSave")), nullptr);
    EXPECT_EQ(loadedWith.size(), 1u);  // loaded once
    EXPECT_FALSE(ui.Splash()->isVisible());
    for (const auto& e : app.core.debug.Entries()) ADD_FAILURE() << e.where << ": " << e.message;
}

}  // namespace
}  // namespace zv::shell
