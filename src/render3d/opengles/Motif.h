// render3d::opengles::Motif: a mesh annotation known only by its class id;
// nothing creates one, so RendererGLES::annotateObject never finds one.
#pragma once

#include "java/lang/Object.h"

namespace render3d::opengles {

class Motif : public java::lang::Object {
  public:
    VX_CLASS(Motif, java::lang::Object, "render3d.opengles.Motif")
    Motif() noexcept = default;
};

}  // namespace render3d::opengles
