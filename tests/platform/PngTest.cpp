// PNG files: frames round-trip exactly; bad files are refused with a reason
// naming the file, and a missing bundle image answers null.
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "platform/Image.h"
#include "platform/Png.h"

using platform::Image;
using platform::Png;

namespace {

// Writes images through Png, reads them back through Png::read and Image::named, then gives both
// readers damaged files. The byte helpers go round Png: readBytes fetches a good file's raw bytes,
// the test alters copies in memory, and writeBytes puts them on disk under a name that the error
// text must contain.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

TEST(Png, WriteThenReadGivesTheSameBytes) {
    platform_test::TempDir dir;
    const int width = 7;
    const int height = 5;
    std::vector<uint8_t> rgba(width * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        // The factor 37 is odd, so values repeat only after 256 steps; the 140 bytes here all
        // differ, and a swapped channel, pixel or row would show.
        rgba[i] = uint8_t(i * 37 + 11);
    }
    std::string error;
    ASSERT_TRUE(Png::write(dir.file("a.png"), width, height, rgba.data(), error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.png.tmp")));
    auto back = Png::read(dir.file("a.png"), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, width);
    EXPECT_EQ(back->height, height);
    EXPECT_EQ(back->rgba, rgba);

    auto image = Image::named(dir.path().string(), "a.png");
    ASSERT_TRUE(image);
    // Pixel (1, 0) starts at byte 4, and its first byte goes lowest. The fill gives 159, 196, 233
    // and 14 there, so the expected value is 0x0EE9C49F, with the colours not scaled by alpha.
    EXPECT_EQ(image->pixel(1, 0), uint32_t(rgba[4]) | uint32_t(rgba[5]) << 8 |
                                      uint32_t(rgba[6]) << 16 | uint32_t(rgba[7]) << 24);
}

TEST(Png, BadFilesAreRefusedWithAReason) {
    platform_test::TempDir dir;
    std::vector<uint8_t> pixels(16 * 16 * 4, 0x80);
    std::string error;
    ASSERT_TRUE(Png::write(dir.file("good.png"), 16, 16, pixels.data(), error));
    std::vector<uint8_t> good = readBytes(dir.file("good.png"));

    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> badCrc = good;
    // Byte 30 lies in the stored checksum (29 to 32), so the size fields stay right and only the
    // check can fail.
    badCrc[30] ^= 0xFF;  // inside the header chunk
    std::vector<uint8_t> huge = good;
    huge[18] = 0x13;  // width 0x1310 = 4880: over the size limit,
    huge[19] = 0x10;  // with the header's checksum made right again
    // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. It is stored high byte first. Without this step the file would be refused for its
    // checksum and the size limit would go untested.
    uint32_t crc = uint32_t(crc32(0, huge.data() + 12, 17));
    for (int i = 0; i < 4; ++i) {
        huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty.png", {}},
        {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"truncated.png", truncated},
        {"crc.png", badCrc},
        {"huge.png", huge},
    };
    for (const Case& c : cases) {
        writeBytes(dir.file(c.name), c.bytes);
        error.clear();
        EXPECT_FALSE(Png::read(dir.file(c.name), error)) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_FALSE(Image::named(dir.path().string(), c.name)) << c.name;
    }
    EXPECT_FALSE(Image::named(dir.path().string(), "missing.png"));
    EXPECT_FALSE(Png::write(dir.file("no/such/dir.png"), 16, 16, pixels.data(), error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
}
