// Bitmap font data (the byte layout core::graphics::BitmapFont reads) for
// tests and fuzz seeds, through the builder's own writer
// (tools::respack::FontData). Fields are written as given, so a test can
// break one on purpose afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "kinds/FontData.h"

namespace vxtest {

using tools::respack::FontDataLayout;
using tools::respack::FontGlyph;
using tools::respack::FontPiece;

inline std::vector<uint8_t> writeFontData(const FontDataLayout& f) {
    return tools::respack::FontData::write(f);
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
