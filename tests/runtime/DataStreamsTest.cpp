// Data streams: big-endian golden bytes written and read back, the
// 16-bit-length text form, and the end-of-data rules (only readByte,
// readFully and readUTF throw; the other reads take a missing byte as 0xFF).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ByteArrays.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/io/ByteArrayOutputStream.h"
#include "java/io/DataInputStream.h"
#include "java/io/DataOutputStream.h"
#include "java/io/EOFException.h"
#include "java/io/UTFDataFormatException.h"
#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"

namespace {

using java::io::ByteArrayInputStream;
using java::io::ByteArrayOutputStream;
using java::io::DataInput;
using java::io::DataInputStream;
using java::io::DataOutputStream;
using java::io::EOFException;
using java::lang::String;
using vxtest::bytesOf;
using vxtest::valuesOf;

// Writes values through DataOutputStream, compares the bytes with fixed lists, and reads those
// lists back through DataInputStream. written collects what a lambda writes, reader wraps a list
// as a stream, and textOf and unitsOf convert between Strings and their 16-bit units. Further
// tables shorten or damage the data to fix which reads throw, which fill up and which stop early.
// The remaining tests cover block reads, the size limit of the text form, type lookup and null
// streams.
JavaPtr<String> textOf(const std::vector<unsigned short>& units) {
    return JavaPtr<String>(new String(units.data(), static_cast<int32_t>(units.size())));
}

// Copies by length() and not up to a terminator, so texts with zero units or surrogates compare
// exactly. The pointer must not be null.
std::vector<unsigned short> unitsOf(const JavaPtr<String>& s) {
    return std::vector<unsigned short>(s->units, s->units + s->length());
}

// Bytes are given as ints, so that values such as 0xFF can be listed without casts to signed char.
JavaPtr<DataInputStream> reader(const std::vector<int>& values) {
    return jnew<DataInputStream>(
        JavaPtr<java::io::InputStream>(jnew<ByteArrayInputStream>(bytesOf(values))));
}

// The sink is kept in its own pointer to fetch the bytes afterwards. There is no flush in between,
// so writes must go straight through to it.
std::vector<int> written(const std::function<void(DataOutputStream&)>& write) {
    auto sink = jnew<ByteArrayOutputStream>();
    auto out = jnew<DataOutputStream>(JavaPtr<java::io::OutputStream>(sink));
    write(*out);
    return valuesOf(sink->toByteArray());
}

// checkRead gets the listed bytes and not the writer's output, so a mistake made the same way in
// both directions cannot cancel out.
struct Golden {
    const char* what;
    std::function<void(DataOutputStream&)> write;
    std::vector<int> bytes;
    std::function<void(DataInputStream&)> checkRead;
};

TEST(DataStreams, GoldenBytesRoundTrip) {
    // One unit for each encoded length, plus zero, which is stored as a single 0x00 byte. The
    // sizes 1 + 1 + 2 + 3 give the count of 7 in the expected bytes.
    const std::vector<unsigned short> mixed = {0x41, 0x00, 0xE9, 0x20AC};
    // A surrogate pair is stored unit by unit, three bytes each.
    const std::vector<unsigned short> pair = {0xD83D, 0xDE00};
    // The last and first values of neighbouring lengths: 0x7F takes one byte, 0x80 and 0x7FF take
    // two, 0x800 takes three. That makes 8 bytes.
    const std::vector<unsigned short> borders = {0x7F, 0x80, 0x7FF, 0x800};
    // In the "low word unsigned" case the lower half is 0x80000000, negative as an int. Joined
    // with its sign extended, it would spoil the 1 in the upper half.
    const Golden cases[] = {
        {"writeInt 258",
         [](auto& o) { o.writeInt(258); },
         {0, 0, 1, 2},
         [](auto& i) { EXPECT_EQ(i.readInt(), 258); }},
        {"writeInt min",
         [](auto& o) { o.writeInt(INT32_MIN); },
         {0x80, 0, 0, 0},
         [](auto& i) { EXPECT_EQ(i.readInt(), INT32_MIN); }},
        {"writeShort -2",
         [](auto& o) { o.writeShort(-2); },
         {0xFF, 0xFE},
         [](auto& i) { EXPECT_EQ(i.readShort(), -2); }},
        {"readUnsignedShort",
         [](auto& o) { o.writeShort(-2); },
         {0xFF, 0xFE},
         [](auto& i) { EXPECT_EQ(i.readUnsignedShort(), 65534); }},
        {"writeChar",
         [](auto& o) { o.writeChar(0x20AC); },
         {0x20, 0xAC},
         [](auto& i) { EXPECT_EQ(i.readChar(), 0x20AC); }},
        {"writeLong -1",
         [](auto& o) { o.writeLong(-1); },
         {255, 255, 255, 255, 255, 255, 255, 255},
         [](auto& i) { EXPECT_EQ(i.readLong(), -1); }},
        {"low word unsigned",
         [](auto& o) { o.writeLong((1LL << 32) + (1LL << 31)); },
         {0, 0, 0, 1, 0x80, 0, 0, 0},
         [](auto& i) { EXPECT_EQ(i.readLong(), (1LL << 32) + (1LL << 31)); }},
        {"writeByte and boolean",
         [](auto& o) {
             // Only the low eight bits are stored: 0x1FE becomes 0xFE, which readByte returns as
             // the signed value -2.
             o.writeByte(0x1FE);
             o.writeBoolean(true);
             o.writeBoolean(false);
         },
         {0xFE, 1, 0},
         [](auto& i) {
             EXPECT_EQ(i.readByte(), -2);
             EXPECT_TRUE(i.readBoolean());
             EXPECT_FALSE(i.readBoolean());
         }},
        {"writeFloat 1.5",
         [](auto& o) { o.writeFloat(1.5f); },
         {0x3F, 0xC0, 0, 0},
         [](auto& i) { EXPECT_EQ(i.readFloat(), 1.5f); }},
        {"writeDouble -2",
         [](auto& o) { o.writeDouble(-2.0); },
         {0xC0, 0, 0, 0, 0, 0, 0, 0},
         [](auto& i) { EXPECT_EQ(i.readDouble(), -2.0); }},
        {"writeChars",
         [&](auto& o) {
             // Two bytes per unit and no count in front, so a reader has to know the number of
             // characters.
             o.writeChars(textOf({0x41, 0x20AC}));
         },
         {0, 0x41, 0x20, 0xAC},
         [](auto& i) {
             EXPECT_EQ(i.readChar(), 0x41);
             EXPECT_EQ(i.readChar(), 0x20AC);
         }},
        {"writeUTF empty",
         [](auto& o) { o.writeUTF(textOf({})); },
         {0, 0},
         [](auto& i) { EXPECT_EQ(i.readUTF()->length(), 0); }},
        {"writeUTF mixed",
         [&](auto& o) { o.writeUTF(textOf(mixed)); },
         {0, 7, 0x41, 0x00, 0xC3, 0xA9, 0xE2, 0x82, 0xAC},
         [&](auto& i) { EXPECT_EQ(unitsOf(i.readUTF()), mixed); }},
        {"writeUTF at the borders of one, two and three bytes",
         [&](auto& o) { o.writeUTF(textOf(borders)); },
         {0, 8, 0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80},
         [&](auto& i) { EXPECT_EQ(unitsOf(i.readUTF()), borders); }},
        {"writeUTF surrogates",
         [&](auto& o) { o.writeUTF(textOf(pair)); },
         {0, 6, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80},
         [&](auto& i) { EXPECT_EQ(unitsOf(i.readUTF()), pair); }},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(written(c.write), c.bytes);
        auto in = reader(c.bytes);
        c.checkRead(*in);
        // Catches a read that gives the right value but takes too few bytes.
        EXPECT_EQ(in->read(), -1) << "every byte is consumed";
    }
}

TEST(DataStreams, MissingBytesReadAsFFWhereNoEndIsDetected) {
    struct Case {
        const char* what;
        std::vector<int> bytes;
        // Results are widened to 64 bits, which keeps an unsigned 0xFFFF apart from a signed -1.
        std::function<int64_t(DataInputStream&)> read;
        int64_t expected;
    };
    // The end marker -1 is cut to its low byte when values are put together, so {1, 2} reads as
    // 0x0102FFFF. readUnsignedByte passes the -1 on unchanged, and readBoolean takes it as true
    // because it is not zero.
    const Case cases[] = {
        {"readInt", {}, [](auto& i) { return i.readInt(); }, -1},
        {"readInt of two bytes", {1, 2}, [](auto& i) { return i.readInt(); }, 0x0102FFFF},
        {"readShort", {}, [](auto& i) { return i.readShort(); }, -1},
        {"readLong", {}, [](auto& i) { return i.readLong(); }, -1},
        {"readChar", {}, [](auto& i) { return i.readChar(); }, 0xFFFF},
        {"readUnsignedShort", {}, [](auto& i) { return i.readUnsignedShort(); }, 0xFFFF},
        {"readUnsignedByte", {}, [](auto& i) { return i.readUnsignedByte(); }, -1},
        {"readBoolean", {}, [](auto& i) { return i.readBoolean() ? 1 : 0; }, 1},
    };
    for (const Case& c : cases) {
        auto in = reader(c.bytes);
        EXPECT_EQ(c.read(*in), c.expected) << c.what;
    }
}

TEST(DataStreams, ReadByteReadFullyAndReadUTFThrowAtTheEnd) {
    EXPECT_THROW(reader({})->readByte(), EOFException);
    // Two bytes are there but three are asked for: a partly filled array counts as failure.
    EXPECT_THROW(reader({1, 2})->readFully(bytesOf({0, 0, 0})), EOFException);
    // The count promises five bytes and only three follow.
    EXPECT_THROW(reader({0, 5, 0x41, 0x42, 0x43})->readUTF(), EOFException);
    EXPECT_THROW(reader({})->readUTF(), EOFException) << "an exhausted count reads as 65535";
}

TEST(DataStreams, ReadFullyCollectsAcrossShortBlockReads) {
    // A source that hands out at most one byte per block read.
    class Trickle : public ByteArrayInputStream {
      public:
        using ByteArrayInputStream::read;
        // Cuts larger requests to one byte but passes zero and negative lengths on unchanged.
        // readFully must therefore loop: three bytes take three calls.
        int32_t read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override {
            return ByteArrayInputStream::read(b, off, len < 1 ? len : 1);
        }
    };
    JavaPtr<Trickle> source(new Trickle());
    // new Trickle() alone gives the source no data; this call hands it the bytes and has to come
    // before the first read.
    source->VELMinvokeconstructor(bytesOf({1, 2, 3, 4}));
    auto in = jnew<DataInputStream>(JavaPtr<java::io::InputStream>(source));
    // The 9 at each end is a guard: reading three bytes to offset 1 must leave both in place.
    auto target = bytesOf({9, 0, 0, 0, 9});
    in->readFully(target, 1, 3);
    EXPECT_EQ(valuesOf(target), (std::vector<int>{9, 1, 2, 3, 9}));

    in->readFully(target, 0, 0);
    EXPECT_EQ(in->read(), 4) << "a zero-length readFully reads nothing";
    EXPECT_THROW(in->readFully(target, 0, -1), java::lang::IndexOutOfBoundsException);
    // 3 + 3 goes past the five elements. The source is already used up here, so getting this
    // exception and not EOFException shows that the range is checked before anything is read.
    EXPECT_THROW(in->readFully(target, 3, 3), java::lang::IndexOutOfBoundsException);
}

TEST(DataStreams, ReadUTFStopsAtInvalidOrCutOffForms) {
    struct Case {
        const char* what;
        std::vector<int> bytes;
        std::vector<unsigned short> units;
    };
    // The first two bytes are the count. A bad or cut-off form ends the text without an exception,
    // and the units before it are kept. Continuation bytes are only masked: C3 29 gives 0xC0 +
    // 0x29, which is 0xE9.
    const Case cases[] = {
        {"continuation byte as lead", {0, 3, 0x41, 0x80, 0x42}, {0x41}},
        {"lead 0xF0", {0, 3, 0x41, 0xF0, 0x42}, {0x41}},
        {"continuation bits not checked", {0, 2, 0xC3, 0x29}, {0xE9}},
        // Cut off by the count: the bytes after the count belong to the
        // next value and must not be decoded.
        {"two-byte form cut off", {0, 2, 0x41, 0xC3, 0xA9}, {0x41}},
        {"three-byte form cut off", {0, 3, 0x41, 0xE2, 0x82, 0xAC}, {0x41}},
        {"three-byte form with one byte", {0, 1, 0xE2, 0x82, 0xAC}, {}},
    };
    for (const Case& c : cases) {
        auto in = reader(c.bytes);
        EXPECT_EQ(unitsOf(in->readUTF()), c.units) << c.what;
    }
    // The bytes after the count stay for the next read.
    auto in = reader({0, 2, 0x41, 0xC3, 0xA9});
    // The count of 2 covers 0x41 and 0xC3. The lone 0xC3 is consumed though it yields no unit, so
    // the next read starts at 0xA9.
    in->readUTF();
    EXPECT_EQ(in->read(), 0xA9);
}

TEST(DataStreams, WriteUTFRefusesTextsOver65535BytesAndWritesNothing) {
    // The largest text that fits, since 21845 * 3 is exactly what a 16-bit count can hold.
    std::vector<unsigned short> units(21845, 0x0800);  // 3 bytes each: 65535
    auto sink = jnew<ByteArrayOutputStream>();
    auto out = jnew<DataOutputStream>(JavaPtr<java::io::OutputStream>(sink));
    out->writeUTF(textOf(units));
    EXPECT_EQ(sink->size(), 2 + 65535);
    auto in = reader(valuesOf(sink->toByteArray()));
    // The static form takes any DataInput and must decode the same way as the member.
    EXPECT_EQ(unitsOf(DataInputStream::readUTF(JavaPtr<DataInput>(in))), units);

    // Empties the sink, so that a size of 0 after the refused write proves that not even the count
    // went out. The length must be worked out before the first byte is written.
    sink->reset();
    // One more unit makes 65538 bytes, three over the limit.
    units.push_back(0x0800);
    EXPECT_THROW(out->writeUTF(textOf(units)), java::io::UTFDataFormatException);
    EXPECT_EQ(sink->size(), 0);
}

TEST(DataStreams, AnswerTheirInterfacesAndRefuseANullSource) {
    auto in = reader({1});
    // An interface base can lie at another address than the object itself, so the lookup has to
    // return the adjusted pointer, as static_cast does.
    EXPECT_EQ(in->castAsTypeID(DataInput::getClassTypeID()), static_cast<DataInput*>(in.get()));
    EXPECT_EQ(in->castAsTypeID(java::io::InputStream::getClassTypeID()), in.get());
    EXPECT_EQ(in->castAsTypeID(java::io::DataOutput::getClassTypeID()), nullptr);

    // A null source is accepted at construction. available() and close() cope with it, and the
    // first real read throws.
    auto orphan = jnew<DataInputStream>(JavaPtr<java::io::InputStream>());
    EXPECT_EQ(orphan->available(), 0);
    orphan->close();
    EXPECT_THROW(orphan->readInt(), java::lang::NullPointerException);
    // The writing side behaves alike: the null target shows up only at the first write.
    auto mute = jnew<DataOutputStream>(JavaPtr<java::io::OutputStream>());
    EXPECT_THROW(mute->writeInt(1), java::lang::NullPointerException);
}

}  // namespace
