// java::io::FileInputStream: sequential reads of one mapped file (a bundle
// resource or a save) over C stdio. It never throws: a file that does not open
// leaves the opened flag false and every read answers -1; bad offsets or
// lengths answer -1 too. One thread uses a stream at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/InputStream.h"

namespace java::lang {
class String;
}

namespace java::io {

class File;

class FileInputStream : public InputStream {
  public:
    VX_CLASS(FileInputStream, InputStream, "java.io.FileInputStream")
    FileInputStream() noexcept = default;
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;
    ~FileInputStream() override;

    FileInputStream* VELMinvokeconstructor(const JavaPtr<File>& file);

    // Length minus read position (0 for a stream that did not open).
    int32_t available() override;
    void close() override;
    // The next byte as 0 to 255, or -1 at the end.
    int32_t read() override;
    int32_t read(const JavaPtr<JArray<signed char>>& b) override;
    // Up to min(b.length - off, len) bytes into b from off; the count, or -1
    // when nothing was read (also for len 0, a null array or a bad offset).
    int32_t read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override;
    // Back to the first byte.
    void reset() override;
    // Reads and drops up to n bytes; the number dropped.
    int64_t skip(int64_t n) override;

    // Offset of the next byte to read.
    int64_t getReadPos() const { return readPos; }

    bool opened = false;
    int64_t fileLength = 0;
    JavaPtr<File> file;
    JavaPtr<java::lang::String> path;
    int64_t readPos = 0;
    FILE* stream = nullptr;
};

}  // namespace java::io
