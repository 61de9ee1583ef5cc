// The dump program's stream: what it carries survives exactly, and damaged
// or hostile streams are refused without a crash.

#include "platform/legacydb/mdb_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::platform::legacydb {
namespace legacydb_stream_test {

// Columns come out as C0, C1 and so on, all of type "Text", so Table(3, 40, "Other") has C0 to C2.
// The row count is only a promise stored in the header: no rows are made, which lets a test send
// more or fewer rows than promised.
LegacyTableInfo Table(size_t columns, std::int64_t rows, const std::string& name = "tblSongs") {
    LegacyTableInfo t;
    t.name = name;
    for (size_t k = 0; k < columns; ++k) t.columns.push_back({"C" + std::to_string(k), "Text"});
    t.rowCount = rows;
    return t;
}

// Keeps what the parser reports, in order of arrival. The handlers capture this object's address,
// so it must stay in place and outlive the parser that holds them.
struct Collected {
    std::vector<LegacyTableInfo> listed, tables;
    std::vector<LegacyRow> rows;
    std::vector<std::string> failures;
    MdbStreamParser::Handlers handlers() {
        return {[this](const LegacyTableInfo& t) { listed.push_back(t); },
                [this](const LegacyTableInfo& t) { tables.push_back(t); },
                [this](const LegacyRow& r) {
                    rows.push_back(r);
                    return true;
                },
                [this](const std::string& f) { failures.push_back(f); }};
    }
};

// Builds a frame by hand, for kinds and payloads the Mdb...Frame functions would not write: one
// kind byte, the payload length in four bytes with the lowest first, then the payload. Six payload
// bytes give the length bytes 06 00 00 00 and a frame of 11 bytes.
std::string Frame(char kind, const std::string& payload) {
    std::string out(1, kind);
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((n >> (8 * k)) & 0xFF));
    return out + payload;
}

