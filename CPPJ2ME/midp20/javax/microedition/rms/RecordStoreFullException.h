// javax.microedition.rms.RecordStoreFullException: a change (or a new store's file) could not be
// written, or a store file's header is damaged. Thrown by value, caught by class; carries no text.
#pragma once

#include "javax/microedition/rms/RecordStoreException.h"

namespace javax::microedition::rms {

VX_EXCEPTION(RecordStoreFullException, RecordStoreException,
             "javax.microedition.rms.RecordStoreFullException", 0xa215cea2u);

}  // namespace javax::microedition::rms
