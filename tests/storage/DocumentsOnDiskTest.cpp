// Record stores in a documents folder as a user's disk holds it: FIFOs named
// like saves, a store file the user cannot read, stray bytes behind a store's
// last record. Nothing there is opened that is not a regular file, nothing
// that exists is taken or replaced, and damage is kept aside once.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "StorageFixture.h"
#include "javax/microedition/rms/RecordStoreFormat.h"
#include "javax/microedition/rms/RecordStoreNotFoundException.h"
#include "platform/Log.h"

namespace {

using javax::microedition::rms::RecordStore;
using javax::microedition::rms::RecordStoreException;
using javax::microedition::rms::RecordStoreFormat;
using javax::microedition::rms::RecordStoreNotFoundException;
using vxtest::Bytes;
using vxtest::jbytes;
using vxtest::jstr;
using vxtest::text;

// A store file of the given name holding record 1 with the given data.
Bytes storeHolding(const std::string& name, const std::string& data) {
    RecordStoreFormat::Units units(name.begin(), name.end());
    Bytes file = RecordStoreFormat::newFile(units, 1, 0, 2);
    Bytes record =
        RecordStoreFormat::record(1, reinterpret_cast<const uint8_t*>(data.data()), data.size(), 1);
    file.insert(file.end(), record.begin(), record.end());
    return file;
}

class DocumentsOnDisk : public vxtest::StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        lines.clear();
        platform::Log::setSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        platform::Log::setSink({});
        StorageTest::TearDown();
    }

    // A new run of the program over the same folder.
    static void relaunch() { RecordStore::forgetAllStores(); }

    std::vector<std::string> lines;
};

// The names of the entries opened in a watched folder since the last call.
std::vector<std::string> openedSince(int watch) {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) {
                names.emplace_back(event->name);
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    return names;
}

