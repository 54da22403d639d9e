// java.lang.NullPointerException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/RuntimeException.h"

namespace java::lang {

VX_EXCEPTION(NullPointerException, RuntimeException, "java.lang.NullPointerException", 0x7003b58du);

}  // namespace java::lang
