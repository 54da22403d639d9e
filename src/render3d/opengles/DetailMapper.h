// render3d::opengles::DetailMapper: a mesh annotation known only by its class
// id; nothing creates one, so RendererGLES::annotateObject never finds one.
#pragma once

#include "java/lang/Object.h"

namespace render3d::opengles {

class DetailMapper : public java::lang::Object {
  public:
    VX_CLASS(DetailMapper, java::lang::Object, "render3d.opengles.DetailMapper")
    DetailMapper() noexcept = default;
};

}  // namespace render3d::opengles
