// Whole-file replacement that a crash or a power cut never leaves half done:
// the bytes go to a temporary beside the target ("TARGET.tmp"), which is
// written whole, fsync'd and closed (the close is checked), renamed over the
// target, and then the directory is fsync'd so the rename itself is durable.
// A reader sees the old file or the new one, never a mix.
//
// Only a regular file (or nothing) at the target is replaced: a directory, a
// FIFO, a device node or a symbolic link there is refused and left untouched.
// On failure `error` holds "TARGET: reason" and no temporary stays behind.
// Thread-safe (no shared state); two writers of one target must not overlap.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class AtomicFile {
  public:
    // Writes size bytes at data as the whole new content of target, a new
    // file with the permission bits mode (less the umask).
    static bool write(const std::string& target, const void* data, size_t size, std::string& error,
                      unsigned mode = 0644);
    static bool write(const std::string& target, const std::string& bytes, std::string& error,
                      unsigned mode = 0644) {
        return write(target, bytes.data(), bytes.size(), error, mode);
    }

    // The last two steps alone, for a temporary that its writer has already
    // synced and closed: renames it over target (same rule for the target).
    // On failure the temporary is left to its caller.
    static bool replace(const std::string& temporary, const std::string& target,
                        std::string& error);
    // Makes a rename in the directory holding path durable.
    static bool syncDirectoryOf(const std::string& path, std::string& error);

    // True when nothing is at path or a regular file is (not through a link).
    static bool isReplaceable(const std::string& path);
};

}  // namespace platform
