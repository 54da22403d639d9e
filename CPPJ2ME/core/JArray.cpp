/*
 * Raises Java's OutOfMemoryError on behalf of the array template.
 */
#include "JArray.h"

#include "java/lang/OutOfMemoryError.h"

namespace vx::detail {

void throwOutOfMemory() {
    throw java::lang::OutOfMemoryError();
}

}  // namespace vx::detail
