// Array byte streams: reading with mark and reset, end-of-data answers, the
// in-place growth of the output array, and the safe failures for bad parts
// and reads after close.
#include <gtest/gtest.h>

#include "ByteArrays.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/io/ByteArrayOutputStream.h"
#include "java/io/EOFException.h"
#include "java/io/IOException.h"
#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"

namespace {

using java::io::ByteArrayInputStream;
using java::io::ByteArrayOutputStream;
using java::io::InputStream;
using vxtest::bytesOf;
using vxtest::valuesOf;

// Each call wraps its own array, so a test can move, mark or close its stream without disturbing
// another.
JavaPtr<ByteArrayInputStream> over(const std::vector<int>& values) {
    return jnew<ByteArrayInputStream>(bytesOf(values));
}

TEST(ByteArrayInputStream, ReadsBlocksThenAnswersMinusOne) {
    auto in = over({1, 2, 3, 4, 0xFF});
    auto buffer = bytesOf({0, 0, 0});
    EXPECT_EQ(in->read(buffer, 0, 3), 3);
    EXPECT_EQ(valuesOf(buffer), (std::vector<int>{1, 2, 3}));
    // Two of the five bytes are left, so the read comes back short with 2; -1 is kept for a read
    // that finds nothing.
    EXPECT_EQ(in->read(buffer, 0, 3), 2);
    // The short read touches just the slots it filled: the 3 in the last slot is still there from
    // the first read.
    EXPECT_EQ(valuesOf(buffer), (std::vector<int>{4, 0xFF, 3}));
    EXPECT_EQ(in->read(buffer, 0, 3), -1);
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(in->available(), 0);
}

TEST(ByteArrayInputStream, SingleBytesAreUnsignedAndMarkResetRewinds) {
    auto in = over({10, 0xFF, 30, 40, 50});
    EXPECT_EQ(in->read(), 10);
    EXPECT_EQ(in->read(), 255);
    EXPECT_TRUE(in->markSupported());
    // The limit of 0 does not expire the mark: two bytes are read past it, and reset still goes
    // back to index 2.
    in->mark(0);
    EXPECT_EQ(in->read(), 30);
    EXPECT_EQ(in->read(), 40);
    in->reset();
    EXPECT_EQ(in->read(), 30);
    // Rereading 30 moves the position to 3 of 5, which leaves 2.
    EXPECT_EQ(in->available(), 2);
}

TEST(ByteArrayInputStream, ResetWithoutMarkReturnsToStart) {
    auto in = over({7, 8});
    in->read();
    in->read();
    in->reset();
    EXPECT_EQ(in->read(), 7);
}

TEST(ByteArrayInputStream, ZeroLengthOrEmptySourceTransfersNothing) {
    auto in = over({1, 2});
    auto buffer = bytesOf({9});
    // A zero length answers -1 even with two bytes left, so a caller can't take -1 as proof of the
    // end unless it asked for at least one byte.
    EXPECT_EQ(in->read(buffer, 0, 0), -1);
    EXPECT_EQ(in->available(), 2) << "a zero-length read must not move";

    auto empty = over({});
    EXPECT_EQ(empty->read(), -1);
    EXPECT_EQ(empty->read(buffer, 0, 1), -1);
    EXPECT_EQ(empty->available(), 0);
    EXPECT_EQ(empty->skip(10), 0);
}

TEST(ByteArrayInputStream, SkipClampsToWhatRemains) {
    auto in = over({1, 2, 3, 4, 5});
    // A negative count answers 0 and does not step back.
    EXPECT_EQ(in->skip(-4), 0);
    EXPECT_EQ(in->skip(2), 2);
    EXPECT_EQ(in->read(), 3);
    EXPECT_EQ(in->skip(100), 2);
    EXPECT_EQ(in->read(), -1);
}

TEST(ByteArrayInputStream, ReadsAfterCloseAnswerEndOfData) {
    auto in = over({1, 2, 3});
    in->read();
    // The mark is set at index 1 so that the reset after close has somewhere to go back to; bytes
    // 2 and 3 must still not come back.
    in->mark(0);
    in->close();
    auto buffer = bytesOf({0, 0});
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(in->read(buffer, 0, 2), -1);
    EXPECT_EQ(in->skip(5), 0);
    EXPECT_EQ(in->available(), 0);
    in->reset();
    EXPECT_EQ(in->read(), -1);
}

TEST(ByteArrayInputStream, BadPartsThrowAndMoveNothing) {
    auto in = over({1, 2, 3});
    auto buffer = bytesOf({0, 0, 0, 0});
    struct Part {
        int off, len;
    };
    // The buffer holds 4 bytes. {3, 2} ends one past it, {5, 0} starts outside although it asks
    // for nothing, and INT32_MAX + 2 would wrap negative in a 32-bit sum and slip under a plain
    // end check.
    for (Part p : {Part{-1, 1}, Part{0, -1}, Part{3, 2}, Part{5, 0}, Part{INT32_MAX, 2}}) {
        EXPECT_THROW(in->read(buffer, p.off, p.len), java::lang::IndexOutOfBoundsException)
            << p.off << "," << p.len;
    }
    EXPECT_THROW(in->read(nullptr, 0, 1), java::lang::NullPointerException);
    EXPECT_EQ(in->available(), 3);
}

// A source whose only byte is 0xFF, then an IOException.
class FailingSource : public InputStream {
  public:
    using InputStream::read;
    // The inherited block read gets its bytes through this override. Declaring it hides the other
    // read overloads, which is why the class brings them back with a using-declaration.
    int32_t read() override {
        if (served++ == 0) {
            return 0xFF;
        }
        // The subclass is thrown on purpose, so the test can tell a failure passed on as it is
        // from one that arrives as a plain IOException.
        throw java::io::EOFException();
    }
    int served = 0;
};

// In the first call the failure strikes at the second byte and is swallowed, giving the count 1.
// The second call fails before storing anything, so there is no count to give and the exception
// comes out.
TEST(InputStreamBlockRead, KeepsBytesBeforeAFailureAndRethrowsAtTheFirst) {
    JavaPtr<FailingSource> source(new FailingSource());
    auto buffer = bytesOf({0, 0, 0});
    EXPECT_EQ(source->read(buffer, 0, 3), 1);
    EXPECT_EQ(valuesOf(buffer)[0], 0xFF);
    // The subclass has to be caught first: a handler for IOException placed above it would take
    // both kinds and hide the difference.
    try {
        source->read(buffer, 0, 3);
        FAIL() << "expected an IOException";
    } catch (java::io::EOFException&) {
        FAIL() << "the failure at the first byte arrives as the base class";
    } catch (java::io::IOException&) {
    }
}

TEST(ByteArrayOutputStream, GrowsTheSameArrayByAHundredBeyondTheNeed) {
    auto out = jnew<ByteArrayOutputStream>();
    // The raw pointer is kept for comparing identity later; the stream still owns the array.
    JArray<signed char>* storage = out->buf.get();
    for (int i = 0; i < 31; ++i) {
        out->write(i);
    }
    EXPECT_EQ(out->buf->length, 32);
    // The 32nd byte would fit, yet it triggers growth: the array grows as soon as a write would
    // fill its last slot. The need is 32, so the new length is 32 + 100.
    out->write(31);
    EXPECT_EQ(out->buf->length, 132);
    EXPECT_EQ(out->buf.get(), storage) << "growth keeps the array object";
    EXPECT_EQ(out->size(), 32);
    auto bytes = out->toByteArray();
    ASSERT_EQ(bytes->length, 32);
    EXPECT_EQ((*bytes)[31], 31);
    // The caller gets a separate array cut to the 32 bytes written, not the 132-byte storage.
    EXPECT_NE(bytes.get(), storage);
}

TEST(ByteArrayOutputStream, SizeZeroGrowsTo101OnTheFirstWrite) {
    auto out = jnew<ByteArrayOutputStream>(0);
    out->write(0x41);
    EXPECT_EQ(out->buf->length, 101);
    EXPECT_EQ(valuesOf(out->toByteArray()), (std::vector<int>{0x41}));
}

TEST(ByteArrayOutputStream, BlockWritesAppendAndResetReusesStorage) {
    auto out = jnew<ByteArrayOutputStream>(4);
    out->write(bytesOf({1, 2, 3, 4, 5, 6}), 1, 4);
    // Four bytes would fill the four slots exactly, which already counts as full: 4 + 100 = 104.
    EXPECT_EQ(out->buf->length, 104);
    out->write(bytesOf({7}));
    EXPECT_EQ(valuesOf(out->toByteArray()), (std::vector<int>{2, 3, 4, 5, 7}));
    out->reset();
    out->close();
    // Writing still works after close, and only the low eight bits are stored, so 0x1FF becomes
    // 0xFF. The length stays 104 because reset empties the count and keeps the array.
    out->write(0x1FF);
    EXPECT_EQ(valuesOf(out->toByteArray()), (std::vector<int>{0xFF}));
    EXPECT_EQ(out->buf->length, 104);
}

TEST(ByteArrayOutputStream, BadPartsThrowAndWriteNothing) {
    auto out = jnew<ByteArrayOutputStream>();
    auto source = bytesOf({1, 2});
    // From offset 1, two bytes would reach index 2 of a two-byte array.
    EXPECT_THROW(out->write(source, 1, 2), java::lang::IndexOutOfBoundsException);
    EXPECT_THROW(out->write(source, -1, 1), java::lang::IndexOutOfBoundsException);
    EXPECT_THROW(out->write(source, 0, -1), java::lang::IndexOutOfBoundsException);
    EXPECT_THROW(out->write(nullptr, 0, 1), java::lang::NullPointerException);
    EXPECT_EQ(out->size(), 0);
}

TEST(ByteArrayOutputStream, ToStringGivesOneUnitPerByte) {
    auto out = jnew<ByteArrayOutputStream>();
    out->write(0x41);
    // 0xE9 is negative as a signed char, so it must be widened without its sign; otherwise the
    // character would be 0xFFE9.
    out->write(0xE9);
    JavaPtr<java::lang::String> text = out->toString();
    ASSERT_EQ(text->length(), 2);
    EXPECT_EQ(text->charAt(0), 0x41);
    EXPECT_EQ(text->charAt(1), 0xE9);
}

}  // namespace
