// Whole-file replacement that a crash or a power cut never leaves half done:
// the bytes go to a temporary of our own beside the target, which is written
// whole, fsync'd and closed (the close is checked), renamed over the target,
// and then the directory is fsync'd so the rename itself is durable. A reader
// sees the old file or the new one, never a mix.
//
// The temporary is made new (O_EXCL) under a name no other save uses at the
// same time, in this process or another copy of the program:
// ".NAME.vaultrix-PID-N.tmp" beside NAME. Nothing else beside the target is
// removed, opened or followed: whatever is there (a file, a FIFO, a link or a
// directory, even one named like a temporary) stays as it was and is only
// stepped around. Only a regular file (or nothing) at the target is replaced:
// a directory, a FIFO, a device node or a symbolic link there is refused and
// left untouched. A file replaced keeps its exact permission bits (0777, not
// less the umask) and, where this account may give it, its group: a save a
// group shares stays shared. On failure `error` holds "TARGET: reason" and no
// temporary stays behind. Thread-safe; two writers of one target never meet
// in a temporary, and the last rename wins.
//
// Whether a file is this account's to replace at all is the caller's to ask
// (mayReplace): a rename needs only the folder's write permission, which a
// shared folder gives to everyone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class AtomicFile {
  public:
    // Writes size bytes at data as the whole new content of target: a new
    // file gets the permission bits mode (less the umask), a replaced one
    // keeps its own.
    static bool write(const std::string& target, const void* data, size_t size, std::string& error,
                      unsigned mode = 0644);
    static bool write(const std::string& target, const std::string& bytes, std::string& error,
                      unsigned mode = 0644) {
        return write(target, bytes.data(), bytes.size(), error, mode);
    }

    // The regular file a symbolic link leads to, at the end of its chain, in
    // resolved (absolute), with its permission bits in mode. A link that
    // leads nowhere, or to a directory, a FIFO or a device, is refused:
    // resolved is then "" or the file found, error "PATH: why" and
    // errorNumber the errno value.
    static bool resolveLink(const std::string& link, std::string& resolved, unsigned& mode,
                            std::string& error, int& errorNumber);

    // The first step alone: a new temporary of our own beside target holding
    // the bytes whole, synced and closed; its path in temporary. On failure
    // nothing is left, error is "TARGET: reason" and errorNumber the errno
    // value.
    static bool writeTemporary(const std::string& target, const void* data, size_t size,
                               unsigned mode, std::string& temporary, std::string& error,
                               int& errorNumber);
    // The last two steps alone, for a temporary that its writer has already
    // synced and closed: gives it the permission bits (and group) of the
    // file at target, if any, and renames it over target (same rule for the
    // target). On failure the temporary is left to its caller and errno
    // tells why.
    static bool replace(const std::string& temporary, const std::string& target,
                        std::string& error);
    // Makes a rename in the directory holding path durable.
    static bool syncDirectoryOf(const std::string& path, std::string& error);

    // True when nothing is at path or a regular file is (not through a link).
    static bool isReplaceable(const std::string& path);

    // Whether this account may replace or remove what is at path (no link
    // followed): nothing is there, or its permission bits let this account
    // write it (root's privilege does not count: another account's file is
    // not root's to take over), or it lies in a folder this account owns.
    // Otherwise false, with why: "PATH is another account's file (uid U,
    // mode 0644), which this account may not write". A read-only file system
    // answers true: the change itself then fails and says so.
    static bool mayReplace(const std::string& path, std::string& why);
    // Whether the folder holding path is this account's own.
    static bool isInOwnFolder(const std::string& path);
    // Whether this account may make a file or folder at path: the nearest
    // folder that is there on its way is this account's, or its permission
    // bits let this account write it (root's privilege again not counting:
    // what root made in a user's folder, its owner could neither change nor
    // replace). Otherwise false, with why: "DIR is another account's folder
    // (uid U)".
    static bool mayCreateIn(const std::string& path, std::string& why);

    // Whether entryName (a name in target's folder) is exactly the name of a
    // temporary this class makes for target.
    static bool isTemporaryNameFor(const std::string& target, const std::string& entryName);
    // The paths of the temporaries of ours beside target, in name order:
    // regular files of this user named exactly as ours are, what a writer
    // killed before its rename leaves. Nothing else is counted. Whether a
    // writer is still at work on one is for the caller to know.
    static std::vector<std::string> temporariesBeside(const std::string& target);
    // Whether the process whose id a temporary's name holds has ended, so the
    // temporary is what a killed writer left (a running writer's, or one
    // whose id now names another process, is never taken for one).
    static bool writerHasEnded(const std::string& temporary);

  private:
    static std::string temporaryName(const std::string& target, unsigned number);
};

}  // namespace platform
