// core::RM's saved-data mirror over real record-store files in a temporary
// documents directory: lazy reads, copies in and out, dirty marking, write
// back, the error codes, deletes, and the failures a device really gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "../storage/StorageFixture.h"
#include "core/RM.h"
#include "java/io/FileFaults.h"
#include "javax/microedition/rms/RecordStore.h"
#include "platform/Log.h"

namespace {

using core::RM;
using java::io::FileFaults;
using javax::microedition::rms::RecordStore;
using vxtest::jbytes;
using vxtest::jstr;
using vxtest::text;

// The position in this list is the store number used by the RM calls below: 0 is VX_opt, 1 VX_prg,
// 2 VX_his and 3 VX_itr.
const std::vector<std::string> NAMES = {"VX_opt", "VX_prg", "VX_his", "VX_itr"};

RM::Bytes blob(const std::vector<int>& values) {
    RM::Bytes a(new JArray<signed char>(static_cast<int32_t>(values.size())));
    for (size_t k = 0; k < values.size(); ++k) {
        (*a)[static_cast<int32_t>(k)] = static_cast<signed char>(values[k]);
    }
    return a;
}

RM::Ints ints(const std::vector<int>& values) {
    RM::Ints a(new JArray<int>(static_cast<int32_t>(values.size())));
    for (size_t k = 0; k < values.size(); ++k) {
        (*a)[static_cast<int32_t>(k)] = values[k];
    }
    return a;
}

// A null array gives an empty list, the same as an array of length 0, so a test that must tell
// them apart has to check for null itself.
std::vector<int> values(const RM::Bytes& a) {
    std::vector<int> out;
    for (int32_t k = 0; a != nullptr && k < a->length; ++k) {
        out.push_back((*a)[k]);
    }
    return out;
}

// The members are public because the case lambdas get the fixture by reference and call restart(),
// readDoc() and writeDoc() from outside it. Tests with several cases call TearDown() and SetUp()
// themselves, so that each case starts with an empty documents directory.
class SavedDataMirror : public vxtest::StorageTest {
  public:
    void SetUp() override {
        StorageTest::SetUp();
        restart();
    }

    void TearDown() override {
        // The mirror is static and would outlive the test, so it is dropped before the next test
        // can see it.
        RM::forgetRMS();
        StorageTest::TearDown();
    }

    using StorageTest::readDoc;
    using StorageTest::writeDoc;

    // A new run of the game over the same documents directory.
    void restart(const std::vector<std::string>& names = NAMES) {
        // Both layers must forget what they hold, RM its mirror and the record-store layer its
        // stores. Otherwise a later read could be answered from memory and would prove nothing
        // about the files. initRMS() comes last and names the stores again.
        RM::forgetRMS();
        RecordStore::forgetAllStores();
        JavaPtr<RM::Names> array(new RM::Names(static_cast<int32_t>(names.size())));
        for (size_t k = 0; k < names.size(); ++k) {
            (*array)[static_cast<int32_t>(k)] = jstr(names[k]);
        }
        RM::initRMS(array);
    }

    // A store made through the record-store layer, holding the given records.
    static void makeStore(const std::string& name, const std::vector<std::string>& records) {
        // The store is written behind RM's back, so the mirror knows nothing of it until RM reads
        // it. Records get the ids 1, 2 and so on in the order given.
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr(name), true);
        for (const std::string& r : records) {
            store->addRecord(jbytes(r), 0, static_cast<int32_t>(r.size()));
        }
        store->closeRecordStore();
    }

    // Ids and contents of a store's records as the record-store layer reads
    // them; the store is closed again.
    static std::vector<std::pair<int, std::string>> records(const std::string& name) {
        // Opened without the create flag: a missing store makes this throw instead of leaving an
        // empty store behind for later checks to trip over.
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr(name), false);
        std::vector<std::pair<int, std::string>> out;
        JavaPtr<JArray<int32_t>> ids = store->getRecordIDs();
        for (int32_t k = 0; k < ids->length; ++k) {
            out.emplace_back((*ids)[k], text(store->getRecord((*ids)[k])));
        }
        store->closeRecordStore();
        return out;
    }

    static bool isOpen(const std::string& name) {
        // The layer may still know a store that has been closed, so being referenced is not enough
        // and the open flag is checked as well.
        JavaPtr<RecordStore> store = RecordStore::recordStoreIsReferenced(jstr(name));
        return store != nullptr && store->open;
    }
};

