/*
 * Maps type codes to a song kind and a loader, and seeds the random pick of PlaybackState. Lookups
 * go through one constant table, so a code's kind and its loader cannot drift apart.
 */
#include "playback/playback_state.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>

namespace zv {

namespace {

// The kind rule and the dispatch are one table: a code's kind is the kind its
// loader gives the loaded song.
constexpr TypeCodeRow kTypeCodes[] = {
    {"MID", kKindMidi, Loader::Song},     {"KAR", kKindMidi, Loader::Song},
    {"MGV", kKindMidi, Loader::Song},     {"MP3", kKindAudio, Loader::Audio},
    {"CDG", kKindAudio, Loader::Audio},   {"WAV", kKindAudio, Loader::Audio},
    {"AGV", kKindAudio, Loader::Audio},   {"MPG", kKindVideo, Loader::Video},
    {"AVI", kKindVideo, Loader::Video},   {"FLV", kKindVideo, Loader::Video},
    {"MP4", kKindVideo, Loader::Video},   {"WMV", kKindVideo, Loader::Video},
    {"TXT", kKindSheet, Loader::Text},    {"RTF", kKindSheet, Loader::Text},
    {"BMP", kKindSheet, Loader::Picture}, {"JPG", kKindSheet, Loader::Picture},
    {"GIF", kKindSheet, Loader::Picture}, {"YTB", kKindYoutube, Loader::Youtube},
};

std::string Upper(std::string s) {
    // The cast to unsigned char matters: toupper is undefined for negative values, which accented
    // bytes in a path can be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::function<double()> ClockSeededUniform() {
    // The generator is held by a shared pointer, so copies of the returned function advance one
    // sequence instead of each repeating it.
    auto gen = std::make_shared<std::mt19937>(
        static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return [gen] { return std::uniform_real_distribution<double>(0.0, 1.0)(*gen); };
}

}  // namespace

const TypeCodeRow* FindTypeCode(const std::string& code) {
    const std::string up = Upper(code);
    for (const TypeCodeRow& row : kTypeCodes)
        if (up == row.code) return &row;
    // Found rows point into the static table and stay valid for the whole run; callers must test
    // for null.
    return nullptr;
}

int KindOfTypeCode(const std::string& code, int unchanged) {
    const TypeCodeRow* row = FindTypeCode(code);
    return row ? row->kind : unchanged;
}

std::string TypeCodeOfPath(const std::string& path) {
    // "song.kar" has 8 characters, so substr(5) gives "kar" and the result is "KAR". Shorter paths
    // are taken whole, since size() - 3 would wrap around.
    return Upper(path.size() <= 3 ? path : path.substr(path.size() - 3));
}

PlaybackState::PlaybackState() : NextUniform(ClockSeededUniform()) {}

}  // namespace zv
