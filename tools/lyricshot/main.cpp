// Command-line front of lyricshot; runs without a screen.
#include "tools/lyricshot/lyricshot.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // Qt reads both variables while the application object is constructed, so the defaults must be
    // in place first; a value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI")) qputenv("QT_FONT_DPI", "96");
    QGuiApplication qapp(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto opt = zv::lyricshot::ParseShotArgs(args, error);
    // Status 2 means a bad command line; status 1 further down means the run returned no paths.
    if (!opt) {
        std::fprintf(stderr, "lyricshot: %s\n", error.c_str());
        return 2;
    }
    const auto written = zv::lyricshot::RunLyricShot(*opt, error);
    if (written.empty()) {
        std::fprintf(stderr, "lyricshot: %s\n", error.c_str());
        return 1;
    }
    for (const auto& path : written) std::printf("%s\n", path.c_str());
    return 0;
}
