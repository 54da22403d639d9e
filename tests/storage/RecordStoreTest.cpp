// Record stores: the file bytes they write, ids, versions, the registry of
// store objects, listeners, discovery of store files and their leftovers.
#include <string>
#include <vector>

#include "StorageFixture.h"
#include "java/lang/ArrayIndexOutOfBoundsException.h"
#include "java/lang/IllegalArgumentException.h"
#include "javax/microedition/rms/InvalidRecordIDException.h"
#include "javax/microedition/rms/RecordListener.h"
#include "javax/microedition/rms/RecordStoreFormat.h"
#include "javax/microedition/rms/RecordStoreFullException.h"
#include "javax/microedition/rms/RecordStoreNotFoundException.h"
#include "javax/microedition/rms/RecordStoreNotOpenException.h"

namespace {

using java::io::FileFaults;
using javax::microedition::rms::InvalidRecordIDException;
using javax::microedition::rms::RecordListener;
using javax::microedition::rms::RecordStore;
using javax::microedition::rms::RecordStoreException;
using javax::microedition::rms::RecordStoreFormat;
using javax::microedition::rms::RecordStoreFullException;
using javax::microedition::rms::RecordStoreNotFoundException;
using javax::microedition::rms::RecordStoreNotOpenException;
using vxtest::Bytes;
using vxtest::hex;
using vxtest::jbytes;
using vxtest::jstr;
using vxtest::text;

// Joins two views of a store: create and ids go through the public calls, while header reads the
// file itself, so a change that was made only in memory shows up as a mismatch.
class RecordStoreFiles : public vxtest::StorageTest {
  protected:
    JavaPtr<RecordStore> create(const std::string& name) {
        return RecordStore::openRecordStore(jstr(name), true);
    }
    // Header fields of a store file as stored.
    RecordStoreFormat::Header header(const std::string& file) {
        Bytes bytes = readDoc(file);
        RecordStoreFormat::Header h;
        // EXPECT and not ASSERT, since gtest's fatal checks return without a value and so compile
        // only in functions returning void.
        EXPECT_TRUE(RecordStoreFormat::readHeader(bytes.data(), bytes.size(), h));
        return h;
    }
    std::vector<int32_t> ids(const JavaPtr<RecordStore>& store) {
        JavaPtr<JArray<int32_t>> all = store->getRecordIDs();
        return std::vector<int32_t>(all->data, all->data + all->length);
    }
};

// Records every call, in order, as "added 3" etc.
class LoggingListener : public java::lang::Object, public virtual RecordListener {
  public:
    VX_CLASS_ID("vaultrix.test.LoggingListener")
    void* castAsTypeID(int32_t id) override {
        // RecordListener is a virtual base whose part of the object need not start where the
        // Object part does. The cast moves the pointer there before it turns into void*; returning
        // plain this could hand the caller a wrong address.
        return id == RecordListener::getClassTypeID() ? static_cast<RecordListener*>(this)
                                                      : Object::castAsTypeID(id);
    }
    void recordAdded(const JavaPtr<RecordStore>&, int32_t id) override { log(tag + "added", id); }
    void recordChanged(const JavaPtr<RecordStore>&, int32_t id) override {
        log(tag + "changed", id);
    }
    void recordDeleted(const JavaPtr<RecordStore>&, int32_t id) override {
        log(tag + "deleted", id);
    }
    // Appends through calls without a null test, so calls must be set before the first event
    // arrives.
    void log(const std::string& what, int32_t id) {
        calls->push_back(what + " " + std::to_string(id));
    }
    // Put in front of each entry, so that listeners sharing one list can be told apart.
    std::string tag;
    // Not owned. It points at a vector of the test, which must live as long as events can still
    // arrive.
    std::vector<std::string>* calls = nullptr;
};

// The examples of the file format: a new store "abc" and the same store after
// addRecord("abc"), with the clock at 0.
TEST_F(RecordStoreFiles, GoldenBytesOfANewStoreAndItsFirstRecord) {
    JavaPtr<RecordStore> store = create("abc");
    // The header is 26 bytes: magic, format 1, version 0, an 8-byte time, next id 1 and the header
    // check. The name follows in two-byte units, closed by a zero unit.
    EXPECT_EQ(readDoc("rs_1"), hex("766C7366 0001 00000000 0000000000000000 00000001 B7EAEBC1 "
                                   "0061 0062 0063 0000"));
    EXPECT_EQ(store->addRecord(jbytes("abc"), 0, 3), 1);
    // One add raises the version from 0 to 1 and the next id from 1 to 2, which also changes the
    // header check. The record is appended as id 1, length 3, the data and its own check: 12 bytes
    // around 3 of data.
    EXPECT_EQ(readDoc("rs_1"),
              hex("766C7366 0001 00000001 0000000000000000 00000002 B7EB6021 0061 0062 0063 0000 "
                  "00000001 00000003 616263 002E7C5F"));
}

TEST_F(RecordStoreFiles, ChecksWrapAndSignExtendBytes) {
    const uint8_t twoBytes[] = {0x80, 0xFF};
    // Both bytes have their top bit set, so they count as -128 and -1. Read as 128 and 255 they
    // would give 249025, and files holding such bytes would fail their check.
    EXPECT_EQ(RecordStoreFormat::recordCheck(2, twoBytes, 2), -4927);  // unsigned: 249025
    const uint8_t abc[] = {0x61, 0x62, 0x63};
    EXPECT_EQ(RecordStoreFormat::recordCheck(1, abc, 3), 0x002E7C5F);
    RecordStoreFormat::Units name = {'a', 'b', 'c'};
    // The same value as the check field of the new store "abc" above. It lies beyond the largest
    // int32_t, hence the cast before comparing.
    EXPECT_EQ(static_cast<uint32_t>(RecordStoreFormat::headerCheck(name, 1, 0, 0)), 0xB7EAEBC1u);
    // 1700000000000 does not fit in 32 bits, so this covers a time whose upper half is not zero,
    // which a clock at 0 or 1000 cannot.
    EXPECT_EQ(static_cast<uint32_t>(RecordStoreFormat::headerCheck(name, 1, 1700000000000, 0)),
              0xE4B84E8Cu);
}

TEST_F(RecordStoreFiles, OpeningMissingAndNewStores) {
    EXPECT_THROW(RecordStore::openRecordStore(jstr("save"), false), RecordStoreNotFoundException);
    EXPECT_TRUE(listDocs().empty());
    JavaPtr<RecordStore> store = create("save");
    EXPECT_EQ(store->getNumRecords(), 0);
    EXPECT_EQ(store->getNextRecordID(), 1);
    EXPECT_EQ(store->getVersion(), 0);
    // 26 bytes of header, then the four units of "save" and the closing zero unit at two bytes
    // each: 36.
    EXPECT_EQ(store->getSize(), 26 + 2 * (4 + 1));
    EXPECT_EQ(listDocs(), std::vector<std::string>{"rs_1"});
}

TEST_F(RecordStoreFiles, NamesOutsideOneToThirtyTwoUnitsOrHoldingZeroAreRefused) {
    // Lengths 0 and 33 lie just outside the range. A zero unit inside a name would end it early in
    // the file, where zero marks the end, so 'a', 0, 'b' would read back as "a".
    const std::vector<JavaPtr<java::lang::String>> bad = {jstr(""), jstr(std::string(33, 'n')),
                                                          vxtest::junits({'a', 0, 'b'}), nullptr};
    for (const auto& name : bad) {
        EXPECT_THROW(RecordStore::openRecordStore(name, true),
                     java::lang::IllegalArgumentException);
        // The name is judged before the search: no such store exists, yet the answer is a bad
        // argument and not "not found".
        EXPECT_THROW(RecordStore::deleteRecordStore(name), java::lang::IllegalArgumentException);
    }
    EXPECT_TRUE(listDocs().empty());
    // 32 units is the longest name allowed. This comes after the check for an empty folder because
    // it creates a file.
    EXPECT_NE(create(std::string(32, 'n')), nullptr);
}

TEST_F(RecordStoreFiles, OneObjectPerNameAndOneCloseClosesIt) {
    JavaPtr<RecordStore> first = create("s");
    first->addRecord(jbytes("x"), 0, 1);
    JavaPtr<RecordStore> second = RecordStore::openRecordStore(jstr("s"), false);
    EXPECT_EQ(first, second);
    // Opens are not counted: after two opens, this single close shuts the object for both holders,
    // and a further close is refused.
    second->closeRecordStore();
    EXPECT_THROW(first->getNumRecords(), RecordStoreNotOpenException);
    EXPECT_THROW(first->addRecord(jbytes("y"), 0, 1), RecordStoreNotOpenException);
    EXPECT_THROW(first->closeRecordStore(), RecordStoreNotOpenException);
    // Name, version and size are still answered after the close, unlike the calls above. The size
    // is 26 of header, 4 for "s" with its zero unit and 13 for the one-byte record.
    EXPECT_EQ(first->getName()->val(), std::string("s"));
    EXPECT_EQ(first->getVersion(), 1);
    EXPECT_EQ(first->getSize(), 26 + 4 + 13);
    // Reopening needs no file: the object is remembered.
    std::filesystem::remove(doc("rs_1"));
    EXPECT_EQ(RecordStore::openRecordStore(jstr("s"), false), first);
    // With the file gone, this 2 can only come from the object kept in memory.
    EXPECT_EQ(first->getNextRecordID(), 2);
}

TEST_F(RecordStoreFiles, IdsRiseAcrossRunsAndAreNeverReused) {
    JavaPtr<RecordStore> store = create("ids");
    for (int expected = 1; expected <= 3; ++expected) {
        EXPECT_EQ(store->addRecord(jbytes("r"), 0, 1), expected);
    }
    // Deletes the highest id on purpose. A next id worked out as the highest record plus one would
    // now be 3 and hand out a used id again.
    store->deleteRecord(3);
    EXPECT_EQ(store->getNextRecordID(), 4);
    RecordStore::forgetAllStores();  // as a restart of the application
    store = RecordStore::openRecordStore(jstr("ids"), false);
    EXPECT_EQ(ids(store), (std::vector<int32_t>{1, 2}));
    // After the restart only records 1 and 2 are left, so the 4 has to come from the next id
    // stored in the header.
    EXPECT_EQ(store->addRecord(jbytes("r"), 0, 1), 4);
}

// Stands still, so the time saved by each change can be compared exactly.
int64_t clockAt1000() {
    return 1000;
}

TEST_F(RecordStoreFiles, EachChangeRaisesTheVersionInMemoryAndFile) {
    JavaPtr<RecordStore> store = create("v");
    RecordStore::setClock(clockAt1000);
    store->addRecord(jbytes("one"), 0, 3);
    store->setRecord(1, jbytes("uno"), 0, 3);
    store->deleteRecord(1);
    EXPECT_EQ(store->getVersion(), 3);
    EXPECT_EQ(store->getLastModified(), 1000);
    // Read from the file, to show that memory and file agree. Three changes make version 3, but
    // only the add used up an id, so the next one is 2.
    RecordStoreFormat::Header h = header("rs_1");
    EXPECT_EQ(h.version, 3);
    EXPECT_EQ(h.lastModified, 1000);
    EXPECT_EQ(h.nextRecordId, 2);
    // Reads change nothing.
    store->getNumRecords();
    EXPECT_EQ(header("rs_1").version, 3);
}

TEST_F(RecordStoreFiles, RecordsKeepTheirPlaceWhenReplacedOrNeighboursGo) {
    JavaPtr<RecordStore> store = create("order");
    // Offset 2 and length 3 pick "one" out of the seven bytes.
    EXPECT_EQ(store->addRecord(jbytes("..one.."), 2, 3), 1);
    store->addRecord(jbytes("two"), 0, 3);
    store->addRecord(jbytes("three"), 0, 5);
    EXPECT_EQ(text(store->getRecord(1)), "one");
    // Record 2 grows from 3 to 20 bytes and record 1 then shrinks to 1, so the records behind them
    // have to shift both ways without damage.
    store->setRecord(2, jbytes("a much longer second"), 0, 20);
    store->setRecord(1, jbytes("1"), 0, 1);
    EXPECT_EQ(ids(store), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(text(store->getRecord(2)), "a much longer second");
    EXPECT_EQ(text(store->getRecord(3)), "three");
    store->deleteRecord(1);
    EXPECT_EQ(ids(store), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(store->getRecordSize(3), 5);
    // Null data is accepted when the length is 0 and leaves an empty record, which is still listed
    // and readable.
    store->setRecord(3, nullptr, 0, 0);
    EXPECT_EQ(store->getRecord(3)->length, 0);
    // The name "order" takes 6 units with its zero, record 2 takes 12 + 20 bytes and the empty
    // record 3 just its 12: 82 in all.
    EXPECT_EQ(store->getSize(), 26 + 2 * 6 + (12 + 20) + 12);
}

TEST_F(RecordStoreFiles, MissingIdsAndBadRangesChangeNothing) {
    JavaPtr<RecordStore> store = create("ranges");
    store->addRecord(jbytes("abcd"), 0, 4);
    Bytes before = readDoc("rs_1");
    EXPECT_THROW(store->getRecord(2), InvalidRecordIDException);
    EXPECT_THROW(store->getRecordSize(0), InvalidRecordIDException);
    EXPECT_THROW(store->setRecord(2, jbytes("x"), 0, 1), InvalidRecordIDException);
    EXPECT_THROW(store->deleteRecord(-1), InvalidRecordIDException);
    struct Range {
        int32_t offset;
        int32_t length;
    };
    // The array has 4 bytes. {2, 3} would end at 5, and {5, 0} starts past the end although it
    // takes nothing. For {1, INT32_MAX} the sum of offset and length overflows int32_t, so a check
    // that adds them in 32 bits could be fooled.
    for (Range r : {Range{-1, 1}, Range{0, -1}, Range{2, 3}, Range{5, 0}, Range{1, INT32_MAX}}) {
        SCOPED_TRACE(std::to_string(r.offset) + "," + std::to_string(r.length));
        EXPECT_THROW(store->addRecord(jbytes("abcd"), r.offset, r.length),
                     java::lang::ArrayIndexOutOfBoundsException);
        EXPECT_THROW(store->setRecord(1, jbytes("abcd"), r.offset, r.length),
                     java::lang::ArrayIndexOutOfBoundsException);
    }
    JavaPtr<JArray<signed char>> buffer = jbytes("zzzzzz");
    // The record's 4 bytes fit into the 6-byte buffer up to offset 2; from 3 they would end at 7.
    // A refused read must not copy a part, which the unchanged buffer shows.
    for (int32_t offset : {3, -1, 7}) {
        EXPECT_THROW(store->getRecord(1, buffer, offset),
                     java::lang::ArrayIndexOutOfBoundsException)
            << offset;
    }
    EXPECT_EQ(text(buffer), "zzzzzz");
    EXPECT_EQ(store->getRecord(1, buffer, 2), 4);
    EXPECT_EQ(text(buffer), "zzabcd");
    EXPECT_EQ(readDoc("rs_1"), before);
    EXPECT_EQ(store->getVersion(), 1);
}

TEST_F(RecordStoreFiles, DeletingStores) {
    JavaPtr<RecordStore> store = create("gone");
    store->addRecord(jbytes("x"), 0, 1);
    // An open store cannot be deleted, and its file stays.
    EXPECT_THROW(RecordStore::deleteRecordStore(jstr("gone")), RecordStoreException);
    EXPECT_EQ(listDocs(), std::vector<std::string>{"rs_1"});
    store->closeRecordStore();

    FileFaults::arm(FileFaults::REMOVE);
    EXPECT_THROW(RecordStore::deleteRecordStore(jstr("gone")), RecordStoreException);
    FileFaults::disarm(FileFaults::REMOVE);
    // The failed removal must leave the store known and its file in place, so that a second try
    // can still succeed.
    RecordStore::deleteRecordStore(jstr("gone"));
    EXPECT_TRUE(listDocs().empty());
    EXPECT_THROW(RecordStore::deleteRecordStore(jstr("gone")), RecordStoreNotFoundException);

    JavaPtr<RecordStore> fresh = create("gone");
    // Deletion also drops the remembered object; otherwise the new store would carry on with the
    // old version and ids.
    EXPECT_NE(fresh, store);
    EXPECT_EQ(fresh->getVersion(), 0);
    EXPECT_EQ(fresh->addRecord(jbytes("y"), 0, 1), 1);
    // The old object is marked deleted.
    store->open = true;
    // The closed state has just been lifted by hand, so the refusal must have another cause than
    // the close. Without it a stale object could go on working after its store was replaced.
    EXPECT_THROW(store->getNumRecords(), RecordStoreException);
}

TEST_F(RecordStoreFiles, ListenersAreToldOnceInOrderAndOnlyOnSuccess) {
    JavaPtr<RecordStore> store = create("told");
    std::vector<std::string> calls;
    JavaPtr<LoggingListener> a = jnew<LoggingListener>();
    JavaPtr<LoggingListener> b = jnew<LoggingListener>();
    a->tag = "a:";
    b->tag = "b:";
    // Both write to one list, so the order between the two listeners is checked as well.
    a->calls = b->calls = &calls;
    store->addRecordListener(a);
    store->addRecordListener(b);
    // Adding the same listener again has no effect: it is told once per change, and the single
    // removal below silences it.
    store->addRecordListener(a);
    store->addRecord(jbytes("x"), 0, 1);
    store->setRecord(1, jbytes("y"), 0, 1);
    // The delete fails at the rename, so no "deleted" entry may appear for it; the only one comes
    // from the second delete, after a was removed.
    FileFaults::arm(FileFaults::RENAME);
    EXPECT_THROW(store->deleteRecord(1), RecordStoreException);
    FileFaults::disarmAll();
    store->removeRecordListener(a);
    store->deleteRecord(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:added 1", "b:added 1", "a:changed 1",
                                               "b:changed 1", "b:deleted 1"}));
}

TEST_F(RecordStoreFiles, NewStoresTakeTheFirstFreeNumber) {
    // newFile takes the name, version, time and next id. Numbers 1 and 3 are taken, so the new
    // store has to fill the gap at 2 and not go on at 4.
    writeDoc("rs_1", RecordStoreFormat::newFile({'o', 'n', 'e'}, 0, 0, 1));
    writeDoc("rs_3", RecordStoreFormat::newFile({'t', 'h', 'r', 'e', 'e'}, 0, 0, 1));
    create("two");
    EXPECT_EQ(listDocs(), (std::vector<std::string>{"rs_1", "rs_2", "rs_3"}));
    Bytes two = readDoc("rs_2");
    RecordStoreFormat::Units name;
    ASSERT_TRUE(RecordStoreFormat::readName(two.data(), two.size(), name));
    EXPECT_EQ(name, (RecordStoreFormat::Units{'t', 'w', 'o'}));
}

TEST_F(RecordStoreFiles, TheLowestNumberWinsWhenTwoFilesHoldOneName) {
    Bytes newer = RecordStoreFormat::newFile({'d'}, 0, 0, 1);
    Bytes older = RecordStoreFormat::newFile({'d'}, 0, 0, 7);
    // Numbers are compared as numbers: 9 comes before 10, although "rs_10" sorts before "rs_9" as
    // text. The versions are equal, and only the next id, 7 against 1, tells which file was
    // opened.
    writeDoc("rs_10", newer);
    writeDoc("rs_9", older);
    writeDoc("rs_tmp1", newer);
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("d"), false);
    EXPECT_EQ(store->fileName->val(), std::string("rs_9"));
    EXPECT_EQ(store->getNextRecordID(), 7);
}

