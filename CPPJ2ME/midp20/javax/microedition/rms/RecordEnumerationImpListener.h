// javax::microedition::rms::RecordEnumerationImpListener: registered with a
// store by an enumeration; every change of the store rebuilds the enumeration.
// Holds a plain (uncounted) pointer back to it, cleared when the enumeration is
// destroyed, so no cycle of counted references forms.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/rms/RecordListener.h"

namespace javax::microedition::rms {

class RecordEnumeration;

class RecordEnumerationImpListener : public java::lang::Object, public virtual RecordListener {
  public:
    VX_CLASS_ID("javax.microedition.rms.RecordEnumerationImpListener")
    void* castAsTypeID(int32_t id) override;
    ~RecordEnumerationImpListener() override;

    RecordEnumerationImpListener* VELMinvokeconstructor(RecordEnumeration* owner);

    void recordAdded(const JavaPtr<RecordStore>& store, int32_t recordId) override;
    void recordChanged(const JavaPtr<RecordStore>& store, int32_t recordId) override;
    void recordDeleted(const JavaPtr<RecordStore>& store, int32_t recordId) override;

    RecordEnumeration* enumeration = nullptr;
};

}  // namespace javax::microedition::rms
