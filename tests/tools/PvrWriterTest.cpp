// respack's PVR writer and PVRTC encoder: the container the GL binding walks
// (header fields, level sizes, uncompressed pixel packing, refusals), and
// round trips through our own decoder: flat colours the format holds come
// back exactly; a smooth tileable gradient, hard edges and alpha come back
// within the errors measured when the encoder was written, so a change that
// worsens the codec fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PvrWriter.h"
#include "PvrtcEncoder.h"
#include "Resource.h"
#include "javax/microedition/khronos/opengles/CompressedTextureUpload.h"
#include "platform/PvrtcDecoder.h"

namespace {

using javax::microedition::khronos::opengles::CompressedTextureUpload;
using platform::PvrtcDecoder;
using tools::respack::BuildError;
using tools::respack::PvrtcEncoder;
using tools::respack::PvrWriter;

uint32_t little32At(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

template <class F>
std::vector<uint8_t> imageOf(int side, F&& pixel) {
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            auto p = pixel(x, y);
            for (int c = 0; c < 4; ++c) {
                rgba[(size_t(y) * side + x) * 4 + c] = uint8_t(p[c]);
            }
        }
    }
    return rgba;
}

TEST(PvrWriter, HeaderAndLevelsAreWhatTheBindingWalks) {
    auto image = imageOf(8, [](int x, int y) { return std::array<int, 4>{255, 0, 128, 17}; });
    const struct {
        PvrWriter::PixelType type;
        uint32_t bitCount;
        uint32_t alphaMask;
        size_t dataBytes;
        std::vector<uint8_t> firstPixel;
    } cases[] = {
        // 0xF081 little-endian: red 15, green 0, blue 8, alpha 1.
        {PvrWriter::RGBA_4444, 16, 0x000F, (64 + 16 + 4 + 1) * 2, {0x81, 0xF0}},
        {PvrWriter::RGBA_8888, 32, 0xFF000000, (64 + 16 + 4 + 1) * 4, {255, 0, 128, 17}},
        // 0xF810: red 31, green 0, blue 16.
        {PvrWriter::RGB_565, 16, 0, (64 + 16 + 4 + 1) * 2, {0x10, 0xF8}},
        {PvrWriter::PVRTC_4BPP, 4, 1, 32 * 4, {}},
    };
    for (const auto& c : cases) {
        auto file = PvrWriter::write(image, 8, c.type);
        ASSERT_EQ(file.size(), 52 + c.dataBytes) << int(c.type);
        EXPECT_EQ(little32At(file, 0), 52u);
        EXPECT_EQ(little32At(file, 4), 8u);
        EXPECT_EQ(little32At(file, 8), 8u);
        EXPECT_EQ(little32At(file, 12), 3u);  // levels below the top: 4, 2, 1
        EXPECT_EQ(little32At(file, 16),
                  c.type | PvrWriter::FLAG_MIPMAPS | (c.alphaMask ? PvrWriter::FLAG_ALPHA : 0));
        EXPECT_EQ(little32At(file, 20), c.dataBytes);
        EXPECT_EQ(little32At(file, 24), c.bitCount);
        EXPECT_EQ(little32At(file, 40), c.alphaMask);
        EXPECT_EQ(little32At(file, 44), 0x21525650u);
        EXPECT_EQ(little32At(file, 48), 1u);
        for (size_t k = 0; k < c.firstPixel.size(); ++k) {
            EXPECT_EQ(file[52 + k], c.firstPixel[k]) << int(c.type) << " byte " << k;
        }
        CompressedTextureUpload::PvrHeader header;
        ASSERT_TRUE(
            CompressedTextureUpload::readPvrHeader(file.data(), int64_t(file.size()), header));
        EXPECT_EQ(header.pvrtcFormat, c.type == PvrWriter::PVRTC_4BPP ? 0x8C02 : 0);
    }
}

TEST(PvrWriter, RefusesWhatTheBindingCouldNotUpload) {
    EXPECT_THROW(PvrWriter::write(std::vector<uint8_t>(12 * 12 * 4), 12, PvrWriter::RGBA_8888),
                 BuildError);
    EXPECT_THROW(PvrWriter::write(std::vector<uint8_t>(8 * 8 * 4 - 1), 8, PvrWriter::RGBA_8888),
                 BuildError);
    EXPECT_THROW(PvrWriter::write({}, 0, PvrWriter::RGBA_8888), BuildError);
    EXPECT_THROW(PvrWriter::write(std::vector<uint8_t>(8 * 8 * 4), 8, PvrWriter::PixelType(0x14)),
                 BuildError);
    EXPECT_THROW(PvrtcEncoder::encode4bpp(std::vector<uint8_t>(24 * 8 * 4).data(), 24, 8),
                 BuildError);
}

