// tools::respack::FontKind: bitmap fonts rasterised with FreeType. Both
// resources of a font read the same description ("file"): "font-data" is the
// byte array of the font (metrics, sorted character codes, glyph records of
// one piece each), "font-glyphs" the glyph image (the font colour with the
// glyph's coverage as alpha), a 2D image as TextureKind writes "image"
// entries: a texture, or 0xAARRGGBB pixels in a bundle for the lcdui
// graphics. Description:
// {"ttf": path (absolute, or relative to the manifest), "pixelSize": n,
// "colour": "0xAARRGGBB", "characters": "...", "spacing": n (optional, 0),
// "outline": n (optional, 0 to 3, 0)}. An outline draws each glyph over a
// black rim n pixels wide (the piece grows by n on every side, the advance
// stays), so that text reads over any scene behind it.
// Space, 147 and newline have no glyph (the space width is the space's
// advance). Refused: more than 255 glyphs, font data over 32767 bytes, a
// glyph image beyond 256 x 256 pixels (piece sources are bytes), metrics
// outside a signed byte.
#pragma once

#include <cstdint>
#include <vector>

#include "kinds/Kind.h"

namespace tools::respack {

struct RasterFont {
    std::vector<uint8_t> data;
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};

class FontKind : public Kind {
  public:
    static constexpr int MAX_GLYPHS = 255;
    static constexpr int MAX_DATA_BYTES = 32767;
    static constexpr int MAX_IMAGE_SIDE = 256;
    // The widest dark rim "outline" may ask for around each glyph (pixels).
    static constexpr int MAX_OUTLINE = 3;

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    // Rasterises a font description; BuildError names what is refused.
    static RasterFont rasterise(const nlohmann::json& description, const SourceContext& source,
                                const std::string& who);
};

}  // namespace tools::respack
