// java::nio::IntBuffer: a heap buffer of int32_t elements (4 bytes each) over a
// JArray<int32_t>; see HeapBuffer for the shared rules.
#pragma once

#include "java/nio/HeapBuffer.h"

namespace java::nio {

class IntBuffer : public HeapBuffer<int32_t, IntBuffer> {
  public:
    IntBuffer() noexcept = default;
    ~IntBuffer() override;

    VX_CLASS(IntBuffer, Buffer, "java.nio.IntBuffer")
};

}  // namespace java::nio
