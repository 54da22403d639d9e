// platform::FolderLock: one holder of a folder at a time, in this process or
// another, and the lock goes with its holder, also when the holder is killed.
// A lock file another account made never fails an acquire: it is taken
// read-only, and its holder told to change nothing under it.
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "LockHolder.h"
#include "OtherAccount.h"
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

// What an acquire by the other account answered, in a child that keeps
// what it took until it is let go.
struct OtherAcquire {
    pid_t pid = -1;
    bool acted = false;  // false when the child could not become the other account
    bool acquired = false;
    bool busy = false;
    bool held = false;
    std::string reason;  // readOnlyReason, or the error when not acquired
    std::string takeOverNote;
    int letGo = -1;  // closing it ends the child
};

OtherAcquire acquireAsOtherAccount(const std::string& folder) {
    int report[2];
    int wait[2];
    if (::pipe(report) != 0 || ::pipe(wait) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        ::close(wait[1]);
        std::string text(1, char(vxtest::CANNOT_ACT));
        if (vxtest::becomeOtherAccount()) {
            FolderLock lock;
            std::string error;
            bool busy = false;
            const bool acquired = lock.acquire(folder, error, busy);
            text = std::string(acquired ? "a" : "-") + (busy ? "b" : "-") +
                   (lock.held() ? "h" : "-") + (acquired ? lock.readOnlyReason() : error) + "\t" +
                   lock.takeOverNote();
            (void)!::write(report[1], text.data(), text.size());
            ::close(report[1]);
            char ignored;
            (void)!::read(wait[0], &ignored, 1);  // until the test lets go
            ::_exit(0);
        }
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(vxtest::CANNOT_ACT);
    }
    ::close(report[1]);
    ::close(wait[0]);
    OtherAcquire result;
    result.pid = pid;
    result.letGo = wait[1];
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(n));
    }
    ::close(report[0]);
    if (text.size() >= 3) {
        result.acted = true;
        result.acquired = text[0] == 'a';
        result.busy = text[1] == 'b';
        result.held = text[2] == 'h';
        const size_t tab = text.find('\t', 3);
        result.reason = text.substr(3, tab - 3);
        result.takeOverNote = tab == std::string::npos ? "" : text.substr(tab + 1);
    }
    return result;
}

void letGo(OtherAcquire& other) {
    ::close(other.letGo);
    int status = 0;
    ::waitpid(other.pid, &status, 0);
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// Played on by one account (root, or this user with its lock file made
// unwritable), the folder's lock file is another account's: that account's
// acquire goes on, read-only, holding the lock while it can read it (so a
// second copy is still refused, either way round) and holding nothing when it
// cannot; the lock file stays as it was.
TEST(FolderLock, ALockFileThisAccountCannotWriteIsTakenReadOnly) {
    platform_test::TempDir dir;
    const std::string folder = dir.path().string();
    std::filesystem::permissions(folder, std::filesystem::perms(01777));  // a shared folder
    const std::string lockFile = dir.file(FolderLock::LOCK_FILE_NAME);
    std::string error;
    bool busy = false;
    FolderLock first;
    ASSERT_TRUE(first.acquire(folder, error, busy)) << error;
    EXPECT_FALSE(first.readOnly());
    const bool root = vxtest::isRoot();
    const mode_t readable = root ? 0644 : 0444;  // 0644: what a new lock file gets
    const mode_t unreadable = root ? 0600 : 0000;
    EXPECT_EQ(statOf(lockFile).st_mode & 07777, 0644) << "readable by all";
    ASSERT_EQ(::chmod(lockFile.c_str(), readable), 0);
    const std::string why = "its lock file " + lockFile +
                            (root ? " belongs to another account (uid 0)"
                                  : " cannot be opened for writing (Permission denied)");

    // While the first account plays, the other is refused.
    OtherAcquire refused = acquireAsOtherAccount(folder);
    if (!refused.acted) {
        letGo(refused);
        GTEST_SKIP() << "cannot act as another account here";
    }
    EXPECT_FALSE(refused.acquired);
    EXPECT_TRUE(refused.busy);
    EXPECT_EQ(refused.reason, folder + " is held by another process");
    letGo(refused);

    // Once it is gone, the other takes the lock read-only, and a second copy
    // of either account is refused while it holds it.
    first.release();
    OtherAcquire other = acquireAsOtherAccount(folder);
    EXPECT_TRUE(other.acquired) << other.reason;
    EXPECT_TRUE(other.held);
    EXPECT_EQ(other.reason, why);
    FolderLock second;
    EXPECT_FALSE(second.acquire(folder, error, busy));
    EXPECT_TRUE(busy);
    OtherAcquire third = acquireAsOtherAccount(folder);
    EXPECT_FALSE(third.acquired);
    EXPECT_TRUE(third.busy);
    letGo(third);
    letGo(other);

    // A lock file the other account cannot even read holds nothing for it,
    // and still fails no acquire.
    ASSERT_EQ(::chmod(lockFile.c_str(), unreadable), 0);
    const struct stat before = statOf(lockFile);
    OtherAcquire blind = acquireAsOtherAccount(folder);
    EXPECT_TRUE(blind.acquired) << blind.reason;
    EXPECT_FALSE(blind.held);
    EXPECT_EQ(blind.reason, why);
    letGo(blind);
    const struct stat after = statOf(lockFile);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, 0);
}

