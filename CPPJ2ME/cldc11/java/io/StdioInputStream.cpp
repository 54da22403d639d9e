/*
 * Reads a regular file through stdio. open hands out a stream only once the size is known;
 * available and skip work from that recorded size and the current position. A null file marks the
 * closed state, in which single-byte reads answer -1 and available and skip answer 0.
 */
#include "java/io/StdioInputStream.h"

#include <sys/stat.h>

#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/NullPointerException.h"
#include "platform/RegularFile.h"

namespace java::io {

StdioInputStream::~StdioInputStream() {
    StdioInputStream::close();
}

JavaPtr<InputStream> StdioInputStream::open(const char* path) {
    if (path == nullptr) {
        return nullptr;
    }
    // Only regular files count: a directory reads nothing, a FIFO would block.
    std::FILE* f = platform::RegularFile::openForReading(path);
    if (f == nullptr) {
        return nullptr;
    }
    struct stat info {};
    if (fstat(fileno(f), &info) != 0) {
        std::fclose(f);
        return nullptr;
    }
    int64_t size = info.st_size;
    JavaPtr<StdioInputStream> stream(new StdioInputStream());
    stream->file = f;
    stream->length = size;
    return stream;
}

int32_t StdioInputStream::available() {
    if (file == nullptr) {
        return 0;
    }
    long at = std::ftell(file);
    // With 10 bytes recorded and the position at 4, 6 are left; a failed ftell counts as nothing
    // left.
    int64_t left = at < 0 ? 0 : length - at;
    return left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : static_cast<int32_t>(left);
}

void StdioInputStream::close() {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
}

int32_t StdioInputStream::read() {
    if (file == nullptr) {
        return -1;
    }
    int c = std::fgetc(file);
    return c == EOF ? -1 : c;
}

int32_t StdioInputStream::read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) {
    if (b == nullptr) {
        throw java::lang::NullPointerException();
    }
    // Added in 64 bits so that the sum cannot wrap: 2147483647 + 1 compares as 2147483648.
    if (off < 0 || len < 0 || static_cast<int64_t>(off) + len > b->length) {
        throw java::lang::IndexOutOfBoundsException();
    }
    if (len == 0 || file == nullptr) {
        return -1;
    }
    size_t n = std::fread(b->data + off, 1, static_cast<size_t>(len), file);
    return n == 0 ? -1 : static_cast<int32_t>(n);
}

int64_t StdioInputStream::skip(int64_t n) {
    int64_t left = available();
    // Clamping keeps fseek from moving past the recorded end. A closed file makes left 0, so the
    // test below returns before fseek sees a null FILE.
    int64_t k = n < left ? n : left;
    if (k <= 0 || std::fseek(file, static_cast<long>(k), SEEK_CUR) != 0) {
        return 0;
    }
    return k;
}

}  // namespace java::io
