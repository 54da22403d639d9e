/*
 * Keeps one object's placement and derives its world-space sphere and box from it. The init and
 * set methods only store values; neither bounding volume follows until its update method runs, so
 * call those after a move, turn or rescale. Both updates start again from the local data, so
 * repeated calls don't accumulate movement. The box lookup also needs the shared definition table
 * set beforehand.
 */
#include "render3d/AbstractSceneObject.h"

#include <cstdio>

#include "core/RM.h"
#include "core/math/FM.h"
#include "core/math/FixedOps.h"
#include "platform/Log.h"

namespace render3d {

using core::Matrix33;
using core::Point3D;
using core::RM;
using core::math::FM;
using namespace core::math::ops;

int32_t AbstractSceneObject::sObjDef = 0;

namespace {

constexpr int64_t MAX_RADIUS_SQ = 0x7FFFFFFF;

}  // namespace

// Position is created here and used without a null check elsewhere, so this must run before init,
// setTransform or a bounding update. Rotation and scale stay null until first needed.
AbstractSceneObject* AbstractSceneObject::VELMinvokeconstructor() {
    position = jnew<Point3D>();
    return this;
}

void AbstractSceneObject::setObjectDefinitions(int32_t table) {
    sObjDef = table;
}

// For a type other than 1, a rotation set earlier is kept.
void AbstractSceneObject::init(int32_t table, int32_t row, int32_t type) {
    position->setFromResource(table, row, COL_POSITION);
    if (type == 1) {
        if (rotation == nullptr) {
            rotation = jnew<Matrix33>();
        }
        rotation->setFromResource(table, row, COL_ROTATION);
    }
    setObject(RM::getValue(table, row, COL_OBJECT));
}

void AbstractSceneObject::setObject(int32_t id) {
    objectId = id;
}

// Null means "leave alone", so a rotation once set can't be removed through this method.
void AbstractSceneObject::setTransform(const Mat& newRotation, const Vec& newPosition) {
    if (newPosition != nullptr) {
        position->set(newPosition);
    }
    if (newRotation != nullptr) {
        if (rotation == nullptr) {
            rotation = jnew<Matrix33>();
        }
        rotation->set(newRotation);
    }
}

void AbstractSceneObject::setScale(const Vec& newScale) {
    if (newScale == nullptr) {
        return;
    }
    if (scale == nullptr) {
        scale = jnew<Point3D>();
    }
    scale->set(newScale);
}

// Refreshes the sphere only; the box needs its own call. A negative objectId leaves the previous
// sphere in place.
void AbstractSceneObject::updateBounding() {
    if (objectId >= 0) {
        updateBoundingSphere();
    }
}

void AbstractSceneObject::updateBoundingSphere() {
    if (sphereSource < 0) {
        boundCentre = nullptr;
        return;
    }
    if (sphereData == nullptr || sphereData->length < 4) {
        platform::Log::write("AbstractSceneObject: object %d has no sphere data", objectId);
        boundCentre = nullptr;
        return;
    }
    if (boundCentre == nullptr) {
        boundCentre = jnew<Point3D>();
    }
    boundCentre->set(sphereData, 0);
    int32_t radiusSq = (*sphereData)[3];
    boundRadiusSq = radiusSq;
    // Turn first, then move: the local centre must rotate about the object's origin, not the
    // world's.
    if (rotation != nullptr) {
        rotation->transform(boundCentre);
    }
    boundCentre->add(position);
    if (scale != nullptr) {
        // The squared radius grows with the square of the largest scale
        // magnitude; a mirrored axis scales like its magnitude. The product
        // is taken in 64 bits and kept within an int.
        int64_t m = jabs(scale->x);
        m = jabs(scale->y) > m ? jabs(scale->y) : m;
        m = jabs(scale->z) > m ? jabs(scale->z) : m;
        // With a largest scale of 2048 (2.0), m * m >> 10 is 4096 (4.0), so the squared radius
        // grows fourfold.
        int64_t grown = (static_cast<int64_t>(radiusSq) * ((m * m) >> FM::FIX)) >> FM::FIX;
        boundRadiusSq = static_cast<int32_t>(grown > MAX_RADIUS_SQ ? MAX_RADIUS_SQ : grown);
    }
}

void AbstractSceneObject::updateBoundingAABB() {
    int32_t box = RM::getValue(sObjDef, objectId, COL_BOUNDING_BOX);
    RM::Ints values = box < 0 ? RM::Ints() : RM::getInts(box);
    // A negative resource id just means no box; only one that is present but missing or too short
    // is logged.
    if (box >= 0 && (values == nullptr || values->length < BOX_VALUES)) {
        platform::Log::write("AbstractSceneObject: bounding box %d of object %d is not %d ints",
                             box, objectId, BOX_VALUES);
    }
    if (values == nullptr || values->length < BOX_VALUES) {
        boxCentre = nullptr;
        boxHalfSize = nullptr;
        return;
    }
    if (boxCentre == nullptr) {
        boxCentre = jnew<Point3D>();
    }
    if (boxHalfSize == nullptr) {
        boxHalfSize = jnew<Point3D>();
    }
    boxCentre->set(values, 0);
    boxHalfSize->set(values, 3);
    if (scale != nullptr) {
        boxHalfSize->scale(scale->x, scale->y, scale->z);
    }
    if (rotation == nullptr) {
        boxCentre->add(position);
    } else {
        transformAABB(boxCentre, boxHalfSize, rotation, position);
    }
}

void AbstractSceneObject::transformAABB(const Vec& centre, const Vec& halfSize, const Mat& rot,
                                        const Vec& offset) {
    rot->transform(centre, offset);
    int32_t hx = halfSize->x, hy = halfSize->y, hz = halfSize->z;
    const Vec& a0 = rot->axisX;
    const Vec& a1 = rot->axisY;
    const Vec& a2 = rot->axisZ;
    // Absolute values make each sum reach the furthest corner. Half extents (100, 20, 5) turned 45
    // degrees about z (axis parts 724) give x = (72400 + 14480) >> 10 = 84.
    halfSize->set(
        (mul32(hx, jabs(a0->x)) + mul32(hy, jabs(a1->x)) + mul32(hz, jabs(a2->x))) >> FM::FIX,
        (mul32(hx, jabs(a0->y)) + mul32(hy, jabs(a1->y)) + mul32(hz, jabs(a2->y))) >> FM::FIX,
        (mul32(hx, jabs(a0->z)) + mul32(hy, jabs(a1->z)) + mul32(hz, jabs(a2->z))) >> FM::FIX);
}

}  // namespace render3d
