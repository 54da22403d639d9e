// java.lang.ArrayIndexOutOfBoundsException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/IndexOutOfBoundsException.h"

namespace java::lang {

VX_EXCEPTION(ArrayIndexOutOfBoundsException, IndexOutOfBoundsException,
             "java.lang.ArrayIndexOutOfBoundsException", 0x60e95a82u);

}  // namespace java::lang