TEST_F(SavedDataMirror, ErrorCodesOfReadsAndWritesResetOnceRead) {
    // The action receives the fixture because some cases edit the store file or restart with other
    // names. The codes expected here are 0 for success, 1 for nothing saved, 2 for a full device
    // and 3 for other failures.
    struct Case {
        const char* what;
        std::function<void(SavedDataMirror&)> act;
        int code;
    } cases[] = {
        {"read of a missing store", [](auto&) { RM::getRMS(0, false); }, 1},
        {"read of a store without records",
         [](auto&) {
             makeStore("VX_opt", {});
             RM::getRMS(0, false);
         },
         1},
        {"read of a store",
         [](auto&) {
             makeStore("VX_opt", {"a"});
             RM::getRMS(0, false);
         },
         0},
        {"write to a full device",
         [](auto&) {
             // setRMS() changes the mirror alone, so the fault armed after it first strikes in
             // saveStore().
             RM::setRMS(0, blob({1}));
             FileFaults::arm(FileFaults::WRITE);
             RM::saveStore(0);
         },
         2},
        {"read of a record that fails its check",
         [](SavedDataMirror& t) {
             makeStore("VX_opt", {"abc"});
             vxtest::Bytes file = t.readDoc("rs_1");
             // Flips one bit in the last byte of the file. The store still opens, and it is the
             // check of the record that fails.
             file.back() ^= 0x40;
             t.writeDoc("rs_1", file);
             RM::getRMS(0, false);
         },
         3},
        {"write under a name the store layer refuses",
         [](SavedDataMirror& t) {
             // 33 characters, one more than the store layer accepts, so the failure comes from the
             // name and not from the device.
             t.restart({std::string(33, 'N')});
             RM::setRMS(0, blob({1}));
             RM::saveStore(0);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.act(*this);
        // Faults are disarmed before the checks, so one that was not used up cannot reach the next
        // case.
        FileFaults::disarmAll();
        EXPECT_EQ(RM::getRMSError(), c.code);
        // Reading the code clears it, so a second read gives 0 whatever the first one gave.
        EXPECT_EQ(RM::getRMSError(), 0);
    }
}

// A damaged header keeps its error code (2), but the line says what it is:
// a full device it is not.
TEST_F(SavedDataMirror, AStoreWithADamagedHeaderIsLoggedAsDamagedNotFull) {
    makeStore("VX_opt", {"abc"});
    vxtest::Bytes file = readDoc("rs_1");
    file[9] ^= 0x01;  // the version field: the header check no longer matches
    writeDoc("rs_1", file);
    // Without a restart the store layer could go on using the header it already has in memory and
    // never see the damage.
    restart();
    std::vector<std::string> lines;
    platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(RM::getRMS(0, false), nullptr);
    platform::Log::setSink({});
    EXPECT_EQ(RM::getRMSError(), 2);
    // Other log lines are allowed here, so the expected one is searched for; the loop below then
    // makes sure that none of them speaks of a full device.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "RM: record store VX_opt: header damaged, not read (error 2)"),
              lines.end())
        << ::testing::PrintToString(lines);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("full"), std::string::npos) << line;
    }
}

