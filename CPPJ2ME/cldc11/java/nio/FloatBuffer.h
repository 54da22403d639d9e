// java::nio::FloatBuffer: a heap buffer of float elements (4 bytes each) over a
// JArray<float>; see HeapBuffer for the shared rules.
#pragma once

#include "java/nio/HeapBuffer.h"

namespace java::nio {

class FloatBuffer : public HeapBuffer<float, FloatBuffer> {
  public:
    FloatBuffer() noexcept = default;
    ~FloatBuffer() override;

    VX_CLASS(FloatBuffer, Buffer, "java.nio.FloatBuffer")
};

}  // namespace java::nio
