/*
 * Runs the CD+G decoder through the calls that take the whole application instead of a bare
 * decoder state. A small file is written, opened, played for one step, rewound and closed. The
 * options and logo set in the application must show up in the decoder's colour table and picture.
 */
#include "core/app.h"
#include "core/core_state.h"
#include "media/cdg/cdg.h"
#include "media/video/video_state.h"
#include "tests/video/cdg_writer.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

using test::CdgWriter;

std::uint32_t Canvas(const App& app, int x, int y) { return app.video.cdg.picCDG.pixel(x, y) & 0xFFFFFF; }

class CdgApp : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

// The program's entry points read the options and the logo of the application.
TEST_F(CdgApp, ApplicationEntryPointsTakeOptionsAndLogo) {
    App app;
    app.core.opt.CdgBorder = true;
    app.core.opt.CdgCustomBack = true;
    app.core.opt.BackgroundColor = static_cast<int>(0xFF00FF00u);  // low 24 bits: green
    app.core.opt.CdgRedLevel = 1000;  // out of range: a byte at most
    app.core.pictures.PicSmallLogo = std::make_shared<QImage>(2, 2, QImage::Format_RGB32);
    app.core.pictures.PicSmallLogo->fill(qRgb(1, 2, 3));
    CdgWriter w;
    w.LoadColours(0, {0x000, 0x100, 0, 0, 0, 0, 0, 0});
    w.BorderPreset(1);
    w.MemoryPreset(0);
    const std::string path = dir.filePath("app.cdg").toStdString();
    w.Save(path);
    // Opening already puts the logo on the canvas, before a packet has run.
    OpenCdg(app, path);
    EXPECT_EQ(Canvas(app, 1, 1), 0x010203u);
    // One step of 10 ms runs three packets, which is the whole file.
    PlayCdgTo(app, 10);
    EXPECT_EQ(app.video.cdg.opt.CdgRedLevel, 255);
    EXPECT_EQ(app.video.cdg.CdgColours[0], 0x00FF00u);
    EXPECT_EQ(app.video.cdg.CdgColours[1], 0x0000FFu);  // 1 * (255 + 7) capped
    // The memory preset comes after the border preset and paints over it with entry 0, the custom
    // background.
    EXPECT_EQ(Canvas(app, 0, 16), 0x00FF00u);
    SeekCdg(app);
    EXPECT_EQ(app.video.cdg.CdgClockMs, 0);
    CloseCdg(app);
    EXPECT_FALSE(app.video.cdg.file);
}

}  // namespace
}  // namespace zv
