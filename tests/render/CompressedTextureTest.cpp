// jglCompressedTexImage2D's three paths through a recorder in place of GL:
// the PVR level walk, the S3TC decoder (DDS and raw blocks) and the plain
// forward, with the mends of the length checks, the level chain's halving
// and the DDS detection.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstring>
#include <string>
#include <vector>

#include "JArray.h"
#include "java/nio/ByteBuffer.h"
#include "javax/microedition/khronos/opengles/CompressedTextureUpload.h"
#include "javax/microedition/khronos/opengles/GLImp.h"

namespace {

using java::nio::ByteBuffer;
using javax::microedition::khronos::opengles::CompressedTextureUpload;
using javax::microedition::khronos::opengles::GLImp;

// Replaces GL with a recorder and checks which calls the binding makes for compressed data. The
// helpers build PVR files, DDS files and single blocks in memory, and uploadThroughBinding passes
// them to jglCompressedTexImage2D after telling the recorder which array they lie in. The recorder
// stores each call with its sizes, a copy of its data and its offset in that array, and collects
// the log. A recorder must exist before the upload, since building one registers it. Tests then
// compare levels, offsets, pixels and log texts; a few call the header reader or block decoder
// directly.
constexpr int32_t PVRTC_RGBA_4BPP = 0x8C02;
constexpr int32_t DXT1_RGB = 0x83F0;
constexpr int32_t DXT1_RGBA = 0x83F1;
constexpr int32_t DXT5_RGBA = 0x83F3;

// One GL call as the recorder saw it; where its data lay in the caller's
// array and how many bytes GL would have read from there.
struct RecordedCall {
    bool compressed = false;
    int32_t level = 0, internalformat = 0, width = 0, height = 0, format = 0, type = 0;
    int64_t offset = -1;  // from the start of the array
    int64_t bytes = 0;    // GL's read
    // A copy, because memory that the binding decodes into need not outlast the call.
    std::vector<uint8_t> data;
};

// Registers itself for as long as it lives. There is one registration: a second recorder takes the
// calls away from the first, and the end of either clears it, so uploads belong to the recorder
// built last.
class UploadRecorder : public CompressedTextureUpload::Calls {
  public:
    UploadRecorder() { CompressedTextureUpload::setCalls(this); }
    ~UploadRecorder() override { CompressedTextureUpload::setCalls(nullptr); }

    void compressedTexImage2D(int32_t, int32_t level, int32_t internalformat, int32_t width,
                              int32_t height, int32_t, int32_t imageSize,
                              const void* data) override {
        record(true, level, internalformat, width, height, 0, 0, imageSize, data);
    }
    void texImage2D(int32_t, int32_t level, int32_t internalformat, int32_t width, int32_t height,
                    int32_t, int32_t format, int32_t type, const void* pixels) override {
        // Works out how much GL would read for an uncompressed level. With byte channels the
        // format gives the size, from 4 for RGBA down to 1; other types are taken as packed 16-bit
        // pixels, 2 bytes whatever the format.
        int64_t pixelBytes = type == GL_UNSIGNED_BYTE ? (format == GL_RGBA              ? 4
                                                         : format == GL_RGB             ? 3
                                                         : format == GL_LUMINANCE_ALPHA ? 2
                                                                                        : 1)
                                                      : 2;
        record(false, level, internalformat, width, height, format, type,
               pixelBytes * width * height, pixels);
    }
    int32_t getInteger(int32_t pname) override {
        // The size limit of 2048 is what the test with a 4096-wide file runs into. An alignment of
        // 1 means rows without padding, which the byte counts in texImage2D assume.
        return pname == GL_MAX_TEXTURE_SIZE ? 2048 : 1;  // unpack alignment 1
    }
    void log(const char* message) override { logs += std::string(message) + "\n"; }

    // The array the next call reads from, so offsets can be told.
    void watch(const JavaPtr<JArray<signed char>>& array) {
        // Call this before the upload and keep the array alive until it is over: the recorder
        // holds bare pointers to the first byte and to one past the last.
        base = reinterpret_cast<const uint8_t*>(array->data);
        end = base + array->length;
    }

    std::vector<RecordedCall> calls;
    std::string logs;

