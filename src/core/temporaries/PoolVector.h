// core::temporaries::PoolVector: the growable array of object references that
// holds one pool (only the three vector operations the pools use: size,
// addElement, elementAt). Elements are counted references and live as long as
// the pool.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace core::temporaries {

class PoolVector : public java::lang::Object {
  public:
    VX_CLASS(PoolVector, Object, "core.temporaries.PoolVector")

    PoolVector* VELMinvokeconstructor() { return this; }

    virtual int32_t size() { return count; }
    // Element i; i must lie in 0 .. size() - 1 (not tested).
    virtual JavaPtr<java::lang::Object> elementAt(int32_t i) { return (*storage)[i]; }
    virtual void addElement(const JavaPtr<java::lang::Object>& element) {
        if (storage == nullptr || count == storage->length) {
            JavaPtr<JArray<JavaPtr<java::lang::Object>>> grown(
                new JArray<JavaPtr<java::lang::Object>>(count + GROWTH));
            for (int32_t i = 0; i < count; ++i) {
                (*grown)[i] = (*storage)[i];
            }
            storage = grown;
        }
        (*storage)[count++] = element;
    }

  private:
    static constexpr int32_t GROWTH = 10;
    JavaPtr<JArray<JavaPtr<java::lang::Object>>> storage;
    int32_t count = 0;
};

}  // namespace core::temporaries
