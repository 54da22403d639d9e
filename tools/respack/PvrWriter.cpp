/*
 * Builds a complete PVR file in memory from one square RGBA image. write checks its input, has
 * mipChain shrink the image level by level, converts each level with levelBytes and joins the
 * results; the header comes after that because it states the total data size. mipChain and
 * levelBytes do no checks of their own and rely on those in write.
 */
#include "PvrWriter.h"

#include <string>

#include "PvrtcEncoder.h"
#include "Resource.h"

namespace tools::respack {

namespace {

void appendLittle32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        out.push_back(uint8_t(v >> (8 * k)));
    }
}

void appendLittle16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// An 8-bit channel to `bits` bits, rounded.
uint32_t narrow(uint8_t v, int bits) {
    // Adding 127 before the division rounds to the nearest step: for 4 bits, 128 gives (128 * 15 +
    // 127) / 255 = 8, and 255 gives 15.
    uint32_t top = (1u << bits) - 1;
    return (uint32_t(v) * top + 127) / 255;
}

std::vector<uint8_t> levelBytes(const std::vector<uint8_t>& rgba, int side,
                                PvrWriter::PixelType type) {
    std::vector<uint8_t> out;
    // PVRTC codes blocks of pixels, so the level goes over whole; the other types are converted
    // pixel by pixel below.
    if (type == PvrWriter::PVRTC_4BPP) {
        return PvrtcEncoder::encode4bpp(rgba.data(), side, side);
    }
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint8_t* p = &rgba[i];
        switch (type) {
            case PvrWriter::RGBA_4444:
                // Opaque red (255, 0, 0, 255) becomes 0xF00F, stored as the bytes 0F F0.
                appendLittle16(out, narrow(p[0], 4) << 12 | narrow(p[1], 4) << 8 |
                                        narrow(p[2], 4) << 4 | narrow(p[3], 4));
                break;
            case PvrWriter::RGB_565:
                appendLittle16(out, narrow(p[0], 5) << 11 | narrow(p[1], 6) << 5 | narrow(p[2], 5));
                break;
            default:
                out.insert(out.end(), p, p + 4);
                break;
        }
    }
    return out;
}

// The masks describe the words levelBytes produces, so a change to either must be made in both.
struct Layout {
    uint32_t bitCount;
    uint32_t masks[4];  // red, green, blue, alpha
};

Layout layoutOf(PvrWriter::PixelType type, bool alpha) {
    switch (type) {
        case PvrWriter::RGBA_4444:
            return {16, {0xF000, 0x0F00, 0x00F0, 0x000F}};
        case PvrWriter::RGB_565:
            return {16, {0xF800, 0x07E0, 0x001F, 0}};
        case PvrWriter::RGBA_8888:
            return {32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}};
        default:
            // PVRTC has no channel masks; a non-zero alpha mask marks alpha.
            return {4, {0, 0, 0, alpha ? 1u : 0u}};
    }
}

}  // namespace

// A side of 4 gives levels of 4, 2 and 1; a side of 1 gives just the copy of the image.
std::vector<std::vector<uint8_t>> PvrWriter::mipChain(const std::vector<uint8_t>& rgba, int side) {
    std::vector<std::vector<uint8_t>> chain{rgba};
    for (int s = side; s > 1; s /= 2) {
        // This reference points into chain and is invalid once push_back reallocates, so it is
        // fetched anew for each level and not used after the push.
        const std::vector<uint8_t>& big = chain.back();
        int half = s / 2;
        std::vector<uint8_t> small(size_t(half) * half * 4);
        for (int y = 0; y < half; ++y) {
            for (int x = 0; x < half; ++x) {
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int dx, int dy) {
                        return int(big[(size_t(2 * y + dy) * s + 2 * x + dx) * 4 + c]);
                    };
                    // The 2 makes the division round: 0, 0, 1, 1 averages to 1 instead of 0. Each
                    // channel is averaged alone, without weighting colour by alpha.
                    small[(size_t(y) * half + x) * 4 + c] =
                        uint8_t((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
                }
            }
        }
        chain.push_back(std::move(small));
    }
    return chain;
}

std::vector<uint8_t> PvrWriter::write(const std::vector<uint8_t>& rgba, int side, PixelType type) {
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64 and
    // is refused.
    if (side < 1 || side > 4096 || (side & (side - 1)) != 0) {
        throw BuildError("a PVR texture needs a square power-of-two side up to 4096, not " +
                         std::to_string(side));
    }
    if (rgba.size() != size_t(side) * side * 4) {
        throw BuildError("a " + std::to_string(side) + " x " + std::to_string(side) +
                         " texture needs " + std::to_string(size_t(side) * side * 4) +
                         " bytes of RGBA, not " + std::to_string(rgba.size()));
    }
    if (type != RGBA_4444 && type != RGBA_8888 && type != RGB_565 && type != PVRTC_4BPP) {
        throw BuildError("PVR pixel type " + std::to_string(int(type)) + " cannot be written");
    }
    // One pixel below 255 is enough; the result matters only for PVRTC, whose layout has no real
    // alpha mask.
    bool alpha = false;
    for (size_t i = 3; i < rgba.size(); i += 4) {
        alpha = alpha || rgba[i] != 255;
    }
    auto chain = mipChain(rgba, side);
    std::vector<uint8_t> data;
    for (size_t k = 0; k < chain.size(); ++k) {
        auto level = levelBytes(chain[k], side >> k, type);
        data.insert(data.end(), level.begin(), level.end());
    }
    Layout layout = layoutOf(type, alpha);
    // A 64 x 64 RGBA_4444 image gets 0x10 | 0x100 | 0x8000 = 0x8110.
    uint32_t flags =
        type | (chain.size() > 1 ? FLAG_MIPMAPS : 0) | (layout.masks[3] != 0 ? FLAG_ALPHA : 0);
    std::vector<uint8_t> file;
    // The header is 13 words of 4 bytes, which must add up to this 52.
    appendLittle32(file, 52);
    appendLittle32(file, uint32_t(side));  // height
    appendLittle32(file, uint32_t(side));  // width
    // The top level is not counted: a side of 64 has 7 levels and writes 6.
    appendLittle32(file, uint32_t(chain.size() - 1));
    appendLittle32(file, flags);
    appendLittle32(file, uint32_t(data.size()));
    appendLittle32(file, layout.bitCount);
    for (uint32_t mask : layout.masks) {
        appendLittle32(file, mask);
    }
    appendLittle32(file, 0x21525650);  // P, V, R, !
    appendLittle32(file, 1);           // surfaces
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

}  // namespace tools::respack
