// java::io::DataOutputStream: big-endian values and 16-bit-length texts
// written to another stream, one byte per write(int) call, most significant
// byte first (no buffer of its own). A text is a 16-bit byte count and then
// each UTF-16 unit in one to three bytes: U+0000 as the single byte 0x00 and
// each surrogate separately in three bytes, as stored texts expect.
// No lock: a data stream and its target belong to one thread at a time.
#pragma once

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/DataOutput.h"
#include "java/io/OutputStream.h"

namespace java::io {

class DataOutputStream : public OutputStream, public virtual DataOutput {
  public:
    // The longest encoded text writeUTF accepts, in bytes.
    static constexpr int32_t MAX_UTF_BYTES = 0xFFFF;

    DataOutputStream() noexcept = default;
    ~DataOutputStream() override;

    VX_CLASS_ID("java.io.DataOutputStream")
    void* castAsTypeID(int32_t id) override;

    // Writes to out (a counted reference). A null target makes every write
    // throw NullPointerException.
    DataOutputStream* VELMinvokeconstructor(const JavaPtr<OutputStream>& out);

    // The stream operations forward to the target.
    void close() override;
    void flush() override;
    void write(const JavaPtr<JArray<signed char>>& b) override;
    void write(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override;
    void write(int32_t b) override;

    void writeBoolean(bool v) override;
    void writeByte(int32_t v) override;
    void writeChar(int32_t v) override;
    void writeChars(const JavaPtr<java::lang::String>& s) override;
    void writeDouble(double v) override;
    void writeFloat(float v) override;
    void writeInt(int32_t v) override;
    void writeLong(int64_t v) override;
    void writeShort(int32_t v) override;
    // UTFDataFormatException, with nothing written, when the encoded text is
    // longer than MAX_UTF_BYTES.
    void writeUTF(const JavaPtr<java::lang::String>& s) override;

    JavaPtr<OutputStream> out;

  private:
    OutputStream& target();
};

}  // namespace java::io
