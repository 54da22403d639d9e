/*
 * Encodes an image in two passes over 8-byte block words. The first fits two end colours to each 4
 * x 4 block and stores them in the upper four bytes; the second picks a 2-bit blend weight per
 * pixel and stores it in the lower four. Between them the decoder upscales the colours, which
 * mixes neighbouring blocks, so every block's colours must be in place before any weight is
 * chosen. Both passes locate a block through the decoder's wordIndex, which keeps the word order
 * the same on both sides.
 */
#include "PvrtcEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Resource.h"
#include "platform/PvrtcDecoder.h"

namespace tools::respack {

namespace {

using platform::PvrtcDecoder;
using Vec4 = std::array<float, 4>;

bool isPowerOfTwo(int v) {
    // Without the first test 0 would pass, as 0 & -1 is 0.
    return v > 0 && (v & (v - 1)) == 0;
}

int quantize(float v, int bits) {
    // For 5 bits, 128 becomes 128 * 31 / 255 = 15.56, rounded to 16.
    int top = (1 << bits) - 1;
    return std::clamp(int(std::lround(v * float(top) / 255.0f)), 0, top);
}

// The ends of a block's colour range: the pixels projected on their main
// axis (power iteration on the covariance), the extreme projections taken
// back to colours.
void colourRange(const std::array<Vec4, 16>& pixels, Vec4& low, Vec4& high) {
    // Alpha counts as a fourth channel like the others, so a change in opacity also steers the
    // axis.
    Vec4 mean{};
    for (const Vec4& p : pixels) {
        for (int c = 0; c < 4; ++c) {
            mean[c] += p[c] / 16.0f;
        }
    }
    float cov[4][4] = {};
    for (const Vec4& p : pixels) {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                cov[i][j] += (p[i] - mean[i]) * (p[j] - mean[j]);
            }
        }
    }
    Vec4 axis{1, 1, 1, 1};
    for (int iteration = 0; iteration < 8; ++iteration) {
        Vec4 next{};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                next[i] += cov[i][j] * axis[j];
            }
        }
        float length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] +
                                 next[3] * next[3]);
        if (length < 1e-6f) {
            break;  // a flat block: both ends are its mean
        }
        for (int c = 0; c < 4; ++c) {
            axis[c] = next[c] / length;
        }
    }
    // Projections are measured from the mean, so 0 lies between the ends. With half the pixels at
    // opaque grey 100 and half at 200, the mean is 150, the projections are about -86.6 and 86.6,
    // and the ends come back as 100 and 200.
    float lowest = 0, highest = 0;
    for (const Vec4& p : pixels) {
        float t = 0;
        for (int c = 0; c < 4; ++c) {
            t += (p[c] - mean[c]) * axis[c];
        }
        lowest = std::min(lowest, t);
        highest = std::max(highest, t);
    }
    for (int c = 0; c < 4; ++c) {
        // A point on the axis can leave the byte range in one channel even when every pixel is
        // inside it.
        low[c] = std::clamp(mean[c] + lowest * axis[c], 0.0f, 255.0f);
        high[c] = std::clamp(mean[c] + highest * axis[c], 0.0f, 255.0f);
    }
}

// Colour A (low half of the colour word, mode bit 0 left clear) and colour B
// (high half) in the opaque or the translucent layout.
uint32_t packA(const Vec4& c, bool opaque) {
    if (opaque) {
        // Bit 15 marks the opaque layout. Blue has 4 bits here and is shifted by one to keep bit 0
        // clear, so white packs to 0xFFFE, against 0xFFFF in packB.
        return 0x8000u | uint32_t(quantize(c[0], 5)) << 10 | uint32_t(quantize(c[1], 5)) << 5 |
               uint32_t(quantize(c[2], 4)) << 1;
    }
    // Bit 15 stays clear and three bits of alpha follow: an alpha of 128 rounds to 4 and adds
    // 0x4000.
    return uint32_t(quantize(c[3], 3)) << 12 | uint32_t(quantize(c[0], 4)) << 8 |
           uint32_t(quantize(c[1], 4)) << 4 | uint32_t(quantize(c[2], 3)) << 1;
}

