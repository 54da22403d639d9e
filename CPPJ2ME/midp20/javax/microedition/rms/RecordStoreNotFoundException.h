// javax.microedition.rms.RecordStoreNotFoundException: no store file holds that name.
// Thrown by value, caught by class; carries no text.
#pragma once

#include "javax/microedition/rms/RecordStoreException.h"

namespace javax::microedition::rms {

VX_EXCEPTION(RecordStoreNotFoundException, RecordStoreException,
             "javax.microedition.rms.RecordStoreNotFoundException", 0x5913e3c2u);

}  // namespace javax::microedition::rms
