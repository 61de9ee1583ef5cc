/*
 * Each command a test triggers leaves a text entry in one log or a value in a public field, and
 * each query answers from fields the test sets beforehand. A few commands also write state back,
 * so later queries agree with them: the song loaders set the App's song kind, clock calls flip the
 * running flag, and seeks move the song position. Most other commands change nothing beyond their
 * log entry, so a test that needs their effect sets the matching field itself.
 */
#pragma once
// A recording stand-in for the running order's neighbours: one ordered call
// log, a song grid with its cursor, and loaders that find every file except
// the ones named missing.

#include "core/app.h"
#include "playback/playback_peers.h"
#include "playback/running_order.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace zv::test {

// Not every call is logged: cursor moves and several captions only overwrite their field, so a
// test checks those by value and has no order for them.
class FakePlaybackPeers : public IPlaybackPeers {
public:
    // The App is kept by reference and must outlive this object; loaders write to it, and some log
    // entries read it.
    explicit FakePlaybackPeers(App& app) : app_(app) {}

    // Entries are the call name, its arguments, and sometimes a trailing word for a flag. Nothing
    // here clears the log, so a test drops its setup entries itself. Rewording an entry changes
    // what string comparisons see.
    std::vector<std::string> log;
    // Matched against the exact path string, without normalising, and consulted only by the five
    // loaders that go through Found. Queueing, importing and the YouTube call ignore it.
    std::set<std::string> missing;
    // The grid, column by column.
    std::vector<std::vector<SongEntry>> columns;
    // Independent of the columns: filling them leaves this at 0, and GridEntry bounds rows by the
    // column's own length instead.
    int rowCount = 0;  // the grid's Rows (the single-column layout)
    int row = 0, col = 0, leftCol = 0, topRow = 0;
    bool redraw = true;
    bool listFrameVisible = false, djPanel = false, listStops = false, logoVisible = true;
    int lockList = 0;
    std::string nextCaption = "STOP", nextInterpreter, nextAuthor;
    std::string interpreterInfo, authorInfo;  // what ShowNextSongInfo would read

    // Entries shorthand: one column of (title, type) with paths /m/<title>.<type>.
    static SongEntry Entry(const std::string& title, const std::string& type, int64_t id = 0) {
        // Entry("a", "mid") has the path /m/a.mid and ID 0; with that ID ShowNextSongInfo leaves
        // the singer and author blank.
        return SongEntry{title, "/m/" + title + "." + type, type, id};
    }

    // ---- Loaders ------------------------------------------------------------
    bool Found(const std::string& path) {
        // Only a failed lookup is logged, and after the loader's own entry: "LoadSong /m/a.mid",
        // then "missing /m/a.mid".
        if (!missing.count(path)) return true;
        log.push_back("missing " + path);
        return false;
    }
    void LoadSong(const std::string& path, bool secondTrack, bool keepSettings) override {
        // Either flag, or both, gives the same suffix, so the log tells that some flag was set but
        // not which.
        log.push_back("LoadSong " + path + (secondTrack || keepSettings ? " flags" : ""));
        // Leaving here keeps the previous song kind and skips NoteSongFileFound, so the running
        // order sees a load that did not take place.
        if (!Found(path)) return;
        app_.play.SongKind = kKindMidi;
        NoteSongFileFound(app_);
    }
    void LoadAudio(const std::string& path) override {
        // The suffix must be read before the flag is cleared below. After QueueSong, the first
        // successful LoadAudio logs "queued" and the next one does not; a missing file leaves the
        // flag set, so the following load still logs it.
        log.push_back("LoadAudio " + path + (app_.play.PreloadedNextAudio ? " queued" : ""));
        if (!Found(path)) return;
        app_.play.PreloadedNextAudio = false;
        app_.play.SongKind = kKindAudio;
        NoteSongFileFound(app_);
    }
    void LoadVideoSong(const std::string& path, bool keepMedia) override {
        log.push_back("LoadVideoSong " + path + (keepMedia ? " keep" : ""));
        if (!Found(path)) return;
        app_.play.SongKind = kKindVideo;
        NoteSongFileFound(app_);
    }
    void LoadTextDocument(const std::string& path) override {
        log.push_back("LoadTextDocument " + path);
        // Text and picture documents change the song kind but, unlike the song, audio and video
        // loaders, do not call NoteSongFileFound.
        if (Found(path)) app_.play.SongKind = kKindSheet;
    }
    void LoadPictureDocument(const std::string& path) override {
        log.push_back("LoadPictureDocument " + path);
        if (Found(path)) app_.play.SongKind = kKindSheet;
    }
    bool PlayYoutubeSong(const std::string& ref, const std::string& title, const std::string& file) override {
        // The three arguments are joined with bars into one entry, and the song kind stays as it
        // was because the call reports false.
        log.push_back("PlayYoutubeSong " + ref + "|" + title + "|" + file);
        return false;
    }
    void QueueSong(const std::string& path) override {
        log.push_back("QueueSong " + path);
        app_.play.PreloadedNextAudio = true;
    }
    // Only logged: the clock flag, player states and song kind keep their values.
    void StopSong() override { log.push_back("StopSong"); }

