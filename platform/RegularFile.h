// Reading files that must be regular files: bundle resources, documents,
// settings, scripts and images. A directory, a device or a FIFO at the path is
// refused with "is not a regular file"; a FIFO is never waited on (it is
// opened without blocking and refused before any read). Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

class RegularFile {
  public:
    // A stdio stream for reading, or null with the reason (without the path)
    // in `reason` when given; errno tells a missing file (ENOENT) apart.
    static std::FILE* openForReading(const std::string& path, std::string* reason = nullptr);
    // The whole file; false with "PATH: reason" in error. A file larger than
    // maxBytes is refused unread.
    static bool readAll(const std::string& path, std::string& bytes, std::string& error,
                        size_t maxBytes = SIZE_MAX);
};

}  // namespace platform
