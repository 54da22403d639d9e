// platform::FolderLock: one holder of a folder at a time, in this process or
// another, and the lock goes with its holder, also when the holder is killed.
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "LockHolder.h"
#include "TempDir.h"

namespace {

using platform::FolderLock;

TEST(FolderLock, ASecondHolderIsRefusedUntilTheFirstEndsEvenByAKill) {
    platform_test::TempDir dir;
    const std::string folder = dir.path().string();
    std::string error;
    bool busy = false;
    {
        FolderLock first;
        ASSERT_TRUE(first.acquire(folder, error, busy)) << error;
        FolderLock second;
        EXPECT_FALSE(second.acquire(folder, error, busy));
        EXPECT_TRUE(busy);
        EXPECT_EQ(error, folder + " is held by another process");
    }
    FolderLock again;
    EXPECT_TRUE(again.acquire(folder, error, busy)) << "released with its holder: " << error;
    again.release();

    // Another process takes it the same way, says so, and is killed holding it.
    const std::string lockFile = dir.file(FolderLock::LOCK_FILE_NAME);
    const vxtest::LockHolder other = vxtest::forkLockHolder(lockFile);
    ASSERT_GE(other.pid, 0);
    const pid_t holder = other.pid;
    EXPECT_TRUE(other.held);
    FolderLock third;
    EXPECT_FALSE(third.acquire(folder, error, busy));
    EXPECT_TRUE(busy);
    kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(third.acquire(folder, error, busy)) << "the kernel drops a killed holder's lock";
}

// A file of saves kept elsewhere is held by a lock file beside it, which
// outlives the renames that replace the file itself: one holder of the file
// at a time, while another file beside it stays free.
TEST(FolderLock, AFileIsHeldThroughTheRenamesThatReplaceIt) {
    platform_test::TempDir dir;
    const std::string save = dir.file("prg.rs");
    std::string error;
    bool busy = false;
    FolderLock first;
    ASSERT_TRUE(first.acquireFile(save, error, busy)) << error;
    EXPECT_EQ(FolderLock::lockFileFor(save), dir.file(".prg.rs.vaultrix.lock"));
    const int replacement = ::open(dir.file("new").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(replacement, 0);
    ::close(replacement);
    ASSERT_EQ(::rename(dir.file("new").c_str(), save.c_str()), 0);

    FolderLock second;
    EXPECT_FALSE(second.acquireFile(save, error, busy));
    EXPECT_TRUE(busy);
    EXPECT_EQ(error, save + " is held by another process");
    FolderLock beside;
    EXPECT_TRUE(beside.acquireFile(dir.file("other.rs"), error, busy)) << error;
    first.release();
    EXPECT_TRUE(second.acquireFile(save, error, busy)) << error;
}

}  // namespace