// A temporary is never a store: the first open of its store renames a whole
// one that is newer than the store's file (or the store has none) into place
// and removes the others of its name and those cut short before a name.
TEST_F(RecordStoreFiles, AStoreFoundOnlyInALeftoverTemporaryIsRenamedIntoPlace) {
    writeDoc("rs_tmp2", RecordStoreFormat::newFile({'t'}, 0, 0, 1));
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("t"), false);
    // The file gets the first free store number, not the 2 of its temporary.
    EXPECT_EQ(store->fileName->val(), std::string("rs_1"));
    store->addRecord(jbytes("kept"), 0, 4);
    EXPECT_EQ(listDocs(), std::vector<std::string>{"rs_1"});
    RecordStore::forgetAllStores();
    store = RecordStore::openRecordStore(jstr("t"), false);
    EXPECT_EQ(text(store->getRecord(1)), "kept");
}

TEST_F(RecordStoreFiles, OpeningSettlesLeftoverTemporariesOfItsNameOnly) {
    writeDoc("rs_1", RecordStoreFormat::newFile({'m', 'e'}, 1, 0, 1));
    writeDoc("rs_tmp0", RecordStoreFormat::newFile({'m', 'e'}, 3, 0, 9));  // newer: completed
    writeDoc("rs_tmp1", hex("766C7366 0001 0000"));  // a rewrite cut short: no name
    writeDoc("rs_tmp2", RecordStoreFormat::newFile({'o', 't', 'h', 'e', 'r'}, 0, 0, 1));
    writeDoc("rs_tmp3", RecordStoreFormat::newFile({'m', 'e'}, 1, 0, 5));  // not newer
    Bytes cut = RecordStoreFormat::newFile({'m', 'e'}, 4, 0, 2);
    Bytes record = RecordStoreFormat::record(1, reinterpret_cast<const uint8_t*>("xyz"), 3, 1);
    // Leaves out the last byte of the record's check. This file has the highest version, 4, so
    // choosing by version alone would replace a sound store with a broken one.
    cut.insert(cut.end(), record.begin(), record.end() - 1);
    writeDoc("rs_tmp4", cut);  // newer, but its record is cut short
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("me"), false);
    EXPECT_EQ(store->fileName->val(), std::string("rs_1"));
    EXPECT_EQ(store->getVersion(), 3);
    // Each candidate has its own next id: 1 in the old file, 5 in rs_tmp3, 2 in rs_tmp4. The 9
    // proves that rs_tmp0 was taken.
    EXPECT_EQ(store->getNextRecordID(), 9);
    EXPECT_EQ(listDocs(), (std::vector<std::string>{"rs_1", "rs_tmp2"}));
}

TEST_F(RecordStoreFiles, FormatZeroFilesAreReadAndRewrittenInFormatZero) {
    // Format 0: no header check, name at offset 22, records without checks.
    Bytes file =
        hex("766C7366 0000 00000004 0000000000000005 00000003 0061 0000 "
            "00000001 00000002 6869 00000002 00000000");
    // Version 4, time 5 and next id 3, with record 1 "hi" and an empty record 2. Here a record
    // takes only 8 bytes besides its data.
    writeDoc("rs_1", file);
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("a"), false);
    EXPECT_EQ(store->getVersion(), 4);
    EXPECT_EQ(text(store->getRecord(1)), "hi");
    EXPECT_EQ(store->addRecord(jbytes("x"), 0, 1), 3);
    // The format stays 0 and the new record gets no check, while records 1 and 2 keep their bytes.
    // The version rises to 5, the next id to 4, and the time 5 gives way to the clock's 0.
    EXPECT_EQ(readDoc("rs_1"),
              hex("766C7366 0000 00000005 0000000000000000 00000004 0061 0000 "
                  "00000001 00000002 6869 00000002 00000000 00000003 00000001 78"));
}

}  // namespace
