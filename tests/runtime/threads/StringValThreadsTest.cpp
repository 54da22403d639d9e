// Strings and the clock shared between threads: val() from several threads
// at once publishes one copy that every caller sees and that stays valid;
// racing first clock readings agree on one base.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "JavaPtr.h"
#include "java/lang/String.h"
#include "java/lang/System.h"

namespace {

using java::lang::String;
using java::lang::System;

constexpr int THREADS = 4;
constexpr int ROUNDS = 200;

TEST(StringThreads, ValFromManyThreadsGivesOneLastingCopy) {
    for (int round = 0; round < ROUNDS; ++round) {
        JavaPtr<String> shared(new String("shared text \\u00e9"));
        std::latch start(THREADS);
        std::vector<const char*> seen(THREADS);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                const char* first = shared->val();
                const char* second = shared->val();
                seen[t] = std::strcmp(first, "shared text \xe9") == 0 && first == second ? first
                                                                                         : nullptr;
            });
        }
        for (std::thread& th : threads) {
            th.join();
        }
        for (int t = 0; t < THREADS; ++t) {
            ASSERT_NE(seen[t], nullptr) << "round " << round << " thread " << t;
            ASSERT_EQ(seen[t], seen[0]) << "round " << round;
        }
        EXPECT_STREQ(seen[0], "shared text \xe9");  // still readable after the race
    }
}

// Each reading advances the source by 300 ms, so every thread sees its own
// raw time and a base taken per thread would differ from the others'.
std::atomic<int64_t> sharedNow{0};
thread_local int64_t lastRaw = 0;
int64_t advancingClock() {
    lastRaw = sharedNow.fetch_add(300);
    return lastRaw;
}

TEST(StringThreads, RacingFirstClockReadingsAgreeOnOneBase) {
    for (int round = 0; round < ROUNDS; ++round) {
        sharedNow = 5'000'000'000'000 + 7 * round;
        System::setClockHook(advancingClock);
        std::latch start(THREADS);
        std::vector<int64_t> bases(THREADS);
        std::vector<int64_t> readings(THREADS);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                readings[t] = System::currentTimeMillis();
                bases[t] = readings[t] - lastRaw;
            });
        }
        for (std::thread& th : threads) {
            th.join();
        }
        int wholeSeconds = 0;
        for (int t = 0; t < THREADS; ++t) {
            ASSERT_EQ(bases[t], bases[0]) << "round " << round;
            wholeSeconds += readings[t] % 1000 == 0 ? 1 : 0;
        }
        // The reading that fixed the base dropped its milliseconds.
        EXPECT_GE(wholeSeconds, 1) << "round " << round;
    }
    System::setClockHook(nullptr);
}

}  // namespace