// A write that fails keeps its code (2) and says what happened: "full" only
// when the disk or the quota is, otherwise the store file and the reason, for
// a new store and for one that exists alike.
TEST_F(SavedDataMirror, AFailedWriteSaysWhyAndFullOnlyWhenFull) {
    // The letters RS in the words stand for the path of the store file, which is known only at run
    // time because each case has its own temporary directory.
    struct Case {
        FileFaults::Op op;
        int error;
        const char* words;
    } cases[] = {
        {FileFaults::WRITE, ENOSPC, "full, not written (RS: No space left on device)"},
        {FileFaults::FSYNC, EDQUOT, "full, not written (RS: Disk quota exceeded)"},
        {FileFaults::WRITE, EIO, "not written (RS: Input/output error)"},
        {FileFaults::CLOSE, EIO, "not written (RS: Input/output error)"},
        {FileFaults::RENAME, EACCES, "not written (RS: Permission denied)"},
    };
    // Creating a store and rewriting one may take different paths through the store layer, so each
    // fault is tried on both. The store file is rs_1 either way, being the first in its directory.
    for (bool existing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.words) + (existing ? ", existing store" : ", new store"));
            TearDown();
            SetUp();
            if (existing) {
                makeStore("VX_prg", {"old"});
            }
            std::vector<std::string> lines;
            platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
            RM::setRMS(1, blob({1, 2}));
            FileFaults::arm(c.op, 0, c.error);
            RM::saveStore(1);
            FileFaults::disarmAll();
            platform::Log::setSink({});
            EXPECT_EQ(RM::getRMSError(), 2);
            EXPECT_TRUE(RM::isDirty(1));
            std::string words = c.words;
            // Puts the real path in place of the first RS, giving for example "not written (", the
            // path of rs_1, and ": Permission denied)".
            words.replace(words.find("RS"), 2, doc("rs_1").string());
            // Comparing the whole list also proves that a failed write logs exactly one line.
            EXPECT_EQ(lines,
                      std::vector<std::string>{"RM: record store VX_prg: " + words + " (error 2)"});
        }
    }
}

TEST_F(SavedDataMirror, AFailedReadIsTriedAgainAndMarksDirtyOnlyOnceMirrored) {
    // The read finds no store but asks for a dirty mark. The mark is not reported yet, since there
    // is no mirrored data that a save could write.
    EXPECT_EQ(RM::getRMS(1, true), nullptr);
    EXPECT_EQ(RM::getRMSError(), 1);
    EXPECT_FALSE(RM::isDirty(1));
    makeStore("VX_prg", {"saved"});
    // The failed read was not taken as an answer: the next call goes to the store again and finds
    // what has been saved since. The mark requested earlier then takes effect, although this call
    // passes false.
    EXPECT_EQ(text(RM::getRMS(1, false)), "saved");
    EXPECT_EQ(RM::getRMSError(), 0);
    EXPECT_TRUE(RM::isDirty(1)) << "the earlier mark holds once the store is mirrored";
}

TEST_F(SavedDataMirror, IntsAreBigEndianAndAShortTailIsNotRead) {
    // Each int becomes four bytes, highest first: 1 is 0 0 0 1 and 256 is 0 0 1 0.
    RM::setRMS(0, ints({1, 256}));
    EXPECT_EQ(values(RM::getRMS(0, false)), (std::vector<int>{0, 0, 0, 1, 0, 0, 1, 0}));
    RM::saveStore(0);
    EXPECT_EQ(records("VX_opt"),
              (std::vector<std::pair<int, std::string>>{{1, std::string("\0\0\0\1\0\0\1\0", 8)}}));

    // Ten bytes hold two whole ints and two bytes over, which are ignored. The first int is
    // 0x80000001, which shows that the top byte carries the sign. The length is given because the
    // text contains zero bytes.
    makeStore("VX_prg", {std::string("\x80\0\0\1\0\0\0\2\7\7", 10)});
    RM::Ints read = RM::getRMSInts(1);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->length, 2);
    EXPECT_EQ((*read)[0], INT32_MIN + 1);
    EXPECT_EQ((*read)[1], 2);
    // The blob is dropped: no second read of the store.
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("VX_prg"), false);
    // The store is changed without RM knowing. Had RM read it again, the next call would return
    // "changed"; null with error 0 means the store counts as read and its blob as handed over.
    store->setRecord(1, jbytes("changed"), 0, 7);
    store->closeRecordStore();
    EXPECT_EQ(RM::getRMS(1, false), nullptr);
    EXPECT_EQ(RM::getRMSError(), 0);
    EXPECT_FALSE(RM::isDirty(1));
}

TEST_F(SavedDataMirror, AnEarlierUnreadFailureDoesNotHideMirroredInts) {
    makeStore("VX_opt", {std::string("\0\0\0\5", 4)});
    ASSERT_NE(RM::getRMS(0, false), nullptr);
    RM::setRMS(1, blob({1}));
    FileFaults::arm(FileFaults::WRITE);
    // The code of store 1 stays pending while store 0 is asked for. getRMSInts() has to decide by
    // the data it finds in the mirror; going by the pending code would turn good options into
    // null.
    RM::saveStore(1);  // leaves error 2 unread
    FileFaults::disarmAll();
    RM::Ints options = RM::getRMSInts(0);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ((*options)[0], 5);
}

