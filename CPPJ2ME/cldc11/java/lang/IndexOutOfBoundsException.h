// java.lang.IndexOutOfBoundsException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/RuntimeException.h"

namespace java::lang {

VX_EXCEPTION(IndexOutOfBoundsException, RuntimeException, "java.lang.IndexOutOfBoundsException",
             0x4bb2edb3u);

}  // namespace java::lang
