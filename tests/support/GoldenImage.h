// Golden pictures of GL frames: the read-back of the current GL surface as
// ARGB words, and the check of such a picture against a PNG committed beside
// its test. With VX_REFRESH_GOLDEN set in the environment the check rewrites
// the PNG instead. Header-only: the tests that use it draw with GL and link it.
#pragma once

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PngReader.h"
#include "PngWriter.h"

namespace vxtest {

// The width x height pixels of the GL surface as 0xAARRGGBB words, the top
// row first (GL counts rows from the bottom).
inline std::vector<int32_t> readBackArgb(int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<int32_t> argb(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &rgba[size_t(height - 1 - y) * size_t(width) * 4];
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + x * 4;
            argb[size_t(y) * size_t(width) + size_t(x)] =
                int32_t(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    return argb;
}

// Whether this run rewrites the golden pictures (VX_REFRESH_GOLDEN is set).
inline bool refreshingGolden() {
    return std::getenv("VX_REFRESH_GOLDEN") != nullptr;
}

// Checks argb (width x height) against the PNG at `golden`: fewer than
// outlierShare of the pixels may differ by more than `tolerance` in a
// channel. On a failure the frame drawn is written into the test's temporary
// folder as `actualName`, and the message names it. When refreshing, writes
// the PNG (and its folder) instead.
inline void expectMatchesGolden(const std::string& golden, int width, int height,
                                const std::vector<int32_t>& argb, const std::string& actualName,
                                int tolerance = 2, double outlierShare = 0.001) {
    if (refreshingGolden()) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        ASSERT_TRUE(writePng(golden, width, height, argb)) << golden;
        return;
    }
    int goldenWidth = 0, goldenHeight = 0;
    std::vector<int32_t> expected;
    ASSERT_TRUE(readPng(golden, goldenWidth, goldenHeight, expected)) << golden;
    ASSERT_EQ(goldenWidth, width) << golden;
    ASSERT_EQ(goldenHeight, height) << golden;
    ASSERT_EQ(argb.size(), expected.size()) << golden;
    int outliers = 0, worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        int difference = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = int(uint32_t(expected[i]) >> shift & 0xFF);
            const int b = int(uint32_t(argb[i]) >> shift & 0xFF);
            difference = std::max(difference, std::abs(a - b));
        }
        worst = std::max(worst, difference);
        outliers += difference > tolerance ? 1 : 0;
    }
    const std::string actual = (std::filesystem::path(::testing::TempDir()) / actualName).string();
    EXPECT_LT(outliers, int(double(expected.size()) * outlierShare))
        << golden << ": worst channel difference " << worst << "; the frame drawn is at " << actual
        << (writePng(actual, width, height, argb) ? "" : " (not written)");
}

}  // namespace vxtest
