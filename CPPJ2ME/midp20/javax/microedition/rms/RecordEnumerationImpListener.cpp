/*
 * Turns the three record callbacks into a rebuild of the owning enumeration, ignoring which store
 * or record they name.
 */
#include "javax/microedition/rms/RecordEnumerationImpListener.h"

#include "javax/microedition/rms/RecordEnumeration.h"

namespace javax::microedition::rms {

void* RecordEnumerationImpListener::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == RecordListener::getClassTypeID()) {
        // The cast yields the address of the virtual base, which can differ from this; the void*
        // result could not be adjusted later.
        return static_cast<RecordListener*>(this);
    }
    return Object::castAsTypeID(id);
}

RecordEnumerationImpListener::~RecordEnumerationImpListener() = default;

RecordEnumerationImpListener* RecordEnumerationImpListener::VELMinvokeconstructor(
    RecordEnumeration* owner) {
    Object::VELMinvokeconstructor();
    enumeration = owner;
    return this;
}

void RecordEnumerationImpListener::recordAdded(const JavaPtr<RecordStore>&, int32_t) {
    // Null once the enumeration is gone; the store's snapshot can keep this listener alive longer.
    if (enumeration != nullptr) {
        enumeration->rebuild();
    }
}

void RecordEnumerationImpListener::recordChanged(const JavaPtr<RecordStore>&, int32_t) {
    if (enumeration != nullptr) {
        enumeration->rebuild();
    }
}

// Runs after the store's file is rewritten, so the rebuild no longer finds the record.
void RecordEnumerationImpListener::recordDeleted(const JavaPtr<RecordStore>&, int32_t) {
    if (enumeration != nullptr) {
        enumeration->rebuild();
    }
}

}  // namespace javax::microedition::rms
