// javax.microedition.rms.InvalidRecordIDException: no readable record has that id, or an
// enumeration has no element left. Thrown by value, caught by class; carries no text.
#pragma once

#include "javax/microedition/rms/RecordStoreException.h"

namespace javax::microedition::rms {

VX_EXCEPTION(InvalidRecordIDException, RecordStoreException,
             "javax.microedition.rms.InvalidRecordIDException", 0x4f16049eu);

}  // namespace javax::microedition::rms
