// java::lang::Monitor: the protocol of the monitor in every object's Smart part
// (the packed monitorWord). A re-entrant ticket lock: a thread that finds the
// monitor taken draws a ticket and is admitted in ticket order. Each step that
// reads and changes the word (take or draw, leave or hand over) is one atomic
// compare-and-swap, so no entrant can draw a ticket that a leaving owner has
// already forgotten.
//
// Owners are told apart by a per-OS-thread identity, not by
// Thread::currentThread(): the UI, service and audio threads, and callers
// before the first Thread exists, exclude each other like any other thread.
// Any thread may call these.
#pragma once

#include <atomic>
#include <cstdint>

#include "java/lang/Smart.h"

namespace java::lang {

class Monitor {
  public:
    // The calling OS thread's identity: unique, never 0 or HANDING_OVER.
    static uint32_t currentIdentity() {
        uint32_t id = identity;
        return id != 0 ? id : assignIdentity();
    }

    // A fresh identity, for a cooperative thread (several share one OS thread).
    static uint32_t newIdentity();
    // Makes id the calling OS thread's identity from now on and returns the
    // one it had (0 when none was assigned yet); the cooperative scheduler
    // switches identities with its threads.
    static uint32_t exchangeIdentity(uint32_t id) {
        uint32_t previous = identity;
        identity = id;
        return previous;
    }

    // Enters the monitor, waiting for a ticket when another thread owns it.
    // False when the calling thread already owned it (re-entry, no change).
    // Taking a free monitor is inline: one load and one compare-and-swap.
    static bool enter(Smart* smart) {
        uint32_t me = currentIdentity();
        uint64_t word = smart->monitorWord.load(std::memory_order_relaxed);
        if (word == 0 &&
            smart->monitorWord.compare_exchange_strong(
                word, uint64_t{me} << 32, std::memory_order_acquire, std::memory_order_relaxed)) {
            return true;
        }
        return enterTaken(smart, me);
    }
    // Leaves the monitor: frees it when nobody queues, else hands it to the
    // next ticket. The caller owns it. Freeing is inline: one load and one
    // compare-and-swap.
    static void exit(Smart* smart) {
        uint64_t word = smart->monitorWord.load(std::memory_order_relaxed);
        bool nobodyQueues = static_cast<uint16_t>(word >> 16) == static_cast<uint16_t>(word);
        if (nobodyQueues && smart->monitorWord.compare_exchange_strong(
                                word, 0, std::memory_order_release, std::memory_order_relaxed)) {
            return;
        }
        exitQueued(smart);
    }
    // True when the calling thread owns the monitor.
    static bool isOwnedByCurrentThread(const Smart* smart);

    // The timeout in ms of wait(ms, ns): ms + ns / 1,000,000, clamped to the
    // int range. 0 waits for a notification; a negative timeout times out at
    // once.
    static int32_t waitTimeout(int64_t ms, int32_t ns);

    // The poll period of wait, in ms.
    static constexpr int32_t WAIT_POLL_MS = 5;

  private:
    // Gives the calling thread its identity on its first monitor operation.
    static uint32_t assignIdentity();
    // enter when the monitor was not free at the first look.
    static bool enterTaken(Smart* smart, uint32_t me);
    // exit when the first attempt to free the monitor did not succeed.
    static void exitQueued(Smart* smart);

    // The calling thread's identity; 0 until it is assigned.
    static inline thread_local uint32_t identity = 0;
};

}  // namespace java::lang
