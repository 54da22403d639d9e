/*
 * Hands out the bytes of a shared array without copying them: pos moves up towards count, and the
 * difference between the two is what remains. Each method works on those two numbers and on
 * markPosition, so a change to the array's contents after construction shows in later reads. Reads
 * and skips stop at count, which keeps pos from passing it.
 */
#include "java/io/ByteArrayInputStream.h"

#include <cstring>

#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/NullPointerException.h"

namespace java::io {

static_assert(static_cast<uint32_t>(ByteArrayInputStream::getClassTypeID()) == 0xb181c515u);

ByteArrayInputStream::~ByteArrayInputStream() = default;

ByteArrayInputStream* ByteArrayInputStream::VELMinvokeconstructor(
    const JavaPtr<JArray<signed char>>& b) {
    Object::VELMinvokeconstructor();
    buf = b;
    count = b == nullptr || b->length < 0 ? 0 : b->length;
    pos = 0;
    markPosition = 0;
    return this;
}

int32_t ByteArrayInputStream::available() {
    return count - pos;
}

void ByteArrayInputStream::close() {
    // Without the array nothing remains to read: count 0 keeps every read,
    // skip and reset away from the dropped storage.
    buf = nullptr;
    count = 0;
    pos = 0;
    markPosition = 0;
}

void ByteArrayInputStream::mark(int32_t) {
    markPosition = pos;
}

bool ByteArrayInputStream::markSupported() {
    return true;
}

// The unsigned cast keeps data apart from the end mark: a stored -1 comes out as 255, and -1
// itself means no data.
int32_t ByteArrayInputStream::read() {
    if (pos >= count) {
        return -1;
    }
    return static_cast<unsigned char>((*buf)[pos++]);
}

int32_t ByteArrayInputStream::read(const JavaPtr<JArray<signed char>>& b) {
    return InputStream::read(b);
}

int32_t ByteArrayInputStream::read(const JavaPtr<JArray<signed char>>& b, int32_t off,
                                   int32_t len) {
    if (b == nullptr) {
        throw java::lang::NullPointerException();
    }
    // The sum is taken in 64 bits, because off + len can exceed the int32_t range and would then
    // slip past the comparison.
    if (off < 0 || len < 0 || static_cast<int64_t>(off) + len > b->length) {
        throw java::lang::IndexOutOfBoundsException();
    }
    int32_t remaining = count - pos;
    if (len == 0 || remaining <= 0) {
        return -1;
    }
    int32_t n = len < remaining ? len : remaining;
    // memmove, since b may be the very array being read and the two ranges may overlap.
    std::memmove(b->data + off, buf->data + pos, static_cast<size_t>(n));
    pos += n;
    return n;
}

void ByteArrayInputStream::reset() {
    pos = markPosition;
}

int64_t ByteArrayInputStream::skip(int64_t n) {
    int64_t remaining = count - pos;
    // A negative n ends up in k and is answered with 0, so skip cannot move backwards.
    int64_t k = n < remaining ? n : remaining;
    if (k <= 0) {
        return 0;
    }
    pos += static_cast<int32_t>(k);
    return k;
}

}  // namespace java::io
