#include "java/lang/System.h"

#include <sys/time.h>

#include <atomic>
#include <cstdio>

#include "StaticHolder.h"
#include "java/io/PrintStream.h"
#include "java/lang/Runtime.h"

namespace java::lang {

namespace {

struct SystemStatics {
    // err first, then out, as the start-up order has it.
    JavaPtr<java::io::PrintStream> err{new java::io::PrintStream()};
    JavaPtr<java::io::PrintStream> out{new java::io::PrintStream()};
};

StaticHolder<SystemStatics> statics;

// Constant-initialised atomics: no static constructor, nothing torn down.
std::atomic<System::ClockHook> clockHook{nullptr};
// A base is a whole second minus a reading, so -1 is a real base (a first
// reading 1 ms past a second): the mark for "no base yet" must lie outside
// every possible base.
constexpr int64_t NO_BASE = INT64_MIN;
std::atomic<int64_t> baseTime{NO_BASE};

SystemStatics& consoleStreams() {
    return statics.exists() ? statics.get() : statics.create();
}

}  // namespace

int print_native(const char* s) {
    if (s == nullptr) {
        return 0;
    }
    return std::printf("%s", s);
}

java::io::PrintStream* SystemConsole::operator->() const {
    return get().get();
}

JavaPtr<java::io::PrintStream> SystemConsole::get() const {
    SystemStatics& streams = consoleStreams();
    return which_ == 0 ? streams.out : streams.err;
}

void System::System_staticInit() {
    statics.create();
}

int64_t System::wallClockMillis() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_usec) / 1000;
}

void System::setClockHook(ClockHook hook) {
    clockHook.store(hook, std::memory_order_release);
    baseTime.store(NO_BASE, std::memory_order_release);
}

int64_t System::currentTimeMillis() {
    ClockHook hook = clockHook.load(std::memory_order_acquire);
    int64_t raw = hook != nullptr ? hook() : wallClockMillis();
    int64_t base = baseTime.load(std::memory_order_acquire);
    if (base == NO_BASE) {
        // The first reading drops the milliseconds of its second. Racing first
        // readers agree on one base: only the first exchange stores its own.
        int64_t whole = raw - (raw % 1000 + 1000) % 1000;
        int64_t mine = whole - raw;
        if (baseTime.compare_exchange_strong(base, mine, std::memory_order_acq_rel)) {
            base = mine;
        }
    }
    return raw + base;
}

void System::gc() {
    Runtime::getRuntime()->gc();
}

}  // namespace java::lang