  private:
    void record(bool compressed, int32_t level, int32_t internalformat, int32_t width,
                int32_t height, int32_t format, int32_t type, int64_t bytes, const void* data) {
        RecordedCall call;
        call.compressed = compressed;
        call.level = level;
        call.internalformat = internalformat;
        call.width = width;
        call.height = height;
        call.format = format;
        call.type = type;
        call.bytes = bytes;
        auto* p = static_cast<const uint8_t*>(data);
        // Data inside the watched array was forwarded in place, so its offset and its end can be
        // checked. A pointer from elsewhere, such as decoded pixels, keeps the offset of -1 and is
        // copied at the size that GL would read.
        if (p != nullptr && p >= base && p < end) {
            call.offset = p - base;
            EXPECT_LE(call.offset + bytes, end - base) << "GL would read past the array";
            // The expectation above does not stop the test, so the copy is cut to what the array
            // holds.
            bytes = std::min<int64_t>(bytes, end - p);
        }
        if (p != nullptr) {
            call.data.assign(p, p + bytes);
        }
        calls.push_back(std::move(call));
    }
    const uint8_t* base = nullptr;
    const uint8_t* end = nullptr;
};

void putLittle32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    // Stores the low byte first, as both file headers want it on any host.
    for (int k = 0; k < 4; ++k) {
        bytes[at + k] = uint8_t(v >> (8 * k));
    }
}

// A PVR version 2 file: the header fields the binding reads, then dataBytes
// of patterned data.
std::vector<uint8_t> pvrFileOf(int width, int height, int pixelType, int bitCount,
                               int64_t dataBytes) {
    // The data size is the caller's choice and need not suit the sides, which is how the tests
    // build short files. Height comes before width in the header, and a negative side is stored as
    // its unsigned bit pattern. The word at offset 12 stays 0, so the levels that the walk finds
    // come from the length of the data.
    std::vector<uint8_t> file(size_t(52 + dataBytes));
    putLittle32(file, 0, 52);
    putLittle32(file, 4, uint32_t(height));
    putLittle32(file, 8, uint32_t(width));
    putLittle32(file, 16, uint32_t(pixelType));
    putLittle32(file, 20, uint32_t(dataBytes));
    putLittle32(file, 24, uint32_t(bitCount));
    putLittle32(file, 44, CompressedTextureUpload::PVR_TAG);
    putLittle32(file, 48, 1);
    for (size_t i = 52; i < file.size(); ++i) {
        file[i] = uint8_t(i * 7 + 3);
    }
    return file;
}

// A DDS file: magic, header size 124, sides, mip count, flags and FourCC.
std::vector<uint8_t> ddsFileOf(int width, int height, int mipCount, const char* fourCC,
                               const std::vector<uint8_t>& blocks, uint32_t formatFlags = 4) {
    // 128 bytes are the 4 of the magic and the 124 of the header, after which the blocks start.
    // Format flags of 4 mark the FourCC as valid; a test passes 0x40 to describe uncompressed
    // pixels instead.
    std::vector<uint8_t> file(128);
    std::memcpy(file.data(), "DDS ", 4);
    putLittle32(file, 4, 124);
    putLittle32(file, 12, uint32_t(height));
    putLittle32(file, 16, uint32_t(width));
    putLittle32(file, 28, uint32_t(mipCount));
    putLittle32(file, 80, formatFlags);
    // Exactly four characters are copied, without the string's terminator.
    std::memcpy(file.data() + 84, fourCC, 4);
    // Copied by hand: GCC 12 reports a false -Warray-bounds for insert here.
    file.resize(128 + blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        file[128 + i] = blocks[i];
    }
    return file;
}

JavaPtr<JArray<signed char>> arrayOfBytes(const std::vector<uint8_t>& bytes) {
    JavaPtr<JArray<signed char>> array(new JArray<signed char>(int32_t(bytes.size())));
    if (!bytes.empty()) {
        std::memcpy(array->data, bytes.data(), bytes.size());
    }
    return array;
}

// Uploads bytes through the binding as level `level` of the given format.
void uploadThroughBinding(UploadRecorder& recorder, int32_t format, int32_t width, int32_t height,
                          const std::vector<uint8_t>& bytes, int32_t imageSize = -1,
                          int32_t level = 0) {
    auto array = arrayOfBytes(bytes);
    // The recorder has to know the array before the call, or the forwarded pointers could not be
    // turned into offsets.
    recorder.watch(array);
    // A negative imageSize stands for the whole length. Tests pass their own to make it disagree
    // with the array.
    jnew<GLImp>()->jglCompressedTexImage2D(GL_TEXTURE_2D, level, format, width, height, 0,
                                           imageSize < 0 ? int32_t(bytes.size()) : imageSize,
                                           ByteBuffer::wrap(array));
}

// Flattens the calls to width, height, width, height and so on, so a whole chain compares with one
// list.
std::vector<int> sidesOf(const std::vector<RecordedCall>& calls) {
    std::vector<int> sides;
    for (const auto& c : calls) {
        sides.push_back(c.width);
        sides.push_back(c.height);
    }
    return sides;
}

