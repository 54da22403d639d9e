// menu::MenuFeatures: the interface by which the game object is known as a
// menu layer (its class id, which menu::Menu's castAsTypeID answers). It has
// no operations of its own; menu::Menu takes it as a virtual base.
#pragma once

#include "ClassId.h"
#include "java/lang/Smart.h"

namespace menu {

class MenuFeatures : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("menu.MenuFeatures")
    ~MenuFeatures() override = default;
};

}  // namespace menu
