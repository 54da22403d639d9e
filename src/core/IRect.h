// core::IRect: the rectangle interface (virtual base Smart); it has no
// operations of its own. core::Rect implements it.
#pragma once

#include "ClassId.h"
#include "java/lang/Smart.h"

namespace core {

class IRect : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("core.IRect")
    ~IRect() override = default;
};

}  // namespace core
