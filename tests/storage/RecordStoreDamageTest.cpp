// Record stores under damage: corrupt files, failing writes, syncs, closes and
// renames, a vanished file, a file-size limit. A failure is always reported and
// leaves the old bytes; damage never blocks later saves.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "StorageFixture.h"
#include "java/io/FileSystem.h"
#include "java/lang/IllegalArgumentException.h"
#include "javax/microedition/rms/InvalidRecordIDException.h"
#include "javax/microedition/rms/RecordStoreFormat.h"
#include "javax/microedition/rms/RecordStoreFullException.h"
#include "javax/microedition/rms/RecordStoreNotFoundException.h"
#include "platform/Log.h"

namespace {

using java::io::FileFaults;
using javax::microedition::rms::InvalidRecordIDException;
using javax::microedition::rms::RecordStore;
using javax::microedition::rms::RecordStoreException;
using javax::microedition::rms::RecordStoreFormat;
using javax::microedition::rms::RecordStoreFullException;
using javax::microedition::rms::RecordStoreNotFoundException;
using vxtest::Bytes;
using vxtest::jbytes;
using vxtest::jstr;
using vxtest::text;

// Store "abc" with records 1 "one" and 2 "two" (next id 3).
Bytes goodStore() {
    Bytes file = RecordStoreFormat::newFile({'a', 'b', 'c'}, 2, 0, 3);
    for (auto [id, data] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
        Bytes record = RecordStoreFormat::record(id, reinterpret_cast<const uint8_t*>(data), 3, 1);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}
constexpr size_t NAME_END = 26 + 8;       // records of goodStore() start here
constexpr size_t SECOND = NAME_END + 15;  // offset of record 2

Bytes changed(Bytes bytes, size_t at, std::initializer_list<uint8_t> with) {
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
    return bytes;
}
Bytes prefix(const Bytes& bytes, size_t n) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
}

class DamagedStores : public vxtest::StorageTest {
  protected:
    std::vector<int32_t> ids(const JavaPtr<RecordStore>& store) {
        JavaPtr<JArray<int32_t>> all = store->getRecordIDs();
        return std::vector<int32_t>(all->data, all->data + all->length);
    }
    std::vector<std::string> temporaries() {
        std::vector<std::string> found;
        for (const auto& name : listDocs()) {
            if (name.rfind("rs_tmp", 0) == 0) {
                found.push_back(name);
            }
        }
        return found;
    }
};

// Whatever part of a store file is damaged, the first open of a run logs one
// line naming the file and what is wrong, keeps the file as "damaged_rs_1"
// (moved aside when its header or name is damaged, copied when a record is)
// and the store goes on: fresh, or with its sound records.
TEST_F(DamagedStores, EachDamageIsLoggedOnceAndTheFileKeptAside) {
    Bytes good = goodStore();
    RecordStoreFormat::Units longName(33, 'n');
    const std::string moved = "; kept as damaged_rs_1";
    const std::string copied = "; a copy is kept as damaged_rs_1";
    struct Row {
        const char* what;
        Bytes bytes;
        std::string why;
        // What opening "abc" without create answers: a store whose header is
        // damaged is reported full, one whose name is lost is not found.
        enum { FULL, NOT_FOUND, OPENS } withoutCreate;
        int32_t recordsAfterCreate;
    };
    const Row rows[] = {
        {"empty file", {}, "it is empty" + moved, Row::NOT_FOUND, 0},
        {"1 byte", prefix(good, 1), "it ends inside its header" + moved, Row::NOT_FOUND, 0},
        {"cut inside the header", prefix(good, 25), "it ends inside its header" + moved,
         Row::NOT_FOUND, 0},
        {"magic", changed(good, 0, {'V'}), "its magic is damaged" + moved, Row::NOT_FOUND, 0},
        {"format version", changed(good, 4, {0x00, 0x02}),
         "its format version 2 is not 0 or 1" + moved, Row::NOT_FOUND, 0},
        {"negative format version", changed(good, 4, {0xFF, 0xFF}),
         "its format version 65535 is not 0 or 1" + moved, Row::NOT_FOUND, 0},
        {"version", changed(good, 9, {0x07}),
         "its header check does not match its header and name" + moved, Row::FULL, 0},
        {"last modified", changed(good, 17, {0x01}),
         "its header check does not match its header and name" + moved, Row::FULL, 0},
        {"next record id", changed(good, 21, {0x09}),
         "its header check does not match its header and name" + moved, Row::FULL, 0},
        {"header check", changed(good, 25, {uint8_t(good[25] ^ 0xFF)}),
         "its header check does not match its header and name" + moved, Row::FULL, 0},
        {"a name unit", changed(good, 27, {'q'}),
         "its header check does not match its header and name" + moved, Row::NOT_FOUND, 0},
        {"unterminated name", prefix(good, 32), "it ends inside its name" + moved, Row::NOT_FOUND,
         0},
        {"33-unit name", RecordStoreFormat::newFile(longName, 0, 0, 1),
         "its name is longer than 32 units" + moved, Row::NOT_FOUND, 0},
        // A damaged record followed by a sound one stays in place; a damaged
        // tail is cut once kept.
        {"a record's data", changed(good, NAME_END + 8, {'0'}), "record 1 fails its check" + copied,
         Row::OPENS, 2},
        {"a record cut short", prefix(good, good.size() - 2),
         "record 2 runs past the end of the file" + copied, Row::OPENS, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        std::vector<std::string> lines;
        platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
        writeDoc("rs_1", row.bytes);
        switch (row.withoutCreate) {
            case Row::FULL:
                EXPECT_THROW(RecordStore::openRecordStore(jstr("abc"), false),
                             RecordStoreFullException);
                // Reported so for the rest of the run, not only the first time.
                EXPECT_THROW(RecordStore::openRecordStore(jstr("abc"), false),
                             RecordStoreFullException);
                break;
            case Row::NOT_FOUND:
                EXPECT_THROW(RecordStore::openRecordStore(jstr("abc"), false),
                             RecordStoreNotFoundException);
                break;
            case Row::OPENS:
                EXPECT_EQ(RecordStore::openRecordStore(jstr("abc"), false)->getNumRecords(),
                          row.recordsAfterCreate);
                break;
        }
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), true);
        EXPECT_EQ(store->getNumRecords(), row.recordsAfterCreate);
        EXPECT_EQ(store->fileName->val(), std::string("rs_1"));
        // A new run finds the damage already kept: no second line, no second copy.
        RecordStore::forgetAllStores();
        if (row.withoutCreate != Row::OPENS) {
            RecordStore::openRecordStore(jstr("abc"), false);
        }
        platform::Log::setSink({});
        EXPECT_EQ(lines, std::vector<std::string>{"record store file rs_1: " + row.why});
        EXPECT_EQ(readDoc("damaged_rs_1"), row.bytes);
        EXPECT_EQ(listDocs(), (std::vector<std::string>{"damaged_rs_1", "rs_1"}));
    }
}