uint32_t packB(const Vec4& c, bool opaque) {
    if (opaque) {
        return 0x8000u | uint32_t(quantize(c[0], 5)) << 10 | uint32_t(quantize(c[1], 5)) << 5 |
               uint32_t(quantize(c[2], 5));
    }
    return uint32_t(quantize(c[3], 3)) << 12 | uint32_t(quantize(c[0], 4)) << 8 |
           uint32_t(quantize(c[1], 4)) << 4 | uint32_t(quantize(c[2], 4));
}

void putLittle32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        p[k] = uint8_t(v >> (8 * k));
    }
}

}  // namespace

std::vector<uint8_t> PvrtcEncoder::encode4bpp(const uint8_t* rgba, int width, int height) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        throw BuildError("PVRTC needs power-of-two sides, not " + std::to_string(width) + " x " +
                         std::to_string(height));
    }
    const int paddedWidth = PvrtcDecoder::paddedWidth(width, 4);
    const int paddedHeight = PvrtcDecoder::paddedHeight(height);
    const int blocksWide = paddedWidth / 4;
    const int blocksHigh = paddedHeight / 4;
    // Coordinates wrap round, which fills the padded area of a small level: in a 2 x 2 image, x =
    // 5 reads column 1.
    auto source = [&](int x, int y) { return rgba + (size_t(y % height) * width + x % width) * 4; };

    // The zero fill is needed because the weights are OR-ed in later.
    std::vector<uint8_t> level(size_t(PvrtcDecoder::levelBytes(width, height, 4)), 0);
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx) {
            std::array<Vec4, 16> pixels;
            bool opaque = true;
            for (int i = 0; i < 16; ++i) {
                const uint8_t* p = source(bx * 4 + (i & 3), by * 4 + (i >> 2));
                pixels[i] = {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
                // A single pixel below 255 moves the whole block, both colours, to the translucent
                // layout.
                opaque = opaque && p[3] == 255;
            }
            Vec4 low, high;
            colourRange(pixels, low, high);
            uint32_t colours = packB(high, opaque) << 16 | packA(low, opaque);
            uint8_t* word =
                &level[size_t(PvrtcDecoder::wordIndex(bx, by, blocksWide, blocksHigh)) * 8];
            putLittle32(word + 4, colours);
        }
    }

    // Modulation against the decoder's own upscaled colours.
    std::vector<uint8_t> imageA(size_t(paddedWidth) * paddedHeight * 4);
    std::vector<uint8_t> imageB(imageA.size());
    PvrtcDecoder::upscale(level.data(), level.size(), width, height, 4, imageA.data(),
                          imageB.data());
    static constexpr int WEIGHTS[4] = {0, 3, 5, 8};
    for (int y = 0; y < paddedHeight; ++y) {
        for (int x = 0; x < paddedWidth; ++x) {
            const uint8_t* want = source(x, y);
            const uint8_t* a = &imageA[(size_t(y) * paddedWidth + x) * 4];
            const uint8_t* b = &imageB[(size_t(y) * paddedWidth + x) * 4];
            int best = 0;
            // -1 means no candidate yet. The strict comparison keeps the lowest index on a tie, so
            // where A and B are equal the weight index is 0.
            long bestError = -1;
            for (int v = 0; v < 4; ++v) {
                long error = 0;
                for (int c = 0; c < 4; ++c) {
                    long d = PvrtcDecoder::blend(a[c], b[c], WEIGHTS[v]) - want[c];
                    error += d * d;
                }
                if (bestError < 0 || error < bestError) {
                    best = v;
                    bestError = error;
                }
            }
            uint8_t* word =
                &level[size_t(PvrtcDecoder::wordIndex(x / 4, y / 4, blocksWide, blocksHigh)) * 8];
            // Two bits per pixel, row by row: pixel (6, 5) is column 2, row 1 of its block, so bit
            // 12, which is byte 1 shifted by 4. The offset is even, so a pair never crosses a
            // byte.
            int bit = 2 * ((y % 4) * 4 + x % 4);
            word[bit / 8] |= uint8_t(best << (bit % 8));
        }
    }
    return level;
}

}  // namespace tools::respack
