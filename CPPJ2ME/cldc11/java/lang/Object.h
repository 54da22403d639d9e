// java::lang::Object: the base of every class (virtual base Smart). Adds the
// wait/notify counters of the monitor and opens every class's virtual table:
// equals, getClass, hashCode, notify, notifyAll, toString, the three waits and
// castAsTypeID. Construction is two-phase: the C++ constructor only builds the
// object (fields zero or null), VELMinvokeconstructor is the Java constructor
// body (see jnew in JavaPtr.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace java::lang {

class Class;
class String;

class Object : public virtual Smart {
  public:
    Object() noexcept = default;
    Object(const Object&) noexcept : Smart() {}
    Object& operator=(const Object&) noexcept { return *this; }
    ~Object() override;

    VX_CLASS_ID("java.lang.Object")

    // True exactly when other is this same object.
    virtual bool equals(const JavaPtr<Object>& other);
    // A new Class with the empty name on every call.
    virtual JavaPtr<Class> getClass();
    // The object's address as an int.
    virtual int32_t hashCode();
    virtual void notify();
    virtual void notifyAll();
    // "OBJECT".
    virtual JavaPtr<String> toString();
    virtual void wait();
    virtual void wait(int64_t ms);
    virtual void wait(int64_t ms, int32_t ns);
    void* castAsTypeID(int32_t id) override;

    // The constructor body of Object: nothing to do.
    Object* VELMinvokeconstructor() { return this; }

    // Threads now inside wait on this object, and notifications not yet taken.
    std::atomic<int32_t> waitCount{0};
    std::atomic<int32_t> notifyCount{0};
};

}  // namespace java::lang