TEST_F(SavedDataMirror, OnlyChangedBytesMarkTheStoreAndGetWritten) {
    makeStore("VX_his", {"abc"});
    ASSERT_EQ(text(RM::getRMS(2, false)), "abc");
    vxtest::Bytes before = readDoc("rs_1");
    // A different array with equal contents: setRMS() compares bytes, not pointers, so nothing is
    // marked.
    RM::setRMS(2, jbytes("abc"));
    EXPECT_FALSE(RM::isDirty(2));
    RM::saveStore(2);
    EXPECT_EQ(readDoc("rs_1"), before) << "an equal blob is not written";

    // One changed byte is enough to mark the store. The save replaces the contents of record 1,
    // and no second record appears.
    RM::setRMS(2, jbytes("abd"));
    EXPECT_TRUE(RM::isDirty(2));
    RM::saveStore(2);
    EXPECT_EQ(RM::getRMSError(), 0);
    EXPECT_FALSE(RM::isDirty(2));
    EXPECT_EQ(records("VX_his"), (std::vector<std::pair<int, std::string>>{{1, "abd"}}));
}

TEST_F(SavedDataMirror, ArraysEditedInPlaceAreChangesWhenSetAgain) {
    // Each function leaves store 0 clean and returns an array the caller still holds, once one
    // that was passed in and once one that was handed out.
    struct Case {
        const char* what;
        std::function<RM::Bytes()> array;
    } cases[] = {
        {"the array given to setRMS",
         [] {
             RM::Bytes mine = jbytes("old");
             RM::setRMS(0, mine);
             RM::saveStore(0);
             return mine;
         }},
        {"the array getRMS handed out",
         [] {
             makeStore("VX_opt", {"old"});
             return RM::getRMS(0, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        RM::Bytes array = c.array();
        ASSERT_FALSE(RM::isDirty(0));
        (*array)[0] = 'n';
        EXPECT_EQ(text(RM::getRMS(0, false)), "old") << "the mirror keeps its own copy";
        EXPECT_FALSE(RM::isDirty(0));
        // If the mirror shared this array, the comparison would be between the array and itself,
        // the edit would look like no change, and it would never be saved. The private copy still
        // says "old", so the difference is seen.
        RM::setRMS(0, array);
        EXPECT_TRUE(RM::isDirty(0));
        RM::saveStore(0);
        EXPECT_FALSE(RM::isDirty(0));
        // After the restart the text has to come from the file, which proves that the edit was
        // written and not merely mirrored.
        restart();
        EXPECT_EQ(text(RM::getRMS(0, false)), "nld");
    }
}

TEST_F(SavedDataMirror, GetRMSWithMarkDirtyWritesTheMirrorAgain) {
    makeStore("VX_opt", {"keep"});
    // The edit goes to a copy. The dirty flag makes the next save write the mirror, so the store
    // keeps "keep"; a caller who wants the edit saved has to pass the array to setRMS().
    RM::Bytes copy = RM::getRMS(0, true);
    (*copy)[0] = 'X';
    EXPECT_TRUE(RM::isDirty(0));
    RM::saveStore(0);
    EXPECT_FALSE(RM::isDirty(0));
    EXPECT_EQ(records("VX_opt"), (std::vector<std::pair<int, std::string>>{{1, "keep"}}));
}

TEST_F(SavedDataMirror, ADirtyStoreWithANullMirrorStaysDirty) {
    struct Case {
        const char* what;
        std::function<void()> empty;
    } cases[] = {
        {"blob dropped by getRMSInts, then marked",
         [] {
             // getRMSInts() gives out the ints and drops the blob, so the mark set next belongs to
             // a store with nothing to write.
             RM::getRMSInts(0);
             RM::setStoreDirty(0);
         }},
        {"null set over a blob", [] { RM::setRMS(0, RM::Bytes()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Eight bytes make two ints, so getRMSInts() has something to return in the first case.
        makeStore("VX_opt", {"12345678"});
        ASSERT_NE(RM::getRMS(0, false), nullptr);
        vxtest::Bytes before = readDoc("rs_1");
        c.empty();
        ASSERT_TRUE(RM::isDirty(0));
        // With a null mirror the save must leave the file alone, or it would replace good data
        // with nothing. The mark stays, so the store is written as soon as a blob is set again.
        RM::saveStore(0);
        EXPECT_TRUE(RM::isDirty(0));
        EXPECT_EQ(readDoc("rs_1"), before);
        RM::setRMS(0, jbytes("new"));
        RM::saveStore(0);
        EXPECT_FALSE(RM::isDirty(0)) << "a later blob is written";
        EXPECT_EQ(records("VX_opt"), (std::vector<std::pair<int, std::string>>{{1, "new"}}));
    }
}

TEST_F(SavedDataMirror, StoreNumbersOutsideTheNamesAreRefused) {
    // One number below the range and two beyond it. With four names the valid numbers are 0 to 3,
    // so NAMES.size() is the first one refused.
    for (int i : {-1, 32, static_cast<int>(NAMES.size())}) {
        SCOPED_TRACE(i);
        // Every call that takes a store number is listed, including both forms of getRMS() and of
        // setRMS(). Each must report error 3 itself, since the check after it clears the code.
        std::function<void()> operations[] = {
            [i] { EXPECT_EQ(RM::getRMS(i, true), nullptr); },
            [i] { EXPECT_EQ(RM::getRMS(i), nullptr); },
            [i] { EXPECT_EQ(RM::getRMSInts(i), nullptr); },
            [i] { RM::setRMS(i, jbytes("x")); },
            [i] { RM::setRMS(i, ints({1})); },
            [i] { RM::setStoreDirty(i); },
            [i] { RM::saveStore(i); },
            [i] { RM::deleteRecordStore(i); },
        };
        for (const auto& operation : operations) {
            operation();
            EXPECT_EQ(RM::getRMSError(), 3);
            EXPECT_FALSE(RM::isDirty(i));
        }
    }
    // No refused call may have created a store file.
    EXPECT_TRUE(listDocs().empty());
    RM::forgetRMS();
    EXPECT_EQ(RM::getRMS(0, false), nullptr);
    EXPECT_EQ(RM::getRMSError(), 3) << "no store is named before initRMS";
}

TEST_F(SavedDataMirror, SavesReadBackAfterARestart) {
    // The zero bytes show that lengths are kept and nothing is treated as a C string. The empty
    // save has to read back as an existing record with error 0, not as a missing one with error 1.
    std::vector<std::string> saved = {"options", std::string("\0\1\2\3", 4), "", "ride"};
    for (size_t k = 0; k < saved.size(); ++k) {
        RM::setRMS(static_cast<int>(k), jbytes(saved[k]));
        RM::saveStore(static_cast<int>(k));
        EXPECT_EQ(RM::getRMSError(), 0);
    }
    restart();
    for (size_t k = 0; k < saved.size(); ++k) {
        EXPECT_EQ(text(RM::getRMS(static_cast<int>(k), false)), saved[k]) << k;
        EXPECT_EQ(RM::getRMSError(), 0);
        EXPECT_FALSE(isOpen(NAMES[k])) << "closed after the read";
    }
    // The form without the second argument returns a stream over the blob, and its readInt() joins
    // the bytes 0, 1, 2, 3 to 0x00010203.
    RM::Stream in = RM::getRMS(1);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->readInt(), 0x00010203);

    // A rewrite after the restart replaces the record, adding none.
    RM::setRMS(3, jbytes("ride 2"));
    RM::saveStore(3);
    EXPECT_EQ(records("VX_itr"), (std::vector<std::pair<int, std::string>>{{1, "ride 2"}}));
}

TEST_F(SavedDataMirror, AStoreWhoseOnlyRecordIsNotTheFirstIdReadsBack) {
    // Leaves a store whose single record has id 2. Record ids are not used again after a delete,
    // so RM has to look up the id instead of assuming 1.
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("VX_prg"), true);
    store->addRecord(jbytes("gone"), 0, 4);
    store->addRecord(jbytes("progress"), 0, 8);
    store->deleteRecord(1);
    store->closeRecordStore();
    restart();
    EXPECT_EQ(text(RM::getRMS(1, false)), "progress");
    EXPECT_EQ(RM::getRMSError(), 0);

    // The write must go to record 2 as well. Writing to id 1 would fail, and adding a record would
    // leave two in the store.
    RM::setRMS(1, jbytes("more progress"));
    RM::saveStore(1);
    restart();
    EXPECT_EQ(text(RM::getRMS(1, false)), "more progress");
    EXPECT_EQ(records("VX_prg"), (std::vector<std::pair<int, std::string>>{{2, "more progress"}}));
}

TEST_F(SavedDataMirror, AFailedWriteKeepsTheOldBytesTheStoreDirtyAndClosed) {
    // Faults in four steps of a file write, from the first bytes to the final rename. Whatever the
    // step, the result for the caller must be the same.
    for (FileFaults::Op op :
         {FileFaults::WRITE, FileFaults::FSYNC, FileFaults::CLOSE, FileFaults::RENAME}) {
        SCOPED_TRACE("fault " + std::to_string(op));
        TearDown();
        SetUp();
        RM::setRMS(2, jbytes("old"));
        RM::saveStore(2);
        // The bytes of the good save, compared after the failure to show that the old file was not
        // touched.
        vxtest::Bytes before = readDoc("rs_1");
        RM::setRMS(2, jbytes("new"));
        FileFaults::arm(op);
        RM::saveStore(2);
        FileFaults::disarmAll();
        EXPECT_EQ(RM::getRMSError(), 2);
        EXPECT_TRUE(RM::isDirty(2));
        EXPECT_EQ(readDoc("rs_1"), before);
        // rs_1 must be the only entry, so a failed write may not leave a temporary file behind.
        EXPECT_EQ(listDocs(), std::vector<std::string>{"rs_1"});
        EXPECT_FALSE(isOpen("VX_his")) << "a throw in setRecord left the store open";

        // Saves again without another setRMS(): the blob and the dirty mark kept from the failed
        // attempt are enough to complete the write.
        RM::saveStore(2);
        EXPECT_EQ(RM::getRMSError(), 0);
        EXPECT_FALSE(RM::isDirty(2));
        EXPECT_EQ(records("VX_his"), (std::vector<std::pair<int, std::string>>{{1, "new"}}));
    }
}

TEST_F(SavedDataMirror, AFailureOfAnotherKindKeepsTheStoreDirty) {
    // The store layer refuses a name longer than 32 units.
    restart({"VX_opt", std::string(33, 'N')});
    RM::setRMS(1, jbytes("data"));
    RM::saveStore(1);
    EXPECT_EQ(RM::getRMSError(), 3);
    EXPECT_TRUE(RM::isDirty(1));
    // The failed save does not cost the game its data: the mirror still returns it for the rest of
    // the run.
    EXPECT_EQ(text(RM::getRMS(1, false)), "data");

    // A directory where the store's file was: the write fails (the store layer
    // reports a commit it could not make as a full store) and the directory
    // and its contents are left alone.
    RM::setRMS(0, jbytes("old"));
    RM::saveStore(0);
    std::filesystem::remove(doc("rs_1"));
    std::filesystem::create_directory(doc("rs_1"));
    // A file inside makes the directory non-empty, so a rename cannot replace it, and it would be
    // missing afterwards if anything had cleared the directory.
    writeDoc("rs_1/keep", {1, 2, 3});
    RM::setRMS(0, jbytes("new"));
    RM::saveStore(0);
    // Any error code will do; what matters is that the failure is reported and the store stays
    // dirty.
    EXPECT_NE(RM::getRMSError(), 0);
    EXPECT_TRUE(RM::isDirty(0));
    EXPECT_EQ(readDoc("rs_1/keep"), (vxtest::Bytes{1, 2, 3}));
    EXPECT_FALSE(isOpen("VX_opt"));
}

TEST_F(SavedDataMirror, AFailedDeleteKeepsStoreAndMirror) {
    // hinder makes the delete fail and release undoes it, so that the checks and the second delete
    // run without the obstacle.
    struct Case {
        const char* what;
        std::function<void()> hinder;
        std::function<void()> release;
    } cases[] = {
        {"store held open", [] { RecordStore::openRecordStore(jstr("VX_itr"), false); },
         [] { RecordStore::recordStoreIsReferenced(jstr("VX_itr"))->closeRecordStore(); }},
        {"file that cannot be removed", [] { FileFaults::arm(FileFaults::REMOVE); },
         [] { FileFaults::disarmAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        RM::setRMS(3, jbytes("ride"));
        RM::saveStore(3);
        // From here the file says "ride" and the mirror "ride, later". The two differ so that the
        // checks can show that the failed delete kept each of them as it was.
        RM::setRMS(3, jbytes("ride, later"));
        c.hinder();
        RM::deleteRecordStore(3);
        c.release();
        EXPECT_EQ(RM::getRMSError(), 3);
        EXPECT_EQ(text(RM::getRMS(3, false)), "ride, later");
        EXPECT_TRUE(RM::isDirty(3));
        EXPECT_EQ(records("VX_itr"), (std::vector<std::pair<int, std::string>>{{1, "ride"}}));

        // The same call succeeds once the obstacle is gone, and takes the file, the mirror and the
        // dirty mark together.
        RM::deleteRecordStore(3);
        EXPECT_EQ(RM::getRMSError(), 0);
        EXPECT_FALSE(RM::isDirty(3));
        EXPECT_TRUE(listDocs().empty());
        EXPECT_EQ(RM::getRMS(3, false), nullptr);
        EXPECT_EQ(RM::getRMSError(), 1) << "the store is read again, and is gone";
    }
}

TEST_F(SavedDataMirror, DeletingAStoreThatDoesNotExistSucceeds) {
    // This store exists in the mirror alone. Deleting it must drop the unsaved blob and its mark
    // without reporting the missing file as an error.
    RM::setRMS(0, jbytes("never saved"));
    RM::deleteRecordStore(0);
    EXPECT_EQ(RM::getRMSError(), 0);
    EXPECT_FALSE(RM::isDirty(0));
    EXPECT_EQ(RM::getRMS(0, false), nullptr);
}

// A documents folder that cannot be written is named once, with its path,
// however many saves of however many stores fail on it; each failed save is
// still reported to the game and keeps its store dirty.
TEST_F(SavedDataMirror, AFolderThatCannotBeWrittenIsNamedOnce) {
    std::vector<std::string> lines;
    platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    ASSERT_EQ(chmod(documents.c_str(), 0555), 0);
    {
        // Held for the inner block only, so it ends before the folder is made writable again
        // below.
        vxtest::PermissionsObeyed obeyed;
        const std::string probe = (documents / "probe").string();
        // Tries to create a file to learn whether the folder's mode has any effect for this user.
        // If the file can be created, the saves below would succeed and the test has nothing to
        // show.
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            unlink(probe.c_str());
            // GTEST_SKIP() returns from the test, so the folder mode and the log sink have to be
            // restored before it.
            chmod(documents.c_str(), 0700);
            platform::Log::setSink({});
            GTEST_SKIP() << "a folder without write permission still takes files here";
        }
        // Ten saves alternate between stores 0 and 1, with a new value each time so that there is
        // always a change to write. Each must fail with its own code even though the log stays
        // silent after the first.
        for (int k = 0; k < 10; ++k) {
            const int store = k % 2;
            RM::setRMS(store, blob({k + 1}));
            RM::saveStore(store);
            EXPECT_EQ(RM::getRMSError(), RM::RMS_FULL) << k;
            EXPECT_TRUE(RM::isDirty(store)) << k;
        }
    }
    ASSERT_EQ(chmod(documents.c_str(), 0700), 0);
    platform::Log::setSink({});
    EXPECT_EQ(lines, std::vector<std::string>{"saves: the documents folder " + documents.string() +
                                              " cannot be written (Permission denied); nothing "
                                              "is saved"});
    // Store 1 is still dirty from the last round of the loop, so it is saved without being set
    // again.
    RM::saveStore(1);
    EXPECT_EQ(RM::getRMSError(), RM::RMS_OK) << "saved once the folder takes files again";
}

}  // namespace
