/*
 * Turns tables and rows into framed bytes on the writing side, and turns arriving bytes back into
 * handler calls on the reading side. The writers build a payload with the Put helpers and wrap it
 * in Frame; they keep no state. The parser collects bytes in pending_, cuts off whole frames and
 * passes each to frame(), which decodes it through a PayloadReader and checks it against the
 * current state. The start frame must come first, rows must sit between a 'T' and its 'E', and
 * nothing may follow 'Z'. After the last feed() the caller must call finish(), since only that
 * tells a complete stream from one cut short.
 */
#include "platform/legacydb/mdb_stream.h"

#include <cstring>
#include <optional>
#include <utility>

namespace zv::platform::legacydb {

namespace {

// Lowest byte first, whatever the byte order of the machine: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}
void PutU64(std::string& out, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}
void PutString(std::string& out, std::string_view s) {
    PutU32(out, static_cast<std::uint32_t>(s.size()));
    out.append(s);
}
// The 5 reserved bytes are the header, one for the kind and four for the length; feed() relies on
// the same 5 when it looks for the next frame.
std::string Frame(char kind, const std::string& payload) {
    std::string out;
    out.reserve(payload.size() + 5);
    out.push_back(kind);
    PutU32(out, static_cast<std::uint32_t>(payload.size()));
    out += payload;
    return out;
}

// Reads a payload front to back; any read past its end marks it bad.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view p) : p_(p) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == p_.size(); }
    // A failed read returns 0, which is also a valid value, so callers must ask ok() before they
    // believe a result.
    std::uint8_t u8() {
        if (!need(1)) return 0;
        return static_cast<std::uint8_t>(p_[pos_++]);
    }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= std::uint32_t(static_cast<std::uint8_t>(p_[pos_ + k])) << (8 * k);
        pos_ += 4;
        return v;
    }
    std::uint64_t u64() {
        if (!need(8)) return 0;
        std::uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v |= std::uint64_t(static_cast<std::uint8_t>(p_[pos_ + k])) << (8 * k);
        pos_ += 8;
        return v;
    }
    // If the length itself cannot be read, n is 0, but need(0) still fails because ok_ is already
    // false. A declared length beyond the payload is refused before anything is copied.
    std::string str() {
        const std::uint32_t n = u32();
        if (!need(n)) return {};
        std::string s(p_.substr(pos_, n));
        pos_ += n;
        return s;
    }

private:
    // pos_ never passes the size, so the subtraction cannot wrap; comparing pos_ + n instead could
    // overflow. The failure sticks: once ok_ is false even a read that would fit is refused.
    bool need(std::size_t n) {
        if (!ok_ || p_.size() - pos_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    std::string_view p_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Shared by 'L' and 'T', which have the same layout. The column count is checked before the loop,
// so a false count cannot drive it, and leftover bytes are as bad as missing ones.
std::optional<LegacyTableInfo> ReadTable(PayloadReader& r) {
    LegacyTableInfo t;
    t.name = r.str();
    const std::uint32_t n = r.u32();
    if (!r.ok() || n > kMaxMdbColumns) return std::nullopt;
    for (std::uint32_t k = 0; k < n && r.ok(); ++k) {
        LegacyColumn c;
        c.name = r.str();
        c.type = r.str();
        t.columns.push_back(std::move(c));
    }
    // The count travels as unsigned 64 bits, so a value with the top bit set turns negative here
    // and is refused below.
    t.rowCount = static_cast<std::int64_t>(r.u64());
    if (!r.ok() || !r.atEnd() || t.rowCount < 0) return std::nullopt;
    return t;
}

}  // namespace

std::string MdbStartFrame() {
    std::string p = "ZVMDB";
    p.push_back(static_cast<char>(kMdbStreamVersion));
    return Frame('S', p);
}

std::string MdbTableFrame(char kind, const LegacyTableInfo& table) {
    std::string p;
    PutString(p, table.name);
    PutU32(p, static_cast<std::uint32_t>(table.columns.size()));
    for (const auto& c : table.columns) {
        PutString(p, c.name);
        PutString(p, c.type);
    }
    PutU64(p, static_cast<std::uint64_t>(table.rowCount));
    return Frame(kind, p);
}

std::string MdbRowFrame(const LegacyRow& row) {
    std::string p;
    PutU32(p, static_cast<std::uint32_t>(row.size()));
    for (const auto& v : row) {
        // The enum's own number is the tag on the wire, and frame() compares it with the literals
        // 0 to 6. Renumbering the enum would break reading.
        p.push_back(static_cast<char>(v.kind));
        switch (v.kind) {
        case LegacyValueKind::Null: break;
        case LegacyValueKind::Integer: PutU64(p, static_cast<std::uint64_t>(v.i)); break;
        case LegacyValueKind::Bool: p.push_back(v.i ? 1 : 0); break;
        case LegacyValueKind::Double: {
            std::uint64_t bits = 0;
            // The bit pattern is copied, not the number converted, so the parser gets back exactly
            // the same double.
            std::memcpy(&bits, &v.d, sizeof bits);
            PutU64(p, bits);
            break;
        }
        case LegacyValueKind::Text:
        case LegacyValueKind::Bytes:
        case LegacyValueKind::Date: PutString(p, v.s); break;
        }
    }
    return Frame('R', p);
}

std::string MdbEndFrame(std::int64_t rows) {
    std::string p;
    PutU64(p, static_cast<std::uint64_t>(rows));
    return Frame('E', p);
}

std::string MdbFailureFrame(std::string_view reason) {
    std::string p;
    PutString(p, reason);
    return Frame('F', p);
}

std::string MdbFinishFrame() { return Frame('Z', {}); }

MdbStreamParser::MdbStreamParser(Handlers handlers) : h_(std::move(handlers)) {}

// Keeps the first reason, and returns false so that callers can write "return fail(...)". failed()
// is defined by error_ being non-empty, so why must never be empty.
bool MdbStreamParser::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    pending_.clear();
    return false;
}

// Pieces may split a frame anywhere. If 7 bytes of a frame with a 6-byte payload have arrived, 7 -
// 5 = 2 is less than 6, so the loop breaks and the bytes wait for the next call.
bool MdbStreamParser::feed(std::string_view bytes) {
    if (failed() || stopped_) return false;
    if (finished_) {
        return bytes.empty() || fail("bytes after the end of the stream");
    }
    pending_.append(bytes);
    std::size_t pos = 0;
    while (pending_.size() - pos >= 5) {
        const char kind = pending_[pos];
        std::uint32_t len = 0;
        for (int k = 0; k < 4; ++k) len |= std::uint32_t(static_cast<std::uint8_t>(pending_[pos + 1 + k])) << (8 * k);
        // Checked before waiting for the payload: a hostile length must not
        // make us buffer gigabytes.
        if (len > kMaxMdbFrame) return fail("frame too large");
        if (pending_.size() - pos - 5 < len) break;
        const std::string_view payload(pending_.data() + pos + 5, len);
        // The payload is a view into pending_, so pending_ must stay unchanged while a frame is
        // decoded. When frame() returns false it has already been cleared, and pos means nothing
        // any more.
        if (!frame(kind, payload)) return false;
        pos += 5 + len;
        if (finished_) {
            if (pos != pending_.size()) return fail("bytes after the end of the stream");
            break;
        }
    }
    // Consumed frames are removed once per call, not one by one, which would shift the remaining
    // bytes each time.
    pending_.erase(0, pos);
    return true;
}

bool MdbStreamParser::finish() {
    if (failed() || stopped_) return false;
    if (!finished_) return fail(pending_.empty() ? "the stream ended early" : "the stream ended inside a frame");
    return true;
}

bool MdbStreamParser::frame(char kind, std::string_view payload) {
    if (!started_) {
        if (kind != 'S' || payload.size() != 6 || payload.substr(0, 5) != "ZVMDB") return fail("not a dump stream");
        if (static_cast<std::uint8_t>(payload[5]) != kMdbStreamVersion) return fail("unknown dump stream version");
        started_ = true;
        return true;
    }
    PayloadReader r(payload);
    switch (kind) {
    case 'L':
    case 'T': {
        if (inTable_) return fail("a table inside a table");
        auto t = ReadTable(r);
        if (!t) return fail("bad table frame");
        if (kind == 'L') {
            if (h_.onListed) h_.onListed(*t);
            return true;
        }
        inTable_ = true;
        columns_ = t->columns.size();
        expected_ = t->rowCount;
        rows_ = 0;
        if (h_.onTable) h_.onTable(*t);
        return true;
    }
    case 'R': {
        if (!inTable_) return fail("a row outside a table");
        // Tested before the row is decoded: with 2 rows promised, the third 'R' is refused and
        // never reaches the handler.
        if (rows_ >= expected_) return fail("more rows than the table holds");
        const std::uint32_t n = r.u32();
        if (!r.ok() || n != columns_) return fail("a row with the wrong number of values");
        LegacyRow row;
        row.reserve(n);
        for (std::uint32_t k = 0; k < n; ++k) {
            LegacyValue v;
            const std::uint8_t tag = r.u8();
            switch (tag) {
            case 0: break;
            case 1: v = LegacyValue::integer(static_cast<std::int64_t>(r.u64())); break;
            case 2: {
                const std::uint64_t bits = r.u64();
                double d = 0;
                std::memcpy(&d, &bits, sizeof d);
                v = LegacyValue::real(d);
                break;
            }
            case 3: v = LegacyValue::text(r.str()); break;
            case 4: v = LegacyValue::bytes(r.str()); break;
            case 5: {
                const std::uint8_t b = r.u8();
                if (b > 1) return fail("bad bool value");
                v = LegacyValue::boolean(b != 0);
                break;
            }
            case 6: v = LegacyValue::date(r.str()); break;
            default: return fail("unknown value kind");
            }
            // Checked after each value, so the zeros of a failed read never enter the row.
            if (!r.ok()) return fail("bad row frame");
            row.push_back(std::move(v));
        }
        if (!r.atEnd()) return fail("bad row frame");
        ++rows_;
        // The row is already counted, so rowsRead() includes the one the handler stopped at.
        // Stopping is not a failure: error_ stays empty and only stopped() tells.
        if (h_.onRow && !h_.onRow(row)) {
            stopped_ = true;
            pending_.clear();
            return false;
        }
        return true;
    }
    case 'E': {
        if (!inTable_) return fail("an end outside a table");
        const auto n = static_cast<std::int64_t>(r.u64());
        if (!r.ok() || !r.atEnd() || n != rows_) return fail("row count mismatch");
        // The table frame promised its true count: a table whose rows stop
        // short is half a table, not a smaller one.
        if (rows_ != expected_) return fail("fewer rows than the table holds");
        inTable_ = false;
        return true;
    }
    case 'F': {
        std::string reason = r.str();
        if (!r.ok() || !r.atEnd()) return fail("bad failure frame");
        // The handler hears the reason before the parser itself is marked failed. An empty reason
        // is replaced below, or failed() would stay false.
        if (h_.onFailure) h_.onFailure(reason);
        return fail(reason.empty() ? "the dump failed" : reason);
    }
    case 'Z':
        if (inTable_ || !payload.empty()) return fail("the stream ended inside a table");
        finished_ = true;
        return true;
    default: return fail("unknown frame kind");
    }
}

}  // namespace zv::platform::legacydb
