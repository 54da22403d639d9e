/*
 * Serialises a font layout into one byte vector: header, codes, offsets, then records.
 */
#include "kinds/FontData.h"

namespace tools::respack {

namespace {

void putByte(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value));
}

void putWord(std::vector<uint8_t>& out, int value) {
    putByte(out, value >> 8);
    putByte(out, value);
}

}  // namespace

std::vector<uint8_t> FontData::write(const FontDataLayout& f) {
    std::vector<uint8_t> out = {0, 0, 0};
    for (int metric : {f.above, f.baseline, f.below, f.spaceWidth, f.spacing}) {
        putByte(out, metric);
    }
    putWord(out, static_cast<int>(f.glyphs.size()));
    putWord(out, 0);
    for (const FontGlyph& g : f.glyphs) {
        putWord(out, g.code);
    }
    // Records are gathered apart because the offsets come before them in the output. An offset
    // counts from the first record, not from the start of the data: a first glyph with one piece
    // takes 2 + 6 bytes, so the second glyph's offset is 8.
    std::vector<uint8_t> records;
    for (const FontGlyph& g : f.glyphs) {
        putWord(out, static_cast<int>(records.size()));
        putByte(records, g.advance);
        putByte(records, static_cast<int>(g.pieces.size()));
        for (const FontPiece& p : g.pieces) {
            for (int v : {p.sx, p.sy, p.dx, p.dy, p.w, p.h}) {
                putByte(records, v);
            }
        }
    }
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

}  // namespace tools::respack
