// java.lang.VirtualMachineError: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/Error.h"

namespace java::lang {

VX_EXCEPTION(VirtualMachineError, Error, "java.lang.VirtualMachineError", 0xb98b7ed8u);

}  // namespace java::lang
