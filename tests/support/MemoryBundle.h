// Test helper: bundle files served from memory. install() makes the class
// resource lookup (and so core::RM) open files from this table
// ("/res.bin" -> bytes), counts the opens and resets RM.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/ByteArrayInputStream.h"

namespace testsupport {

// A byte array stream over a copy of bytes.
JavaPtr<java::io::ByteArrayInputStream> byteStream(const std::vector<uint8_t>& bytes);

class MemoryBundle {
  public:
    using Files = std::map<std::string, std::vector<uint8_t>>;
    // Serves files (names without the leading "/"), resets RM and the counts.
    static void install(const Files& files);
    static Files& files();
    // How often RM opened the file (name without "/").
    static int opens(const std::string& name);
};

// Big-endian byte writer for hand-made pack fixtures.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(int b) {
        v.push_back(static_cast<uint8_t>(b));
        return *this;
    }
    Bytes& s16(int x) { return u8(x >> 8).u8(x); }
    Bytes& s32(int x) { return s16(x >> 16).s16(x); }
    Bytes& le32(uint32_t x) { return u8(x).u8(x >> 8).u8(x >> 16).u8(x >> 24); }
    Bytes& raw(const std::vector<uint8_t>& more) {
        v.insert(v.end(), more.begin(), more.end());
        return *this;
    }
};

}  // namespace testsupport
