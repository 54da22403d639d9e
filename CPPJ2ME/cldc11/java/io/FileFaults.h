// java::io::FileFaults: the file layer's test seam. A test arms an operation
// kind (write, fsync, close, rename, directory fsync, remove) and, after a given number
// of successful operations of that kind, every further one fails as the system
// call would, with the armed errno value (EIO unless told: ENOSPC plays a full
// disk), and the file layer then reports its usual failure. A test may
// instead have the process killed at an operation, as a power cut there would.
// Disarmed, it costs two relaxed atomic loads per operation. Tests arm and
// disarm on one thread.
#pragma once

#include <cerrno>
#include <cstdint>

namespace java::io {

class FileFaults {
  public:
    enum Op { WRITE, FSYNC, CLOSE, RENAME, DIR_FSYNC, REMOVE, OP_COUNT };

    // Operations of this kind fail once `succeedFirst` more have succeeded,
    // each leaving errorNumber in errno.
    static void arm(Op op, int32_t succeedFirst = 0, int errorNumber = EIO);
    static void disarm(Op op);
    static void disarmAll();
    // The process kills itself (SIGKILL) just before its next operation of
    // this kind (a test's forked child). disarmAll cancels it.
    static void killAt(Op op);

    // Called by the file layer before each operation: true when it must fail
    // (errno then holds the armed value).
    static bool shouldFail(Op op);
};

}  // namespace java::io