// A FIFO at a save's name or a temporary's is never opened (an open would
// block the game until someone wrote to it) and never taken: the store is
// made beside it, works across launches, and each FIFO is named once a run. The
// test holds both ends of every FIFO, so an open by the code could not block
// here: it shows up as an opened name instead.
TEST_F(DocumentsOnDisk, FifosNamedLikeSavesAreNeitherOpenedNorTaken) {
    const std::vector<std::string> fifos = {"rs_1", "rs_2", "rs_tmp0"};
    std::vector<int> ends;
    for (const std::string& name : fifos) {
        ASSERT_EQ(mkfifo(doc(name).c_str(), 0600), 0) << std::strerror(errno);
        ends.push_back(open(doc(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ends.push_back(open(doc(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_GE(ends.back(), 0) << std::strerror(errno);
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, documents.c_str(), IN_OPEN), 0);

    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), true);
    EXPECT_EQ(store->fileName->val(), std::string("rs_3"));
    EXPECT_EQ(store->addRecord(jbytes("ride"), 0, 4), 1);
    store->setRecord(1, jbytes("ride 2"), 0, 6);
    relaunch();
    EXPECT_EQ(text(RecordStore::openRecordStore(jstr("abc"), false)->getRecord(1)), "ride 2");

    for (const std::string& opened : openedSince(watch)) {
        for (const std::string& fifo : fifos) {
            EXPECT_NE(opened, fifo) << "a FIFO was opened";
        }
    }
    close(watch);
    for (int end : ends) {
        close(end);
    }
    for (const std::string& name : fifos) {
        struct stat info {};
        ASSERT_EQ(lstat(doc(name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << name << " was replaced";
    }
    // Named once in each of the two runs.
    const std::string rs1 =
        "record store file rs_1: not a record store (it is not a regular "
        "file); left alone";
    const std::string rs2 = "record store file rs_2" + rs1.substr(rs1.find(':'));
    EXPECT_EQ(lines, (std::vector<std::string>{rs1, rs2, rs1, rs2}));
}

// A store file the user cannot read may hold any store: it is named once
// with its path and why, left as it is, and no store is made beside it (a
// new one would hide it, or be hidden by it once it reads again). Stores
// that read go on saving, and once the file reads again its store is back.
TEST_F(DocumentsOnDisk, AnUnreadableStoreIsLeftAloneAndNothingIsMadeBesideIt) {
    const Bytes progress = storeHolding("abc", "progress");
    writeDoc("rs_1", progress);
    writeDoc("rs_2", storeHolding("opt", "options"));
    ASSERT_EQ(chmod(doc("rs_1").c_str(), 0), 0);
    {
        vxtest::PermissionsObeyed obeyed;
        const int probe = open(doc("rs_1").c_str(), O_RDONLY | O_CLOEXEC);
        if (probe >= 0) {
            close(probe);
            GTEST_SKIP() << "a file with no permissions still reads here: this process "
                            "keeps a read override it cannot drop";
        }
        // Refused without "not found" (which would let the game start afresh
        // and save beside it), with create or without.
        for (const char* name : {"abc", "new"}) {
            for (bool create : {true, false}) {
                SCOPED_TRACE(std::string(name) + (create ? " with create" : " without"));
                bool refused = false;
                try {
                    RecordStore::openRecordStore(jstr(name), create);
                } catch (RecordStoreNotFoundException&) {
                } catch (RecordStoreException&) {
                    refused = true;
                }
                EXPECT_TRUE(refused);
            }
        }
        JavaPtr<RecordStore> options = RecordStore::openRecordStore(jstr("opt"), false);
        options->setRecord(1, jbytes("options 2"), 0, 9);
        EXPECT_EQ(text(options->getRecord(1)), "options 2");
    }
    EXPECT_EQ(readDoc("rs_1"), progress);
    EXPECT_EQ(listDocs(), (std::vector<std::string>{"rs_1", "rs_2"}));
    const std::string path = doc("rs_1").string();
    EXPECT_EQ(lines, std::vector<std::string>{"record store file " + path +
                                              " cannot be read (Permission denied); left alone: "
                                              "no save is made in " +
                                              documents.string() + " until it can be read"});

    ASSERT_EQ(chmod(doc("rs_1").c_str(), 0600), 0);
    relaunch();
    EXPECT_EQ(text(RecordStore::openRecordStore(jstr("abc"), false)->getRecord(1)), "progress");
}

// Bytes behind a store's last record (junk appended, or the file extended with
// zeros, which would read as records of id 0) are kept aside once, with one
// line, and the store goes on without them: later launches find nothing to
// copy again. Stray bytes that turn up while the store is open are not
// carried into its next write either.
TEST_F(DocumentsOnDisk, StrayBytesAreKeptAsideOnceAndLeaveTheStore) {
    const Bytes good = storeHolding("abc", "one");
    struct Row {
        const char* what;
        Bytes tail;
    };
    const Row rows[] = {
        {"7 junk bytes", {'J', 'U', 'N', 'K', 0x01, 0xFF, 0x7F}},
        {"64 KiB of zeros", Bytes(64 * 1024, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        Bytes damaged = good;
        damaged.insert(damaged.end(), row.tail.begin(), row.tail.end());
        writeDoc("rs_1", damaged);
        for (int launch = 0; launch < 3; ++launch) {
            relaunch();
            JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
            EXPECT_EQ(store->getNumRecords(), 1);
            EXPECT_EQ(text(store->getRecord(1)), launch == 0 ? "one" : "uno");
            store->setRecord(1, jbytes("uno"), 0, 3);
        }
        EXPECT_EQ(listDocs(), (std::vector<std::string>{"damaged_rs_1", "rs_1"}));
        EXPECT_EQ(readDoc("damaged_rs_1"), damaged);
        EXPECT_EQ(readDoc("rs_1").size(), good.size());
        EXPECT_EQ(lines,
                  std::vector<std::string>{
                      "record store file rs_1: " + std::to_string(row.tail.size()) +
                      " stray bytes follow its last record; a copy is kept as damaged_rs_1"});
    }

    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
    Bytes grown = readDoc("rs_1");
    grown.insert(grown.end(), {'J', 'U', 'N', 'K'});
    writeDoc("rs_1", grown);
    store->setRecord(1, jbytes("eins"), 0, 4);
    EXPECT_EQ(readDoc("rs_1").size(), good.size() + 1);
    EXPECT_EQ(text(store->getRecord(1)), "eins");
}

}  // namespace
