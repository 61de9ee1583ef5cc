// The main-window lyric styles in the running program: twinkle given on the
// command line is sung on the window in styles 0, 2, 3, 5 and 6, each drawn
// by its own renderer; the lyric strip over video is the main window's
// PictureLogVid, sized by the shell for the line and two rows of the next.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "core/options.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_styles.h"
#include "karaoke/over_video.h"
#include "karaoke/ui/video_lyric_strip.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <gtest/gtest.h>

#include <QImage>

namespace zv::e2e {
namespace wkar_main {

TEST(MainLyricStyles, TwinkleIsSungOnTheWindowInEveryStyle) {
    using Fn = void (*)(App&);
    struct Case {
        int style;
        Fn renderer;
    } cases[] = {{0, DrawLyricsMode0}, {2, DrawLyricsMode2}, {3, DrawLyricsMode2}, {5, DrawLyricsMode5},
                 {6, DrawLyricsMode6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        QTemporaryDir songs;
        const std::string song = CopyTestFile("midi/twinkle.kar", songs.path().toStdString());
        HarnessOptions o;
        o.args = {song};
        o.options = [&c](Settings& s) { s.LyricDisplayStyle = c.style; };
        Harness h(o);
        ASSERT_EQ(h.app().core.opt.LyricDisplayStyle, c.style);
        const auto& r = h.app().kar.renderers.main[static_cast<size_t>(c.style)];
        ASSERT_TRUE(static_cast<bool>(r));
        ASSERT_NE(r.target<Fn>(), nullptr);
        EXPECT_EQ(*r.target<Fn>(), c.renderer);
        const QRgb sung = FromOptionColour(h.app().core.opt.KarSungColor[0]);
        const QRgb unsung = FromOptionColour(h.app().core.opt.KarTextColor[0]);
        ASSERT_TRUE(h.RunUntil([&] { return CountColour(h.Grab(), unsung) > 0; }, 10000)) << "no lyric row drawn";
        EXPECT_TRUE(h.RunUntil([&] { return CountColour(h.Grab(), sung) > 0; }, 20000)) << "nothing sung";
        EXPECT_TRUE(h.app().core.debug.Entries().empty() ||
                    h.app().core.debug.Entries().back().where.find("DrawLyrics") == std::string::npos);
    }
}

TEST(MainLyricStyles, TheVideoStripIsTheMainWindowsPictureLogVidSizedForTwoNextRows) {
    Harness h;
    QWidget* w = h.Control("PictureLogVid");
    ASSERT_NE(w, nullptr);
    auto* strip = qobject_cast<VideoLyricStrip*>(w);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(h.app().kar.MainVideoLyricBox, &strip->surface());
    EXPECT_EQ(w->height(), MainVideoLyricStripHeight(h.app()));
    EXPECT_GT(w->height(), 100);   // the old fixed strip held only one row
}

}  // namespace wkar_main
}  // namespace zv::e2e
