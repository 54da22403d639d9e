// platform::PvrtcDecoder: decodes one level of a PVRTC (first generation)
// texture, 4 or 2 bits per pixel, to RGBA8: it stands in for a GPU that reads
// the format natively. Data is 64-bit little-endian words in reflected Morton
// order, one per 4 x 4 (4 bpp) or 8 x 4 (2 bpp) pixels; each word holds
// modulation bits and two colours, A and B, which are upscaled bilinearly
// from the four nearest words (wrapping at the edges) and then blended per
// pixel. Sides must be powers of two; a level smaller than 8 x 8 (4 bpp) or
// 16 x 8 (2 bpp) is stored as that minimum area, decoded whole and cropped.
// Output pixels are bytes R, G, B, A, rows top first. Pure functions: any
// thread, no allocation beyond the call's own scratch.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class PvrtcDecoder {
  public:
    static constexpr int MIN_HEIGHT = 8;  // pixels, both rates
    static constexpr int MIN_WIDTH_4BPP = 8;
    static constexpr int MIN_WIDTH_2BPP = 16;
    static constexpr int WORD_BYTES = 8;

    // Bytes of a width x height level at bitsPerPixel (2 or 4), minimum area
    // included; -1 for a side below 1 or another rate.
    static int64_t levelBytes(int width, int height, int bitsPerPixel);
    // The stored area of a level: the side raised to the rate's minimum.
    static int paddedWidth(int width, int bitsPerPixel);
    static int paddedHeight(int height);

    // Decodes width x height pixels into rgba (width * height * 4 bytes).
    // False, with nothing written, when a side is not a power of two, the
    // rate is not 2 or 4, or size is below levelBytes.
    static bool decode(const uint8_t* data, size_t size, int width, int height, int bitsPerPixel,
                       uint8_t* rgba);

    // The two upscaled images before modulation, over the stored (padded)
    // area: imageA and imageB receive paddedWidth x paddedHeight RGBA8
    // pixels each. Same refusals as decode. The encoder chooses modulation
    // against exactly these.
    static bool upscale(const uint8_t* data, size_t size, int width, int height, int bitsPerPixel,
                        uint8_t* imageA, uint8_t* imageB);

    // The final blend of one channel: (a x (8 - weight) + b x weight) / 8,
    // weight 0 to 8.
    static int blend(int a, int b, int weight) { return (a * (8 - weight) + b * weight) >> 3; }

    // Index of the word of block (x, y) in a grid of blocksWide x blocksHigh
    // words (both powers of two): bits of y and x interleaved, y lowest, the
    // larger side's remaining bits on top.
    static uint32_t wordIndex(uint32_t x, uint32_t y, uint32_t blocksWide, uint32_t blocksHigh);
};

}  // namespace platform
