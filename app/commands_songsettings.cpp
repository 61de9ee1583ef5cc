/*
 * Connects the per-song settings to the main window and registers the commands that save them and
 * reapply the stored mutes. A separate function fills the settings hooks with simple substitutes
 * that touch the song model or hand their input back.
 */
#include "app/commands_songsettings.h"

#include "core/app.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_model.h"
#include "songsettings/song_settings.h"
#include "songsettings/songsettings_state.h"
#include "songsettings/ui/mainw_song_settings.h"

namespace zv {

void RegisterSongSettingsCommands(App& app, shell::Mainw& w) {
    InstallMainwSongSettings(app, w);
    CommandRegistry& r = app.shell.commands;
    App* a = &app;
    r.RegisterPlain("SaveSongParameters", [a] { songset::SaveSongParameters(*a); });
    // N: the song's stored mutes back on the channels.
    r.RegisterPlain("SongMutedChannels", [a] { ApplyMuteList(a->seq, a->songset.SongMutedChannels); });
}

void InstallSongSettingsWaitingHooks(App& app) {
    SongSettingsHooks& h = app.songset.hooks;
    App* a = &app;
    // Puts every locator back to its blank state: position 0, no name, and "x" for both jumps.
    h.ClearLocators = [a] {
        for (Locator& l : a->song.SongLocators) {
            l.Position = 0;
            l.Name.clear();
            l.JumpFirst = "x";
            l.JumpNext = "x";
        }
    };
    // False reports that no locators were loaded, whatever the song id.
    h.LoadLocators = [](std::int64_t) { return false; };
    h.ClearLoopLocators = [a] {
        a->song.LoopStartLocator = 0;
        a->song.LoopEndLocator = 0;
    };
    h.LoadLoopLocators = [](std::int64_t) {};
    // The number of steps is ignored, so a name such as "C" comes back as "C".
    h.TransposeChordName = [](const std::string& name, int) { return name; };
    h.ChordRootToItalian = [](const std::string& name) { return name; };
}

}  // namespace zv
