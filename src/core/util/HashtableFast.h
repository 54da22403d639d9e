// core::util::HashtableFast: int keys to objects without boxing and without a
// per-entry allocation: parallel key and value arrays, open addressing with
// linear probing (step +1) from |key| mod capacity, a prime capacity.
// Removed slots keep the marker FREE_AGAIN until the next resize; live and
// removed slots together trigger it, so a probe always meets a FREE slot or
// ends after capacity steps. Keys FREE and FREE_AGAIN are the markers and
// cannot be stored (put ignores them, get answers null). |key| is taken in
// unsigned 32 bits, so INT_MIN works like any other key.
// Not synchronised: one thread at a time.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace core::util {

class HashtableFast : public java::lang::Object {
  public:
    static constexpr int32_t FREE = 0x7fffffff;        // slot never used
    static constexpr int32_t FREE_AGAIN = 0x7ffffffe;  // slot whose key was removed
    // Slots kept free above the entries: reaching capacity - GROWTH_MARGIN
    // used slots grows the table.
    static constexpr int32_t GROWTH_MARGIN = 10;

    HashtableFast() noexcept = default;
    ~HashtableFast() override;

    VX_CLASS(HashtableFast, Object, "core.util.HashtableFast")

    // Constructor body: room for about n entries (n < 0 counts as 0).
    HashtableFast* VELMinvokeconstructor(int32_t n);

    virtual void put(int32_t key, const JavaPtr<java::lang::Object>& value);
    virtual JavaPtr<java::lang::Object> get(int32_t key);
    virtual JavaPtr<java::lang::Object> remove(int32_t key);
    virtual void resize();
    // The first prime >= n (0, 1 and 2 count as prime).
    virtual int32_t generatePrime(int32_t n);
    virtual bool testPrime(int32_t a);
    // |key| mod capacity, |key| in unsigned 32 bits.
    virtual int32_t getHashKey(int32_t key);

    static void HashtableFast_globalStaticCreate();

    int32_t capacity = 0;
    int32_t count = 0;
    int32_t threshold = 0;
    JavaPtr<JArray<int32_t>> keys;
    JavaPtr<JArray<JavaPtr<java::lang::Object>>> values;
    // Slots holding FREE_AGAIN.
    int32_t removed = 0;

  private:
    // The slot holding key, or -1.
    int32_t find(int32_t key);
    void allocate(int32_t slots);
};

}  // namespace core::util
