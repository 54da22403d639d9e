// Whole-file replacement that a crash or a power cut never leaves half done:
// the bytes go to a temporary beside the target ("TARGET.tmp"), which is
// written whole, fsync'd and closed (the close is checked), renamed over the
// target, and then the directory is fsync'd so the rename itself is durable.
// A reader sees the old file or the new one, never a mix.
//
// Only a regular file (or nothing) at the target is replaced: a directory, a
// FIFO, a device node or a symbolic link there is refused and left untouched;
// writeThroughLink is the one way through a link. On failure `error` holds
// "TARGET: reason" and no temporary stays behind.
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

    // The same for a symbolic link at link: the regular file it leads to (at
    // the end of its chain) is replaced by a temporary beside that file,
    // keeping its permission bits, so the link stays a link. A link to a
    // directory, a FIFO or a device is refused untouched; so is one that
    // leads nowhere. resolved gets the file it leads to ("" when none), and
    // errorNumber the errno value of a failure (0 on success).
    static bool writeThroughLink(const std::string& link, const void* data, size_t size,
                                 std::string& resolved, std::string& error, int& errorNumber);

    // The last two steps alone, for a temporary that its writer has already
    // synced and closed: renames it over target (same rule for the target).
    // On failure the temporary is left to its caller and errno tells why.
    static bool replace(const std::string& temporary, const std::string& target,
                        std::string& error);
    // Makes a rename in the directory holding path durable.
    static bool syncDirectoryOf(const std::string& path, std::string& error);

    // True when nothing is at path or a regular file is (not through a link).
    static bool isReplaceable(const std::string& path);

  private:
    static bool writeRegular(const std::string& target, const void* data, size_t size,
                             unsigned mode, std::string& error, int& errorNumber);
};

}  // namespace platform