    // ---- Main window --------------------------------------------------------
    bool MainWindowVisible() override { return true; }
    bool LogoVisible() override { return logoVisible; }
    void FocusPicture1() override { log.push_back("FocusPicture1"); }
    void SetNextTitleCaption(const std::string& c) override { nextCaption = c; }
    void SetNextInterpreterCaption(const std::string& c) override {
        log.push_back("LabelInterpreter2 " + c);
        nextInterpreter = c;
    }
    void SetNextAuthorCaption(const std::string& c) override {
        log.push_back("LabelAuthor2 " + c);
        nextAuthor = c;
    }
    bool ListFrameVisible() override { return listFrameVisible; }
    int LockListValue() override { return lockList; }
    bool DjPanelVisible() override { return djPanel; }
    void ShowSongTypeLabels(const std::string& path) override { log.push_back("ShowSongTypeLabels " + path); }

    // ---- Grid ---------------------------------------------------------------
    SongEntry GridEntry(int c, int r) override {
        if (c < 0 || c >= static_cast<int>(columns.size())) return {};
        const auto& column = columns[static_cast<size_t>(c)];
        // Rows are checked against this column alone, so columns may differ in length. With
        // columns of 3 and 1 entries, column 1 row 2 gives an empty entry, as does any negative
        // index.
        if (r < 0 || r >= static_cast<int>(column.size())) return {};
        return column[static_cast<size_t>(r)];
    }
    int GridRows() override { return rowCount; }
    int GridCols() override { return static_cast<int>(columns.size()); }
    int GridRow() override { return row; }
    int GridCol() override { return col; }
    // The selection's end is the cursor itself, so the selection is always a single cell.
    int GridRowSel() override { return row; }
    int GridColSel() override { return col; }
    void SetGridRow(int r) override { row = r; }
    void SetGridCol(int c) override { col = c; }
    void SetGridLeftCol(int c) override { leftCol = c; }
    void SetGridTopRow(int r) override { topRow = r; }
    void SetGridRedraw(bool on) override {
        log.push_back(on ? "Redraw on" : "Redraw off");
        redraw = on;
    }
    int CountGridSongs() override {
        int n = 0;
        // An entry counts when its path has more than three characters: "/m/a.mid" adds 1, an
        // empty path adds 0. All columns are walked, whatever rowCount says.
        for (const auto& column : columns)
            for (const auto& e : column) n += e.File.size() > 3;
        return n;
    }
    void MarkPlayedEntries() override { log.push_back("MarkPlayedEntries"); }
    bool CurrentListStops() override { return listStops; }

    void ShowNextSongInfo(const SongEntry& next) override {
        log.push_back("ShowNextSongInfo " + next.Title);
        // An ID of 0 overwrites both texts with blanks, so nothing from the previously shown song
        // remains for the two getters below.
        interpreterInfo = next.ID ? "artist of " + next.Title : "";
        authorInfo = next.ID ? "author of " + next.Title : "";
    }
    std::string NextSongInterpreter() override { return interpreterInfo; }
    std::string NextSongAuthor() override { return authorInfo; }


    // ---- Sequencer, players, video, extra players -----------------------------
    bool clockRunning = false, secondAudio = false, secondMidi = false, editorOpen = false;
    bool backtrack = false, drummer = false, directX = false, backgroundVideo = false;
    double songPos = 0.0, ticksPerBeat = 500.0;
    int graphState = 0;
    // Slots 0 to 18, all starting at 0. Access goes through at(), so a slot outside the range
    // throws instead of reading a neighbour.
    std::array<int, 19> playerState{};

