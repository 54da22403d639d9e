// Writes the lcdui's sheet fonts (what javax::microedition::lcdui::
// BitmapFontSystem reads) for tests and fuzz seeds: the header, glyph boxes,
// the sheet as runs, the space width field and the character codes, in the
// byte order that reader expects. Fields are written as given, so a test can
// build malformed fonts by changing one. No tool builds this layout; the
// core's font data, a layout of its own, is respack's (FontDataWriter.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxtest {

struct BitmapFontLayout {
    int16_t imageWidth = 0;
    int16_t imageHeight = 0;
    int16_t columns = 0;
    int16_t rows = 0;
    std::vector<std::vector<int16_t>> boxes;  // x, y, width, height per cell
    std::vector<uint8_t> runs;                // sheet run bytes
    int16_t numCodes = 0;
    uint16_t spaceField = 0;
    std::vector<uint16_t> codes;
};

// Run bytes for a sheet of pixel values (0 to 15), longest runs first.
inline std::vector<uint8_t> encodeRuns(const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> runs;
    for (size_t i = 0; i < pixels.size();) {
        size_t n = 1;
        while (n < 16 && i + n < pixels.size() && pixels[i + n] == pixels[i]) {
            ++n;
        }
        runs.push_back(static_cast<uint8_t>(pixels[i] << 4 | (n - 1)));
        i += n;
    }
    return runs;
}

// A sheet from text rows: '#' is value 1, anything else 0.
inline std::vector<uint8_t> sheetFromRows(const std::vector<std::string>& rows) {
    std::vector<uint8_t> pixels;
    for (const std::string& row : rows) {
        for (char c : row) {
            pixels.push_back(c == '#' ? 1 : 0);
        }
    }
    return pixels;
}

inline std::vector<signed char> writeBitmapFont(const BitmapFontLayout& f) {
    std::vector<signed char> out;
    auto u8 = [&](int v) { out.push_back(static_cast<signed char>(v & 0xFF)); };
    auto u16 = [&](int v) {
        u8(v >> 8);
        u8(v);
    };
    u8(0);
    u16(f.imageWidth);
    u16(f.imageHeight);
    u16(f.columns);
    u16(f.rows);
    for (const auto& box : f.boxes) {
        for (int16_t v : box) {
            u16(v);
        }
    }
    u8(0);
    for (uint8_t r : f.runs) {
        u8(r);
    }
    u16(f.numCodes);
    u16(f.spaceField);
    for (uint16_t c : f.codes) {
        u16(c);
    }
    return out;
}

// Two cells of a 8 x 4 sheet: 'A' (3 x 4 at the cell top) and 'B' (2 x 3, one
// row down); the space is 2 px wide.
//   .#......
//   #.#.##..      (B is the 2 x 3 block at x 4, rows 1 to 3)
//   ###.#...
//   #.#.##..
inline BitmapFontLayout twoGlyphFont() {
    BitmapFontLayout f;
    f.imageWidth = 8;
    f.imageHeight = 4;
    f.columns = 2;
    f.rows = 1;
    f.boxes = {{0, 0, 3, 4}, {4, 1, 2, 3}};
    f.runs = encodeRuns(sheetFromRows({
        ".#......",
        "#.#.##..",
        "###.#...",
        "#.#.##..",
    }));
    f.numCodes = 2;
    f.spaceField = 0x0002;
    f.codes = {'A', 'B'};
    return f;
}

}  // namespace vxtest
