/*
 * Fills and reads a table of key names, indexed by the key-signature byte and the mode.
 * InitKeySignatureNames writes into the table kept in the app's mixer state; the two readers take
 * whatever table they are given, and one not yet filled yields an empty name or an empty list.
 */
#include "mixer/key_names.h"

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/mixer_state.h"

namespace zv {
namespace {

struct KeyRow {
    // Doubles as the row index: three flats is 256 - 3 = 253, the signed byte -3 read as unsigned.
    int byte;
    const char* major;
    const char* minor;
};

// Sharps 0..7, then flats 1..7 (byte 256 - flats).
constexpr KeyRow kKeys[] = {
    {0, "C", "A m"},     {1, "G", "E m"},     {2, "D", "B m"},     {3, "A", "F# m"},
    {4, "E", "C# m"},    {5, "B", "G# m"},    {6, "F#", "D# m"},   {7, "C#", "A# m"},
    {255, "F", "D m"},   {254, "Bb", "G m"},  {253, "Eb", "C m"},  {252, "Ab", "F m"},
    {251, "Db", "Bb m"}, {250, "Gb", "Eb m"}, {249, "Cb", "Ab m"},
};

constexpr int kChordNotationKeepsKeys = 100;

std::string Padded(const char* name) {
    std::string s(name);
    // "C" gains three blanks; "F# m" is already four long and stays. A longer name would not be
    // cut.
    if (s.size() < 4) s.append(4 - s.size(), ' ');
    return s;
}

}  // namespace

void WriteKeySignatureNames(KeySignatureTable& t) {
    for (const KeyRow& k : kKeys) {
        t[static_cast<std::size_t>(k.byte)][0] = Padded(k.major);
        t[static_cast<std::size_t>(k.byte)][1] = Padded(k.minor);
    }
}

void InitKeySignatureNames(App& app) {
    if (app.core.opt.ChrdNotate == kChordNotationKeepsKeys) return;
    WriteKeySignatureNames(app.mixer.KeySignatureNames);
}

std::string KeySignatureName(const KeySignatureTable& t, int keyByte, int mode) {
    // Mode 2 passes because the table has three columns, though nothing here writes the third.
    if (keyByte < 0 || keyByte > 255 || mode < 0 || mode > 2) return {};
    return t[static_cast<std::size_t>(keyByte)][static_cast<std::size_t>(mode)];
}

std::vector<std::string> KeyComboEntries(const KeySignatureTable& t) {
    std::vector<std::string> out;
    for (int mode = 0; mode < 2; ++mode) {
        // Each mode walks the circle of fifths downwards: C#, F#, B and so on to C, then F, Bb and
        // on to Cb.
        for (int sharps = 7; sharps >= 0; --sharps) {
            const std::string& n = t[static_cast<std::size_t>(sharps)][static_cast<std::size_t>(mode)];
            if (!n.empty()) out.push_back(n);
        }
        for (int flats = 1; flats <= 7; ++flats) {
            const std::string& n = t[static_cast<std::size_t>(256 - flats)][static_cast<std::size_t>(mode)];
            if (!n.empty()) out.push_back(n);
        }
    }
    return out;
}

}  // namespace zv
