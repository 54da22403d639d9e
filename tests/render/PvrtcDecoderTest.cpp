// The PVRTC decoder against blocks whose pixels were worked out by hand from
// the format description (word order, colour widening, bilinear upscale with
// wrap-around, every modulation mode), and against properties on random data.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

#include "platform/PvrtcDecoder.h"

namespace {

using platform::PvrtcDecoder;
using Rgba = std::array<int, 4>;

// Colour words: B in the high half, A (with the mode bit 0) in the low half.
uint32_t opaqueB(int r5, int g5, int b5) {
    return 0x8000u | uint32_t(r5) << 10 | uint32_t(g5) << 5 | uint32_t(b5);
}
uint32_t opaqueA(int r5, int g5, int b4) {
    return 0x8000u | uint32_t(r5) << 10 | uint32_t(g5) << 5 | uint32_t(b4) << 1;
}
uint32_t translucentB(int a3, int r4, int g4, int b4) {
    return uint32_t(a3) << 12 | uint32_t(r4) << 8 | uint32_t(g4) << 4 | uint32_t(b4);
}
uint32_t translucentA(int a3, int r4, int g4, int b3) {
    return uint32_t(a3) << 12 | uint32_t(r4) << 8 | uint32_t(g4) << 4 | uint32_t(b3) << 1;
}
uint64_t pvrtcWord(uint32_t a, uint32_t b, uint32_t modulation, bool mode = false) {
    uint64_t colours = uint64_t(b) << 16 | a | (mode ? 1u : 0u);
    return colours << 32 | modulation;
}

// A level of blocksWide x blocksHigh words, each placed at its Morton index.
std::vector<uint8_t> pvrtcLevel(int blocksWide, int blocksHigh,
                                const std::function<uint64_t(int, int)>& wordAt) {
    std::vector<uint8_t> data(size_t(blocksWide) * blocksHigh * 8);
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx) {
            uint64_t word = wordAt(bx, by);
            size_t at = size_t(PvrtcDecoder::wordIndex(bx, by, blocksWide, blocksHigh)) * 8;
            for (int k = 0; k < 8; ++k) {
                data[at + k] = uint8_t(word >> (8 * k));
            }
        }
    }
    return data;
}