// The saves a lock file guards are its owner's. Root, whose privilege opens
// any lock file, takes another account's read-only in a folder that is not
// its own; the folder's owner takes over a lock file another account left
// there (readable or not, made under any umask) once no copy holds it,
// while a copy that opened the old one meanwhile still finds it held.
TEST(FolderLock, ALockFileIsItsOwnersAndTheFoldersOwnerTakesOverOneLeftThere) {
    if (!vxtest::isRoot()) {
        GTEST_SKIP() << "needs root to own files of two accounts";
    }
    for (const mode_t leftMode : {0644, 0600}) {
        SCOPED_TRACE(leftMode == 0644 ? "a lock file left readable"
                                      : "a lock file left unreadable");
        platform_test::TempDir dir;
        const std::string folder = dir.path().string();
        ASSERT_EQ(::chown(folder.c_str(), vxtest::OTHER_ACCOUNT, vxtest::OTHER_ACCOUNT), 0);
        std::filesystem::permissions(folder, std::filesystem::perms(0755));
        const std::string lockFile = dir.file(FolderLock::LOCK_FILE_NAME);
        std::string error;
        bool busy = false;
        const mode_t umaskBefore = ::umask(077);
        FolderLock root;
        ASSERT_TRUE(root.acquire(folder, error, busy)) << error;
        ::umask(umaskBefore);
        EXPECT_FALSE(root.readOnly()) << "no lock file was there: root's saves";
        EXPECT_EQ(statOf(lockFile).st_mode & 07777, 0644) << "readable by all, whatever the umask";

        // The owner waits while root plays.
        OtherAcquire refused = acquireAsOtherAccount(folder);
        if (!refused.acted) {
            letGo(refused);
            GTEST_SKIP() << "cannot act as another account here";
        }
        EXPECT_FALSE(refused.acquired);
        EXPECT_TRUE(refused.busy);
        letGo(refused);

        // Root is gone; a copy opened the old lock file just before the owner
        // comes (it would find it replaced once locked, and try again). The
        // owner takes it over and saves.
        root.release();
        ASSERT_EQ(::chmod(lockFile.c_str(), leftMode), 0);
        const struct stat left = statOf(lockFile);
        const int late = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(late, 0);
        OtherAcquire owner = acquireAsOtherAccount(folder);
        EXPECT_TRUE(owner.acquired) << owner.reason;
        EXPECT_TRUE(owner.held);
        EXPECT_EQ(owner.reason, "") << "not read-only";
        EXPECT_EQ(owner.takeOverNote, "the lock file " + lockFile +
                                          ", left by another account (uid 0), is taken over: " +
                                          folder + " is this account's folder");
        const struct stat taken = statOf(lockFile);
        EXPECT_EQ(taken.st_uid, vxtest::OTHER_ACCOUNT);
        EXPECT_EQ(taken.st_mode & 07777, 0644);
        EXPECT_NE(taken.st_ino, left.st_ino);
        if (leftMode == 0644) {  // one the owner could open, and so holds
            EXPECT_NE(::flock(late, LOCK_EX | LOCK_NB), 0) << "the old lock file stays held";
        }
        ::close(late);
        FolderLock second;
        EXPECT_FALSE(second.acquire(folder, error, busy));
        EXPECT_TRUE(busy);
        letGo(owner);

        // Root again: the lock file is the owner's, so root changes nothing.
        ASSERT_TRUE(second.acquire(folder, error, busy)) << error;
        EXPECT_TRUE(second.held());
        EXPECT_EQ(second.readOnlyReason(),
                  "its lock file " + lockFile + " belongs to another account (uid 65534)");
        EXPECT_EQ(second.takeOverNote(), "");
        EXPECT_EQ(statOf(lockFile).st_ino, taken.st_ino);
    }
}

// Where nothing will be saved, an acquire makes no lock file, and only holds
// one that is there against other copies.
TEST(FolderLock, AnAcquireThatWillChangeNothingMakesNoLockFile) {
    platform_test::TempDir dir;
    const std::string save = dir.file("prg.rs");
    std::string error;
    bool busy = false;
    FolderLock reader;
    EXPECT_TRUE(reader.acquireFile(save, error, busy, false)) << error;
    EXPECT_FALSE(reader.held());
    EXPECT_FALSE(std::filesystem::exists(FolderLock::lockFileFor(save)));

    FolderLock writer;
    ASSERT_TRUE(writer.acquireFile(save, error, busy)) << error;
    EXPECT_FALSE(reader.acquireFile(save, error, busy, false));
    EXPECT_TRUE(busy);
    writer.release();
    EXPECT_TRUE(reader.acquireFile(save, error, busy, false)) << error;
    EXPECT_TRUE(reader.held());
    EXPECT_FALSE(writer.acquireFile(save, error, busy));
    EXPECT_TRUE(busy);
}

}  // namespace
