#include "platform/surface/picture_loader.h"

#include <QImageReader>

#include <cctype>
#include <filesystem>
#include <system_error>

namespace zv::platform {

namespace fs = std::filesystem;

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x < 0x80 && y < 0x80) {
            if (std::tolower(x) != std::tolower(y)) return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string FindFileAnyCase(const std::string& path) {
    if (path.empty()) return {};
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;

    fs::path current = p[0] == '/' ? fs::path("/") : fs::path(".");
    size_t start = p[0] == '/' ? 1 : 0;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        const std::string part = p.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        fs::path next = current / part;
        if (!fs::exists(next, ec)) {
            bool found = false;
            for (fs::directory_iterator it(current, ec), stop; !ec && it != stop; it.increment(ec)) {
                if (SameNoCase(it->path().filename().string(), part)) {
                    next = it->path();
                    found = true;
                    break;
                }
            }
            if (!found) return {};
        }
        current = next;
        if (end == p.size()) break;
    }
    if (!fs::is_regular_file(current, ec)) return {};
    std::string out = current.string();
    if (out.rfind("./", 0) == 0 && p.rfind("./", 0) != 0) out.erase(0, 2);
    return out;
}

std::optional<QImage> LoadPicture(const std::string& path) {
    const std::string found = FindFileAnyCase(path);
    if (found.empty()) return std::nullopt;
    QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
    QImageReader reader(QString::fromStdString(found));
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // Refuse before decoding what would not fit the limit (4 bytes a pixel).
    if (size.isValid() &&
        static_cast<double>(size.width()) * size.height() * 4 > kPictureAllocationLimitMb * 1024.0 * 1024.0)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
}

std::optional<QImage> StretchPicture(const QImage& picture, int width, int height) {
    if (picture.isNull() || width <= 0 || height <= 0) return std::nullopt;
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace zv::platform
