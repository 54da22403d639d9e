// javax.microedition.rms.RecordStoreNotOpenException: the store is not open.
// Thrown by value, caught by class; carries no text.
#pragma once

#include "javax/microedition/rms/RecordStoreException.h"

namespace javax::microedition::rms {

VX_EXCEPTION(RecordStoreNotOpenException, RecordStoreException,
             "javax.microedition.rms.RecordStoreNotOpenException", 0xecb015b0u);

}  // namespace javax::microedition::rms
