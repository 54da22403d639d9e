// tools::respack::PvrWriter: writes the PVR (version 2) texture container
// that the GL binding's level walk reads: a 52-byte little-endian header (size
// 52, height, width, mip count below the top level, flags with the pixel
// type in the low byte, data size, bits per pixel, four channel masks, the
// tag P V R !, one surface) and the levels from the top down to 1 x 1, each
// halved from the one before with a 2 x 2 box filter. Square power-of-two
// images only. Uncompressed levels are 16-bit words in little-endian order.
#pragma once

#include <cstdint>
#include <vector>

namespace tools::respack {

class PvrWriter {
  public:
    enum PixelType : uint8_t {
        RGBA_4444 = 0x10,
        RGBA_8888 = 0x12,
        RGB_565 = 0x13,
        PVRTC_4BPP = 0x19,
    };
    static constexpr uint32_t FLAG_MIPMAPS = 0x100;
    static constexpr uint32_t FLAG_ALPHA = 0x8000;

    // The whole file for a side x side RGBA8 image (bytes R, G, B, A, rows
    // top first). Throws BuildError for a side that is not a power of two
    // from 1 to 4096 or pixels of another size.
    static std::vector<uint8_t> write(const std::vector<uint8_t>& rgba, int side, PixelType type);

    // The mip chain of a square image: side x side first, 1 x 1 last.
    static std::vector<std::vector<uint8_t>> mipChain(const std::vector<uint8_t>& rgba, int side);
};

}  // namespace tools::respack
