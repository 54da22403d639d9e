/*
 * Holds the start-up table for the statics of the game classes and the loop that walks it.
 * initialiseAllStatics hands the table to runInOrder, which for each entry first reports the class
 * name to the trace, if there is one, and then calls the entry's function. The trace pointer is
 * the only state that changes here, so a trace must be in place before the loop starts if it is to
 * hear of the first steps.
 */
#include "staticproxy/StaticProxy.h"

#include <atomic>

#include "core/AsyncLoader.h"
#include "core/Matrix33.h"
#include "core/Matrix34.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "core/Quaternion.h"
#include "core/RM.h"
#include "core/Rect.h"
#include "core/graphics/AbstractGraphics.h"
#include "core/graphics/BitmapFont.h"
#include "core/math/FM.h"
#include "core/temporaries/Temporaries.h"
#include "core/util/HashtableFast.h"
#include "debug/Debug.h"
#include "debug/Profiler.h"
#include "game/IHeightMap.h"
#include "game3d/Bike.h"
#include "localization/Text.h"
#include "render3d/AbstractRenderer.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/opengles/ImageRenderer.h"
#include "render3d/opengles/PointSpriteRenderer.h"
#include "render3d/opengles/RendererGLES.h"
#include "sensor/Accelerometer.h"
#include "sound/mmapi/Sound.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace StaticProxy {

namespace {

// Later set-ups rely on earlier ones: the math constants and the temporaries
// pools first, the height map last.
constexpr SetUp GAME_CLASSES[GAME_CLASS_SET_UPS] = {
    {"core.math.FM", &core::math::FM::FM_globalStaticCreate},
    {"core.temporaries.Temporaries",
     &core::temporaries::Temporaries::Temporaries_globalStaticCreate},
    {"core.RM", &core::RM::RM_globalStaticCreate},
    {"core.Point", &core::Point::Point_globalStaticCreate},
    {"core.Rect", &core::Rect::Rect_globalStaticCreate},
    {"core.Point3D", &core::Point3D::Point3D_globalStaticCreate},
    {"core.Matrix33", &core::Matrix33::Matrix33_globalStaticCreate},
    {"core.Matrix34", &core::Matrix34::Matrix34_globalStaticCreate},
    {"core.Quaternion", &core::Quaternion::Quaternion_globalStaticCreate},
    {"core.AsyncLoader", &core::AsyncLoader::AsyncLoader_globalStaticCreate},
    {"core.graphics.BitmapFont", &core::graphics::BitmapFont::BitmapFont_globalStaticCreate},
    {"core.util.HashtableFast", &core::util::HashtableFast::HashtableFast_globalStaticCreate},
    {"core.graphics.AbstractGraphics",
     &core::graphics::AbstractGraphics::AbstractGraphics_globalStaticCreate},
    {"debug.Debug", &debug::Debug::Debug_globalStaticCreate},
    {"debug.Profiler", &debug::Profiler::Profiler_globalStaticCreate},
    {"render3d.AbstractRenderer", &render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate},
    {"render3d.opengles.ImageRenderer",
     &render3d::opengles::ImageRenderer::ImageRenderer_globalStaticCreate},
    {"render3d.ParticleSystem3D", &render3d::ParticleSystem3D::ParticleSystem3D_globalStaticCreate},
    {"render3d.opengles.PointSpriteRenderer",
     &render3d::opengles::PointSpriteRenderer::PointSpriteRenderer_globalStaticCreate},
    {"render3d.opengles.RendererGLES",
     &render3d::opengles::RendererGLES::RendererGLES_globalStaticCreate},
    {"localization.Text", &localization::Text::Text_globalStaticCreate},
    {"sensor.Accelerometer", &sensor::Accelerometer::Accelerometer_globalStaticCreate},
    {"sound.mmapi.Sound", &sound::mmapi::Sound::Sound_globalStaticCreate},
    {"verletphysics3d.VerletSystem3d",
     &verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate},
    {"game3d.Bike", &game3d::Bike::Bike_globalStaticCreate},
    {"game.IHeightMap", &game::IHeightMap::IHeightMap_globalStaticCreate},
};

// Starts as null, so nothing is reported until setTrace is called. It is atomic so that setting it
// on one thread while another runs the steps is not a data race.
std::atomic<Trace> trace{nullptr};

}  // namespace

void initialiseAllStatics() {
    runInOrder(GAME_CLASSES, GAME_CLASS_SET_UPS);
}

// The table has static storage, so the returned pointer stays valid for the whole run and must not
// be freed.
const SetUp* gameClassSetUps() {
    return GAME_CLASSES;
}

// The caller must supply at least count entries; a count of zero or less runs nothing.
void runInOrder(const SetUp* steps, int count) {
    for (int i = 0; i < count; ++i) {
        // Loaded again for each step, so a trace replaced by one step applies from the next. The
        // local copy makes the null test and the call use the same pointer.
        Trace t = trace.load(std::memory_order_acquire);
        if (t != nullptr) {
            // Reported before the step runs, so if start-up stops inside a step, the last name
            // reported is the one at work.
            t(steps[i].className);
        }
        if (steps[i].run != nullptr) {
            steps[i].run();
        }
    }
}

void setTrace(Trace t) {
    // Release pairs with the acquire load in runInOrder: what the setting thread wrote before this
    // call is visible to the trace when it runs.
    trace.store(t, std::memory_order_release);
}

}  // namespace StaticProxy
