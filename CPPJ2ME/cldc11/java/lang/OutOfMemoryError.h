// java.lang.OutOfMemoryError: a catch type only; nothing throws it.
#pragma once

#include "java/lang/VirtualMachineError.h"

namespace java::lang {

VX_EXCEPTION(OutOfMemoryError, VirtualMachineError, "java.lang.OutOfMemoryError", 0xbca8c7d6u);

}  // namespace java::lang
