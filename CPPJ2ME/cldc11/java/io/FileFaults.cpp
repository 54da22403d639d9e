#include "java/io/FileFaults.h"

#include <signal.h>

#include <atomic>
#include <cerrno>

namespace java::io {

namespace {

constexpr int32_t DISARMED = -1;

// Per kind: DISARMED, or the number of operations that still succeed.
std::atomic<int32_t> remaining[FileFaults::OP_COUNT] = {DISARMED, DISARMED, DISARMED,
                                                        DISARMED, DISARMED, DISARMED};
// Per kind: the errno value a failure leaves.
std::atomic<int> failureErrno[FileFaults::OP_COUNT] = {EIO, EIO, EIO, EIO, EIO, EIO};
// The kind of operation at which the process kills itself, or DISARMED.
std::atomic<int32_t> killOp{DISARMED};

}  // namespace

void FileFaults::arm(Op op, int32_t succeedFirst, int errorNumber) {
    failureErrno[op].store(errorNumber, std::memory_order_relaxed);
    remaining[op].store(succeedFirst < 0 ? 0 : succeedFirst, std::memory_order_relaxed);
}

void FileFaults::disarm(Op op) {
    remaining[op].store(DISARMED, std::memory_order_relaxed);
}

void FileFaults::disarmAll() {
    for (auto& slot : remaining) {
        slot.store(DISARMED, std::memory_order_relaxed);
    }
    killOp.store(DISARMED, std::memory_order_relaxed);
}

void FileFaults::killAt(Op op) {
    killOp.store(op, std::memory_order_relaxed);
}

bool FileFaults::shouldFail(Op op) {
    if (killOp.load(std::memory_order_relaxed) == op) {
        raise(SIGKILL);
    }
    int32_t left = remaining[op].load(std::memory_order_relaxed);
    if (left == DISARMED) {
        return false;
    }
    if (left == 0) {
        errno = failureErrno[op].load(std::memory_order_relaxed);
        return true;
    }
    remaining[op].store(left - 1, std::memory_order_relaxed);
    return false;
}

}  // namespace java::io
