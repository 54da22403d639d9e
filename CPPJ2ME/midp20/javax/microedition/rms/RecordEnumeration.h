// javax::microedition::rms::RecordEnumeration: a snapshot of a store's record
// ids (in store-file order, optionally narrowed by a filter) walked with one
// cursor, rebuilt after every change of the store until destroyed.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::rms {

class RecordEnumeration : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.rms.RecordEnumeration")
    // Unregisters from the store and drops the store, filter and comparator.
    virtual void destroy() = 0;
    virtual bool hasNextElement() = 0;
    virtual bool hasPreviousElement() = 0;
    virtual bool isKeptUpdated() = 0;
    virtual void keepUpdated(bool keepUpdated) = 0;
    virtual JavaPtr<JArray<signed char>> nextRecord() = 0;
    virtual int32_t nextRecordId() = 0;
    virtual int32_t numRecords() = 0;
    virtual JavaPtr<JArray<signed char>> previousRecord() = 0;
    virtual int32_t previousRecordId() = 0;
    virtual void rebuild() = 0;
    virtual void reset() = 0;
    ~RecordEnumeration() override = default;
};

}  // namespace javax::microedition::rms