TEST(CompressedTextureWalk, The64PvrtcFileUploadsSevenLevels) {
    UploadRecorder recorder;
    // At 4 bits a pixel 64 x 64 takes 2048 bytes, 32 x 32 takes 512 and 16 x 16 takes 128. PVRTC
    // stores at least 8 x 8 pixels, 32 bytes, so the levels of 8, 4, 2 and 1 take 32 each.
    auto file = pvrFileOf(64, 64, 0x19, 4, 2048 + 512 + 128 + 32 * 4);
    uploadThroughBinding(recorder, PVRTC_RGBA_4BPP, 64, 64, file);
    const int64_t sizes[] = {2048, 512, 128, 32, 32, 32, 32};
    ASSERT_EQ(recorder.calls.size(), 7u) << recorder.logs;
    int64_t offset = 52;
    for (int k = 0; k < 7; ++k) {
        const RecordedCall& c = recorder.calls[k];
        EXPECT_TRUE(c.compressed);
        EXPECT_EQ(c.level, k);
        EXPECT_EQ(c.internalformat, PVRTC_RGBA_4BPP);
        EXPECT_EQ(c.width, 64 >> k);
        EXPECT_EQ(c.height, 64 >> k);
        EXPECT_EQ(c.bytes, sizes[k]);
        // The levels follow one another without gaps after the 52-byte header: level 1 starts at
        // 2100, level 2 at 2612.
        EXPECT_EQ(c.offset, offset);
        offset += sizes[k];
    }
    EXPECT_TRUE(CompressedTextureUpload::lastResult().reachedOneByOne());
    EXPECT_EQ(recorder.logs, "");
}

TEST(CompressedTextureWalk, RectangularChainsReachOneByOneWhenTheDataHoldsIt) {
    // 256 x 128 RGBA4444: nine levels down to 1 x 1 (the last two 2 x 1, 1 x 1).
    int64_t all = 0;
    // The shorter side stays at 1 while the longer one goes on halving. The sum is 43691 pixels,
    // or 87382 bytes at 2 bytes each, and the last level accounts for 2 of them.
    for (int w = 256, h = 128;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        all += int64_t(w) * h * 2;
        if (w == 1 && h == 1) {
            break;
        }
    }
    const struct {
        const char* what;
        int64_t dataBytes;
        size_t levels;
        bool complete;
    } cases[] = {
        {"every level", all, 9, true},
        {"without the 1 x 1 level", all - 2, 8, false},
        {"half of the 1 x 1 level", all - 1, 8, false},
    };
    for (const auto& c : cases) {
        UploadRecorder recorder;
        uploadThroughBinding(recorder, PVRTC_RGBA_4BPP, 256, 128,
                             pvrFileOf(256, 128, 0x10, 16, c.dataBytes));
        ASSERT_EQ(recorder.calls.size(), c.levels) << c.what << "\n" << recorder.logs;
        // The last recorded height is 1 in the three cases, since the level before 1 x 1 is 2 x 1.
        EXPECT_EQ(sidesOf(recorder.calls).back(), 1) << c.what;
        for (const auto& call : recorder.calls) {
            EXPECT_FALSE(call.compressed);
            EXPECT_EQ(call.format, GL_RGBA);
            EXPECT_EQ(call.type, GL_UNSIGNED_SHORT_4_4_4_4);
        }
        EXPECT_EQ(CompressedTextureUpload::lastResult().reachedOneByOne(), c.complete) << c.what;
    }
}

TEST(CompressedTextureWalk, DataThatIsNotAPvrFileIsForwardedUnchanged) {
    auto tagged = pvrFileOf(8, 8, 0x19, 4, 32);
    auto untagged = tagged;
    // Byte 47 is the last of the tag at offset 44, so one wrong character is enough to lose the
    // file its special treatment.
    untagged[47] = '?';
    // One byte less than a header: the tag is intact at 44 to 47, yet the data must not be read as
    // a PVR file.
    std::vector<uint8_t> shortTagged(tagged.begin(), tagged.begin() + 51);
    const struct {
        const char* what;
        int32_t format;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no tag", PVRTC_RGBA_4BPP, untagged},
        {"shorter than a header", PVRTC_RGBA_4BPP, shortTagged},
        {"a tagged file in another format", 0x8B90, tagged},
    };
    for (const auto& c : cases) {
        UploadRecorder recorder;
        uploadThroughBinding(recorder, c.format, 8, 8, c.bytes);
        ASSERT_EQ(recorder.calls.size(), 1u) << c.what;
        const RecordedCall& call = recorder.calls[0];
        EXPECT_TRUE(call.compressed) << c.what;
        EXPECT_EQ(call.internalformat, c.format) << c.what;
        // Offset 0 together with equal data shows that the header was neither skipped nor parsed.
        EXPECT_EQ(call.offset, 0) << c.what;
        EXPECT_EQ(call.data, c.bytes) << c.what;
    }
}

