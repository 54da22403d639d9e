// render3d::IRenderer: the renderer interface through which the game and the
// physics render extension draw. This header holds the operations those
// callers use today: scenes of object slots placed each frame, the frustum
// test and immediate drawing. Positions and radii are render units (physics
// units >> 5); colours are 32-bit ARGB. Game loop thread only.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "java/lang/Smart.h"

namespace render3d {

class IRenderer : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("render3d.IRenderer")
    ~IRenderer() override = default;

    // A new scene of count object slots (kind and arg are the renderer's);
    // returns its index in the scene table.
    virtual int32_t createScene(int32_t count, int32_t kind, int32_t arg) = 0;
    virtual void setSceneVisibility(int32_t scene, bool visible) = 0;
    // Creates the slot's scene object when needed and sets its mesh.
    virtual void setObject(int32_t scene, int32_t slot, int32_t objectId) = 0;
    virtual void setObjectTransform(int32_t scene, int32_t slot,
                                    const JavaPtr<core::Matrix33>& orientation,
                                    const JavaPtr<core::Point3D>& position) = 0;
    // False only when the sphere lies wholly outside the view frustum.
    virtual bool isInFrustum(const JavaPtr<core::Point3D>& center, int32_t radiusSquared) = 0;
    virtual void drawObject(int32_t objectId, const JavaPtr<core::Matrix33>& orientation,
                            const JavaPtr<core::Point3D>& position) = 0;
    virtual void drawLine(const JavaPtr<core::Point3D>& from, const JavaPtr<core::Point3D>& to,
                          int32_t argb) = 0;
};

}  // namespace render3d
