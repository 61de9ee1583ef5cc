#include "core/handoff.h"
#include "platform/single_instance.h"
#include "qt_app.h"
#include "temp_dir.h"

#include <QLocalSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>

namespace stdfs = std::filesystem;
using namespace zv::platform;
using zv::platform_test::TempDir;
using zv::platform_test::WriteFile;

namespace {

class RecordingOpener : public zv::IPassedFileOpener {
public:
    std::vector<std::string> opened;
    void OpenPassedFile(const std::string& path) override { opened.push_back(path); }
};

// Each test gets its own socket in its own private folder.
std::string UniqueSocket(const TempDir& tmp) {
    static std::atomic<int> n{0};
    const std::string runtime = (tmp / "run").string();
    stdfs::create_directories(runtime);
    return HandoffSocketPath("handoff-" + std::to_string(++n),
                             [&](const char* name) { return std::string(name) == "XDG_RUNTIME_DIR" ? runtime : ""; });
}

}  // namespace

TEST(HandoffCheck, OnlyExistingSongFilesOfTheHandedTypes) {
    TempDir tmp;
    for (const char* name : {"My Song.kar", "a.MP3", "b.Wav", "c.mid", "d.ytb", "notes.txt", "x.karaoke"})
        WriteFile(tmp / name, "x");
    stdfs::create_directories(tmp / "folder.mid");
    const std::string dir = tmp.path().string() + "/";

    struct {
        std::string line;
        std::optional<std::string> expected;
    } cases[] = {
        {"\"" + dir + "My Song.kar\"", dir + "My Song.kar"},  // quotes stripped
        {dir + "My Song.kar", dir + "My Song.kar"},
        {dir + "a.MP3", dir + "a.MP3"},
        {dir + "b.Wav", dir + "b.Wav"},  // letters compared in any case
        {dir + "c.mid", dir + "c.mid"},
        {dir + "d.ytb", dir + "d.ytb"},
        {dir + "notes.txt", std::nullopt},    // not a song type
        {dir + "x.karaoke", std::nullopt},
        {dir + "missing.kar", std::nullopt},  // must exist
        {dir + "folder.mid", std::nullopt},   // and be a file
        {"p " + dir + "c.mid", std::nullopt}, // a whole line that names no file
        {"", std::nullopt},
        {"\"\"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PassedFileFromCommandLine(c.line), c.expected) << c.line;
}

TEST(HandoffCheck, SenderMakesRelativeFilesAbsolute) {
    TempDir tmp;
    WriteFile(tmp / "rel.kar", "x");
    const stdfs::path before = stdfs::current_path();
    stdfs::current_path(tmp.path());
    const std::string line = BuildHandoffCommandLine({"rel.kar"});
    const std::string plain = BuildHandoffCommandLine({"/music/My", "Song.kar"});
    stdfs::current_path(before);
    EXPECT_EQ(line, (tmp / "rel.kar").string());
    EXPECT_EQ(plain, "/music/My Song.kar");
}

TEST(HandoffChannel, SocketIsPrivateToTheUser) {
    TempDir tmp;
    const std::string path = UniqueSocket(tmp);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(stdfs::path(path).parent_path(), tmp / "run/zavora");
    EXPECT_EQ(stdfs::status(stdfs::path(path).parent_path()).permissions() & stdfs::perms::all, stdfs::perms::owner_all);
}

TEST(HandoffChannel, SecondStartHandsTheFileToTheRunningCopy) {
    zv::platform_test::EnsureCoreApp();
    TempDir tmp;
    WriteFile(tmp / "My Song.kar", "x");
    // A path of 400 characters arrives whole (the old 254-character cut is gone).
    // Folders of 40 characters while they leave room for a name; the sizes
    // are signed so that a long temporary folder cannot wrap them.
    stdfs::path deep = tmp.path();
    while (static_cast<long>(deep.string().size()) + 41 < 380) deep /= std::string(40, 'd');
    const long nameLength = 400L - static_cast<long>(deep.string().size()) - 1 - 4;
    ASSERT_GT(nameLength, 0) << "temporary folder too long: " << deep;
    const stdfs::path longFile = deep / (std::string(static_cast<size_t>(nameLength), 'n') + ".mid");
    WriteFile(longFile, "x");
    ASSERT_EQ(longFile.string().size(), 400u);

    const std::string socket = UniqueSocket(tmp);
    RecordingOpener opener;
    std::vector<std::string> received;
    SingleInstance running(socket);
    ASSERT_TRUE(running.Listen([&](const std::string& line) {
        received.push_back(line);
        zv::ReceiveHandoff(opener, line);
    }));

    SingleInstance second(socket);
    ASSERT_TRUE(second.SendToRunning("\"" + (tmp / "My Song.kar").string() + "\""));
    ASSERT_TRUE(zv::platform_test::ProcessEventsUntil([&] { return received.size() == 1; }));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], (tmp / "My Song.kar").string());

    SingleInstance third(socket);
    ASSERT_TRUE(third.SendToRunning(longFile.string()));
    ASSERT_TRUE(zv::platform_test::ProcessEventsUntil([&] { return received.size() == 2; }));
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[1], longFile.string());

    // A text file or a missing file arrives but is not opened.
    WriteFile(tmp / "notes.txt", "x");
    ASSERT_TRUE(SingleInstance(socket).SendToRunning((tmp / "notes.txt").string()));
    ASSERT_TRUE(SingleInstance(socket).SendToRunning((tmp / "gone.kar").string()));
    ASSERT_TRUE(zv::platform_test::ProcessEventsUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(opener.opened.size(), 2u);
}

