// game::IHeightMap: the terrain side profile under the ride. The ground is
// made of fragments (open polylines, x ascending); callers ask for heights
// and tangents under an x, keep per-body sets of fragments that count as
// solid, and push particles out of the ground. Coordinates are physics units
// (FM, 1024 = 1.0). A body's mask is an int[3] owned by the caller: [0] the
// fragment last found under it (continuous maps), [1] and [2] the high and
// low words of its 64-bit set of solid fragments. Game loop thread only.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "core/Point.h"
#include "java/lang/Smart.h"

namespace game {

class IHeightMap : public virtual java::lang::Smart {
  public:
    using IntArray = JavaPtr<JArray<int32_t>>;
    using Vec2 = JavaPtr<core::Point>;

    VX_CLASS_ID("game.IHeightMap")
    ~IHeightMap() override = default;

    // Render units x SCALE = physics units.
    static int32_t SCALE();
    static void IHeightMap_globalStaticCreate();

    virtual int32_t getNumFragments() = 0;
    virtual int32_t getPosX(int32_t f) = 0;
    virtual int32_t getPosY(int32_t f) = 0;
    // Element i of fragment f's profile: x at even i, y at odd i.
    virtual int32_t getDirectHeight(int32_t f, int32_t i) = 0;
    virtual int32_t getDirectHeightLength(int32_t f) = 0;
    // out[0..3] = left, bottom, right, top of fragment f.
    virtual void getBounds(int32_t f, const IntArray& out) = 0;
    virtual void freeMemory() = 0;
    virtual void setHeight(int32_t profile, int32_t scale, int32_t x, int32_t y) = 0;
    virtual void setHeights(int32_t placements, int32_t scale, int32_t objects, int32_t linkColumn,
                            int32_t profileColumn, bool byLink, bool continuous) = 0;
    // Ground y under x (the first fragment whose bounds hold x), 0 when none.
    virtual int32_t getAt(int32_t x) = 0;
    virtual bool getTangentAt(int32_t x, const Vec2& out) = 0;
    // Pushes pos out of the body's solid fragments; 0 when nothing was
    // touched, else a negative measure of the deepest penetration.
    virtual int32_t project(const Vec2& pos, const Vec2& prev, const Vec2& tangent,
                            int32_t stiffness, const IntArray& mask) = 0;
    // Updates the body's solid set from count (x, y) points.
    virtual void checkActive(const IntArray& points, int32_t count, const IntArray& mask) = 0;
    virtual int32_t project(int32_t f, const Vec2& pos, const Vec2& prev, const Vec2& tangent,
                            int32_t stiffness) = 0;
    virtual int32_t getFragmentHeightAt(int32_t f, int32_t x) = 0;
    virtual void getFragmentTangentAt(int32_t f, int32_t x, const Vec2& out) = 0;
};

}  // namespace game
