// java::io::DataInput: reading big-endian primitive values and 16-bit-length
// texts (see DataInputStream for the byte formats and the end-of-data rules).
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace java::lang {
class String;
}

namespace java::io {

// The interface through which DataInputStream's static readUTF takes its source: decoding needs
// just readUnsignedShort and readFully, so another implementation works there too. Smart is a
// virtual base, so it is shared with other virtual paths to it in a class that also derives from a
// stream.
class DataInput : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("java.io.DataInput")

    virtual bool readBoolean() = 0;
    virtual signed char readByte() = 0;
    virtual unsigned short readChar() = 0;
    virtual double readDouble() = 0;
    virtual float readFloat() = 0;
    virtual void readFully(const JavaPtr<JArray<signed char>>& b) = 0;
    virtual void readFully(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) = 0;
    virtual int32_t readInt() = 0;
    virtual int64_t readLong() = 0;
    virtual int16_t readShort() = 0;
    // Wider than a byte, so that 0 to 255 stay distinct from a negative end value.
    virtual int32_t readUnsignedByte() = 0;
    virtual int32_t readUnsignedShort() = 0;
    virtual JavaPtr<java::lang::String> readUTF() = 0;
    virtual int32_t skipBytes(int32_t n) = 0;
    ~DataInput() override = default;
};

}  // namespace java::io
