/*
 * Wraps SQLite's default VFS: each file opened here is a small shell around a real file of that
 * VFS, and the shell's method table forwards calls to it. Write, truncate and sync first pass
 * through Hit, which counts the operation and may turn it into an I/O error before the real file
 * is touched. Counters and thresholds are process-wide atomics, so a test can arm them from
 * outside while connections run. Register must have succeeded before a connection names this VFS.
 */
#include "platform/db/fault_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace zv::platform::db {

namespace {

// The state is process-wide because a VFS is: every connection opened
// through it shares the counters.
struct FaultState {
    // Indexed by the FaultOp value, so the enumerators' values and number must fit these arrays
    // and the loop in Disarm.
    std::atomic<int64_t> counts[3] = {0, 0, 0};
    std::atomic<int64_t> failAt[3] = {0, 0, 0};  // 0: never
    std::atomic<int64_t> failures{0};
};

FaultState& State() {
    static FaultState s;
    return s;
}

sqlite3_vfs* Base() {
    // Looked up once and kept, so a later change of SQLite's default VFS does not redirect the
    // forwarding.
    static sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    return base;
}

// True when this operation must fail.
bool Hit(FaultOp op) {
    auto& s = State();
    const int i = static_cast<int>(op);
    // Counts even when nothing is armed. With a threshold of 3, calls 1 and 2 pass, call 3 fails,
    // and so do 4 and later, because the test is n >= at.
    const int64_t n = ++s.counts[i];
    const int64_t at = s.failAt[i].load();
    if (at > 0 && n >= at) {
        ++s.failures;
        return true;
    }
    return false;
}

// SQLite allocates this struct itself, szOsFile bytes of it, and hands it back as a sqlite3_file
// pointer, which Real casts to reach the wrapped file.
struct FaultFile {
    sqlite3_file base;        // must come first: SQLite sees this
    sqlite3_file* real;       // the default VFS's file, allocated behind us
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int xClose(sqlite3_file* f) {
    sqlite3_file* r = Real(f);
    // The block for the real file came from sqlite3_malloc in xOpen, so it is freed here whatever
    // the inner close returns.
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    sqlite3_free(r);
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return Real(f)->pMethods->xRead(Real(f), p, n, off); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    // Returning before the forward means a failed write leaves the file untouched: it is never a
    // partial write.
    if (Hit(FaultOp::Write)) return SQLITE_IOERR_WRITE;
    return Real(f)->pMethods->xWrite(Real(f), p, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (Hit(FaultOp::Truncate)) return SQLITE_IOERR_TRUNCATE;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (Hit(FaultOp::Sync)) return SQLITE_IOERR_FSYNC;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int xLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// WAL's shared index is changed through the mapped memory, not through xWrite, so those changes
// are neither counted nor failed.
int xShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** pp) {
    return Real(f)->pMethods->xShmMap(Real(f), pg, sz, extend, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** pp) { return Real(f)->pMethods->xFetch(Real(f), off, amt, pp); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), off, p); }

// Version 3 announces the shared-memory methods, which WAL needs, and the fetch methods for mapped
// reads. The entries must follow the member order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {
    3,           xClose,    xRead,        xWrite,     xTruncate,    xSync,   xFileSize,
    xLock,       xUnlock,   xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap,     xShmLock,  xShmBarrier,  xShmUnmap,  xFetch,       xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    // SQLite calls xClose after a failed open when pMethods is set. It stays null until the real
    // open has succeeded, so the failure paths below release what they took themselves.
    ff->base.pMethods = nullptr;
    ff->real = static_cast<sqlite3_file*>(sqlite3_malloc(Base()->szOsFile));
    if (!ff->real) return SQLITE_NOMEM;
    std::memset(ff->real, 0, static_cast<size_t>(Base()->szOsFile));
    const int rc = Base()->xOpen(Base(), name, ff->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // A failed open may still have set the inner methods, and then the inner file has to be
        // closed before its memory goes.
        if (ff->real->pMethods) ff->real->pMethods->xClose(ff->real);
        sqlite3_free(ff->real);
        ff->real = nullptr;
        return rc;
    }
    ff->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return Base()->xDelete(Base(), name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return Base()->xAccess(Base(), name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return Base()->xFullPathname(Base(), name, n, out); }
// No handle is ever returned, so loading an extension through this VFS fails and xDlError supplies
// the message.
void* xDlOpen(sqlite3_vfs*, const char*) { return nullptr; }
void xDlError(sqlite3_vfs*, int n, char* msg) {
    if (n > 0) std::strncpy(msg, "extensions are off", static_cast<size_t>(n));
}
void (*xDlSym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
void xDlClose(sqlite3_vfs*, void*) {}
int xRandomness(sqlite3_vfs*, int n, char* out) { return Base()->xRandomness(Base(), n, out); }
int xSleep(sqlite3_vfs*, int us) { return Base()->xSleep(Base(), us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return Base()->xCurrentTime(Base(), t); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return Base()->xGetLastError ? Base()->xGetLastError(Base(), n, out) : 0; }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return Base()->xCurrentTimeInt64(Base(), t); }

}  // namespace

bool FaultVfs::Register() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // SQLite keeps the pointer it is given, so the structure needs static storage.
        static sqlite3_vfs vfs;
        std::memset(&vfs, 0, sizeof vfs);
        sqlite3_vfs* base = Base();
        if (!base) return;
        // Version 2 adds xCurrentTimeInt64; the system-call hooks of version 3 are left out.
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(FaultFile));
        vfs.mxPathname = base->mxPathname;
        vfs.zName = kFaultVfsName;
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        vfs.xAccess = xAccess;
        vfs.xFullPathname = xFullPathname;
        vfs.xDlOpen = xDlOpen;
        vfs.xDlError = xDlError;
        vfs.xDlSym = xDlSym;
        vfs.xDlClose = xDlClose;
        vfs.xRandomness = xRandomness;
        vfs.xSleep = xSleep;
        vfs.xCurrentTime = xCurrentTime;
        vfs.xGetLastError = xGetLastError;
        vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 0 keeps the default VFS in place. A failed registration is not retried, as the once
        // flag is already spent: later calls return false too.
        ok = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    });
    return ok;
}

void FaultVfs::Arm(FaultOp op, int64_t k) {
    auto& s = State();
    const int i = static_cast<int>(op);
    // The failure total is shared by the three operations, so arming one clears it for the others,
    // while their own thresholds and counts stay.
    s.failures = 0;
    // The count is cleared before the new threshold is set. The other way round, an old count of
    // 50 would meet a new k of 3 and fail an operation too early.
    s.counts[i] = 0;
    s.failAt[i] = k;
}

void FaultVfs::Disarm() {
    auto& s = State();
    for (int i = 0; i < 3; ++i) {
        s.failAt[i] = 0;
        s.counts[i] = 0;
    }
    s.failures = 0;
}

int64_t FaultVfs::Count(FaultOp op) { return State().counts[static_cast<int>(op)].load(); }
int64_t FaultVfs::Failures() { return State().failures.load(); }

}  // namespace zv::platform::db
