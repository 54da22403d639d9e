#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/Log.h"

namespace platform {

namespace {

bool fail(std::string& error, const std::string& target, const std::string& reason) {
    error = target + ": " + reason;
    return false;
}

std::string systemReason(const char* step) {
    return std::string("cannot be written (") + step + ": " + std::strerror(errno) + ")";
}

bool writeWhole(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

bool AtomicFile::isReplaceable(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    return S_ISREG(info.st_mode);
}

bool AtomicFile::write(const std::string& target, const void* data, size_t size, std::string& error,
                       unsigned mode) {
    int ignored = 0;
    return writeRegular(target, data, size, mode, error, ignored);
}

bool AtomicFile::writeThroughLink(const std::string& link, const void* data, size_t size,
                                  std::string& resolved, std::string& error, int& errorNumber) {
    resolved.clear();
    errorNumber = 0;
    struct stat info;
    if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        errorNumber = EINVAL;
        return fail(error, link, "is not a symbolic link");
    }
    char* end = ::realpath(link.c_str(), nullptr);
    if (end == nullptr) {
        errorNumber = errno;
        return fail(
            error, link,
            std::string("is a link that leads nowhere (") + std::strerror(errorNumber) + ")");
    }
    resolved = end;
    std::free(end);
    if (::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        errorNumber = EINVAL;
        return fail(error, resolved, "is not a regular file; left untouched");
    }
    return writeRegular(resolved, data, size, info.st_mode & 07777, error, errorNumber);
}

bool AtomicFile::writeRegular(const std::string& target, const void* data, size_t size,
                              unsigned mode, std::string& error, int& errorNumber) {
    errorNumber = 0;
    if (!isReplaceable(target)) {
        errorNumber = EINVAL;
        return fail(error, target, "is not a regular file; left untouched");
    }
    std::string temporary = target + ".tmp";
    // A leftover temporary (or a link planted under its name) goes first, and
    // the new one is created afresh, never opened through a link.
    ::unlink(temporary.c_str());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    static_cast<mode_t>(mode));
    if (fd < 0) {
        errorNumber = errno;
        return fail(error, target, systemReason("open"));
    }
    bool ok = writeWhole(fd, static_cast<const char*>(data), size);
    const char* step = "write";
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        step = "fsync";
    }
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        step = "close";
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = savedErrno;
        errorNumber = savedErrno;
        return fail(error, target, systemReason(step));
    }
    if (!replace(temporary, target, error)) {
        errorNumber = errno != 0 ? errno : EIO;
        ::unlink(temporary.c_str());
        return false;
    }
    std::string syncError;
    if (!syncDirectoryOf(target, syncError)) {
        // The new content is in place; only its durability across a power cut
        // is in doubt, which the caller cannot mend.
        Log::write("%s", syncError.c_str());
    }
    return true;
}

bool AtomicFile::replace(const std::string& temporary, const std::string& target,
                         std::string& error) {
    if (!isReplaceable(target)) {
        fail(error, target, "is not a regular file; left untouched");
        errno = EINVAL;
        return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameErrno = errno;
        fail(error, target, systemReason("rename"));
        errno = renameErrno;  // for callers that tell a full disk apart
        return false;
    }
    return true;
}

bool AtomicFile::syncDirectoryOf(const std::string& path, std::string& error) {
    std::string directory = directoryOf(path);
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!ok) {
        error = "cannot sync the directory " + directory + ": " + std::strerror(savedErrno);
    }
    return ok;
}

}  // namespace platform
