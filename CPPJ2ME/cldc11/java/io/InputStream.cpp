/*
 * Supplies the default behaviour of a byte source on top of the single-byte read() of a concrete
 * stream. The block read and skip call it until they have enough or it answers -1, so a subclass
 * needs no more than read() to work.
 */
#include "java/io/InputStream.h"

#include "java/io/IOException.h"
#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/NullPointerException.h"

namespace java::io {

static_assert(static_cast<uint32_t>(InputStream::getClassTypeID()) == 0x31b19c4eu);

int32_t InputStream::available() {
    return 0;
}

void InputStream::close() {}

void InputStream::mark(int32_t) {}

bool InputStream::markSupported() {
    return false;
}

int32_t InputStream::read(const JavaPtr<JArray<signed char>>& b) {
    if (b == nullptr) {
        throw java::lang::NullPointerException();
    }
    return read(b, 0, b->length);
}

int32_t InputStream::read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) {
    if (b == nullptr) {
        throw java::lang::NullPointerException();
    }
    // The sum is taken in 64 bits: off 2147483647 with len 1 would overflow int32_t and could slip
    // past the test.
    if (off < 0 || len < 0 || static_cast<int64_t>(off) + len > b->length) {
        throw java::lang::IndexOutOfBoundsException();
    }
    if (len == 0) {
        return 0;
    }
    int32_t stored = 0;
    try {
        for (; stored < len; ++stored) {
            int32_t c = read();
            if (c == -1) {
                break;
            }
            (*b)[off + stored] = static_cast<signed char>(c);
        }
    } catch (IOException&) {
        // A failure after some bytes were stored ends the block early and their count is returned,
        // so they are not lost. Only a failure on the first byte reaches the caller.
        if (stored == 0) {
            throw IOException();
        }
    }
    return stored == 0 ? -1 : stored;
}

void InputStream::reset() {
    throw IOException();
}

int64_t InputStream::skip(int64_t n) {
    int64_t skipped = 0;
    // The count is tested before the read, so no byte beyond n is consumed, and n of 0 or less
    // reads nothing.
    while (skipped < n && read() != -1) {
        ++skipped;
    }
    return skipped;
}

}  // namespace java::io
