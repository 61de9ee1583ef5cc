#pragma once
// The main window's toggles: the record button's file name and panels, the
// two drum-group mutes, the second-track mute and the closing of the
// secondary windows.

#include <filesystem>
#include <functional>
#include <string>

namespace zv {

struct App;
class Controls;

// The recording's file name for a song title: the characters a path may not
// hold (/ \ : * ? " < > |, control characters) become "_", blanks and dots
// go from both ends, at most 120 characters remain; "Recording" when nothing
// is left. Always a plain name, never a path.
std::string RecordingTitleName(const std::string& title);
// <program folder>/EXPORTED SONGS/<name>.wav, the folder created when missing.
std::filesystem::path RecordFilePath(const std::filesystem::path& programFolder, const std::string& title);

// What the record button needs of the recorder and the layers above the shell.
struct RecordSteps {
    std::function<void(const std::filesystem::path&)> recordFileName;  // the panel's RECORD_FILENAME
    std::function<void()> stopSong;
};
// The record button: the panels that would cover the recording panel hide,
// the three controls behind it are disabled, the panel gets the file name,
// and the song stops.
void VbkRecClick(App& app, Controls& c, const std::string& title, const RecordSteps& steps);

// Drum groups 0-4 (A) or 5-7 (B), each flipped by itself.
void ToggleDrumMuteGroupA(App& app);
void ToggleDrumMuteGroupB(App& app);

// Mutes or unmutes the loaded song's second track (audio on player 17, or a
// MIDI track through the master MIDI volume); nothing without one.
void ToggleSecondAudioTrack(App& app, Controls& c);

// Closes the CD+G file and the secondary windows that are loaded.
void UnloadAuxiliaryForms(App& app);

// Registers the toggles that need no window.
void RegisterToggleCommands(App& app);

}  // namespace zv
