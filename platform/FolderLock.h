// platform::FolderLock: one program at a time on a folder, or on one file of
// saves elsewhere. Holds an exclusive flock on a lock file (its contents never
// read) from acquire until release or destruction: for a folder,
// LOCK_FILE_NAME inside it; for a file, ".NAME.vaultrix.lock" beside it (the
// file itself is replaced by every save, so a lock on it would not outlive the
// first one). The kernel drops the lock when the process ends in any way, a
// crash included, so a stale lock never blocks a later launch. The lock file
// is not inherited by programs started meanwhile.
//
// The saves a lock file guards belong to the account that owns it. Lock files
// are made readable by everyone (0644 whatever the umask; they hold nothing),
// so another account can take one too, read-only: one copy at a time across
// accounts. An acquire through another account's lock file (root's
// privilege does not make it its own), or one this account cannot write,
// never fails by itself: the holder is told to change nothing under it
// (readOnlyReason). One exception: the owner of the folder the lock file lies
// in takes over another account's lock file that no running copy holds (an
// administrator played in the owner's folder, say), by renaming a locked one
// of its own over it; a copy of the other account that opened the old one
// meanwhile finds it held, so one of them is refused. Every acquire checks
// that the lock file it locked is still the one at its name. Not
// thread-safe: one owner.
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
    // held), or when its lock file is another account's or cannot be opened
    // for writing (then held through a read-only open when it can be read;
    // readOnly, unless the file system is read-only and refuses every change
    // by itself). False with the reason in error: busy is set when another
    // holder has it (otherwise the lock file could not be made or locked).
    // Without willChange (the holder will save nothing there) no lock file
    // is made, nothing is taken over and an existing lock file is only held
    // against other copies, read-only.
    bool acquire(const std::string& folder, std::string& error, bool& busy, bool willChange = true);
    // The same for one file: its lock file beside it (lockFileFor) is held.
    bool acquireFile(const std::string& file, std::string& error, bool& busy,
                     bool willChange = true);
    void release();
    bool held() const { return fd_ >= 0; }
    // After an acquire that answered true: the holder must change nothing
    // under the lock, which is not its own. readOnlyReason says why: "its
    // lock file PATH belongs to another account (uid 0)".
    bool readOnly() const { return !readOnlyReason_.empty(); }
    const std::string& readOnlyReason() const { return readOnlyReason_; }
    // After an acquire that answered true: "" or, when another account's lock
    // file was taken over, what was done ("the lock file PATH, left by another
    // account (uid 0), is taken over: FOLDER is this account's folder").
    const std::string& takeOverNote() const { return takeOverNote_; }

    // The lock file that stands for a file: ".NAME.vaultrix.lock" beside it.
    static std::string lockFileFor(const std::string& file);

  private:
    // Locks lockFile for holder (a folder or a file, named in error).
    bool acquireLockFile(const std::string& lockFile, const std::string& holder, std::string& error,
                         bool& busy, bool willChange);
    // The same, once: false with retry set when the lock file locked was
    // replaced or removed meanwhile.
    bool tryLockFile(const std::string& lockFile, const std::string& holder, std::string& error,
                     bool& busy, bool willChange, bool& retry);
    // Holds an existing lock file without making or writing one.
    bool holdExisting(const std::string& lockFile, const std::string& holder, std::string& error,
                      bool& busy);
    // Puts a locked lock file of this account's in place of another's (held
    // through oldFd when it could be opened, -1 when not; the caller checked
    // that no copy holds it then). False when it cannot be done.
    bool takeOver(const std::string& lockFile, int oldFd);

    int fd_ = -1;
    // The lock file taken over, still locked: a copy that opened it before
    // the rename finds it held for this holder's whole run.
    int replacedFd_ = -1;
    std::string readOnlyReason_;
    std::string takeOverNote_;
};

}  // namespace platform
