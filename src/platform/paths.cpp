/*
 * Turns arguments and environment values into the program folder, fills that folder from the
 * installed resources, and answers path questions for text written with either slash.
 * ResolveProgramFolder only computes a path, so PrepareProgramFolder has to run before anything
 * expects the subfolders to exist. Environment values come through the EnvLookup a caller passes
 * in, except where Qt's standard locations are asked. No state is kept between calls: answers are
 * worked out afresh from the arguments, the environment and the disk.
 */
#include "zv_paths.h"
#include "platform/paths.h"
#include "platform/atomic_file.h"

#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zv::platform {

std::string SystemEnv(const char* name) {
    // getenv gives null for an unset name, and building a std::string from null is undefined.
    // Unset and empty therefore look the same to callers.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

namespace {

constexpr std::string_view kProgramFolderOption = "--program-folder";

// XDG variables count only when they hold an absolute path.
std::optional<fs::path> AbsoluteEnv(const EnvLookup& env, const char* name) {
    const std::string v = env(name);
    // A relative value would make the result depend on the working folder, so it is treated as
    // unset. HOME goes through the same test.
    if (v.empty() || v.front() != '/') return std::nullopt;
    return fs::path(v);
}

fs::path HomeFolder(const EnvLookup& env) {
    if (auto home = AbsoluteEnv(env, "HOME")) return *home;
    return fs::path(QStandardPaths::writableLocation(QStandardPaths::HomeLocation).toStdString());
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, std::string_view b) {
    // Non-ASCII letters are compared through Qt's case folding.
    bool ascii = true;
    // Plain char may be signed, so without the cast a byte of 128 or more could turn negative and
    // pass as ASCII.
    for (char c : a) ascii = ascii && static_cast<unsigned char>(c) < 128;
    for (char c : b) ascii = ascii && static_cast<unsigned char>(c) < 128;
    if (ascii) {
        // Comparing lengths first is right only for ASCII, where changing case keeps the byte
        // count. In UTF-8 two spellings of one name can differ in length.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
        return true;
    }
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

// Two error codes are kept apart: ec belongs to the walk and ends it, while ec2 belongs to one
// entry, so a file that cannot be copied does not stop the others. Nothing is reported to the
// caller.
void CopyMissing(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(from, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // For from = /opt/z/res and the entry /opt/z/res/img/a.gif this gives img/a.gif, which is
        // then placed under to.
        const fs::path rel = fs::relative(it->path(), from, ec);
        if (ec) break;
        const fs::path target = to / rel;
        std::error_code ec2;
        // Folders are made even when they hold no files. For files, symlink_status does not follow
        // links, so even a dangling link at the target counts as present and is left alone.
        if (it->is_directory(ec2)) {
            fs::create_directories(target, ec2);
        } else if (it->is_regular_file(ec2) && !fs::exists(fs::symlink_status(target, ec2))) {
            fs::create_directories(target.parent_path(), ec2);
            // copy_file returns true only when it really copied, so the permissions of a file the
            // user already had are not changed.
            if (fs::copy_file(it->path(), target, fs::copy_options::skip_existing, ec2)) {
                // Installed files are read-only; the user's copies are not.
                fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec2);
            }
        }
    }
}

}  // namespace

// --- program folder ---------------------------------------------------------

fs::path ResolveProgramFolder(const std::vector<std::string>& args, const EnvLookup& env) {
    // The first option with a non-empty value wins, and one standing last has no value and is
    // passed over. Run in /home/u, the value a/../b gives /home/u/b.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == kProgramFolderOption && !args[i + 1].empty()) return fs::absolute(fs::path(args[i + 1])).lexically_normal();
    // Unlike the XDG variables, a relative value is accepted here and made absolute against the
    // working folder.
    if (const std::string home = env("ZAVORA_HOME"); !home.empty()) return fs::absolute(fs::path(home)).lexically_normal();
    if (auto data = AbsoluteEnv(env, "XDG_DATA_HOME")) return *data / "zavora";
    return HomeFolder(env) / ".local" / "share" / "zavora";
}

// For {x, --program-folder, d, y} the result is {x, y}. An option standing last is dropped too,
// since skipping its value merely ends the loop.
std::vector<std::string> WithoutProgramFolderOption(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == kProgramFolderOption) {
            ++i;  // and its value
            continue;
        }
        rest.push_back(args[i]);
    }
    return rest;
}

namespace {

// <exe dir>/../share/zavora/res, when the program is installed.
std::optional<fs::path> InstalledShareRes() {
    std::error_code ec;
    // The link names the running binary itself, whatever argv[0] or the search path said.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    // Two steps up leave the binary's own folder: /opt/z/bin/prog leads to
    // /opt/z/share/zavora/res.
    const fs::path installed = exe.parent_path().parent_path() / "share" / "zavora" / "res";
    if (!fs::is_directory(installed, ec)) return std::nullopt;
    return installed;
}

}  // namespace

fs::path InstalledResFolder() {
    if (auto installed = InstalledShareRes()) return *installed;
    return fs::path(ZV_SOURCE_DIR) / "res";
}

fs::path GeneratedResFolder() {
    if (auto installed = InstalledShareRes()) return *installed;
    return fs::path(ZV_BINARY_DIR) / "res";
}

