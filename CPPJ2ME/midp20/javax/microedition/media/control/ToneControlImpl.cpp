/*
 * Resolves casts by class id, converting the pointer to the matching interface first, because a
 * void* can't be adjusted to a virtual base afterwards.
 */
#include "javax/microedition/media/control/ToneControlImpl.h"

namespace javax::microedition::media::control {

void* ToneControlImpl::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == ToneControl::getClassTypeID()) {
        return static_cast<ToneControl*>(this);
    }
    if (id == Control::getClassTypeID()) {
        return static_cast<Control*>(this);
    }
    return Object::castAsTypeID(id);
}

}  // namespace javax::microedition::media::control
