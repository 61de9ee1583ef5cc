/*
 * Each instruction method packs its arguments into 16 data bytes and passes them to Raw, which
 * appends one 24-byte packet to `bytes` and one entry to `kinds`. Going through Raw keeps the two
 * in step, so packet i starts at byte 24 * i. Save writes the collected bytes as they stand, with
 * no header.
 */
#pragma once
// Builds CD+G files packet by packet for the decoder's tests, benchmark and fuzz
// seeds, and remembers what each packet was so a test can reason about it.

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace zv::test {

class CdgWriter {
public:
    enum class Kind { Other, MemoryPreset, FullRedraw, ColourLoad, Tile };

    std::vector<std::uint8_t> bytes;
    std::vector<Kind> kinds;  // per packet; FullRedraw: a shifted scroll

    int Count() const { return static_cast<int>(kinds.size()); }

    void Raw(std::uint8_t command, std::uint8_t instruction, const std::array<std::uint8_t, 16>& d,
             Kind kind = Kind::Other) {
        bytes.push_back(command);
        bytes.push_back(instruction);
        bytes.push_back(0xA5);  // parity, never read
        bytes.push_back(0x5A);
        bytes.insert(bytes.end(), d.begin(), d.end());
        for (int i = 0; i < 4; ++i) bytes.push_back(0xEE);
        kinds.push_back(kind);
    }
    void Nop() { Raw(0, 0, {}); }
    // Only repeat 0 is tagged MemoryPreset; a packet with another repeat number counts as Other.
    void MemoryPreset(int colour, int repeat = 0) {
        Raw(9, 1, {std::uint8_t(colour), std::uint8_t(repeat)},
            repeat == 0 ? Kind::MemoryPreset : Kind::Other);
    }
    void BorderPreset(int colour) { Raw(9, 2, {std::uint8_t(colour)}); }
    // pattern[i]: bits 5..0 are pixels 0..5 of tile row i.
    void Tile(int colour0, int colour1, int row, int column, const std::array<std::uint8_t, 12>& pattern,
              bool xorMode = false) {
        std::array<std::uint8_t, 16> d{};
        d[0] = std::uint8_t(colour0);
        d[1] = std::uint8_t(colour1);
        d[2] = std::uint8_t(row);
        d[3] = std::uint8_t(column);
        for (int i = 0; i < 12; ++i) d[4 + i] = pattern[i];
        Raw(9, xorMode ? 38 : 6, d, Kind::Tile);
    }
    void Solid(int colour, int row, int column) {
        std::array<std::uint8_t, 12> p;
        p.fill(0);
        // With both colours equal the pattern has no effect, so all zeros will do.
        Tile(colour, colour, row, column, p);
    }
    void Scroll(bool preset, int colour, int hCommand, int hOffset, int vCommand, int vOffset) {
        // Command in the high nibble, offset in the low one: hCommand 2 with hOffset 3 gives 0x23.
        // An offset above 15 would spill into the command bits. Command 1 or 2 in either direction
        // makes it a FullRedraw; offsets alone stay Other.
        Raw(9, preset ? 20 : 24,
            {std::uint8_t(colour), std::uint8_t(hCommand << 4 | hOffset), std::uint8_t(vCommand << 4 | vOffset)},
            (hCommand == 1 || hCommand == 2 || vCommand == 1 || vCommand == 2) ? Kind::FullRedraw : Kind::Other);
    }
    void Transparent(int colour) { Raw(9, 28, {std::uint8_t(colour)}); }
    // Colours as 0xRGB, 4 bits each.
    void LoadColours(int half, const std::array<std::uint16_t, 8>& rgb) {
        std::array<std::uint8_t, 16> d{};
        for (int i = 0; i < 8; ++i) {
            const int r = rgb[i] >> 8 & 15, g = rgb[i] >> 4 & 15, b = rgb[i] & 15;
            // Red fills bits 5..2 and green is split over both bytes: 0xF95 gives 0x3E, then 0x15.
            d[2 * i] = std::uint8_t(r << 2 | g >> 2);
            d[2 * i + 1] = std::uint8_t((g & 3) << 4 | b);
        }
        Raw(9, half == 0 ? 30 : 31, d, Kind::ColourLoad);
    }

    void Save(const std::string& path) const {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

}  // namespace zv::test
