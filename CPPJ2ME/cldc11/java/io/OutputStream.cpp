/*
 * Reduces both array writes to write(int); the whole-array form calls the virtual ranged one, so
 * overriding the ranged form changes both.
 */
#include "java/io/OutputStream.h"

namespace java::io {

static_assert(static_cast<uint32_t>(OutputStream::getClassTypeID()) == 0x321d53fdu);

void OutputStream::close() {}

void OutputStream::flush() {}

void OutputStream::write(const JavaPtr<JArray<signed char>>& b) {
    write(b, 0, b->length);
}

void OutputStream::write(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) {
    for (int32_t i = 0; i < len; ++i) {
        write(static_cast<int32_t>((*b)[off + i]));
    }
}

}  // namespace java::io
