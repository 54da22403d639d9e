// java::util::Date: a point in time, in milliseconds since 1 January 1970
// 00:00:00 UTC. toString reads it through a new GMT calendar, as
// "Thu Jan 01 00:00:00 GMT 1970".
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace java::util {

class Date : public java::lang::Object {
  public:
    Date() noexcept = default;
    ~Date() override;

    VX_CLASS(Date, Object, "java.util.Date")

    Date* VELMinvokeconstructor(int64_t ms);

    // Another Date of the same milliseconds.
    bool equals(const JavaPtr<java::lang::Object>& other) override;
    // The low 32 bits of the milliseconds.
    int32_t hashCode() override;
    JavaPtr<java::lang::String> toString() override;

    virtual int64_t getTime();
    virtual void setTime(int64_t ms);

    int64_t millis = 0;  // since 1970-01-01 00:00:00 UTC
};

}  // namespace java::util