// The integer does not fit in 32 bits. The text and the bytes are built with explicit lengths,
// because a plain C string would end at the first NUL and leave three characters of the text and
// none of the bytes.
LegacyRow SampleRow() {
    return {LegacyValue::null(),
            LegacyValue::integer(-9'000'000'000LL),
            LegacyValue::real(-0.58),
            LegacyValue::text(std::string("Per\0ch\xC3\xA9", 8)),  // a NUL inside
            LegacyValue::bytes(std::string("\x00\xFF\x80", 3)),
            LegacyValue::boolean(true),
            LegacyValue::date("1999-12-31 23:59:59")};
}

TEST(MdbStream, RoundTripKeepsEveryValueEvenFedByteByByte) {
    const LegacyTableInfo t = Table(7, 2);
    const std::string stream = MdbStartFrame() + MdbTableFrame('L', Table(3, 40, "Other")) + MdbTableFrame('T', t) +
                               MdbRowFrame(SampleRow()) + MdbRowFrame(LegacyRow(7)) + MdbEndFrame(2) +
                               MdbFinishFrame();
    // One piece has everything at once, single bytes split every length and value, and sevens cut
    // frames at shifting places. The last substr may be shorter than the piece, which is fine.
    for (size_t piece : {stream.size(), size_t{1}, size_t{7}}) {
        Collected c;
        MdbStreamParser p(c.handlers());
        for (size_t k = 0; k < stream.size(); k += piece) ASSERT_TRUE(p.feed(stream.substr(k, piece))) << p.error();
        ASSERT_TRUE(p.finish()) << p.error();
        ASSERT_EQ(c.listed.size(), 1u);
        EXPECT_EQ(c.listed[0], Table(3, 40, "Other"));
        ASSERT_EQ(c.tables.size(), 1u);
        EXPECT_EQ(c.tables[0], t);
        ASSERT_EQ(c.rows.size(), 2u);
        EXPECT_EQ(c.rows[0], SampleRow());
        EXPECT_EQ(c.rows[0][3].s.size(), 8u);
        EXPECT_EQ(c.rows[1], LegacyRow(7));
    }
}

TEST(MdbStream, DamagedStreamsAreRefused) {
    const std::string start = MdbStartFrame();
    const std::string t2 = MdbTableFrame('T', Table(2, 1));
    const std::string row2 = MdbRowFrame({LegacyValue::integer(1), LegacyValue::text("a")});
    std::string rowKind9 = row2;
    // Index 9 lies behind the five bytes of kind and length and four more bytes of the row
    // payload.
    rowKind9[9] = 9;  // the first value's kind byte
    std::string shortText = row2.substr(0, row2.size() - 1);
    // The last byte is gone and the frame length is lowered to match, so the frame itself is
    // complete and only the text inside claims a byte too many. Without this the parser would just
    // wait for more input.
    shortText[1] = static_cast<char>(shortText[1] - 1);  // a frame whose text runs past its end
    std::string huge = "R";
    // As a number this is 2147483647, and the next one is 4294967295, or -1 if read as signed. No
    // payload follows, so the length alone must be enough to refuse the frame.
    huge += std::string("\xFF\xFF\xFF\x7F", 4);
    std::string negative = "R";
    negative += std::string("\xFF\xFF\xFF\xFF", 4);
    LegacyTableInfo wide = Table(256, 0);
    const struct Case {
        const char* what;
        std::string stream;
        std::string error;
    } cases[] = {
        {"no start", t2, "not a dump stream"},
        {"wrong version", Frame('S', std::string("ZVMDB\x02", 6)), "unknown dump stream version"},
        {"unknown kind", start + Frame('Q', ""), "unknown frame kind"},
        {"oversized length", start + huge, "frame too large"},
        {"negative length", start + negative, "frame too large"},
        {"row outside a table", start + row2, "a row outside a table"},
        {"extra row", start + t2 + row2 + row2, "more rows than the table holds"},
        {"too few values", start + t2 + MdbRowFrame({LegacyValue::null()}), "a row with the wrong number of values"},
        {"unknown value kind", start + t2 + rowKind9, "unknown value kind"},
        {"text past the frame", start + t2 + shortText, "bad row frame"},
        {"more than 255 columns", start + MdbTableFrame('T', wide), "bad table frame"},
        {"count mismatch", start + t2 + MdbEndFrame(1), "row count mismatch"},
        {"fewer rows than promised", start + MdbTableFrame('T', Table(2, 3)) + row2 + MdbEndFrame(1),
         "fewer rows than the table holds"},
        {"no rows of a promised one", start + t2 + MdbEndFrame(0), "fewer rows than the table holds"},
        {"end inside a table", start + t2 + row2 + MdbFinishFrame(), "the stream ended inside a table"},
        {"bytes after the end", start + MdbFinishFrame() + "x", "bytes after the end of the stream"},
        {"dump failure", start + MdbFailureFrame("not a Jet database"), "not a Jet database"},
    };
    // The fault may show in feed or only in finish, and finish is asked only when feed accepted
    // everything. The error text must name the first fault in either case.
    for (const auto& c : cases) {
        Collected col;
        MdbStreamParser p(col.handlers());
        const bool fed = p.feed(c.stream);
        EXPECT_FALSE(fed && p.finish()) << c.what;
        EXPECT_EQ(p.error(), c.error) << c.what;
        // Nothing more is believed after the first fault.
        EXPECT_FALSE(p.feed(MdbFinishFrame())) << c.what;
    }
    // A stream that just stops.
    for (const std::string& cut : {start, start + t2 + row2.substr(0, 4), std::string()}) {
        // The second stream stops inside a frame's length, four bytes into a five-byte header. An
        // unfinished frame need not be an error for feed, so its result is ignored and finish has
        // to notice.
        Collected col;
        MdbStreamParser p(col.handlers());
        p.feed(cut);
        EXPECT_FALSE(p.finish());
    }
}

TEST(MdbStream, AHandlerCanStopTheRows) {
    int seen = 0;
    // The handler accepts the first row and returns false on the second, so the third must not
    // reach it. The other handlers are empty, and the table frame must still pass. Stopping makes
    // feed return false, yet it is told apart from a failure.
    MdbStreamParser p({{}, {}, [&](const LegacyRow&) { return ++seen < 2; }, {}});
    const std::string s = MdbStartFrame() + MdbTableFrame('T', Table(1, 3)) + MdbRowFrame({LegacyValue::null()}) +
                          MdbRowFrame({LegacyValue::null()}) + MdbRowFrame({LegacyValue::null()}) + MdbEndFrame(3) +
                          MdbFinishFrame();
    EXPECT_FALSE(p.feed(s));
    EXPECT_TRUE(p.stopped());
    EXPECT_FALSE(p.failed());
    EXPECT_EQ(seen, 2);
}

}  // namespace legacydb_stream_test
}  // namespace zv::platform::legacydb