    // Does not start the clock; only StartClock sets clockRunning.
    void PlaySong() override { log.push_back("PlaySong"); }
    void StartClock() override {
        log.push_back("StartClock");
        clockRunning = true;
    }
    void StopClock() override {
        log.push_back("StopClock");
        clockRunning = false;
    }
    bool ClockRunning() override { return clockRunning; }
    void SilenceAll() override { log.push_back("SilenceAll"); }
    double SongPos() override { return songPos; }
    double TicksPerBeat() override { return ticksPerBeat; }
    void FastForwardTo(int32_t t) override {
        // The suffix records whether the clock ran at the moment of the seek, which shows if the
        // caller stopped it first.
        log.push_back("FastForwardTo " + std::to_string(t) + (clockRunning ? " running" : ""));
        songPos = t;
    }
    void RewindTo(int32_t t) override {
        log.push_back("RewindTo " + std::to_string(t) + (clockRunning ? " running" : ""));
        // The position is held at 0 or above while the log keeps the requested tick:
        // RewindTo(-500) logs "RewindTo -500" and leaves songPos at 0.
        songPos = t < 0 ? 0 : t;
    }
    void PlayAudio() override { log.push_back("PlayAudio"); }
    void SeekAudio(int64_t ms, bool keep) override {
        log.push_back("SeekAudio " + std::to_string(ms) + (keep ? " keep" : ""));
    }
    void FastForwardAudio() override { log.push_back("FastForwardAudio"); }
    void RewindAudio() override { log.push_back("RewindAudio"); }
    int PlayerState(int slot) override { return playerState.at(static_cast<size_t>(slot)); }
    void PlayerPlay(int slot) override {
        log.push_back("PlayerPlay " + std::to_string(slot));
        // Playing stores 1 and pausing stores 2, so a following PlayerState call sees the change.
        playerState.at(static_cast<size_t>(slot)) = 1;
    }
    void PlayerPause(int slot) override {
        log.push_back("PlayerPause " + std::to_string(slot));
        playerState.at(static_cast<size_t>(slot)) = 2;
    }
    bool SecondTrackIsAudio() override { return secondAudio; }
    bool SecondTrackIsMidi() override { return secondMidi; }
    void VideoPause(int slot) override { log.push_back("VideoPause " + std::to_string(slot)); }
    void VideoResume(int slot) override { log.push_back("VideoResume " + std::to_string(slot)); }
    void VideoForward() override { log.push_back("VideoForward"); }
    void VideoRewind() override { log.push_back("VideoRewind"); }
    void ShowVideoOutputs(bool keep) override { log.push_back(std::string("ShowVideoOutputs") + (keep ? " keep" : "")); }
    bool VideoOnDirectX() override { return directX; }
    bool VideoBackgroundActive() override { return backgroundVideo; }
    // Stopping or running the graphs leaves graphState alone; the test sets the state it wants
    // reported.
    void StopVideoGraphs() override { log.push_back("StopVideoGraphs"); }
    void RunVideoGraphs() override { log.push_back("RunVideoGraphs"); }
    int GetVideoGraphState() override { return graphState; }
    bool SongEditorOpen() override { return editorOpen; }
    void EditTestKar() override { log.push_back("Edit.TEST_KAR"); }
    bool BacktrackActive() override { return backtrack; }
    void StopBacktrack() override { log.push_back("StopBacktrack"); }
    bool DrummerVisible() override { return drummer; }
    void DrummerCommand(int c) override { log.push_back("METRO_COMMAND " + std::to_string(c)); }


    // ---- Event targets ----------------------------------------------------------
    std::array<bool, 2> reverse{};
    bool backtrackPlaying = false, picture1Visible = true, explorerVisible = false;
    bool DeckReverse(int d) override { return reverse.at(static_cast<size_t>(d)); }
    void PadActive(int pad) override { log.push_back("ActiveCH " + std::to_string(pad)); }
    void PadInactive(int pad) override { log.push_back("DeactiveCH " + std::to_string(pad)); }
    bool BacktrackPlaying() override { return backtrackPlaying; }
    void LoadNextBacktrack() override { log.push_back("LOAD_BACKTRACK"); }
    void PreListenEnded() override { log.push_back("PreListenEnded"); }
    void PlayerAnalyzeWave(int d) override { log.push_back("PlayerAnalyzeWave " + std::to_string(d)); }
    void WaveViewReset(int d) override { log.push_back("WaveView.Reset " + std::to_string(d)); }
    void HideLabelSave() override { log.push_back("HideLabelSave"); }
    bool Picture1Visible() override { return picture1Visible; }
    bool MediaExplorerVisible() override { return explorerVisible; }
    void DjAction(int a) override { log.push_back("DJControl.Action " + std::to_string(a)); }
    void EditWaveAnalysisDone() override { log.push_back("Edit.WaveAnalysisDone"); }
    void ShowWaitWindow(const std::string& t, const std::string& sub, bool hide) override {
        log.push_back("ShowWaitWindow " + t + "|" + sub + (hide ? "|hide" : ""));
    }
    void SetWaitSubtitle(const std::string& sub) override { log.push_back("SUBTITLE " + sub); }