// Decodes every PVRTC level of a written file with our decoder.
std::vector<std::vector<uint8_t>> decodePvrFile(const std::vector<uint8_t>& file, int side) {
    std::vector<std::vector<uint8_t>> levels;
    size_t offset = 52;
    for (int s = side;; s /= 2) {
        auto bytes = size_t(PvrtcDecoder::levelBytes(s, s, 4));
        EXPECT_LE(offset + bytes, file.size());
        std::vector<uint8_t> rgba(size_t(s) * s * 4);
        EXPECT_TRUE(PvrtcDecoder::decode(file.data() + offset, bytes, s, s, 4, rgba.data()));
        levels.push_back(rgba);
        offset += bytes;
        if (s == 1) {
            break;
        }
    }
    EXPECT_EQ(offset, file.size());
    return levels;
}

TEST(PvrtcRoundTrip, FlatColoursTheFormatHoldsComeBackExactly) {
    // Opaque: 5-bit channels widened (132 from 16, 66 from 8); translucent:
    // 4-bit channels widened twice (140 from 8, 16 from 1, 239 from 14) and a
    // 3-bit alpha (0x88 = 8 x 17, 0x22 = 2 x 17).
    const std::array<int, 4> colours[] = {
        {255, 0, 0, 255},     {132, 66, 255, 255},   {0, 0, 0, 255},
        {140, 16, 239, 0x88}, {255, 255, 255, 0x22},
    };
    for (const auto& colour : colours) {
        auto image = imageOf(32, [&](int, int) { return colour; });
        auto levels = decodePvrFile(PvrWriter::write(image, 32, PvrWriter::PVRTC_4BPP), 32);
        for (size_t k = 0; k < levels.size(); ++k) {
            for (size_t i = 0; i < levels[k].size(); ++i) {
                ASSERT_EQ(int(levels[k][i]), colour[i % 4])
                    << "colour " << colour[0] << "," << colour[1] << "," << colour[2] << ","
                    << colour[3] << " level " << k << " byte " << i;
            }
        }
    }
}

struct ChannelErrors {
    double mean[4] = {};
    int max[4] = {};
};

ChannelErrors roundTripErrors(const std::vector<uint8_t>& image, int side) {
    std::vector<uint8_t> level = PvrtcEncoder::encode4bpp(image.data(), side, side);
    std::vector<uint8_t> decoded(image.size());
    EXPECT_TRUE(PvrtcDecoder::decode(level.data(), level.size(), side, side, 4, decoded.data()));
    ChannelErrors errors;
    for (size_t i = 0; i < image.size(); ++i) {
        int d = std::abs(int(image[i]) - int(decoded[i]));
        errors.mean[i % 4] += double(d) / double(side * side);
        errors.max[i % 4] = std::max(errors.max[i % 4], d);
    }
    return errors;
}

TEST(PvrtcRoundTrip, GradientsEdgesAndAlphaStayWithinTheirMeasuredErrors) {
    const double pi = std::acos(-1.0);
    const int side = 64;
    auto gradient = imageOf(side, [&](int x, int y) {
        // Tileable: whole periods across the image.
        int r = int(std::lround(127.5 + 127.5 * std::sin(2 * pi * x / side)));
        int g = int(std::lround(127.5 + 127.5 * std::cos(2 * pi * y / side)));
        return std::array<int, 4>{r, g, (r + g) / 2, 255};
    });
    auto edges = imageOf(side, [&](int x, int y) {
        // Squares of 6 pixels, off the 4-pixel block grid: red on blue.
        bool red = ((x / 6) + (y / 6)) % 2 == 0;
        return red ? std::array<int, 4>{230, 20, 10, 255} : std::array<int, 4>{15, 40, 220, 255};
    });
    auto alpha = imageOf(side, [&](int x, int y) {
        double dx = x - side / 2 + 0.5, dy = y - side / 2 + 0.5;
        int a = std::clamp(int(255 - std::sqrt(dx * dx + dy * dy) * 8), 0, 255);
        return std::array<int, 4>{200, 120 + x, 60 + y, a};
    });
    // Mean and largest error per channel (R, G, B, A) measured with this
    // encoder, the means rounded up to hundredths; a worse codec exceeds one.
    const struct {
        const char* what;
        const std::vector<uint8_t>& image;
        double mean[4];
        int max[4];
    } cases[] = {
        {"gradient", gradient, {3.25, 3.22, 2.15, 0}, {13, 13, 10, 0}},
        {"hard edges", edges, {21.13, 3.14, 22.42, 0}, {108, 12, 105, 0}},
        {"alpha", alpha, {6.01, 4.93, 4.88, 2.93}, {6, 32, 30, 15}},
    };
    for (const auto& c : cases) {
        ChannelErrors errors = roundTripErrors(c.image, side);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_LE(errors.mean[ch], c.mean[ch]) << c.what << " channel " << ch;
            EXPECT_LE(errors.max[ch], c.max[ch]) << c.what << " channel " << ch;
        }
    }
}

}  // namespace
