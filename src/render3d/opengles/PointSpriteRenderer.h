// render3d::opengles::PointSpriteRenderer: only its one static, 1 / 255 as a
// float, made at start-up; nothing reads it and the class draws nothing.
#pragma once

#include "java/lang/Object.h"

namespace render3d::opengles {

class PointSpriteRenderer : public java::lang::Object {
  public:
    VX_CLASS(PointSpriteRenderer, java::lang::Object, "render3d.opengles.PointSpriteRenderer")
    PointSpriteRenderer() noexcept = default;

    static void PointSpriteRenderer_globalStaticCreate() { ONE_OVER_xff = 1.0f / 255.0f; }

    static inline float ONE_OVER_xff = 0.0f;
};

}  // namespace render3d::opengles
