// java::nio::HeapBuffer<E, Self>: what the typed buffers share, a Buffer over
// a JArray<E> that it keeps alive. Element i of the buffer is element i of the
// array, whatever offset wrap was given. Relative get/put use the position and
// advance it without looking at the limit; an index outside the array reads 0
// and writes nothing (the position still advances), so a run past the end
// never touches memory outside the storage. The storage never moves: GL may
// hold pointers into it. Game thread only, no lock.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/String.h"
#include "java/nio/Buffer.h"

namespace java::nio {

template <class E, class Self>
class HeapBuffer : public virtual Buffer {
  public:
    using Element = E;
    using Array = JArray<E>;

    // A buffer over the whole array: position 0, limit = capacity = length.
    // A null array gives an empty buffer without storage.
    static JavaPtr<Self> wrap(const JavaPtr<Array>& array) {
        return wrap(array, 0, array == nullptr ? 0 : array->length);
    }
    // Capacity = array length, limit = offset + length, position = offset;
    // values outside those ranges are ignored (limit stays the capacity,
    // position 0).
    static JavaPtr<Self> wrap(const JavaPtr<Array>& array, int32_t offset, int32_t length) {
        return jnew<Self>(array, offset, length);
    }

    Self* VELMinvokeconstructor(const JavaPtr<Array>& array, int32_t offset, int32_t length) {
        Object::VELMinvokeconstructor();
        backing = array;
        initWindow(array == nullptr ? 0 : array->length, static_cast<int32_t>(sizeof(E)));
        Buffer::limit(offset + length);
        Buffer::position(offset);
        return static_cast<Self*>(this);
    }

    bool equals(const JavaPtr<java::lang::Object>& other) override { return false; }
    int32_t hashCode() override { return 0; }
    JavaPtr<java::lang::String> toString() override { return nullptr; }

    virtual JavaPtr<Array> array() { return backing; }
    virtual int32_t arrayOffset() { return 0; }
    virtual int32_t compareTo(const JavaPtr<java::lang::Object>& other) { return 0; }
    virtual E get() { return get(pos++); }
    virtual E get(int32_t i) { return inArray(i) ? (*backing)[i] : E(); }
    virtual JavaPtr<Self> get(const JavaPtr<Array>& dst) {
        return get(dst, 0, dst == nullptr ? 0 : dst->length);
    }
    // len relative gets into dst[off ...]; targets outside dst are dropped.
    virtual JavaPtr<Self> get(const JavaPtr<Array>& dst, int32_t off, int32_t len) {
        for (int32_t k = 0; k < len; ++k) {
            E value = get();
            int32_t at = off + k;
            if (dst != nullptr && at >= 0 && at < dst->length) {
                (*dst)[at] = value;
            }
        }
        return self();
    }
    virtual bool hasArray() { return true; }
    virtual bool isDirect() { return false; }
    virtual JavaPtr<Self> put(E value) { return put(pos++, value); }
    // Relative puts of src's remaining elements (src's position advances).
    virtual JavaPtr<Self> put(const JavaPtr<Self>& src) {
        while (src != nullptr && src->hasRemaining()) {
            put(src->get());
        }
        return self();
    }
    virtual JavaPtr<Self> put(int32_t i, E value) {
        if (inArray(i)) {
            (*backing)[i] = value;
        }
        return self();
    }
    virtual JavaPtr<Self> put(const JavaPtr<Array>& src) {
        return put(src, 0, src == nullptr ? 0 : src->length);
    }
    // len relative puts of src[off ...]; sources outside src put 0.
    virtual JavaPtr<Self> put(const JavaPtr<Array>& src, int32_t off, int32_t len) {
        for (int32_t k = 0; k < len; ++k) {
            int32_t at = off + k;
            put(src != nullptr && at >= 0 && at < src->length ? (*src)[at] : E());
        }
        return self();
    }
    virtual JavaPtr<Self> slice() { return nullptr; }

  protected:
    void storage(void** data, int32_t* length) override {
        *data = backing == nullptr ? nullptr : backing->data;
        *length = backing == nullptr ? 0 : backing->length;
    }

    bool inArray(int32_t i) const { return backing != nullptr && i >= 0 && i < backing->length; }
    JavaPtr<Self> self() { return JavaPtr<Self>(static_cast<Self*>(this)); }

    JavaPtr<Array> backing;
};

}  // namespace java::nio
