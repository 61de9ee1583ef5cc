// midi_balance out.jsonl: the notes a recording left sounding, and the data
// bytes above 127. Exit status 0 when there are none.

#include "tools/midi_balance/midi_balance.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: midi_balance recording.jsonl\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    const zv::tools::BalanceReport r = zv::tools::CheckMidiBalance(in);
    for (const std::string& s : r.stuck) std::cout << "unmatched: " << s << "\n";
    std::cout << r.messages << " messages, " << r.notesOn << " notes, " << r.unmatched << " unmatched, "
              << r.badDataBytes << " data bytes above 127\n";
    return r.unmatched == 0 && r.badDataBytes == 0 ? 0 : 1;
}
