/*
 * Builds the built-in instrument and drum-kit names and looks them up by channel and program.
 * Names pass through FixedVoiceName on their way into the tables, which gives them one common
 * width. The kit table is written in layers, a filler name, then the first naming, then optionally
 * the second, and a later layer replaces an earlier one. The lookup only reads the tables, so it
 * shows whatever the last rebuild left there.
 */
#include "synth/voice_names.h"

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/mixer_state.h"
#include "synth/sound_names.h"

#include <array>
#include <utility>

namespace zv {
namespace {

// General MIDI Level 1 program order.
constexpr std::array<const char*, 128> kInstrumentNames = {
    "GRAND PIANO", "BRIGHT PIANO", "EL. GRAND PIANO", "HONKY TONK", "ELECTRIC PIANO 1", "ELECTRIC PIANO 2",
    "HARPSICHORD", "CLAV",
    "CELESTA", "GLOCKENSPIEL", "MUSIC BOX", "VIBRAPHONE", "MARIMBA", "XYLOPHONE", "TUBULAR BELLS", "DULCIMER",
    "DRAWBAR ORGAN", "PERCUSSIVE ORGAN", "ROCK ORGAN", "CHURCH ORGAN", "REED ORGAN", "ACCORDIAN", "HARMONICA",
    "TANGO ACCORDIAN",
    "NYLON GUITAR", "STEEL GUITAR", "JAZZ GUITAR", "ELECTRIC GUITAR", "FUNKY GUITAR", "OVERDRIVEN GUITAR",
    "DISTORTION GUITAR", "HARMONICS GUITAR",
    "ACOUSTIC BASS", "E. BASS FINGER", "E. BASS PICK", "FRETLESS BASS", "SLAP BASS 1", "SLAP BASS 2",
    "SYNTH BASS 1", "SYNTH BASS 2",
    "VIOLIN", "VIOLA", "CELLO", "CONTRABASS", "TREMELO STRINGS", "PIZZICATO STRINGS", "ORCHESTRAL STRINGS",
    "TIMPANI",
    "STRINGS 1", "STRINGS 2", "SYN. STRINGS 1", "SYN. STRINGS 2", "CHOIR AAHS", "VOICE OOHS", "SYNTH VOICE",
    "ORCHESTRA HIT",
    "TRUMPET", "TROMBONE", "TUBA", "MUTED TRUMPET", "FRENCH HORN", "BRASS SECTION", "SYNTH BRASS 1",
    "SYNTH BRASS 2",
    "SOPRANO SAX", "ALTO SAX", "TENOR SAX", "BARITONE SAX", "OBOE", "ENGLISH HORN", "BASSOON", "CLARINET",
    "PICCOLO", "FLUTE", "RECORDER", "PAN FLUTE", "BLOWN BOTTLE", "SKAKUHACHI", "WHISTLE", "OCARINA",
    "LEAD 1 SQUARE", "LEAD 2 SAWTOOTH", "LEAD 3 CALLIOPE", "LEAD 4 CHIFF", "LEAD 5 CHARANG", "LEAD 6 VOICE",
    "LEAD 7 FIFTHS", "LEAD 8 BASS LEAD",
    "PAD 1 NEW AGE", "PAD 2 WARM", "PAD 3 POLYSYNTH", "PAD 4 CHOIR", "PAD 5 BOWED", "PAD 6 METALLIC",
    "PAD 7 HALO", "PAD 8 SWEEP",
    "FX 1 RAIN", "FX 2 SOUNDTRACK", "FX 3 CRYSTAL", "FX 4 ATMOSPHERE", "FX 5 BRIGHTNESS", "FX 6 GOBLINS",
    "FX 7 ECHOS", "FX 8 SCIFI",
    "SITAR", "BANJO", "SHAMISEN", "KOTO", "KALIMBA", "BAGPIPE", "FIDDLE", "SHANAI",
    "TINKLE BELL", "AGOGO", "STEEL DRUMS", "WOODBLOCK", "TAIKO DRUM", "MELODIC TOM", "SYNTH DRUM",
    "REVERSE CYMBAL",
    "GUITAR FRET NOISE", "BREATH NOISE", "SEASHORE", "BIRD TWEET", "TELEPHONE RING", "HELICOPTER", "APPLAUSE",
    "GUN SHOT",
};

// The first naming: these kits, every other program "* UNKNOWN KIT".
constexpr std::pair<int, const char*> kDrumKits[] = {
    {0, "STANDARD KIT 1"}, {1, "STANDARD KIT 2"}, {8, "ROOM KIT"},       {16, "POWER KIT"},
    {24, "ELECTRONIC KIT"}, {25, "TR 808 KIT"},   {32, "JAZZ KIT"},      {40, "BRUSK KIT"},
    {48, "ORCHESTRA KIT"}, {56, "SOUND FX KIT"},  {127, "CM 64/CM 32L"},
};

// The second naming (XlightDrm) over the first. Kit 50 gets a name of its
// own, numbered like the other kits of one kind, rather than repeating 49's.
constexpr std::pair<int, const char*> kDrumKitsXlight[] = {
    {0, "STANDARD SET1"},   {1, "STANDARD SET2"},   {2, "R'N B SET"},       {3, "HIP-HOP SET"},
    {4, "OKYDRUM SET"},     {5, "STANDARD SET3"},   {6, "STANDARD SET4"},   {7, "STANDARD SET5"},
    {8, "ROOM SET"},        {16, "POWER SET"},      {24, "ELECTRONIC SET1"}, {25, "TR-808 SET"},
    {26, "DANCE SET1"},     {27, "TECHNO SET"},     {28, "DANCE SET2"},     {29, "ELECTRONIC SET2"},
    {30, "ELECTRONIC SET3"}, {32, "JAZZ SET1"},     {33, "JAZZ SET2"},      {40, "BRUSH SET"},
    {48, "ORCHESTRA SET"},  {49, "ETHNIC SET1"},    {50, "ETHNIC SET2"},    {53, "BD'N SD SET"},
    {56, "EFX SET"},        {127, "CM64/32 SET"},
};

}  // namespace

// Counts characters rather than bytes, so a result with accented letters is longer than 24 bytes.
// "GRAND PIANO" has 11 characters and gets 13 blanks.
std::string FixedVoiceName(std::string_view name) {
    std::string out;
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < name.size() && chars < kSoundNameWidth) {
        // A UTF-8 character: its lead byte and the continuation bytes after it.
        std::size_t next = i + 1;
        while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80) ++next;
        // Copies the whole character at once; next already stands behind its last continuation
        // byte.
        out.append(name.substr(i, next - i));
        ++chars;
        i = next;
    }
    // The loop stops at 24 characters at the latest, so this unsigned subtraction cannot wrap; a
    // full name gets 0 blanks.
    out.append(kSoundNameWidth - chars, ' ');
    return out;
}

