/*
 * Moves a window over an array it does not own itself. The window methods change only the counters
 * and hand back the same object, so calls can be chained. The two address methods ask the
 * subclass's storage() for the array and measure from the position, ignoring the limit.
 */
#include "java/nio/Buffer.h"

namespace java::nio {

Buffer::~Buffer() = default;

int32_t Buffer::capacity() {
    return cap;
}

JavaPtr<Buffer> Buffer::clear() {
    pos = 0;
    lim = cap;
    mark = -1;
    return JavaPtr<Buffer>(this);
}

JavaPtr<Buffer> Buffer::flip() {
    // The limit must take the position before that is zeroed; in the other order the window would
    // always be empty.
    lim = pos;
    pos = 0;
    mark = -1;
    return JavaPtr<Buffer>(this);
}

bool Buffer::hasRemaining() {
    // HeapBuffer's relative gets and puts can push the position past the limit, so remaining() may
    // be negative, which counts as nothing left.
    return remaining() > 0;
}

int32_t Buffer::limit() {
    return lim;
}

JavaPtr<Buffer> Buffer::limit(int32_t n) {
    if (n >= 0 && n <= cap) {
        lim = n;
        if (pos > n) {
            pos = n;
        }
        if (mark > n) {
            mark = -1;
        }
    }
    return JavaPtr<Buffer>(this);
}

int32_t Buffer::position() {
    return pos;
}

JavaPtr<Buffer> Buffer::position(int32_t p) {
    if (p >= 0 && p <= lim) {
        pos = p;
        if (mark > p) {
            mark = -1;
        }
    }
    return JavaPtr<Buffer>(this);
}

int32_t Buffer::remaining() {
    return lim - pos;
}

JavaPtr<Buffer> Buffer::rewind() {
    pos = 0;
    mark = -1;
    return JavaPtr<Buffer>(this);
}

void* Buffer::positionAddress() {
    void* data = nullptr;
    int32_t length = 0;
    storage(&data, &length);
    if (data == nullptr || pos < 0 || pos > length) {
        return nullptr;
    }
    return static_cast<char*>(data) + static_cast<int64_t>(pos) * elementBytes;
}

int64_t Buffer::bytesToEnd() {
    void* data = nullptr;
    int32_t length = 0;
    storage(&data, &length);
    if (data == nullptr) {
        length = 0;
    }
    if (pos < 0 || pos > length) {
        return -1;
    }
    // With 10 floats, position 4 and limit 6 this gives 24 bytes, since the limit plays no part.
    return static_cast<int64_t>(length - pos) * elementBytes;
}

void Buffer::initWindow(int32_t n, int32_t bytesPerElement) {
    cap = n < 0 ? 0 : n;
    lim = cap;
    pos = 0;
    mark = -1;
    elementBytes = bytesPerElement;
}

}  // namespace java::nio
