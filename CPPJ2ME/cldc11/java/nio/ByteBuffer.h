// java::nio::ByteBuffer: a heap buffer of bytes over a JArray<signed char>;
// see HeapBuffer for the shared rules. There are no views and no byte order:
// the as...Buffer views answer null, the multi-byte getters 0, and the
// multi-byte putters change nothing and answer null.
#pragma once

#include "java/nio/FloatBuffer.h"
#include "java/nio/HeapBuffer.h"
#include "java/nio/IntBuffer.h"
#include "java/nio/ShortBuffer.h"

namespace java::nio {

class ByteBuffer : public HeapBuffer<signed char, ByteBuffer> {
  public:
    ByteBuffer() noexcept = default;
    ~ByteBuffer() override;

    VX_CLASS(ByteBuffer, Buffer, "java.nio.ByteBuffer")

    virtual JavaPtr<FloatBuffer> asFloatBuffer();
    virtual JavaPtr<IntBuffer> asIntBuffer();
    virtual JavaPtr<ShortBuffer> asShortBuffer();
    virtual float getFloat();
    virtual float getFloat(int32_t i);
    virtual int32_t getInt();
    virtual int32_t getInt(int32_t i);
    virtual short getShort();
    virtual short getShort(int32_t i);
    virtual JavaPtr<ByteBuffer> putFloat(float value);
    virtual JavaPtr<ByteBuffer> putFloat(int32_t i, float value);
    virtual JavaPtr<ByteBuffer> putInt(int32_t value);
    virtual JavaPtr<ByteBuffer> putInt(int32_t i, int32_t value);
    virtual JavaPtr<ByteBuffer> putShort(short value);
    virtual JavaPtr<ByteBuffer> putShort(int32_t i, short value);
};

}  // namespace java::nio
