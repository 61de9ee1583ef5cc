// Zavora: desktop performance player.
//
// A second start hands its command line to the running copy and ends; the
// first start sets up the program folder, wires the program and runs the
// start-up sequence behind the splash, then the event loop.
#include "app/wiring.h"
#include "core/app.h"
#include "core/core_state.h"
#include "core/handoff.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/single_instance.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace zv;
    const std::vector<std::string> rawArgs(argv + 1, argv + argc);

    // Another copy running: it gets the command line, this start ends
    // without opening a window.
    {
        platform::SingleInstance probe(platform::HandoffSocketPath());
        const std::vector<std::string> args = platform::WithoutProgramFolderOption(rawArgs);
        if (probe.SendToRunning(platform::BuildHandoffCommandLine(args))) return 0;
    }

    QApplication qapp(argc, argv);
    platform::ApplyFontSubstitutions();

    ProgramSetup setup;
    setup.args = platform::WithoutProgramFolderOption(rawArgs);
    setup.programFolder = platform::ResolveProgramFolder(rawArgs);
    setup.resFolder = platform::InstalledResFolder();
    setup.generatedResFolder = platform::GeneratedResFolder();
    setup.handoffSocket = platform::HandoffSocketPath();

    // The App is large (song tables); it lives on the heap for the whole run.
    auto app = std::make_unique<App>();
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
