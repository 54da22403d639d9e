// javax::microedition::rms::RecordListener: told of every successful change of
// a store it is registered with, after the store's file has been rewritten, on
// the thread that made the change.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::rms {

class RecordStore;

class RecordListener : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.rms.RecordListener")
    virtual void recordAdded(const JavaPtr<RecordStore>& store, int32_t recordId) = 0;
    virtual void recordChanged(const JavaPtr<RecordStore>& store, int32_t recordId) = 0;
    virtual void recordDeleted(const JavaPtr<RecordStore>& store, int32_t recordId) = 0;
    ~RecordListener() override = default;
};

}  // namespace javax::microedition::rms