struct PvrtcImage {
    int width = 0;
    std::vector<uint8_t> rgba;
    Rgba at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

PvrtcImage decodePvrtc(const std::vector<uint8_t>& data, int width, int height, int bpp) {
    PvrtcImage image{width, std::vector<uint8_t>(size_t(width) * height * 4, 0xCD)};
    EXPECT_TRUE(
        PvrtcDecoder::decode(data.data(), data.size(), width, height, bpp, image.rgba.data()));
    return image;
}

int widen5(int c5) {
    return (c5 << 3) | (c5 >> 2);
}

TEST(PvrtcDecoder, SizesAndWordOrderFollowTheFormat) {
    EXPECT_EQ(PvrtcDecoder::levelBytes(64, 64, 4), 2048);
    EXPECT_EQ(PvrtcDecoder::levelBytes(4, 4, 4), 32);  // held as 8 x 8
    EXPECT_EQ(PvrtcDecoder::levelBytes(1, 1, 2), 32);  // held as 16 x 8
    EXPECT_EQ(PvrtcDecoder::levelBytes(64, 8, 2), 128);
    EXPECT_EQ(PvrtcDecoder::levelBytes(0, 8, 4), -1);
    EXPECT_EQ(PvrtcDecoder::levelBytes(8, 8, 3), -1);
    // The format description's own example: word (13, 2) of a 16 x 4 grid is 54.
    EXPECT_EQ(PvrtcDecoder::wordIndex(13, 2, 16, 4), 54u);
    // Square grids interleave fully, y in the lowest bit.
    EXPECT_EQ(PvrtcDecoder::wordIndex(0, 1, 4, 4), 1u);
    EXPECT_EQ(PvrtcDecoder::wordIndex(1, 0, 4, 4), 2u);
    EXPECT_EQ(PvrtcDecoder::wordIndex(3, 2, 4, 4), 0b1110u);
    // A tall grid puts y's spare bits on top.
    EXPECT_EQ(PvrtcDecoder::wordIndex(1, 5, 2, 8), 0b1011u);
}

TEST(PvrtcDecoder, RefusesWhatItCannotDecode) {
    std::vector<uint8_t> data(4096);
    std::vector<uint8_t> out(64 * 64 * 4);
    EXPECT_FALSE(PvrtcDecoder::decode(data.data(), data.size(), 12, 8, 4, out.data()));
    EXPECT_FALSE(PvrtcDecoder::decode(data.data(), data.size(), 8, 0, 4, out.data()));
    EXPECT_FALSE(PvrtcDecoder::decode(data.data(), 31, 4, 4, 4, out.data()));
    EXPECT_FALSE(PvrtcDecoder::decode(data.data(), data.size(), 8, 8, 8, out.data()));
    EXPECT_FALSE(PvrtcDecoder::decode(nullptr, 0, 8, 8, 4, out.data()));
}

TEST(PvrtcDecoder, FlatBlocksShowTheirColourAtTheirCentres) {
    // 16 x 8 pixels, 4 x 2 blocks, each flat (A = B) in a colour of its own.
    // Blue 5-bit values that A's four bits hold: 0, 17 (from 8) and 31 (15).
    struct Flat {
        int r5, g5, b4;
    };
    const Flat flats[2][4] = {{{31, 0, 0}, {0, 31, 0}, {0, 0, 15}, {10, 20, 8}},
                              {{31, 31, 15}, {1, 2, 0}, {16, 8, 8}, {5, 25, 15}}};
    auto data = pvrtcLevel(4, 2, [&](int bx, int by) {
        const Flat& f = flats[by][bx];
        int b5 = (f.b4 << 1) | (f.b4 >> 3);
        return pvrtcWord(opaqueA(f.r5, f.g5, f.b4), opaqueB(f.r5, f.g5, b5), 0x5A5AA5A5);
    });
    auto image = decodePvrtc(data, 16, 8, 4);
    for (int by = 0; by < 2; ++by) {
        for (int bx = 0; bx < 4; ++bx) {
            const Flat& f = flats[by][bx];
            Rgba expected{widen5(f.r5), widen5(f.g5), widen5((f.b4 << 1) | (f.b4 >> 3)), 255};
            EXPECT_EQ(image.at(bx * 4 + 2, by * 4 + 2), expected) << bx << "," << by;
        }
    }
}

TEST(PvrtcDecoder, PixelsBetweenBlockCentresMixBilinearlyAcrossTheWrappedEdge) {
    // 8 x 8, 2 x 2 flat blocks: red only in block (0, 0), black elsewhere.
    auto data = pvrtcLevel(2, 2, [](int bx, int by) {
        bool red = bx == 0 && by == 0;
        return pvrtcWord(opaqueA(red ? 31 : 0, 0, 0), opaqueB(red ? 31 : 0, 0, 0), 0);
    });
    auto image = decodePvrtc(data, 8, 8, 4);
    // Worked out: red channel C = 31 x (sum of the red block's weights), out of
    // 16; 8 bits = C / 2 + C / 64.
    const struct {
        int x, y, red;
    } cases[] = {
        {2, 2, 255},  // the red block's centre: weight 16, C = 496
        {4, 2, 127},  // halfway to block (1, 0): weight 8, C = 248
        {0, 2, 127},  // halfway the other way, to block (1, 0) across the edge
        {7, 2, 63},   // a quarter of the way from block (1, 0) on: weight 4, C = 124
        {1, 2, 191},  // across the edge, a quarter short: weight 12, C = 372
        {3, 3, 143},  // x and y a quarter off: weight 3 x 3 = 9, C = 279: 139 + 4
        {6, 6, 0},    // the centre of block (1, 1)
        {0, 0, 63},   // the corner: weight 2 x 2 = 4 through both edges, C = 124
    };
    for (const auto& c : cases) {
        EXPECT_EQ(image.at(c.x, c.y), (Rgba{c.red, 0, 0, 255})) << c.x << "," << c.y;
    }
}

TEST(PvrtcDecoder, EveryModulationValueWeighsColourB) {
    // A black, B white everywhere; pixel (x, y) of each 4 x 4 block gets
    // modulation value x (rows alike).
    uint32_t modulation = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            modulation |= uint32_t(x) << (2 * (y * 4 + x));
        }
    }
    const struct {
        bool punchThrough;
        Rgba expected[4];
    } modes[] = {
        // Weights 0, 3, 5, 8 of 8: 255 x 3 / 8 = 95, 255 x 5 / 8 = 159.
        {false, {{0, 0, 0, 255}, {95, 95, 95, 255}, {159, 159, 159, 255}, {255, 255, 255, 255}}},
        // Weights 0, 4, 4 (alpha punched to 0), 8.
        {true, {{0, 0, 0, 255}, {127, 127, 127, 255}, {127, 127, 127, 0}, {255, 255, 255, 255}}},
    };
    for (const auto& mode : modes) {
        auto data = pvrtcLevel(2, 2, [&](int, int) {
            return pvrtcWord(opaqueA(0, 0, 0), opaqueB(31, 31, 31), modulation, mode.punchThrough);
        });
        auto image = decodePvrtc(data, 8, 8, 4);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(image.at(x, y), mode.expected[x % 4])
                    << x << "," << y << " punch-through " << mode.punchThrough;
            }
        }
    }
}

