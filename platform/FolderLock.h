// platform::FolderLock: one program at a time on a folder. Holds an exclusive
// flock on the file LOCK_FILE_NAME inside the folder (made when missing, its
// contents never read) from acquire until release or destruction; the kernel
// drops it when the process ends in any way, a crash included, so a stale lock
// never blocks a later launch. The lock file is not inherited by programs
// started meanwhile. Not thread-safe: one owner.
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
    // held). False with the reason in error: busy is set when another holder
    // has it (otherwise the lock file could not be made or locked).
    bool acquire(const std::string& folder, std::string& error, bool& busy);
    void release();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace platform
