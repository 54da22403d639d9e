/*
 * Gives each Thread a name and a record in the ThreadImp pool, then passes start, isAlive and
 * sleep on to ThreadImp. initialiseTarget must run before start, because start finds the record by
 * poolIndex and this and does nothing when there is none. The names and the toString text are put
 * together by a small local builder.
 */
#include "java/lang/Thread.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "java/lang/String.h"
#include "java/lang/ThreadImp.h"

namespace java::lang {

namespace {

// Builds the text of a new, non-literal string unit by unit.
class TextBuilder {
  public:
    TextBuilder& add(const char* text) {
        // The cast stops sign extension where char is signed: byte 0xE9 becomes unit 0x00E9, not
        // 0xFFE9.
        for (const char* c = text; *c != '\0'; ++c) {
            units.push_back(static_cast<unsigned char>(*c));
        }
        return *this;
    }
    TextBuilder& add(int32_t number) {
        // Widened to 64 bits because negating -2147483648 would overflow an int32_t.
        int64_t value = number;
        if (value < 0) {
            units.push_back('-');
            value = -value;
        }
        // Digits arrive lowest first, so only the part after the sign is reversed: -120 is pushed
        // as -, 0, 2, 1. The do loop still writes one digit for 0.
        size_t first = units.size();
        do {
            units.push_back(static_cast<unsigned short>('0' + value % 10));
            value /= 10;
        } while (value != 0);
        std::reverse(units.begin() + static_cast<ptrdiff_t>(first), units.end());
        return *this;
    }
    // A null string adds "null".
    TextBuilder& add(const JavaPtr<String>& text) {
        if (text == nullptr) {
            return add("null");
        }
        for (int32_t i = 0; i < text->length(); ++i) {
            units.push_back(text->charAt(i));
        }
        return *this;
    }
    JavaPtr<String> build() const {
        return JavaPtr<String>(new String(units.data(), static_cast<int32_t>(units.size())));
    }

  private:
    std::vector<unsigned short> units;
};

}  // namespace

Thread::~Thread() = default;

void* Thread::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return static_cast<Thread*>(this);
    }
    // The pointer must be adjusted to the Runnable base before it becomes void*, since the caller
    // can no longer correct the address.
    if (id == Runnable::getClassTypeID()) {
        return static_cast<Runnable*>(this);
    }
    return Object::castAsTypeID(id);
}

Thread* Thread::VELMinvokeconstructor(const JavaPtr<Runnable>& target) {
    Object::VELMinvokeconstructor();
    initialiseTarget(target, TextBuilder().add("Thread-").add(ThreadImp::poolSize()).build());
    return this;
}

void Thread::initialiseTarget(const JavaPtr<Runnable>& target, const JavaPtr<String>& threadName) {
    // Set before registration, because currentThread can hand out a Thread from the pool.
    name = threadName;
    poolIndex = ThreadImp::add(target, this);
}

JavaPtr<String> Thread::getName() {
    return name;
}

int32_t Thread::getPriority() {
    return 1;
}

void Thread::interrupt() {}

bool Thread::isAlive() {
    ThreadImp* record = ThreadImp::find(poolIndex, this);
    return record != nullptr && record->isAlive();
}

// Returns at once when no record is found. A thread that joins itself waits forever, as its own
// run cannot end meanwhile.
void Thread::join() {
    while (isAlive()) {
        ThreadImp::sleep(JOIN_POLL_MS);
    }
}

void Thread::run() {}

void Thread::setPriority(int32_t) {}

void Thread::start() {
    ThreadImp* record = ThreadImp::find(poolIndex, this);
    if (record != nullptr) {
        record->start();
    }
}

JavaPtr<String> Thread::toString() {
    return TextBuilder().add("[").add(name).add(",").add(getPriority()).add(",main]").build();
}

void Thread::sleep(int64_t ms) {
    ThreadImp::sleep(ms);
}

void Thread::yield() {
    ThreadImp::yield();
}

JavaPtr<Thread> Thread::currentThread() {
    return ThreadImp::current();
}

}  // namespace java::lang
