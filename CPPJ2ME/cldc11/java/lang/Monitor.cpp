// The monitor of every object (Smart::startSync and the protocol in Monitor.h)
// and the wait / notify operations of Object.
#include "java/lang/Monitor.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <new>

#include "LockObject.h"
#include "java/lang/IllegalMonitorStateException.h"
#include "java/lang/Object.h"
#include "java/lang/ThreadImp.h"

namespace java::lang {

namespace {

constexpr uint64_t TICKET_MASK = 0xffffu;

// The next identity to hand out; constant-initialised, never destroyed.
std::atomic<uint32_t> nextIdentity{1};

constexpr uint32_t ownerOf(uint64_t word) {
    return static_cast<uint32_t>(word >> 32);
}
constexpr uint16_t nowServingOf(uint64_t word) {
    return static_cast<uint16_t>(word >> 16);
}
constexpr uint16_t nextTicketOf(uint64_t word) {
    return static_cast<uint16_t>(word);
}
constexpr uint64_t pack(uint32_t owner, uint16_t nowServing, uint16_t nextTicket) {
    return uint64_t{owner} << 32 | uint64_t{nowServing} << 16 | nextTicket;
}

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until ticket is served, then writes the caller in as owner. Only the
// holder of the served ticket may replace HANDING_OVER; other threads change
// nothing but nextTicket meanwhile. The yield lets a cooperative owner on the
// same OS thread run on and leave.
void awaitTurn(Smart* smart, uint16_t ticket, uint32_t me) {
    constexpr int SPINS_BEFORE_YIELD = 64;
    uint64_t word = smart->monitorWord.load(std::memory_order_acquire);
    for (int spins = 0; nowServingOf(word) != ticket; ++spins) {
        if (spins < SPINS_BEFORE_YIELD) {
            cpuRelax();
        } else {
            ThreadImp::yield();
        }
        word = smart->monitorWord.load(std::memory_order_acquire);
    }
    while (!smart->monitorWord.compare_exchange_weak(
        word, pack(me, nowServingOf(word), nextTicketOf(word)), std::memory_order_acquire,
        std::memory_order_relaxed)) {
    }
}

// Takes the monitor for me, or draws a ticket and waits for it. False when me
// already owns it.
bool acquireFor(Smart* smart, uint32_t me) {
    uint64_t word = smart->monitorWord.load(std::memory_order_relaxed);
    for (;;) {
        if (word == 0) {
            if (smart->monitorWord.compare_exchange_weak(
                    word, pack(me, 0, 0), std::memory_order_acquire, std::memory_order_relaxed)) {
                return true;
            }
            continue;
        }
        if (ownerOf(word) == me) {
            return false;
        }
        // Owned by another thread or being handed over: draw the next ticket
        // (wrapping within its 16 bits).
        uint64_t drawn = (word & ~TICKET_MASK) | ((word + 1) & TICKET_MASK);
        if (smart->monitorWord.compare_exchange_weak(word, drawn, std::memory_order_relaxed,
                                                     std::memory_order_relaxed)) {
            awaitTurn(smart, nextTicketOf(drawn), me);
            return true;
        }
    }
}

}  // namespace

uint32_t Monitor::newIdentity() {
    uint32_t id;
    do {
        id = nextIdentity.fetch_add(1, std::memory_order_relaxed);
    } while (id == 0 || id == Smart::HANDING_OVER);
    return id;
}

uint32_t Monitor::assignIdentity() {
    identity = newIdentity();
    return identity;
}

bool Monitor::enterTaken(Smart* smart, uint32_t me) {
    return acquireFor(smart, me);
}

void Monitor::exitQueued(Smart* smart) {
    uint64_t word = smart->monitorWord.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        uint16_t serving = nowServingOf(word);
        uint16_t drawn = nextTicketOf(word);
        // Nobody queues: free. Otherwise admit the next ticket.
        next = serving == drawn
                   ? 0
                   : pack(Smart::HANDING_OVER, static_cast<uint16_t>(serving + 1), drawn);
    } while (!smart->monitorWord.compare_exchange_weak(word, next, std::memory_order_release,
                                                       std::memory_order_relaxed));
}

bool Monitor::isOwnedByCurrentThread(const Smart* smart) {
    return ownerOf(smart->monitorWord.load(std::memory_order_relaxed)) == currentIdentity();
}

int32_t Monitor::waitTimeout(int64_t ms, int32_t ns) {
    constexpr int64_t LIMIT = std::numeric_limits<int32_t>::max();
    int64_t total = std::clamp<int64_t>(ms, -LIMIT - 1, LIMIT) + ns / 1000000;
    return static_cast<int32_t>(std::clamp<int64_t>(total, -LIMIT - 1, LIMIT));
}

}  // namespace java::lang

LockObject* java::lang::Smart::startSync() {
    if (!Monitor::enter(this)) {
        return nullptr;
    }
    try {
        auto* guard = new LockObject();
        guard->lock = JavaPtr<Smart>(this);
        return guard;
    } catch (...) {
        Monitor::exit(this);
        throw;
    }
}

namespace java::lang {

namespace {

// Takes one notification when one is pending; never drives the count below 0.
bool takeNotification(std::atomic<int32_t>& notifyCount) {
    int32_t pending = notifyCount.load(std::memory_order_acquire);
    while (pending > 0) {
        if (notifyCount.compare_exchange_weak(pending, pending - 1, std::memory_order_acq_rel)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Object::wait(int64_t ms, int32_t ns) {
    Smart* smart = this;
    uint32_t me = Monitor::currentIdentity();
    if (ownerOf(smart->monitorWord.load(std::memory_order_relaxed)) != me) {
        throw IllegalMonitorStateException();
    }
    // Re-entry is not counted: leaving once leaves every level.
    Monitor::exit(smart);
    waitCount.fetch_add(1, std::memory_order_acq_rel);
    const auto poll = std::chrono::milliseconds(Monitor::WAIT_POLL_MS);
    int32_t timeout = Monitor::waitTimeout(ms, ns);
    if (timeout == 0) {
        while (!takeNotification(notifyCount)) {
            ThreadImp::sleepUntil(ThreadImp::Clock::now() + poll);
        }
    } else {
        const auto deadline = ThreadImp::Clock::now() + std::chrono::milliseconds(timeout);
        for (;;) {
            const auto now = ThreadImp::Clock::now();
            if (deadline > now) {
                ThreadImp::sleepUntil(std::min(deadline, now + poll));
            }
            if (now >= deadline) {
                takeNotification(notifyCount);  // timed out; a pending one is consumed
                break;
            }
            if (takeNotification(notifyCount)) {
                break;
            }
        }
    }
    waitCount.fetch_sub(1, std::memory_order_acq_rel);
    acquireFor(smart, me);
}

void Object::notify() {
    if (!Monitor::isOwnedByCurrentThread(this)) {
        throw IllegalMonitorStateException();
    }
    if (waitCount.load(std::memory_order_acquire) > 0) {
        notifyCount.fetch_add(1, std::memory_order_acq_rel);
    }
}

void Object::notifyAll() {
    if (!Monitor::isOwnedByCurrentThread(this)) {
        throw IllegalMonitorStateException();
    }
    notifyCount.store(waitCount.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace java::lang
