// java::lang::Runnable: the interface of a thread's work (virtual base Smart).
#pragma once

#include "ClassId.h"
#include "java/lang/Smart.h"

namespace java::lang {

class Runnable : public virtual Smart {
  public:
    VX_CLASS_ID("java.lang.Runnable")
    virtual void run() = 0;
    ~Runnable() override = default;
};

}  // namespace java::lang