TEST(PvrtcDecoder, TranslucentColoursWidenTheirChannels) {
    // A: alpha 5 -> 4 bits 1010 -> 170; red 9 -> 10011 -> 156; green 0; blue
    // 3 bits 101 -> 10110 -> 181. B: alpha 7 -> 238; red 15 -> 255; green 1 ->
    // 00010 -> 16; blue 8 -> 10001 -> 140.
    const struct {
        uint32_t modulation;
        Rgba expected;
    } cases[] = {{0x00000000, {156, 0, 181, 170}}, {0xFFFFFFFF, {255, 16, 140, 238}}};
    for (const auto& c : cases) {
        auto data = pvrtcLevel(2, 2, [&](int, int) {
            return pvrtcWord(translucentA(5, 9, 0, 5), translucentB(7, 15, 1, 8), c.modulation);
        });
        auto image = decodePvrtc(data, 8, 8, 4);
        EXPECT_EQ(image.at(3, 5), c.expected);
        EXPECT_EQ(image.at(0, 0), c.expected);
    }
}

TEST(PvrtcDecoder, TwoBitsPerPixelDirectModeTakesAOrBPerBit) {
    // 16 x 8, 2 x 2 blocks of 8 x 4; bit y * 8 + x picks B.
    const uint32_t modulation = 0xA5C3F00Fu;
    auto data = pvrtcLevel(2, 2, [&](int, int) {
        return pvrtcWord(opaqueA(0, 0, 0), opaqueB(31, 31, 31), modulation);
    });
    auto image = decodePvrtc(data, 16, 8, 2);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            int v = ((modulation >> ((y % 4) * 8 + x % 8)) & 1) ? 255 : 0;
            EXPECT_EQ(image.at(x, y), (Rgba{v, v, v, 255})) << x << "," << y;
        }
    }
}

TEST(PvrtcDecoder, TwoBitsPerPixelInterpolatedModeFillsTheCheckerboard) {
    // Every stored value 3 (weight 8) but pixel (2, 0)'s, which is 2 (weight
    // 4, punched through); pixel (0, 0) has one bit (bit 1), and so has (4, 2)
    // (bit 21) when bit 0 is set; bit 20 then picks vertical neighbours.
    uint32_t allThree = 0xFFFFFFFEu;  // bit 0 is the flag
    uint32_t base = (allThree & ~(3u << 2)) | (2u << 2);
    const struct {
        const char* what;
        uint32_t flags;
        int x, y;
        Rgba expected;
    } cases[] = {
        {"stored 2 punches through", 0, 2, 0, {127, 127, 127, 0}},
        {"stored single bit", 0, 0, 0, {255, 255, 255, 255}},
        // (0,0) 8, (2,0) 4, (1,3) of the block above 8, (1,1) 8: (28 + 2) / 4 = 7.
        {"four neighbours", 0, 1, 0, {223, 223, 223, 255}},
        {"four neighbours, plain", 0, 1, 2, {255, 255, 255, 255}},
        // (2,0) 4 and (2,2) 8: (12 + 1) / 2 = 6.
        {"vertical pair", 1u | 1u << 20, 2, 1, {191, 191, 191, 255}},
        {"vertical pair, plain", 1u | 1u << 20, 1, 0, {255, 255, 255, 255}},
        // (0,0) 8 and (2,0) 4.
        {"horizontal pair", 1u, 1, 0, {191, 191, 191, 255}},
        {"horizontal pair, plain", 1u, 2, 1, {255, 255, 255, 255}},
        {"(4, 2) single bit clear", 1u, 4, 2, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        uint32_t modulation = (base & ~(1u | 1u << 20 | 1u << 21)) | c.flags;
        if (!(c.flags & 1)) {
            modulation |= 3u << 20;  // (4, 2) is a plain stored 3 in this layout
        }
        auto data = pvrtcLevel(2, 2, [&](int, int) {
            return pvrtcWord(opaqueA(0, 0, 0), opaqueB(31, 31, 31), modulation, true);
        });
        auto image = decodePvrtc(data, 16, 8, 2);
        EXPECT_EQ(image.at(c.x, c.y), c.expected) << c.what;
        EXPECT_EQ(image.at(c.x + 8, c.y + 4), c.expected) << c.what << " in another block";
    }
}

TEST(PvrtcDecoder, SmallLevelsAreTheCornerOfTheMinimumArea) {
    auto data = pvrtcLevel(2, 2, [](int bx, int by) {
        return pvrtcWord(opaqueA(bx * 31, by * 31, 0), opaqueB(bx * 31, by * 31, 0), 0);
    });
    auto whole = decodePvrtc(data, 8, 8, 4);
    for (auto [w, h] : {std::pair{4, 4}, std::pair{2, 1}, std::pair{1, 1}, std::pair{4, 8}}) {
        auto small = decodePvrtc(data, w, h, 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(small.at(x, y), whole.at(x, y))
                    << w << "x" << h << " at " << x << "," << y;
            }
        }
    }
}

