// java.lang.UnsupportedOperationException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/RuntimeException.h"

namespace java::lang {

VX_EXCEPTION(UnsupportedOperationException, RuntimeException,
             "java.lang.UnsupportedOperationException", 0xb38824e9u);

}  // namespace java::lang
