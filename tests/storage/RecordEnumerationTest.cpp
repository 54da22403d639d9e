// Record enumerations: ids in file order, the cursor, filters, rebuilds after
// every change of the store, and listeners that change the listener list.
#include <string>
#include <vector>

#include "StorageFixture.h"
#include "javax/microedition/rms/InvalidRecordIDException.h"
#include "javax/microedition/rms/RecordComparator.h"
#include "javax/microedition/rms/RecordEnumeration.h"
#include "javax/microedition/rms/RecordFilter.h"
#include "javax/microedition/rms/RecordListener.h"
#include "javax/microedition/rms/RecordStoreNotOpenException.h"

namespace {

using javax::microedition::rms::InvalidRecordIDException;
using javax::microedition::rms::RecordComparator;
using javax::microedition::rms::RecordEnumeration;
using javax::microedition::rms::RecordFilter;
using javax::microedition::rms::RecordListener;
using javax::microedition::rms::RecordStore;
using javax::microedition::rms::RecordStoreNotOpenException;
using vxtest::jbytes;
using vxtest::jstr;
using vxtest::text;

// Accepts records whose first byte is 1.
class FirstByteIsOne : public java::lang::Object, public virtual RecordFilter {
  public:
    VX_CLASS_ID("vaultrix.test.FirstByteIsOne")
    void* castAsTypeID(int32_t id) override {
        // The cast to the interface is made before the pointer becomes a void*, since the
        // interface part may lie at another address than the object itself.
        return id == RecordFilter::getClassTypeID() ? static_cast<RecordFilter*>(this)
                                                    : Object::castAsTypeID(id);
    }
    bool matches(const JavaPtr<JArray<signed char>>& r) override {
        // The length is tested first because a record may be empty, as the last one in the filter
        // test is.
        return r->length > 0 && (*r)[0] == 1;
    }
};

// Would put the records in reverse order, were it consulted.
class Reversing : public java::lang::Object, public virtual RecordComparator {
  public:
    VX_CLASS_ID("vaultrix.test.Reversing")
    void* castAsTypeID(int32_t id) override {
        return id == RecordComparator::getClassTypeID() ? static_cast<RecordComparator*>(this)
                                                        : Object::castAsTypeID(id);
    }
    int32_t compare(const JavaPtr<JArray<signed char>>&,
                    const JavaPtr<JArray<signed char>>&) override {
        // Every pair is said to be out of order, so a result in plain id order shows that the
        // comparator had no effect.
        return FOLLOWS;
    }
};

class Enumerations : public vxtest::StorageTest {
  protected:
    // On a fresh store the ids follow the order of the vector from 1, so {"a", "b", "c"} become
    // records 1, 2 and 3.
    JavaPtr<RecordStore> storeWith(const std::vector<std::string>& records) {
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("e"), true);
        for (const auto& r : records) {
            store->addRecord(jbytes(r), 0, static_cast<int32_t>(r.size()));
        }
        return store;
    }
    // The walk starts wherever the cursor is, not at the first record, and leaves it past the last
    // one. Tests use this to see where a rebuild has put the cursor.
    std::vector<int32_t> walk(const JavaPtr<RecordEnumeration>& e) {
        std::vector<int32_t> seen;
        while (e->hasNextElement()) {
            seen.push_back(e->nextRecordId());
        }
        return seen;
    }
};

TEST_F(Enumerations, WalksIdsInFileOrder) {
    JavaPtr<RecordStore> store = storeWith({"a", "b", "c"});
    JavaPtr<RecordEnumeration> e = store->enumerateRecords(nullptr, nullptr, false);
    EXPECT_EQ(e->numRecords(), 3);
    EXPECT_EQ(text(e->nextRecord()), "a");
    // Reading the data of record 1 moved the cursor just as asking for its id would have, so 2
    // comes next.
    EXPECT_EQ(e->nextRecordId(), 2);
    EXPECT_EQ(e->nextRecordId(), 3);
    // The failed call does not move the cursor: it stays past the last record, and the step back
    // returns 3 again. The same holds at the front, where the step before record 1 throws.
    EXPECT_THROW(e->nextRecordId(), InvalidRecordIDException);
    EXPECT_EQ(e->previousRecordId(), 3);
    EXPECT_EQ(text(e->previousRecord()), "b");
    EXPECT_EQ(e->previousRecordId(), 1);
    EXPECT_FALSE(e->hasPreviousElement());
    EXPECT_THROW(e->previousRecordId(), InvalidRecordIDException);
    e->reset();
    EXPECT_EQ(e->nextRecordId(), 1);
    e->destroy();
}

TEST_F(Enumerations, AnEmptyStoreHasNothingToWalk) {
    JavaPtr<RecordStore> store = storeWith({});
    JavaPtr<RecordEnumeration> e = store->enumerateRecords(nullptr, nullptr, true);
    EXPECT_EQ(e->numRecords(), 0);
    EXPECT_FALSE(e->hasNextElement());
    EXPECT_FALSE(e->hasPreviousElement());
    EXPECT_THROW(e->nextRecordId(), InvalidRecordIDException);
    EXPECT_TRUE(e->isKeptUpdated());
}

