/*
 * Appends bytes to a growing array, with count as both the number of bytes written and the next
 * free index. The writes get their position from reserve, which enlarges the storage first and
 * then advances count. The readers copy out of the first count bytes, so results already handed
 * out do not change with later writes.
 */
#include "java/io/ByteArrayOutputStream.h"

#include <cstdlib>
#include <cstring>

#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/OutOfMemoryError.h"
#include "java/lang/String.h"

namespace java::io {

static_assert(static_cast<uint32_t>(ByteArrayOutputStream::getClassTypeID()) == 0xac524416u);

ByteArrayOutputStream::~ByteArrayOutputStream() = default;

ByteArrayOutputStream* ByteArrayOutputStream::VELMinvokeconstructor() {
    return VELMinvokeconstructor(DEFAULT_CAPACITY);
}

ByteArrayOutputStream* ByteArrayOutputStream::VELMinvokeconstructor(int32_t size) {
    Object::VELMinvokeconstructor();
    capacity = size;
    buf = JavaPtr<JArray<signed char>>(new JArray<signed char>(size));
    count = 0;
    return this;
}

// Returns the old count as the write position. With capacity 32 and count 30, n = 2 gives needed
// 32, which already triggers growth to 132. count changes only after the growth has succeeded, so
// an OutOfMemoryError leaves the bytes written so far counted as before.
int32_t ByteArrayOutputStream::reserve(int32_t n) {
    int32_t at = count;
    if (static_cast<int64_t>(at) + n + GROWTH > INT32_MAX) {
        throw java::lang::OutOfMemoryError();
    }
    int32_t needed = at + n;
    // >=: the storage grows already when it becomes exactly full.
    if (needed >= capacity) {
        int32_t grown = needed + GROWTH;
        buf->resize(grown);
        // resize reports nothing here, so the new length is what tells whether the growth took
        // place.
        if (buf->length != grown) {
            throw java::lang::OutOfMemoryError();
        }
        capacity = grown;
    }
    count = needed;
    return at;
}

void ByteArrayOutputStream::close() {}

void ByteArrayOutputStream::write(const JavaPtr<JArray<signed char>>& b) {
    OutputStream::write(b);
}

void ByteArrayOutputStream::write(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) {
    if (b == nullptr) {
        throw java::lang::NullPointerException();
    }
    if (off < 0 || len < 0 || static_cast<int64_t>(off) + len > b->length) {
        throw java::lang::IndexOutOfBoundsException();
    }
    if (len == 0) {
        return;
    }
    // reserve must run before the data pointers are read, because growth replaces the storage,
    // also when b is buf itself.
    int32_t at = reserve(len);
    std::memmove(buf->data + at, b->data + off, static_cast<size_t>(len));
}

void ByteArrayOutputStream::write(int32_t b) {
    int32_t at = reserve(1);
    (*buf)[at] = static_cast<signed char>(b);
}

JavaPtr<java::lang::String> ByteArrayOutputStream::toString() {
    // One unit more than count is allocated and zeroed, so a 0 follows the text and an empty
    // stream still gets a block.
    auto* units = static_cast<unsigned short*>(
        std::calloc(static_cast<size_t>(count) + 1, sizeof(unsigned short)));
    if (units == nullptr) {
        throw java::lang::OutOfMemoryError();
    }
    for (int32_t i = 0; i < count; ++i) {
        units[i] = static_cast<unsigned char>((*buf)[i]);
    }
    return java::lang::String::adopt(units, count);
}

void ByteArrayOutputStream::reset() {
    // capacity is kept, so the next writes overwrite the old bytes from index 0.
    count = 0;
}

int32_t ByteArrayOutputStream::size() {
    return count;
}

JavaPtr<JArray<signed char>> ByteArrayOutputStream::toByteArray() {
    JavaPtr<JArray<signed char>> copy(new JArray<signed char>(count));
    if (count > 0) {
        std::memcpy(copy->data, buf->data, static_cast<size_t>(count));
    }
    return copy;
}

}  // namespace java::io