TEST(HandoffChannel, WithNoRunningCopyTheStartBecomesTheRunningCopy) {
    zv::platform_test::EnsureCoreApp();
    TempDir tmp;
    const std::string socket = UniqueSocket(tmp);
    SingleInstance first(socket);
    EXPECT_FALSE(first.SendToRunning("x.kar", 200));
    ASSERT_TRUE(first.Listen({}));
    EXPECT_TRUE(first.IsListening());

    // Only one copy can own the channel.
    SingleInstance rival(socket);
    EXPECT_FALSE(rival.Listen({}));
}

TEST(HandoffChannel, ASocketLeftByACrashedCopyIsReplaced) {
    zv::platform_test::EnsureCoreApp();
    TempDir tmp;
    const std::string socket = UniqueSocket(tmp);
    WriteFile(socket, "");  // a dead socket file: nobody listens on it
    SingleInstance start(socket);
    EXPECT_FALSE(start.SendToRunning("x", 200));
    EXPECT_TRUE(start.Listen({}));
}

TEST(HandoffChannel, OversizedOrBrokenMessagesAreDroppedAndTheChannelLivesOn) {
    zv::platform_test::EnsureCoreApp();
    TempDir tmp;
    const std::string socket = UniqueSocket(tmp);
    std::vector<std::string> received;
    SingleInstance running(socket);
    ASSERT_TRUE(running.Listen([&](const std::string& line) { received.push_back(line); }));

    {
        // Announces more than the cap: dropped without reading it.
        QLocalSocket raw;
        raw.connectToServer(QString::fromStdString(socket));
        ASSERT_TRUE(raw.waitForConnected(2000));
        QByteArray header(4, '\0');
        qToBigEndian<quint32>(static_cast<quint32>(kMaxHandoffBytes + 1), header.data());
        raw.write(header + QByteArray("garbage"));
        raw.waitForBytesWritten(2000);
    }
    {
        // A peer that stops half-way: no message.
        QLocalSocket raw;
        raw.connectToServer(QString::fromStdString(socket));
        ASSERT_TRUE(raw.waitForConnected(2000));
        raw.write(QByteArray("\x00\x00", 2));
        raw.waitForBytesWritten(2000);
        raw.disconnectFromServer();
    }
    EXPECT_FALSE(SingleInstance(socket).SendToRunning(std::string(kMaxHandoffBytes + 1, 'x')));
    ASSERT_TRUE(SingleInstance(socket).SendToRunning("after"));
    ASSERT_TRUE(zv::platform_test::ProcessEventsUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{"after"});
}