TEST(CompressedTextureWalk, LevelsThatRunPastTheDataEndTheChain) {
    auto file = pvrFileOf(64, 64, 0x19, 4, 2048 + 512 + 128 + 32 * 4);
    // Level 0 is whole, and 100 of the 512 bytes of level 1 remain.
    auto truncated = std::vector<uint8_t>(file.begin(), file.begin() + 52 + 2048 + 100);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t imageSize;
        size_t levels;
        const char* logged;
    } cases[] = {
        {"a file cut inside level 1", truncated, -1, 1, "level 1 of 32 x 32 needs 512 bytes"},
        {"imageSize short of the array", file, 52 + 2048 + 512 + 10, 2, "level 2"},
        {"imageSize beyond the array", truncated, 52 + 2048 + 512, 1, "level 1"},
        {"a header alone", std::vector<uint8_t>(file.begin(), file.begin() + 52), -1, 0, ""},
        {"sides above GL's limit", pvrFileOf(4096, 64, 0x19, 4, 4096 * 64 / 2), -1, 0,
         "GL takes sides up to 2048"},
        {"a negative side", pvrFileOf(-8, 8, 0x19, 4, 32), -1, 0, "sides must be positive"},
        {"pixel type 0x14", pvrFileOf(8, 8, 0x14, 16, 128), -1, 0, "type 0x14 is not supported"},
        {"an unknown pixel type", pvrFileOf(8, 8, 0x42, 16, 128), -1, 0, "not supported"},
    };
    for (const auto& c : cases) {
        UploadRecorder recorder;
        // The usable data ends at the smaller of imageSize and the array's length. With 10 bytes
        // left for level 2 the chain ends after two uploads, and an imageSize that promises a
        // whole level 1 does not help when the array has 100 bytes of it.
        uploadThroughBinding(recorder, PVRTC_RGBA_4BPP, 64, 64, c.bytes, c.imageSize);
        EXPECT_EQ(recorder.calls.size(), c.levels) << c.what << "\n" << recorder.logs;
        // An empty expected text is found in any log, so the header-only row checks the number of
        // uploads alone.
        EXPECT_NE(recorder.logs.find(c.logged), std::string::npos) << c.what << "\n"
                                                                   << recorder.logs;
    }
}

TEST(CompressedTextureWalk, BytesPerPixelComeFromThePixelTypeNotTheBitCount) {
    // Headers whose bit count disagrees with their pixel type: the walk and
    // GL's read follow the type, and no read leaves the file.
    const struct {
        int pixelType, bitCount;
        int64_t levelZeroBytes;
        bool compressed;
    } cases[] = {
        {0x12, 16, 8 * 8 * 4, false},  // RGBA8888 claiming 16 bits
        {0x13, 32, 8 * 8 * 2, false},  // RGB565 claiming 32 bits
        {0x15, 8, 8 * 8 * 3, false},   // RGB888 claiming 8 bits
        {0x0D, 4, 16 * 8 / 4, true},   // PVRTC 2 bpp claiming 4 bits: 8 x 8 held as 16 x 8
        {0x0F, 2, 8 * 8 / 2, true},    // PVRTC 4 bpp claiming 2 bits
    };
    for (const auto& c : cases) {
        UploadRecorder recorder;
        // The file holds level 0 by the pixel type's measure and nothing more. A walk that
        // followed the bit count would get the first size wrong, for instance 128 bytes in place
        // of 256 for type 0x12.
        auto file = pvrFileOf(8, 8, c.pixelType, c.bitCount, c.levelZeroBytes);
        uploadThroughBinding(recorder, PVRTC_RGBA_4BPP, 8, 8, file);
        ASSERT_EQ(recorder.calls.size(), 1u) << std::hex << c.pixelType << recorder.logs;
        EXPECT_EQ(recorder.calls[0].compressed, c.compressed);
        EXPECT_EQ(recorder.calls[0].bytes, c.levelZeroBytes) << std::hex << c.pixelType;

        CompressedTextureUpload::PvrHeader header;
        ASSERT_TRUE(
            CompressedTextureUpload::readPvrHeader(file.data(), int64_t(file.size()), header));
        // The header reports 2 or 4 bits for the PVRTC types and 0 for the plain ones, whose size
        // is counted in whole bytes per pixel.
        EXPECT_EQ(header.bitsPerPixel, c.compressed ? (c.pixelType == 0x0D ? 2 : 4) : 0);
    }
}

