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
#include "java/lang/IllegalArgumentException.h"
#include "javax/microedition/rms/InvalidRecordIDException.h"
#include "javax/microedition/rms/RecordStoreFormat.h"
#include "javax/microedition/rms/RecordStoreFullException.h"
#include "javax/microedition/rms/RecordStoreNotFoundException.h"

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

TEST_F(DamagedStores, FilesWithoutAReadableNameAreInvisible) {
    Bytes good = goodStore();
    Bytes unterminated = prefix(RecordStoreFormat::newFile({'a', 'b', 'c'}, 0, 0, 1), 32);
    RecordStoreFormat::Units longName(33, 'n');
    struct Row {
        const char* what;
        std::string file;
        Bytes bytes;
        std::string wanted;
    };
    const Row rows[] = {
        {"bad magic", "rs_1", changed(good, 0, {'V'}), "abc"},
        {"format 2", "rs_1", changed(good, 4, {0x00, 0x02}), "abc"},
        {"negative format", "rs_1", changed(good, 4, {0xFF, 0xFF}), "abc"},
        {"unterminated name", "rs_1", unterminated, "abc"},
        {"33-unit name", "rs_1", RecordStoreFormat::newFile(longName, 0, 0, 1),
         std::string(32, 'n')},
        {"empty file", "rs_1", {}, "abc"},
        {"1 byte", "rs_1", prefix(good, 1), "abc"},
        {"25 bytes", "rs_1", prefix(good, 25), "abc"},
        {"not a store file name", "rs_x7", good, "abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        writeDoc(row.file, row.bytes);
        EXPECT_THROW(RecordStore::openRecordStore(jstr(row.wanted), false),
                     RecordStoreNotFoundException);
        JavaPtr<RecordStore> fresh = RecordStore::openRecordStore(jstr(row.wanted), true);
        EXPECT_EQ(fresh->getNumRecords(), 0);
        EXPECT_EQ(fresh->fileName->val(), std::string(row.file == "rs_1" ? "rs_2" : "rs_1"));
        EXPECT_EQ(readDoc(row.file), row.bytes);
    }
}

TEST_F(DamagedStores, ADamagedHeaderIsRefusedOrSetAsideForAFreshStore) {
    Bytes damaged = changed(goodStore(), 8, {0xFF});
    writeDoc("rs_1", damaged);
    EXPECT_THROW(RecordStore::openRecordStore(jstr("abc"), false), RecordStoreFullException);
    EXPECT_EQ(listDocs(), std::vector<std::string>{"rs_1"});
    EXPECT_EQ(readDoc("rs_1"), damaged);

    JavaPtr<RecordStore> fresh = RecordStore::openRecordStore(jstr("abc"), true);
    EXPECT_EQ(fresh->getVersion(), 0);
    EXPECT_EQ(fresh->getNumRecords(), 0);
    EXPECT_EQ(fresh->addRecord(jbytes("new"), 0, 3), 1);
    EXPECT_EQ(listDocs(), (std::vector<std::string>{"damaged_rs_1", "rs_1"}));
    EXPECT_EQ(readDoc("damaged_rs_1"), damaged);
}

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
        writeDoc("rs_1", row.bytes);
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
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
        writeDoc("rs_1", row.bytes);
        store = RecordStore::openRecordStore(jstr("abc"), false);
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
