#pragma once
// The walk of zv-mdb-dump over an opened Jet file: the catalog's user
// tables, their columns and rows, written as the frames of mdb_stream.h.
// Apart from the program's main so that it runs on a file opened from
// memory too (the fuzzer), where nothing else of the program is linked.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>  // before libmdb's header, which includes glib's inside extern "C"

#include <mdbtools.h>

namespace zv::platform::legacydb {

// Takes each frame; false stops the walk (the parent went away).
using MdbDumpWrite = std::function<bool(const std::string& frame)>;

// The exit status of the program: 0 after a complete stream, 2 after a
// failure frame, 3 when a frame could not be written.
inline constexpr int kMdbDumpOk = 0;
inline constexpr int kMdbDumpFailed = 2;
inline constexpr int kMdbDumpWriteFailed = 3;

// The bind size of a cell: a memo up to 64 KiB.
inline constexpr std::size_t kMdbDumpBindSize = 64 * 1024;

// The first bytes of a Jet (or ACE) file: libmdb takes any file, so these
// decide first.
bool LooksLikeJetHead(std::string_view head);

// The stream of a file that could not be opened: start, then the failure.
int MdbDumpUnreadable(const MdbDumpWrite& write, std::string_view reason);

// The whole stream for an opened handle: every user table ("list", when
// `table` is null) or that table's rows.
int MdbDumpWalk(MdbHandle* mdb, const char* table, const MdbDumpWrite& write);

}  // namespace zv::platform::legacydb
