/*
 * Runs the math classes' static creators, FM first, then gives FM a computed sine table.
 */
#include "MathStatics.h"

#include <cmath>

#include "core/Matrix33.h"
#include "core/Matrix34.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "core/Quaternion.h"
#include "core/Rect.h"
#include "core/math/FM.h"
#include "core/temporaries/Temporaries.h"

namespace vx::test {

// A full turn is 1024 steps, so 257 entries span a quarter turn with both ends: entry 0 is 0,
// entry 128 is 724 and entry 256 is 1024.
JavaPtr<JArray<short>> ruleSineTable() {
    JavaPtr<JArray<short>> table(new JArray<short>(257));
    for (int i = 0; i <= 256; ++i) {
        (*table)[i] = static_cast<short>(std::lround(1024.0 * std::sin(2.0 * M_PI * i / 1024.0)));
    }
    return table;
}

void setUpMathStatics() {
    core::math::FM::FM_globalStaticCreate();
    core::temporaries::Temporaries::Temporaries_globalStaticCreate();
    core::Point::Point_globalStaticCreate();
    core::Rect::Rect_globalStaticCreate();
    core::Point3D::Point3D_globalStaticCreate();
    core::Matrix33::Matrix33_globalStaticCreate();
    core::Matrix34::Matrix34_globalStaticCreate();
    core::Quaternion::Quaternion_globalStaticCreate();
    // Follows FM's creator, so that set-up cannot undo it.
    core::math::FM::installSineTable(ruleSineTable());
}

}  // namespace vx::test
