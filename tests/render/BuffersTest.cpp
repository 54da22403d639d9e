// The buffers of the GL binding: wrap windows, java.nio's position and limit
// ranges, relative and absolute access, the element addresses handed to GL,
// and the guard that keeps runs past the array inside its storage.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "JArray.h"
#include "java/nio/ByteBuffer.h"
#include "java/nio/FloatBuffer.h"
#include "java/nio/IntBuffer.h"
#include "java/nio/ShortBuffer.h"

namespace {

using java::nio::Buffer;
using java::nio::ByteBuffer;
using java::nio::FloatBuffer;
using java::nio::IntBuffer;
using java::nio::ShortBuffer;

// Element i holds 100 + i, so a value read back tells which element it came from: 102 is element
// 2.
JavaPtr<JArray<int32_t>> ints(int32_t n) {
    JavaPtr<JArray<int32_t>> array(new JArray<int32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        (*array)[i] = 100 + i;
    }
    return array;
}

struct Window {
    int32_t capacity, position, limit;
};

std::string show(const JavaPtr<IntBuffer>& b) {
    return "capacity " + std::to_string(b->capacity()) + " position " +
           std::to_string(b->position()) + " limit " + std::to_string(b->limit());
}

void expectWindow(const JavaPtr<IntBuffer>& b, Window w, const std::string& what) {
    EXPECT_EQ(b->capacity(), w.capacity) << what << ": " << show(b);
    EXPECT_EQ(b->position(), w.position) << what << ": " << show(b);
    EXPECT_EQ(b->limit(), w.limit) << what << ": " << show(b);
}

// The capacity is the array's length, not the length argument; the position is the offset and the
// limit is offset + length. Each is checked by itself: offset 6 with length 5 gives 11, above 8,
// so the limit stays 8 while position 6 holds. Offset -1 with length 3 leaves the position at 0
// but still sets limit 2.
TEST(Buffers, WrapSetsTheWindowAndIgnoresRangesOutsideTheArray) {
    struct Case {
        const char* what;
        int32_t offset, length;
        Window expected;
    };
    const Case cases[] = {
        {"offset 2, length 3", 2, 3, {8, 2, 5}},
        {"whole array", 0, 8, {8, 0, 8}},
        {"empty window at the end", 8, 0, {8, 8, 8}},
        {"end past the array: limit stays the capacity", 6, 5, {8, 6, 8}},
        {"negative offset: position stays 0", -1, 3, {8, 0, 2}},
        {"negative length: limit stays the capacity", 2, -3, {8, 2, 8}},
    };
    auto array = ints(8);
    for (const Case& c : cases) {
        expectWindow(IntBuffer::wrap(array, c.offset, c.length), c.expected, c.what);
    }
    auto b = IntBuffer::wrap(array, 2, 3);
    EXPECT_EQ(b->get(), 102) << "element i of the buffer is element i of the array";
    EXPECT_EQ(b->array(), array);
    expectWindow(IntBuffer::wrap(array), {8, 0, 8}, "wrap(array)");
}

// java.nio throws for an argument out of range; these buffers keep their window as it was. The
// position may not pass the limit, so limit(1) moves it from 2 to 1.
TEST(Buffers, PositionAndLimitTakeJavaNioRanges) {
    struct Case {
        const char* what;
        std::function<void(Buffer&)> change;
        Window expected;
    };
    // Every case starts from capacity 8, position 2, limit 5.
    const Case cases[] = {
        {"limit(capacity) takes effect", [](Buffer& b) { b.limit(8); }, {8, 2, 8}},
        {"a lower limit pulls the position down", [](Buffer& b) { b.limit(1); }, {8, 1, 1}},
        {"limit(0)", [](Buffer& b) { b.limit(0); }, {8, 0, 0}},
        {"limit above the capacity is ignored", [](Buffer& b) { b.limit(9); }, {8, 2, 5}},
        {"negative limit is ignored", [](Buffer& b) { b.limit(-1); }, {8, 2, 5}},
        {"position(limit()) takes effect", [](Buffer& b) { b.position(5); }, {8, 5, 5}},
        {"position(0)", [](Buffer& b) { b.position(0); }, {8, 0, 5}},
        {"position above the limit is ignored", [](Buffer& b) { b.position(6); }, {8, 2, 5}},
        {"negative position is ignored", [](Buffer& b) { b.position(-1); }, {8, 2, 5}},
        {"flip", [](Buffer& b) { b.flip(); }, {8, 0, 2}},
        {"clear", [](Buffer& b) { b.clear(); }, {8, 0, 8}},
        {"rewind", [](Buffer& b) { b.rewind(); }, {8, 0, 5}},
    };
    for (const Case& c : cases) {
        // A fresh buffer for each case, as a change would otherwise carry over into the next.
        auto b = IntBuffer::wrap(ints(8), 2, 3);
        c.change(*b);
        expectWindow(b, c.expected, c.what);
    }
}

TEST(Buffers, RelativeAndAbsoluteAccessAndFlip) {
    auto array = ints(6);
    auto b = IntBuffer::wrap(array);
    b->put(7)->put(8)->put(9);
    EXPECT_EQ(b->position(), 3);
    b->flip();
    expectWindow(b, {6, 0, 3}, "flip after three puts");
    EXPECT_EQ(b->remaining(), 3);
    EXPECT_EQ(b->get(), 7);
    EXPECT_EQ(b->get(2), 9);
    b->put(4, 44);
    EXPECT_EQ((*array)[4], 44) << "absolute put ignores the limit";

    auto dst = ints(4);
    // rewind moves the position to 0 and keeps the limit of 3. The bulk get then copies elements 0
    // and 1, the 7 and the 8, to dst[1] and dst[2]; dst[0] keeps its 100.
    b->rewind();
    b->get(dst, 1, 2);
    EXPECT_EQ((*dst)[0], 100);
    EXPECT_EQ((*dst)[1], 7);
    EXPECT_EQ((*dst)[2], 8);
    EXPECT_EQ(b->position(), 2);

    auto target = IntBuffer::wrap(ints(6));
    // src shares array, so its window over elements 1 and 2 holds the 8 and 9 put there earlier.
    // put(src) copies what remains in src and advances both positions by 2.
    auto src = IntBuffer::wrap(array, 1, 2);
    target->put(src);
    EXPECT_EQ(target->get(0), 8);
    EXPECT_EQ(target->get(1), 9);
    EXPECT_EQ(target->position(), 2);
    EXPECT_FALSE(src->hasRemaining());

    auto bulk = ShortBuffer::wrap(JavaPtr<JArray<short>>(new JArray<short>(4)));
    JavaPtr<JArray<short>> values(new JArray<short>(3));
    (*values)[0] = 1, (*values)[1] = -2, (*values)[2] = 3;
    bulk->put(values);
    EXPECT_EQ(bulk->position(), 3);
    EXPECT_EQ(bulk->get(1), -2);
}

// Position 3 of 10 leaves 7 elements, so bytesToEnd is 28 for int32_t and 14 for short. GL gets a
// raw address, so one that ignored the position would make it read from element 0.
template <class B, class E>
void expectPositionThreeAddress(const char* what) {
    JavaPtr<JArray<E>> array(new JArray<E>(10));
    auto b = B::wrap(array);
    b->position(3);
    EXPECT_EQ(b->positionAddress(), static_cast<void*>(&(*array)[3])) << what;
    EXPECT_EQ(b->bytesToEnd(), static_cast<int64_t>(7 * sizeof(E))) << what;
    EXPECT_EQ(b->elementSize(), static_cast<int32_t>(sizeof(E))) << what;
}

TEST(Buffers, PositionThreeHandsTheAddressOfElementThree) {
    expectPositionThreeAddress<ByteBuffer, signed char>("bytes");
    expectPositionThreeAddress<ShortBuffer, short>("shorts");
    expectPositionThreeAddress<IntBuffer, int32_t>("ints");
    expectPositionThreeAddress<FloatBuffer, float>("floats");

    // Without an array there is no storage to point at, so the address is null and no bytes follow
    // it.
    auto empty = FloatBuffer::wrap(nullptr);
    EXPECT_EQ(empty->capacity(), 0);
    EXPECT_EQ(empty->positionAddress(), nullptr);
    EXPECT_EQ(empty->bytesToEnd(), 0);
}

TEST(Buffers, AccessPastTheArrayStaysInsideItsStorage) {
    auto array = ints(3);
    auto b = IntBuffer::wrap(array);
    // Position 3 is the end of the array, so neither put has an element to land in: the values are
    // dropped, yet the position goes from 3 to 5. Reads outside the array give 0.
    b->position(3);
    b->put(1)->put(2);
    EXPECT_EQ(b->position(), 5) << "the position advances as the caller asked";
    EXPECT_EQ(b->get(7), 0);
    EXPECT_EQ(b->get(-1), 0);
    b->put(-1, 5);
    EXPECT_EQ((*array)[0], 100);
    EXPECT_EQ((*array)[2], 102);

    auto dst = ints(2);
    // dst has 2 elements, so of the three asked for from index 1 only one fits. dst[1] starts as
    // 101; finding 100 there shows that source element 0 was written.
    IntBuffer::wrap(ints(5))->get(dst, 1, 3);
    EXPECT_EQ((*dst)[0], 100);
    EXPECT_EQ((*dst)[1], 100) << "only the target inside dst is written";
}

TEST(Buffers, ByteBufferHasNoViewsAndNoMultiByteAccess) {
    JavaPtr<JArray<signed char>> array(new JArray<signed char>(8));
    auto b = ByteBuffer::wrap(array);
    // The multi-byte puts return null instead of the buffer, so no call can be chained on them.
    // They write no byte and leave the position alone.
    EXPECT_EQ(b->putInt(7), nullptr);
    EXPECT_EQ(b->putShort(1, 7), nullptr);
    EXPECT_EQ(b->putFloat(1.0f), nullptr);
    for (int32_t i = 0; i < array->length; ++i) {
        EXPECT_EQ((*array)[i], 0) << i;
    }
    EXPECT_EQ(b->position(), 0);
    EXPECT_EQ(b->getInt(), 0);
    EXPECT_EQ(b->asIntBuffer(), nullptr);
    EXPECT_EQ(b->slice(), nullptr);
    EXPECT_FALSE(b->equals(JavaPtr<java::lang::Object>(b)));
    EXPECT_TRUE(b->hasArray());
    EXPECT_FALSE(b->isDirect());

    // Converting a JavaPtr to another class checks the object's real type: asking for a
    // FloatBuffer gives null, where a Java cast would throw.
    JavaPtr<Buffer> asBuffer(b);
    EXPECT_NE(JavaPtr<ByteBuffer>(asBuffer), nullptr);
    EXPECT_EQ(JavaPtr<FloatBuffer>(asBuffer), nullptr);
}

}  // namespace