TEST_F(DamagedStores, AFileThatIsNotOursIsLeftAloneAndLoggedOnceARun) {
    const Bytes notOurs = {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0};
    const Bytes good = goodStore();
    std::vector<std::string> lines;
    platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    writeDoc("rs_1", notOurs);
    writeDoc("rs_x7", good);  // not a store file name: never read
    EXPECT_THROW(RecordStore::openRecordStore(jstr("abc"), false), RecordStoreNotFoundException);
    JavaPtr<RecordStore> fresh = RecordStore::openRecordStore(jstr("abc"), true);
    RecordStore::openRecordStore(jstr("other"), true);
    platform::Log::setSink({});
    EXPECT_EQ(fresh->fileName->val(), std::string("rs_2"));
    EXPECT_EQ(lines, std::vector<std::string>{"record store file rs_1: not a record store (its "
                                              "magic is not \"vlsf\"); left alone"});
    EXPECT_EQ(readDoc("rs_1"), notOurs);
    EXPECT_EQ(readDoc("rs_x7"), good);
    EXPECT_EQ(listDocs(), (std::vector<std::string>{"rs_1", "rs_2", "rs_3", "rs_x7"}));
}

// A copy that keeps the documents folder unchanged (another account's saves)
// names each damaged store file once, however often it is opened, and neither
// moves nor copies it: the folder stays as it was.
TEST_F(DamagedStores, ACopyThatChangesNothingNamesEachDamageOnce) {
    const Bytes damagedRecord = changed(goodStore(), SECOND + 8, {'X'});
    const Bytes damagedHeader =
        changed(RecordStoreFormat::newFile({'x', 'y', 'z'}, 0, 0, 1), 0, {'V'});
    writeDoc("rs_1", damagedRecord);
    writeDoc("rs_2", damagedHeader);
    java::io::FileSystem& files = *java::io::FileSystem::getFileSystem();
    files.keepDocumentsUnchanged();
    std::vector<std::string> lines;
    platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
    EXPECT_EQ(text(store->getRecord(1)), "one");
    EXPECT_THROW(RecordStore::openRecordStore(jstr("xyz"), true), RecordStoreFullException);
    EXPECT_THROW(RecordStore::openRecordStore(jstr("other"), true), RecordStoreFullException);
    platform::Log::setSink({});
    files.allowChanges();
    const std::string unchanged =
        ", and nothing is saved in " + documents.string() + "; left alone";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "record store file rs_2: its magic is damaged" + unchanged,
                         "record store file rs_1: record 2 fails its check" + unchanged}));
    EXPECT_EQ(listDocs(), (std::vector<std::string>{"rs_1", "rs_2"}));
    EXPECT_EQ(readDoc("rs_1"), damagedRecord);
    EXPECT_EQ(readDoc("rs_2"), damagedHeader);
}

