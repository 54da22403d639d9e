/*
 * Opens a path, checks what was opened and reads it through stdio, with readAll putting the path
 * in front of the reason openForReading gives.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::FILE* RegularFile::openForReading(const std::string& path, std::string* reason) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Building the message may change errno, so it is saved and put back for the caller.
        int saved = errno;
        if (reason != nullptr) {
            *reason = std::string("cannot be read (") + std::strerror(saved) + ")";
        }
        errno = saved;
        return nullptr;
    }
    struct stat info {};
    // The check is made on the descriptor, so the file tested is the file read even if the path is
    // replaced meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (reason != nullptr) {
            *reason = "is not a regular file";
        }
        errno = EINVAL;
        return nullptr;
    }
    // Regular files never block; reads go back to the usual mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        int saved = errno;
        ::close(fd);
        if (reason != nullptr) {
            *reason = std::string("cannot be read (") + std::strerror(saved) + ")";
        }
        errno = saved;
    }
    return file;
}

bool RegularFile::readAll(const std::string& path, std::string& bytes, std::string& error,
                          size_t maxBytes) {
    std::string reason;
    std::FILE* file = openForReading(path, &reason);
    if (file == nullptr) {
        error = path + ": " + reason;
        return false;
    }
    bytes.clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        size_t got = std::fread(buffer, 1, sizeof buffer, file);
        // The limit is tested before each chunk is added, so bytes never grows past maxBytes, but
        // on failure it may hold earlier chunks.
        if (got > 0 && bytes.size() + got > maxBytes) {
            error = path + ": larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
            break;
        }
        bytes.append(buffer, got);
        // A short count means end or error. A file of exactly 65536 bytes takes a second pass,
        // which gets 0.
        if (got < sizeof buffer) {
            if (std::ferror(file)) {
                error = path + ": cannot be read (" + std::strerror(errno) + ")";
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace platform
