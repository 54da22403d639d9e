// Test and benchmark helper: a physics listener that does the game's ground
// contact in onSatisfy: parts flagged 0x100 are pushed out of the height map
// and rub along it (applyFriction with (512, 512, 512)). Allocates nothing
// per call.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "game/IHeightMap.h"
#include "java/lang/Object.h"
#include "verletphysics3d/VerletSystem3d.h"
#include "verletphysics3d/VerletSystemListener3d.h"

namespace vx::test {

class GroundListener : public java::lang::Object,
                       public virtual verletphysics3d::VerletSystemListener3d {
  public:
    using System = JavaPtr<verletphysics3d::VerletSystem3d>;
    using Ints = JavaPtr<JArray<int32_t>>;

    static constexpr int32_t GROUND_FLAG = 0x100;

    VX_CLASS_ID("test.GroundListener")
    GroundListener* VELMinvokeconstructor(const JavaPtr<game::IHeightMap>& map);

    void preIntegrate(const System&) override {}
    void preSatisfy(const System&) override {}
    void onSatisfy(const System& s, const Ints& parts, const Ints& flags) override;
    void postSatisfy(const System&) override {}
    bool preDraw(const System&, int32_t, const JavaPtr<core::Point3D>&,
                 const JavaPtr<core::Matrix33>&) override {
        return false;
    }
    void onDeactivate(const System&) override {}

  private:
    JavaPtr<game::IHeightMap> map;
    JavaPtr<core::Point> pos;
    JavaPtr<core::Point> prev;
    JavaPtr<core::Point3D> rub;
    Ints mask;
};

}  // namespace vx::test
