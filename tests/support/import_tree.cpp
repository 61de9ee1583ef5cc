/*
 * Writes a tree of importable files and returns what each one holds. MakeImportTree works out
 * folder, kind and name from the file's index, or the kind from a seeded generator, then writes
 * the content from the same values it records in the manifest. Changing what is written therefore
 * means changing the recorded field too.
 */
#include "tests/support/import_tree.h"

#include "online/ytb.h"
#include "tests/support/media_fixtures.h"

#include <random>

namespace zv::test {

namespace fs = std::filesystem;

namespace {

// Must keep 16 entries: the code below takes i % 16 as the kind and i / 16 as the round. "mp3+cdg"
// stands for two files, an mp3 and its companion.
const char* const kEveryKind[] = {"mid", "kar", "mp3", "mp3+cdg", "wav", "mpg", "avi", "mp4",
                                  "flv", "wmv", "txt", "rtf", "jpg", "bmp", "gif", "ytb"};

std::string BenchKind(std::mt19937_64& gen) {
    // The limits are running totals of a draw from 0 to 99: 32 gives "kar", 72 an mp3. Some
    // branches draw a second number, so changing them shifts every later kind for the same seed.
    const int r = static_cast<int>(gen() % 100);
    if (r < 30) return "mid";
    if (r < 35) return "kar";
    if (r < 80) return gen() % 10 == 0 ? "mp3+cdg" : "mp3";
    if (r < 85) return "wav";
    static const char* const kOther[] = {"txt", "rtf", "jpg", "bmp", "gif", "mpg", "avi", "mp4", "flv", "ytb"};
    return kOther[gen() % 10];
}

// Changes ASCII letters only, whatever the locale.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The awkward names, in turn.
std::string AwkwardStem(int round, int i) {
    switch (round % 6) {
    case 0: return "Plain " + std::to_string(i);
    case 1: return "O'Neil's song " + std::to_string(i);
    case 2: return "Canción número " + std::to_string(i);
    case 3: return "Ελλάδα " + std::to_string(i);
    case 4: return std::string(200, 'l') + std::to_string(i);  // in a long folder: a path over 300 characters
    default: return "x" + std::to_string(i);
    }
}

}  // namespace

std::vector<ImportTreeFile> MakeImportTree(const fs::path& root, const ImportTreeShape& shape) {
    std::mt19937_64 gen(shape.seed);
    std::vector<ImportTreeFile> out;
    for (int i = 0; i < shape.files; ++i) {
        // perFolder must not be 0. With 100 a folder, file 12345 is in folder 123: "L1-1/L2-12/L3
        // 123".
        const int folder = i / shape.perFolder;
        fs::path dir = root / ("L1-" + std::to_string(folder / 100)) / ("L2-" + std::to_string(folder / 10)) /
                       ("L3 " + std::to_string(folder));
        // Round 4 (files 64 to 79) pairs this 120-character folder with the 200-letter stem. The
        // path passes 300 characters while each name stays below the usual 255-byte limit.
        if (shape.everyKind && (i / 16) % 6 == 4) dir /= std::string(120, 'd');
        const std::string kind = shape.everyKind ? kEveryKind[i % 16] : BenchKind(gen);
        const std::string ext = kind == "mp3+cdg" ? "mp3" : kind;
        std::string stem = shape.everyKind ? AwkwardStem(i / 16, i) : "song " + std::to_string(i);
        // One file named only ".mid" (its title from the name is empty).
        const bool bareMid = shape.everyKind && i == 16 * 7;
        // File 112 has 112 % 16 == 0, so its kind is "mid" and MIDI content is written under the
        // bare name.
        const std::string name = bareMid ? ".mid" : stem + "." + ext;
        ImportTreeFile f;
        f.path = (dir / name).string();
        f.extension = Upper(ext);
        if (ext == "mid" || ext == "kar") {
            f.lyrics = ext == "kar" || i % 3 == 0;
            // With everyKind, mid files have i % 4 == 0 and get a name, while kar files have i % 4
            // == 1 and get none.
            f.trackName = i % 4 == 1 ? "" : "Track " + std::to_string(i);
            f.bpm = 100;
            std::vector<SmfEv> t0;
            if (!f.trackName.empty()) t0.push_back(TrackName(f.trackName));
            // Must agree with bpm above: 60,000,000 / 600,000 = 100.
            t0.push_back(TempoUs(600000));
            std::vector<SmfEv> t1 = {NoteOn(0, 60, 100), NoteOn(0, 60, 0, 240), NoteOn(0, 62, 100, 240),
                                     NoteOn(0, 62, 0, 240)};
            if (f.lyrics) {
                t1.push_back(Lyric("\\Twin", 10));
                t1.push_back(Lyric("kle ", 10));
                t1.push_back(Lyric("/star", 10));
            }
            WriteFileBytes(f.path, SmfBytes({t0, t1}));
        } else if (ext == "mp3") {
            // Every fifth index keeps its tags empty, so an mp3 there starts directly with an
            // audio frame.
            if (i % 5 != 0) {
                f.tagTitle = "Tag title " + std::to_string(i);
                f.tagArtist = "Tag artist";
                f.tagComposer = i % 2 ? "Composer " + std::to_string(i) : "";
            }
            WriteFileBytes(f.path, Mp3Bytes({f.tagTitle, f.tagArtist, f.tagComposer}, shape.everyKind ? 4 : 20));
            if (kind == "mp3+cdg") {
                f.cdg = true;
                // Cuts "mp3" but keeps the dot, so the companion has the same stem.
                WriteFileBytes(f.path.substr(0, f.path.size() - 3) + "cdg", std::string(96 * 4, '\0'));
            }
        } else if (ext == "wav") {
            WriteFileBytes(f.path, WavBytes(441));
        } else if (ext == "ytb") {
            f.ytbReference = "vid" + std::to_string(i) + "_x-Y";
            f.ytbLines = {"YouTube title " + std::to_string(i), "YT artist", "YT author", "Am  "};
            // The file holds the scrambled reference, the manifest the plain one.
            std::string text = online::ScrambleText(f.ytbReference) + "\r\n";
            for (const std::string& l : f.ytbLines) text += l + "\r\n";
            WriteFileBytes(f.path, text);
        } else {
            WriteFileBytes(f.path, "content of " + name);
        }
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace zv::test