TEST(CompressedTextureWalk, TheHeaderGivesTheLoaderItsFormatFromThePixelType) {
    const struct {
        int pixelType, bitCount;
        uint32_t alphaMask;
        int32_t format;
    } cases[] = {
        {0x19, 4, 1, 0x8C02}, {0x19, 4, 0, 0x8C00}, {0x18, 2, 1, 0x8C03},
        {0x0C, 2, 0, 0x8C01}, {0x0D, 4, 0, 0x8C01}, {0x12, 32, 0xFF, 0},
    };
    for (const auto& c : cases) {
        auto file = pvrFileOf(8, 8, c.pixelType, c.bitCount, 0);
        // A non-zero alpha mask selects the RGBA variant of the format and 0 the RGB one: type
        // 0x19 gives 0x8C02 or 0x8C00. For a type that is not PVRTC the format is 0 whatever the
        // mask.
        putLittle32(file, 40, c.alphaMask);
        CompressedTextureUpload::PvrHeader header;
        // 52 bytes with no data are enough for the header to be read; 51, tried below, are not.
        ASSERT_TRUE(CompressedTextureUpload::readPvrHeader(file.data(), 52, header));
        EXPECT_EQ(header.pvrtcFormat, c.format) << std::hex << c.pixelType;
    }
    std::vector<uint8_t> shortFile(51);
    CompressedTextureUpload::PvrHeader header;
    EXPECT_FALSE(CompressedTextureUpload::readPvrHeader(shortFile.data(), 51, header));
}

// DXT blocks written by hand.
std::vector<uint8_t> colourBlockOf(uint16_t c0, uint16_t c1, uint32_t indices) {
    // Two 16-bit colours, then 2 index bits for each of the 16 pixels, with the low byte first
    // throughout. Pixel 0 has the lowest bits.
    return {uint8_t(c0),
            uint8_t(c0 >> 8),
            uint8_t(c1),
            uint8_t(c1 >> 8),
            uint8_t(indices),
            uint8_t(indices >> 8),
            uint8_t(indices >> 16),
            uint8_t(indices >> 24)};
}

