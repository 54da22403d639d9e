// Image blits and pixel transfer: the eight region transforms, clipping,
// anchors, keyed and blended modes, ARGB arrays in and out, copyArea.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LcduiSurface.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"

namespace {

using javax::microedition::lcdui::Graphics;
using javax::microedition::lcdui::Image;
using vxtest::LcduiSurface;
using Picture = std::vector<std::string>;

// A 3 x 2 image whose pixels are told apart by their red byte:
//   a b c
//   d e f
JavaPtr<Image> lettersImage() {
    JavaPtr<Image> img = Image::createImage(3, 2);
    for (int i = 0; i < 6; ++i) {
        img->pixels[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
    }
    return img;
}

// The surface with each letter pixel shown as its letter.
Picture letters(const LcduiSurface& s) {
    Picture rows = s.picture();
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            uint32_t red = s.at(x, y) & 0xFFu;
            if (s.at(x, y) != LcduiSurface::BACKGROUND && red >= 1 && red <= 6) {
                rows[y][x] = static_cast<char>('a' + red - 1);
            }
        }
    }
    return rows;
}

struct TransformCase {
    int transform;
    Picture drawn;  // the block drawn at (1, 1) on a 5 x 5 surface
};

const TransformCase TRANSFORMS[] = {
    {Graphics::TRANS_NONE, {".....", ".abc.", ".def.", ".....", "....."}},
    {Graphics::TRANS_MIRROR_ROT180, {".....", ".def.", ".abc.", ".....", "....."}},
    {Graphics::TRANS_MIRROR, {".....", ".cba.", ".fed.", ".....", "....."}},
    {Graphics::TRANS_ROT180, {".....", ".fed.", ".cba.", ".....", "....."}},
    {Graphics::TRANS_MIRROR_ROT270, {".....", ".ad..", ".be..", ".cf..", "....."}},
    // Source row 0 runs down the rightmost column; (0, 0) lands top right.
    {Graphics::TRANS_ROT90, {".....", ".da..", ".eb..", ".fc..", "....."}},
    {Graphics::TRANS_ROT270, {".....", ".cf..", ".be..", ".ad..", "....."}},
    {Graphics::TRANS_MIRROR_ROT90, {".....", ".fc..", ".eb..", ".da..", "....."}},
};

TEST(Blit, RegionUnderEachTransform) {
    JavaPtr<Image> img = lettersImage();
    for (const TransformCase& c : TRANSFORMS) {
        LcduiSurface s(5, 5);
        s.g->drawRegion(img, 0, 0, 3, 2, c.transform, 1, 1, Graphics::TOP | Graphics::LEFT);
        EXPECT_EQ(letters(s), c.drawn) << "transform " << c.transform;
    }
}

// A clip cutting the drawn block on any side leaves exactly the pixels of the
// unclipped drawing that lie inside it: the source is cut to match.
TEST(Blit, ClippedRegionsAreTheUnclippedDrawingCutToTheClip) {
    JavaPtr<Image> img = lettersImage();
    const int clips[][4] = {{2, 2, 5, 5}, {0, 0, 3, 3}, {2, 0, 1, 5}, {0, 2, 5, 1}};
    for (const TransformCase& c : TRANSFORMS) {
        for (const auto& clip : clips) {
            LcduiSurface s(5, 5);
            s.g->setClip(clip[0], clip[1], clip[2], clip[3]);
            s.g->drawRegion(img, 0, 0, 3, 2, c.transform, 1, 1, 0);
            Picture expected = c.drawn;
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 5; ++x) {
                    bool inside = x >= clip[0] && x < clip[0] + clip[2] && y >= clip[1] &&
                                  y < clip[1] + clip[3];
                    if (!inside) {
                        expected[y][x] = '.';
                    }
                }
            }
            EXPECT_EQ(letters(s), expected) << "transform " << c.transform << " clip " << clip[0]
                                            << "," << clip[1] << "," << clip[2] << "," << clip[3];
        }
    }
}

