/*
 * Serves bytes from one regular file through a C stdio stream, keeping the length measured at open
 * and a running read position beside it. The constructor ends either with a stream and the opened
 * flag set, or with neither; reads, skip and reset test the stream pointer, not the flag. Whatever
 * consumes bytes adds the count really transferred to readPos, from which available is worked out.
 */
#include "java/io/FileInputStream.h"

#include <sys/stat.h>

#include <algorithm>

#include "java/io/File.h"
#include "java/lang/String.h"
#include "platform/RegularFile.h"

namespace java::io {

FileInputStream::~FileInputStream() {
    close();
}

FileInputStream* FileInputStream::VELMinvokeconstructor(const JavaPtr<File>& source) {
    InputStream::VELMinvokeconstructor();
    file = source;
    path = source == nullptr ? nullptr : source->path;
    if (path == nullptr) {
        return this;
    }
    // Only a regular file: a directory reads nothing sensible, a FIFO would
    // block.
    stream = platform::RegularFile::openForReading(path->val());
    if (stream == nullptr) {
        return this;
    }
    // The offset at the end gives the length, and the rewind puts the stream back at byte 0, where
    // readPos starts. A failed seek closes the stream, so later reads answer -1.
    if (std::fseek(stream, 0, SEEK_END) != 0) {
        close();
        return this;
    }
    long end = std::ftell(stream);
    std::rewind(stream);
    fileLength = end < 0 ? 0 : end;
    opened = true;
    return this;
}

int32_t FileInputStream::available() {
    int64_t left = fileLength - readPos;
    // The result has 32 bits, so 3,000,000,000 bytes left answer 2147483647. A file that grew
    // after the open can be read past fileLength, and the negative difference then answers 0.
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

void FileInputStream::close() {
    if (stream != nullptr) {
        std::fclose(stream);
        stream = nullptr;
    }
    opened = false;
}

int32_t FileInputStream::read() {
    if (stream == nullptr) {
        return -1;
    }
    int c = std::fgetc(stream);
    if (c == EOF) {
        return -1;
    }
    ++readPos;
    return c;
}

int32_t FileInputStream::read(const JavaPtr<JArray<signed char>>& b) {
    return b == nullptr ? -1 : read(b, 0, b->length);
}

int32_t FileInputStream::read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) {
    if (stream == nullptr || b == nullptr || off < 0 || len <= 0 || off >= b->length) {
        return -1;
    }
    // With a 10-byte array, off 6 and len 8, want is min(4, 8) = 4, so fread stays inside the
    // array. The tests above make it at least 1.
    int32_t want = std::min(b->length - off, len);
    size_t got = std::fread(b->data + off, 1, static_cast<size_t>(want), stream);
    if (got == 0) {
        return -1;
    }
    readPos += static_cast<int64_t>(got);
    return static_cast<int32_t>(got);
}

void FileInputStream::reset() {
    if (stream != nullptr) {
        std::rewind(stream);
        readPos = 0;
    }
}

int64_t FileInputStream::skip(int64_t n) {
    if (stream == nullptr || n <= 0) {
        return 0;
    }
    char chunk[1024];
    int64_t skipped = 0;
    // Bytes are read and dropped instead of sought over, because fseek can go past the end and the
    // count would then be wrong. Skipping 2500 takes chunks of 1024, 1024 and 452; a short chunk
    // means the end or an error.
    while (skipped < n) {
        size_t want = static_cast<size_t>(std::min<int64_t>(n - skipped, sizeof chunk));
        size_t got = std::fread(chunk, 1, want, stream);
        skipped += static_cast<int64_t>(got);
        if (got < want) {
            break;
        }
    }
    readPos += skipped;
    return skipped;
}

}  // namespace java::io