class PvrtcDecoderRandom : public testing::TestWithParam<int> {
  protected:
    std::mt19937 random{20261212u + unsigned(GetParam())};
    int bpp() const { return GetParam(); }
};

TEST_P(PvrtcDecoderRandom, EqualColoursAAndBGiveThatColourEverywhere) {
    const int width = 32, height = 16, blockWidth = bpp() == 4 ? 4 : 8;
    for (int trial = 0; trial < 20; ++trial) {
        int r = int(random() % 32), g = int(random() % 32), b4 = int(random() % 16);
        uint32_t a = opaqueA(r, g, b4);
        uint32_t b = opaqueB(r, g, (b4 << 1) | (b4 >> 3));
        Rgba expected{widen5(r), widen5(g), widen5((b4 << 1) | (b4 >> 3)), 255};
        if (trial % 2) {
            // Translucent: A's three blue bits equal B's four only at 0 and 7.
            int alpha = int(random() % 8), r4 = int(random() % 16), g4 = int(random() % 16);
            int blue = trial % 4 == 1 ? 0 : 7;
            a = translucentA(alpha, r4, g4, blue);
            b = translucentB(alpha, r4, g4, blue == 0 ? 0 : 15);
            expected = {widen5((r4 << 1) | (r4 >> 3)), widen5((g4 << 1) | (g4 >> 3)),
                        blue == 0 ? 0 : 255, (alpha << 1) * 17};
        }
        auto data = pvrtcLevel(width / blockWidth, height / 4,
                               [&](int, int) { return pvrtcWord(a, b, uint32_t(random())); });
        auto image = decodePvrtc(data, width, height, bpp());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(image.at(x, y), expected) << trial << " at " << x << "," << y;
            }
        }
    }
}

TEST_P(PvrtcDecoderRandom, MovingTheGridByOneBlockMovesThePicture) {
    const int width = 32, height = 16, blockWidth = bpp() == 4 ? 4 : 8;
    const int blocksWide = width / blockWidth, blocksHigh = height / 4;
    std::vector<uint64_t> words(size_t(blocksWide) * blocksHigh);
    for (auto& w : words) {
        w = uint64_t(random()) << 32 | random();
    }
    auto original = pvrtcLevel(blocksWide, blocksHigh,
                               [&](int bx, int by) { return words[size_t(by) * blocksWide + bx]; });
    auto moved = pvrtcLevel(blocksWide, blocksHigh, [&](int bx, int by) {
        int from = (bx + blocksWide - 1) % blocksWide;
        return words[size_t(by) * blocksWide + from];
    });
    auto a = decodePvrtc(original, width, height, bpp());
    auto b = decodePvrtc(moved, width, height, bpp());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(b.at((x + blockWidth) % width, y), a.at(x, y)) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PvrtcRates, PvrtcDecoderRandom, testing::Values(4, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "bpp";
                         });

}  // namespace
