// The note balance of a recording: what counts as a release, which channel a
// controller 120 or 123 ends, and that the final silencing block does not
// hide a note left sounding before it.

#include "tools/midi_balance/midi_balance.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zv::tools {
namespace strip_balance_test {

// Makes small recordings as text, one JSON object to a line, and runs the balance check on them.
// Line writes one short message for a device, and Check puts them after an opening line and
// returns the report. Sequence number and time are the same in each message, so the order of the
// lines alone tells what came first.
std::string Line(int dev, const std::string& bytes) {
    return "{\"seq\":1,\"t_ns\":5,\"dev\":" + std::to_string(dev) + ",\"kind\":\"short\",\"bytes\":\"" + bytes +
           "\",\"pos\":0.0}\n";
}

BalanceReport Check(const std::vector<std::pair<int, std::string>>& msgs) {
    std::string text = "{\"seq\":0,\"t_ns\":1,\"dev\":0,\"kind\":\"open\",\"pos\":0.0}\n";
    for (const auto& [dev, bytes] : msgs) text += Line(dev, bytes);
    std::istringstream in(text);
    return CheckMidiBalance(in);
}

TEST(MidiBalance, ReleasesAndWhatTheyEnd) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> msgs;
        long unmatched;
    };
    // The trailing "C0 05" keeps a release before it out of the final silencing block. The last
    // case leaves it out, so its controllers 78 and 7B belong to that block and the note still
    // counts as unmatched.
    const Case cases[] = {
        {"note-off", {{0, "92 3C 64"}, {0, "82 3C 00"}, {0, "C0 05"}}, 0},
        {"velocity 0", {{0, "92 3C 64"}, {0, "92 3C 00"}, {0, "C0 05"}}, 0},
        {"all notes off on the channel", {{0, "92 3C 64"}, {0, "92 40 64"}, {0, "B2 7B 00"}, {0, "C0 05"}}, 0},
        {"all notes off on another channel", {{0, "92 3C 64"}, {0, "B3 7B 00"}, {0, "C0 05"}}, 1},
        {"release on another device", {{0, "92 3C 64"}, {1, "92 3C 00"}, {0, "C0 05"}}, 1},
        {"second note-on needs a second release", {{0, "92 3C 64"}, {0, "92 3C 64"}, {0, "92 3C 00"}, {0, "C0 05"}}, 1},
        {"the final silencing block does not count", {{0, "92 3C 64"}, {0, "B2 78 00"}, {0, "B2 7B 00"}}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.msgs).unmatched, c.unmatched) << c.what;
    const BalanceReport r = Check({{0, "92 3C 64"}, {0, "C0 80"}});
    EXPECT_EQ(r.badDataBytes, 1);
    // Status 92 is channel 3, counted from one, and 3C is note 60. The bad byte is 80, above the
    // highest data value 7F.
    EXPECT_EQ(r.stuck, std::vector<std::string>{"dev 0 ch 3 note 60"});
}

}  // namespace strip_balance_test
}  // namespace zv::tools
