// A store file that is a symbolic link to a save kept elsewhere (a synced
// folder): what lies beside the file it leads to is the user's and stays as
// it was; a save killed before its rename is settled at the next launch; a
// damaged or empty save there is copied aside and the link keeps leading to
// the fresh store.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "StorageFixture.h"
#include "java/io/FileFaults.h"
#include "javax/microedition/rms/RecordStoreFormat.h"
#include "javax/microedition/rms/RecordStoreFullException.h"
#include "javax/microedition/rms/RecordStoreNotFoundException.h"
#include "platform/Log.h"

namespace {

namespace fs = std::filesystem;
using javax::microedition::rms::RecordStore;
using javax::microedition::rms::RecordStoreFormat;
using vxtest::Bytes;
using vxtest::jbytes;
using vxtest::jstr;
using vxtest::text;

// Store "abc" at the given version, its record 1 holding data.
Bytes linkedStoreHolding(const std::string& data, int32_t version = 1) {
    RecordStoreFormat::Units units = {'a', 'b', 'c'};
    Bytes file = RecordStoreFormat::newFile(units, version, 0, 2);
    Bytes record =
        RecordStoreFormat::record(1, reinterpret_cast<const uint8_t*>(data.data()), data.size(), 1);
    file.insert(file.end(), record.begin(), record.end());
    return file;
}

Bytes bytesAt(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAt(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class LinkedSaves : public vxtest::StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        lines.clear();
        platform::Log::setSink([this](const std::string& line) { lines.push_back(line); });
        synced = root / "synced";
        fs::create_directories(synced);
        target = synced / "rs_1";
    }
    void TearDown() override {
        platform::Log::setSink({});
        StorageTest::TearDown();
    }

    // A new run of the program over the same folders.
    static void relaunch() { RecordStore::forgetAllStores(); }

    // rs_1 in the documents folder leads to synced/rs_1, which holds bytes.
    void linkTo(const Bytes& bytes) const {
        writeAt(target, bytes);
        fs::create_symlink(target, doc("rs_1"));
    }

    // Sorted names in the folder of the link's target.
    std::vector<std::string> besideTarget() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(synced)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void expectTheLinkKept() const {
        EXPECT_TRUE(fs::is_symlink(doc("rs_1")));
        EXPECT_EQ(fs::read_symlink(doc("rs_1")), target);
    }

    fs::path synced;
    fs::path target;
    std::vector<std::string> lines;
};

// Whatever the user keeps beside the target stays exactly as it was and
// blocks no save: at "rs_1.tmp" (once the name of our temporary there) a
// file, a directory, a FIFO or a link.
TEST_F(LinkedSaves, WhatIsBesideTheTargetStaysAndBlocksNoSave) {
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::function<void(const fs::path&)> check;
    };
    const Row rows[] = {
        {"a file", [](const fs::path& at) { std::ofstream(at) << "the user's notes"; },
         [](const fs::path& at) {
             EXPECT_EQ(bytesAt(at), Bytes({'t', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's', ' ',
                                           'n', 'o', 't', 'e', 's'}));
         }},
        {"a directory",
         [](const fs::path& at) {
             fs::create_directory(at);
             std::ofstream(at / "inside") << "x";
         },
         [](const fs::path& at) {
             EXPECT_TRUE(fs::is_directory(fs::symlink_status(at)));
             EXPECT_EQ(bytesAt(at / "inside"), Bytes({'x'}));
         }},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         [](const fs::path& at) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(at))); }},
        {"a link", [](const fs::path& at) { fs::create_symlink("rs_1", at); },
         [](const fs::path& at) { EXPECT_EQ(fs::read_symlink(at), "rs_1"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        linkTo(linkedStoreHolding("progress"));
        row.make(synced / "rs_1.tmp");

        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
        store->setRecord(1, jbytes("progress 2"), 0, 10);
        store->setRecord(1, jbytes("progress 3"), 0, 10);
        relaunch();
        EXPECT_EQ(text(RecordStore::openRecordStore(jstr("abc"), false)->getRecord(1)),
                  "progress 3");

        row.check(synced / "rs_1.tmp");
        EXPECT_EQ(besideTarget(), (std::vector<std::string>{"rs_1", "rs_1.tmp"}));
        expectTheLinkKept();
        EXPECT_EQ(lines, std::vector<std::string>{});
    }
}

// A save through the link killed between its write and its rename leaves a
// temporary of ours beside the target. The next launch settles it as it
// settles "rs_tmpN", with one line: whole and newer than the target, it is
// renamed into place; cut short, or older than a save made since, it is
// removed. Names that are not ours (another name, or not a regular file)
// stay untouched and unnamed, even one holding a newer save.
TEST_F(LinkedSaves, ASaveKilledBeforeItsRenameIsSettledAtTheNextLaunch) {
    enum After { AS_LEFT, CUT_SHORT, TARGET_SAVED_SINCE };
    struct Row {
        const char* what;
        After after;
        std::string value;  // what the store holds after the next launch
        std::string line;   // TEMPORARY: its path; TARGET: the target's
    };
    const Row rows[] = {
        {"as the kill left it", AS_LEFT, "progress 2",
         "record store file TEMPORARY: a save stopped before its rename; completed as TARGET"},
        {"cut short", CUT_SHORT, "progress",
         "record store file TEMPORARY: an unfinished save (it ends inside its name); removed"},
        {"the target saved since", TARGET_SAVED_SINCE, "progress 3",
         "record store file TEMPORARY: an unfinished save (not newer than TARGET); removed"},
    };
    const std::vector<std::string> notOurs = {".rs_1.vaultrix-1-1.tmp",
                                              ".rs_1.vaultrix-12-0.tmp.bak",
                                              ".rs_1.vaultrix-2-2.tmp", "rs_1.tmp"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        linkTo(linkedStoreHolding("progress"));
        fs::create_directory(synced / notOurs[0]);
        writeAt(synced / notOurs[1], linkedStoreHolding("someone's", 9));
        fs::create_symlink("rs_1.tmp", synced / notOurs[2]);
        writeAt(synced / notOurs[3], linkedStoreHolding("someone else's", 9));

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            relaunch();
            try {
                JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), false);
                java::io::FileFaults::killAt(java::io::FileFaults::RENAME);
                store->setRecord(1, jbytes("progress 2"), 0, 10);
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the save was not killed at its rename, status " << status;
        std::vector<std::string> left = besideTarget();
        const std::string ours = ".rs_1.vaultrix-" + std::to_string(child) + "-";
        const auto temporary = std::find_if(
            left.begin(), left.end(), [&](const std::string& n) { return n.rfind(ours, 0) == 0; });
        ASSERT_NE(temporary, left.end()) << "no temporary of the killed save";
        const fs::path leftover = synced / *temporary;
        if (row.after == CUT_SHORT) {
            fs::resize_file(leftover, 30);
        } else if (row.after == TARGET_SAVED_SINCE) {
            writeAt(target, linkedStoreHolding("progress 3", 5));
        }

        relaunch();
        lines.clear();
        EXPECT_EQ(text(RecordStore::openRecordStore(jstr("abc"), false)->getRecord(1)), row.value);
        std::string line = row.line;
        line.replace(line.find("TEMPORARY"), 9, leftover.string());
        if (line.find("TARGET") != std::string::npos) {
            line.replace(line.find("TARGET"), 6, target.string());
        }
        EXPECT_EQ(lines, std::vector<std::string>{line});

        std::vector<std::string> expected = notOurs;
        expected.push_back("rs_1");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(besideTarget(), expected) << "something of ours is left, or theirs is gone";
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(synced / notOurs[0])));
        EXPECT_EQ(bytesAt(synced / notOurs[1]), linkedStoreHolding("someone's", 9));
        EXPECT_EQ(fs::read_symlink(synced / notOurs[2]), "rs_1.tmp");
        EXPECT_EQ(bytesAt(synced / notOurs[3]), linkedStoreHolding("someone else's", 9));
        expectTheLinkKept();
        EXPECT_EQ(listDocs(), std::vector<std::string>{"rs_1"});
    }
}

