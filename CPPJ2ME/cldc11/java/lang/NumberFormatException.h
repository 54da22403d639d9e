// java.lang.NumberFormatException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/IllegalArgumentException.h"

namespace java::lang {

VX_EXCEPTION(NumberFormatException, IllegalArgumentException, "java.lang.NumberFormatException",
             0x61d1f6bbu);

}  // namespace java::lang
