#pragma once
// What the running order needs of its neighbours: the loaders, the sequencer's
// stop, the audio queue, the main window's song grid and next-song labels,
// the per-song settings and the song lists. Each call has a do-nothing
// default, the behaviour while the neighbour is not there; the application
// installs an adapter over the real subsystems and tests install a recorder.

#include "playback/song_entry.h"

#include <cstdint>
#include <string>

namespace zv {

class IPlaybackPeers {
public:
    virtual ~IPlaybackPeers() = default;

    // ---- Loaders (each checks the file exists and reports its own failure) --
    virtual void LoadSong(const std::string& path, bool secondTrack, bool keepSettings) {
        (void)path, (void)secondTrack, (void)keepSettings;
    }
    virtual void LoadAudio(const std::string& path) { (void)path; }
    virtual void LoadVideoSong(const std::string& path, bool keepMedia) { (void)path, (void)keepMedia; }
    virtual void LoadTextDocument(const std::string& path) { (void)path; }
    virtual void LoadPictureDocument(const std::string& path) { (void)path; }
    // Refuses while the online service is not there.
    virtual bool PlayYoutubeSong(const std::string& ref, const std::string& title, const std::string& file) {
        (void)ref, (void)title, (void)file;
        return false;
    }
    // Opens an audio file in the deck the next LoadAudio will use.
    virtual void QueueSong(const std::string& path) { (void)path; }
    virtual void StopSong() {}
    // Melody channel (MIDI channel 4) muted right now.
    virtual bool MelodyChannelMuted() { return false; }

    // ---- Main window ------------------------------------------------------
    virtual bool MainWindowVisible() { return false; }
    virtual bool LogoVisible() { return false; }
    virtual void FocusPicture1() {}
    virtual void Move_barraAccordi() {}
    virtual void SetNextTitleCaption(const std::string& caption) { (void)caption; }
    virtual void SetNextInterpreterCaption(const std::string& caption) { (void)caption; }
    virtual void SetNextAuthorCaption(const std::string& caption) { (void)caption; }
    virtual bool ListFrameVisible() { return false; }
    virtual int LockListValue() { return 0; }
    virtual bool DjPanelVisible() { return false; }
    // The type labels were recomputed for `path` (PlaybackState::Labels holds
    // what they show): draw them.
    virtual void ShowSongTypeLabels(const std::string& path) { (void)path; }

    // ---- The song grid (model and its view MSfilesGrid) --------------------
    // The entry at a cell; an empty entry outside the grid.
    virtual SongEntry GridEntry(int col, int row) { (void)col, (void)row; return {}; }
    virtual int GridRows() { return 0; }
    virtual int GridCols() { return 0; }
    virtual int GridRow() { return 0; }
    virtual int GridCol() { return 0; }
    virtual int GridRowSel() { return 0; }
    virtual int GridColSel() { return 0; }
    // Moving the current cell moves the selection with it.
    virtual void SetGridRow(int row) { (void)row; }
    virtual void SetGridCol(int col) { (void)col; }
    virtual void SetGridLeftCol(int col) { (void)col; }
    virtual void SetGridTopRow(int row) { (void)row; }
    virtual void SetGridRedraw(bool on) { (void)on; }
    virtual int CountGridSongs() { return 0; }
    virtual void MarkPlayedEntries() {}
    // The list shown in the grid: its stop flag (SongListStop).
    virtual bool CurrentListStops() { return false; }

    // ---- Per-song settings of the next song --------------------------------
    // Shows the next song's stored settings in the next-song labels.
    virtual void ShowNextSongInfo(const SongEntry& next) { (void)next; }
    virtual std::string NextSongInterpreter() { return {}; }
    virtual std::string NextSongAuthor() { return {}; }

    // ---- Sequencer (MIDI songs) --------------------------------------------
    virtual void PlaySong() {}
    virtual void StartClock() {}
    virtual void StopClock() {}
    virtual bool ClockRunning() { return false; }
    virtual void SilenceAll() {}
    virtual double SongPos() { return 0.0; }
    virtual double TicksPerBeat() { return 500.0; }
    // Both take the playback mutex and set TickLock while they rewrite the position.
    virtual void FastForwardTo(int32_t target) { (void)target; }
    virtual void RewindTo(int32_t target) { (void)target; }

    // ---- Audio and video songs ----------------------------------------------
    virtual void PlayAudio() {}
    virtual void SeekAudio(int64_t ms, bool keepLyrics) { (void)ms, (void)keepLyrics; }
    virtual void FastForwardAudio() {}
    virtual void RewindAudio() {}
    // The audio player: 0 idle (opening counts as idle), 1 playing, 2 paused.
    virtual int PlayerState(int slot) { (void)slot; return 0; }
    virtual void PlayerPlay(int slot) { (void)slot; }
    virtual void PlayerPause(int slot) { (void)slot; }
    virtual bool SecondTrackIsAudio() { return false; }
    virtual bool SecondTrackIsMidi() { return false; }
    virtual void VideoPause(int slot) { (void)slot; }
    virtual void VideoResume(int slot) { (void)slot; }
    virtual void VideoForward() {}
    virtual void VideoRewind() {}
    virtual void ShowVideoOutputs(bool keep) { (void)keep; }
    virtual bool VideoOnDirectX() { return false; }
    virtual bool VideoBackgroundActive() { return false; }
    virtual void StopVideoGraphs() {}
    virtual void RunVideoGraphs() {}
    // 0 stopped, 1 paused, 2 running.
    virtual int GetVideoGraphState() { return 0; }

