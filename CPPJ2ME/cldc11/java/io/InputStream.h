// java::io::InputStream: the abstract byte source. Every concrete stream
// supplies read(); the block read stores what read() delivers and answers -1
// when it transfers nothing. reset throws IOException unless overridden.
#pragma once

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::io {

class InputStream : public java::lang::Object {
  public:
    VX_CLASS(InputStream, Object, "java.io.InputStream")

    // Bytes readable without blocking: 0.
    virtual int32_t available();
    virtual void close();
    virtual void mark(int32_t readLimit);
    virtual bool markSupported();
    // The next byte as 0 to 255, or -1 at the end.
    virtual int32_t read() = 0;
    // read(b, 0, b.length).
    virtual int32_t read(const JavaPtr<JArray<signed char>>& b);
    // Up to len bytes into b from off; the count stored, or -1 for none.
    // NullPointerException for a null array, IndexOutOfBoundsException for a
    // part outside it.
    virtual int32_t read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len);
    // Throws IOException.
    virtual void reset();
    // Reads and drops up to n bytes; the number dropped.
    virtual int64_t skip(int64_t n);
};

}  // namespace java::io
