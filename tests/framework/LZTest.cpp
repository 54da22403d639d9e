// LZ decoding of compressed resource bodies: the documented token examples,
// the typed targets, round trips through the builder's compressor, and every
// refusal of damaged input.
#include <gtest/gtest.h>

#include <random>

#include "LzCompressor.h"
#include "MemoryBundle.h"
#include "core/LZ.h"
#include "core/RM.h"
#include "java/io/IOException.h"

namespace {

using core::LZ;
using testsupport::Bytes;
using testsupport::byteStream;
using tools::respack::LzCompressor;

// A body: sizes, marker, tokens; inSize defaults to marker + tokens.
std::vector<uint8_t> body(uint32_t outSize, uint8_t marker, const std::vector<uint8_t>& tokens,
                          int64_t inSize = -1) {
    Bytes b;
    // The input size counts the marker as well as the tokens. Passing inSize lets a test state a
    // size that does not match the data.
    b.le32(outSize).le32(inSize < 0 ? static_cast<uint32_t>(tokens.size() + 1)
                                    : static_cast<uint32_t>(inSize));
    return b.u8(marker).raw(tokens).v;
}

std::vector<uint8_t> decodeBytes(const std::vector<uint8_t>& data) {
    auto in = byteStream(data);
    // A null target makes the decoder allocate the output from the size field in the body.
    auto out = LZ::decompressBytes(*in, nullptr);
    return std::vector<uint8_t>(out->data, out->data + out->length);
}

TEST(LZ, DecodesTheDocumentedTokenExamples) {
    // The marker 0xFF followed by 0 stands for a literal 0xFF; otherwise a length and a distance
    // back follow. A copy may read bytes it has just written: after 1, 2 the pair 5, 2 appends 1,
    // 2, 1, 2, 1.
    struct Case {
        const char* what;
        std::vector<uint8_t> tokens;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"escaped marker", {0x41, 0xFF, 0x00, 0x42}, {0x41, 0xFF, 0x42}},
        {"overlapping copy", {0x41, 0xFF, 0x05, 0x01}, std::vector<uint8_t>(6, 0x41)},
        {"copy of two-byte period", {1, 2, 0xFF, 0x05, 0x02}, {1, 2, 1, 2, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        auto data = body(static_cast<uint32_t>(c.expected.size()), 0xFF, c.tokens);
        // Byte 4 is the low byte of the little-endian input size, which follows the four bytes of
        // the output size.
        EXPECT_EQ(data[4], c.tokens.size() + 1) << c.what;
        EXPECT_EQ(decodeBytes(data), c.expected) << c.what;
    }
}

TEST(LZ, VariableSizeNumbersMostSignificantGroupFirst) {
    struct Case {
        uint32_t value;
        // Seven bits a byte, with the high bit set on every byte but the last: 200 is 1 * 128 +
        // 72, written 0x81 0x48. The largest int needs five bytes, the first holding just its top
        // three bits.
        std::vector<uint8_t> bytes;
    } cases[] = {{5, {0x05}},
                 {200, {0x81, 0x48}},
                 {300, {0x82, 0x2C}},
                 {0x7fffffff, {0x87, 0xff, 0xff, 0xff, 0x7f}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> written;
        LzCompressor::appendVarSize(written, c.value);
        EXPECT_EQ(written, c.bytes) << c.value;
        auto in = byteStream(c.bytes);
        int32_t value = -1;
        // The result is the number of bytes read; the number itself comes back through the
        // pointer.
        EXPECT_EQ(LZ::readVarSize(&value, *in), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(static_cast<uint32_t>(value), c.value);
    }
    // With the first byte given, the count is of the further bytes.
    auto rest = byteStream({0x48});
    int32_t value = 0;
    EXPECT_EQ(LZ::readVarSize(&value, 0x81, *rest), 1);
    EXPECT_EQ(value, 200);
}

TEST(LZ, ShortAndIntTargetsReceiveTheBigEndianImage) {
    // The output size is in bytes, so 4 fills two shorts. The marker 0x00 does not occur among the
    // tokens, which makes them plain literals.
    auto shorts = byteStream(body(4, 0x00, {0x12, 0x34, 0xFF, 0xFE}));
    JArray<short> s(2);
    LZ::decompressShorts(*shorts, s);
    EXPECT_EQ(s[0], 0x1234);
    EXPECT_EQ(s[1], -2);

    // Here the marker is 0xEE, so the zero bytes are ordinary data.
    auto ints = byteStream(body(8, 0xEE, {0x80, 0x00, 0x00, 0x01, 0x12, 0xAA, 0x05, 0x04}));
    JArray<int> i(2);
    LZ::decompressInts(*ints, i);
    EXPECT_EQ(static_cast<uint32_t>(i[0]), 0x80000001u);
    EXPECT_EQ(i[1], 0x12AA0504);
}

TEST(LZ, ByteImageHelpersAddressBytesFromTheMostSignificant) {
    JavaPtr<JArray<short>> s(new JArray<short>(1));
    core::RM::writeByteToShorts(s, 0, 0x12);
    core::RM::writeByteToShorts(s, 1, 0xFE);
    EXPECT_EQ((*s)[0], 0x12FE);
    // The byte comes back signed: 0xFE reads as -2.
    EXPECT_EQ(core::RM::readByteFromShorts(s, 1), -2);
    JavaPtr<JArray<int>> i(new JArray<int>(1));
    // Byte 1 of an int is bits 16 to 23, so 0xAB lands as 0x00AB0000; bytes that were not written
    // stay 0.
    core::RM::writeByteToInts(i, 1, 0xAB);
    core::RM::writeByteToInts(i, 3, 0x01);
    EXPECT_EQ((*i)[0], 0x00AB0001);
    EXPECT_EQ(core::RM::readByteFromInts(i, 1), static_cast<signed char>(0xAB));
}

TEST(LZ, CompressorOutputRoundTripsIntoEveryTarget) {
    std::mt19937 random(7);
    std::vector<std::vector<uint8_t>> inputs = {
        {0x42},
        std::vector<uint8_t>(5000, 0),  // one long overlapping copy
        {},
    };
    // Table-like data: rows that repeat with small changes.
    std::vector<uint8_t> table;
    for (int row = 0; row < 400; ++row) {
        for (int c = 0; c < 24; ++c) {
            // Rows five apart are identical, so copies from 120 bytes back are there to be found.
            table.push_back(static_cast<uint8_t>(c * 7 + (row % 5)));
        }
    }
    // Fills the entry that was left empty in the list above.
    inputs[2] = table;
    // Random bytes offer little to copy, so this input mainly exercises the literals.
    std::vector<uint8_t> noise(4096);
    for (auto& b : noise) {
        b = static_cast<uint8_t>(random());
    }
    inputs.push_back(noise);

    for (const auto& input : inputs) {
        auto compressed = LzCompressor::compress(input);
        EXPECT_EQ(decodeBytes(compressed), input) << input.size();
        // An int target needs whole groups of four bytes, which leaves out the one-byte input.
        if (input.size() % 4 == 0) {
            auto in = byteStream(compressed);
            JArray<int> ints(static_cast<int32_t>(input.size() / 4));
            LZ::decompressInts(*in, ints);
            for (int k = 0; k < ints.length; ++k) {
                uint32_t expected = (input[4 * k] << 24) | (input[4 * k + 1] << 16) |
                                    (input[4 * k + 2] << 8) | input[4 * k + 3];
                ASSERT_EQ(static_cast<uint32_t>(ints[k]), expected) << k;
            }
        }
    }
    EXPECT_LT(LzCompressor::compress(table).size(), table.size() / 3);
}

TEST(LZ, MarkerIsTheLeastFrequentByte) {
    std::vector<uint8_t> data;
    for (int v = 0; v < 256; ++v) {
        // Every value occurs twice except 0x37 and 0x99, which occur once. The tie goes to the
        // smaller value.
        data.insert(data.end(), v == 0x37 || v == 0x99 ? 1 : 2, static_cast<uint8_t>(v));
    }
    EXPECT_EQ(LzCompressor::chooseMarker(data), 0x37);
    // Index 8 is the marker's place, right after the two four-byte sizes.
    EXPECT_EQ(LzCompressor::compress(data)[8], 0x37);
}

TEST(LZ, DamagedBodiesAreRefusedWithIOException) {
    // Most rows break a single rule. After one literal, a distance of 2 points before the output;
    // 1 literal and a copy of 5 make 6 bytes, too many for a target of 4; an input size of 1
    // covers the marker alone.
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        size_t target;  // 0: allocate from the size field
    } cases[] = {
        {"truncated variable-size number", body(8, 0xFF, {0x41, 0xFF, 0x85}), 8},
        {"number cut by the end of the stream", body(8, 0xFF, {0x41, 0xFF, 0x85}, 100), 8},
        {"six-byte number", body(8, 0xFF, {0x41, 0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 0x01}),
         8},
        // Length 7 in six bytes: in the int range, refused by the length limit alone.
        {"six-byte number that fits in an int",
         body(8, 0xFF, {0x41, 0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x07, 0x01}), 8},
        {"copy before the output start", body(8, 0xFF, {0x41, 0xFF, 0x04, 0x02}), 8},
        {"copy with offset 0", body(8, 0xFF, {0x41, 0xFF, 0x04, 0x00}), 8},
        {"copy past the target", body(4, 0xFF, {0x41, 0xFF, 0x05, 0x01}), 4},
        {"literals past the target", body(2, 0xFF, {1, 2, 3}), 2},
        {"fewer bytes than the target", body(4, 0xFF, {1, 2, 3}), 4},
        {"input size without tokens", body(1, 0xFF, {0x41}, 1), 1},
        {"stream shorter than the input size", body(3, 0xFF, {1, 2, 3}, 50), 3},
        {"sizes cut short", {0x01, 0x00, 0x00}, 0},
        {"output size beyond the cap", body(0xFFFFFFF0u, 0xFF, {1}), 0},
    };
    for (const Case& c : cases) {
        auto in = byteStream(c.data);
        JavaPtr<JArray<signed char>> target;
        // With target 0 the pointer stays null, so the decoder has to judge the size field itself
        // and refuse 0xFFFFFFF0 instead of trying to allocate it.
        if (c.target > 0) {
            target = JavaPtr<JArray<signed char>>(
                new JArray<signed char>(static_cast<int32_t>(c.target)));
        }
        // The exception type is part of the contract: a decoder that returned partial output or
        // threw something else would fail here.
        EXPECT_THROW(LZ::decompressBytes(*in, target), java::io::IOException) << c.what;
    }
}

}  // namespace
