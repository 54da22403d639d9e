// java::io::ByteArrayOutputStream: collects written bytes in one byte array
// that it grows in place (the same array object, new storage): whenever a
// write makes the count reach the capacity, the capacity becomes count + 100.
// toByteArray copies out exactly the bytes written. No lock: one thread at a
// time.
#pragma once

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/OutputStream.h"

namespace java::lang {
class String;
}

namespace java::io {

class ByteArrayOutputStream : public OutputStream {
  public:
    static constexpr int32_t DEFAULT_CAPACITY = 32;
    // Room added beyond the need on each growth, in bytes.
    static constexpr int32_t GROWTH = 100;

    ByteArrayOutputStream() noexcept = default;
    ~ByteArrayOutputStream() override;

    VX_CLASS(ByteArrayOutputStream, OutputStream, "java.io.ByteArrayOutputStream")

    // Capacity 32.
    ByteArrayOutputStream* VELMinvokeconstructor();
    // Capacity size (no storage for size <= 0).
    ByteArrayOutputStream* VELMinvokeconstructor(int32_t size);

    // Nothing: the stream stays usable.
    void close() override;
    void write(const JavaPtr<JArray<signed char>>& b) override;
    // NullPointerException for a null array, IndexOutOfBoundsException for a
    // part outside it; nothing is written then.
    void write(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override;
    // Appends the low 8 bits of b.
    void write(int32_t b) override;
    // The bytes as text, one unit per byte (0 to 255).
    JavaPtr<java::lang::String> toString() override;

    // Forgets the bytes written; the storage stays.
    virtual void reset();
    virtual int32_t size();
    // A new array of exactly size() bytes.
    virtual JavaPtr<JArray<signed char>> toByteArray();

    JavaPtr<JArray<signed char>> buf;
    int32_t count = 0;     // bytes written
    int32_t capacity = 0;  // length of buf's storage

  private:
    // Makes room for n more bytes and returns where they go.
    int32_t reserve(int32_t n);
};

}  // namespace java::io
