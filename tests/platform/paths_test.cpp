/*
 * Checks how the program folder is chosen and filled, where temporary files go, and how stored
 * paths and names are matched to real files. The tests that choose a folder pass in a made-up
 * environment through FakeEnv, so the variables of the running process do not decide them. Tests
 * that need files build them in a temporary folder and then read back contents and permission
 * bits. Two kinds of filling are kept apart: PrepareProgramFolder leaves files the user already
 * has, while SeedChangedFiles replaces those that differ from the built ones.
 */
#include "platform/paths.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace zv::platform;
using zv::platform_test::ReadFile;
using zv::platform_test::TempDir;
using zv::platform_test::WriteFile;

namespace {

// The returned function owns the map, so it may outlive the argument. A name that is not in the
// map gives an empty string, so a variable cannot be told apart from one set to nothing.
EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) {
        auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
    };
}

// Uses lstat, so a link is reported as itself and not as its target. The mask drops the file type
// and keeps the permission bits: 0100644 becomes 0644. A path that does not exist gives 0, because
// the struct starts zeroed.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(ProgramFolder, ResolvedByOptionThenEnvironment) {
    const std::vector<std::string> none;
    const std::vector<std::string> withOption = {"--program-folder", "/srv/zv", "song.kar"};
    // Each source is tried with weaker ones present, to show the order. ZAVORA_HOME is used as it
    // stands, while XDG_DATA_HOME gets "/zavora" added. A relative value would make the folder
    // depend on the current directory, so it falls through to HOME.
    struct {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        const char* expected;
    } cases[] = {
        {"option wins", withOption, {{"ZAVORA_HOME", "/z"}, {"XDG_DATA_HOME", "/x"}}, "/srv/zv"},
        {"ZAVORA_HOME next", none, {{"ZAVORA_HOME", "/z"}, {"XDG_DATA_HOME", "/x"}}, "/z"},
        {"XDG_DATA_HOME next", none, {{"XDG_DATA_HOME", "/x"}, {"HOME", "/home/u"}}, "/x/zavora"},
        {"relative XDG_DATA_HOME is ignored", none, {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}},
         "/home/u/.local/share/zavora"},
        {"home last", none, {{"HOME", "/home/u"}}, "/home/u/.local/share/zavora"},
        {"option without a value is ignored", {"--program-folder"}, {{"ZAVORA_HOME", "/z"}}, "/z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveProgramFolder(c.args, FakeEnv(c.env)), fs::path(c.expected)) << c.what;
}

TEST(ProgramFolder, OptionIsTakenOutOfTheArguments) {
    // The option goes together with its value, wherever it stands, and the other arguments stay.
    EXPECT_EQ(WithoutProgramFolderOption({"--program-folder", "/srv/zv", "p"}), std::vector<std::string>{"p"});
    EXPECT_EQ(WithoutProgramFolderOption({"a.kar", "--program-folder", "/x"}), std::vector<std::string>{"a.kar"});
    EXPECT_EQ(WithoutProgramFolderOption({"p"}), std::vector<std::string>{"p"});
}