// An empty save, or one whose header is damaged, reached through the link:
// its bytes are copied into the documents folder as a regular file
// "damaged_rs_1" (one line a launch, one copy however many launches), the
// link stays, out of the way as a moved file would be, and the fresh store is
// saved through it to its target.
TEST_F(LinkedSaves, ADamagedOrEmptyTargetIsCopiedAsideAndTheLinkStays) {
    const Bytes good = linkedStoreHolding("progress");
    Bytes flipped = good;
    flipped[9] ^= 0x07;  // the version: the header check no longer matches
    struct Row {
        const char* what;
        Bytes bytes;
        std::string why;
        bool reportedFull;  // an open without create: full (name read) or not found
    };
    const Row rows[] = {
        {"empty", {}, "it is empty", false},
        {"header damaged", flipped, "its header check does not match its header and name", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        linkTo(row.bytes);

        // A launch that does not make the store: the damage is kept, once.
        if (row.reportedFull) {
            EXPECT_THROW(RecordStore::openRecordStore(jstr("abc"), false),
                         javax::microedition::rms::RecordStoreFullException);
        } else {
            EXPECT_THROW(RecordStore::openRecordStore(jstr("abc"), false),
                         javax::microedition::rms::RecordStoreNotFoundException);
        }
        EXPECT_EQ(RecordStore::getExistingRecordFilename(jstr("abc")), nullptr)
            << "the damaged save is out of the way until the fresh one is made";
        relaunch();
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("abc"), true);
        EXPECT_EQ(store->getNumRecords(), 0);
        EXPECT_EQ(store->addRecord(jbytes("ride"), 0, 4), 1);
        relaunch();
        EXPECT_EQ(text(RecordStore::openRecordStore(jstr("abc"), false)->getRecord(1)), "ride");

        const std::string line = "record store file rs_1: " + row.why + "; kept as damaged_rs_1";
        EXPECT_EQ(lines, (std::vector<std::string>{line, line}));
        expectTheLinkKept();
        EXPECT_EQ(listDocs(), (std::vector<std::string>{"damaged_rs_1", "rs_1"}));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(doc("damaged_rs_1"))));
        EXPECT_EQ(readDoc("damaged_rs_1"), row.bytes);
        const Bytes saved = bytesAt(target);
        const RecordStoreFormat::Diagnosis d =
            RecordStoreFormat::diagnose(saved.data(), saved.size());
        EXPECT_EQ(d.kind, RecordStoreFormat::Diagnosis::WHOLE) << d.why;
        EXPECT_EQ(d.name, (RecordStoreFormat::Units{'a', 'b', 'c'}));
        EXPECT_EQ(besideTarget(), std::vector<std::string>{"rs_1"});
    }
}

// A save replaces its store file with one holding the same permission bits,
// through a link or not, whatever the umask: a save a group shares keeps its
// group write.
TEST_F(LinkedSaves, ASavedStoreKeepsItsPermissionBits) {
    linkTo(linkedStoreHolding("old"));
    RecordStoreFormat::Units plainName = {'x', 'y', 'z'};
    writeAt(doc("rs_2"), RecordStoreFormat::newFile(plainName, 0, 0, 1));
    for (const fs::path& file : {target, doc("rs_2")}) {
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    }
    const mode_t before = ::umask(022);
    auto linked = RecordStore::openRecordStore(jstr("abc"), false);
    linked->setRecord(1, jbytes("new"), 0, 3);
    linked->closeRecordStore();
    auto plain = RecordStore::openRecordStore(jstr("xyz"), false);
    EXPECT_EQ(plain->addRecord(jbytes("new"), 0, 3), 1);
    plain->closeRecordStore();
    ::umask(before);
    for (const fs::path& file : {target, doc("rs_2")}) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0664u) << file;
    }
    EXPECT_TRUE(fs::is_symlink(doc("rs_1")));
    EXPECT_EQ(text(RecordStore::openRecordStore(jstr("abc"), false)->getRecord(1)), "new");
}

}  // namespace
