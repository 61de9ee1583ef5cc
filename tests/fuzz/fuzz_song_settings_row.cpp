// Fuzzes the settings cells of a library row: the input becomes the cells a
// MIDI load, an audio/video load and the next-song information read, each
// with a storage class of its own (NULL, INTEGER, REAL, TEXT, BLOB), as rows
// of other versions and programs may hold them. Every cell goes through its
// decoder, then the decoded values through encode, decode and encode again.
// Checks: each decoded value lies in its documented range, and the second
// encode equals the first.

#include "songsettings/songs_cell_codec.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zv::songset;

constexpr const char* kName = "fuzz_song_settings_row";

// Deals the input out front to back. Past the end Byte gives 0, which NextCell turns into a NULL
// cell, so an input of any length, even an empty one, fills every cell the checks ask for.
class Reader {
public:
    Reader(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    std::uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
    // Stops at the end of the input, so the text may be shorter than len; it isn't padded with
    // zeros.
    std::string Bytes(std::size_t len) {
        std::string s;
        while (len-- && i_ < n_) s.push_back(static_cast<char>(d_[i_++]));
        return s;
    }
    Cell NextCell() {
        const std::uint8_t kind = Byte() % 5;
        switch (kind) {
        case 0: return Cell::Null();
        case 1: {
            std::int64_t v = 0;
            // The first byte ends up highest: seven zero bytes and then 5 give 5.
            for (int k = 0; k < 8; ++k) v = (v << 8) | Byte();
            return Cell::Int(v);
        }
        case 2: {
            std::uint64_t bits = 0;
            for (int k = 0; k < 8; ++k) bits = (bits << 8) | Byte();
            double v;
            // Copying the bits lets every pattern through, so NaN, infinities and denormals reach
            // the decoders as REAL cells.
            std::memcpy(&v, &bits, sizeof v);
            return Cell::Float(v);
        }
        // One byte gives the length, 0 to 47, before the text itself: a length byte of 50 takes
        // two bytes.
        case 3: return Cell::Text(Bytes(Byte() % 48));
        default: return Cell::Blob(Bytes(Byte() % 48));
        }
    }

private:
    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t i_ = 0;
};

void Check(bool ok, const char* what) {
    if (!ok) zv::fuzz::Fail(kName, what);
}

// Channels count from 1 to 16, so element 0 is not looked at.
template <class T>
void InRange(const PerChannel<T>& v, int lo, int hi, const char* what) {
    for (int ch = 1; ch <= 16; ++ch) Check(v[ch] >= lo && v[ch] <= hi, what);
}

// One MIDI row's channel cells: decode, check, encode twice.
void MidiCells(Reader& r) {
    // Lies in 20..100. The same base has to go to every TrackVol decode and encode below, or the
    // two texts would not be comparable.
    const int base = 20 + r.Byte() % 81;
    // Each declarator is complete before the next begins, so the cells are read in the order
    // written here. Reordering them changes what saved inputs mean.
    const Cell vol = r.NextCell(), pan = r.NextCell(), pcg = r.NextCell(), key = r.NextCell(), tim = r.NextCell(),
               bank = r.NextCell(), drum = r.NextCell(), ex = r.NextCell(), chOff = r.NextCell(), extra1 = r.NextCell(),
               extra2 = r.NextCell(), tempo = r.NextCell(), tempoP = r.NextCell(), transpose = r.NextCell(),
               volume = r.NextCell();

    const PerChannel<int> v = DecodeTrackVol(vol, base);
    InRange(v, 0, 253, "TrackVol range");
    // The second argument, 64 here and 254 for the next cell, must be repeated when the encoded
    // text is decoded again further down.
    const FlaggedChannels p = DecodeFlagged(pan, 64);
    InRange(p.value, 0, 253, "TrackPan range");
    const FlaggedChannels g = DecodeFlagged(pcg, 254);
    InRange(g.value, 0, 254, "TrackPCG range");
    const PerChannel<int> k = DecodeTrackKey(key);
    InRange(k, -64, 190, "TrackKey range");
    const PerChannel<int> t = DecodeCentered(tim);
    InRange(t, 0, 253, "TrackTim range");
    const Banks b = DecodeTrackBank(bank);
    InRange(b.msb, 0, 253, "bank range");
    // DecodeDrumEdit works on a table it is handed, so entries 1 to 12 start filled: notes 35 to
    // 46, each replaced by itself, with 100 as the last field. Entry 0 stays zero.
    std::array<zv::DrumEditEntry, 13> edits{};
    for (std::size_t i = 1; i <= 12; ++i) edits[i] = {static_cast<std::uint8_t>(34 + i), static_cast<std::uint8_t>(34 + i), 100};
    DecodeDrumEdit(drum, edits);
    for (std::size_t i = 1; i <= 8; ++i) Check(edits[i].Note <= 127 && edits[i].Replacement <= 127, "drum notes");
    // True stands for a MIDI row here, and MediaCells passes false. The decode and encode of one
    // row must agree on it.
    const Extras e = DecodeDrumEx1(ex, true);
    for (int s = 0; s < 4; ++s) {
        const EffectSlot& slot = e.slots[static_cast<std::size_t>(s)];
        Check(slot.level >= 0 && slot.level <= 100, "effect level");
        Check(slot.kind >= 0 && slot.kind <= EffectKindCount(s), "effect kind");
    }
    for (int tr : e.scoreSheetTracks) Check(tr >= 1 && tr <= 16, "sheet tracks");
    Check(e.secondAudioVolume >= 1 && e.secondAudioVolume <= 100, "second volume");
    const std::vector<int> mutes = DecodeChOff(chOff);
    for (int ch : mutes) Check(ch >= 1 && ch <= 16, "ChOff channel");
    (void)DecodeExtra1(extra1);
    (void)DecodeExtra2(extra2);
    // Both numbers go in together because the factor is checked along with the base tempo.
    // Infinity would pass the test for above zero, hence isfinite; a base tempo of 0 is allowed.
    const MidiTempo mt = DecodeMidiTempo(DecodeNumber(tempo), DecodeNumber(tempoP));
    Check(std::isfinite(mt.factor) && mt.factor > 0.0 && mt.baseTempo >= 0, "tempo");
    // The byte gives a second argument in -12..12: 30 leaves 5 and so -7. It is read after all the
    // cells of the row.
    const int tr = LoadedTranspose(DecodeNumber(transpose), static_cast<int>(r.Byte() % 25) - 12);
    Check(tr >= -12 && tr <= 12, "transpose");
    const int mv = LoadedVolume(DecodeNumber(volume));
    Check(mv >= 0 && mv <= 100, "volume");

    // Encode, decode, encode: the second encode equals the first.
    auto twice = [&](const std::string& first, auto decodeEncode) { Check(decodeEncode(Cell::Blob(first)) == first, "re-encode"); };
    // The comparison starts from the first encoded text, not from the raw cell, because a decoder
    // may bring a foreign value into range and the cell itself then never comes back.
    twice(EncodeTrackVol(v, base), [&](const Cell& c) { return EncodeTrackVol(DecodeTrackVol(c, base), base); });
    twice(EncodeFlagged(p), [&](const Cell& c) { return EncodeFlagged(DecodeFlagged(c, 64)); });
    twice(EncodeFlagged(g), [&](const Cell& c) { return EncodeFlagged(DecodeFlagged(c, 254)); });
    twice(EncodeTrackKey(k), [&](const Cell& c) { return EncodeTrackKey(DecodeTrackKey(c)); });
    twice(EncodeCentered(t), [&](const Cell& c) { return EncodeCentered(DecodeCentered(c)); });
    // One flag per channel, all set, and the same set is used for both encodes.
    PerChannel<bool> all{};
    all.fill(true);
    twice(EncodeTrackBank(b, all), [&](const Cell& c) { return EncodeTrackBank(DecodeTrackBank(c), all); });
    twice(EncodeDrumEdit(edits), [&](const Cell& c) {
        // A copy takes the decoded entries, so the edits captured by reference stay as they were
        // first encoded.
        auto again = edits;
        DecodeDrumEdit(c, again);
        return EncodeDrumEdit(again);
    });
    twice(EncodeDrumEx1(e, true), [&](const Cell& c) { return EncodeDrumEx1(DecodeDrumEx1(c, true), true); });
    // This text goes back as a TEXT cell, while twice wraps its text in a BLOB, so it has a check
    // of its own.
    const std::string off = EncodeChOff(mutes);
    Check(EncodeChOff(DecodeChOff(Cell::Text(off))) == off, "ChOff re-encode");
    const std::int32_t p1 = EncodeMidiTempoP(mt.baseTempo, mt.factor);
    // A base tempo or P below 1 is left out of the round trip. P is compared, not the factor,
    // since a whole number can't hold every double.
    if (mt.baseTempo >= 1 && p1 >= 1) {
        const MidiTempo again = DecodeMidiTempo(mt.baseTempo, p1);
        Check(EncodeMidiTempoP(again.baseTempo, again.factor) == p1, "TempoP re-encode");
    }
}

// One audio or video row's cells.
void MediaCells(Reader& r) {
    const Cell eq = r.NextCell(), rev = r.NextCell(), gain = r.NextCell(), tempoP = r.NextCell(), ex = r.NextCell();
    const int e = DecodeEqBand(eq), v = DecodeVocalRemover(rev), g = DecodeGain(gain);
    Check(e >= -15 && e <= 15, "eq");
    Check(v >= 0 && v <= 101, "vocal remover");
    Check(g >= 1 && g <= 199, "gain");
    // The decoded number itself is compared here, as its decimal text holds it exactly.
    Check(DecodeEqBand(Cell::Blob(EncodeDecimal(e))) == e, "eq re-encode");
    Check(DecodeGain(Cell::Blob(EncodeDecimal(g))) == g, "gain re-encode");
    const double f = DecodeAudioTempo(DecodeNumber(tempoP));
    Check(std::isfinite(f) && f > 0.0, "audio tempo");
    const std::int32_t p = EncodeAudioTempoP(f);
    // Single precision holds every whole per cent up to 2^20 exactly enough.
    if (p <= 1000000) Check(EncodeAudioTempoP(DecodeAudioTempo(p)) == p, "audio TempoP re-encode");
    // Decoded as a media row, so the volume checked is that of the second MIDI song, where
    // MidiCells checks the second audio volume.
    const Extras x = DecodeDrumEx1(ex, false);
    Check(x.secondMidiVolume >= 1 && x.secondMidiVolume <= 100, "second MIDI volume");
    const std::string first = EncodeDrumEx1(x, false);
    Check(EncodeDrumEx1(DecodeDrumEx1(Cell::Blob(first), false), false) == first, "DrumEx1 re-encode");
}

// The next song's cells: identity text and numbers only.
void NextCells(Reader& r) {
    // These results have no range to check; the calls only have to return without a crash or a
    // sanitizer report.
    for (int i = 0; i < 4; ++i) (void)DecodeText(r.NextCell());
    (void)DecodeNumber(r.NextCell());
    (void)DecodeChOff(r.NextCell());
    (void)DecodeExtra1(r.NextCell());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One reader serves all three steps, each going on where the last stopped, so a short input
    // leaves the later cells NULL. Changing the order of the calls gives saved inputs another
    // meaning.
    Reader r(data, size);
    MidiCells(r);
    MediaCells(r);
    NextCells(r);
    return 0;
}
