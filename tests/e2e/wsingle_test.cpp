// Players on two program folders run side by side, each playing its own
// songs on its own recording device, while a second start on one of the
// folders hands its song to the player already running there. Every start
// claims its folder as main() does, in one private runtime folder.

#include "tests/e2e/harness.h"

#include "platform/single_instance.h"
#include "tests/support/media_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

namespace zv::e2e {
namespace wsingle {

namespace fs = std::filesystem;

// A song of eight notes, all on one key, so each player's notes tell which
// song it played.
std::string SongOfKey(const fs::path& path, uint8_t key) {
    std::vector<test::SmfEv> t;
    for (int i = 0; i < 8; ++i) {
        t.push_back(test::NoteOn(0, key, 100, i == 0 ? 0 : 240));
        t.push_back(test::NoteOn(0, key, 0, 240));
    }
    return test::WriteFileBytes(path, test::SmfBytes({t}));
}

std::set<int> KeysPlayed(const Harness& h) {
    std::set<int> keys;
    for (const auto& n : h.NotesOn()) keys.insert(n.key);
    return keys;
}

TEST(ProgramFolders, TwoFoldersPlaySideBySideAndASecondStartHandsOverToItsOwnFolder) {
    QTemporaryDir songs;
    const fs::path dir = songs.path().toStdString();
    fs::create_directories(dir / "run");
    ::chmod((dir / "run").c_str(), 0700);
    const std::string runtime = (dir / "run").string();
    auto env = [runtime](const char* name) { return std::string(name) == "XDG_RUNTIME_DIR" ? runtime : std::string(); };
    const std::string songA = SongOfKey(dir / "a.mid", 50);
    const std::string songB = SongOfKey(dir / "b.mid", 80);
    const std::string songC = SongOfKey(dir / "c.mid", 66);

    HarnessOptions oa;
    oa.args = {songA};
    oa.claimEnv = env;
    Harness a(oa);
    HarnessOptions ob;
    ob.args = {songB};
    ob.claimEnv = env;
    Harness b(ob);

    ASSERT_TRUE(a.RunUntil([&] { return !a.NotesOn().empty() && !b.NotesOn().empty(); }, 8000))
        << "notes of A: " << a.NotesOn().size() << ", of B: " << b.NotesOn().size();
    EXPECT_EQ(KeysPlayed(a), std::set<int>{50});
    EXPECT_EQ(KeysPlayed(b), std::set<int>{80});

    // A second start on A's folder, as the performer types it: it hands C to
    // A and ends; B plays on untouched.
    const platform::StartClaim second =
        platform::ClaimProgramFolder(a.folder(), platform::BuildHandoffCommandLine({songC}), env);
    EXPECT_EQ(second.outcome, platform::StartClaim::Outcome::HandedOver);
    EXPECT_EQ(second.lock, nullptr);
    ASSERT_TRUE(a.RunUntil([&] { return KeysPlayed(a).count(66) > 0; }, 8000)) << "A did not play the handed song";
    EXPECT_EQ(a.app().play.CurrentSong.File, songC);
    EXPECT_EQ(KeysPlayed(b), std::set<int>{80});
    EXPECT_EQ(b.app().play.CurrentSong.File, songB);
}

}  // namespace wsingle
}  // namespace zv::e2e
