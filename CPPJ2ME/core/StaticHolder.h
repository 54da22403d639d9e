// StaticHolder<S>: where a class keeps its statics. The holder is a plain
// pointer (constant-initialised, no exit-time destructor) to an S made by the
// class's _staticInit / _globalStaticCreate function and never destroyed, so no
// static is torn down at exit while threads still use it.
#pragma once

#include <atomic>

template <class S>
class StaticHolder {
  public:
    constexpr StaticHolder() = default;
    StaticHolder(const StaticHolder&) = delete;
    StaticHolder& operator=(const StaticHolder&) = delete;

    // Makes the statics once; later calls keep the existing ones.
    S& create() {
        S* current = statics_.load(std::memory_order_acquire);
        if (current == nullptr) {
            S* made = new S();
            if (statics_.compare_exchange_strong(current, made, std::memory_order_acq_rel)) {
                return *made;
            }
            delete made;
        }
        return *current;
    }
    bool exists() const { return statics_.load(std::memory_order_acquire) != nullptr; }
    // The statics; create() must have run.
    S& get() const { return *statics_.load(std::memory_order_acquire); }
    S* operator->() const { return &get(); }

  private:
    std::atomic<S*> statics_{nullptr};
};
