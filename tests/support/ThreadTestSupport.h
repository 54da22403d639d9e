// Helpers of the threaded tests: a Runnable made from a lambda, and waiting
// for shared state to change (tests synchronise on state, never on time).
#pragma once

#include <functional>
#include <thread>
#include <utility>

#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/lang/Runnable.h"

namespace vx::test {

class LambdaTask : public java::lang::Object, public virtual java::lang::Runnable {
  public:
    VX_CLASS_ID("vaultrix.test.LambdaTask")
    explicit LambdaTask(std::function<void()> body) : body(std::move(body)) {}
    void run() override { body(); }
    void* castAsTypeID(int32_t id) override {
        if (id == getClassTypeID()) {
            return static_cast<LambdaTask*>(this);
        }
        if (id == Runnable::getClassTypeID()) {
            return static_cast<Runnable*>(this);
        }
        return Object::castAsTypeID(id);
    }

  private:
    std::function<void()> body;
};

inline JavaPtr<java::lang::Runnable> task(std::function<void()> body) {
    return JavaPtr<java::lang::Runnable>(new LambdaTask(std::move(body)));
}

// Yields until condition() holds.
template <class Condition>
void waitUntil(Condition condition) {
    while (!condition()) {
        std::this_thread::yield();
    }
}

}  // namespace vx::test
