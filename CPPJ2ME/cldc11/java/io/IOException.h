// java.io.IOException: thrown or caught by class; carries no text.
#pragma once

#include "java/lang/Exception.h"

namespace java::io {

VX_EXCEPTION(IOException, java::lang::Exception, "java.io.IOException", 0x8827b24du);

}  // namespace java::io
