// A child process that takes a folder lock file as the program does (flock,
// exclusive, not waiting) and holds it until it is killed: another copy of
// the game, for the tests of the documents folder's lock.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace vxtest {

struct LockHolder {
    pid_t pid = -1;     // the holder, -1 when the fork failed
    bool held = false;  // it took the lock
};

// Forks the holder and waits until it says whether it took `lockFile`.
inline LockHolder forkLockHolder(const std::string& lockFile) {
    int ready[2];
    if (pipe(ready) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
        const char held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &held, 1);
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char held = 0;
    const bool told = pid > 0 && read(ready[0], &held, 1) == 1;
    close(ready[0]);
    return {pid, told && held == 'y'};
}

}  // namespace vxtest