// The order of the steps matters. Program 2 first becomes "* UNKNOWN KIT", is not in the first
// naming, and ends as "R'N B SET" only when xlightDrm is on. Program 9 is in neither list and
// keeps the filler.
void WriteBuiltInVoiceNames(SoundNameTables& t, bool xlightDrm) {
    for (int p = 0; p < 128; ++p) t.InstrumentNames[static_cast<std::size_t>(p)] = FixedVoiceName(kInstrumentNames[static_cast<std::size_t>(p)]);
    const std::string unknownKit = FixedVoiceName("* UNKNOWN KIT");
    // Resetting all 128 kits first also clears the second naming when a rebuild follows with the
    // option switched off.
    for (int p = 0; p < 128; ++p) t.DrumKitNames[static_cast<std::size_t>(p)] = unknownKit;
    for (const auto& [p, name] : kDrumKits) t.DrumKitNames[static_cast<std::size_t>(p)] = FixedVoiceName(name);
    t.InstrumentNames[256] = FixedVoiceName("* UNKNOWN");
    // An empty name is padded to 24 blanks, which differs from the 24 NUL characters of an
    // unwritten entry.
    t.InstrumentNames[257] = FixedVoiceName("");
    if (xlightDrm)
        for (const auto& [p, name] : kDrumKitsXlight) t.DrumKitNames[static_cast<std::size_t>(p)] = FixedVoiceName(name);
}

// Rewrites the tables in place, so references handed out by VoiceNameOf show the new text
// afterwards.
void BuildVoiceNameTables(App& app) {
    WriteBuiltInVoiceNames(app.mixer.SoundNames, app.core.opt.XlightDrm);
}

// Returns a reference into t, valid as long as the tables live. An entry within range that was
// never written comes back as 24 NUL characters, not as an empty string.
const std::string& VoiceNameOf(const SoundNameTables& t, int channel, int program) {
    // Static, so that the reference returned for a program out of range outlives the call.
    static const std::string kNone;
    if (program < 0 || program >= kSoundNameCount) return kNone;
    const auto& table = channel == 10 ? t.DrumKitNames : t.InstrumentNames;
    return table[static_cast<std::size_t>(program)];
}

}  // namespace zv
