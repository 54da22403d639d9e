// java::io::DataOutput: writing big-endian primitive values and 16-bit-length
// texts (see DataOutputStream for the byte formats).
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace java::lang {
class String;
}

namespace java::io {

// The counterpart of DataInput: a value written by one method is meant for the read of the same
// width. Smart is a virtual base here too, which lets DataOutputStream combine this interface with
// OutputStream.
class DataOutput : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("java.io.DataOutput")

    virtual void write(const JavaPtr<JArray<signed char>>& b) = 0;
    virtual void write(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) = 0;
    virtual void write(int32_t b) = 0;
    virtual void writeBoolean(bool v) = 0;
    // The integer writes take int32_t; DataOutputStream sends just the low 8 bits here, and the
    // low 16 for writeShort and writeChar.
    virtual void writeByte(int32_t v) = 0;
    virtual void writeChar(int32_t v) = 0;
    virtual void writeChars(const JavaPtr<java::lang::String>& s) = 0;
    virtual void writeDouble(double v) = 0;
    virtual void writeFloat(float v) = 0;
    virtual void writeInt(int32_t v) = 0;
    virtual void writeLong(int64_t v) = 0;
    virtual void writeShort(int32_t v) = 0;
    virtual void writeUTF(const JavaPtr<java::lang::String>& s) = 0;
    ~DataOutput() override = default;
};

}  // namespace java::io
