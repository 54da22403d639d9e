// render3d::AbstractSceneObject: one placed object of a scene: which object
// definition (row of the object-definition table, sObjDef) to draw, where
// (position, FM render units), turned (rotation, null: none) and scaled
// (scale, FM per axis, null: none), its ARGB colour, and the world-space
// bounding sphere and box used for culling and picking. The bounding volumes
// change only through updateBoundingSphere / updateBoundingAABB. Made and
// filled by AbstractRenderer; game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "java/lang/Object.h"

namespace render3d {

class AbstractSceneObject : public java::lang::Object {
  public:
    using Vec = JavaPtr<core::Point3D>;
    using Mat = JavaPtr<core::Matrix33>;
    using IntArray = JavaPtr<JArray<int32_t>>;

    // Placement table columns.
    static constexpr int32_t COL_OBJECT = 0;
    static constexpr int32_t COL_POSITION = 1;
    static constexpr int32_t COL_ROTATION = 4;
    // Object-definition table column of the bounding-box resource.
    static constexpr int32_t COL_BOUNDING_BOX = 3;
    // Values of a bounding-box resource: centre x, y, z, half extents x, y, z.
    static constexpr int32_t BOX_VALUES = 6;

    VX_CLASS(AbstractSceneObject, Object, "render3d.AbstractSceneObject")

    AbstractSceneObject() noexcept = default;
    AbstractSceneObject* VELMinvokeconstructor();

    // Row `row` of a placement table; the rotation is read only for type 1.
    virtual void init(int32_t table, int32_t row, int32_t type);
    virtual void setObject(int32_t id);
    // Copies each argument that is not null.
    virtual void setTransform(const Mat& newRotation, const Vec& newPosition);
    // Copies the scale; null keeps it.
    virtual void setScale(const Vec& newScale);
    virtual void updateBounding();
    virtual void updateBoundingSphere();
    virtual void updateBoundingAABB();
    // centre becomes rotation x centre + position; halfSize the world-axis
    // half extents of the turned box.
    virtual void transformAABB(const Vec& centre, const Vec& halfSize, const Mat& rotation,
                               const Vec& offset);

    static void setObjectDefinitions(int32_t table);
    // Resource id of the object-definition table.
    static int32_t sObjDef;

    int32_t objectId = 0;
    Mat rotation;
    Vec position;
    Vec scale;
    // World-space bounding sphere; a null centre means none.
    Vec boundCentre;
    int32_t boundRadiusSq = 0;
    // World-space box aligned with the world axes.
    Vec boxCentre;
    Vec boxHalfSize;
    // Last frustum result; bit 7 set: outside.
    signed char frustumHint = 0;
    int32_t color = -1;
    // Negative: no bounding sphere; otherwise sphereData holds it.
    int32_t sphereSource = -1;
    // Local sphere: centre x, y, z and squared radius (FM).
    IntArray sphereData;
};

}  // namespace render3d
