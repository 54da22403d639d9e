/*
 * Defines FloatBuffer's destructor out of line; HeapBuffer supplies the element access.
 */
#include "java/nio/FloatBuffer.h"

namespace java::nio {

FloatBuffer::~FloatBuffer() = default;

}  // namespace java::nio
