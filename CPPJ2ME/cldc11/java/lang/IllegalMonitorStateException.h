// java.lang.IllegalMonitorStateException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/RuntimeException.h"

namespace java::lang {

VX_EXCEPTION(IllegalMonitorStateException, RuntimeException,
             "java.lang.IllegalMonitorStateException", 0x2967a436u);

}  // namespace java::lang
