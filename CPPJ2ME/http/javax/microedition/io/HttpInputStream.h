// javax::microedition::io::HttpInputStream: the buffer of an HTTP response
// body. The transfer appends to it while the requesting thread waits; the
// caller reads it only after the whole body arrived, so the end of the bytes
// is the end of the stream. The storage grows geometrically; count is always
// the exact number of bytes received. After close every read answers -1.
#pragma once

#include <cstddef>

#include "JavaPtr.h"
#include "java/io/ByteArrayInputStream.h"

namespace javax::microedition::io {

class HttpInputStream : public java::io::ByteArrayInputStream {
  public:
    HttpInputStream() noexcept = default;
    ~HttpInputStream() override;
    VX_CLASS(HttpInputStream, ByteArrayInputStream, "javax.microedition.io.HttpInputStream")

    // An empty buffer, read position 0.
    HttpInputStream* VELMinvokeconstructor();

    // Appends one byte.
    virtual void write(signed char b);
    // Appends n bytes (n >= 0). Throws OutOfMemoryError when the storage cannot
    // grow or the count would pass the int range; nothing is appended then.
    virtual void write(const signed char* bytes, int32_t n);
};

}  // namespace javax::microedition::io
