#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

FolderLock::~FolderLock() {
    release();
}

std::string FolderLock::lockFileFor(const std::string& file) {
    const std::filesystem::path path(file);
    return std::filesystem::path(path)
        .replace_filename("." + path.filename().string() + ".vaultrix.lock")
        .string();
}

bool FolderLock::acquire(const std::string& folder, std::string& error, bool& busy) {
    return acquireLockFile(folder + "/" + LOCK_FILE_NAME, folder, error, busy);
}

bool FolderLock::acquireFile(const std::string& file, std::string& error, bool& busy) {
    return acquireLockFile(lockFileFor(file), file, error, busy);
}

bool FolderLock::acquireLockFile(const std::string& path, const std::string& holder,
                                 std::string& error, bool& busy) {
    busy = false;
    release();
    // Non-blocking and without following a link: a FIFO or a link put at the
    // name is never waited on nor written through. Readable by all, so that
    // another account can take it too (read-only).
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    const bool writable = fd >= 0;
    if (!writable) {
        const int writeError = errno;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (writeError == EACCES || writeError == EPERM || writeError == EROFS) {
                // A folder that cannot be written and holds no lock file: no
                // copy can save there, so there is nothing to guard.
                return true;
            }
            error = path + ": cannot be made (" + std::strerror(writeError) + ")";
            return false;
        }
        // A lock file that is there but cannot be opened for writing. On a
        // read-only file system every change fails by itself (and is named
        // by the saves); otherwise it is not ours to write, nor what it
        // guards.
        if (writeError != EROFS) {
            readOnlyReason_ = "its lock file " + path +
                              (info.st_uid != ::geteuid() ? " belongs to another account ("
                                                          : " cannot be opened for writing (") +
                              std::strerror(writeError) + ")";
        }
        // flock takes a read-only descriptor as well; one that cannot even
        // be read holds nothing, and nothing is changed under it.
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return true;
        }
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        busy = why == EWOULDBLOCK;
        if (!writable && !busy) {
            // Some file systems lock only what is open for writing: nothing
            // is held, and (read-only) nothing is changed under it.
            return true;
        }
        readOnlyReason_.clear();
        error = busy ? holder + " is held by another process"
                     : path + ": cannot be locked (" + std::strerror(why) + ")";
        return false;
    }
    fd_ = fd;
    return true;
}

void FolderLock::release() {
    readOnlyReason_.clear();
    if (fd_ >= 0) {
        ::close(fd_);  // closing the only descriptor drops the lock
        fd_ = -1;
    }
}

}  // namespace platform