// Reads one pixel as 0xAABBGGRR. It suits calls recorded with RGBA bytes and rows without padding,
// since the row step is the call's width times 4.
uint32_t pixelWord(const RecordedCall& call, int x, int y) {
    const uint8_t* p = &call.data[(size_t(y) * call.width + x) * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Pixel i of a block takes index i & 3: the first row shows entries 0 to 3.
constexpr uint32_t ENTRIES_ACROSS = 0xE4E4E4E4;

TEST(CompressedTextureS3tc, TheRedBlueDxt1BlockGivesTheWidenedPalette) {
    const struct {
        const char* what;
        uint16_t c0, c1;
        uint32_t expected[4];  // 0xAABBGGRR
    } cases[] = {
        {"four colours", 0xF800, 0x001F, {0xFF0307FB, 0xFFFB0703, 0xFF5507A8, 0xFFA80755}},
        // Colour 0 <= colour 1: the half-way entry and transparent black.
        {"three colours", 0x001F, 0xF800, {0xFFFB0703, 0xFF0307FB, 0xFF7F077F, 0x00000000}},
    };
    for (const auto& c : cases) {
        UploadRecorder recorder;
        // Red 0xF800 widens to 251, 7, 3 and blue 0x001F to 3, 7, 251. The third entry's red is (2
        // * 251 + 3) / 3 = 168, or 0xA8, and the fourth's (251 + 2 * 3) / 3 = 85, or 0x55. In
        // three-colour mode the middle is (251 + 3) / 2 = 127, or 0x7F.
        uploadThroughBinding(recorder, DXT1_RGB, 4, 4, colourBlockOf(c.c0, c.c1, ENTRIES_ACROSS));
        ASSERT_EQ(recorder.calls.size(), 1u) << c.what;
        const RecordedCall& call = recorder.calls[0];
        EXPECT_FALSE(call.compressed);
        EXPECT_EQ(call.format, GL_RGBA);
        EXPECT_EQ(call.type, GL_UNSIGNED_BYTE);
        for (int x = 0; x < 4; ++x) {
            // Any row would do, as the index word repeats the same byte for the four rows. The
            // transparent entry keeps alpha 0 even though the upload asks for the RGB format.
            EXPECT_EQ(pixelWord(call, x, 2), c.expected[x]) << c.what << " entry " << x;
        }
    }
}

TEST(CompressedTextureS3tc, BothDxt5AlphaRampsAndDxt3Nibbles) {
    auto dxt5 = [](uint8_t a0, uint8_t a1) {
        // Pixel i takes alpha index i & 7.
        uint64_t bits = 0;
        // Three bits a pixel fill 48 bits, which the loop further down writes out as six bytes
        // after the two alpha endpoints.
        for (int i = 0; i < 16; ++i) {
            bits |= uint64_t(i & 7) << (3 * i);
        }
        std::vector<uint8_t> block{a0, a1};
        for (int k = 0; k < 6; ++k) {
            block.push_back(uint8_t(bits >> (8 * k)));
        }
        auto colour = colourBlockOf(0xFFFF, 0xFFFF, 0);
        block.insert(block.end(), colour.begin(), colour.end());
        return block;
    };
    // Four bits a pixel, low nibble first: the byte 0x10 gives pixel 0 the value 0 and pixel 1 the
    // value 1, and 1 * 17 = 17.
    std::vector<uint8_t> dxt3{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    auto colour = colourBlockOf(0xFFFF, 0xFFFF, 0);
    dxt3.insert(dxt3.end(), colour.begin(), colour.end());
    const struct {
        const char* what;
        int32_t format;
        std::vector<uint8_t> block;
        int alphas[8];
    } cases[] = {
        {"eight values", DXT5_RGBA, dxt5(255, 0), {255, 0, 218, 182, 145, 109, 72, 36}},
        {"six values, 0 and 255", DXT5_RGBA, dxt5(0, 255), {0, 255, 51, 102, 153, 204, 0, 255}},
        {"nibbles x 17", 0x83F2, dxt3, {0, 17, 34, 51, 68, 85, 102, 119}},
    };
    for (const auto& c : cases) {
        UploadRecorder recorder;
        uploadThroughBinding(recorder, c.format, 4, 4, c.block);
        ASSERT_EQ(recorder.calls.size(), 1u) << c.what;
        for (int i = 0; i < 8; ++i) {
            // The first two rows hold pixels 0 to 7 and so show each alpha index once. When the
            // first endpoint is larger, index 2 is 6 * 255 / 7 = 218; otherwise it is 255 / 5 =
            // 51, and indices 6 and 7 are fixed at 0 and 255.
            uint32_t word = pixelWord(recorder.calls[0], i & 3, i >> 2);
            EXPECT_EQ(int(word >> 24), c.alphas[i]) << c.what << " pixel " << i;
            EXPECT_EQ(word & 0xFFFFFF, 0xFBFFFBu) << c.what;  // 0xFFFF widened, OR 0x30703
        }
    }
}

TEST(CompressedTextureS3tc, PremultipliedFormatsAreDividedByAlphaAndClamped) {
    // DXT4: alpha 0x80 throughout; colour 0xFFFF widens to 255, 255, 255 and
    // divides to 255 x 255 / 128 = 508, clamped to 255; colour 0x4208 (8, 16,
    // 8) widens to 67, 71, 67 and divides to 133, 141, 133.
    std::vector<uint8_t> block{0x80, 0x80, 0, 0, 0, 0, 0, 0};
    auto colour = colourBlockOf(0xFFFF, 0x4208, 0x55555555);  // index 1 everywhere
    block.insert(block.end(), colour.begin(), colour.end());
    // The FourCC in the file decides how the blocks are decoded, not the format of the call: the
    // same DXT5 constant goes with a DXT4 file here and a DXT2 file below.
    auto file = ddsFileOf(4, 4, 1, "DXT4", block);
    UploadRecorder recorder;
    uploadThroughBinding(recorder, DXT5_RGBA, 4, 4, file);
    ASSERT_EQ(recorder.calls.size(), 1u) << recorder.logs;
    EXPECT_EQ(pixelWord(recorder.calls[0], 1, 1), 0x80858D85u);
    block[8] = block[9] = 0xFF;
    // The indices still select colour 1 everywhere, so it is this pair of bytes that makes the
    // pixels white.
    block[10] = block[11] = 0xFF;  // colour 0 = colour 1 = white
    UploadRecorder clamped;
    uploadThroughBinding(clamped, DXT5_RGBA, 4, 4, ddsFileOf(4, 4, 1, "DXT2", block));
    ASSERT_EQ(clamped.calls.size(), 1u) << clamped.logs;
    // DXT2's nibbles: pixel 0 has alpha 0 and stays as it is; pixel 1 has
    // 8 x 17 = 136, and 251 x 255 / 136 = 470 clamps to 255.
    EXPECT_EQ(pixelWord(clamped.calls[0], 0, 0), 0x00FBFFFBu);
    EXPECT_EQ(pixelWord(clamped.calls[0], 1, 0), 0x88FFFFFFu);
}

TEST(CompressedTextureS3tc, ASixBySixLevelWritesExactlyItsThirtySixPixels) {
    // Four DXT1 blocks, each a flat colour of its own, decoded into a canvas
    // with guard bytes around the 6 x 6 pixels.
    std::vector<uint8_t> blocks;
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (uint16_t c : colours) {
        // Equal endpoints select the three-colour mode, but index 0 is still the first colour, and
        // opaque.
        auto b = colourBlockOf(c, c, 0);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    const int64_t rowBytes = 8 * 4;  // rows 8 pixels apart: 2 guard pixels each
    std::vector<uint8_t> canvas(size_t(rowBytes) * 8, 0xCD);
    // The number is the letters DXT1 as a little-endian word. Six pixels need two blocks each way,
    // and the second block of a row or column gives up 2 of its 4 pixels, which must not reach the
    // guard bytes.
    CompressedTextureUpload::decodeDxt(blocks.data(), 0x31545844, 6, 6, canvas.data(), rowBytes);
    int written = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint8_t* p = &canvas[size_t(y) * rowBytes + x * 4];
            // A decoded pixel here has an alpha of 255, so it cannot be mistaken for the guard
            // value 0xCD.
            bool guard = p[0] == 0xCD && p[1] == 0xCD && p[2] == 0xCD && p[3] == 0xCD;
            bool inside = x < 6 && y < 6;
            EXPECT_EQ(guard, !inside) << x << "," << y;
            written += inside && !guard;
            if (inside) {
                // Blocks are stored row by row: pixel 5, 1 belongs to block 1 and pixel 1, 5 to
                // block 2.
                auto expected = colourBlockOf(colours[(y / 4) * 2 + x / 4], 0, 0);
                EXPECT_EQ(p[3], 255);
                // The first two bytes of the block are put together again as the colour, whose top
                // five bits are red. They widen to the high bits with 3 below, so 31 becomes 251
                // and 0 becomes 3.
                EXPECT_EQ(p[0], ((((expected[1] << 8) | expected[0]) >> 11) << 3) | 3);
            }
        }
    }
    EXPECT_EQ(written, 36);
    UploadRecorder recorder;
    uploadThroughBinding(recorder, DXT1_RGB, 6, 6, blocks);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].width, 6);
    EXPECT_EQ(recorder.calls[0].height, 6);
}

