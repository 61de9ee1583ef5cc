/*
 * Moves a song's settings between its library row and the running program. Both loads reset the
 * song's identity, read the row by ID, decode its cells and hand the values to the sequencer or
 * the audio player and to the view; without a row they fall back to neutral values.
 * ShowNextSongInfo prepares key, tempo factor and melody mute for the following song, and the load
 * that runs with LoadingNextSong set takes them over the row's own and clears the flag. The save
 * collects the live state and writes it back. Channel values are touched inside PlaybackLock
 * holds, the controls outside them.
 */
#include "songsettings/song_settings.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "core/language.h"
#include "media/audio_controls.h"
#include "media/audio_effects.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "mixer/mixer_state.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_model.h"
#include "songsettings/channel_defaults.h"
#include "songsettings/song_rows.h"
#include "songsettings/song_settings_view.h"
#include "songsettings/songsettings_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zv::songset {

namespace {

// Works on the last three characters without looking for a dot: "song.mp3" gives "MP3", and a bare
// type such as "mid" gives "MID". Shorter text comes back whole, in capitals. The cast to unsigned
// char is needed because toupper is undefined for negative values.
std::string Upper3(const std::string& s) {
    std::string t = s.size() >= 3 ? s.substr(s.size() - 3) : s;
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

// Only the first %1 is replaced, and the inserted text is not searched again, so a database
// message that itself contains %1 stays as it is. A text without the marker comes back unchanged,
// without the argument.
std::string Replace1(std::string text, const std::string& arg) {
    const auto p = text.find("%1");
    if (p != std::string::npos) text.replace(p, 2, arg);
    return text;
}

// A read failure: the song loads as one without a row, and says so.
void ReportReadFailure(App& app, const std::string& error) {
    const std::string text = Replace1(Ui(app.core.lang, kUiNotRead), error);
    // The log gets the text in either case; the status service may be absent.
    app.core.debug.Add("song settings", text);
    if (app.core.services.status) app.core.services.status->ShowStatusMessage(text);
}

std::string WholeText(double v) { return std::to_string(RoundHalfEven(v)); }

// LbLtempo2: the base tempo times the factor, or "-" at exactly 1.
std::string TargetTempoText(std::int32_t base, double factor) {
    // The comparison is exact, so a factor even slightly off 1 shows a number. Base 120 with
    // factor 1.25 gives "150".
    return factor == 1.0 ? std::string("-") : WholeText(static_cast<double>(base) * factor);
}

void RunEffectCalls(App& app, const std::vector<EffectCall>& calls) {
    for (const EffectCall& c : calls) {
        // Clamped before narrowing to a byte: 300 becomes 255, where a bare cast would wrap it to
        // 44.
        const auto kind = static_cast<std::uint8_t>(std::clamp(c.kind, 0, 255));
        const auto level = static_cast<std::uint8_t>(std::clamp(c.level, 0, 255));
        if (c.reverb)
            SetEffectSlotA(app, c.slot, kind, level, false);
        else
            SetEffectSlotB(app, c.slot, kind, level, false);
    }
}

// The effect controls take the stored slots; the lists ignore the change.
void FillEffectControls(App& app, SongSettingsView* view, const Extras& e) {
    // The flag is still set on return. Both loads clear it after RunEffectCalls, so the list
    // changes made here do not act a second time beside those calls.
    app.songset.EfxCombosIdle = true;
    if (view)
        for (int s = 0; s < 4; ++s) {
            view->SetEffectLevel(s, e.slots[static_cast<std::size_t>(s)].level);
            // Stored kinds count from 1 and list entries from 0: kind 1 selects entry 0, and kind
            // 0 gives -1. The save adds the 1 back.
            view->SetEffectListIndex(s, e.slots[static_cast<std::size_t>(s)].kind - 1);
        }
}

// TicksPerPeriod is derived from the factor, so the two are stored together and the caller holds
// the playback lock. With a ClockPeriod of 10, factor 1.5 gives 15.
void SetTickFactorLocked(SequencerState& s, double factor) {
    s.TickFactor.store(factor);
    s.TicksPerPeriod.store(s.settings.ClockPeriod.load() * factor);
}

// The part of a song's media cell every load decides alike.
void ApplyMediaCell(App& app, bool midiTracksToo) {
    // A reference to the shared path: clearing it below empties the shell's field. Callers have to
    // copy the path to DbSongMediaPath first if the stored value is to survive.
    std::string& media = app.shell.view.SongMediaPath;
    bool video = false;
    switch (ClassifyMedia(media)) {
    case MediaKind::Video:
        // With VideoASSt at 4 the video is not used: the path is dropped and both video flags end
        // false.
        video = app.core.opt.VideoASSt != 4;
        if (!video) media.clear();
        break;
    case MediaKind::MidiTrack:
        // The MIDI load passes false here, and a MIDI path then stays in SongMediaPath with no
        // second track set.
        if (!midiTracksToo) break;
        app.seq.peers.SecondTrackIsMidi = true;
        // The track flag is set even when the file is missing; the path is filled only for a file
        // that exists, so it can be empty while the flag is true.
        if (FileExists(media)) app.media.SecondTrackPath = media;
        media.clear();
        break;
    case MediaKind::AudioTrack:
        app.seq.peers.SecondTrackIsAudio = true;
        if (FileExists(media)) app.media.SecondTrackPath = media;
        media.clear();
        break;
    case MediaKind::Other:
        break;
    }
    // Written for each kind of media, so a video flag left by the song before is cleared as well.
    app.songset.SongMediaIsVideo = video;
    app.shell.view.VideoBackgroundActive = video;
}

// Both loads call this before reading. TakeText skips empty cells, so without the reset a song
// with an empty title or media cell would keep the previous song's.
void NeutralSongIdentity(App& app) {
    SongSettingsState& st = app.songset;
    st.DbSongMediaPath.clear();
    st.SongTitle.clear();
    st.SongInterpreter.clear();
    st.SongAuthor.clear();
    st.SongKey.clear();
    st.SongBaseTranspose = 0;
    app.seq.peers.SecondTrackIsAudio = false;
    app.seq.peers.SecondTrackIsMidi = false;
    app.media.SecondTrackPath.clear();
    app.media.SecondAudioVolume = 100;
    app.media.SecondMidiVolume = 100;
    app.shell.view.SongMediaPath.clear();
    app.media.SongTextFile.clear();
    app.song.EndLocator = 0;
}

// Identity cells are taken only when not empty.
void TakeText(const Cell& c, std::string& into) {
    std::string t = DecodeText(c);
    if (!t.empty()) into = std::move(t);
}

}  // namespace

// Goes by the last three characters, in any case, and does not check that the file exists. An
// empty path is Other, which leaves a song without media free of second track and video.
MediaKind ClassifyMedia(const std::string& path) {
    const std::string ext = Upper3(path);
    if (ext == "MPG" || ext == "AVI" || ext == "FLV" || ext == "MP4" || ext == "WMV") return MediaKind::Video;
    if (ext == "WAV" || ext == "MP3") return MediaKind::AudioTrack;
    if (ext == "MID" || ext == "KAR") return MediaKind::MidiTrack;
    return MediaKind::Other;
}

// Slots 0 and 1 belong to the deck and are sent only with a level above 0, so a MIDI song without
// them leaves the deck's effects alone. Slots 2 and 3 go to slot 17 even at level 0. Levels 0, 40,
// 0, 0 on deck 2 give three calls: reverb on deck 2 at 40, then both calls for 17 at 0.
std::vector<EffectCall> MidiEffectCalls(const Extras& e, int deck) {
    std::vector<EffectCall> calls;
    const auto& s = e.slots;
    if (s[0].level > 0) calls.push_back({false, deck, s[0].kind, s[0].level});
    if (s[1].level > 0) calls.push_back({true, deck, s[1].kind, s[1].level});
    calls.push_back({false, 17, s[2].kind, s[2].level});
    calls.push_back({true, 17, s[3].kind, s[3].level});
    return calls;
}

// Unlike the MIDI list, all four calls are made whatever the levels, so a level of 0 also replaces
// what the previous song left on the deck.
std::vector<EffectCall> MediaEffectCalls(const Extras& e, int deck) {
    const auto& s = e.slots;
    return {{false, deck, s[0].kind, s[0].level},
            {true, deck, s[1].kind, s[1].level},
            {false, 17, s[2].kind, s[2].level},
            {true, 17, s[3].kind, s[3].level}};
}

// ---- MIDI load -------------------------------------------------------------------

void LoadMidiSongParameters(App& app) {
    // Runs in stages whose order matters: neutral values, the row or the channel reset, the
    // choices made for a reserved next song, then the forced melody mute. Each stage may overwrite
    // the one before, and the microphone button and SongBaseTranspose are set from the outcome.
    SongSettingsState& st = app.songset;
    SongSettingsView* view = st.view.get();
    SequencerState& seq = app.seq;
    const std::int64_t id = app.play.CurrentSong.ID;
    const int master = seq.settings.MasterTranspose.load();
    // Kept in a local for the whole load; the flag itself is cleared near the end.
    const bool reserved = app.play.LoadingNextSong;

    NeutralSongIdentity(app);
    app.song.LocatorsFromDatabase = false;
    app.mix.MixRemainingMs = app.core.opt.MixTimeMs;
    // Stays 0 when no row is found; the save then takes the file's first tempo as the base.
    st.SongBaseTempo = 0;
    SetDefaultDrumEdit(st.DrumEdits);
    BuildDrumNoteNames(st);
    if (st.hooks.ClearLocators) st.hooks.ClearLocators();

    // The default status is NoRow, so a song with ID 0 takes the same path as one whose row is
    // missing, without a report.
    ReadResult read;
    if (id != 0) {
        read = ReadSongRow(app, RowRead::MidiLoad, id);
        if (read.status == ReadStatus::Failed) ReportReadFailure(app, read.error);
    }
    const bool found = read.status == ReadStatus::Found;

    std::string muteList;
    bool melodyMuted = false;
    std::int32_t baseTempo = 0;
    if (!found) {
        {
            PlaybackLock hold(seq);
            // The same value the row path hands to DecodeFlagged as the default for TrackPCG.
            for (int ch = 1; ch <= 16; ++ch) seq.ChProgram[ch] = 254;
            ResetChannelParametersLocked(app);
        }
        FinishChannelReset(app, view);
    } else {
        const RowCells& row = read.row;
        TakeText(row["Title"], st.SongTitle);
        TakeText(row["Interpreter"], st.SongInterpreter);
        TakeText(row["Author"], st.SongAuthor);
        TakeText(row["Media"], app.shell.view.SongMediaPath);
        TakeText(row["TextFile"], app.media.SongTextFile);
        // Copied before ApplyMediaCell at the end, which may clear SongMediaPath.
        st.DbSongMediaPath = app.shell.view.SongMediaPath;
        st.SongKey = DecodeExtra1(row["Extra1"]);

        const MidiTempo tempo = DecodeMidiTempo(DecodeNumber(row["Tempo"]), DecodeNumber(row["TempoP"]));
        baseTempo = tempo.baseTempo;
        // The cell holds the key relative to the master transposition, because the save subtracts
        // it; master is therefore passed in here.
        const int transpose = LoadedTranspose(DecodeNumber(row["Transpose"]), master);
        const int volume = LoadedVolume(DecodeNumber(row["Volume"]));
        // Decoding and encoding again brings the stored list into one text form, which both the
        // mute call below and SongMutedChannels use.
        muteList = EncodeChOff(DecodeChOff(row["ChOff"]));
        // If either condition fails, the channels keep the ports and by-user flags they have now,
        // although TrackOut is still decoded.
        const bool readPorts = app.core.opt.AllowMultiMidiOut && !app.core.derived.LockChannelPorts;
        const int base = seq.settings.BaseMidiVol.load();
        const PerChannel<int> vol = DecodeTrackVol(row["TrackVol"], base);
        const FlaggedChannels port = DecodeFlagged(row["TrackOut"], seq.settings.DefaultPort.load());
        const FlaggedChannels pan = DecodeFlagged(row["TrackPan"], 64);
        const FlaggedChannels rev = DecodeFlagged(row["TrackRev"], 0);
        const FlaggedChannels cho = DecodeFlagged(row["TrackCho"], 0);
        const FlaggedChannels pcg = DecodeFlagged(row["TrackPCG"], 254);
        const PerChannel<int> key = DecodeTrackKey(row["TrackKey"]);
        const PerChannel<int> tim = DecodeCentered(row["TrackTim"]), cut = DecodeCentered(row["TrackCut"]),
                              atk = DecodeCentered(row["TrackAtk"]), rel = DecodeCentered(row["TrackRel"]),
                              dec = DecodeCentered(row["TrackDec"]), mod = DecodeCentered(row["TrackMod"]),
                              mdl = DecodeCentered(row["TrackMDL"]), mfq = DecodeCentered(row["TrackMFQ"]);
        const Banks banks = DecodeTrackBank(row["TrackBANK"]);
        // Decoded into the table SetDefaultDrumEdit filled above, so that call has to come first.
        DecodeDrumEdit(row["DrumEdit"], st.DrumEdits);
        const Extras extras = DecodeDrumEx1(row["DrumEx1"], true);
        const bool locatorFlag = DecodeNumber(row["Locators"]).value_or(0) != 0;
        std::int32_t mask = DecodeExtra2(row["Extra2"]);
        std::array<bool, 17> locks{};
        // A mask of 0 or below leaves all locks off. MaskToFlags uses the mask up, so it must not
        // be read after this.
        if (mask > 0) MaskToFlags(mask, locks);

        app.core.opt.ScoreSheetTracks = extras.scoreSheetTracks;
        app.media.SecondAudioVolume = extras.secondAudioVolume;

        // For a reserved song the key and factor prepared with the next-song display win over the
        // row's. They are chosen before the hold, so the clock does not run for a moment with the
        // row's values.
        const int songTranspose = reserved ? app.controls.NextSongTranspose : transpose;
        const double factor = reserved ? UsableFactor(app.controls.NextSongTempoFactor) : tempo.factor;
        {
            // The cells are decoded by now, so the hold contains little beyond assignments and the
            // clock is kept waiting briefly. One hold also keeps the tick from seeing a mixture of
            // two songs' channels.
            PlaybackLock hold(seq);
            // No note-off may go out under another key than its note-on.
            if (seq.ClockRunning.load() && seq.SongTranspose.load() != songTranspose) ReleaseAllNotes(seq);
            const bool mixing = seq.peers.IsMixing;
            for (int ch = 1; ch <= 16; ++ch) {
                // A song loaded during a mix starts with velocity scale 0, otherwise with 1.
                seq.ChVelScale[ch] = mixing ? 0.0 : 1.0;
                seq.ChVolume[ch] = 127;
                // The row's volume goes to ChUserVolume, which is also the field the save reads;
                // ChVolume starts at 127 for each channel.
                seq.ChUserVolume[ch] = vol[ch];
                if (readPorts) {
                    seq.ChannelPort[ch] = port.value[ch];
                    // By-user flags are stored as -1 or 0, and the save tests them against 0. They
                    // record whether a value was set by the user, apart from the value itself.
                    seq.ChPortByUser[ch] = port.byUser[ch] ? -1 : 0;
                }
                seq.ChPan[ch] = pan.value[ch];
                seq.ChPanByUser[ch] = pan.byUser[ch] ? -1 : 0;
                seq.ChReverb[ch] = rev.value[ch];
                seq.ChReverbByUser[ch] = rev.byUser[ch] ? -1 : 0;
                seq.ChChorus[ch] = cho.value[ch];
                seq.ChChorusByUser[ch] = cho.byUser[ch] ? -1 : 0;
                seq.ChBankMsb[ch] = static_cast<std::uint8_t>(banks.msb[ch]);
                seq.ChBankLsb[ch] = static_cast<std::uint8_t>(banks.lsb[ch]);
                seq.ChProgram[ch] = pcg.value[ch];
                seq.ChProgramByUser[ch] = pcg.byUser[ch] ? -1 : 0;
                seq.ChTranspose[ch] = key[ch];
                seq.ChTimbre[ch] = tim[ch];
                seq.ChCutoff[ch] = cut[ch];
                seq.ChAttack[ch] = atk[ch];
                seq.ChRelease[ch] = rel[ch];
                seq.ChDecay[ch] = dec[ch];
                seq.ChModDepth[ch] = mod[ch];
                seq.ChVelOffset[ch] = mdl[ch];
                seq.ChModRate[ch] = mfq[ch];
                seq.ChNoTranspose[ch] = locks[static_cast<std::size_t>(ch)] ? -1 : 0;
            }
            ResetDrumMapsLocked(seq);
            ResetDrumNoteParams(seq);
            // Applied in the same hold as the channel values. The result later decides the state
            // of vbkMic, unless a later stage changes the mute.
            melodyMuted = ApplyMuteListLocked(seq, muteList);
            seq.SongTranspose = songTranspose;
            SetTickFactorLocked(seq, factor);
            seq.MidiMasterVolume = volume;
        }
        // The effect lists and faders, then the calls their handlers made.
        FillEffectControls(app, view, extras);
        RunEffectCalls(app, MidiEffectCalls(extras, app.media.CurrentDeck));
        st.EfxCombosIdle = false;

        // Without the flag or the hook, LocatorsFromDatabase keeps the false set at the top.
        if (locatorFlag && st.hooks.LoadLocators) app.song.LocatorsFromDatabase = st.hooks.LoadLocators(id);
        st.SongBaseTempo = baseTempo;
        if (view) {
            view->ShowKeyShift(songTranspose);
            view->ShowTargetTempo(TargetTempoText(baseTempo, factor));
            view->SetMidiVolumeSlider(volume);
        }
    }

    // Runs with or without a row. Key and factor are stored again because the reset branch above
    // knows nothing of the reserved values.
    if (reserved) {
        // Channel 4 follows the next-song melody button, whatever ChOff says.
        const bool off = app.mixer.NextSongMelodyOff;
        // Used once: cleared here so the choice does not carry over to a later song.
        app.mixer.NextSongMelodyOff = false;
        const int songTranspose = app.controls.NextSongTranspose;
        const double factor = UsableFactor(app.controls.NextSongTempoFactor);
        {
            PlaybackLock hold(seq);
            if (off) {
                seq.ChMute[4] = -1;
                // Ends the notes already sounding on the channel in the same hold that sets the
                // mute, so the tick cannot start another in between.
                ChannelNotesOff(seq, 4);
            } else {
                seq.ChMute[4] = 0;
            }
            // After the row branch the keys are already equal and nothing is released; the test
            // matters after the channel reset, which set the master key.
            if (seq.ClockRunning.load() && seq.SongTranspose.load() != songTranspose) ReleaseAllNotes(seq);
            seq.SongTranspose = songTranspose;
            SetTickFactorLocked(seq, factor);
        }
        melodyMuted = off;
        if (view) {
            view->ShowChannel4Muted(off);
            view->ShowKeyShift(songTranspose);
            view->ShowTargetTempo(TargetTempoText(baseTempo, factor));
        }
        // The loop locators chosen for the next song become the range of the song now loading.
        app.song.StartLocator = app.song.LoopStartLocator;
        app.song.EndLocator = app.song.LoopEndLocator;
    }
    // Read after the reserved values are in, so the base is the key the song really starts with,
    // not necessarily the row's.
    st.SongBaseTranspose = seq.SongTranspose.load();

    // Comes last so that it wins over ChOff and the next-song button. It can only mute: when it is
    // off, the earlier result stands.
    if (app.song.MuteMelodyChannel) {
        {
            PlaybackLock hold(seq);
            seq.ChMute[4] = -1;
            ChannelNotesOff(seq, 4);
        }
        melodyMuted = true;
        if (view) view->ShowChannel4Muted(true);
    }
    // vbkMic ends equal to channel 4's mute.
    if (view) view->SetMicButton("vbkMic", melodyMuted ? 1 : 0);

    // Holds the row's own list. A mute of channel 4 from the next-song button or from
    // MuteMelodyChannel is not added to it.
    st.SongMutedChannels = found ? muteList : std::string();
    app.play.LoadingNextSong = false;

    ApplyMediaCell(app, false);
}

// ---- Audio, video, text and YouTube load --------------------------------------------

void LoadMediaSongParameters(App& app) {
    // Follows the same stages as the MIDI load, but sets up the audio player, its effects and the
    // equaliser values instead of channels. EqBandValues are only stored here; RestoreEqSliders
    // brings them to the sliders.
    SongSettingsState& st = app.songset;
    SongSettingsView* view = st.view.get();
    const std::int64_t id = app.play.CurrentSong.ID;
    const int master = app.seq.settings.MasterTranspose.load();
    const int deck = app.media.CurrentDeck;
    const bool lockVolume = app.core.derived.lockFiles.LockVolume;

    NeutralSongIdentity(app);
    app.media.AudioTempoFactor = 1.0;
    app.song.SongHasLocators = false;

    ReadResult read;
    if (id != 0) {
        // Old locators go before the read, so a missing row or a failed read does not leave them
        // behind. ID 0 is handled in the branch without a row.
        if (st.hooks.ClearLocators) st.hooks.ClearLocators();
        read = ReadSongRow(app, RowRead::MediaLoad, id);
        if (read.status == ReadStatus::Failed) ReportReadFailure(app, read.error);
    }

    Extras extras;  // neutral: kinds 1, levels 0
    if (read.status == ReadStatus::Found) {
        const RowCells& row = read.row;
        TakeText(row["Title"], st.SongTitle);
        TakeText(row["Interpreter"], st.SongInterpreter);
        TakeText(row["Author"], st.SongAuthor);
        TakeText(row["Media"], app.shell.view.SongMediaPath);
        TakeText(row["TextFile"], app.media.SongTextFile);
        const bool locatorFlag = DecodeNumber(row["Locators"]).value_or(0) != 0;
        // A media row uses the channel columns for other things: TrackVol, TrackOut and TrackPan
        // hold the three equaliser bands, TrackRev the vocal remover level and TrackCho the gain.
        // The save writes them back the same way.
        app.mixer.EqBandValues = {DecodeEqBand(row["TrackVol"]), DecodeEqBand(row["TrackOut"]),
                                  DecodeEqBand(row["TrackPan"])};
        app.media.VocalRemoverLevel = DecodeVocalRemover(row["TrackRev"]);
        app.mixer.SongAudioGain = DecodeGain(row["TrackCho"]);
        app.media.AudioTempoFactor = DecodeAudioTempo(DecodeNumber(row["TempoP"]));
        st.SongKey = DecodeExtra1(row["Extra1"]);
        extras = DecodeDrumEx1(row["DrumEx1"], false);

        app.song.SongHasLocators = locatorFlag;
        st.DbSongMediaPath = app.shell.view.SongMediaPath;
        // Set before ApplyAudioPitch, which gets no key of its own as an argument.
        app.media.AudioTranspose = LoadedTranspose(DecodeNumber(row["Transpose"]), master);
        if (view) view->ShowKeyShift(app.media.AudioTranspose);
        ApplyAudioPitch(app);

        // With the volume lock on, the current option stays in force and neither the row's volume
        // nor the slider is touched.
        int volume = app.core.opt.AudioVol;
        if (!lockVolume) {
            volume = LoadedVolume(DecodeNumber(row["Volume"]));
            if (view) view->SetAudioVolumeSlider(volume);
        }
        // During a mix the player's volume is left alone; the value is still kept in AudioVol
        // below.
        if (!app.seq.peers.IsMixing) SetPlayerVolume(app, deck, volume);

        app.media.SecondAudioVolume = extras.secondAudioVolume;
        app.media.SecondMidiVolume = extras.secondMidiVolume;
        FillEffectControls(app, view, extras);
        RunEffectCalls(app, MediaEffectCalls(extras, deck));
        st.EfxCombosIdle = false;

        if (app.core.opt.ShowChannelGain) SetChannelGain(app, deck, app.mixer.SongAudioGain);
        // The slider shows the gain even when ShowChannelGain is off and the player does not get
        // it.
        if (view) view->SetGainSlider(app.mixer.SongAudioGain);
        app.core.opt.AudioVol = volume;
        if (locatorFlag && st.hooks.LoadLocators) app.song.LocatorsFromDatabase = st.hooks.LoadLocators(id);
    } else {
        // Outside the library, or no row: neutral values, not the last song's.
        app.media.AudioTranspose = std::clamp(master, -12, 12);
        if (view) view->ShowKeyShift(app.media.AudioTranspose);
        ApplyAudioPitch(app);
        // The volume stays the performer's own (the stored option), as with
        // the volume lock: a song outside the library has none of its own.
        if (app.core.opt.ShowChannelGain) SetChannelGain(app, deck, 100);
        if (view) view->SetGainSlider(100);
        if (!app.seq.peers.IsMixing) SetPlayerVolume(app, deck, app.core.opt.AudioVol);
        // NeutralSongIdentity does not cover these three, so this branch has to reset them or the
        // last song's equaliser, vocal remover and gain would remain.
        app.mixer.EqBandValues = {0, 0, 0};
        app.media.VocalRemoverLevel = 0;
        app.mixer.SongAudioGain = 100;
        // Only for ID 0: any other ID already had its locators cleared before the read.
        if (id == 0 && st.hooks.ClearLocators) st.hooks.ClearLocators();
    }

    // The reserved key and factor replace what either branch chose, so the pitch is applied a
    // second time. The melody mute is dropped without effect here.
    if (app.play.LoadingNextSong) {
        app.mixer.NextSongMelodyOff = false;
        app.media.AudioTranspose = app.controls.NextSongTranspose;
        if (view) view->ShowKeyShift(app.media.AudioTranspose);
        ApplyAudioPitch(app);
        app.media.AudioTempoFactor = UsableFactor(app.controls.NextSongTempoFactor);
        app.song.StartLocator = app.song.LoopStartLocator;
        app.song.EndLocator = app.song.LoopEndLocator;
    }
    st.SongBaseTranspose = app.media.AudioTranspose;
    // Passing true also accepts a MIDI file as the second track. DbSongMediaPath has its copy
    // already, so the path may be cleared.
    ApplyMediaCell(app, true);
    app.play.LoadingNextSong = false;
}

void RestoreEqSliders(App& app) {
    SongSettingsView* view = app.songset.view.get();
    if (!view) return;
    // A copy, so both loops use the values as they were on entry even if a handler writes to
    // EqBandValues. The handlers run for all three bands before the first slider is set.
    const std::array<int, 3> v = app.mixer.EqBandValues;
    for (int b = 0; b < 3; ++b) view->RunEqSliderHandler(b, v[static_cast<std::size_t>(b)]);
    for (int b = 0; b < 3; ++b) view->SetEqSlider(b, v[static_cast<std::size_t>(b)]);
}

// ---- Save ---------------------------------------------------------------------------

SaveResult SaveSongParameters(App& app) {
    // Gathers the live values, encodes them in the order the UPDATE expects and reports the
    // outcome. A song without an ID, or of a kind other than MIDI, audio or video, returns the
    // untouched default result with no write and no message.
    SaveResult result;
    const std::int64_t id = app.play.CurrentSong.ID;
    const int kind = app.media.SongKind;
    if (id == 0 || (kind != kKindMidi && kind != kKindAudio && kind != kKindVideo)) return result;

    SongSettingsState& st = app.songset;
    SongSettingsView* view = st.view.get();
    SequencerState& seq = app.seq;
    const int master = seq.settings.MasterTranspose.load();
    const std::string saved = Ui(app.core.lang, kUiVirtuallySaved);

    // The effect controls as they stand.
    Extras extras;
    for (int s = 0; s < 4; ++s) {
        EffectSlot& slot = extras.slots[static_cast<std::size_t>(s)];
        slot.level = view ? std::clamp(view->EffectLevel(s), 0, 100) : 0;
        // List entry 0 is kind 1, and no selection (-1) becomes 0. Without a view all four slots
        // are saved as kind 0, level 0.
        slot.kind = view ? std::max(0, view->EffectListIndex(s) + 1) : 0;
    }
    extras.secondAudioVolume = app.media.SecondAudioVolume;
    extras.secondMidiVolume = app.media.SecondMidiVolume;

    RowWrite which = RowWrite::Video;
    std::vector<CellValue> values;
    if (kind == kKindMidi) {
        // The base may still be 0 when the load found no tempo. It is filled from the file's first
        // tempo and kept, so EncodeMidiTempoP and later saves use the same base.
        if (st.SongBaseTempo == 0 && !app.song.TempoBpm.empty()) st.SongBaseTempo = app.song.TempoBpm[0];
        // One short hold: a copy of what the tick may change.
        PerChannel<int> vol{}, key{}, tim{}, cut{}, atk{}, rel{}, dec{}, mod{}, mdl{}, mfq{};
        FlaggedChannels port, pan, rev, cho, pcg;
        Banks banks;
        std::vector<int> muted;
        std::array<bool, 17> locks{};
        int songTranspose = 0, masterVolume = 100;
        double factor = 1.0;
        {
            PlaybackLock hold(seq);
            // Only copies are made here; encoding and the database write, which may wait for a
            // lock, come after the hold so playback is not held up.
            for (int ch = 1; ch <= 16; ++ch) {
                vol[ch] = seq.ChUserVolume[ch];
                port.value[ch] = seq.ChannelPort[ch];
                port.byUser[ch] = seq.ChPortByUser[ch] != 0;
                pan.value[ch] = seq.ChPan[ch];
                pan.byUser[ch] = seq.ChPanByUser[ch] != 0;
                rev.value[ch] = seq.ChReverb[ch];
                rev.byUser[ch] = seq.ChReverbByUser[ch] != 0;
                cho.value[ch] = seq.ChChorus[ch];
                cho.byUser[ch] = seq.ChChorusByUser[ch] != 0;
                pcg.value[ch] = seq.ChProgram[ch];
                pcg.byUser[ch] = seq.ChProgramByUser[ch] != 0;
                key[ch] = seq.ChTranspose[ch];
                tim[ch] = seq.ChTimbre[ch];
                cut[ch] = seq.ChCutoff[ch];
                atk[ch] = seq.ChAttack[ch];
                rel[ch] = seq.ChRelease[ch];
                dec[ch] = seq.ChDecay[ch];
                mod[ch] = seq.ChModDepth[ch];
                mdl[ch] = seq.ChVelOffset[ch];
                mfq[ch] = seq.ChModRate[ch];
                banks.msb[ch] = seq.ChBankMsb[ch];
                banks.lsb[ch] = seq.ChBankLsb[ch];
                if (seq.ChMute[ch] != 0) muted.push_back(ch);
                locks[static_cast<std::size_t>(ch)] = seq.ChNoTranspose[ch] != 0;
            }
            songTranspose = seq.SongTranspose;
            masterVolume = seq.MidiMasterVolume;
            factor = seq.TickFactor.load();
        }
        const std::int32_t tempoP = EncodeMidiTempoP(st.SongBaseTempo, factor);
        const std::string chOff = EncodeChOff(muted);
        // Stored relative to the master key: a song playing at 3 with master 1 is saved as 2.
        const int transpose = songTranspose - master;
        extras.scoreSheetTracks = app.core.opt.ScoreSheetTracks;
        const bool ports = app.core.opt.AllowMultiMidiOut;
        // The statement and the port value pushed below depend on the same flag. If they
        // disagreed, each later value would land in the wrong column.
        which = ports ? RowWrite::MidiWithPorts : RowWrite::Midi;
        // The order must match WriteColumns for the chosen write, since the values are bound by
        // position: 22 of them, or 23 with ports.
        values = {CellValue::Int(tempoP),
                  CellValue::Text(chOff),
                  CellValue::Int(transpose),
                  CellValue::Int(masterVolume),
                  CellValue::Blob(EncodeTrackVol(vol, seq.settings.BaseMidiVol.load()))};
        if (ports) values.push_back(CellValue::Blob(EncodeFlagged(port)));
        for (const FlaggedChannels* f : {&pan, &rev, &cho, &pcg}) values.push_back(CellValue::Blob(EncodeFlagged(*f)));
        values.push_back(CellValue::Blob(EncodeTrackKey(key)));
        // TrackCut comes before TrackTim in the UPDATE, the reverse of the order used when
        // loading.
        for (const PerChannel<int>* c : {&cut, &tim, &atk, &rel, &dec, &mod, &mdl, &mfq})
            values.push_back(CellValue::Blob(EncodeCentered(*c)));
        // The program's by-user flags go along with the banks, which have none of their own.
        values.push_back(CellValue::Blob(EncodeTrackBank(banks, pcg.byUser)));
        values.push_back(CellValue::Blob(EncodeDrumEdit(st.DrumEdits)));
        values.push_back(CellValue::Int(FlagsToMask(locks)));
        values.push_back(CellValue::Blob(EncodeDrumEx1(extras, true)));
        // Built before the write while the values are at hand, and cleared again if the write
        // fails.
        result.caption = saved + "  (Choff :" + chOff + "  Tempo :" + std::to_string(tempoP) +
                         "  Key Transpose :" + std::to_string(transpose) + " Volume :" +
                         std::to_string(masterVolume) + ")";
    } else {
        const int transpose = app.media.AudioTranspose - master;
        // The volume saved is the option the load and the performer share, not a value asked from
        // the player.
        const int volume = app.core.opt.AudioVol;
        values = {CellValue::Int(transpose),
                  CellValue::Int(volume),
                  CellValue::Blob(EncodeDecimal(app.mixer.EqBandValues[0])),
                  CellValue::Blob(EncodeDecimal(app.mixer.EqBandValues[1])),
                  CellValue::Blob(EncodeDecimal(app.mixer.EqBandValues[2])),
                  CellValue::Blob(EncodeDecimal(app.media.VocalRemoverLevel)),
                  CellValue::Blob(EncodeDecimal(app.mixer.SongAudioGain))};
        // Video stops at the seven common values; audio adds tempo and effects for nine, so a
        // video's effect slots are not written.
        if (kind == kKindAudio) {
            which = RowWrite::Audio;
            values.push_back(CellValue::Int(EncodeAudioTempoP(app.media.AudioTempoFactor)));
            values.push_back(CellValue::Blob(EncodeDrumEx1(extras, false)));
        }
        result.caption = saved + "  (Key Transpose :" + std::to_string(transpose) + "  Volume :" +
                         std::to_string(volume) + ")";
    }

    const WriteResult w = WriteSongRow(app, which, id, values);
    if (w.failure == WriteFailure::None) {
        result.outcome = SaveResult::Outcome::Saved;
        // The caption in the sung lyric colour, as a stored song's confirmation.
        if (app.core.services.status)
            app.core.services.status->ShowColouredStatusMessage(result.caption, app.core.opt.KarSungColor[0]);
        return result;
    }
    result.outcome = SaveResult::Outcome::Failed;
    result.caption.clear();
    // None has already returned above. Only the default case, a database error, puts the engine's
    // own text into the reason.
    switch (w.failure) {
    case WriteFailure::NotOpen: result.reason = Ui(app.core.lang, kUiReasonNotOpen); break;
    case WriteFailure::NoRow: result.reason = Ui(app.core.lang, kUiReasonNoRow); break;
    case WriteFailure::Busy: result.reason = Ui(app.core.lang, kUiReasonBusy); break;
    default: result.reason = Replace1(Ui(app.core.lang, kUiReasonDbError), w.error); break;
    }
    const std::string text = Replace1(Ui(app.core.lang, kUiNotSaved), result.reason);
    // The log also gets the raw database text in brackets when there is one. A library found busy
    // before the attempt has none, while a lock met during the transaction does.
    app.core.debug.Add("song settings", text + (w.error.empty() ? std::string() : " (" + w.error + ")"));
    if (app.core.services.status) app.core.services.status->ShowStatusMessage(text);
    return result;
}

// ---- Next song ------------------------------------------------------------------------

void ShowNextSongInfo(App& app) {
    // Reads the reserved song's row and leaves its key, tempo factor and melody mute where the
    // next load will pick them up. If there is no song or no row, the neutral start values below
    // are stored and shown instead: no transposition of its own, factor 1 and tempo 100.
    SongSettingsState& st = app.songset;
    SongSettingsView* view = st.view.get();
    const SongEntry& next = app.play.NextSong;
    const int master = app.seq.settings.MasterTranspose.load();

    st.NextSongInterpreter.clear();
    st.NextSongAuthor.clear();
    std::int32_t transpose = 0;
    double factor = 1.0;
    std::int32_t fileTempo = 100;
    std::string muteList;
    std::string key;
    // Cleared in any case, so a song without stored locators does not inherit the loop range of
    // the one shown before.
    if (st.hooks.ClearLoopLocators) st.hooks.ClearLoopLocators();

    if (next.ID != 0) {
        const ReadResult read = ReadSongRow(app, RowRead::NextSong, next.ID);
        if (read.status == ReadStatus::Failed) ReportReadFailure(app, read.error);
        if (read.status == ReadStatus::Found) {
            const RowCells& row = read.row;
            TakeText(row["Interpreter"], st.NextSongInterpreter);
            TakeText(row["Author"], st.NextSongAuthor);
            const auto tempo = DecodeNumber(row["Tempo"]);
            const auto tempoP = DecodeNumber(row["TempoP"]);
            // The entry's Type decides how the tempo is decoded, while the file's extension
            // further down decides how it is displayed.
            const std::string type = Upper3(next.Type);
            if (type == "MID" || type == "KAR" || type == "MGV") {
                // Without a usable file tempo the stored tempo means nothing:
                // factor 1 and the start value 100 on both labels.
                if (tempo && *tempo >= 1) {
                    fileTempo = *tempo;
                    factor = DecodeMidiTempo(tempo, tempoP).factor;
                }
            } else {
                if (tempo && *tempo >= 1) fileTempo = *tempo;
                factor = DecodeAudioTempo(tempoP);
            }
            // Kept without the master key for now: the chord name below needs the row's own shift,
            // and master is added through LoadedTranspose later.
            transpose = DecodeNumber(row["Transpose"]).value_or(0);
            muteList = EncodeChOff(DecodeChOff(row["ChOff"]));
            key = DecodeExtra1(row["Extra1"]);
            if (DecodeNumber(row["Locators"]).value_or(0) != 0 && st.hooks.LoadLoopLocators)
                st.hooks.LoadLoopLocators(next.ID);
        }
    }

    const std::vector<int> mutes = ParseChOffText(muteList);
    // Channel 4 counts as the melody here, as in the MIDI load; a list with channels 2, 4 and 10
    // turns the button on.
    const bool melodyOff = std::find(mutes.begin(), mutes.end(), 4) != mutes.end();
    app.mixer.NextSongMelodyOff = melodyOff;
    if (view) view->SetMicButton("vbkMic2", melodyOff ? 1 : 0);

    if (app.core.opt.ChrdTransposition && transpose != 0 && st.hooks.TransposeChordName)
        key = st.hooks.TransposeChordName(key, transpose);
    // Done after the transposition, so TransposeChordName gets the name in its stored notation.
    if (app.core.opt.ChrdNotate == 1 && st.hooks.ChordRootToItalian) key = st.hooks.ChordRootToItalian(key);

    // Taken by the next load that runs with LoadingNextSong set, so this has to run before it.
    app.controls.NextSongTempoFactor = factor;
    app.controls.NextSongTranspose = LoadedTranspose(transpose, master);
    if (app.controls.window) app.controls.window->ShowLoopLocatorButtons();

    NextSongRow row;
    row.interpreter = st.NextSongInterpreter;
    row.author = st.NextSongAuthor;
    row.key = key;
    row.transpose = std::to_string(app.controls.NextSongTranspose);
    const std::string fileExt = Upper3(next.File);
    if (fileExt == "MP3" || fileExt == "WAV") {
        row.fileTempo = "N/D";
        // Audio has no beat tempo to show, so the speed appears as a percentage: factor 1.1 gives
        // "110%". Other files show the resulting tempo, 120 at factor 1.25 as "150".
        row.playTempo = WholeText(factor * 100.0) + "%";
    } else {
        row.fileTempo = std::to_string(fileTempo);
        row.playTempo = WholeText(factor * fileTempo);
    }
    if (view) view->ShowNextSongRow(row);
}

}  // namespace zv::songset
