/*
 * Defines IntBuffer's destructor out of line; HeapBuffer supplies the element access.
 */
#include "java/nio/IntBuffer.h"

namespace java::nio {

IntBuffer::~IntBuffer() = default;

}  // namespace java::nio
