// java.util.NoSuchElementException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/RuntimeException.h"

namespace java::util {

VX_EXCEPTION(NoSuchElementException, java::lang::RuntimeException,
             "java.util.NoSuchElementException", 0xaae75e3bu);

}  // namespace java::util
