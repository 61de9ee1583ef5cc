/*
 * Turns the recording's lines into messages, finds where the trailing run of silencing messages
 * begins, then replays what comes before it through a count of sounding notes per device, channel
 * and note. Whatever counts remain become the report's unmatched notes. The whole recording is
 * read first, since the tail can only be found from its end.
 */
#include "tools/midi_balance/midi_balance.h"

#include <map>
#include <sstream>
#include <tuple>

namespace zv::tools {

namespace {

struct Message {
    int dev = 0;
    std::vector<int> bytes;
};

// Searches the text for the quoted key instead of parsing the JSON: a quoted value runs to the
// next quote, a bare one to a comma or brace.
bool Field(const std::string& line, const std::string& key, std::string& out) {
    const std::string tag = "\"" + key + "\":";
    const auto at = line.find(tag);
    if (at == std::string::npos) return false;
    auto p = at + tag.size();
    if (p < line.size() && line[p] == '"') {
        const auto end = line.find('"', p + 1);
        if (end == std::string::npos) return false;
        out = line.substr(p + 1, end - p - 1);
    } else {
        const auto end = line.find_first_of(",}", p);
        out = line.substr(p, end == std::string::npos ? std::string::npos : end - p);
    }
    return true;
}

bool Parse(const std::string& line, Message& m) {
    std::string kind, dev, bytes;
    if (!Field(line, "kind", kind) || kind != "short" || !Field(line, "dev", dev) || !Field(line, "bytes", bytes))
        return false;
    m.dev = std::stoi(dev);
    std::istringstream in(bytes);
    std::string b;
    while (in >> b) m.bytes.push_back(std::stoi(b, nullptr, 16));
    // Later code reads bytes[0] without a check, so a message with no bytes must not get through.
    return !m.bytes.empty();
}

// Part of a silencing block: a release or a controller that ends sound.
bool Silencing(const Message& m) {
    const int kind = m.bytes[0] & 0xF0;
    if (kind == 0x80) return true;
    if (kind == 0x90) return m.bytes.size() > 2 && m.bytes[2] == 0;
    if (kind == 0xB0 && m.bytes.size() > 1) {
        const int cc = m.bytes[1];
        return cc == 120 || cc == 121 || cc == 123 || cc == 64;
    }
    return false;
}

}  // namespace

BalanceReport CheckMidiBalance(std::istream& jsonl) {
    std::vector<Message> all;
    std::string line;
    while (std::getline(jsonl, line)) {
        Message m;
        if (Parse(line, m)) all.push_back(std::move(m));
    }
    BalanceReport r;
    r.messages = static_cast<long>(all.size());
    // Becomes the index where the tail begins: for start, release, release it stops at 1, and the
    // start stays unmatched.
    std::size_t end = all.size();
    while (end > 0 && Silencing(all[end - 1])) --end;

    std::map<std::tuple<int, int, int>, long> sounding;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Message& m = all[i];
        for (std::size_t k = 1; k < m.bytes.size(); ++k)
            if (m.bytes[k] > 127) ++r.badDataBytes;
        // Tail messages have had their data bytes checked above, but must not release a note.
        if (i >= end) continue;
        const int kind = m.bytes[0] & 0xF0, ch = m.bytes[0] & 0x0F;
        if (m.bytes.size() < 3) continue;
        const int d1 = m.bytes[1], d2 = m.bytes[2];
        if (kind == 0x90 && d2 > 0) {
            ++r.notesOn;
            ++sounding[{m.dev, ch, d1}];
        } else if (kind == 0x80 || (kind == 0x90 && d2 == 0)) {
            auto it = sounding.find({m.dev, ch, d1});
            // Starts of the same note add up and each release takes one off. A release with
            // nothing sounding is ignored, as a negative count would cancel the next start.
            if (it != sounding.end() && it->second > 0) --it->second;
        } else if (kind == 0xB0 && (d1 == 120 || d1 == 123)) {
            for (auto& [key, count] : sounding)
                if (std::get<0>(key) == m.dev && std::get<1>(key) == ch) count = 0;
        }
    }
    for (const auto& [key, count] : sounding)
        for (long n = 0; n < count; ++n) {
            ++r.unmatched;
            r.stuck.push_back("dev " + std::to_string(std::get<0>(key)) + " ch " + std::to_string(std::get<1>(key) + 1) +
                              " note " + std::to_string(std::get<2>(key)));
        }
    return r;
}

}  // namespace zv::tools
