/*
 * Fills the picture store from files and provides the scaling, drawing and text measuring used
 * with those pictures. LoadInterfacePictures resolves each file name through the paths and stores
 * null where loading fails, so users of the store must test for null. The remaining functions work
 * on the images and fonts handed to them.
 */
#include "core/ui/pictures_ui.h"

#include "core/app.h"
#include "core/core_state.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <filesystem>
#include <system_error>

namespace zv {

namespace {

Picture LoadFile(const std::filesystem::path& file) {
    if (file.empty()) return nullptr;
    auto img = std::make_shared<QImage>();
    if (!img->load(QString::fromStdString(file.string())) || img->isNull()) return nullptr;
    return img;
}

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

}  // namespace

void LoadInterfacePictures(App& app) {
    PictureStore& p = app.core.pictures;
    const Paths& paths = app.core.paths;
    for (const PictureFile& f : FixedPictureFiles()) p.*(f.member) = LoadFile(FindPictureFile(paths, f.file));
    for (int i = 0; i < kNotePictureCount; ++i)
        p.PicNotes[static_cast<size_t>(i)] = LoadFile(FindPictureFile(paths, NotePictureFile(kFirstNotePicture + i)));

    const Settings& opt = app.core.opt;
    p.PicKarBackground = IsFile(opt.ImageKar) ? LoadFile(opt.ImageKar) : nullptr;
    // Reached both when the user's file is missing and when it exists but does not load as an
    // image; the banner has no such fallback.
    if (!p.PicKarBackground) p.PicKarBackground = LoadFile(FindPictureFile(paths, ThemeBackgroundFile(opt.Theme)));
    p.PicBanner = IsFile(opt.BannerPicturePath) ? LoadFile(opt.BannerPicturePath) : nullptr;
}

bool ResizePicture(QImage& pic, int width, int height, int topMargin, int leftOffset) {
    if (pic.isNull() || width <= 0 || height <= 0) return false;
    // Margins that leave no room are dropped, not refused. At 800 x 600, an offset of 100 and a
    // margin of 50 give a 700 x 500 picture at (100, 50) on black; a margin of 300 would use up
    // the height and becomes 0.
    if (leftOffset < 0 || leftOffset >= width) leftOffset = 0;
    if (topMargin < 0 || 2 * topMargin >= height) topMargin = 0;
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull()) return false;
    out.fill(Qt::black);
    {
        // The painter must be finished before out is moved, hence the block.
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(leftOffset, topMargin, width - leftOffset, height - 2 * topMargin), pic);
    }
    pic = std::move(out);
    return true;
}

// Puts a new image in the holder, so others sharing the old one keep it at its former size.
bool ResizePicture(Picture& pic, int width, int height, int topMargin, int leftOffset) {
    if (!pic) return false;
    QImage copy = *pic;
    if (!ResizePicture(copy, width, height, topMargin, leftOffset)) return false;
    pic = std::make_shared<QImage>(std::move(copy));
    return true;
}

void DrawPictureScaled(const QImage& pic, QImage& surface, int x, int y, float heightFactor,
                       QWidget* refreshTarget) {
    if (pic.isNull() || surface.isNull() || !(heightFactor > 0.0f)) return;
    // Only the height is scaled: 200 x 100 at 0.5 is drawn as 200 x 50. The product is truncated,
    // so a height below one pixel draws nothing.
    const int h = static_cast<int>(static_cast<float>(pic.height()) * heightFactor);
    if (h <= 0) return;
    {
        QPainter painter(&surface);
        painter.drawImage(QRect(x, y, pic.width(), h), pic);
    }
    if (refreshTarget) refreshTarget->update();
}

int MeasureTextWidth(const QFont& font, const std::string& text) {
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
}

int MeasureTextHeight(const QFont& font, const std::string& text) {
    const QFontMetrics fm(font);
    // The height of the font's line, as a text extent reports it, even for
    // an empty text or one without descenders.
    (void)text;
    return fm.height();
}

}  // namespace zv
