// java::nio::ShortBuffer: a heap buffer of short elements (2 bytes each) over a
// JArray<short>; see HeapBuffer for the shared rules.
#pragma once

#include "java/nio/HeapBuffer.h"

namespace java::nio {

class ShortBuffer : public HeapBuffer<short, ShortBuffer> {
  public:
    ShortBuffer() noexcept = default;
    ~ShortBuffer() override;

    VX_CLASS(ShortBuffer, Buffer, "java.nio.ShortBuffer")
};

}  // namespace java::nio
