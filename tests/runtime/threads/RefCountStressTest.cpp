// Counted references copied and dropped on many threads at once: the object
// dies exactly once, after the last reference is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace {

// Shared by both tests, so each sets it back to 0 before it makes its first object.
std::atomic<int> destroyed{0};

class Counted : public java::lang::Object {
  public:
    VX_CLASS(Counted, Object, "vaultrix.test.Counted")
    ~Counted() override { destroyed.fetch_add(1); }
};

TEST(RefCountStress, AcquireAndReleaseAcrossThreads) {
    destroyed = 0;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    for (int object = 0; object < 20; ++object) {
        JavaPtr<Counted> shared(new Counted());
        std::latch ready(kThreads);  // all start together, none spins
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Each thread captures a reference of its own by value; mutable lets the lambda drop
            // it at the end.
            threads.emplace_back([copy = shared, &ready]() mutable {
                ready.arrive_and_wait();
                for (int i = 0; i < kRounds; ++i) {
                    JavaPtr<Counted> a = copy;
                    // Goes up to the base type and back down again, so converting copies are
                    // counted too; a is dropped while b and c still hold the object.
                    JavaPtr<java::lang::Object> b = a;
                    JavaPtr<Counted> c = b;
                    a = nullptr;
                }
                copy = nullptr;
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(shared->getRefCount(), 1);
        // Equals the loop index because the earlier objects died at the end of their turns: in
        // turn 3, objects 0 to 2 are gone and the present one lives.
        EXPECT_EQ(destroyed.load(), object);
    }
    EXPECT_EQ(destroyed.load(), 20);
}

TEST(RefCountStress, LastReleaseOnAnyThreadDestroysOnce) {
    destroyed = 0;
    for (int round = 0; round < 200; ++round) {
        JavaPtr<Counted> object(new Counted());
        std::vector<JavaPtr<Counted>> copies(4, object);
        object = nullptr;
        std::vector<std::thread> threads;
        for (auto& copy : copies) {
            // Captured by reference, so the thread clears the vector's own element. The four
            // elements are the last references, and whichever thread comes last must destroy the
            // object, once.
            threads.emplace_back([&copy] { copy = nullptr; });
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }
    EXPECT_EQ(destroyed.load(), 200);
}

}  // namespace
