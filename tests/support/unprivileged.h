#pragma once
// Permission bits do not bind root, and CI runs as root. For the span of a
// scope, this thread's file-system user becomes "nobody" (setfsuid is per
// thread on Linux and drops the file-permission capabilities with it), so a
// folder made read-only really refuses writes; the old user comes back after.

#include <sys/fsuid.h>
#include <unistd.h>

namespace zv::test {

class FileAccessAsNobody {
public:
    FileAccessAsNobody() : old_(::setfsuid(kNobody)) {}
    ~FileAccessAsNobody() { ::setfsuid(static_cast<uid_t>(old_)); }
    FileAccessAsNobody(const FileAccessAsNobody&) = delete;
    FileAccessAsNobody& operator=(const FileAccessAsNobody&) = delete;
    // True when this thread's file accesses are now checked as nobody's.
    static bool Active() { return ::setfsuid(static_cast<uid_t>(-1)) == static_cast<int>(kNobody); }

private:
    static constexpr uid_t kNobody = 65534;
    int old_;
};

}  // namespace zv::test
