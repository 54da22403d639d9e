// verletphysics3d::VerletSystemListener3d: the one listener of all Verlet
// systems (the game object). Its callbacks run inside VerletSystem3d::tick on
// the game loop thread, in this order per tick: preIntegrate, preSatisfy,
// onSatisfy once per constraint round, postSatisfy; onDeactivate from the
// activity check; preDraw from the render extension's placing and drawing.
// Positions are physics units (FM, render units << 5).
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "java/lang/Smart.h"

namespace verletphysics3d {

class VerletSystem3d;

class VerletSystemListener3d : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("verletphysics3d.VerletSystemListener3d")
    ~VerletSystemListener3d() override = default;

    virtual void preIntegrate(const JavaPtr<VerletSystem3d>& s) = 0;
    virtual void preSatisfy(const JavaPtr<VerletSystem3d>& s) = 0;
    // End of every constraint round: parts (7 ints a part: x, y, z, previous
    // x, y, z, weight) and partFlags are the system's own, changed in place.
    virtual void onSatisfy(const JavaPtr<VerletSystem3d>& s, const JavaPtr<JArray<int32_t>>& parts,
                           const JavaPtr<JArray<int32_t>>& partFlags) = 0;
    virtual void postSatisfy(const JavaPtr<VerletSystem3d>& s) = 0;
    // Before mesh row meshRow is placed or drawn; position (physics units)
    // and orientation may be changed. True: the listener handled the object.
    virtual bool preDraw(const JavaPtr<VerletSystem3d>& s, int32_t meshRow,
                         const JavaPtr<core::Point3D>& position,
                         const JavaPtr<core::Matrix33>& orientation) = 0;
    virtual void onDeactivate(const JavaPtr<VerletSystem3d>& s) = 0;
};

}  // namespace verletphysics3d
