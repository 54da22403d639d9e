// java::io::DataInputStream: big-endian values and 16-bit-length texts read
// one byte at a time from another stream (no buffer of its own).
// End of data: only readByte, readFully and readUTF throw EOFException; the
// other reads take each missing byte as -1, so readShort, readInt and
// readLong give -1, readChar and readUnsignedShort 0xFFFF, readUnsignedByte
// -1 and readBoolean true. Resources, saves, recordings and record stores are
// read through this class: their formats rely on these rules.
// readUTF never throws on malformed text: it stops at the first invalid lead
// byte, or at a multi-byte form cut off by the count, and returns what it has.
// No lock: a data stream and its source belong to one thread at a time.
#pragma once

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/DataInput.h"
#include "java/io/InputStream.h"

namespace java::io {

class DataInputStream : public InputStream, public virtual DataInput {
  public:
    DataInputStream() noexcept = default;
    ~DataInputStream() override;

    VX_CLASS_ID("java.io.DataInputStream")
    void* castAsTypeID(int32_t id) override;

    // Reads from in (a counted reference). A null source makes every read
    // throw NullPointerException.
    DataInputStream* VELMinvokeconstructor(const JavaPtr<InputStream>& in);

    // The stream operations forward to the source.
    int32_t available() override;
    void close() override;
    void mark(int32_t readLimit) override;
    bool markSupported() override;
    int32_t read() override;
    int32_t read(const JavaPtr<JArray<signed char>>& b) override;
    int32_t read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override;
    void reset() override;
    int64_t skip(int64_t n) override;

    bool readBoolean() override;
    signed char readByte() override;
    unsigned short readChar() override;
    double readDouble() override;
    float readFloat() override;
    void readFully(const JavaPtr<JArray<signed char>>& b) override;
    // Exactly len bytes into b from off; EOFException when the data ends
    // first, IndexOutOfBoundsException for a part outside b.
    void readFully(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override;
    int32_t readInt() override;
    int64_t readLong() override;
    int16_t readShort() override;
    int32_t readUnsignedByte() override;
    int32_t readUnsignedShort() override;
    JavaPtr<java::lang::String> readUTF() override;
    int32_t skipBytes(int32_t n) override;

    // A 16-bit byte count, then that many bytes of one- to three-byte units.
    static JavaPtr<java::lang::String> readUTF(const JavaPtr<DataInput>& in);

    JavaPtr<InputStream> in;

  private:
    InputStream& source();
    static JavaPtr<java::lang::String> decodeUTF(DataInput& in);
};

}  // namespace java::io
