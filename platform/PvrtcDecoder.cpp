#include "platform/PvrtcDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// One colour of a word, widened to 5 bits per colour channel and 4 bits of
// alpha (the precision the bilinear upscale works in).
struct Colour {
    int r, g, b, a;
};

int replicate4(int c) {
    return (c << 1) | (c >> 3);
}

int replicate3(int c) {
    return (c << 2) | (c >> 1);
}

// Colour A: the low half of the colour word. Opaque: 1 RRRRR GGGGG BBBB M;
// translucent: 0 AAA RRRR GGGG BBB M. Alpha's 3 bits widen with a zero.
Colour colourA(uint32_t colours) {
    uint32_t c = colours & 0xFFFF;
    if (c & 0x8000) {
        return {int(c >> 10) & 31, int(c >> 5) & 31, replicate4(int(c >> 1) & 15), 15};
    }
    return {replicate4(int(c >> 8) & 15), replicate4(int(c >> 4) & 15), replicate3(int(c >> 1) & 7),
            (int(c >> 12) & 7) << 1};
}

// Colour B: the high half. Opaque: 1 RRRRR GGGGG BBBBB; translucent:
// 0 AAA RRRR GGGG BBBB.
Colour colourB(uint32_t colours) {
    uint32_t c = colours >> 16;
    if (c & 0x8000) {
        return {int(c >> 10) & 31, int(c >> 5) & 31, int(c) & 31, 15};
    }
    return {replicate4(int(c >> 8) & 15), replicate4(int(c >> 4) & 15), replicate4(int(c) & 15),
            (int(c >> 12) & 7) << 1};
}

// Weights of colour B (of 8) for the two modulation bits.
constexpr uint8_t STANDARD_WEIGHTS[4] = {0, 3, 5, 8};
constexpr uint8_t PUNCH_THROUGH_WEIGHTS[4] = {0, 4, 4, 8};  // 2 (binary 10) punches through

bool isPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

uint32_t readLittle32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A level's words, unpacked once into block order (row by row).
class Level {
  public:
    int width = 0;  // stored area, pixels
    int height = 0;
    int blockWidth = 4;  // 8 at 2 bpp
    int blocksWide = 0;
    int blocksHigh = 0;
    std::vector<uint32_t> modulation;
    std::vector<uint32_t> colours;
    // Colours A and B of each block: r, g, b, a of A, then of B.
    std::vector<std::array<int, 8>> ab;

    bool load(const uint8_t* data, size_t size, int w, int h, int bitsPerPixel) {
        int64_t bytes = PvrtcDecoder::levelBytes(w, h, bitsPerPixel);
        if (bytes < 0 || !isPowerOfTwo(w) || !isPowerOfTwo(h) || data == nullptr ||
            static_cast<uint64_t>(bytes) > size) {
            return false;
        }
        width = PvrtcDecoder::paddedWidth(w, bitsPerPixel);
        height = PvrtcDecoder::paddedHeight(h);
        blockWidth = bitsPerPixel == 2 ? 8 : 4;
        blocksWide = width / blockWidth;
        blocksHigh = height / 4;
        size_t count = size_t(blocksWide) * size_t(blocksHigh);
        modulation.resize(count);
        colours.resize(count);
        ab.resize(count);
        for (int by = 0; by < blocksHigh; ++by) {
            for (int bx = 0; bx < blocksWide; ++bx) {
                const uint8_t* word =
                    data + size_t(PvrtcDecoder::wordIndex(bx, by, blocksWide, blocksHigh)) *
                               PvrtcDecoder::WORD_BYTES;
                size_t i = size_t(by) * blocksWide + bx;
                modulation[i] = readLittle32(word);
                colours[i] = readLittle32(word + 4);
                Colour ca = colourA(colours[i]);
                Colour cb = colourB(colours[i]);
                ab[i] = {ca.r, ca.g, ca.b, ca.a, cb.r, cb.g, cb.b, cb.a};
            }
        }
        return true;
    }

