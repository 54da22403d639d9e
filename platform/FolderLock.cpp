#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/AtomicFile.h"

namespace platform {

namespace {

// Times a lock file may be found replaced between its open and its lock (a
// takeover by another copy each time) before the acquire gives up.
constexpr int MAX_LOCK_TRIES = 8;
// Readable by all, so that another account can take it too (read-only).
constexpr mode_t LOCK_FILE_MODE = 0644;

constexpr int OPEN_FLAGS = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

std::string folderOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// Whether fd is still the file at path: a lock file renamed over or removed
// after it was opened guards nothing any more.
bool stillAt(int fd, const std::string& path) {
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Whether a process holds a lock on the file, as the kernel's list of locks
// tells (true when it cannot be told): for a lock file this account cannot
// open, and so cannot try to lock.
bool lockedByAnyone(const struct stat& file) {
    std::ifstream locks("/proc/locks");
    if (!locks) {
        return true;
    }
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    for (std::string word; locks >> word;) {
        if (word == wanted) {
            return true;
        }
    }
    return false;
}

// A new lock file (never one that is there), readable by all whatever the
// umask; -1 with errno when it cannot be made.
int makeLockFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | OPEN_FLAGS, LOCK_FILE_MODE);
    if (fd >= 0) {
        (void)::fchmod(fd, LOCK_FILE_MODE);
    }
    return fd;
}

}  // namespace

FolderLock::~FolderLock() {
    release();
}

std::string FolderLock::lockFileFor(const std::string& file) {
    const std::filesystem::path path(file);
    return std::filesystem::path(path)
        .replace_filename("." + path.filename().string() + ".vaultrix.lock")
        .string();
}

bool FolderLock::acquire(const std::string& folder, std::string& error, bool& busy,
                         bool willChange) {
    return acquireLockFile(folder + "/" + LOCK_FILE_NAME, folder, error, busy, willChange);
}

bool FolderLock::acquireFile(const std::string& file, std::string& error, bool& busy,
                             bool willChange) {
    return acquireLockFile(lockFileFor(file), file, error, busy, willChange);
}

bool FolderLock::acquireLockFile(const std::string& path, const std::string& holder,
                                 std::string& error, bool& busy, bool willChange) {
    release();
    for (int tries = 0; tries < MAX_LOCK_TRIES; ++tries) {
        bool retry = false;
        if (tryLockFile(path, holder, error, busy, willChange, retry)) {
            return true;
        }
        if (!retry) {
            return false;
        }
    }
    busy = true;
    error = holder + " is held by another process";
    return false;
}

bool FolderLock::tryLockFile(const std::string& path, const std::string& holder, std::string& error,
                             bool& busy, bool willChange, bool& retry) {
    busy = false;
    retry = false;
    error.clear();
    if (!willChange) {
        return holdExisting(path, holder, error, busy);
    }
    // Non-blocking and without following a link: a FIFO or a link put at the
    // name is never waited on nor written through.
    int fd = makeLockFile(path);
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(path.c_str(), O_RDWR | OPEN_FLAGS);
    }
    const int writeError = fd < 0 ? errno : 0;
    struct stat info {};
    if (fd < 0) {
        if (::lstat(path.c_str(), &info) != 0) {
            if (writeError == EACCES || writeError == EPERM || writeError == EROFS) {
                // A folder that cannot be written and holds no lock file: no
                // copy can save there, so there is nothing to guard.
                return true;
            }
            error = path + ": cannot be made (" + std::strerror(writeError) + ")";
            return false;
        }
        // flock takes a read-only descriptor as well; one that cannot even
        // be read holds nothing.
        fd = ::open(path.c_str(), O_RDONLY | OPEN_FLAGS);
    }
    if (fd >= 0) {
        ::fstat(fd, &info);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            fd = -1;
            busy = why == EWOULDBLOCK;
            if (busy || writeError == 0) {
                error = busy ? holder + " is held by another process"
                             : path + ": cannot be locked (" + std::strerror(why) + ")";
                return false;
            }
            // Some file systems lock only what is open for writing: nothing
            // is held, and (read-only) nothing is changed under it.
        }
    }
    if (fd >= 0) {
        if (!stillAt(fd, path)) {
            ::close(fd);  // taken over meanwhile: the new lock file is the one
            retry = true;
            return false;
        }
    }
    const bool othersFile = info.st_uid != ::geteuid();
    // On a read-only file system every change fails by itself (and is named
    // by the saves).
    if ((othersFile || writeError != 0) && writeError != EROFS) {
        if (othersFile && AtomicFile::isInOwnFolder(path) && (fd >= 0 || !lockedByAnyone(info)) &&
            takeOver(path, fd)) {
            takeOverNote_ = "the lock file " + path + ", left by another account (uid " +
                            std::to_string(info.st_uid) + "), is taken over: " + folderOf(path) +
                            " is this account's folder";
            return true;
        }
        readOnlyReason_ =
            "its lock file " + path +
            (othersFile ? " belongs to another account (uid " + std::to_string(info.st_uid) + ")"
                        : std::string(" cannot be opened for writing (") +
                              std::strerror(writeError) + ")");
    }
    fd_ = fd;
    return true;
}

bool FolderLock::holdExisting(const std::string& path, const std::string& holder,
                              std::string& error, bool& busy) {
    const int fd = ::open(path.c_str(), O_RDONLY | OPEN_FLAGS);
    if (fd < 0) {
        return true;  // none there, or none to read: nothing to hold, and none is made
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why != EWOULDBLOCK) {
            return true;
        }
        busy = true;
        error = holder + " is held by another process";
        return false;
    }
    fd_ = fd;
    return true;
}

bool FolderLock::takeOver(const std::string& path, int oldFd) {
    // Made, locked and renamed into place in one step: a copy opening the
    // name meanwhile finds either lock file held.
    const std::string fresh = path + "." + std::to_string(::getpid()) + ".new";
    const int fd = makeLockFile(fresh);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(fresh.c_str(), path.c_str()) != 0) {
        ::unlink(fresh.c_str());
        ::close(fd);
        return false;
    }
    fd_ = fd;
    replacedFd_ = oldFd;
    return true;
}

void FolderLock::release() {
    readOnlyReason_.clear();
    takeOverNote_.clear();
    for (int* fd : {&fd_, &replacedFd_}) {
        if (*fd >= 0) {
            ::close(*fd);  // closing the only descriptor drops the lock
            *fd = -1;
        }
    }
}

}  // namespace platform
