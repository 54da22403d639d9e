// Writes bitmap font data (the byte layout core::graphics::BitmapFont reads)
// for tests and fuzz seeds: metrics, glyphs with their pieces. Fields are
// written as given, so a test can break one on purpose afterwards.
#pragma once

#include <cstdint>
#include <vector>

namespace vxtest {

struct FontPiece {
    int sx, sy, dx, dy, w, h;
};

struct FontGlyph {
    uint16_t code;
    int advance;
    std::vector<FontPiece> pieces;
};

struct FontDataLayout {
    int above = 0;     // byte 3
    int baseline = 0;  // byte 4
    int below = 0;     // byte 5
    int spaceWidth = 0;
    int spacing = 0;
    std::vector<FontGlyph> glyphs;  // in ascending code order
};

inline std::vector<uint8_t> writeFontData(const FontDataLayout& f) {
    std::vector<uint8_t> out = {0, 0, 0};
    auto u8 = [](std::vector<uint8_t>& v, int b) { v.push_back(static_cast<uint8_t>(b)); };
    auto u16 = [&](std::vector<uint8_t>& v, int x) {
        u8(v, x >> 8);
        u8(v, x);
    };
    u8(out, f.above);
    u8(out, f.baseline);
    u8(out, f.below);
    u8(out, f.spaceWidth);
    u8(out, f.spacing);
    u16(out, static_cast<int>(f.glyphs.size()));
    u16(out, 0);
    for (const FontGlyph& g : f.glyphs) {
        u16(out, g.code);
    }
    std::vector<uint8_t> records;
    for (const FontGlyph& g : f.glyphs) {
        u16(out, static_cast<int>(records.size()));
        u8(records, g.advance);
        u8(records, static_cast<int>(g.pieces.size()));
        for (const FontPiece& p : g.pieces) {
            for (int v : {p.sx, p.sy, p.dx, p.dy, p.w, p.h}) {
                u8(records, v);
            }
        }
    }
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

// Three glyphs on a 16 x 12 glyph image; line height 2 + 8 + 2 = 12, baseline
// 8, space 4, spacing 1.
//   'A': advance 5, one piece: source (0, 0) 4 x 8 standing on the baseline.
//   'B': advance 6, two pieces: (4, 0) 5 x 4 with its bottom 4 above the
//        baseline, and (4, 4) 4 x 4 one pixel right, on the baseline.
//   'C': advance 3, one piece (9, 0) 2 x 10 reaching 2 below the baseline.
inline FontDataLayout threeGlyphFont() {
    FontDataLayout f;
    f.above = 2;
    f.baseline = 8;
    f.below = 2;
    f.spaceWidth = 4;
    f.spacing = 1;
    f.glyphs = {
        {'A', 5, {{0, 0, 0, 0, 4, 8}}},
        {'B', 6, {{4, 0, 0, 4, 5, 4}, {4, 4, 1, 0, 4, 4}}},
        {'C', 3, {{9, 0, 0, -2, 2, 10}}},
    };
    return f;
}

}  // namespace vxtest
