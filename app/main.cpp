// Zavora: desktop performance player.
//
// A second start on a program folder hands its command line to the copy
// running on it and ends; a first start takes the folder's lock and channel,
// sets up the program folder, wires the program and runs the start-up
// sequence behind the splash, then the event loop. A start that finds the
// folder held by a copy it cannot reach says so and ends.
#include "app/wiring.h"
#include "core/app.h"
#include "core/core_state.h"
#include "core/handoff.h"
#include "core/language.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

namespace {
// "Zavora is already running on this program folder."
constexpr int kUiTextProgramFolderInUse = 1290;
}  // namespace

int main(int argc, char** argv) {
    using namespace zv;
    const std::vector<std::string> rawArgs(argv + 1, argv + argc);

    const std::filesystem::path programFolder = platform::ResolveProgramFolder(rawArgs);
    const std::vector<std::string> args = platform::WithoutProgramFolderOption(rawArgs);

    // Another copy running on this program folder: it gets the command line,
    // this start ends without opening a window.
    platform::StartClaim claim =
        platform::ClaimProgramFolder(programFolder, platform::BuildHandoffCommandLine(args));
    if (claim.outcome == platform::StartClaim::Outcome::HandedOver) return 0;

    QApplication qapp(argc, argv);
    platform::ApplyFontSubstitutions();

    // The App is large (song tables); it lives on the heap for the whole run.
    auto app = std::make_unique<App>();
    app->core.paths.ProgramFolder = programFolder;

    if (claim.outcome == platform::StartClaim::Outcome::Refused) {
        for (const std::string& note : claim.notes) std::fprintf(stderr, "zavora: %s\n", note.c_str());
        LoadLanguageStrings(*app, ReadLanguageCode(programFolder));
        QMessageBox::critical(nullptr, QString::fromStdString(Ui(app->core.lang, 123)),
                              QString::fromStdString(Ui(app->core.lang, kUiTextProgramFolderInUse)) +
                                  QStringLiteral("\n") + QString::fromStdString(programFolder.string()));
        return 1;
    }
    for (const std::string& note : claim.notes) app->core.debug.Add("Single instance", note);

    ProgramSetup setup;
    setup.args = args;
    setup.programFolder = programFolder;
    setup.resFolder = platform::InstalledResFolder();
    setup.generatedResFolder = platform::GeneratedResFolder();
    setup.handoffSocket = claim.socketPath;

    std::string folderError;
    if (!platform::PrepareProgramFolder(setup.programFolder, setup.resFolder, &folderError))
        app->core.debug.Add("Program folder", folderError);

    int rc = 0;
    {
        Program program(*app, std::move(setup));
        program.Start();
        rc = qapp.exec();
    }
    return rc;
}
