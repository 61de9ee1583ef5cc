#pragma once
// An SQLite VFS that passes everything to the system's default VFS but can
// make the k-th write, sync or truncate fail with an I/O error: the tests
// use it to show that a failing statement, commit or copy leaves the
// library as it was. Open a connection with vfs kFaultVfsName to use it.

#include <cstdint>

namespace zv::platform::db {

inline constexpr const char* kFaultVfsName = "zvfault";

enum class FaultOp { Write, Sync, Truncate };

class FaultVfs {
public:
    // Registers the VFS once (not as the default); true when available.
    static bool Register();
    // Counting starts at the call: the k-th such operation from now (1 =
    // the next) fails, and so does every later one until Disarm.
    static void Arm(FaultOp op, int64_t k);
    static void Disarm();
    // The operations counted since the last Arm or Disarm.
    static int64_t Count(FaultOp op);
    // Operations that failed since the last Arm.
    static int64_t Failures();
};

// Disarms on leaving the scope, so a failing test cannot leave faults armed.
class FaultVfsScope {
public:
    FaultVfsScope() { FaultVfs::Register(); FaultVfs::Disarm(); }
    ~FaultVfsScope() { FaultVfs::Disarm(); }
    FaultVfsScope(const FaultVfsScope&) = delete;
    FaultVfsScope& operator=(const FaultVfsScope&) = delete;
};

}  // namespace zv::platform::db
