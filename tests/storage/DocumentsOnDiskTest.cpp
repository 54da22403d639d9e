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
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StorageFixture.h"
#include "javax/microedition/rms/RecordStoreFormat.h"
#include "javax/microedition/rms/RecordStoreFullException.h"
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

    // A folder beside the documents holding store "abc" as rs_1, with record 1
    // holding data (a save kept elsewhere, to be linked back).
    std::filesystem::path saveElsewhere(const std::string& data) const {
        const std::filesystem::path elsewhere = root / "elsewhere";
        std::filesystem::create_directories(elsewhere);
        const Bytes bytes = storeHolding("abc", data);
        std::ofstream out(elsewhere / "rs_1", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return elsewhere;
    }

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
    // Named once in each of the two runs, the temporary's name too.
    const std::string rs1 =
        "record store file rs_1: not a record store (it is not a regular "
        "file); left alone";
    const std::string rs2 = "record store file rs_2" + rs1.substr(rs1.find(':'));
    const std::string tmp0 = "record store file rs_tmp0" + rs1.substr(rs1.find(':'));
    EXPECT_EQ(lines, (std::vector<std::string>{rs1, rs2, tmp0, rs1, rs2, tmp0}));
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

// Bytes behind a store's last sound record (junk appended, the file extended
// with zeros, which would read as records of id 0, junk that reads as a record
// running past the end of the file or failing its check) are kept aside once,
// with one line, and the store goes on without them: later launches find
// nothing to copy again and no save carries them. Stray bytes that turn up
// while the store is open are not carried into its next write either.
TEST_F(DocumentsOnDisk, ADamagedTailIsKeptAsideOnceAndLeavesTheStore) {
    const Bytes good = storeHolding("abc", "one");
    auto bytesOf = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    struct Row {
        const char* what;
        Bytes tail;
        std::string why;
    };
    const Row rows[] = {
        {"7 junk bytes",
         {'J', 'U', 'N', 'K', 0x01, 0xFF, 0x7F},
         "7 stray bytes follow its last record"},
        {"64 KiB of zeros", Bytes(64 * 1024, 0), "65536 stray bytes follow its last record"},
        {"8 junk bytes", bytesOf("junkjunk"), "record 1786080875 runs past the end of the file"},
        {"17 junk bytes", bytesOf("stray junk bytes!"),
         "record 1937011297 runs past the end of the file"},
        {"a record that fails its check", bytesOf(std::string("AAAA\0\0\0\0BBBB", 12)),
         "record 1094795585 fails its check"},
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
        EXPECT_EQ(lines, std::vector<std::string>{"record store file rs_1: " + row.why +
                                                  "; a copy is kept as damaged_rs_1"});
    }

    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
    Bytes grown = readDoc("rs_1");
    grown.insert(grown.end(), {'J', 'U', 'N', 'K'});
    writeDoc("rs_1", grown);
    store->setRecord(1, jbytes("eins"), 0, 4);
    EXPECT_EQ(readDoc("rs_1").size(), good.size() + 1);
    EXPECT_EQ(text(store->getRecord(1)), "eins");
}

// A damaged record followed by a sound one stays where it is (it may be
// mended by a save over it), and is kept aside once: later launches, after
// saves that changed the header and the sound records, find the same damage
// already kept and make no second copy.
TEST_F(DocumentsOnDisk, ADamagedRecordInTheMiddleIsKeptOnceHoweverManySaves) {
    RecordStoreFormat::Units units = {'a', 'b', 'c'};
    Bytes damaged = RecordStoreFormat::newFile(units, 1, 0, 3);
    for (int32_t id : {1, 2}) {
        Bytes record = RecordStoreFormat::record(id, reinterpret_cast<const uint8_t*>("one"), 3, 1);
        damaged.insert(damaged.end(), record.begin(), record.end());
    }
    damaged[26 + 8 + 8] ^= 0x20;  // a data byte of record 1
    writeDoc("rs_1", damaged);
    const std::string saved[] = {"two", "zwei", "deux"};
    for (const std::string& data : saved) {
        relaunch();
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
        EXPECT_EQ(store->getNumRecords(), 2);
        store->setRecord(2, jbytes(data), 0, static_cast<int32_t>(data.size()));
    }
    EXPECT_EQ(listDocs(), (std::vector<std::string>{"damaged_rs_1", "rs_1"}));
    EXPECT_EQ(readDoc("damaged_rs_1"), damaged);
    const std::string line =
        "record store file rs_1: record 1 fails its check; a copy is kept as damaged_rs_1";
    EXPECT_EQ(lines, (std::vector<std::string>{line, line, line}));
}

// A store file that is a symbolic link (a save kept in a synced folder, or
// moved elsewhere and linked back) is read and saved through its link: the
// file it leads to gets the new save, by a temporary beside it renamed over
// it, and the link stays a link. Absolute, relative and chained links alike.
TEST_F(DocumentsOnDisk, AStoreFileThatIsALinkSavesThroughIt) {
    struct Row {
        const char* what;
        std::string link;  // what rs_1 holds (ELSEWHERE: the other folder's path)
        bool chained;      // ELSEWHERE/hop is itself a link to rs_1 beside it
    };
    const Row rows[] = {
        {"absolute", "ELSEWHERE/rs_1", false},
        {"relative", "../elsewhere/rs_1", false},
        {"chained", "ELSEWHERE/hop", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        const std::filesystem::path elsewhere = saveElsewhere("progress");
        ASSERT_EQ(chmod((elsewhere / "rs_1").c_str(), 0640), 0);
        auto where = [&](std::string to) {
            const size_t at = to.find("ELSEWHERE");
            return at == std::string::npos ? to : to.replace(at, 9, elsewhere.string());
        };
        if (row.chained) {
            std::filesystem::create_symlink("rs_1", elsewhere / "hop");
        }
        std::filesystem::create_symlink(where(row.link), doc("rs_1"));

        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
        EXPECT_EQ(text(store->getRecord(1)), "progress");
        store->setRecord(1, jbytes("progress 2"), 0, 10);
        relaunch();
        EXPECT_EQ(text(RecordStore::openRecordStore(jstr("abc"), false)->getRecord(1)),
                  "progress 2");

        EXPECT_TRUE(std::filesystem::is_symlink(doc("rs_1")));
        EXPECT_EQ(std::filesystem::read_symlink(doc("rs_1")).string(), where(row.link));
        std::ifstream in(elsewhere / "rs_1", std::ios::binary);
        const std::string target((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        EXPECT_NE(target.find("progress 2"), std::string::npos);
        struct stat info {};
        ASSERT_EQ(lstat((elsewhere / "rs_1").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0640u) << "the save keeps its permissions";
        EXPECT_EQ(listDocs(), std::vector<std::string>{"rs_1"});
        std::vector<std::string> besideTarget;
        for (const auto& entry : std::filesystem::directory_iterator(elsewhere)) {
            besideTarget.push_back(entry.path().filename().string());
        }
        std::sort(besideTarget.begin(), besideTarget.end());
        EXPECT_EQ(besideTarget, (row.chained ? std::vector<std::string>{"hop", "rs_1"}
                                             : std::vector<std::string>{"rs_1"}));
        EXPECT_EQ(lines, std::vector<std::string>{});
    }
}

// A linked store file whose target's folder cannot be written is still read;
// its saves fail with one line naming the link, its target and why (once a
// run), and nothing is made anywhere else: the save on disk stays as it was.
TEST_F(DocumentsOnDisk, ALinkedStoreWhoseFolderCannotBeWrittenSaysSoOnce) {
    const std::filesystem::path elsewhere = saveElsewhere("progress");
    const Bytes progress = storeHolding("abc", "progress");
    std::filesystem::create_symlink(elsewhere / "rs_1", doc("rs_1"));
    ASSERT_EQ(chmod(elsewhere.c_str(), 0555), 0);
    {
        vxtest::PermissionsObeyed obeyed;
        const int probe = open((elsewhere / "probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (probe >= 0) {
            close(probe);
            unlink((elsewhere / "probe").c_str());
            GTEST_SKIP() << "a read-only folder is still written here";
        }
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
        EXPECT_EQ(text(store->getRecord(1)), "progress");
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_THROW(store->setRecord(1, jbytes("progress 2"), 0, 10),
                         javax::microedition::rms::RecordStoreFullException);
            const RecordStore::ChangeFailure failure = RecordStore::lastChangeFailure();
            EXPECT_TRUE(failure.failed && failure.said && !failure.full);
        }
        EXPECT_EQ(text(store->getRecord(1)), "progress");
    }
    ASSERT_EQ(chmod(elsewhere.c_str(), 0755), 0);
    EXPECT_EQ(readDoc("rs_1"), progress);
    EXPECT_TRUE(std::filesystem::is_symlink(doc("rs_1")));
    EXPECT_EQ(listDocs(), std::vector<std::string>{"rs_1"});
    EXPECT_EQ(lines, std::vector<std::string>{
                         "saves: record store file " + doc("rs_1").string() + " is a link to " +
                         (elsewhere / "rs_1").string() + ", whose folder " + elsewhere.string() +
                         " cannot be written (Permission denied); nothing is saved in it"});
}

// What else a folder may hold under our names is named once a run and left
// alone: a link under a store's name that leads nowhere, a directory or a
// link under a temporary's name. The stores work beside them.
TEST_F(DocumentsOnDisk, OddEntriesAreNamedOnceARunAndLeftAlone) {
    std::filesystem::create_symlink(root / "gone" / "rs_1", doc("rs_1"));
    std::filesystem::create_directories(doc("rs_tmp0"));
    writeDoc("other", storeHolding("abc", "someone else's"));
    std::filesystem::create_symlink("other", doc("rs_tmp1"));
    const std::vector<std::string> expected = {
        "record store file rs_1: a link to " + (root / "gone" / "rs_1").string() +
            ", which leads nowhere; left alone",
        "record store file rs_tmp0: not a record store (it is not a regular file); left alone",
        "record store file rs_tmp1: a link to other, never a temporary of ours; left alone",
    };
    for (int launch = 0; launch < 2; ++launch) {
        relaunch();
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), true);
        EXPECT_EQ(store->fileName->val(), std::string("rs_2"));
        store->addRecord(jbytes("ride"), 0, 4);
        RecordStore::openRecordStore(jstr("def"), true);
        EXPECT_EQ(lines, expected) << "launch " << launch;
        lines.clear();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(doc("rs_1")));
    EXPECT_TRUE(std::filesystem::is_directory(doc("rs_tmp0")));
    EXPECT_TRUE(std::filesystem::is_symlink(doc("rs_tmp1")));
    EXPECT_EQ(text(RecordStore::openRecordStore(jstr("abc"), false)->getRecord(1)), "ride");
}

}  // namespace