std::vector<std::string> SeedChangedFiles(const fs::path& from, const fs::path& to,
                                          const std::vector<std::string>& names) {
    // Documents of a few hundred kilobytes; anything far larger is not ours.
    constexpr std::uintmax_t kMaxSeedBytes = 64ull << 20;
    std::vector<std::string> errors;
    for (const std::string& name : names) {
        std::error_code ec;
        if (!fs::is_regular_file(from / name, ec)) continue;
        const auto bytes = ReadFileBytes(from / name, kMaxSeedBytes);
        if (!bytes) {
            errors.push_back("cannot read " + (from / name).string());
            continue;
        }
        // Equal bytes mean no write, so an up-to-date file stays untouched. A target that cannot
        // be read counts as different and is written.
        if (const auto current = ReadFileBytes(to / name, kMaxSeedBytes); current && *current == *bytes) continue;
        std::string error;
        if (!WriteFileAtomic(to / name, *bytes, &error)) errors.push_back((to / name).string() + ": " + error);
    }
    return errors;
}

bool PrepareProgramFolder(const fs::path& programFolder, const fs::path& installedRes, std::string* error) {
    std::error_code ec;
    fs::create_directories(programFolder, ec);
    // The folder itself is tested because create_directories also returns false when the folder
    // already existed.
    if (!fs::is_directory(programFolder, ec)) {
        if (error) *error = "cannot create the program folder " + programFolder.string();
        return false;
    }
    for (const char* sub : kStandardSubfolders) fs::create_directories(programFolder / sub, ec);
    // An empty or missing installedRes is no error. Comparing canonical paths sees through links
    // and "..", so a res folder is not walked to be copied onto itself.
    if (!installedRes.empty() && fs::is_directory(installedRes, ec) &&
        fs::weakly_canonical(installedRes, ec) != fs::weakly_canonical(programFolder / "res", ec))
        CopyMissing(installedRes, programFolder / "res");
    return true;
}

// --- temporary folder -------------------------------------------------------

bool MakePrivateFolder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir.parent_path(), ec);
    // An existing entry is not yet a failure; the checks below decide whether it can be used. Only
    // this last folder gets 0700, its parents keep the default mode.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link to a folder fails the S_ISDIR test
    // below.
    if (::lstat(dir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // The mask covers the set-id and sticky bits as well, so both 0755 and 01700 are reset to
    // 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

fs::path TempFolder(const fs::path& programFolder, const EnvLookup& env) {
    // A runtime folder that is set but unusable (a container without one)
    // falls back to the program folder.
    if (auto runtime = AbsoluteEnv(env, "XDG_RUNTIME_DIR"))
        if (MakePrivateFolder(*runtime / "zavora")) return *runtime / "zavora";
    const fs::path dir = programFolder / "tmp";
    return MakePrivateFolder(dir) ? dir : fs::path();
}

fs::path TempFilePath(const fs::path& programFolder, std::string_view name, const EnvLookup& env) {
    const fs::path dir = TempFolder(programFolder, env);
    // Without this test an empty folder joined with the name would give a bare relative name in
    // the working folder.
    if (dir.empty()) return {};
    return dir / std::string(name);
}

// --- separators and case ----------------------------------------------------

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string ToSlashes(std::string_view path) {
    std::string s(path);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

fs::path LocalPath(std::string_view path) {
    if (path.find('\\') == std::string_view::npos) return fs::path(std::string(path));
    std::error_code ec;
    const fs::path asIs{std::string(path)};
    // A backslash is a legal character in file names here, so a file really called a\b.mid wins
    // over b.mid in folder a.
    if (fs::exists(fs::symlink_status(asIs, ec))) return asIs;
    return fs::path(ToSlashes(path));
}

fs::path UnderFolder(const fs::path& folder, std::string_view part) {
    std::string rel = ToSlashes(part);
    // Joining a path that starts with '/' would throw the folder away. "\res\kar.gif" becomes
    // "/res/kar.gif", start is 1, and "res/kar.gif" is joined. A part that is empty or all
    // separators gives the folder itself.
    size_t start = rel.find_first_not_of('/');
    if (start == std::string::npos) return folder;
    return folder / rel.substr(start);
}

std::optional<fs::path> FindInFolderNoCase(const fs::path& folder, std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path exact = folder / std::string(name);
    if (fs::is_regular_file(exact, ec)) return exact;
    // Directory order is unspecified. Asked for a.kar with A.kar and a.KAR present, the answer is
    // A.kar, because 'A' (65) sorts before 'a' (97).
    std::optional<fs::path> found;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        std::error_code ec2;
        if (SameNoCase(candidate, name) && it->is_regular_file(ec2)) {
            // Several spellings: take the first by name so the answer is stable.
            if (!found || candidate < found->filename().string()) found = it->path();
        }
    }
    return found;
}

std::optional<fs::path> FindSiblingNoCase(const fs::path& path) {
    // A bare file name has an empty parent path, which cannot be opened for listing, so the
    // working folder is named explicitly.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    return FindInFolderNoCase(folder, path.filename().string());
}

// --- special folders ----------------------------------------------------------

std::string GetSpecialFolder(int csidl) {
    QStandardPaths::StandardLocation where;
    switch (csidl) {
        case 0: where = QStandardPaths::DesktopLocation; break;
        case 5: where = QStandardPaths::DocumentsLocation; break;
        case 28: where = QStandardPaths::GenericDataLocation; break;
        default: return {};
    }
    // Only closing separators are trimmed, so a lone "/" stays, as does the empty text Qt gives
    // when it knows no such folder.
    std::string p = QStandardPaths::writableLocation(where).toStdString();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace zv::platform
