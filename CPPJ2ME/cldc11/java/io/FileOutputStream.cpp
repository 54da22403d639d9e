#include "java/io/FileOutputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "java/io/AppPaths.h"
#include "java/io/FileFaults.h"
#include "java/io/FileSystem.h"
#include "java/lang/String.h"

namespace java::io {

namespace {

// The file made or truncated for writing, as fopen "wb" would, but only when
// it is a regular file: the open does not wait for a FIFO's reader, and a
// FIFO, a device or a directory found there is refused untouched (EINVAL).
FILE* openRegular(const char* path, int& error) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = EINVAL;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        error = errno;
        ::close(fd);
    }
    return stream;
}

}  // namespace

FileOutputStream::~FileOutputStream() {
    flush();
}

FileOutputStream* FileOutputStream::VELMinvokeconstructor(const JavaPtr<java::lang::String>& name) {
    OutputStream::VELMinvokeconstructor();
    path = mapUnderRoot(savePathIs, name, true);
    return this;
}

void FileOutputStream::failWith(int errorNumber) {
    if (!writeError) {
        firstError = errorNumber != 0 ? errorNumber : EIO;
    }
    writeError = true;
}

bool FileOutputStream::ensureOpen() {
    if (opened) {
        return true;
    }
    // Reopening with "wb" would truncate what was written before the close.
    if (flushed || path == nullptr) {
        failWith(EBADF);
        return false;
    }
    if (FileSystem::getFileSystem()->documentsKeptUnchanged()) {
        openError = EACCES;  // as a folder that cannot be written answers
        failWith(openError);
        return false;
    }
    stream = openRegular(path->val(), openError);
    if (stream == nullptr) {
        failWith(openError);
        return false;
    }
    opened = true;
    return true;
}

void FileOutputStream::writeBytes(const void* bytes, size_t count) {
    if (!ensureOpen()) {
        return;
    }
    if (count == 0) {
        return;
    }
    if (FileFaults::shouldFail(FileFaults::WRITE) ||
        std::fwrite(bytes, 1, count, stream) != count) {
        failWith(errno);
    }
}

void FileOutputStream::write(int32_t b) {
    unsigned char byte = static_cast<unsigned char>(b);
    writeBytes(&byte, 1);
}

void FileOutputStream::write(const JavaPtr<JArray<signed char>>& b) {
    if (b == nullptr) {
        failWith(EINVAL);
        return;
    }
    write(b, 0, b->length);
}

void FileOutputStream::write(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) {
    if (b == nullptr || off < 0 || len < 0 || off > b->length - len) {
        failWith(EINVAL);
        return;
    }
    writeBytes(b->data + off, static_cast<size_t>(len));
}

void FileOutputStream::flush() {
    if (!opened) {
        return;
    }
    if (std::fflush(stream) != 0) {
        failWith(errno);
    }
    // fsync of a device or pipe answers EINVAL: nothing to make durable there.
    if (FileFaults::shouldFail(FileFaults::FSYNC) ||
        (fsync(fileno(stream)) != 0 && errno != EINVAL)) {
        failWith(errno);
    }
    // The stream is closed whatever fclose answers; a failure still counts.
    if (std::fclose(stream) != 0 || FileFaults::shouldFail(FileFaults::CLOSE)) {
        failWith(errno);
    }
    stream = nullptr;
    opened = false;
    flushed = true;
}

void FileOutputStream::close() {
    flush();
    opened = false;
}

}  // namespace java::io
