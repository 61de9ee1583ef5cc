/*
 * Loads songs by type code and keeps a reservation of what follows. A load from the grid or of the
 * reserved song sets the current song, hands the path to the loader named in its type's row, and
 * only then reserves the next entry, because the loader may first refresh the list's stop flag.
 * Files opened outside a list skip that choice and mark that nothing follows. Direct opening and
 * manual reserving do nothing while a crossfade runs, and LoadNextInList postpones itself while
 * TickLock is set. Choosing a following entry also moves the grid's current cell, so the next
 * choice starts from there.
 */
#include "playback/running_order.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_song.h"
#include "media/media_state.h"
#include "media/video/video_songs.h"
#include "platform/paths.h"
#include "playback/playback_state.h"
#include "playback/reading_desk.h"
#include "playback/song_type_labels.h"
#include "playback/transport.h"
#include "sequencer/sequencer_state.h"
#include "song/song_load.h"
#include "songlists/song_grid.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// The Youtube and None rows load nothing, yet the callers still go on with the steps that follow a
// load.
void Dispatch(App& app, const TypeCodeRow& row, const std::string& path) {
    switch (row.loader) {
    case Loader::Song: LoadSong(app, path, false, false); break;
    case Loader::Audio: LoadAudio(app, path); break;
    case Loader::Video: LoadVideoSong(app, path, false); break;
    case Loader::Text: LoadTextDocument(app, path); break;
    case Loader::Picture: LoadPictureDocument(app, path); break;
    // The online service is not built: an online item loads nothing.
    case Loader::Youtube: break;
    case Loader::None: break;
    }
}

void ShowNextCaption(App& app) {
    if (IPlaybackWindow* w = app.play.window.get()) w->SetNextTitleCaption(app.play.NextTitleCaption());
}

void ClearNextInfoCaptions(IPlaybackWindow* w) {
    if (!w) return;
    w->SetNextInterpreterCaption("");
    w->SetNextAuthorCaption("");
}

void FocusWhenVisible(IPlaybackWindow* w) {
    if (w && w->MainWindowVisible()) w->FocusPicture1();
}

// The reserved song's stored details on the next-song row, prepared for its load.
void ShowNextSongDetails(App& app) {
    if (app.play.settings.ShowNextSongInfo) app.play.settings.ShowNextSongInfo();
}

void ReserveStop(PlaybackState& s) {
    s.NextSong.Title = "STOP";
    s.NextIsStop = true;
}

// Chooses the entry after the grid's selection (or a random one) into
// NextSong and moves the grid's current cell there. A step that cannot run
// (no such cell) chooses nothing.
void ChooseFollowingEntry(App& app) {
    PlaybackState& s = app.play;
    if (!s.window) return;
    IPlaybackWindow& p = *s.window;
    const int rows = GridRowsPerColumn(app);
    const int cols = p.GridCols();
    if (app.core.opt.NextRandom) {
        const int n = p.CountGridSongs();
        if (n <= 0) return;
        // Songs are counted down each column: with 20 rows, 50 songs and a draw of 0.5, r is 25,
        // which is row 5 of column 1. The clamp keeps a draw of 1.0 on the last song instead of
        // one past it.
        const int r = std::clamp(static_cast<int>(std::floor(s.NextUniform() * n)), 0, n - 1);
        const int row = r % rows, col = r / rows;
        if (col >= cols) return;
        s.NextSong = p.GridEntry(col, row);
        s.NextIsStop = false;
        p.SetGridRow(row);
        p.SetGridCol(col);
        return;
    }
    const int rowSel = p.GridRowSel(), colSel = p.GridColSel();
    if (rowSel < 0 || colSel < 0 || colSel >= cols) return;
    // With 20 rows, row 19 of column 0 leads to row 0 of column 1. At the bottom of the last
    // column neither branch runs, so the title cleared by the caller stays empty and becomes
    // "STOP".
    if (rowSel < rows - 1) {
        s.NextSong = p.GridEntry(colSel, rowSel + 1);
        s.NextIsStop = false;
        p.SetGridRow(rowSel + 1);
    } else if (rowSel == rows - 1 && colSel < cols - 1) {
        s.NextSong = p.GridEntry(colSel + 1, 0);
        s.NextIsStop = false;
        p.SetGridCol(colSel + 1);
        p.SetGridRow(0);
    }
}

// The end of every load from a list: reserve what follows, or "STOP".
void ReservationStep(App& app) {
    PlaybackState& s = app.play;
    // Clearing the title first lets the test below catch both a step that chose nothing and one
    // that landed on an entry without a title.
    s.NextSong.Title.clear();
    if (app.core.opt.AutoNext && !s.ListStopsAfterSong)
        SelectFollowingEntry(app);
    else
        ReserveStop(s);
    if (s.NextSong.Title.empty()) ReserveStop(s);
    s.NextSongKind = KindOfTypeCode(s.NextSong.Type, s.NextSongKind);
    ShowNextCaption(app);
}