TEST(ProgramFolder, FirstStartSeedsDefaultsWithoutOverwriting) {
    TempDir tmp;
    const fs::path installed = tmp / "install/res";
    WriteFile(installed / "kar.gif", "installed picture");
    WriteFile(installed / "lang/table.txt", "installed table");
    WriteFile(installed / "Bank.zbk", "installed bank");
    // Installed files are read-only; the user's copies must not be.
    fs::permissions(installed / "kar.gif", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const fs::path pf = tmp / "home/zavora";
    // Written before the first start, so the seeding meets a file of the same name with other
    // contents and must keep it.
    WriteFile(pf / "res/Bank.zbk", "the user's own bank");

    ASSERT_TRUE(PrepareProgramFolder(pf, installed));
    EXPECT_EQ(ReadFile(pf / "res/kar.gif"), "installed picture");
    EXPECT_EQ(ReadFile(pf / "res/lang/table.txt"), "installed table");
    EXPECT_EQ(ReadFile(pf / "res/Bank.zbk"), "the user's own bank");
    EXPECT_NE(ModeOf(pf / "res/kar.gif") & S_IWUSR, 0u);
    // The write permission belongs on the copy alone; the installed file keeps its mode.
    EXPECT_EQ(ModeOf(installed / "kar.gif") & S_IWUSR, 0u);
    for (const char* sub : kStandardSubfolders) EXPECT_TRUE(fs::is_directory(pf / sub)) << sub;

    // A second start changes nothing the user has.
    WriteFile(pf / "res/kar.gif", "edited");
    ASSERT_TRUE(PrepareProgramFolder(pf, installed));
    EXPECT_EQ(ReadFile(pf / "res/kar.gif"), "edited");
}

TEST(ProgramFolder, AFolderThatCannotBeMadeIsReported) {
    TempDir tmp;
    WriteFile(tmp / "file", "x");
    std::string error;
    // The parent is a regular file, so the folder cannot be made by any user, not even root, whom
    // a permission bit would not stop.
    EXPECT_FALSE(PrepareProgramFolder(tmp / "file/below", tmp / "none", &error));
    EXPECT_FALSE(error.empty());
}

TEST(ProgramFolder, BuiltFilesAreCopiedWhenMissingOrChanged) {
    TempDir tmp;
    // There is no built c.pdf, though it is in the list of names below.
    const fs::path built = tmp / "build/res";
    WriteFile(built / "a.pdf", "new a");
    WriteFile(built / "b.pdf", "new b");
    const fs::path pf = tmp / "home/zavora";
    WriteFile(pf / "b.pdf", "b of an older build");
    WriteFile(pf / "c.pdf", "the user's c");
    // Read-only as the user might have left it: the copy still replaces it.
    fs::permissions(pf / "b.pdf", fs::perms::owner_read);

    EXPECT_TRUE(SeedChangedFiles(built, pf, {"a.pdf", "b.pdf", "c.pdf"}).empty());
    EXPECT_EQ(ReadFile(pf / "a.pdf"), "new a");
    EXPECT_EQ(ReadFile(pf / "b.pdf"), "new b");
    EXPECT_EQ(ReadFile(pf / "c.pdf"), "the user's c");  // not built: left alone
    // Also catches a helper file the copying might leave next to the results.
    for (const auto& entry : fs::directory_iterator(pf))
        EXPECT_TRUE(entry.path().filename() == "a.pdf" || entry.path().filename() == "b.pdf" ||
                    entry.path().filename() == "c.pdf")
            << "left behind: " << entry.path();

    // A program folder that cannot take them: one reason per file.
    WriteFile(tmp / "not-a-folder", "x");
    // Three names but two errors: c.pdf has no built file, so there is nothing to copy and nothing
    // to report.
    const auto errors = SeedChangedFiles(built, tmp / "not-a-folder", {"a.pdf", "b.pdf", "c.pdf"});
    EXPECT_EQ(errors.size(), 2u);
}

TEST(TempFolder, PrivateFolderInTheRuntimeDirElseInTheProgramFolder) {
    TempDir tmp;
    const fs::path runtime = tmp / "run";
    fs::create_directories(runtime);
    const fs::path pf = tmp / "pf";

    // The program folder does not exist yet and is not needed here. Further down it has to be
    // created along with its tmp folder.
    const fs::path inRuntime = TempFolder(pf, FakeEnv({{"XDG_RUNTIME_DIR", runtime.string()}}));
    EXPECT_EQ(inRuntime, runtime / "zavora");
    EXPECT_EQ(ModeOf(inRuntime), 0700u);

    const fs::path inProgram = TempFolder(pf, FakeEnv({}));
    EXPECT_EQ(inProgram, pf / "tmp");
    EXPECT_EQ(ModeOf(inProgram), 0700u);

    EXPECT_EQ(TempFilePath(pf, "temp.zmid", FakeEnv({})), pf / "tmp" / "temp.zmid");
}

TEST(TempFolder, ALooseFolderIsTightenedAndALinkIsRefused) {
    TempDir tmp;
    fs::create_directories(tmp / "pf/tmp");
    fs::permissions(tmp / "pf/tmp", fs::perms::all);
    EXPECT_EQ(TempFolder(tmp / "pf", FakeEnv({})), tmp / "pf/tmp");
    EXPECT_EQ(ModeOf(tmp / "pf/tmp"), 0700u);

    // Someone's link in the runtime folder must not redirect our files; nor
    // does an unusable runtime folder leave us without one.
    fs::create_directories(tmp / "run");
    fs::create_directories(tmp / "elsewhere");
    // The link leads to a perfectly usable folder, so a check that follows links would accept it.
    // The choice has to look at the link itself and then fall back to the program folder.
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "run/zavora");
    EXPECT_EQ(TempFolder(tmp / "pf", FakeEnv({{"XDG_RUNTIME_DIR", (tmp / "run").string()}})), tmp / "pf/tmp");
    WriteFile(tmp / "not a folder", "x");
    EXPECT_EQ(TempFolder(tmp / "pf", FakeEnv({{"XDG_RUNTIME_DIR", (tmp / "not a folder").string()}})), tmp / "pf/tmp");
    // With both unusable there is no temporary folder at all.
    EXPECT_TRUE(TempFolder(tmp / "not a folder", FakeEnv({})).empty());
}

