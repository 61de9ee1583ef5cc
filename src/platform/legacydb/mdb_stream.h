#pragma once
// The stream the dump program writes to its parent: length-framed, so that
// no value is cut at a NUL and a damaged or hostile stream is refused as a
// whole instead of being half believed.
//
// A frame is one kind byte, a little-endian 32-bit payload length, then the
// payload. Inside a payload, strings are a 32-bit length and their bytes, and
// integers are little-endian.
//   'S'  start: "ZVMDB" and the format version
//   'L'  one table of the file: name, columns (name, type), row count
//   'T'  the table whose rows follow: name, columns, row count
//   'R'  one row: a value per column (kind byte, then its payload)
//   'E'  end of the rows: how many were written
//   'F'  the dump failed: its reason
//   'Z'  end of the stream
// Plain C++ (no Qt): the dump program compiles it too.

#include "platform/legacydb/legacy_value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::platform::legacydb {

inline constexpr std::uint8_t kMdbStreamVersion = 1;
// No frame may be larger: a cell of our old tables is a few hundred bytes, a
// memo a few kilobytes.
inline constexpr std::uint32_t kMaxMdbFrame = 16u * 1024 * 1024;
inline constexpr std::size_t kMaxMdbColumns = 255;

// ---- Writing (the dump program) ---------------------------------------------

std::string MdbStartFrame();
std::string MdbTableFrame(char kind, const LegacyTableInfo& table);  // 'L' or 'T'
std::string MdbRowFrame(const LegacyRow& row);
std::string MdbEndFrame(std::int64_t rows);
std::string MdbFailureFrame(std::string_view reason);
std::string MdbFinishFrame();

// ---- Reading (the parent) ---------------------------------------------------

// Takes the stream in pieces as they arrive. The first fault stops it for
// good: what came before stays delivered, nothing after is believed.
class MdbStreamParser {
public:
    struct Handlers {
        std::function<void(const LegacyTableInfo&)> onListed;  // 'L'
        std::function<void(const LegacyTableInfo&)> onTable;   // 'T'
        // Returns false to stop reading (the caller cancels).
        std::function<bool(const LegacyRow&)> onRow;
        std::function<void(const std::string& reason)> onFailure;  // 'F'
    };

    explicit MdbStreamParser(Handlers handlers);

    // False once the stream is refused (error() says why) or a handler stopped it.
    bool feed(std::string_view bytes);
    // The stream ended: true when it was complete (ended by 'Z').
    bool finish();

    bool failed() const { return !error_.empty(); }
    bool stopped() const { return stopped_; }
    bool complete() const { return finished_; }
    const std::string& error() const { return error_; }
    std::int64_t rowsRead() const { return rows_; }

private:
    bool frame(char kind, std::string_view payload);
    bool fail(std::string why);

    Handlers h_;
    std::string pending_;
    bool started_ = false;
    bool finished_ = false;
    bool stopped_ = false;
    bool inTable_ = false;
    std::size_t columns_ = 0;
    std::int64_t expected_ = 0;
    std::int64_t rows_ = 0;
    std::string error_;
};

}  // namespace zv::platform::legacydb