// Underlines the played songs with one repaint of the grid.
void PlayedMarks(App& app) {
    IPlaybackWindow* w = app.play.window.get();
    if (!w || !w->ListFrameVisible() || w->LockListValue() != 1) return;
    w->SetGridRedraw(false);
    MarkPlayedEntries(app);
    w->SetGridRedraw(true);
}

}  // namespace

void SetCurrentSong(App& app, const SongEntry& song) {
    app.play.CurrentSong = song;
    app.seq.peers.CurrentSongId = song.ID;
}

void SetCurrentSongId(App& app, std::int64_t id) {
    app.play.CurrentSong.ID = id;
    app.seq.peers.CurrentSongId = id;
}

std::string NormalisePath(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string AudioPathOfCdg(const std::string& cdgPath) {
    // Drops the last three letters and keeps the dot: "song.cdg" becomes "song.mp3". A path
    // shorter than three characters yields just "mp3".
    const std::string mp3 = cdgPath.substr(0, cdgPath.size() >= 3 ? cdgPath.size() - 3 : 0) + "mp3";
    if (auto found = platform::FindSiblingNoCase(mp3)) return found->string();
    return mp3;
}

int GridRowsPerColumn(App& app) {
    const int layout = app.core.opt.GridLayout;
    const int gridRows = app.play.window ? app.play.window->GridRows() : 0;
    // Layouts 0 and 2 take the grid's own row count, the others RowsSlist. The floor of 1 matters
    // because the random choice divides by this value, and without a window the grid's count is 0.
    const int rows = (layout != 0 && layout != 2) ? app.core.opt.RowsSlist : gridRows;
    return std::max(1, rows);
}

void NoteSongFileFound(App& app) {
    // (The DJ panel, which also stops the order, is not built.)
    app.play.ListStopsAfterSong = app.play.window && app.play.window->CurrentListStops();
}

void loadFromList(App& app) {
    PlaybackState& s = app.play;
    // A direct load during a crossfade would leave two songs sounding.
    if (app.seq.peers.IsMixing || !s.window) return;
    IPlaybackWindow& p = *s.window;
    // Drops an earlier preload, a pending next song and a SongEnded left by the old song before
    // the loader runs; a stale SongEnded would otherwise still be set once the new song is loaded.
    app.media.PreloadedNextAudio = false;
    s.LoadingNextSong = false;
    app.seq.SongEnded.store(false);
    app.media.LogoAlreadyHidden = false;
    // Held as a copy, because the reservation below moves the grid's selection on to the following
    // song.
    SongEntry entry = p.GridEntry(p.GridColSel(), p.GridRowSel());
    if (const TypeCodeRow* row = FindTypeCode(entry.Type)) {
        entry.File = NormalisePath(entry.File);
        SetCurrentSong(app, entry);
        Dispatch(app, *row, entry.File);
    }
    ReservationStep(app);
    PlayedMarks(app);
    ShowSongTypeLabels(app, s.CurrentSong.File);
    FocusWhenVisible(s.window.get());
}

void LoadNextInList(App& app) {
    PlaybackState& s = app.play;
    // Its caller has already consumed the trigger, so a call under TickLock
    // waits instead of being lost.
    if (app.seq.TickLock.load()) {
        s.LoadNextDeferred = true;
        return;
    }
    s.LoadNextDeferred = false;
    s.LoadingNextSong = true;
    app.seq.SongEnded.store(false);
    if (!s.window || !s.window->LogoVisible()) app.media.LogoAlreadyHidden = true;
    if (const TypeCodeRow* row = FindTypeCode(s.NextSong.Type)) {
        // NextSong has to be copied before ReservationStep, which overwrites it with the entry
        // after this one.
        SetCurrentSong(app, s.NextSong);
        s.CurrentSong.File = NormalisePath(s.CurrentSong.File);
        Dispatch(app, *row, s.CurrentSong.File);
    }
    ReservationStep(app);
    // The reserved song's performer and author, as its row gave them.
    if (IPlaybackWindow* w = s.window.get()) {
        const auto& st = s.settings;
        w->SetNextInterpreterCaption(st.NextSongInterpreter ? st.NextSongInterpreter() : std::string());
        w->SetNextAuthorCaption(st.NextSongAuthor ? st.NextSongAuthor() : std::string());
    }
    app.media.LogoAlreadyHidden = false;
    PlayedMarks(app);
    ShowSongTypeLabels(app, s.CurrentSong.File);
}

void RunDeferredLoadNext(App& app) {
    if (app.play.LoadNextDeferred && !app.seq.TickLock.load()) LoadNextInList(app);
}

void StandAlone(App& app) {
    PlaybackState& s = app.play;
    SetCurrentSongId(app, 0);
    s.LoadingNextSong = false;
    app.media.PreloadedNextAudio = false;
    s.NextIsStop = true;
    ShowNextCaption(app);
    ClearNextInfoCaptions(s.window.get());
}

void PlayFileByType(App& app, const std::string& rawPath) {
    PlaybackState& s = app.play;
    if (app.seq.peers.IsMixing) return;
    const std::string path = NormalisePath(rawPath);
    const std::string code = TypeCodeOfPath(path);
    // A song file the loader refuses leaves the playing song and what
    // follows it alone.
    if ((code == "MID" || code == "KAR") && !CheckSongFile(app, path)) return;
    SetCurrentSongId(app, 0);
    s.CurrentSong.Type = "   ";
    s.LoadingNextSong = false;
    app.media.PreloadedNextAudio = false;
    // Read before the loader runs, so it reflects the state before the new song replaces it.
    s.MelodyWasMuted = MelodyChannelMuted(app);
    if (code == "MP3" || code == "WAV") {
        LoadAudio(app, path);
    } else if (code == "CDG") {
        LoadAudio(app, AudioPathOfCdg(path));
    } else if (code == "MID" || code == "KAR") {
        LoadSong(app, path, false, false);
    } else if (code == "MGV" || code == "AGV" || code == "YTB") {
        // No grooves and no online items outside a list.
    } else if (const TypeCodeRow* row = FindTypeCode(code)) {
        Dispatch(app, *row, path);
    }
    // Caption only: NextSong keeps the earlier reservation.
    s.NextIsStop = true;
    ShowNextCaption(app);
    ClearNextInfoCaptions(s.window.get());
    ShowSongTypeLabels(app, path);
}

void SelectFollowingEntry(App& app) {
    ChooseFollowingEntry(app);
    ShowNextSongDetails(app);
    IPlaybackWindow* w = app.play.window.get();
    if (!w) return;
    const int col = w->GridCol();
    // Keeps some context around the current cell: column 5 puts column 3 at the left edge, and row
    // 7 puts row 6 at the top. Columns 0 to 2 leave the left column as it is.
    if (col > 2) w->SetGridLeftCol(col - 2);
    const int row = w->GridRow();
    w->SetGridTopRow(row - 1 > 0 ? row - 1 : 0);
}

// Makes the same choice as the reservation after a load, but sets LoadingNextSong and leaves out
// the scrolling step of SelectFollowingEntry.
void ReserveFollowingSong(App& app) {
    PlaybackState& s = app.play;
    s.NextSong.Title.clear();
    if (app.core.opt.AutoNext && !s.ListStopsAfterSong) {
        s.LoadingNextSong = true;
        ChooseFollowingEntry(app);
        ShowNextSongDetails(app);
    } else {
        ReserveStop(s);
    }
    if (s.NextSong.Title.empty()) ReserveStop(s);
    s.NextSongKind = KindOfTypeCode(s.NextSong.Type, s.NextSongKind);
    ShowNextCaption(app);
}

// Reserves a song chosen by hand: the explorer's song, or the entry at the grid's current cell.
// Without a window the reservation becomes an empty entry.
void PrenotaSong(App& app, bool fromFile) {
    PlaybackState& s = app.play;
    if (app.seq.peers.IsMixing) return;
    IPlaybackWindow* w = s.window.get();
    if (fromFile)
        s.NextSong = s.ExplorerSong;
    else if (w)
        s.NextSong = w->GridEntry(w->GridCol(), w->GridRow());
    else
        s.NextSong = {};
    s.NextSong.File = NormalisePath(s.NextSong.File);
    // A chosen entry clears "STOP"; an empty cell still means nothing follows.
    s.NextIsStop = false;
    ShowNextCaption(app);
    s.NextSongKind = KindOfTypeCode(s.NextSong.Type, s.NextSongKind);
    // kKindNone is passed here in place of the earlier kind, so the previous reservation has no
    // say in whether this file is queued.
    if (KindOfTypeCode(s.NextSong.Type, kKindNone) == kKindAudio && app.core.opt.PreloadAudio &&
        !s.NothingFollows())
        QueueSong(app, s.NextSong.File);
    ShowNextSongDetails(app);
    FocusWhenVisible(w);
    if (w) w->Move_barraAccordi();
    ShowSongTypeLabels(app, "");
}

// Accepts only MP3, WAV, MID and KAR; another type returns before any state changes, as does a
// song file that fails its check. The current song's ID and the reservation flag are reset before
// the load, so the loader already sees a song that stands outside the lists.
void PlaybackPassedFileOpener::OpenPassedFile(const std::string& rawPath) {
    PlaybackState& s = app_.play;
    if (app_.seq.peers.IsMixing) return;
    const std::string path = NormalisePath(rawPath);
    const std::string code = TypeCodeOfPath(path);
    const bool audio = code == "MP3" || code == "WAV";
    const bool midi = code == "MID" || code == "KAR";
    // An online item (".ytb") waits for the online service.
    if (!audio && !midi) return;
    if (midi && !CheckSongFile(app_, path)) return;
    SetCurrentSongId(app_, 0);
    s.CurrentSong.Type = "   ";
    s.LoadingNextSong = false;
    app_.media.PreloadedNextAudio = false;
    s.NextIsStop = true;
    ShowNextCaption(app_);
    if (audio)
        LoadAudio(app_, path);
    else
        LoadSong(app_, path, false, false);
}

}  // namespace zv