    // Calls f(x, y, A, B) once for every stored pixel with its upscaled
    // colours as R, G, B, A values of 0 to 255. Each block's colours sit at the block's
    // centre; the pixels of one cell between four centres share the same
    // four words, so the cell is walked as a unit: per row, the left and
    // right edges are mixed vertically, and the row steps from one to the
    // other.
    template <class F>
    void forEachUpscaled(F&& f) const {
        const int shift = blockWidth == 8 ? 1 : 0;  // the weights sum to 16 << shift
        const int halfX = blockWidth / 2;
        for (int cy = 0; cy < blocksHigh; ++cy) {
            for (int cx = 0; cx < blocksWide; ++cx) {
                // The next block right and down wraps round to the first.
                int nextX = cx + 1 < blocksWide ? cx + 1 : 0;
                int nextY = cy + 1 < blocksHigh ? cy + 1 : 0;
                const int* corner[4] = {ab[size_t(cy) * blocksWide + cx].data(),
                                        ab[size_t(cy) * blocksWide + nextX].data(),
                                        ab[size_t(nextY) * blocksWide + cx].data(),
                                        ab[size_t(nextY) * blocksWide + nextX].data()};
                const int x0 = cx * blockWidth + halfX;
                for (int yr = 0; yr < 4; ++yr) {
                    int y = cy * 4 + 2 + yr;
                    if (y >= height) {
                        y -= height;
                    }
                    int sum[8];
                    int step[8];
                    for (int c = 0; c < 8; ++c) {
                        int left = corner[0][c] * (4 - yr) + corner[2][c] * yr;
                        int right = corner[1][c] * (4 - yr) + corner[3][c] * yr;
                        sum[c] = left * blockWidth;
                        step[c] = right - left;
                    }
                    for (int xr = 0; xr < blockWidth; ++xr) {
                        int x = x0 + xr;
                        if (x >= width) {
                            x -= width;
                        }
                        // 5 colour bits plus 4 (+ shift) fraction bits to 8
                        // bits, and 4 alpha bits likewise.
                        // Kept as ints: bytes written one by one and read back
                        // as a word stall the store buffer.
                        int out[8];
                        for (int k = 0; k < 2; ++k) {
                            for (int c = 0; c < 3; ++c) {
                                int v = sum[k * 4 + c];
                                out[k * 4 + c] = (v >> (1 + shift)) + (v >> (6 + shift));
                            }
                            int v = sum[k * 4 + 3];
                            out[k * 4 + 3] = (v >> shift) + (v >> (4 + shift));
                        }
                        f(x, y, out, out + 4);
                        for (int c = 0; c < 8; ++c) {
                            sum[c] += step[c];
                        }
                    }
                }
            }
        }
    }

    // Per-pixel modulation of a 2 bpp level over the stored area: weight 0 to
    // 8 of colour B, and whether the pixel is punched through (alpha 0).
    void modulate(std::vector<uint8_t>& weight, std::vector<uint8_t>& punch) const {
        weight.assign(size_t(width) * height, 0);
        punch.assign(size_t(width) * height, 0);
        modulate2(weight, punch);
    }

  private:
    // 2 bpp: mode 0 stores one bit per pixel (A or B). Mode 1 stores two bits
    // for the pixels of a checkerboard (x + y even) and interpolates the
    // others from their neighbours' weights: bit 0 of the modulation word
    // clear means all four neighbours, set means the vertical pair when bit
    // 20 is set and the horizontal pair otherwise. The single bits of pixel
    // (0, 0), and of (4, 2) when bit 0 is set, stand for 00 or 11.
    void modulate2(std::vector<uint8_t>& weight, std::vector<uint8_t>& punch) const {
        enum : uint8_t { STORED, FOUR, VERTICAL, HORIZONTAL };
        std::vector<uint8_t> how(size_t(width) * height, STORED);
        for (int by = 0; by < blocksHigh; ++by) {
            for (int bx = 0; bx < blocksWide; ++bx) {
                size_t i = size_t(by) * blocksWide + bx;
                uint32_t m = modulation[i];
                bool interpolated = colours[i] & 1;
                for (int py = 0; py < 4; ++py) {
                    for (int px = 0; px < 8; ++px) {
                        size_t at = size_t(by * 4 + py) * width + bx * 8 + px;
                        if (!interpolated) {
                            weight[at] = ((m >> (py * 8 + px)) & 1) ? 8 : 0;
                            continue;
                        }
                        if ((px + py) & 1) {
                            how[at] = !(m & 1) ? FOUR : (m & (1u << 20)) ? VERTICAL : HORIZONTAL;
                            continue;
                        }
                        int k = py * 4 + px / 2;
                        int v;
                        if (k == 0) {
                            v = ((m >> 1) & 1) * 3;
                        } else if (k == 10 && (m & 1)) {
                            v = ((m >> 21) & 1) * 3;
                        } else {
                            v = int(m >> (2 * k)) & 3;
                        }
                        weight[at] = PUNCH_THROUGH_WEIGHTS[v];
                        punch[at] = v == 2;
                    }
                }
            }
        }
        // Checkerboard neighbours are always stored pixels, so one pass suffices.
        auto w = [&](int x, int y) {
            return int(weight[size_t((y + height) % height) * width + (x + width) % width]);
        };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                size_t at = size_t(y) * width + x;
                switch (how[at]) {
                    case FOUR:
                        weight[at] = uint8_t(
                            (w(x - 1, y) + w(x, y - 1) + w(x + 1, y) + w(x, y + 1) + 2) >> 2);
                        break;
                    case VERTICAL:
                        weight[at] = uint8_t((w(x, y - 1) + w(x, y + 1) + 1) >> 1);
                        break;
                    case HORIZONTAL:
                        weight[at] = uint8_t((w(x - 1, y) + w(x + 1, y) + 1) >> 1);
                        break;
                    default:
                        break;
                }
            }
        }
    }
};

}  // namespace

