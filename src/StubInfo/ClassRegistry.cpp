/*
 * Pairs class names with functions that make an instance, and passes the pairs to the runtime's
 * Class. Each function is one instantiation of the same template, so a new class needs only its
 * include, a row and a higher count.
 */
#include "StubInfo/ClassRegistry.h"

#include "core/Matrix33.h"
#include "core/Matrix34.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "core/Quaternion.h"
#include "core/Rect.h"
#include "core/canvas/midp20/CanvasMIDP20GameTouchscreen.h"
#include "core/graphics/MIDP20Graphics.h"
#include "render3d/opengles/RendererGLES.h"
#include "sound/mmapi/Sound.h"

namespace stubinfo {

namespace {

// A fresh instance: native constructor, then the no-argument constructor body.
template <class T>
JavaPtr<java::lang::Object> create() {
    return jnew<T>();
}

// The names are plain text, not derived from the C++ types: renaming a type leaves its name here
// as it was.
constexpr ApplicationClass CLASSES[APPLICATION_CLASS_COUNT] = {
    {"render3d.opengles.RendererGLES", &create<render3d::opengles::RendererGLES>},
    {"core.canvas.midp20.CanvasMIDP20GameTouchscreen",
     &create<core::canvas::midp20::CanvasMIDP20GameTouchscreen>},
    {"core.graphics.MIDP20Graphics", &create<core::graphics::MIDP20Graphics>},
    {"core.Point", &create<core::Point>},
    {"core.Rect", &create<core::Rect>},
    {"core.Point3D", &create<core::Point3D>},
    {"core.Matrix33", &create<core::Matrix33>},
    {"core.Matrix34", &create<core::Matrix34>},
    {"core.Quaternion", &create<core::Quaternion>},
    {"sound.mmapi.Sound", &create<sound::mmapi::Sound>},
};

}  // namespace

const ApplicationClass* applicationClasses() {
    return CLASSES;
}

void registerApplicationClasses() {
    for (const ApplicationClass& c : CLASSES) {
        // A row left out of the table would be all null, and is skipped here as well.
        if (c.factory != nullptr) {
            java::lang::Class::registerClass(c.name, c.factory);
        }
    }
}

}  // namespace stubinfo