TEST(CompressedTextureS3tc, DdsChainsHalveToOneByOneAndStopThere) {
    auto blocksFor = [](std::vector<std::pair<int, int>> sides) {
        std::vector<uint8_t> blocks;
        for (auto [w, h] : sides) {
            // Sides round up to whole blocks of 16 bytes, so 8 x 8 takes 64 bytes and 4 x 4, 2 x 2
            // and 1 x 1 take 16 each, 112 for the square chain.
            blocks.resize(blocks.size() + size_t((w + 3) / 4 * ((h + 3) / 4) * 16), 0x5A);
        }
        return blocks;
    };
    auto square = blocksFor({{8, 8}, {4, 4}, {2, 2}, {1, 1}});
    auto wide = blocksFor({{8, 4}, {4, 2}, {2, 1}, {1, 1}});
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<int> sides;
    } cases[] = {
        {"count 4", ddsFileOf(8, 8, 4, "DXT5", square), {8, 8, 4, 4, 2, 2, 1, 1}},
        {"count 2", ddsFileOf(8, 8, 2, "DXT5", square), {8, 8, 4, 4}},
        {"count longer than the chain",
         ddsFileOf(8, 8, 40, "DXT5", square),
         {8, 8, 4, 4, 2, 2, 1, 1}},
        {"count near 2^31", ddsFileOf(8, 8, 0x7FFFFFFF, "DXT5", square), {8, 8, 4, 4, 2, 2, 1, 1}},
        {"count 2^32 - 1 (unsigned)",
         ddsFileOf(8, 8, int(0xFFFFFFFFu), "DXT5", square),
         {8, 8, 4, 4, 2, 2, 1, 1}},
        {"non-square", ddsFileOf(8, 4, 9, "DXT5", wide), {8, 4, 4, 2, 2, 1, 1, 1}},
        {"data for two levels",
         ddsFileOf(8, 8, 4, "DXT5", blocksFor({{8, 8}, {4, 4}})),
         {8, 8, 4, 4}},
        {"count 0", ddsFileOf(8, 8, 0, "DXT5", square), {}},
        {"uncompressed RGB", ddsFileOf(8, 8, 1, "DXT5", square, 0x40), {}},
        {"unknown FourCC", ddsFileOf(8, 8, 1, "ATI2", square), {}},
        {"oversized sides", ddsFileOf(0x40000000, 0x40000000, 1, "DXT5", square), {}},
        {"negative sides", ddsFileOf(-8, 8, 1, "DXT5", square), {}},
        {"header size past the data",
         [&] {
             auto f = ddsFileOf(8, 8, 1, "DXT5", square);
             // A start of the data computed from this size would lie far beyond the array, or wrap
             // round in 32 bits.
             putLittle32(f, 4, 0xFFFFFFF0u);
             return f;
         }(),
         {}},
    };
    for (const auto& c : cases) {
        UploadRecorder recorder;
        // The call claims 64 x 64 at level 2. The sides come from the file all the same, while the
        // level is where the chain starts.
        uploadThroughBinding(recorder, DXT5_RGBA, 64, 64, c.file, -1, 2);
        // A chain ends at whichever comes first: the mip count, the 1 x 1 level or the end of the
        // data. The count is read as unsigned, so a word with all bits set is a very long chain
        // and not a negative one. A file that is refused leaves an empty list.
        EXPECT_EQ(sidesOf(recorder.calls), c.sides) << c.what << "\n" << recorder.logs;
        for (size_t k = 0; k < recorder.calls.size(); ++k) {
            EXPECT_EQ(recorder.calls[k].level, int32_t(2 + k)) << c.what;
        }
    }
}

