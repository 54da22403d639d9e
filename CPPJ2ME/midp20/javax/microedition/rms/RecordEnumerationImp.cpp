/*
 * Walks a snapshot of a store's record ids with one cursor. Construction registers a listener with
 * the store, builds the snapshot and places the cursor; destroy() undoes the registration and
 * drops the store. The id array outlives destroy(), so ids can still be counted and stepped
 * through, while reading a record then throws RecordStoreNotOpenException.
 */
#include "javax/microedition/rms/RecordEnumerationImp.h"

#include <vector>

#include "javax/microedition/rms/InvalidRecordIDException.h"
#include "javax/microedition/rms/RecordComparator.h"
#include "javax/microedition/rms/RecordEnumerationImpListener.h"
#include "javax/microedition/rms/RecordFilter.h"
#include "javax/microedition/rms/RecordStore.h"
#include "javax/microedition/rms/RecordStoreNotOpenException.h"

namespace javax::microedition::rms {

void* RecordEnumerationImp::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == RecordEnumeration::getClassTypeID()) {
        return static_cast<RecordEnumeration*>(this);
    }
    return Object::castAsTypeID(id);
}

RecordEnumerationImp::~RecordEnumerationImp() {
    destroy();
}

RecordEnumerationImp* RecordEnumerationImp::VELMinvokeconstructor(
    const JavaPtr<RecordStore>& source, const JavaPtr<RecordFilter>& recordFilter,
    const JavaPtr<RecordComparator>& recordComparator) {
    Object::VELMinvokeconstructor();
    store = source;
    filter = recordFilter;
    comparator = recordComparator;
    // An empty array, not null: with a null store rebuild() returns at once, and reset() still
    // reads the length.
    ids = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(0));
    cursor = -1;
    keptUpdated = false;
    listener = jnew<RecordEnumerationImpListener>(static_cast<RecordEnumeration*>(this));
    if (store != nullptr) {
        store->addRecordListener(listener);
    }
    try {
        rebuild();
    } catch (...) {
        destroy();  // unregister before the half-made enumeration goes
        throw;
    }
    reset();
    return this;
}

// May run twice, since the destructor calls it too; the links are null after the first run, so the
// second changes nothing.
void RecordEnumerationImp::destroy() {
    if (store != nullptr && listener != nullptr) {
        store->removeRecordListener(listener);
    }
    if (listener != nullptr) {
        // Cuts the back link, so a listener still referenced elsewhere no longer points to this
        // enumeration.
        listener->enumeration = nullptr;
    }
    store = nullptr;
    filter = nullptr;
    comparator = nullptr;
    listener = nullptr;
}

int32_t RecordEnumerationImp::numRecords() {
    return ids->length;
}

bool RecordEnumerationImp::hasNextElement() {
    // -1 marks an empty list; a cursor equal to the length stands past the last id.
    return cursor != -1 && cursor < ids->length;
}

bool RecordEnumerationImp::hasPreviousElement() {
    return cursor > 0 && cursor <= ids->length;
}

int32_t RecordEnumerationImp::nextRecordId() {
    if (!hasNextElement()) {
        throw InvalidRecordIDException();
    }
    return (*ids)[cursor++];
}

int32_t RecordEnumerationImp::previousRecordId() {
    if (!hasPreviousElement()) {
        throw InvalidRecordIDException();
    }
    // Turning round repeats an id: with ids 3 and 5, two forward steps return 3 and 5 and leave
    // the cursor at 2, then a backward step returns 5 again.
    return (*ids)[--cursor];
}

JavaPtr<JArray<signed char>> RecordEnumerationImp::recordOf(int32_t id) {
    if (store == nullptr) {
        throw RecordStoreNotOpenException();  // destroyed
    }
    return store->getRecord(id);
}

JavaPtr<JArray<signed char>> RecordEnumerationImp::nextRecord() {
    // The cursor moves before the read, so a record that fails to read has already been stepped
    // past.
    return recordOf(nextRecordId());
}

JavaPtr<JArray<signed char>> RecordEnumerationImp::previousRecord() {
    return recordOf(previousRecordId());
}

void RecordEnumerationImp::reset() {
    cursor = ids->length > 0 ? 0 : -1;
}

bool RecordEnumerationImp::isKeptUpdated() {
    return keptUpdated;
}

void RecordEnumerationImp::keepUpdated(bool flag) {
    keptUpdated = flag;
}

bool RecordEnumerationImp::accepts(int32_t id) {
    // Without a filter no record is read, so even unreadable ones stay listed.
    if (filter == nullptr) {
        return true;
    }
    JavaPtr<JArray<signed char>> data;
    try {
        data = store->getRecord(id);
    } catch (InvalidRecordIDException&) {
        // A damaged record is listed by id but cannot be read: it does not
        // match, rather than failing the change that triggered this rebuild.
        return false;
    }
    return filter->matches(data);
}

void RecordEnumerationImp::rebuild() {
    if (store == nullptr) {
        return;  // destroyed
    }
    // Remembers the id the next forward step would return, because its index may shift in the new
    // list.
    bool hadCurrent = hasNextElement();
    int32_t current = hadCurrent ? (*ids)[cursor] : 0;
    JavaPtr<JArray<int32_t>> all = store->getRecordIDs();
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < all->length; ++i) {
        if (accepts((*all)[i])) {
            kept.push_back((*all)[i]);
        }
    }
    JavaPtr<JArray<int32_t>> fresh(new JArray<int32_t>(static_cast<int32_t>(kept.size())));
    for (size_t i = 0; i < kept.size(); ++i) {
        (*fresh)[static_cast<int32_t>(i)] = kept[i];
    }
    // Replaced only when complete: if the store or filter throws earlier, the old ids and cursor
    // stay as they were.
    ids = fresh;
    // With ids 3, 5, 8 and the cursor on 5, a new list 5, 8 moves the cursor to 0. If 5 is gone,
    // the walk restarts at the first id.
    for (int32_t i = 0; hadCurrent && i < ids->length; ++i) {
        if ((*ids)[i] == current) {
            cursor = i;
            return;
        }
    }
    reset();
}

}  // namespace javax::microedition::rms
