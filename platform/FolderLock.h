// platform::FolderLock: one program at a time on a folder, or on one file of
// saves elsewhere. Holds an exclusive flock on a lock file (made when missing,
// its contents never read) from acquire until release or destruction: for a
// folder, LOCK_FILE_NAME inside it; for a file, ".NAME.vaultrix.lock" beside
// it (the file itself is replaced by every save, so a lock on it would not
// outlive the first one). The kernel drops the lock when the process ends in
// any way, a crash included, so a stale lock never blocks a later launch. The
// lock file is not inherited by programs started meanwhile. Lock files are
// made readable by everyone (0644 less the umask; they hold nothing), so a lock
// file another account made, which this one cannot open for writing, is still
// taken through a read-only open: one copy at a time across accounts too. Such
// a lock, even one that cannot be read at all, never fails an acquire by
// itself: the holder is told to change nothing under it (readOnlyReason), as
// the files there are not its own. Not thread-safe: one owner.
#pragma once

#include <string>

namespace platform {

class FolderLock {
  public:
    static constexpr const char* LOCK_FILE_NAME = ".vaultrix.lock";

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // True when the folder is now held by this object, or when it cannot be
    // written and holds no lock file (no copy can save there: nothing is
    // held), or when its lock file cannot be opened for writing (then held
    // through a read-only open when it can be read; readOnly, unless the file
    // system is read-only and refuses every change by itself). False with
    // the reason in error: busy is set when another holder has it (otherwise
    // the lock file could not be made or locked).
    bool acquire(const std::string& folder, std::string& error, bool& busy);
    // The same for one file: its lock file beside it (lockFileFor) is held.
    bool acquireFile(const std::string& file, std::string& error, bool& busy);
    void release();
    bool held() const { return fd_ >= 0; }
    // After an acquire that answered true: the holder must change nothing
    // under the lock, whose file it cannot open for writing (another
    // account's, say). readOnlyReason says why: "its lock file PATH belongs to
    // another account (Permission denied)".
    bool readOnly() const { return !readOnlyReason_.empty(); }
    const std::string& readOnlyReason() const { return readOnlyReason_; }

    // The lock file that stands for a file: ".NAME.vaultrix.lock" beside it.
    static std::string lockFileFor(const std::string& file);

  private:
    // Locks lockFile for holder (a folder or a file, named in error).
    bool acquireLockFile(const std::string& lockFile, const std::string& holder, std::string& error,
                         bool& busy);

    int fd_ = -1;
    std::string readOnlyReason_;
};

}  // namespace platform