// Damage that turns up while the store is open (the open of a run keeps a
// damaged tail aside and cuts it; see the documents tests): what each scan
// makes of it.
TEST_F(DamagedStores, DamagedRecordsAreListedButNotReadAndDoNotBlockSaves) {
    Bytes good = goodStore();
    Bytes truncated = prefix(good, good.size() - 2);
    struct Row {
        const char* what;
        Bytes bytes;
        int32_t damagedId;
        // A damaged last record runs to the end of the file; an append replaces
        // it, or the new record would be read as part of it.
        std::vector<int32_t> idsAfterAdd;
    };
    const Row rows[] = {
        {"flipped data byte", changed(good, NAME_END + 8, {'0'}), 1, {1, 2, 3}},
        {"truncated last record", truncated, 2, {1, 3}},
        {"length 0x7FFFFFFF", changed(good, SECOND + 4, {0x7F, 0xFF, 0xFF, 0xFF}), 2, {1, 3}},
        {"negative length", changed(good, SECOND + 4, {0xFF, 0xFF, 0xFF, 0xFE}), 2, {1, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        writeDoc("rs_1", good);
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
        writeDoc("rs_1", row.bytes);
        EXPECT_EQ(readDoc("rs_1"), row.bytes);
        EXPECT_EQ(ids(store), (std::vector<int32_t>{1, 2}));
        EXPECT_THROW(store->getRecord(row.damagedId), InvalidRecordIDException);
        int32_t intact = 3 - row.damagedId;
        EXPECT_EQ(text(store->getRecord(intact)), intact == 1 ? "one" : "two");
        // The damaged record can be overwritten with good data.
        store->setRecord(row.damagedId, jbytes("mended"), 0, 6);
        EXPECT_EQ(text(store->getRecord(row.damagedId)), "mended");
        EXPECT_EQ(text(store->getRecord(intact)), intact == 1 ? "one" : "two");

        // Later saves land where they can be read back, also behind a damaged tail.
        TearDown();
        SetUp();
        writeDoc("rs_1", good);
        store = RecordStore::openRecordStore(jstr("abc"), false);
        writeDoc("rs_1", row.bytes);
        EXPECT_EQ(store->addRecord(jbytes("three"), 0, 5), 3);
        EXPECT_EQ(text(store->getRecord(3)), "three");
        EXPECT_EQ(ids(store), row.idsAfterAdd);
    }
}

TEST_F(DamagedStores, ANextIdAlreadyTakenIsSkipped) {
    // Next id 2 collides once; next id 1 collides with records 1 and 2 in turn.
    for (uint8_t headerNextId : {2, 1}) {
        SCOPED_TRACE("header next id " + std::to_string(headerNextId));
        RecordStore::forgetAllStores();
        Bytes file = goodStore();
        // The header with its check, rewritten for the damaged next id.
        Bytes fixed = RecordStoreFormat::newFile({'a', 'b', 'c'}, 2, 0, headerNextId);
        std::copy(fixed.begin(), fixed.begin() + 26, file.begin());
        writeDoc("rs_1", file);
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
        EXPECT_EQ(store->addRecord(jbytes("new"), 0, 3), 3);
        EXPECT_EQ(text(store->getRecord(3)), "new");
        EXPECT_EQ(text(store->getRecord(1)), "one");
        EXPECT_EQ(text(store->getRecord(2)), "two");
        EXPECT_EQ(store->getNextRecordID(), 4);
    }
}

// A clock that moves on every reading, so an early commit of the time shows.
int64_t tickingClock() {
    static int64_t now = 0;
    return now += 1000;
}

TEST_F(DamagedStores, FailedCommitsKeepOldBytesAndState) {
    for (FileFaults::Op op :
         {FileFaults::WRITE, FileFaults::FSYNC, FileFaults::CLOSE, FileFaults::RENAME}) {
        SCOPED_TRACE("fault " + std::to_string(op));
        TearDown();
        SetUp();
        RecordStore::setClock(tickingClock);
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("f"), true);
        store->addRecord(jbytes("old"), 0, 3);
        Bytes before = readDoc("rs_1");
        int32_t version = store->getVersion();
        int64_t modified = store->getLastModified();
        FileFaults::arm(op);
        EXPECT_THROW(store->addRecord(jbytes("more"), 0, 4), RecordStoreFullException);
        EXPECT_THROW(store->setRecord(1, jbytes("new"), 0, 3), RecordStoreFullException);
        try {
            store->deleteRecord(1);
            ADD_FAILURE() << "deleteRecord succeeded";
        } catch (RecordStoreFullException&) {
            ADD_FAILURE() << "deleteRecord reports a full store";
        } catch (RecordStoreException&) {
        }
        EXPECT_THROW(RecordStore::openRecordStore(jstr("g"), true), RecordStoreFullException);
        FileFaults::disarmAll();
        EXPECT_EQ(readDoc("rs_1"), before);
        EXPECT_EQ(listDocs(), std::vector<std::string>{"rs_1"});
        EXPECT_EQ(store->getVersion(), version);
        EXPECT_EQ(store->getLastModified(), modified);
        EXPECT_EQ(store->getNextRecordID(), 2);
        EXPECT_EQ(store->addRecord(jbytes("more"), 0, 4), 2);
    }
}

TEST_F(DamagedStores, AFailedDirectorySyncStillCommits) {
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("d"), true);
    store->addRecord(jbytes("old"), 0, 3);
    FileFaults::arm(FileFaults::DIR_FSYNC);
    store->setRecord(1, jbytes("new"), 0, 3);
    EXPECT_EQ(store->addRecord(jbytes("next"), 0, 4), 2);
    FileFaults::disarmAll();
    EXPECT_EQ(store->getVersion(), 3);
    RecordStore::forgetAllStores();
    store = RecordStore::openRecordStore(jstr("d"), false);
    EXPECT_EQ(text(store->getRecord(1)), "new");
    EXPECT_EQ(store->getNextRecordID(), 3);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(DamagedStores, AChangeAfterTheFileVanishedLeavesNoHeaderlessFile) {
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("v"), true);
    store->addRecord(jbytes("x"), 0, 1);
    std::filesystem::remove(doc("rs_1"));
    EXPECT_THROW(store->addRecord(jbytes("y"), 0, 1), RecordStoreFullException);
    EXPECT_THROW(store->setRecord(1, jbytes("y"), 0, 1), InvalidRecordIDException);
    EXPECT_THROW(store->deleteRecord(1), InvalidRecordIDException);
    EXPECT_TRUE(listDocs().empty());
    EXPECT_EQ(store->getNumRecords(), 0);

    Bytes stub = prefix(goodStore(), 20);  // shorter than a header
    writeDoc("rs_1", stub);
    EXPECT_THROW(store->addRecord(jbytes("y"), 0, 1), RecordStoreFullException);
    EXPECT_EQ(readDoc("rs_1"), stub);
    EXPECT_EQ(store->getVersion(), 1);
}

TEST_F(DamagedStores, AFileSizeLimitIsAFullStoreWithOldBytesIntact) {
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("big"), true);
    store->addRecord(jbytes(std::string(100, 'o')), 0, 100);
    Bytes before = readDoc("rs_1");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlim_t limit = before.size() + 50;
        rlimit fsize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fsize);
        int code = 2;
        try {
            store->setRecord(1, jbytes(std::string(4000, 'n')), 0, 4000);
        } catch (RecordStoreFullException&) {
            code = 0;
        } catch (...) {
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the rewrite succeeded, 1: another exception";
    EXPECT_EQ(readDoc("rs_1"), before);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

}  // namespace
