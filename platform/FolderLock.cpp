#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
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
    // name is never waited on nor written through.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        // A folder that cannot be written: a lock file already there still
        // locks; without one, no copy can save there, so there is nothing
        // to guard.
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            return true;
        }
    }
    if (fd < 0) {
        error = path + ": cannot be made (" + std::strerror(errno) + ")";
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        busy = why == EWOULDBLOCK;
        error = busy ? holder + " is held by another process"
                     : path + ": cannot be locked (" + std::strerror(why) + ")";
        return false;
    }
    fd_ = fd;
    return true;
}

void FolderLock::release() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the only descriptor drops the lock
        fd_ = -1;
    }
}

}  // namespace platform
