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

}  // namespace
