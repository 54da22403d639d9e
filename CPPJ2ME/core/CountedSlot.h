// CountedSlot<T>: one counted reference held outside any JavaPtr, for a
// static that several threads read while one replaces it (the MIDlet the
// runtime's proxy holds). hold takes a count on the new referent and gives
// back the old one's; get answers a counted reference, safe against a hold
// on another thread (a mutex makes the read and its count one step).
// The slot never gives back its count when it is destroyed: its owner empties
// it (hold(nullptr)), so that process exit never runs a referent's destructor
// among the statics. Never copied or moved.
#pragma once

#include <mutex>
#include <utility>

#include "JavaPtr.h"

template <class T>
class CountedSlot {
  public:
    CountedSlot() noexcept : held_() {}
    CountedSlot(const CountedSlot&) = delete;
    CountedSlot& operator=(const CountedSlot&) = delete;
    ~CountedSlot() {}  // held_ is deliberately left alone: see above

    void hold(JavaPtr<T> next) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            std::swap(held_, next);
        }
        // next, now the old referent, is given back here, outside the lock:
        // its destructor may call get.
    }

    JavaPtr<T> get() const {
        std::lock_guard<std::mutex> guard(lock_);
        return held_;
    }

  private:
    mutable std::mutex lock_;
    union {
        JavaPtr<T> held_;
    };
};
