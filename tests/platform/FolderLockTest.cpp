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
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
        const char held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &held, 1);
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    EXPECT_EQ(held, 'y');
    FolderLock third;
    EXPECT_FALSE(third.acquire(folder, error, busy));
    EXPECT_TRUE(busy);
    kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(third.acquire(folder, error, busy)) << "the kernel drops a killed holder's lock";
}

}  // namespace
