// java::lang::System: the console streams, the millisecond clock and array
// copying (statics only). System_staticInit makes err, then out, two
// PrintStreams writing to the C standard output; a stream used before that
// makes them then. The clock reads a replaceable time source (milliseconds
// since 1970, the wall clock unless a hook is set, e.g. the headless runner's
// virtual clock); its first reading drops the milliseconds of that second,
// and that base is fixed exactly once for every thread.
#pragma once

#include <cstdint>
#include <type_traits>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/ArrayIndexOutOfBoundsException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/Object.h"

namespace java::io {
class PrintStream;
}

namespace java::lang {

// Writes s to the C standard output with printf("%s"); no line end is added.
// A null s writes nothing. Returns printf's result (0 for null). The runtime's
// only path to the console.
int print_native(const char* s);

// Names one of the two console streams of System: `System::out->println(text)`.
class SystemConsole {
  public:
    explicit constexpr SystemConsole(int which) : which_(which) {}
    java::io::PrintStream* operator->() const;
    java::io::PrintStream& operator*() const { return *operator->(); }
    JavaPtr<java::io::PrintStream> get() const;

  private:
    int which_;
};

class System : public Object {
  public:
    // Milliseconds since 1970-01-01 UTC.
    using ClockHook = int64_t (*)();

    using Console = SystemConsole;
    static constexpr Console out{0};
    static constexpr Console err{1};

    VX_CLASS(System, Object, "java.lang.System")

    static void System_staticInit();

    static int64_t currentTimeMillis();
    // Replaces the time source (null restores the wall clock) and forgets the
    // base, so the next reading fixes a new one. Call it at start-up, before
    // other threads read the clock.
    static void setClockHook(ClockHook hook);
    // The wall clock: gettimeofday in milliseconds since 1970.
    static int64_t wallClockMillis();

    // Copies length elements; when source and destination are one array and
    // the ranges overlap, the copy runs in the direction that keeps the source
    // intact. Null arrays throw NullPointerException, ranges outside an array
    // ArrayIndexOutOfBoundsException; nothing is copied then.
    template <class T, class E, bool C>
    static void arraycopy(const JavaPtr<JArray<T>, E, C>& src, int32_t srcPos,
                          const JavaPtr<JArray<T>, E, C>& dst, int32_t dstPos, int32_t length);

    // Runtime::gc, which does nothing.
    static void gc();
};

template <class T, class E, bool C>
void System::arraycopy(const JavaPtr<JArray<T>, E, C>& src, int32_t srcPos,
                       const JavaPtr<JArray<T>, E, C>& dst, int32_t dstPos, int32_t length) {
    if (src == nullptr || dst == nullptr) {
        throw NullPointerException();
    }
    auto outside = [length](int32_t pos, int32_t arrayLength) {
        return pos < 0 || length < 0 ||
               static_cast<int64_t>(pos) + length > static_cast<int64_t>(arrayLength);
    };
    if (outside(srcPos, src->length) || outside(dstPos, dst->length)) {
        throw ArrayIndexOutOfBoundsException();
    }
    if (length == 0) {
        return;
    }
    T* from = src->data + srcPos;
    T* to = dst->data + dstPos;
    if constexpr (JArray<T>::HOLDS_REFERENCES) {
        // Counted assignments; forwards only when that keeps the source intact.
        if (src.get() == dst.get() && dstPos < srcPos) {
            for (int32_t i = 0; i < length; ++i) {
                to[i] = from[i];
            }
        } else {
            for (int32_t i = length - 1; i >= 0; --i) {
                to[i] = from[i];
            }
        }
    } else {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memmove(to, from, sizeof(T) * static_cast<size_t>(length));
    }
}

}  // namespace java::lang
