// tools::respack::FontData: the byte layout of bitmap font data, the one
// writer of what core::graphics::BitmapFont reads. Header: three zero bytes,
// the line's above, baseline and below, the space width, the spacing (one
// byte each), the glyph count and a zero word; then the glyphs' character
// codes (ascending), each glyph's record offset (words), and the records:
// advance, piece count, and per piece its source x, y, offset x, y, width,
// height (bytes). Fields are written as given, truncated to their bytes, so a
// test can break one on purpose; the builder checks them before.
#pragma once

#include <cstdint>
#include <vector>

namespace tools::respack {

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

class FontData {
  public:
    static constexpr int HEADER_BYTES = 12;

    static std::vector<uint8_t> write(const FontDataLayout& layout);
};

}  // namespace tools::respack
