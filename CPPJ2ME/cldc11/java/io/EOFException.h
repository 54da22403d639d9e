// java.io.EOFException: thrown or caught by class; carries no text.
#pragma once

#include "java/io/IOException.h"

namespace java::io {

VX_EXCEPTION(EOFException, IOException, "java.io.EOFException", 0xd162cacfu);

}  // namespace java::io
