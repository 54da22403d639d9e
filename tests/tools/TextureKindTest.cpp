// respack's texture kind: the header and pixel packing of each type, and the
// refusals (mipmaps on a non-power-of-two image, too many colours for a
// palette, PVRTC off the square, an unknown format).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Resource.h"
#include "kinds/TextureKind.h"

namespace {

using tools::respack::BuildError;
using tools::respack::TextureKind;

TextureKind::Image tkSolid(int w, int h, std::vector<uint8_t> rgba) {
    TextureKind::Image image{w, h, {}};
    for (int i = 0; i < w * h; ++i) {
        image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
    }
    return image;
}

TEST(TextureKind, Rgb565WithoutMipmapsIsPaddedToPowerOfTwo) {
    auto e = TextureKind::build(tkSolid(3, 2, {255, 0, 255, 255}), "rgb565", false, "t");
    EXPECT_EQ(e.elementType, 19);
    const std::vector<uint8_t> header = {0, 3, 0,    2,    0,    4,    0, 2,
                                         0, 1, 0x19, 0x07, 0x83, 0x63, 0, 2};
    EXPECT_EQ(std::vector<uint8_t>(e.body.begin(), e.body.begin() + 16), header);
    ASSERT_EQ(e.body.size(), 16u + 4 * 2 * 2);
    EXPECT_EQ(e.body[16], 0x1f);  // magenta 0xF81F, little-endian
    EXPECT_EQ(e.body[17], 0xf8);
    EXPECT_EQ(e.body[16 + 6], 0);  // the padding column
}

TEST(TextureKind, MipmappedChainsRunToOneByOne) {
    auto e = TextureKind::build(tkSolid(4, 2, {16, 32, 48, 64}), "rgba4444", true, "t");
    EXPECT_EQ(e.elementType, 18);
    EXPECT_EQ(e.body[9], 3);  // 4 x 2, 2 x 1, 1 x 1
    EXPECT_EQ(e.body.size(), 16u + 2 * (8 + 2 + 1));
    auto p = TextureKind::build(tkSolid(4, 4, {1, 2, 3, 255}), "palette4", true, "t");
    EXPECT_EQ(p.elementType, 20);
    EXPECT_EQ(p.body.size(), 16u + 16 * 4 + 8 + 2 + 1);
}

TEST(TextureKind, RefusesWhatTheFormatsCannotHold) {
    TextureKind::Image many{4, 5, {}};
    for (int i = 0; i < 20; ++i) {
        many.rgba.insert(many.rgba.end(), {uint8_t(i * 10), 0, 0, 255});
    }
    const struct {
        const char* name;
        TextureKind::Image image;
        const char* format;
        bool mipmap;
    } cases[] = {
        {"mipmapped non-power-of-two", tkSolid(6, 4, {0, 0, 0, 255}), "rgba8888", true},
        {"17 colours in palette4", many, "palette4", false},
        {"PVRTC not square", tkSolid(8, 16, {0, 0, 0, 255}), "pvrtc4", true},
        {"unknown format", tkSolid(2, 2, {0, 0, 0, 255}), "rgba5551", false},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(TextureKind::build(c.image, c.format, c.mipmap, c.name), BuildError) << c.name;
    }
    EXPECT_THROW(TextureKind::readPng({1, 2, 3}, "not a png"), BuildError);
}

}  // namespace

// A 2D image: an unmipmapped rgba8888 texture, or 0xAARRGGBB pixels with
// the image's size for the lcdui graphics.
TEST(TextureKind, ImagesAreTexturesOrPixelTables) {
    const auto texture = TextureKind::image2D(tkSolid(3, 2, {0x11, 0x22, 0x33, 0x80}), false, "t");
    EXPECT_EQ(texture.elementType, 18);
    const std::vector<uint8_t> header = {0, 3, 0,    2,    0,    4,    0, 2,
                                         0, 1, 0x19, 0x08, 0x14, 0x01, 0, 4};
    EXPECT_EQ(std::vector<uint8_t>(texture.body.begin(), texture.body.begin() + 16), header);
    // The padding column repeats the edge: a stretched image keeps its border.
    EXPECT_EQ(std::vector<uint8_t>(texture.body.begin() + 16 + 12, texture.body.begin() + 16 + 16),
              std::vector<uint8_t>({0x11, 0x22, 0x33, 0x80}));
    const auto pixels = TextureKind::image2D(tkSolid(3, 2, {0x11, 0x22, 0x33, 0x80}), true, "t");
    EXPECT_EQ(pixels.elementType, 4);
    EXPECT_EQ(pixels.header, std::vector<uint8_t>({0, 3, 0, 2}));
    ASSERT_EQ(pixels.body.size(), 6u * 4);
    EXPECT_EQ(std::vector<uint8_t>(pixels.body.begin(), pixels.body.begin() + 4),
              std::vector<uint8_t>({0x80, 0x11, 0x22, 0x33}));
}