    // ---- Export, open dialog, drops, import --------------------------------------
    int lyricsKind = 0;
    std::string dialogAnswer;  // "" cancels
    std::string dialogFilter;
    std::vector<std::string> quickList;
    int quickListCap = 2000;
    int currentList = 0;
    // The slot's playerState is kept, so a closed player still reports its last state.
    void PlayerClose(int slot) override { log.push_back("PlayerClose " + std::to_string(slot)); }
    // The path is ignored: every file reports the same kind until the test changes the field.
    int DetectMidiLyricsKind(const std::string&) override { return lyricsKind; }
    void ImportSyncFromMidi(const std::string& path, bool chords) override {
        log.push_back("ImportSyncFromMidi " + path + (chords ? " chords" : " lyrics"));
    }
    void CloseMidiFile() override { log.push_back("CloseMidiFile"); }
    std::string ShowOpenDialog(const std::string& filter) override {
        log.push_back("ShowOpenDialog");
        // The filter is stored rather than logged, and only the latest one is kept.
        dialogFilter = filter;
        return dialogAnswer;
    }
    // The reference is built from the path, so a test can recognise it later in a PlayYoutubeSong
    // entry.
    std::string ReadYtbVideoRef(const std::string& path) override { return "ref:" + path; }
    bool AddToQuickList(const std::string& path) override {
        // The cap is tested before adding: with a cap of 2 the third path returns false and the
        // list stays at 2. Duplicates are accepted.
        if (static_cast<int>(quickList.size()) >= quickListCap) return false;
        quickList.push_back(path);
        return true;
    }
    int CurrentSongList() override { return currentList; }
    void OpenSongList(int list) override {
        log.push_back("OpenSongList " + std::to_string(list));
        currentList = list;
    }
    void ImportOneFile(const std::string& path) override {
        // The suffix samples the App's flag during the call, showing whether it was already set
        // when the import began.
        log.push_back("ImportOneFile " + path + (app_.play.ExternalImportPending ? " pending" : ""));
    }

    // ---- Text and picture songs ----------------------------------------------------
    std::string titleCaption, authorCaption, interpreterCaption = "old singer", currentCaption, tempoCaption;
    std::string songMediaPath, background = "(none)";
    bool saveEnabled = true, karMonVisible = false, logo2 = false;
    MediaSongParameters mediaRow;
    DeskArea deskArea{false, 53, 55, 1024, 600};
    void SetTitleCaption(const std::string& c) override { titleCaption = c; }
    void SetAuthorCaption(const std::string& c) override { authorCaption = c; }
    void SetInterpreterCaption(const std::string& c) override { interpreterCaption = c; }
    std::string InterpreterCaption() override { return interpreterCaption; }
    void SetCurrentCaption(const std::string& c) override { currentCaption = c; }
    void SetTempoCaption(const std::string& c) override { tempoCaption = c; }
    void EnableSaveSettings(bool on) override { saveEnabled = on; }
    void HideCdgPicture() override { log.push_back("HideCdgPicture"); }
    void ClearChordGrid() override { log.push_back("ClearChordGrid"); }
    void ClearLyrics() override { log.push_back("ClearLyrics"); }
    MediaSongParameters LoadMediaSongParameters(int64_t id) override {
        // The ID is only logged; every song gets the same mediaRow.
        log.push_back("LoadMediaSongParameters " + std::to_string(id));
        return mediaRow;
    }
    std::string SongMediaPath() override { return songMediaPath; }
    void SetSongMediaPath(const std::string& p) override { songMediaPath = p; }
    void SetMainBackground(const std::string& p, int margin) override {
        background = p + "|" + std::to_string(margin);
    }
    void ShowLogo2() override { logo2 = true; }
    bool KarMonVisible() override { return karMonVisible; }
    void LoadMonitorBackground() override { log.push_back("LoadMonitorBackground"); }
    void AppendSiaeLogEntry() override { log.push_back("AppendSiaeLogEntry"); }
    DeskArea ReadingDeskArea() override { return deskArea; }
    void ShowTabletButton() override { log.push_back("ShowTabletButton"); }
    void HideTabletButton() override { log.push_back("HideTabletButton"); }

    // The log entries that start with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix) const {
        // Matching is by leading text, not by whole call name: "PlayerPlay 1" also picks up
        // "PlayerPlay 17". An empty prefix returns the whole log, and order is kept.
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

private:
    App& app_;
};

}  // namespace zv::test
