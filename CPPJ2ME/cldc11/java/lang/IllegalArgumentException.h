// java.lang.IllegalArgumentException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/RuntimeException.h"

namespace java::lang {

VX_EXCEPTION(IllegalArgumentException, RuntimeException, "java.lang.IllegalArgumentException",
             0xed7c0690u);

}  // namespace java::lang