TEST_F(Enumerations, ChangesRebuildItWhateverKeepUpdatedSays) {
    JavaPtr<RecordStore> store = storeWith({"a", "b", "c"});
    JavaPtr<RecordEnumeration> e = store->enumerateRecords(nullptr, nullptr, false);
    e->nextRecordId();  // cursor on id 2
    store->addRecord(jbytes("d"), 0, 1);
    // The enumeration was made with keepUpdated false but still sees the new record; the flag only
    // changes what isKeptUpdated answers.
    EXPECT_EQ(e->numRecords(), 4);
    EXPECT_EQ(e->nextRecordId(), 2);  // still on the same id
    store->deleteRecord(3);           // the id at the cursor
    // The cursor was on id 3 when that record was deleted. With no such id left, it goes back to
    // the start, so the walk begins at 1.
    EXPECT_EQ(walk(e), (std::vector<int32_t>{1, 2, 4}));
    EXPECT_FALSE(e->isKeptUpdated());
    e->destroy();
    store->addRecord(jbytes("e"), 0, 1);
    // A destroyed enumeration no longer follows the store: it keeps its count of 3 although the
    // store now has four records.
    EXPECT_EQ(e->numRecords(), 3);
}

TEST_F(Enumerations, AFilterNarrowsAndTheComparatorIsIgnored) {
    JavaPtr<RecordStore> store = storeWith({"\x01x", "\x02y", "\x01z", ""});
    JavaPtr<RecordEnumeration> e =
        store->enumerateRecords(jnew<FirstByteIsOne>(), jnew<Reversing>(), false);
    // Records 1 and 3 begin with byte 1, record 2 with byte 2, and record 4 is empty. Had the
    // comparator been used, the order would not be the ids' own.
    EXPECT_EQ(walk(e), (std::vector<int32_t>{1, 3}));
    // The change makes record 2 match. The earlier walk had left the cursor at the end, so getting
    // all three ids also shows that the rebuild returned it to the start.
    store->setRecord(2, jbytes("\x01w"), 0, 2);
    EXPECT_EQ(walk(e), (std::vector<int32_t>{1, 2, 3}));

    store->closeRecordStore();
    EXPECT_THROW(store->enumerateRecords(jnew<FirstByteIsOne>(), nullptr, false),
                 RecordStoreNotOpenException);
    // The store is opened again before destroy is called. No listener may remain afterwards,
    // neither from the destroyed enumeration nor from the attempt that threw.
    RecordStore::openRecordStore(jstr("e"), false);
    e->destroy();
    EXPECT_EQ(store->listeners.size(), 0u);
}

TEST_F(Enumerations, AnUnreadableRecordDoesNotMatchAndTheChangeSucceeds) {
    // The literals are split because a and b are hex digits: written together, "\x01a" would be
    // the single byte 0x1A.
    JavaPtr<RecordStore> store =
        storeWith({"\x01"
                   "a",
                   "\x01"
                   "b"});
    JavaPtr<RecordEnumeration> e = store->enumerateRecords(jnew<FirstByteIsOne>(), nullptr, false);
    // Damage record 1's data byte on disk.
    vxtest::Bytes file = readDoc("rs_1");
    // One bit changes and the length stays the same, so the file still has its layout and only
    // record 1's content is wrong.
    file[26 + 4 + 9] ^= 0x40;
    writeDoc("rs_1", file);
    // Adding a record rebuilds the enumeration, which runs the filter over the damaged record 1.
    // That failure must stay inside the rebuild: the add still returns the new id 3, and record 1
    // merely drops out of the walk.
    EXPECT_EQ(store->addRecord(jbytes("\x01"
                                      "c"),
                               0, 2),
              3);
    EXPECT_EQ(walk(e), (std::vector<int32_t>{2, 3}));
}

// Destroys an enumeration (dropping the last reference to it) when told.
class Destroyer : public java::lang::Object, public virtual RecordListener {
  public:
    VX_CLASS_ID("vaultrix.test.Destroyer")
    void* castAsTypeID(int32_t id) override {
        return id == RecordListener::getClassTypeID() ? static_cast<RecordListener*>(this)
                                                      : Object::castAsTypeID(id);
    }
    void recordAdded(const JavaPtr<RecordStore>&, int32_t) override { hit(); }
    void recordChanged(const JavaPtr<RecordStore>&, int32_t) override { hit(); }
    void recordDeleted(const JavaPtr<RecordStore>&, int32_t) override { hit(); }
    // This runs while the store is still telling its listeners. The enumeration is destroyed first
    // and its reference dropped after, and clearing victim makes later calls count only.
    void hit() {
        ++told;
        if (victim != nullptr) {
            victim->destroy();
            victim = nullptr;
        }
    }
    JavaPtr<RecordEnumeration> victim;
    int told = 0;
};

TEST_F(Enumerations, AListenerDestroyingAnEnumerationMidChange) {
    JavaPtr<RecordStore> store = storeWith({"a"});
    JavaPtr<Destroyer> first = jnew<Destroyer>();
    JavaPtr<Destroyer> last = jnew<Destroyer>();
    store->addRecordListener(first);
    // The handle goes straight into victim, so the test keeps no other reference to this
    // enumeration. It is made right after the first listener is added and before survivor and
    // last, so that its removal during the notification could make a careless loop skip or repeat
    // those after it.
    first->victim = store->enumerateRecords(nullptr, nullptr, false);
    JavaPtr<RecordEnumeration> survivor = store->enumerateRecords(nullptr, nullptr, false);
    store->addRecordListener(last);
    store->addRecord(jbytes("b"), 0, 1);
    // One change must reach each listener once, even though the list shrank while it was being
    // told.
    EXPECT_EQ(first->told, 1);
    EXPECT_EQ(last->told, 1);
    EXPECT_EQ(survivor->numRecords(), 2);
    // The three left are the two Destroyers and the surviving enumeration, which was rebuilt to
    // two records.
    EXPECT_EQ(store->listeners.size(), 3u);
    // A second change shows that the list is still sound after the removal: both counts go up by
    // exactly one.
    store->deleteRecord(1);
    EXPECT_EQ(first->told, 2);
    EXPECT_EQ(last->told, 2);
    survivor->destroy();
}

}  // namespace
