// JavaPtr: the counted reference through which every object is held. Two words:
// the referent's Smart part (the counted word) and the referent seen as a T. A
// copy counts, a destruction or reassignment drops a count, and the last count
// destroys the object. Conversions to another class go through castAsTypeID
// and give null when the referent is not of that class; the source is
// untouched. Member access checks nothing.
//
// Thread use: a single JavaPtr is not shared between threads without a lock;
// the counts it maintains are atomic, so distinct JavaPtrs to one object may
// be used by different threads.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "java/lang/Smart.h"

template <class T>
class JArray;

namespace vx::detail {
template <class T>
struct ElementOf {
    using type = int;
};
template <class T>
struct ElementOf<JArray<T>> {
    using type = T;
};
}  // namespace vx::detail

template <class T, class E = typename vx::detail::ElementOf<T>::type, bool Counted = true>
class JavaPtr {
  public:
    using element_type = T;

    constexpr JavaPtr() noexcept = default;
    constexpr JavaPtr(std::nullptr_t) noexcept {}

    // Takes a count on a plain pointer (null gives a null reference).
    JavaPtr(T* p) noexcept : smart(smartOf(p)), object(p) { vx::detail::acquire(smart); }

    JavaPtr(const JavaPtr& other) noexcept : smart(other.smart), object(other.object) {
        vx::detail::acquire(smart);
    }
    JavaPtr(JavaPtr&& other) noexcept : smart(other.smart), object(other.object) {
        other.smart = nullptr;
        other.object = nullptr;
    }

    // Conversion from a reference of another class: an upcast is direct, any
    // other conversion asks the referent (null when it is not a T).
    template <class U, class F, bool C>
    JavaPtr(const JavaPtr<U, F, C>& other) noexcept {
        T* converted = convert(other);
        if (converted != nullptr) {
            smart = other.smart;
            object = converted;
            vx::detail::acquire(smart);
        }
    }

    ~JavaPtr() { vx::detail::release(smart); }

    // Counted assignment: both words of the source are read and counted before
    // the old referent is dropped, so p = p->next is safe.
    JavaPtr& operator=(const JavaPtr& other) noexcept {
        reset(other.smart, other.object);
        return *this;
    }
    JavaPtr& operator=(JavaPtr&& other) noexcept {
        if (this != &other) {
            java::lang::Smart* old = smart;
            smart = other.smart;
            object = other.object;
            other.smart = nullptr;
            other.object = nullptr;
            vx::detail::release(old);
        }
        return *this;
    }
    template <class U, class F, bool C>
    JavaPtr& operator=(const JavaPtr<U, F, C>& other) noexcept {
        T* converted = convert(other);
        reset(converted != nullptr ? other.smart : nullptr, converted);
        return *this;
    }
    JavaPtr& operator=(std::nullptr_t) noexcept {
        reset(nullptr, nullptr);
        return *this;
    }
    JavaPtr& operator=(T* p) noexcept {
        reset(smartOf(p), p);
        return *this;
    }

    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
    T* get() const noexcept { return object; }
    java::lang::Smart* getSmart() const noexcept { return smart; }
    bool isNull() const noexcept { return smart == nullptr; }
    explicit operator bool() const noexcept { return smart != nullptr; }

    // Array element access (JavaPtr to a JArray), unchecked.
    template <class X = T>
    auto& operator[](int i) const noexcept {
        return (*object)[i];
    }

  private:
    template <class U, class F, bool C>
    friend class JavaPtr;

    // The counted part of the referent and the referent as a T: the same
    // object seen through two bases, both null or both set.
    java::lang::Smart* smart = nullptr;
    T* object = nullptr;

    static java::lang::Smart* smartOf(T* p) noexcept {
        return p == nullptr ? nullptr : static_cast<java::lang::Smart*>(p);
    }

    template <class U, class F, bool C>
    static T* convert(const JavaPtr<U, F, C>& other) noexcept {
        if (other.smart == nullptr) {
            return nullptr;
        }
        if constexpr (std::is_base_of_v<T, U>) {
            return static_cast<T*>(other.object);
        } else {
            return static_cast<T*>(recastObj(other.smart, T::getClassTypeID()));
        }
    }

    void reset(java::lang::Smart* newSmart, T* newObject) noexcept {
        if (newSmart == smart) {
            object = newSmart == nullptr ? nullptr : newObject;
            return;
        }
        vx::detail::acquire(newSmart);
        java::lang::Smart* old = smart;
        smart = newSmart;
        object = newSmart == nullptr ? nullptr : newObject;
        vx::detail::release(old);
    }
};

// Java == on references: the same object (the same Smart part).
template <class T, class E, bool C, class U, class F, bool D>
bool operator==(const JavaPtr<T, E, C>& a, const JavaPtr<U, F, D>& b) noexcept {
    return a.getSmart() == b.getSmart();
}
template <class T, class E, bool C>
bool operator==(const JavaPtr<T, E, C>& a, std::nullptr_t) noexcept {
    return a.getSmart() == nullptr;
}

// Creates an object in two phases: the native constructor builds it, then the
// constructor body VELMinvokeconstructor runs with the arguments while a
// temporary count keeps references taken inside the body from destroying it.
// An exception from the body destroys the half-made object and passes on.
template <class T, class... Args>
JavaPtr<T> jnew(Args&&... args) {
    T* object = new T();
    java::lang::Smart* smart = object;
    smart->refCount.fetch_add(1, std::memory_order_relaxed);
    try {
        object->VELMinvokeconstructor(std::forward<Args>(args)...);
    } catch (...) {
        smart->refCount.store(java::lang::Smart::DYING, std::memory_order_relaxed);
        delete object;
        throw;
    }
    JavaPtr<T> result(object);
    smart->refCount.fetch_sub(1, std::memory_order_relaxed);
    return result;
}
