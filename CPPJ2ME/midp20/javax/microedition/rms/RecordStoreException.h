// javax.microedition.rms.RecordStoreException: a record-store operation failed
// (a change that could not be written, an operation on a deleted store). Thrown
// by value, caught by class; carries no text.
#pragma once

#include "java/lang/Exception.h"

namespace javax::microedition::rms {

VX_EXCEPTION(RecordStoreException, java::lang::Exception,
             "javax.microedition.rms.RecordStoreException", 0x74c8c171u);

}  // namespace javax::microedition::rms
