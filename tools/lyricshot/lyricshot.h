#pragma once
// lyricshot: plays a song silently on a manual clock and saves, at chosen song
// positions, the pictures the main window's lyric stage and the karaoke
// monitor compose, each beside a JSON file with every lyric slot's geometry,
// sung boundary and fit. Used to look at the lyric styles without a screen.
//
//   lyricshot --song F --at MS[,MS...] --main-style N --mon-style M
//             --main-size WxH --mon-size WxH [--mixer] [--seek] [--fps N]
//             [--mon-base PT] [--background PIC] [--side-panel]
//             [--video-background] [--chords F] --out DIR
//
// --side-panel shows the song editor over the lower part of the window (the
// lyrics move to the two top rows); --video-background plays the song over a
// video, writing the lyric strips strip-main-<ms>.png and
// strip-monitor-<ms>.png beside their JSON; --chords F reads a chord file
// (line i: lyric line i's chord text) into the chords over the lyrics.

#include <optional>
#include <string>
#include <vector>

namespace zv::lyricshot {

struct ShotOptions {
    std::string song;
    std::vector<int> atMs;         // ascending after parsing
    int mainStyle = 1;
    int monStyle = 2;
    int mainWidth = 1280, mainHeight = 720;
    int monWidth = 1920, monHeight = 1080;
    bool mixer = false;            // the mixer panel beside the lyric rows
    bool seek = false;             // one seek per position instead of playing there
    int fps = 1;                   // the tick period setting, 0..3
    int monBaseFont = 0;           // points of the monitor's base font at 1280 px (0: the setting)
    std::string background;        // picture behind both surfaces ("" black)
    bool sidePanel = false;        // a side panel takes the lower part of the main window
    bool videoBackground = false;  // the song plays over a background video
    std::string chords;            // chord fixture file ("" none)
    std::string outDir;
};

// Parses the command line (without the program name). On failure returns
// nothing and sets error to a one-line reason.
std::optional<ShotOptions> ParseShotArgs(const std::vector<std::string>& args, std::string& error);

// Plays the song and writes main-<ms>.png, main-<ms>.json, monitor-<ms>.png
// and monitor-<ms>.json for every position into outDir (made if missing).
// Needs a QGuiApplication. Returns the paths written; on failure an empty
// list and error set.
std::vector<std::string> RunLyricShot(const ShotOptions& opt, std::string& error);

// Makes the DejaVu faces known to Qt and applies the program's font
// substitutions, so every run draws with the same glyphs.
void PinFonts();

}  // namespace zv::lyricshot