TEST(Blit, PartOfAnImageTakesItsPixelsFromTheRegion) {
    JavaPtr<Image> img = lettersImage();
    LcduiSurface s(5, 5);
    s.g->drawRegion(img, 1, 0, 2, 2, Graphics::TRANS_NONE, 0, 0, 0);
    s.g->drawImage(img, -1, 3, 0);  // partly left of the clip
    EXPECT_EQ(letters(s), (Picture{"bc...", "ef...", ".....", "bc...", "ef..."}));
}

TEST(Blit, AnchorsPlaceTheImageCorner) {
    JavaPtr<Image> img = Image::createImage(20, 10);
    struct Case {
        int anchor, left, top;
    };
    const Case cases[] = {
        {Graphics::HCENTER | Graphics::VCENTER, 90, 95},
        {Graphics::RIGHT | Graphics::HCENTER, 80, 100},   // RIGHT wins
        {Graphics::BOTTOM | Graphics::VCENTER, 100, 90},  // BOTTOM wins
        {Graphics::TOP | Graphics::LEFT, 100, 100},
        {0, 100, 100},
    };
    for (const Case& c : cases) {
        LcduiSurface s(200, 200);
        for (uint32_t& p : s.pixels) {
            p = 0xFFFFFFFFu;
        }
        s.g->drawImage(img, 100, 100, c.anchor);
        EXPECT_EQ(s.at(c.left, c.top), 0xFF000000u) << c.anchor;
        EXPECT_EQ(s.at(c.left + 19, c.top + 9), 0xFF000000u) << c.anchor;
        EXPECT_EQ(s.at(c.left - 1, c.top), 0xFFFFFFFFu) << c.anchor;
        EXPECT_EQ(s.at(c.left, c.top - 1), 0xFFFFFFFFu) << c.anchor;
        EXPECT_EQ(s.at(c.left + 20, c.top + 9), 0xFFFFFFFFu) << c.anchor;
    }
}

TEST(Blit, KeyedAndBlendedImages) {
    JavaPtr<Image> img = Image::createImage(3, 1);
    img->pixels[0] = 0x00FFFFFFu;  // alpha 0
    img->pixels[1] = 0x800000FFu;  // alpha 0x80, red 255
    img->pixels[2] = 0xFF00FF00u;  // opaque green
    LcduiSurface s(3, 1);
    s.pixels = {0xFF0000C8u, 0x12000000u, 0xFF000000u};

    // Copy mode moves alpha bytes as they are.
    LcduiSurface copy(3, 1);
    copy.g->drawImage(img, 0, 0, 0);
    EXPECT_EQ(copy.pixels, (std::vector<uint32_t>{0x00FFFFFFu, 0x800000FFu, 0xFF00FF00u}));

    img->blended = true;
    s.g->drawImage(img, 0, 0, 0);
    // Alpha 0 leaves the pixel; 0x80 over red 0 gives (129 x 255) >> 8 = 128,
    // keeping the destination's alpha 0x12; 255 copies.
    EXPECT_EQ(s.pixels, (std::vector<uint32_t>{0xFF0000C8u, 0x12000080u, 0xFF00FF00u}));

    img->keyed = true;  // wins over blended
    LcduiSurface k(3, 1);
    k.g->drawImage(img, 0, 0, 0);
    EXPECT_EQ(k.pixels, (std::vector<uint32_t>{0xFF000000u, 0x800000FFu, 0xFF00FF00u}));
}

