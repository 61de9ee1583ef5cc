#pragma once
// Where the program keeps its files, the temporary folder, special folders,
// and path helpers for paths written with either separator.
//
// Program folder: --program-folder DIR, else $ZAVORA_HOME, else
// $XDG_DATA_HOME/zavora, else ~/.local/share/zavora. On first start it is
// created and seeded from the installed defaults: the installed res/ tree is
// copied into <program folder>/res/ without overwriting anything the user
// already has; the installed files themselves are never written.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::platform {

// Reads an environment variable; "" when unset. Tests pass their own.
using EnvLookup = std::function<std::string(const char* name)>;
std::string SystemEnv(const char* name);

// --- program folder ---------------------------------------------------------

// The folder named by the arguments (after argv[0]) or the environment.
std::filesystem::path ResolveProgramFolder(const std::vector<std::string>& args,
                                           const EnvLookup& env = SystemEnv);

// The arguments without "--program-folder DIR": what the hand-off, the
// safe-mode check and the file to open see.
std::vector<std::string> WithoutProgramFolderOption(const std::vector<std::string>& args);

// The installed defaults: <exe dir>/../share/zavora/res when that exists,
// else the source tree's res/ (a build tree).
std::filesystem::path InstalledResFolder();

// The resources made at build time (the keyboard-shortcut documents): the
// installed defaults when installed, else the build's res/ (a build tree,
// where they are not beside the source tree's res/).
std::filesystem::path GeneratedResFolder();

// Copies each named file of `from` into `to` when `to` lacks it or holds
// other bytes (a copy left by an older build), through the atomic writer, so
// a start interrupted halfway never leaves half a document. A name missing
// from `from` is skipped. Returns a reason for each file that could not be
// written.
std::vector<std::string> SeedChangedFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                                          const std::vector<std::string>& names);

// Creates the program folder and its standard subfolders, and copies every
// installed default that the program folder lacks (copies are writable).
// False (with a reason) when the program folder cannot be created.
bool PrepareProgramFolder(const std::filesystem::path& programFolder,
                          const std::filesystem::path& installedRes, std::string* error = nullptr);

// The subfolders the program writes into without creating them itself.
inline constexpr const char* kStandardSubfolders[] = {"res", "Database", "STORE", "SIAE",
                                                      "EXPORTED SONGS", "styles"};

// --- temporary folder -------------------------------------------------------

// $XDG_RUNTIME_DIR/zavora, else (no runtime folder, or it cannot be used)
// <program folder>/tmp; created with mode 0700 (a looser existing folder of
// ours is tightened). A folder that cannot be made private (a symbolic link,
// someone else's) is never used; empty when neither can be.
std::filesystem::path TempFolder(const std::filesystem::path& programFolder,
                                 const EnvLookup& env = SystemEnv);
std::filesystem::path TempFilePath(const std::filesystem::path& programFolder, std::string_view name,
                                   const EnvLookup& env = SystemEnv);

// Creates dir (and parents) and makes it 0700 and ours. False when dir is a
// symbolic link, not a folder, or owned by another user.
bool MakePrivateFolder(const std::filesystem::path& dir);

// --- separators and case ----------------------------------------------------

// Paths written with backslashes ("\res\kar.gif", stored song paths) read
// with either separator.
bool IsSeparator(char c);
std::string ToSlashes(std::string_view path);
// Position of the last '/' or '\\', or npos.
size_t LastSeparator(std::string_view path);

// The path to use on this system for a path text: the text itself when it
// names something or holds no backslash, else the text with backslashes taken
// as separators.
std::filesystem::path LocalPath(std::string_view path);

// programFolder joined with a relative part written with either separator
// ("\res\kar.gif", "SIAE/x.txt"); leading separators of the part are ignored.
std::filesystem::path UnderFolder(const std::filesystem::path& folder, std::string_view part);

// The existing file in folder whose name equals name regardless of letter
// case (an exact match wins); nothing when there is none.
std::optional<std::filesystem::path> FindInFolderNoCase(const std::filesystem::path& folder,
                                                        std::string_view name);
// The existing file whose name is path's file name regardless of case, in
// path's folder (the ".cdg" beside a song, a bank or style found by name).
std::optional<std::filesystem::path> FindSiblingNoCase(const std::filesystem::path& path);

// --- special folders ----------------------------------------------------------

// The numbers callers pass: 0 desktop, 5 documents, 28 the local
// application-data folder, 42 the 32-bit program files folder (which does not
// exist here: ""). No closing separator; "" for other numbers and when the
// system has no such folder.
std::string GetSpecialFolder(int csidl);

}  // namespace zv::platform