TEST(PathText, EitherSeparator) {
    EXPECT_EQ(ToSlashes("\\res\\kar.gif"), "/res/kar.gif");
    // The backslash at index 3 is later than the slash at index 1, so it wins.
    EXPECT_EQ(LastSeparator("a/b\\c"), 3u);
    EXPECT_EQ(LastSeparator("abc"), std::string::npos);
    // The leading separator has to go before joining: std::filesystem drops the left side when the
    // right side is absolute, which would give "/res/kar.gif". A lone separator leaves the folder
    // itself, with no slash at the end.
    EXPECT_EQ(UnderFolder("/pf", "\\res\\kar.gif"), fs::path("/pf/res/kar.gif"));
    EXPECT_EQ(UnderFolder("/pf", "SIAE/x.txt"), fs::path("/pf/SIAE/x.txt"));
    EXPECT_EQ(UnderFolder("/pf", "\\"), fs::path("/pf"));
}

TEST(PathText, BackslashPathsReadWithEitherSeparator) {
    TempDir tmp;
    WriteFile(tmp / "res/kar.gif", "x");
    const std::string stored = tmp.path().string() + "\\res\\kar.gif";
    EXPECT_EQ(LocalPath(stored), tmp / "res/kar.gif");
    // A name that really holds a backslash is taken as it is.
    WriteFile(tmp / "odd\\name.txt", "y");
    // A backslash is an ordinary character in a Linux file name. Converting without looking for
    // the exact name first would search for name.txt in a folder called odd.
    EXPECT_EQ(LocalPath((tmp / "odd\\name.txt").string()), tmp / "odd\\name.txt");
    EXPECT_EQ(LocalPath("/plain/path"), fs::path("/plain/path"));
}

TEST(CaseInsensitiveLookup, FindsTheSiblingWhateverItsCase) {
    TempDir tmp;
    WriteFile(tmp / "My Song.CDG", "g");
    WriteFile(tmp / "Canción.CDG", "g");
    WriteFile(tmp / "both.cdg", "lower");
    WriteFile(tmp / "BOTH.CDG", "upper");
    fs::create_directories(tmp / "folder.cdg");

    EXPECT_EQ(FindSiblingNoCase(tmp / "My Song.cdg"), tmp / "My Song.CDG");
    // Only the plain letters differ in case here; the accented one is the same on both sides and
    // must not break the match.
    EXPECT_EQ(FindSiblingNoCase(tmp / "canción.cdg"), tmp / "Canción.CDG");
    EXPECT_EQ(FindSiblingNoCase(tmp / "both.cdg"), tmp / "both.cdg");  // the exact name wins
    // Two files match and neither exactly. The order in which a folder is read is not fixed, so
    // the answer must not depend on it; the name in capitals also comes first in byte order.
    EXPECT_EQ(FindSiblingNoCase(tmp / "Both.cdg"), tmp / "BOTH.CDG");  // else a stable choice
    EXPECT_FALSE(FindSiblingNoCase(tmp / "missing.cdg"));
    EXPECT_FALSE(FindSiblingNoCase(tmp / "FOLDER.CDG"));  // folders are not files
    EXPECT_FALSE(FindInFolderNoCase(tmp / "no such folder", "x"));
    EXPECT_FALSE(FindInFolderNoCase(tmp.path(), ""));
}

TEST(SpecialFolders, KnownNumbersOnly) {
    // A known number gives a path without a slash at the end, so a caller can add "/" and a name.
    // An unknown one gives an empty string, which callers have to check for.
    for (int csidl : {0, 5, 28}) {
        const std::string p = GetSpecialFolder(csidl);
        ASSERT_FALSE(p.empty()) << csidl;
        EXPECT_NE(p.back(), '/') << csidl;
    }
    EXPECT_EQ(GetSpecialFolder(42), "");  // no 32-bit program files folder here
    EXPECT_EQ(GetSpecialFolder(-1), "");
    EXPECT_EQ(GetSpecialFolder(1000), "");
}
