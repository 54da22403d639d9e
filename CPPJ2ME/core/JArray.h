// JArray<T>: Java arrays, objects themselves. An int length and unchecked
// element storage: primitive arrays are calloc'd (all zero), reference arrays
// hold null JavaPtrs. A length below 1 has no storage (negative lengths are
// kept as given). Each primitive element type has its own class id (Java's
// "[I", "[B", ...); all arrays of references share "[Ljava.lang.Object;", so a
// conversion to an array type succeeds only for an array of that element type.
// The runtime may replace an array's storage in place (growing streams,
// command lists); callers that cached the data pointer must re-read it.
// Storage that cannot be had (at construction or on resize) throws
// java::lang::OutOfMemoryError; an array never stands without its storage.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace vx::detail {

// Throws java::lang::OutOfMemoryError (defined out of line: the error's
// header cannot be included here).
[[noreturn]] void throwOutOfMemory();

template <class T>
struct IsJavaPtr : std::false_type {};
template <class T, class E, bool C>
struct IsJavaPtr<JavaPtr<T, E, C>> : std::true_type {};

template <class T>
struct ArrayName;
template <>
struct ArrayName<bool> {
    static constexpr const char* value = "[Z";
};
template <>
struct ArrayName<signed char> {
    static constexpr const char* value = "[B";
};
template <>
struct ArrayName<short> {
    static constexpr const char* value = "[S";
};
template <>
struct ArrayName<unsigned short> {
    static constexpr const char* value = "[C";
};
template <>
struct ArrayName<int> {
    static constexpr const char* value = "[I";
};
template <>
struct ArrayName<long long> {
    static constexpr const char* value = "[J";
};
template <>
struct ArrayName<float> {
    static constexpr const char* value = "[F";
};
template <>
struct ArrayName<double> {
    static constexpr const char* value = "[D";
};
template <class T, class E, bool C>
struct ArrayName<JavaPtr<T, E, C>> {
    static constexpr const char* value = "[Ljava.lang.Object;";
};

}  // namespace vx::detail

template <class T>
class JArray : public java::lang::Object {
  public:
    static constexpr bool HOLDS_REFERENCES = vx::detail::IsJavaPtr<T>::value;

    static constexpr int32_t getClassTypeID() {
        return vx::classId(vx::detail::ArrayName<T>::value);
    }

    // The runtime's native construction takes the length directly; jnew-style
    // two-phase creation is not used for arrays.
    explicit JArray(int32_t n = 0) : length(n) {
        if (n < 1) {
            return;
        }
        if constexpr (HOLDS_REFERENCES) {
            data = newReferences(n);
        } else {
            data = static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
            if (data == nullptr) {
                length = 0;
                vx::detail::throwOutOfMemory();
            }
        }
    }

    // Wraps storage taken with malloc (primitive arrays) or new[] (references).
    JArray(T* storage, int32_t n) : length(n), data(storage) {}

    JArray(const JArray&) = delete;
    JArray& operator=(const JArray&) = delete;

    ~JArray() override { freeStorage(data, length); }

    void* castAsTypeID(int32_t id) override {
        return id == getClassTypeID() ? static_cast<void*>(this) : Object::castAsTypeID(id);
    }

    T& operator[](int32_t i) noexcept { return data[i]; }
    const T& operator[](int32_t i) const noexcept { return data[i]; }

    // Replaces the storage and length in place, keeping this array object;
    // the first min(old, new) elements are kept, the rest start zeroed or null.
    void resize(int32_t newLength) {
        if (newLength < 1) {
            freeStorage(data, length);
            data = nullptr;
            length = newLength;
            return;
        }
        if constexpr (HOLDS_REFERENCES) {
            T* fresh = newReferences(newLength);
            int32_t keep = length < newLength ? length : newLength;
            for (int32_t i = 0; i < keep; ++i) {
                fresh[i] = std::move(data[i]);
            }
            T* old = data;
            int32_t oldLength = length;
            data = fresh;
            length = newLength;
            freeStorage(old, oldLength);
        } else {
            T* fresh =
                static_cast<T*>(std::realloc(data, sizeof(T) * static_cast<size_t>(newLength)));
            if (fresh == nullptr) {
                vx::detail::throwOutOfMemory();  // the array stays as it was
            }
            if (newLength > length) {
                int32_t from = length > 0 ? length : 0;
                std::memset(fresh + from, 0, sizeof(T) * static_cast<size_t>(newLength - from));
            }
            data = fresh;
            length = newLength;
        }
    }

    int32_t length = 0;
    T* data = nullptr;

  private:
    static T* newReferences(int32_t n) {
        try {
            return new T[static_cast<size_t>(n)];
        } catch (const std::bad_alloc&) {
            vx::detail::throwOutOfMemory();
        }
    }

    static void freeStorage(T* storage, int32_t n) {
        if (storage == nullptr) {
            return;
        }
        if constexpr (HOLDS_REFERENCES) {
            // Elements are released from the last to the first.
            for (int32_t i = n - 1; i >= 0; --i) {
                storage[i] = nullptr;
            }
            delete[] storage;
        } else {
            std::free(storage);
        }
    }
};
