// java.lang.IllegalStateException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/RuntimeException.h"

namespace java::lang {

VX_EXCEPTION(IllegalStateException, RuntimeException, "java.lang.IllegalStateException",
             0x04818f00u);

}  // namespace java::lang
