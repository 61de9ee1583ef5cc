#include "playback/running_order.h"

#include "core/app.h"
#include "platform/paths.h"
#include "playback/song_type_labels.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

IPlaybackPeers& Peers(App& app) { return *app.play.peers; }

void Dispatch(App& app, const TypeCodeRow& row, const std::string& path) {
    IPlaybackPeers& p = Peers(app);
    switch (row.loader) {
    case Loader::Song: p.LoadSong(path, false, false); break;
    case Loader::Audio: p.LoadAudio(path); break;
    case Loader::Video: p.LoadVideoSong(path, false); break;
    case Loader::Text: p.LoadTextDocument(path); break;
    case Loader::Picture: p.LoadPictureDocument(path); break;
    case Loader::Youtube: p.PlayYoutubeSong(path, app.play.CurrentSong.Title, ""); break;
    case Loader::None: break;
    }
}

void ShowNextCaption(App& app) { Peers(app).SetNextTitleCaption(app.play.NextTitleCaption()); }

void ReserveStop(PlaybackState& s) {
    s.NextSong.Title = "STOP";
    s.NextIsStop = true;
}

// Chooses the entry after the grid's selection (or a random one) into
// NextSong and moves the grid's current cell there. A step that cannot run
// (no such cell) chooses nothing.
void ChooseFollowingEntry(App& app) {
    PlaybackState& s = app.play;
    IPlaybackPeers& p = Peers(app);
    const int rows = GridRowsPerColumn(app);
    const int cols = p.GridCols();
    if (app.core.opt.NextRandom) {
        const int n = p.CountGridSongs();
        if (n <= 0) return;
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
    IPlaybackPeers& p = Peers(app);
    if (!p.ListFrameVisible() || p.LockListValue() != 1) return;
    p.SetGridRedraw(false);
    p.MarkPlayedEntries();
    p.SetGridRedraw(true);
}

}  // namespace

