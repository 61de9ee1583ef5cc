#include "core/handoff.h"
#include "platform/single_instance.h"
#include "qt_app.h"
#include "temp_dir.h"

#include <QLocalSocket>
#include <QSysInfo>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

EnvLookup Env(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) {
        auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
    };
}

// The temporary folder's private name, made first by someone else in the
// ways a shared folder allows: a file, a link to a folder they own, or (when
// the test may change owners) a folder of another user.
enum class Squatter { File, Link, OtherUsersFolder };

bool Squat(const stdfs::path& at, Squatter how, const stdfs::path& elsewhere) {
    switch (how) {
        case Squatter::File: WriteFile(at, "x"); return true;
        case Squatter::Link:
            stdfs::create_directories(elsewhere);
            stdfs::create_directory_symlink(elsewhere, at);
            return true;
        case Squatter::OtherUsersFolder:
            if (::geteuid() != 0) return false;
            stdfs::create_directories(at);
            ::chmod(at.c_str(), 0777);
            return ::chown(at.c_str(), 65534, 65534) == 0;
    }
    return false;
}

}  // namespace

TEST(HandoffChannel, OneChannelPerProgramFolderWhateverItsSpelling) {
    TempDir tmp;
    stdfs::create_directories(tmp / "a");
    stdfs::create_directories(tmp / "b");
    stdfs::create_directory_symlink(tmp / "a", tmp / "link-to-a");
    const std::string a = HandoffChannelName(tmp / "a");
    struct {
        stdfs::path spelling;
        bool same;
    } cases[] = {
        {tmp / "a", true},
        {tmp.path().string() + "/a/", true},
        {tmp.path().string() + "/./b/../a", true},
        {tmp / "link-to-a", true},
        {tmp / "b", false},
        {tmp / "a/sub", false},
        {tmp / "not made yet", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HandoffChannelName(c.spelling) == a, c.same) << c.spelling;
    // A folder not made yet keeps its name once it is made.
    const std::string before = HandoffChannelName(tmp / "later");
    stdfs::create_directories(tmp / "later");
    EXPECT_EQ(HandoffChannelName(tmp / "later"), before);
    EXPECT_EQ(a.rfind("zavora-", 0), 0u);
}

TEST(HandoffChannel, ATakenTemporaryFolderGivesWayToTheCacheFolder) {
    const std::string uid = std::to_string(::getuid());
    for (Squatter how : {Squatter::File, Squatter::Link, Squatter::OtherUsersFolder}) {
        SCOPED_TRACE(static_cast<int>(how));
        TempDir tmp;
        stdfs::create_directories(tmp / "tmp");
        if (!Squat(tmp / "tmp" / ("zavora-" + uid), how, tmp / "theirs")) continue;
        const auto env = Env({{"TMPDIR", (tmp / "tmp").string()}, {"HOME", (tmp / "home").string()}});
        const std::string socket = HandoffSocketPath("chan", env);
        EXPECT_EQ(socket, (tmp / "home/.cache/zavora/run/chan").string());
        EXPECT_EQ(stdfs::status(tmp / "home/.cache/zavora/run").permissions() & stdfs::perms::all,
                  stdfs::perms::owner_all);
        EXPECT_FALSE(stdfs::exists(tmp / "theirs/chan"));
        // XDG_CACHE_HOME, when set, is the cache folder.
        EXPECT_EQ(HandoffSocketPath("chan", Env({{"TMPDIR", (tmp / "tmp").string()},
                                                 {"XDG_CACHE_HOME", (tmp / "cache").string()}})),
                  (tmp / "cache/zavora/run/chan").string());
        // No cache folder either: no channel at all.
        EXPECT_EQ(HandoffSocketPath("chan", Env({{"TMPDIR", (tmp / "tmp").string()}})), "");
    }
    // A folder too deep for a socket's address is passed over as well.
    TempDir tmp;
    const std::string deep = (tmp / std::string(120, 'r')).string();
    EXPECT_EQ(HandoffSocketPath("chan", Env({{"XDG_RUNTIME_DIR", deep}, {"TMPDIR", (tmp / "t").string()}})),
              (tmp / ("t/zavora-" + uid) / "chan").string());
}

TEST(ProgramFolderLockTest, HeldForTheRunAndTakenOverFromACopyThatIsGone) {
    TempDir tmp;
    const stdfs::path folder = tmp / "pf";
    ProgramFolderLock::State state{};
    std::string reason;
    auto first = ProgramFolderLock::Take(folder, &state);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(state, ProgramFolderLock::State::Taken);
    EXPECT_EQ(ProgramFolderLock::Take(folder, &state, &reason), nullptr);
    EXPECT_EQ(state, ProgramFolderLock::State::HeldByAnother);
    EXPECT_NE(reason.find(folder.string()), std::string::npos) << reason;
    // Another folder is another setup.
    EXPECT_NE(ProgramFolderLock::Take(tmp / "other", &state), nullptr);
    first.reset();
    EXPECT_NE(ProgramFolderLock::Take(folder, &state), nullptr);

    // The lock of a crashed copy: its process no longer exists.
    WriteFile(folder / ProgramFolderLock::kFileName, "2147483000\nzavora\n" + QSysInfo::machineHostName().toStdString() + "\n");
    EXPECT_NE(ProgramFolderLock::Take(folder, &state), nullptr);

    // A folder that cannot hold the lock file.
    WriteFile(tmp / "a file", "x");
    EXPECT_EQ(ProgramFolderLock::Take(tmp / "a file", &state), nullptr);
    EXPECT_EQ(state, ProgramFolderLock::State::Unavailable);
}

TEST(StartClaimTest, ASecondStartHandsOverOnlyToTheCopyOnItsOwnFolder) {
    zv::platform_test::EnsureCoreApp();
    TempDir tmp;
    stdfs::create_directories(tmp / "run");
    const auto env = Env({{"XDG_RUNTIME_DIR", (tmp / "run").string()}});
    WriteFile(tmp / "song.kar", "x");

    StartClaim a = ClaimProgramFolder(tmp / "A", "", env);
    ASSERT_EQ(a.outcome, StartClaim::Outcome::Run);
    EXPECT_NE(a.lock, nullptr);
    EXPECT_TRUE(a.notes.empty());
    std::vector<std::string> receivedA;
    SingleInstance listenerA(a.socketPath);
    ASSERT_TRUE(listenerA.Listen([&](const std::string& line) { receivedA.push_back(line); }));

    // Folder B is a setup of its own: its start runs beside A.
    StartClaim b = ClaimProgramFolder(tmp / "B", (tmp / "song.kar").string(), env);
    ASSERT_EQ(b.outcome, StartClaim::Outcome::Run);
    EXPECT_NE(b.socketPath, a.socketPath);
    SingleInstance listenerB(b.socketPath);
    ASSERT_TRUE(listenerB.Listen({}));

    // A second start on A, by another spelling of its path, hands over.
    StartClaim again = ClaimProgramFolder(tmp.path().string() + "/./A/", (tmp / "song.kar").string(), env);
    EXPECT_EQ(again.outcome, StartClaim::Outcome::HandedOver);
    ASSERT_TRUE(zv::platform_test::ProcessEventsUntil([&] { return !receivedA.empty(); }));
    EXPECT_EQ(receivedA, std::vector<std::string>{(tmp / "song.kar").string()});
}

TEST(StartClaimTest, WithNoPrivateFolderASecondCopyOnAHeldFolderIsRefused) {
    zv::platform_test::EnsureCoreApp();
    TempDir tmp;
    WriteFile(tmp / "tmp" / ("zavora-" + std::to_string(::getuid())), "taken");
    const auto env = Env({{"TMPDIR", (tmp / "tmp").string()}});  // and no cache folder

    StartClaim first = ClaimProgramFolder(tmp / "pf", "", env, 0);
    ASSERT_EQ(first.outcome, StartClaim::Outcome::Run);
    EXPECT_TRUE(first.socketPath.empty());
    ASSERT_EQ(first.notes.size(), 1u);  // said in the debug list
    EXPECT_NE(first.notes[0].find("no private folder"), std::string::npos);

    StartClaim second = ClaimProgramFolder(tmp / "pf", "", env, 200);
    EXPECT_EQ(second.outcome, StartClaim::Outcome::Refused);
    EXPECT_EQ(second.lock, nullptr);
    EXPECT_FALSE(second.notes.empty());
    // Another folder still starts.
    EXPECT_EQ(ClaimProgramFolder(tmp / "other", "", env, 0).outcome, StartClaim::Outcome::Run);
    // Once the first copy ends, the folder is free again.
    first.lock.reset();
    EXPECT_EQ(ClaimProgramFolder(tmp / "pf", "", env, 0).outcome, StartClaim::Outcome::Run);
}
