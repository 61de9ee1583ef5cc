#pragma once
// The stage the main-window style tests share: a 1280 × 720 lyric host at the
// custom lyric font (36 pt, 48 px: row tops 120, 200, ..., 520), a MIDI song,
// and a surface of the caller's (the stage itself or a strip over video).

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_layout.h"
#include "karaoke/style1.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "song/song_model.h"
#include "tests/support/recording_lyric_host.h"

namespace zv::main_stage {

// Text effect `effect`, fit mode 0, no bouncing ball.
inline void StageMain(App& app, lyric_test::RecordingHost& host, int effect) {
    host.width = 1280;
    host.height = 720;
    app.kar.display.Host = &host;
    Settings& o = app.core.opt;
    o.KarTextEffect = effect;
    o.KarFitMode = 0;
    o.BallBnc = false;
    ApplyCustomLyricFont(app);
    app.media.SongKind = kKindMidi;
}

// Makes `line` current and its row due for a redraw, as the tick does.
inline void GoToLine(App& app, int line) {
    app.song.lyric.KarCurLine = line;
    SetKarRowDirty(app.song.lyric, line % 4, true);
}

}  // namespace zv::main_stage
