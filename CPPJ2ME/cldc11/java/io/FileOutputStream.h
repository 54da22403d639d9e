// java::io::FileOutputStream: writes one documents file (a name starting with
// '/' and any other both land in savePathIs; no ".png" rule). The file is made
// (or truncated) by the first write; flush and close both close it, after
// fflush and fsync, so bytes are on disk once close returns. It never throws:
// every failure (open, short write, fflush, fsync, fclose, a bad array range,
// a write after close) sets the write-error flag, which the writer checks once
// it has closed the stream. Only a regular file (or nothing) at the path is
// written: a FIFO, a device or a directory there is a write error, and opening
// never waits on a FIFO. While the file system keeps the documents unchanged,
// opening fails with EACCES. One thread uses a stream at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/OutputStream.h"

namespace java::lang {
class String;
}

namespace java::io {

class FileOutputStream : public OutputStream {
  public:
    VX_CLASS(FileOutputStream, OutputStream, "java.io.FileOutputStream")
    FileOutputStream() noexcept = default;
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;
    ~FileOutputStream() override;

    FileOutputStream* VELMinvokeconstructor(const JavaPtr<java::lang::String>& name);

    void close() override;
    // Closes the file (fflush, fsync, fclose); later writes are errors.
    void flush() override;
    void write(const JavaPtr<JArray<signed char>>& b) override;
    void write(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override;
    void write(int32_t b) override;

    bool writeErrorOccurred() const { return writeError; }
    // Why the file could not be opened (an errno value; EINVAL for a path that
    // is not a regular file), 0 when it opened or was not tried.
    int openErrorNumber() const { return openError; }
    // Why the first failure happened (an errno value: ENOSPC for a full disk),
    // 0 while none did.
    int writeErrorNumber() const { return firstError; }

    JavaPtr<java::lang::String> path;
    bool opened = false;
    bool flushed = false;
    bool writeError = false;
    FILE* stream = nullptr;
    int openError = 0;
    int firstError = 0;

  private:
    // Sets the write-error flag, keeping the errno value of the first failure.
    void failWith(int errorNumber);
    // Opens on the first write; false (and the error flag set) when it cannot.
    bool ensureOpen();
    void writeBytes(const void* bytes, size_t count);
};

}  // namespace java::io