int64_t PvrtcDecoder::levelBytes(int width, int height, int bitsPerPixel) {
    if (width < 1 || height < 1 || (bitsPerPixel != 2 && bitsPerPixel != 4)) {
        return -1;
    }
    return int64_t(paddedWidth(width, bitsPerPixel)) * paddedHeight(height) * bitsPerPixel / 8;
}

int PvrtcDecoder::paddedWidth(int width, int bitsPerPixel) {
    return std::max(width, bitsPerPixel == 2 ? MIN_WIDTH_2BPP : MIN_WIDTH_4BPP);
}

int PvrtcDecoder::paddedHeight(int height) {
    return std::max(height, MIN_HEIGHT);
}

uint32_t PvrtcDecoder::wordIndex(uint32_t x, uint32_t y, uint32_t blocksWide, uint32_t blocksHigh) {
    uint32_t smaller = std::min(blocksWide, blocksHigh);
    uint32_t index = 0;
    uint32_t shift = 0;
    for (uint32_t bit = 1; bit < smaller; bit <<= 1, ++shift) {
        index |= ((y & bit) | ((x & bit) << 1)) << shift;
    }
    // Only the larger side has bits left; they go on top.
    return index | ((x | y) >> shift) << (2 * shift);
}

bool PvrtcDecoder::decode(const uint8_t* data, size_t size, int width, int height, int bitsPerPixel,
                          uint8_t* rgba) {
    Level level;
    if (!level.load(data, size, width, height, bitsPerPixel)) {
        return false;
    }
    auto write = [&](int x, int y, const int* a, const int* b, int weight, bool punched) {
        uint8_t* out = rgba + (size_t(y) * width + x) * 4;
        for (int c = 0; c < 4; ++c) {
            out[c] = uint8_t(blend(a[c], b[c], weight));
        }
        if (punched) {
            out[3] = 0;
        }
    };
    if (level.blockWidth == 4) {
        // Each pixel's two bits sit in its own block's word: no second pass.
        level.forEachUpscaled([&](int x, int y, const int* a, const int* b) {
            if (x >= width || y >= height) {
                return;  // outside the level: only the minimum area holds it
            }
            size_t i = size_t(y >> 2) * level.blocksWide + size_t(x >> 2);
            int v = int(level.modulation[i] >> (2 * ((y & 3) * 4 + (x & 3)))) & 3;
            bool punchMode = level.colours[i] & 1;
            write(x, y, a, b, punchMode ? PUNCH_THROUGH_WEIGHTS[v] : STANDARD_WEIGHTS[v],
                  punchMode && v == 2);
        });
        return true;
    }
    std::vector<uint8_t> weight;
    std::vector<uint8_t> punch;
    level.modulate(weight, punch);
    level.forEachUpscaled([&](int x, int y, const int* a, const int* b) {
        if (x >= width || y >= height) {
            return;
        }
        size_t at = size_t(y) * level.width + x;
        write(x, y, a, b, weight[at], punch[at] != 0);
    });
    return true;
}

bool PvrtcDecoder::upscale(const uint8_t* data, size_t size, int width, int height,
                           int bitsPerPixel, uint8_t* imageA, uint8_t* imageB) {
    Level level;
    if (!level.load(data, size, width, height, bitsPerPixel)) {
        return false;
    }
    level.forEachUpscaled([&](int x, int y, const int* a, const int* b) {
        size_t at = (size_t(y) * level.width + x) * 4;
        for (int c = 0; c < 4; ++c) {
            imageA[at + c] = uint8_t(a[c]);
            imageB[at + c] = uint8_t(b[c]);
        }
    });
    return true;
}

}  // namespace platform
