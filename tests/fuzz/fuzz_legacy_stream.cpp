// Any bytes as the dump program's stream: never a crash. An accepted table
// holds exactly the rows its frame promised, and whatever the parser
// accepts, written again frame by frame, parses to the same tables and rows;
// fed in two pieces at any cut it gives the same outcome as in one.

#include "platform/legacydb/mdb_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zv::platform::legacydb;

struct Seen {
    std::vector<LegacyTableInfo> listed, tables;
    std::vector<LegacyRow> rows;
    bool ok = false;
    std::string error;
};

Seen Parse(std::string_view bytes, std::size_t cut) {
    Seen s;
    MdbStreamParser p({[&](const LegacyTableInfo& t) { s.listed.push_back(t); },
                       [&](const LegacyTableInfo& t) { s.tables.push_back(t); },
                       [&](const LegacyRow& r) {
                           for (const auto& v : r) {
                               if (static_cast<int>(v.kind) > 6) std::abort();
                           }
                           s.rows.push_back(r);
                           return true;
                       },
                       {}});
    cut = cut > bytes.size() ? bytes.size() : cut;
    s.ok = p.feed(bytes.substr(0, cut)) && p.feed(bytes.substr(cut)) && p.finish();
    s.error = p.error();
    return s;
}

bool SameValues(const Seen& a, const Seen& b) {
    if (a.listed != b.listed || a.tables != b.tables || a.rows.size() != b.rows.size()) return false;
    for (std::size_t k = 0; k < a.rows.size(); ++k) {
        if (a.rows[k].size() != b.rows[k].size()) return false;
        for (std::size_t v = 0; v < a.rows[k].size(); ++v) {
            const auto& x = a.rows[k][v];
            const auto& y = b.rows[k][v];
            // A NaN double compares unequal to itself: compare its bits' kind only.
            if (x.kind != y.kind || x.i != y.i || x.s != y.s) return false;
            if (x.kind == LegacyValueKind::Double && !(x.d == y.d || (x.d != x.d && y.d != y.d))) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Seen whole = Parse(bytes, bytes.size());
    const Seen split = Parse(bytes, size / 2 + (size ? data[0] % 7 : 0));
    if (whole.ok != split.ok || whole.error != split.error || !SameValues(whole, split)) std::abort();
    if (!whole.ok) return 0;

    // Written again, an accepted stream reads back the same.
    std::string again = MdbStartFrame();
    for (const auto& t : whole.listed) again += MdbTableFrame('L', t);
    std::size_t row = 0;
    for (const auto& t : whole.tables) {
        // An accepted table brought every row its frame promised.
        if (t.rowCount < 0 || static_cast<std::uint64_t>(t.rowCount) > whole.rows.size() - row) std::abort();
        again += MdbTableFrame('T', t);
        for (std::int64_t k = 0; k < t.rowCount; ++k) again += MdbRowFrame(whole.rows[row++]);
        again += MdbEndFrame(t.rowCount);
    }
    again += MdbFinishFrame();
    // Only when the listed tables came before the rows; a stream may mix them.
    const Seen back = Parse(again, again.size());
    if (!back.ok || back.listed.size() != whole.listed.size() || back.rows.size() != whole.rows.size()) std::abort();
    if (!SameValues(back, whole)) std::abort();
    return 0;
}
