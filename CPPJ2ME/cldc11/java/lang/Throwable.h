// java::lang::Throwable: root of the exception tree. Exceptions carry no text
// (the message is always null); they are thrown by value as their own class and
// caught by class, by reference. A thrown object is never held by a JavaPtr.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {

class String;

class Throwable : public Object {
  public:
    Throwable() noexcept = default;
    Throwable(const Throwable& other) noexcept : Smart(), Object(other), message(other.message) {}
    ~Throwable() override;

    VX_CLASS(Throwable, Object, "java.lang.Throwable")

    // The empty string when the message is null, else ":" + message.
    JavaPtr<String> toString() override;
    virtual JavaPtr<String> getMessage();
    // Prints toString() as a line on System.out.
    virtual void printStackTrace();

    JavaPtr<String> message;
};

}  // namespace java::lang

// Declares an exception class: a default constructor and castAsTypeID for its
// own id, everything else inherited. Its id is checked against the expected one.
#define VX_EXCEPTION(Self, Base, dottedName, expectedId)                         \
    class Self : public Base {                                                   \
      public:                                                                    \
        Self() noexcept = default;                                               \
        VX_CLASS(Self, Base, dottedName)                                         \
    };                                                                           \
    static_assert(static_cast<uint32_t>(Self::getClassTypeID()) == (expectedId), \
                  "class id of " dottedName)
