// A byte stream over fuzz input, for the framework's fuzz targets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "JArray.h"
#include "java/io/InputStream.h"

namespace fuzzsupport {

// Serves its own copy of the input through single and block reads, which advance one shared
// position and can therefore be mixed.
class MemoryStream : public java::io::InputStream {
  public:
    MemoryStream(const uint8_t* data, size_t size) : bytes(data, data + size) {}
    // Bytes are unsigned, so 0xFF reads as 255, distinct from -1 at the end.
    int32_t read() override { return pos < bytes.size() ? bytes[pos++] : -1; }
    int32_t read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override {
        if (pos >= bytes.size() || len <= 0) {
            return -1;
        }
        // With 3 bytes left and len 8, this copies 3; the next call returns -1.
        size_t n = std::min(bytes.size() - pos, static_cast<size_t>(len));
        std::memcpy(b->data + off, bytes.data() + pos, n);
        pos += n;
        return static_cast<int32_t>(n);
    }
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

}  // namespace fuzzsupport
