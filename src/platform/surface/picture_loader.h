#pragma once
// Pictures named by options and songs (backgrounds, banners, song pictures):
// found with either path separator and without regard to case, decoded with
// a bounded allocation, so a file that claims a huge size cannot exhaust
// memory.

#include <QImage>

#include <optional>
#include <string>

namespace zv::platform {

// Decoding never allocates more than this for one picture.
inline constexpr int kPictureAllocationLimitMb = 256;

// The existing file a stored path names: "\" and "/" both separate, and each
// component that does not exist as written is matched without regard to case.
// "" when nothing matches.
std::string FindFileAnyCase(const std::string& path);

// The decoded picture, or nothing (missing, truncated, unknown format, or
// larger than the allocation limit).
std::optional<QImage> LoadPicture(const std::string& path);

// A smooth stretch of a picture to width x height (nothing for an empty
// picture or a size of 0 or less).
std::optional<QImage> StretchPicture(const QImage& picture, int width, int height);

}  // namespace zv::platform
