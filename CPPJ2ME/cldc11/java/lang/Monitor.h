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

#include <cstdint>

#include "java/lang/Smart.h"

namespace java::lang {

class Monitor {
  public:
    // The calling OS thread's identity: unique, never 0 or HANDING_OVER.
    static uint32_t currentIdentity();

    // Enters the monitor, waiting for a ticket when another thread owns it.
    // False when the calling thread already owned it (re-entry, no change).
    static bool enter(Smart* smart);
    // Leaves the monitor: frees it when nobody queues, else hands it to the
    // next ticket. The caller owns it.
    static void exit(Smart* smart);
    // True when the calling thread owns the monitor.
    static bool isOwnedByCurrentThread(const Smart* smart);

    // The timeout in ms of wait(ms, ns): ms + ns / 1,000,000, clamped to the
    // int range. 0 waits for a notification; a negative timeout times out at
    // once.
    static int32_t waitTimeout(int64_t ms, int32_t ns);

    // The poll period of wait, in ms.
    static constexpr int32_t WAIT_POLL_MS = 5;
};

}  // namespace java::lang
