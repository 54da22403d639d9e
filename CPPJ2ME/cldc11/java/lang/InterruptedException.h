// java.lang.InterruptedException: a catch type only; nothing throws it.
#pragma once

#include "java/lang/Exception.h"

namespace java::lang {

VX_EXCEPTION(InterruptedException, Exception, "java.lang.InterruptedException", 0x5474df81u);

}  // namespace java::lang
