// java::io::ByteArrayInputStream: reads an existing byte array once from the
// start; mark and reset rewind it. Holds a count on the array until close,
// after which every read answers -1 (end of data). A block read that moves
// nothing answers -1, also for a request of zero bytes. No lock: one thread
// at a time.
#pragma once

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/InputStream.h"

namespace java::io {

class ByteArrayInputStream : public InputStream {
  public:
    ByteArrayInputStream() noexcept = default;
    ~ByteArrayInputStream() override;

    VX_CLASS(ByteArrayInputStream, InputStream, "java.io.ByteArrayInputStream")

    // Reads all of b; a null array reads as empty.
    ByteArrayInputStream* VELMinvokeconstructor(const JavaPtr<JArray<signed char>>& b);

    int32_t available() override;
    // Drops the array; later reads answer -1.
    void close() override;
    void mark(int32_t readLimit) override;
    bool markSupported() override;
    int32_t read() override;
    int32_t read(const JavaPtr<JArray<signed char>>& b) override;
    // Up to len bytes; -1 when len is 0 or nothing remains.
    // NullPointerException for a null array, IndexOutOfBoundsException for a
    // part outside it.
    int32_t read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override;
    void reset() override;
    int64_t skip(int64_t n) override;

    JavaPtr<JArray<signed char>> buf;
    int32_t count = 0;         // end of the readable bytes
    int32_t markPosition = 0;  // position saved by mark (a field cannot share the name)
    int32_t pos = 0;           // index of the next byte
};

}  // namespace java::io
