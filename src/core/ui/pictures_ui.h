#pragma once
// Working with the interface pictures: loading them at start-up, stretching a
// picture to a window, drawing one at a height factor, and measuring text.

#include "core/pictures.h"

#include <QFont>
#include <QImage>

#include <string>

class QWidget;

namespace zv {

struct App;

// Loads every interface picture into app.core.pictures. PicKarBackground is
// the ImageKar file when it exists and loads, else the theme background;
// PicBanner is the BannerPicturePath file when it exists, else none. A
// picture that fails to load stays empty.
void LoadInterfacePictures(App& app);

// Replaces pic with a black width x height picture into which the old one is
// stretched smoothly at (leftOffset, topMargin), over width - leftOffset by
// height - 2 x topMargin. An offset or margin that would leave no room counts
// as 0. An empty picture or a size of 0 or less: false, pic unchanged.
bool ResizePicture(QImage& pic, int width, int height, int topMargin, int leftOffset);
// The shared picture object is replaced, so other holders keep the old one.
bool ResizePicture(Picture& pic, int width, int height, int topMargin, int leftOffset);

// Draws pic into surface with its top-left at (x, y), at its own width and
// its own height times heightFactor; repaints refreshTarget when given. An
// empty picture or surface, or a factor of 0 or less, draws nothing.
void DrawPictureScaled(const QImage& pic, QImage& surface, int x, int y, float heightFactor,
                       QWidget* refreshTarget = nullptr);

// Width and height in pixels of a text in a font, for texts of any length.
int MeasureTextWidth(const QFont& font, const std::string& text);
int MeasureTextHeight(const QFont& font, const std::string& text);

}  // namespace zv
