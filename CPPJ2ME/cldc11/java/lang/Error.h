// java.lang.Error: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/Throwable.h"

namespace java::lang {

VX_EXCEPTION(Error, Throwable, "java.lang.Error", 0xe07de134u);

}  // namespace java::lang
