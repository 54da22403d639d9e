// java.io.UTFDataFormatException: thrown or caught by class; carries no text.
#pragma once

#include "java/io/IOException.h"

namespace java::io {

VX_EXCEPTION(UTFDataFormatException, IOException, "java.io.UTFDataFormatException", 0xfbbd8d03u);

}  // namespace java::io
