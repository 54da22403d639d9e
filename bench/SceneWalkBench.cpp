// The renderer's scene walk against the cost of a frame's clear and present:
// renderScenes over 64 scenes of 40 objects each (the back end's drawing
// calls counted, not made) plus 1,000 frustum tests of spheres, beside a
// clear and a present through the GL surface into the headless sink measured
// first in the same run. The walk is reported as time_vs_present, its time
// per frame over that of the clear and present.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "FrameBaseline.h"
#include "MathStatics.h"
#include "RecordingBackEnd.h"
#include "core/Point3D.h"
#include "render3d/AbstractRenderer.h"

namespace {

constexpr int32_t SCENES = 64;
constexpr int32_t OBJECTS = 40;
constexpr int32_t FRUSTUM_TESTS = 1000;

double presentSecondsPerFrame = 0;

void BM_ClearAndPresent(benchmark::State& state) {
    presentSecondsPerFrame = vxbench::clearAndPresentSeconds(state);
}

void BM_SceneWalk(benchmark::State& state) {
    vx::test::setUpMathStatics();
    render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
    auto renderer = jnew<testsupport::RecordingBackEnd>();
    renderer->quiet = true;
    renderer->setViewport(0, 0, 480, 320);
    renderer->setCamera(jnew<core::Point3D>(0, 2048, -4096), jnew<core::Point3D>(0, 0, 20480));
    auto place = jnew<core::Point3D>();
    for (int32_t s = 0; s < SCENES; ++s) {
        int32_t scene = renderer->createScene(OBJECTS, s % 2, s % 3 == 0 ? 1 : 0);
        for (int32_t i = 0; i < OBJECTS; ++i) {
            renderer->setObject(scene, i, i);
            place->set(i * 512 - 10240, s * 64, 4096 + s * 512);
            renderer->setObjectTransform(scene, i, core::Matrix33::IDENTITY(), place);
        }
    }
    std::vector<JavaPtr<core::Point3D>> centres;
    for (int32_t i = 0; i < FRUSTUM_TESTS; ++i) {
        centres.push_back(jnew<core::Point3D>((i * 7919) % 81920 - 40960,
                                              (i * 104729) % 20480 - 10240, (i * 613) % 90000));
    }
    int32_t visible = 0;
    renderer->primitives = 0;
    double seconds = vxbench::measureFrames(state, [&] {
        renderer->begin(nullptr, 0);
        renderer->renderScenes();
        for (const auto& c : centres) {
            visible += renderer->isInFrustum(c, 4096) ? 1 : 0;
        }
        renderer->end(0);
    });
    benchmark::DoNotOptimize(visible);
    state.counters["primitives_per_frame"] =
        static_cast<double>(renderer->primitives) / static_cast<double>(state.iterations());
    state.counters["time_vs_present"] =
        presentSecondsPerFrame > 0 ? seconds / presentSecondsPerFrame : 0;
}

// Registration order is run order: the present baseline comes first.
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneWalk)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