std::string NormalisePath(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string AudioPathOfCdg(const std::string& cdgPath) {
    const std::string mp3 = cdgPath.substr(0, cdgPath.size() >= 3 ? cdgPath.size() - 3 : 0) + "mp3";
    if (auto found = platform::FindSiblingNoCase(mp3)) return found->string();
    return mp3;
}

int GridRowsPerColumn(App& app) {
    const int layout = app.core.opt.GridLayout;
    const int rows = (layout != 0 && layout != 2) ? app.core.opt.RowsSlist : Peers(app).GridRows();
    return std::max(1, rows);
}

void NoteSongFileFound(App& app) {
    app.play.ListStopsAfterSong = Peers(app).CurrentListStops() || Peers(app).DjPanelVisible();
}

void loadFromList(App& app) {
    PlaybackState& s = app.play;
    // A direct load during a crossfade would leave two songs sounding.
    if (s.IsMixing) return;
    IPlaybackPeers& p = Peers(app);
    s.PreloadedNextAudio = false;
    s.LoadingNextSong = false;
    s.SongEnded.store(false);
    s.LogoAlreadyHidden = false;
    SongEntry entry = p.GridEntry(p.GridColSel(), p.GridRowSel());
    if (const TypeCodeRow* row = FindTypeCode(entry.Type)) {
        entry.File = NormalisePath(entry.File);
        s.CurrentSong = entry;
        Dispatch(app, *row, entry.File);
    }
    ReservationStep(app);
    PlayedMarks(app);
    ShowSongTypeLabels(app, s.CurrentSong.File);
    if (p.MainWindowVisible()) p.FocusPicture1();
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
    IPlaybackPeers& p = Peers(app);
    s.LoadingNextSong = true;
    s.SongEnded.store(false);
    if (!p.LogoVisible()) s.LogoAlreadyHidden = true;
    if (const TypeCodeRow* row = FindTypeCode(s.NextSong.Type)) {
        s.CurrentSong = s.NextSong;
        s.CurrentSong.File = NormalisePath(s.CurrentSong.File);
        Dispatch(app, *row, s.CurrentSong.File);
    }
    ReservationStep(app);
    p.SetNextInterpreterCaption(p.NextSongInterpreter());
    p.SetNextAuthorCaption(p.NextSongAuthor());
    s.LogoAlreadyHidden = false;
    PlayedMarks(app);
    ShowSongTypeLabels(app, s.CurrentSong.File);
}

void RunDeferredLoadNext(App& app) {
    if (app.play.LoadNextDeferred && !app.seq.TickLock.load()) LoadNextInList(app);
}

void StandAlone(App& app) {
    PlaybackState& s = app.play;
    IPlaybackPeers& p = *s.peers;
    s.CurrentSong.ID = 0;
    s.LoadingNextSong = false;
    s.PreloadedNextAudio = false;
    s.NextIsStop = true;
    p.SetNextTitleCaption(s.NextTitleCaption());
    p.SetNextInterpreterCaption("");
    p.SetNextAuthorCaption("");
}

void PlayFileByType(App& app, const std::string& rawPath) {
    PlaybackState& s = app.play;
    if (s.IsMixing) return;
    IPlaybackPeers& p = Peers(app);
    s.CurrentSong.ID = 0;
    s.CurrentSong.Type = "   ";
    s.LoadingNextSong = false;
    s.PreloadedNextAudio = false;
    s.MelodyWasMuted = p.MelodyChannelMuted();
    const std::string path = NormalisePath(rawPath);
    const std::string code = TypeCodeOfPath(path);
    if (code == "MP3" || code == "WAV") {
        p.LoadAudio(path);
    } else if (code == "CDG") {
        p.LoadAudio(AudioPathOfCdg(path));
    } else if (code == "MID" || code == "KAR") {
        p.LoadSong(path, false, false);
    } else if (code == "MGV" || code == "AGV" || code == "YTB") {
        // No grooves and no online items outside a list.
    } else if (const TypeCodeRow* row = FindTypeCode(code)) {
        Dispatch(app, *row, path);
    }
    // Caption only: NextSong keeps the earlier reservation.
    s.NextIsStop = true;
    ShowNextCaption(app);
    p.SetNextInterpreterCaption("");
    p.SetNextAuthorCaption("");
    ShowSongTypeLabels(app, path);
}

void SelectFollowingEntry(App& app) {
    IPlaybackPeers& p = Peers(app);
    ChooseFollowingEntry(app);
    const int col = p.GridCol();
    if (col > 2) p.SetGridLeftCol(col - 2);
    const int row = p.GridRow();
    p.SetGridTopRow(row - 1 > 0 ? row - 1 : 0);
    p.ShowNextSongInfo(app.play.NextSong);
}

void ReserveFollowingSong(App& app) {
    PlaybackState& s = app.play;
    IPlaybackPeers& p = Peers(app);
    s.NextSong.Title.clear();
    if (app.core.opt.AutoNext && !s.ListStopsAfterSong) {
        s.LoadingNextSong = true;
        ChooseFollowingEntry(app);
        p.ShowNextSongInfo(s.NextSong);
    } else {
        ReserveStop(s);
    }
    if (s.NextSong.Title.empty()) ReserveStop(s);
    s.NextSongKind = KindOfTypeCode(s.NextSong.Type, s.NextSongKind);
    ShowNextCaption(app);
}

void PrenotaSong(App& app, bool fromFile) {
    PlaybackState& s = app.play;
    if (s.IsMixing) return;
    IPlaybackPeers& p = Peers(app);
    s.NextSong = fromFile ? s.ExplorerSong : p.GridEntry(p.GridCol(), p.GridRow());
    s.NextSong.File = NormalisePath(s.NextSong.File);
    // A chosen entry clears "STOP"; an empty cell still means nothing follows.
    s.NextIsStop = false;
    ShowNextCaption(app);
    s.NextSongKind = KindOfTypeCode(s.NextSong.Type, s.NextSongKind);
    if (KindOfTypeCode(s.NextSong.Type, kKindNone) == kKindAudio && app.core.opt.PreloadAudio &&
        !s.NothingFollows())
        p.QueueSong(s.NextSong.File);
    if (p.MainWindowVisible()) p.FocusPicture1();
    p.Move_barraAccordi();
    p.ShowNextSongInfo(s.NextSong);
    ShowSongTypeLabels(app, "");
}

void PlaybackPassedFileOpener::OpenPassedFile(const std::string& rawPath) {
    PlaybackState& s = app_.play;
    if (s.IsMixing) return;
    const std::string path = NormalisePath(rawPath);
    const std::string code = TypeCodeOfPath(path);
    const bool audio = code == "MP3" || code == "WAV";
    const bool midi = code == "MID" || code == "KAR";
    const bool youtube = code == "YTB";
    if (!audio && !midi && !youtube) return;
    s.CurrentSong.ID = 0;
    s.CurrentSong.Type = "   ";
    s.LoadingNextSong = false;
    s.PreloadedNextAudio = false;
    s.NextIsStop = true;
    ShowNextCaption(app_);
    IPlaybackPeers& p = Peers(app_);
    if (audio)
        p.LoadAudio(path);
    else if (midi)
        p.LoadSong(path, false, false);
    else
        p.PlayYoutubeSong(path, "", "");
}

}  // namespace zv
