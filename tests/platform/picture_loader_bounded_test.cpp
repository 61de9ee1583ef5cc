// The bounded picture loader: only regular files within the byte limit are
// decoded, every failure has its reason, and the worker delivers on the
// loader's thread and drops what a newer request made stale.

#include "platform/surface/picture_loader.h"
#include "tests/platform/qt_app.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zv::platform::picture_bounded_test {
namespace {

// The folder and all that is in it are removed when this object goes out of scope, so it must
// outlive every use of the paths it returns.
struct PictureDir {
    QTemporaryDir dir;
    std::string Path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    // The format argument decides what is written, not the file name, so a name and its contents
    // can disagree. A failed save marks the test as failed but still returns the path.
    std::string Picture(const std::string& name, const char* format, QColor colour = Qt::red) const {
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(colour);
        const std::string p = Path(name);
        EXPECT_TRUE(img.save(QString::fromStdString(p), format)) << name;
        return p;
    }
    std::string Bytes(const std::string& name, const std::string& bytes) const {
        const std::string p = Path(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

TEST(LoadPictureBounded, DecodesRegularPicturesAndNamesEachFailure) {
    platform_test::EnsureCoreApp();
    PictureDir d;
    const std::string jpg = d.Picture("a.jpg", "JPG");
    const std::string bmp = d.Picture("b.bmp", "BMP");
    const std::string png = d.Picture("c.png", "PNG");
    std::filesystem::create_directory(d.Path("dir.jpg"));
    ASSERT_EQ(::mkfifo(d.Path("fifo.jpg").c_str(), 0644), 0);
    const std::string text = d.Bytes("text.jpg", "this is no picture at all");
    // Begins as a JPEG file does and ends after four bytes, so recognising the start is not enough
    // to count as a picture.
    const std::string truncated = d.Bytes("half.jpg", std::string("\xFF\xD8\xFF\xE0", 4));
    const std::string big = d.Path("big.jpg");
    std::filesystem::copy_file(jpg, big);
    // A copy of a good picture grown to 40 MiB, over the 32 MiB limit used below, so its size is
    // the only reason to refuse it.
    std::filesystem::resize_file(big, 40 * 1024 * 1024);  // sparse

    std::string backslashed = jpg;
    for (char& c : backslashed)
        if (c == '/') c = '\\';

    struct Case {
        std::string path;
        PictureFailure failure;
    };
    const std::vector<Case> cases = {
        {jpg, PictureFailure::None},
        {bmp, PictureFailure::None},
        {png, PictureFailure::None},
        {backslashed, PictureFailure::None},            // either separator
        {d.Path("A.JPG"), PictureFailure::None},        // any case
        {d.Path("missing.jpg"), PictureFailure::Missing},
        {"C:\\pics\\a.jpg", PictureFailure::Missing},
        {"", PictureFailure::Missing},
        {d.Path("dir.jpg"), PictureFailure::NotRegular},
        {d.Path("fifo.jpg"), PictureFailure::NotRegular},  // never opened, so never blocks
        {text, PictureFailure::NotPicture},
        {truncated, PictureFailure::NotPicture},
        {big, PictureFailure::TooLarge},
    };
    // An image is present exactly when there is no failure, so callers may test either one.
    for (const auto& c : cases) {
        const BoundedPicture r = DecodePictureBounded(c.path, 32 * 1024 * 1024);
        EXPECT_EQ(r.failure, c.failure) << c.path;
        EXPECT_EQ(r.image.has_value(), c.failure == PictureFailure::None) << c.path;
    }
    // The limit is the file's size: exactly at it passes.
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(jpg));
    EXPECT_EQ(DecodePictureBounded(jpg, size).failure, PictureFailure::None);
    EXPECT_EQ(DecodePictureBounded(jpg, size - 1).failure, PictureFailure::TooLarge);
}

TEST(LoadPictureBounded, AFileThatCannotBeReadIsUnreadable) {
    platform_test::EnsureCoreApp();
    PictureDir d;
    // QTemporaryDir makes its folder for the owner only. It is opened to others below so that a
    // user without rights can still reach the file, and the file's own mode is what fails. Both
    // modes are changed before access is dropped, since only the owner or root may change them.
    const std::string jpg = d.Picture("locked.jpg", "JPG");
    ::chmod(d.dir.path().toStdString().c_str(), 0755);
    ::chmod(jpg.c_str(), 0);
    // Mode 0 does not stop root, so file access is given up for the rest of the test. An ordinary
    // user needs no such help; root without it would read the file, and the test is skipped.
    test::FileAccessAsNobody nobody;
    if (!test::FileAccessAsNobody::Active() && ::geteuid() == 0) GTEST_SKIP() << "cannot drop file access";
    EXPECT_EQ(DecodePictureBounded(jpg, 1 << 20).failure, PictureFailure::Unreadable);
}

TEST(LoadPictureBounded, TheWorkerDeliversOnTheLoadersThreadAndDropsStaleResults) {
    platform_test::EnsureCoreApp();
    PictureDir d;
    const std::string red = d.Picture("red.jpg", "BMP", Qt::red);
    const std::string blue = d.Picture("blue.bmp", "BMP", Qt::blue);
    BoundedPictureLoader loader(BoundedPictureLoader::Mode::Worker);
    std::vector<QRgb> delivered;
    std::vector<bool> onLoaderThread;
    // Runs on the loader's thread while events are processed, so the two vectors need no lock. A
    // result without an image is stored as 0, which fails the colour check below.
    auto done = [&](const BoundedPicture& r) {
        onLoaderThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        delivered.push_back(r.image ? r.image->pixel(0, 0) : 0);
    };
    loader.LoadPictureBounded(red, 1 << 20, done);
    // Waiting processes no events, so the finished result cannot reach the callback before the
    // next request is made.
    loader.WaitForWorker();  // red's result is queued now...
    loader.LoadPictureBounded(blue, 1 << 20, done);  // ...and stale
    ASSERT_TRUE(platform_test::ProcessEventsUntil([&] { return !delivered.empty(); }));
    // Gives a late red result every chance to arrive before the count is checked; stopping at the
    // first delivery could miss it.
    loader.WaitForWorker();
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1u);
    // BMP keeps colours exactly, so blue reads back as 255, where red would give 0.
    EXPECT_EQ(qBlue(delivered[0]), 255);
    EXPECT_TRUE(onLoaderThread[0]);

    // A cancel drops what is on its way.
    delivered.clear();
    loader.LoadPictureBounded(red, 1 << 20, done);
    loader.WaitForWorker();
    // The worker has already finished, so this has to drop a result that is waiting for delivery,
    // not just stop the decoding.
    loader.Cancel();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty());
}

TEST(LoadPictureBounded, TheSynchronousModeDeliversAtOnce) {
    platform_test::EnsureCoreApp();
    PictureDir d;
    const std::string red = d.Picture("red.bmp", "BMP", Qt::red);
    BoundedPictureLoader loader(BoundedPictureLoader::Mode::Synchronous);
    int calls = 0;
    // No events are processed and nothing is waited for, so the callback must have run before this
    // call returns.
    loader.LoadPictureBounded(red, 1 << 20, [&](const BoundedPicture& r) {
        ++calls;
        EXPECT_TRUE(r.image.has_value());
    });
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace zv::platform::picture_bounded_test
