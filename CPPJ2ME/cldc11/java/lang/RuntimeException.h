// java.lang.RuntimeException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/Exception.h"

namespace java::lang {

VX_EXCEPTION(RuntimeException, Exception, "java.lang.RuntimeException", 0x85c070abu);

}  // namespace java::lang
