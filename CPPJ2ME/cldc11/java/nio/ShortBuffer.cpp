/*
 * Defines ShortBuffer's destructor out of line; HeapBuffer supplies the element access.
 */
#include "java/nio/ShortBuffer.h"

namespace java::nio {

ShortBuffer::~ShortBuffer() = default;

}  // namespace java::nio
