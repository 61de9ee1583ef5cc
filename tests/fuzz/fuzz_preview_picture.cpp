// Random bytes as a song picture (".jpg", ".gif", ".bmp" by the first byte)
// through the bounded loader the preview uses. Never a crash or a hang; a
// file above the byte limit is refused unread; a decoded picture stays
// within the allocation limit.

#include "platform/surface/picture_loader.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zv::platform;
    if (size == 0) return 0;
    static const char* const kExtensions[] = {".jpg", ".gif", ".bmp"};
    const std::string path = zv::fuzz::ScratchPath("fuzz_preview_picture", kExtensions[data[0] % 3]);
    if (!zv::fuzz::WriteInput(path, data + 1, size - 1)) return 0;

    // A byte limit just under the file refuses it without decoding.
    const auto small = static_cast<std::int64_t>(size - 1) - 1;
    if (small >= 0) {
        const BoundedPicture refused = DecodePictureBounded(path, small);
        if (refused.image || refused.failure != PictureFailure::TooLarge)
            zv::fuzz::Fail("fuzz_preview_picture", "a file above the byte limit was decoded");
    }
    const BoundedPicture r = DecodePictureBounded(path, 32 * 1024 * 1024);
    if (r.image) {
        if (r.failure != PictureFailure::None) zv::fuzz::Fail("fuzz_preview_picture", "a picture with a failure");
        const auto bytes = static_cast<std::int64_t>(r.image->sizeInBytes());
        if (bytes > std::int64_t{kPictureAllocationLimitMb} * 1024 * 1024)
            zv::fuzz::Fail("fuzz_preview_picture", "a picture above the allocation limit");
        if (r.image->isNull()) zv::fuzz::Fail("fuzz_preview_picture", "an empty picture reported as decoded");
    } else if (r.failure == PictureFailure::None) {
        zv::fuzz::Fail("fuzz_preview_picture", "no picture and no reason");
    }
    return 0;
}
