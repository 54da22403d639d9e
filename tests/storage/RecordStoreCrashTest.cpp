// A child process rewrites one record again and again with numbered values of
// varying length and is killed (SIGKILL) at random moments. After every kill
// the store must open with all checks verifying, hold the last value the child
// saw acknowledged or the one after it, and the open must leave no temporary.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "StorageFixture.h"
#include "java/io/FileFaults.h"
#include "java/lang/Exception.h"
#include "javax/microedition/rms/RecordStoreFormat.h"
#include "javax/microedition/rms/RecordStoreNotFoundException.h"

namespace {

using javax::microedition::rms::RecordStore;
using javax::microedition::rms::RecordStoreFormat;
using vxtest::Bytes;
using vxtest::jstr;

constexpr int KILLS = 60;

// Value number n: its number, then filler of a length that varies with n
// (0 to about 3 KB), so rewrites grow and shrink the file.
std::string valueNumber(int n) {
    std::string value = std::to_string(n) + ":";
    value.append(static_cast<size_t>((n * 7919) % 3001), static_cast<char>('a' + n % 26));
    return value;
}

int numberOf(const std::string& value) {
    return std::stoi(value.substr(0, value.find(':')));
}

// Saves values first, first + 1, ... forever, writing each number to the pipe
// once setRecord has returned.
[[noreturn]] void rewriteForever(int first, int ackFd) {
    try {
        RecordStore::forgetAllStores();
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("crash"), false);
        for (int n = first;; ++n) {
            std::string value = valueNumber(n);
            store->setRecord(1, vxtest::jbytes(value), 0, static_cast<int32_t>(value.size()));
            if (write(ackFd, &n, sizeof n) != sizeof n) {
                _exit(3);
            }
        }
    } catch (...) {
        _exit(2);
    }
}

class CrashDuringRewrite : public vxtest::StorageTest {};

TEST_F(CrashDuringRewrite, KillsLeaveTheOldValueOrTheNewOne) {
    {
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("crash"), true);
        std::string first = valueNumber(0);
        store->addRecord(vxtest::jbytes(first), 0, static_cast<int32_t>(first.size()));
    }
    std::mt19937 random(20240611);
    int acknowledged = 0;
    for (int kill = 0; kill < KILLS; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            rewriteForever(acknowledged + 1, pipeFds[1]);
        }
        close(pipeFds[1]);
        // Let a random number of saves through, then a random amount of work,
        // then kill: the kill lands anywhere in a rewrite.
        int waitFor = 1 + static_cast<int>(random() % 4);
        int n = 0;
        for (int seen = 0; seen < waitFor; ++seen) {
            ASSERT_EQ(read(pipeFds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n))
                << "the child stopped saving";
            acknowledged = n;
        }
        volatile uint32_t spin = 0;
        for (uint32_t i = random() % 400000; i > 0; --i) {
            spin = spin + i;
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself, status " << status;
        while (read(pipeFds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
            acknowledged = n;
        }
        close(pipeFds[0]);

        RecordStore::forgetAllStores();  // a fresh start after the crash
        std::string value;
        try {
            JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("crash"), false);
            value = vxtest::text(store->getRecord(1));  // its check verified
        } catch (java::lang::Exception&) {
            FAIL() << "the store does not open or its record does not verify; acknowledged "
                   << acknowledged << ", files: " << ::testing::PrintToString(listDocs());
        }
        int found = numberOf(value);
        ASSERT_TRUE(found == acknowledged || found == acknowledged + 1)
            << "found " << found << ", acknowledged " << acknowledged;
        EXPECT_EQ(value, valueNumber(found));
        EXPECT_EQ(listDocs(), std::vector<std::string>{"rs_1"});
        Bytes file = readDoc("rs_1");
        RecordStoreFormat::Scan scan = RecordStoreFormat::scanRecords(file.data(), file.size(), 1);
        ASSERT_EQ(scan.extents.size(), 1u);
        EXPECT_TRUE(
            RecordStoreFormat::recordVerified(file.data(), file.size(), scan.extents[0], 1));
        acknowledged = found;
    }
}

// Kills at fixed points of a save: before the temporary holds any byte,
// before its sync, before its rename and after it. The next run finds the
// old state or the new one under a store's own name, never a temporary: one
// cut short is removed, a whole one newer than the store is renamed into
// place. Both the first save of a new store and a change are killed.
TEST_F(CrashDuringRewrite, KillsAtEachPointOfASaveLeaveNoTemporary) {
    using java::io::FileFaults;
    struct Point {
        const char* what;
        FileFaults::Op op;
        bool newState;
    };
    const Point points[] = {
        {"at the first write", FileFaults::WRITE, false},
        {"before the sync", FileFaults::FSYNC, true},
        {"before the rename", FileFaults::RENAME, true},
        {"after the rename", FileFaults::DIR_FSYNC, true},
    };
    for (bool firstSave : {true, false}) {
        for (const Point& point : points) {
            SCOPED_TRACE(std::string(point.what) + (firstSave ? ", first save" : ", a change"));
            TearDown();
            SetUp();
            if (!firstSave) {
                JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("kill"), true);
                store->addRecord(vxtest::jbytes("old"), 0, 3);
            }
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                RecordStore::forgetAllStores();
                try {
                    JavaPtr<RecordStore> store =
                        RecordStore::openRecordStore(jstr("kill"), firstSave);
                    FileFaults::killAt(point.op);
                    if (firstSave) {
                        RecordStore::openRecordStore(jstr("other"), true);
                    } else {
                        store->setRecord(1, vxtest::jbytes("new"), 0, 3);
                    }
                } catch (...) {
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

            RecordStore::forgetAllStores();
            const std::string name = firstSave ? "other" : "kill";
            std::vector<std::string> left;
            try {
                JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr(name), false);
                EXPECT_EQ(store->fileName->val(), std::string(firstSave ? "rs_2" : "rs_1"));
                if (!firstSave) {
                    EXPECT_EQ(vxtest::text(store->getRecord(1)), point.newState ? "new" : "old");
                }
                EXPECT_TRUE(point.newState || !firstSave) << "a store cut short was opened";
            } catch (javax::microedition::rms::RecordStoreNotFoundException&) {
                EXPECT_TRUE(firstSave && !point.newState) << "the saved store is lost";
            }
            for (const std::string& file : listDocs()) {
                EXPECT_NE(file.rfind("rs_tmp", 0), 0u) << file << " left behind";
            }
        }
    }
}

}  // namespace
