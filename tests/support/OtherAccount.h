// "Another account" for the tests of saves shared between accounts. Run as
// root (which every permission lets through), a forked child drops to the
// unprivileged uid and gid 65534 (nobody) before it acts; run as any other
// user, the child stays that user, and the test makes the files it must not
// write unwritable instead (isRoot tells which). Children end with _exit, so
// no exit-time work (a leak check, buffered output) runs twice.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "LockHolder.h"
#include "platform/FolderLock.h"

namespace vxtest {

constexpr uid_t OTHER_ACCOUNT = 65534;

inline bool isRoot() {
    return ::geteuid() == 0;
}

// In a forked child: becomes the other account (nothing to do unless root).
inline bool becomeOtherAccount() {
    return !isRoot() || (::setgroups(0, nullptr) == 0 && ::setgid(OTHER_ACCOUNT) == 0 &&
                         ::setuid(OTHER_ACCOUNT) == 0);
}

// The exit status of a child that could not become the other account or run
// what it was given (the test skips then: this machine cannot play it).
constexpr int CANNOT_ACT = 125;

// Runs argv (argv[0] the program's path) as the other account, its standard
// output and error written to the files out and err (made by this account,
// so the other needs no folder of its own for them). The exit status, -1
// when it did not exit, CANNOT_ACT when it could not be started.
inline int runAsOtherAccount(const std::vector<std::string>& argv, const std::string& out,
                             const std::string& err) {
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outFd < 0 || errFd < 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        if (::dup2(outFd, STDOUT_FILENO) < 0 || ::dup2(errFd, STDERR_FILENO) < 0 ||
            !becomeOtherAccount() || ::access(args[0], X_OK) != 0) {
            ::_exit(CANNOT_ACT);
        }
        ::execv(args[0], args.data());
        ::_exit(CANNOT_ACT);
    }
    ::close(outFd);
    ::close(errFd);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child that, as the other account, takes the folder's lock as the program
// does (platform::FolderLock) and holds it until it is killed: a copy of the
// game that account runs. held is true when the lock file is held.
inline LockHolder forkFolderHolderAsOtherAccount(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        platform::FolderLock lock;
        std::string error;
        bool busy = false;
        const char held =
            becomeOtherAccount() && lock.acquire(folder, error, busy) && lock.held() ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    char held = 0;
    const bool told = pid > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    return {pid, told && held == 'y'};
}

}  // namespace vxtest