TEST(Blit, DrawRgbConvertsAndBlends) {
    JavaPtr<JArray<int32_t>> rgb(new JArray<int32_t>(4));
    (*rgb)[0] = 0x00FF0000;                         // red, alpha 0
    (*rgb)[1] = static_cast<int32_t>(0x80FF0000u);  // red, alpha 0x80
    (*rgb)[2] = static_cast<int32_t>(0x80000000u);  // black, alpha 0x80
    (*rgb)[3] = static_cast<int32_t>(0xFF123456u);

    LcduiSurface opaque(4, 1);
    opaque.g->drawRGB(rgb, 0, 4, 0, 0, 4, 1, false);
    EXPECT_EQ(opaque.at(0, 0), 0xFF0000FFu);  // 0x00FF0000 becomes opaque red
    EXPECT_EQ(opaque.at(3, 0), 0xFF563412u);

    LcduiSurface blended(4, 1);
    blended.pixels = {0xFF00FF00u, 0x00000000u, 0xFF0000C8u, 0x00000000u};
    blended.g->drawRGB(rgb, 0, 4, 0, 0, 4, 1, true);
    // Alpha 0 leaves; 0x80 over 0 gives red 128, the alpha byte stays; a
    // darkening blend rounds toward minus infinity: 200 - 101 = 99.
    EXPECT_EQ(blended.pixels,
              (std::vector<uint32_t>{0xFF00FF00u, 0x00000080u, 0xFF000063u, 0xFF563412u}));
}

TEST(Blit, DrawRgbIsTranslatedAndClippedWithItsOffset) {
    // A 3 x 3 array drawn at (-1, -1) on a 3 x 3 surface: the offset follows
    // the cut, so element (1, 1) lands at (0, 0).
    JavaPtr<JArray<int32_t>> rgb(new JArray<int32_t>(9));
    for (int i = 0; i < 9; ++i) {
        (*rgb)[i] = i + 1;
    }
    LcduiSurface s(3, 3);
    s.g->translate(-2, 0);
    s.g->drawRGB(rgb, 0, 3, 1, -1, 3, 3, false);
    EXPECT_EQ(s.at(0, 0), 0xFF000000u | 5u << 16);
    EXPECT_EQ(s.at(1, 1), 0xFF000000u | 9u << 16);
    EXPECT_EQ(s.at(2, 0), LcduiSurface::BACKGROUND);
}

TEST(Blit, GetRgbReadsArgbWithTheStoredAlpha) {
    LcduiSurface s(2, 2);
    s.set(1, 0, 0xFF563412u);
    s.set(0, 1, 0x7F0000FFu);
    JavaPtr<JArray<int32_t>> out(new JArray<int32_t>(6));
    s.g->translate(5, 5);  // no effect: surface coordinates
    s.g->getRGB(out, 1, 3, 0, 0, 2, 2);
    EXPECT_EQ((*out)[0], 0);
    EXPECT_EQ(static_cast<uint32_t>((*out)[1]), 0xFF000000u);
    EXPECT_EQ(static_cast<uint32_t>((*out)[2]), 0xFF123456u);
    EXPECT_EQ(static_cast<uint32_t>((*out)[4]), 0x7FFF0000u);
}

TEST(Blit, CopyAreaReadsEverythingBeforeWriting) {
    LcduiSurface s(6, 1);
    for (int x = 0; x < 6; ++x) {
        s.set(x, 0, 0x12000000u | static_cast<uint32_t>(x + 1));
    }
    s.g->copyArea(0, 0, 4, 1, 1, 0, Graphics::TOP | Graphics::LEFT);
    // The pixels as they were before the call, written opaque.
    EXPECT_EQ(s.pixels, (std::vector<uint32_t>{0x12000001u, 0xFF000001u, 0xFF000002u, 0xFF000003u,
                                               0xFF000004u, 0x12000006u}));
}

TEST(Blit, AnImageDrawnIntoItsOwnGraphicsOverlapsSafely) {
    JavaPtr<Image> img = Image::createImage(4, 1);
    for (int i = 0; i < 4; ++i) {
        img->pixels[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
    }
    img->getGraphics()->drawImage(img, 1, 0, 0);
    EXPECT_EQ(std::vector<uint32_t>(img->pixels, img->pixels + 4),
              (std::vector<uint32_t>{0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000003u}));
}

}  // namespace
