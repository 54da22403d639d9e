/*
 * Turns the inherited in-memory reader into a growing receive buffer: buf is the storage the
 * transfer fills, count the received length that bounds the reads.
 */
#include "javax/microedition/io/HttpInputStream.h"

#include <cstring>

#include "java/lang/OutOfMemoryError.h"

namespace javax::microedition::io {

HttpInputStream::~HttpInputStream() = default;

HttpInputStream* HttpInputStream::VELMinvokeconstructor() {
    ByteArrayInputStream::VELMinvokeconstructor(
        JavaPtr<JArray<signed char>>(new JArray<signed char>(0)));
    mark(0);
    return this;
}

void HttpInputStream::write(signed char b) {
    write(&b, 1);
}

void HttpInputStream::write(const signed char* bytes, int32_t n) {
    if (n <= 0) {
        return;
    }
    if (buf == nullptr || n > INT32_MAX - count) {
        throw java::lang::OutOfMemoryError();
    }
    int32_t needed = count + n;
    if (needed > buf->length) {
        // Doubling stops at INT32_MAX instead of overflowing. With length 8 and 10 bytes needed
        // the array grows to 16; from the initial length 0 doubling gives 0, so needed decides.
        int32_t grown = buf->length > INT32_MAX / 2 ? INT32_MAX : buf->length * 2;
        buf->resize(grown < needed ? needed : grown);
        if (buf->length < needed) {
            throw java::lang::OutOfMemoryError();
        }
    }
    std::memcpy(buf->data + count, bytes, static_cast<size_t>(n));
    count = needed;
}

}  // namespace javax::microedition::io