TEST(CompressedTextureS3tc, DataIsADdsFileOnlyWhenItHoldsADdsHeader) {
    // Raw DXT1 blocks whose first colours are 0x4444 and 0x2053 start with
    // the bytes D, D, S, space.
    auto block = colourBlockOf(0x4444, 0x2053, ENTRIES_ACROSS);
    // Confirms the premise of the first two cases: the magic alone would make these blocks look
    // like a DDS file.
    ASSERT_EQ(std::memcmp(block.data(), "DDS ", 4), 0);
    std::vector<uint8_t> sixtyBytes(block);
    sixtyBytes.resize(60, 0);
    const struct {
        const char* what;
        int32_t width, height;
        std::vector<uint8_t> bytes;
        int32_t imageSize;
        size_t uploads;
        const char* logged;
    } cases[] = {
        {"one raw block", 4, 4, block, -1, 1, ""},
        {"60 bytes of raw blocks", 8, 8, sixtyBytes, -1, 1, ""},
        {"a whole DDS header in an imageSize of 64", 8, 8,
         ddsFileOf(8, 8, 1, "DXT1", std::vector<uint8_t>(32)), 64, 1, ""},
        {"width -4", -4, 4, block, -1, 0, "sides must be positive"},
        {"height 0", 4, 0, block, -1, 0, "sides must be positive"},
        {"blocks missing", 8, 8, block, -1, 0, "needs 32 bytes, 8 are left"},
    };
    for (const auto& c : cases) {
        UploadRecorder recorder;
        // imageSize counts as well as the array: the third case has its whole 128-byte header in
        // memory but offers 64 bytes, so they are taken as raw blocks. An 8 x 8 DXT1 level needs
        // four blocks of 8 bytes, 32 in all.
        uploadThroughBinding(recorder, DXT1_RGBA, c.width, c.height, c.bytes, c.imageSize);
        ASSERT_EQ(recorder.calls.size(), c.uploads) << c.what << "\n" << recorder.logs;
        EXPECT_NE(recorder.logs.find(c.logged), std::string::npos) << c.what << recorder.logs;
        // Refused uploads record no call, so there is none to look at.
        if (c.uploads == 1) {
            EXPECT_EQ(recorder.calls[0].width, c.width) << c.what;
            EXPECT_EQ(recorder.calls[0].height, c.height) << c.what;
        }
    }
}

TEST(CompressedTextureForward, OtherFormatsReachGLAsGivenOrAreSkippedWhenShort) {
    // 32 bytes of palette and 32 of indices, 64 in all.
    std::vector<uint8_t> palette(16 * 2 + 8 * 8 / 2, 0x33);
    UploadRecorder recorder;
    uploadThroughBinding(recorder, 0x8B90, 8, 8, palette);
    // Claims 65 bytes of an array of 64. The upload is dropped with a log entry, so the number of
    // calls stays at the one made before.
    uploadThroughBinding(recorder, 0x8B90, 8, 8, palette, int32_t(palette.size()) + 1);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].data, palette);
    EXPECT_NE(recorder.logs.find("glCompressedTexImage2D skipped: needs 65 bytes"),
              std::string::npos)
        << recorder.logs;
}

}  // namespace
