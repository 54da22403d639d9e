// java::util::Enumeration: walks a sequence once. Ask hasMoreElements before
// each nextElement.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/lang/Smart.h"

namespace java::util {

class Enumeration : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("java.util.Enumeration")

    virtual bool hasMoreElements() = 0;
    virtual JavaPtr<java::lang::Object> nextElement() = 0;
    ~Enumeration() override = default;
};

}  // namespace java::util
