// java.lang.Exception: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/Throwable.h"

namespace java::lang {

VX_EXCEPTION(Exception, Throwable, "java.lang.Exception", 0x0455697bu);

}  // namespace java::lang
