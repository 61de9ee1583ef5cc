#pragma once
// What a chosen database file is, judged before anything is opened or
// replaced: the first bytes decide, and only a regular file is read at all, so
// a FIFO, a device or a folder never blocks or confuses a command. Also the
// one test of whether a chosen path names the main library file, whatever
// spelling reaches it.

#include "database/schema.h"  // the refusal reasons

#include <filesystem>
#include <string>

namespace zv {

enum class DbFileKind {
    Sqlite,       // "SQLite format 3" and a NUL
    Jet,          // "Standard Jet DB" / "Standard ACE DB" at offset 4
    Unsupported,  // readable, but neither (reason says why)
    Unreadable,   // missing, not a regular file, no permission, a symlink loop
};

struct DbFileFormat {
    DbFileKind kind = DbFileKind::Unreadable;
    std::string reason;  // "" for Sqlite and Jet
};

DbFileFormat CheckDbFileFormat(const std::filesystem::path& path);

// True when `chosen` names the file `mainFile`: the same device and inode when
// both exist (so "..", symlinks and hard links count); otherwise the canonical
// folder plus the name. An empty path is never the main file.
bool IsMainFile(const std::filesystem::path& chosen, const std::filesystem::path& mainFile);

// "Not supported file -<path>" CR LF <reason>: the box of a refused file.
std::string RefusedFileText(const std::string& path, const std::string& reason);
// "Failed - Error #<code>" CR LF <message>: the box of a failure after the
// file was accepted.
std::string FailedText(int code, const std::string& message);

}  // namespace zv
