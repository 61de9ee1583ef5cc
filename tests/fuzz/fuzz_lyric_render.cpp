// Fuzzes the main-window lyric styles and the lyrics over video with random
// lyric and chord texts on recording surfaces: no crash, no out-of-bounds
// read, no fit or font change left behind, and a sung part never wider than
// the text it colours.
//
// Layout: byte 0 the style (0, 2, 3, 5, 6, or over video), byte 1 the song
// kind and flags, bytes 2-3 the current line (little endian, up to 4,200),
// byte 4 the fit mode and effect, then texts separated by 0x1E: lyric lines,
// after a 0x1D the sung texts of rows 0-3, after a second 0x1D chord texts.

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/main_styles.h"
#include "karaoke/over_video.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "song/song_model.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/recording_lyric_host.h"
#include "tests/support/recording_surface.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> Split(const std::string& s) {
    std::vector<std::vector<std::string>> groups(1);
    groups.back().emplace_back();
    for (char c : s) {
        if (c == '\x1D') {
            groups.emplace_back();
            groups.back().emplace_back();
        } else if (c == '\x1E') {
            groups.back().emplace_back();
        } else {
            groups.back().back().push_back(c);
        }
    }
    return groups;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    using namespace zv;
    using surface_test::RecordingSurface;
    App app;
    lyric_test::RecordingHost host;
    host.width = 1280;
    host.height = 720;
    RecordingSurface stage(1280, 720), strip(1280, 122), monStrip(1920, 205);
    app.kar.display.Host = &host;
    app.kar.MainSurface = &stage;
    app.kar.MainVideoLyricBox = &strip;
    app.kar.MonitorVideoLyricBox = &monStrip;
    app.kar.monitor.KarMonFontSize = 62;
    app.kar.monitor.KarMonVisible = (data[1] & 8) != 0;
    const int styles[6] = {0, 2, 3, 5, 6, -1};
    const int style = styles[data[0] % 6];
    Settings& o = app.core.opt;
    o.LyricDisplayStyle = style < 0 ? 1 : style;
    o.KarFitMode = data[4] % 3;
    o.KarTextEffect = (data[4] / 3) % 3;
    o.BallBnc = (data[4] & 0x40) != 0;
    o.KarNextLineScale = (data[4] & 0x80) ? -1.0 : 0.6;
    app.song.ChordsLoaded = (data[1] & 4) ? -1 : 0;
    ApplyCustomLyricFont(app);
    app.media.SongKind = (data[1] & 3) == 0 ? kKindMidi : (data[1] & 3) == 1 ? kKindAudio : 7;
    const int line = (data[2] | data[3] << 8) % 4200;
    auto& l = app.song.lyric;
    l.KarCurLine = line;
    l.SyncCurLine = line;
    l.SyncCount = data[1] >> 4;
    const auto groups = Split(std::string(reinterpret_cast<const char*>(data + 5), size - 5));
    for (std::size_t i = 0; i < groups[0].size() && i < 64; ++i) {
        const std::size_t at = (static_cast<std::size_t>(line) / 4 * 4 + i) % l.KarLines.size();
        l.KarLines[at] = groups[0][i];
    }
    if (groups.size() > 1)
        for (std::size_t i = 0; i < groups[1].size() && i < 4; ++i) l.KarSungText[i] = groups[1][i];
    if (groups.size() > 2)
        for (std::size_t i = 0; i < groups[2].size() && i < 7; ++i) {
            app.kar.chords.ChordRowTexts[i] = groups[2][i];
            if (i < 4) app.kar.chords.ChordLineTexts[(static_cast<std::size_t>(line) / 4 * 4 + i) % 4097] = groups[2][i];
        }
    SetKarRowDirty(l, 0, true);
    for (int tick = 0; tick < 3; ++tick) {
        switch (style) {
            case 0: DrawLyricsMode0(app); break;
            case 2:
            case 3: DrawLyricsMode2(app); break;
            case 5: DrawLyricsMode5(app); break;
            case 6: DrawLyricsMode6(app); break;
            default: DrawLyricsOverVideo(app); break;
        }
        l.KarCurLine = l.SyncCurLine = line + tick;
    }
    for (const RecordingSurface* s : {&stage, &strip, &monStrip}) {
        if (s->FitLive()) fuzz::Fail("fuzz_lyric_render", "fit left live");
        for (const auto& op : s->OpsOf(surface_test::SurfaceOpKind::DrawSung))
            if (op.boundary > surface_test::FakeMetrics::Advance(op.font, op.text, -1))
                fuzz::Fail("fuzz_lyric_render", "sung part wider than its text");
    }
    if (stage.BaseFont().pointSize != MainLyricFont(app).pointSize && !stage.ops.empty() &&
        stage.BaseFont().pointSize != std::nearbyint(MainLyricFont(app).pointSize))
        fuzz::Fail("fuzz_lyric_render", "a reduced size left behind");
    return 0;
}
