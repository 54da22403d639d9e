// java::io::StdioInputStream: reads one file through stdio, the stand-in
// that Class::getResourceAsStream uses for bundle files until the file layer
// installs its own opener. Owns the FILE and closes it on close() or
// destruction. The block read answers -1 when it transfers nothing.
// No lock: one thread at a time.
#pragma once

#include <cstdio>

#include "JavaPtr.h"
#include "java/io/InputStream.h"

namespace java::io {

class StdioInputStream : public InputStream {
  public:
    StdioInputStream() noexcept = default;
    ~StdioInputStream() override;

    VX_CLASS(StdioInputStream, InputStream, "java.io.StdioInputStream")

    // Opens path for reading; null when the file does not open.
    static JavaPtr<InputStream> open(const char* path);

    // Bytes between the position and the end of the file.
    int32_t available() override;
    void close() override;
    int32_t read() override;
    // Up to len bytes; -1 when len is 0 or the file is at its end.
    int32_t read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override;
    int64_t skip(int64_t n) override;

    std::FILE* file = nullptr;
    int64_t length = 0;  // bytes in the file when opened
};

}  // namespace java::io
