/*
 * Works the record button and the mute toggles on state that lives in App. VbkRecClick clears the
 * covering panels away, hands the recorder a path built from the song title, and then stops the
 * song. The mutes flip what they find: the drum groups through the sequencer's flags, the second
 * track through its slider, with the volume from before the mute kept in the menu state for the
 * way back.
 */
#include "shell/toggles.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_controls.h"
#include "media/cdg/cdg.h"
#include "media/media_state.h"
#include "mixer/mixer_state.h"
#include "mixer/strip.h"
#include "platform/audio/audio_player.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/layout.h"
#include "shell/shell_state.h"

#include <string_view>
#include <system_error>

namespace zv {

namespace {

constexpr std::size_t kMaxRecordingName = 120;

bool TrimmedAtEnds(char c) { return c == ' ' || c == '.'; }

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && TrimmedAtEnds(s[b])) ++b;
    while (e > b && TrimmedAtEnds(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The first `n` characters of UTF-8 text, never splitting a character.
std::string FirstCharacters(const std::string& s, std::size_t n) {
    std::size_t count = 0, i = 0;
    while (i < s.size()) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character; other bytes start one. Stopping
        // at the next start byte, not as soon as the count is reached, keeps the last character
        // whole: with n = 1, a leading two-byte letter gives i = 2.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == n) break;
            ++count;
        }
        ++i;
    }
    return s.substr(0, i);
}

// The mixer's drum-group buttons follow (pressed: the group is silent),
// set without their handlers.
void FlipDrumGroups(App& app, int first, int last) {
    for (int g = first; g <= last; ++g) {
        // The new value comes from the group's own state, so 1, 0, 1 becomes 0, 1, 0 and a mixed
        // set stays mixed; the button gets the opposite of the new flag.
        auto& on = app.seq.DrumGroupOn[static_cast<std::size_t>(g)];
        const bool silence = on != 0;
        if (app.mixer.stripView) app.mixer.stripView->SetButtonValue(ArrayName("CheckDrum", g), silence ? 1 : 0);
        on = static_cast<std::uint8_t>(silence ? 0 : 1);
    }
}

void SetMidiMaster(App& app, int percent) {
    app.seq.MidiMasterVolume = percent;
    // The option mirrors the master volume wherever it changes.
    app.core.opt.MidiVol = percent;
    app.seq.settings.MidiVol = percent;
    // Sent last, when the three copies already hold the new percentage.
    SendChannelVolumes(app);
}

}  // namespace

std::string RecordingTitleName(const std::string& title) {
    std::string out;
    out.reserve(title.size());
    for (char ch : title) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would compare below 0x20
        // and accented letters would turn into "_".
        const unsigned char u = static_cast<unsigned char>(ch);
        const bool bad = u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos;
        out += bad ? '_' : ch;
    }
    // Trimmed again because the cut can leave a blank or dot at the new end. "Song 1/2: Live."
    // becomes "Song 1_2_ Live", while ".." is trimmed to nothing and becomes "Recording".
    out = Trim(FirstCharacters(Trim(out), kMaxRecordingName));
    return out.empty() ? "Recording" : out;
}

std::filesystem::path RecordFilePath(const std::filesystem::path& programFolder, const std::string& title) {
    const std::filesystem::path folder = programFolder / "EXPORTED SONGS";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder / (RecordingTitleName(title) + ".wav");
}

void VbkRecClick(App& app, Controls& c, const std::string& title, const RecordSteps& steps) {
    for (const char* panel : {"FrameMixer", "FrameTablet", "FrameList", "SamplePlayer1", "PreAscolto1"})
        if (c.has(panel)) c.at(panel).visible = false;
    for (const char* control : {"ImageTablet", "FrameBottom", "FrameStatus"})
        if (c.has(control)) c.at(control).enabled = false;
    if (steps.recordFileName) steps.recordFileName(RecordFilePath(app.core.paths.ProgramFolder, title));
    if (steps.stopSong) steps.stopSong();
}

void ToggleDrumMuteGroupA(App& app) { FlipDrumGroups(app, 0, 4); }
void ToggleDrumMuteGroupB(App& app) { FlipDrumGroups(app, 5, 7); }

void ToggleSecondAudioTrack(App& app, Controls& c) {
    const bool audio = app.seq.peers.SecondTrackIsAudio, midi = app.seq.peers.SecondTrackIsMidi;
    if (!audio && !midi) return;
    Control& slider = c.at("Slider2ndTrk");
    int& saved = app.shell.menus.SavedSecondTrackVolume;
    // 1 is the muted slider position. Muting at volume 70 saves 70 and leaves slider and volume at
    // 1; the next call finds 1 and puts 70 back in the player or the MIDI master, the volume and
    // the slider.
    const bool sounding = slider.value > 1;
    // An unmute before any mute of this run gives the full volume back.
    const int restore = saved < 1 ? 100 : saved;
    if (audio) {
        int& volume = app.media.SecondAudioVolume;
        if (sounding) {
            slider.value = 1;
            SetPlayerVolume(app, platform::kSlotSecondTrack, 0);
            // Saved before the volume is set to 1, or the unmute would bring back 1.
            saved = volume;
            volume = 1;
            return;
        }
        volume = restore;
        SetPlayerVolume(app, platform::kSlotSecondTrack, restore);
    } else {
        int& volume = app.media.SecondMidiVolume;
        if (sounding) {
            slider.value = 1;
            SetMidiMaster(app, 1);
            saved = volume;
            volume = 1;
            return;
        }
        volume = restore;
        SetMidiMaster(app, restore);
    }
    slider.value = restore;
}

void UnloadAuxiliaryForms(App& app) { CloseCdg(app); }

void RegisterToggleCommands(App& app) {
    app.shell.commands.RegisterPlain("ToggleDrumMuteGroupA", [&app] { ToggleDrumMuteGroupA(app); });
    app.shell.commands.RegisterPlain("ToggleDrumMuteGroupB", [&app] { ToggleDrumMuteGroupB(app); });
    app.shell.commands.RegisterPlain("UnloadAuxiliaryForms", [&app] { UnloadAuxiliaryForms(app); });
}

}  // namespace zv
