// java.lang.OutOfMemoryError: storage that cannot be had (arrays, images,
// thread slots, stream buffers).
#pragma once

#include "java/lang/VirtualMachineError.h"

namespace java::lang {

VX_EXCEPTION(OutOfMemoryError, VirtualMachineError, "java.lang.OutOfMemoryError", 0xbca8c7d6u);

}  // namespace java::lang
