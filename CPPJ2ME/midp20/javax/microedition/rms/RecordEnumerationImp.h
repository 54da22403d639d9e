// javax::microedition::rms::RecordEnumerationImp: the store's record ids in
// file order (those a filter accepts, when one is given), with one cursor: the
// forward steps return the id at the cursor and advance it, the backward steps
// move it back and return the id they land on. Registered with its store from
// construction to destroy(), and rebuilt after every change of the store
// whatever keepUpdated says; a rebuild keeps the cursor on the same id when it
// is still listed. A record that cannot be read does not match a filter. The
// comparator is held, never consulted. Used on the store's thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/rms/RecordEnumeration.h"

namespace javax::microedition::rms {

class RecordComparator;
class RecordEnumerationImpListener;
class RecordFilter;
class RecordStore;

class RecordEnumerationImp : public java::lang::Object, public virtual RecordEnumeration {
  public:
    VX_CLASS_ID("javax.microedition.rms.RecordEnumerationImp")
    void* castAsTypeID(int32_t id) override;
    ~RecordEnumerationImp() override;

    // RecordStoreNotOpenException (with a filter) when the store is closed.
    RecordEnumerationImp* VELMinvokeconstructor(const JavaPtr<RecordStore>& store,
                                                const JavaPtr<RecordFilter>& filter,
                                                const JavaPtr<RecordComparator>& comparator);

    void destroy() override;
    bool hasNextElement() override;
    bool hasPreviousElement() override;
    bool isKeptUpdated() override;
    void keepUpdated(bool keepUpdated) override;
    JavaPtr<JArray<signed char>> nextRecord() override;
    // InvalidRecordIDException when there is no next id (cursor unchanged).
    int32_t nextRecordId() override;
    int32_t numRecords() override;
    JavaPtr<JArray<signed char>> previousRecord() override;
    // InvalidRecordIDException when there is no previous id (cursor unchanged).
    int32_t previousRecordId() override;
    void rebuild() override;
    void reset() override;

    JavaPtr<RecordEnumerationImpListener> listener;
    JavaPtr<RecordStore> store;
    JavaPtr<RecordFilter> filter;
    JavaPtr<RecordComparator> comparator;
    JavaPtr<JArray<int32_t>> ids;
    int32_t cursor = -1;
    bool keptUpdated = false;

  private:
    JavaPtr<JArray<signed char>> recordOf(int32_t id);
    bool accepts(int32_t id);
};

}  // namespace javax::microedition::rms
