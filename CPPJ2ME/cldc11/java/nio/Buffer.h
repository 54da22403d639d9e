// java::nio::Buffer: a window (capacity, limit, position) on a backing array
// that GL calls read from or write into directly; the typed buffers
// (ByteBuffer, ShortBuffer, IntBuffer, FloatBuffer) own the array. Invariant
// 0 <= position <= limit <= capacity: limit(n) and position(p) take java.nio's
// valid ranges and ignore anything else silently; nothing throws. The binding
// reads the storage through positionAddress / bytesToEnd, which look at the
// array itself every time. No lock: a buffer belongs to the thread using it.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::nio {

class Buffer : public java::lang::Object {
  public:
    Buffer() noexcept = default;
    ~Buffer() override;

    VX_CLASS(Buffer, Object, "java.nio.Buffer")

    virtual int32_t capacity();
    // position = 0, limit = capacity, mark cleared.
    virtual JavaPtr<Buffer> clear();
    // limit = position, position = 0, mark cleared.
    virtual JavaPtr<Buffer> flip();
    virtual bool hasRemaining();
    virtual int32_t limit();
    // Takes effect for 0 <= n <= capacity; the position (and a mark) above the
    // new limit is pulled down to it. Other values change nothing.
    virtual JavaPtr<Buffer> limit(int32_t n);
    virtual int32_t position();
    // Takes effect for 0 <= p <= limit; a mark above p is cleared. Other
    // values change nothing.
    virtual JavaPtr<Buffer> position(int32_t p);
    virtual int32_t remaining();
    // position = 0, mark cleared.
    virtual JavaPtr<Buffer> rewind();

    // Bytes per element: 1, 2 or 4.
    int32_t elementSize() const { return elementBytes; }
    // The address of the backing array's element at the position, or null
    // without an array (or with a position outside it).
    void* positionAddress();
    // Bytes from the position to the end of the backing array (not to the
    // limit); -1 when the position lies outside the array.
    int64_t bytesToEnd();

  protected:
    // Sets up a window on an array of n elements of the given size:
    // position 0, limit n, no mark.
    void initWindow(int32_t n, int32_t bytesPerElement);
    // The backing array's storage and its element count, read live.
    virtual void storage(void** data, int32_t* length) = 0;

    int32_t cap = 0;
    int32_t lim = 0;
    int32_t pos = 0;
    int32_t mark = -1;  // -1: no mark; no operation sets one
    int32_t elementBytes = 1;
};

}  // namespace java::nio