    // ---- Editors and extra players -------------------------------------------
    virtual bool SongEditorOpen() { return false; }
    virtual void EditTestKar() {}
    virtual bool BacktrackActive() { return false; }
    virtual void StopBacktrack() {}  // STOP_BACKTRACK and its timer off
    virtual bool DrummerVisible() { return false; }
    virtual void DrummerCommand(int command) { (void)command; }

    // ---- What the audio player's events reach ----------------------------------
    virtual bool DeckReverse(int deck) { (void)deck; return false; }
    virtual void PadActive(int pad) { (void)pad; }      // SamplePlayer.ActiveCH
    virtual void PadInactive(int pad) { (void)pad; }    // SamplePlayer.DeactiveCH
    virtual bool BacktrackPlaying() { return false; }
    virtual void LoadNextBacktrack() {}                 // BacktrackW.LOAD_BACKTRACK
    virtual void PreListenEnded() {}                    // the pre-listen panel's own end
    virtual void PlayerAnalyzeWave(int deck) { (void)deck; }
    virtual void WaveViewReset(int deck) { (void)deck; }
    virtual void HideLabelSave() {}
    virtual void DefaultMousePointer() {}
    virtual bool Picture1Visible() { return false; }
    virtual bool MediaExplorerVisible() { return false; }
    virtual void DjAction(int action) { (void)action; }  // DJControl.Action
    virtual void EditWaveAnalysisDone() {}
    virtual void ShowWaitWindow(const std::string& title, const std::string& subtitle, bool hide) {
        (void)title, (void)subtitle, (void)hide;
    }
    virtual void SetWaitSubtitle(const std::string& subtitle) { (void)subtitle; }
    virtual void PlayerClose(int slot) { (void)slot; }

    // ---- The end of an export (the render's last event) ----------------------
    // The lyrics kind of a MIDI file (0: no lyrics).
    virtual int DetectMidiLyricsKind(const std::string& path) { (void)path; return 0; }
    // Reads the lyric synchronisation (chords when chordMode) of a MIDI file
    // into the loaded audio song.
    virtual void ImportSyncFromMidi(const std::string& path, bool chordMode) { (void)path, (void)chordMode; }
    // The MIDI file component lets go of its file (its close operation).
    virtual void CloseMidiFile() {}

    // ---- Open dialog, drops, import ---------------------------------------------
    // Shows the open dialog with a filter of "description|patterns|" entries;
    // the chosen path, "" when cancelled. Filter index, folder and title carry
    // over between uses.
    virtual std::string ShowOpenDialog(const std::string& filter) { (void)filter; return {}; }
    // The video reference a ".ytb" file holds.
    virtual std::string ReadYtbVideoRef(const std::string& path) { (void)path; return {}; }
    // Adds a file to the quick list (list 10); false when it is full.
    virtual bool AddToQuickList(const std::string& path) { (void)path; return false; }
    virtual int CurrentSongList() { return 0; }
    virtual void OpenSongList(int list) { (void)list; }
    // The database window's import of one file (modal); returns when it closes.
    virtual void ImportOneFile(const std::string& path) { (void)path; }

    // ---- Text and picture songs --------------------------------------------------
    virtual void SetTitleCaption(const std::string& caption) { (void)caption; }       // LabelTitle
    virtual void SetAuthorCaption(const std::string& caption) { (void)caption; }      // LabelAuthor
    virtual void SetInterpreterCaption(const std::string& caption) { (void)caption; } // LabelInterpreter
    virtual std::string InterpreterCaption() { return {}; }
    virtual void SetCurrentCaption(const std::string& caption) { (void)caption; }     // LabelCurrent
    virtual void SetTempoCaption(const std::string& caption) { (void)caption; }       // LblTempo
    virtual void EnableSaveSettings(bool on) { (void)on; }                            // CmdSaveVirtually
    virtual void HideCdgPicture() {}                                                  // ImageCDG
    virtual void ClearChordGrid() {}
    virtual void ClearLyrics() {}
    // A database song's stored media parameters: sets its author, performer
    // and background picture (SongMediaPath) among others.
    struct MediaSongParameters {
        std::string author, interpreter, mediaPath;
    };
    virtual MediaSongParameters LoadMediaSongParameters(int64_t id) { (void)id; return {}; }
    virtual std::string SongMediaPath() { return {}; }
    virtual void SetSongMediaPath(const std::string& path) { (void)path; }
    // The main window's background: the picture at `path` fitted over its
    // inner area less `margin` pixels top and bottom; "" the karaoke
    // background. A picture that cannot be decoded leaves no background.
    virtual void SetMainBackground(const std::string& path, int margin) { (void)path, (void)margin; }
    virtual void ShowLogo2() {}  // Logo2 shown, ImageLogo hidden
    virtual bool KarMonVisible() { return false; }
    // The monitor shows the song's picture or its default background.
    virtual void LoadMonitorBackground() {}
    virtual void AppendSiaeLogEntry() {}
    // Where the reading desk goes: the main window's client area and frames.
    struct DeskArea {
        bool mixerVisible = false;
        int statusHeight = 0, bottomHeight = 0, clientWidth = 0, clientHeight = 0;
    };
    virtual DeskArea ReadingDeskArea() { return {}; }
    virtual void ShowTabletButton() {}  // CommandTablet
    virtual void HideTabletButton() {}

    // ---- Stopping --------------------------------------------------------------
    // StopSong's place for stopping a running fade (the crossfade work fills
    // it); nothing while there is none.
    virtual void StopFade() {}
};

}  // namespace zv
