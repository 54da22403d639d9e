// Shared pieces of the scene and camera tests: a small bundle of int tables
// built by respack's library and served from memory (an object-definition
// table, placement tables with and without rotations, an animation table, a
// background table using each flag, a bounding-box table, a sky), a particle
// system that only counts, and a test base with a recording back end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Manifest.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "PackBuilder.h"
#include "RecordingBackEnd.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "render3d/AbstractRenderer.h"
#include "render3d/IParticleSystem3D.h"

namespace scenetest {

// Resource ids of the fixture tables.
constexpr int32_t OBJECT_DEFS = 400;
constexpr int32_t PLACED = 401;    // two rows with rotations
constexpr int32_t ANIMATED = 402;  // objects 12 and 7
constexpr int32_t ANIMATIONS = 403;
constexpr int32_t BACKGROUNDS = 404;
constexpr int32_t BOX = 405;
constexpr int32_t SKY = 406;
constexpr int32_t RENDER_STATES = 407;

constexpr int32_t CLEAR_RED = static_cast<int32_t>(0xFFAA0000);
constexpr int32_t CLEAR_BLUE = static_cast<int32_t>(0xFF0000BB);
constexpr int32_t SKY_IMAGE = 77;

inline nlohmann::json intTable(int32_t id, int32_t width, const std::vector<int64_t>& cells) {
    return {{"id", id}, {"type", "int"}, {"width", width}, {"values", cells}};
}

// Builds the fixture bundle with respack and makes it core::RM's.
inline void serveSceneTables() {
    nlohmann::json manifest;
    auto& r = manifest["resources"];
    std::vector<int64_t> defs;
    for (int32_t row = 0; row < 16; ++row) {
        // Columns 0-2 unused, 3 bounding box, 4 material, 5 mesh, 6 value.
        defs.insert(defs.end(), {0, 0, 0, row == 5 ? BOX : -1, 0, 0, 0});
    }
    r.push_back(intTable(OBJECT_DEFS, 7, defs));
    // Object 3 turned a quarter about Z (X -> Y), object 4 unturned.
    r.push_back(
        intTable(PLACED, 13, {3, 1024, 2048, 3072, 0,    1024, 0, -1024, 0,    0, 0, 0, 1024,  //
                              4, 0,    0,    5120, 1024, 0,    0, 0,     1024, 0, 0, 0, 1024}));
    r.push_back(intTable(ANIMATED, 4, {12, 0, 0, 0, 7, 0, 0, 0}));
    // Object 12 cycles over 10..13, three frames a step.
    r.push_back(intTable(ANIMATIONS, 4, {99, 1, 1, 1, 12, 10, 4, 3, 12, 0, 9, 9}));
    // Rows: clear only; image only; clear and sky; clear, image and sky.
    r.push_back(intTable(BACKGROUNDS, 5, {1, CLEAR_RED,  0,         0,   0,    //
                                          2, CLEAR_BLUE, SKY_IMAGE, 0,   0,    //
                                          5, CLEAR_BLUE, 0,         SKY, 512,  //
                                          7, CLEAR_RED,  SKY_IMAGE, SKY, 2048}));
    r.push_back(intTable(BOX, 6, {100, 0, 0, 512, 256, 128}));
    r.push_back(intTable(SKY, 13, {9, 0, 0, 10240, 1024, 0, 0, 0, 1024, 0, 0, 0, 1024}));
    r.push_back(intTable(RENDER_STATES, 3, {0, 0x1234, 0x5678, 0, 0x00FF, -1}));
    auto bundle = tools::respack::PackBuilder::build(tools::respack::Manifest::parse(
        manifest, tools::respack::SourceContext{std::filesystem::temp_directory_path()}));
    testsupport::MemoryBundle::install(
        testsupport::MemoryBundle::Files(bundle.begin(), bundle.end()));
    for (int calls = 0; calls < 1000 && core::RM::load(); ++calls) {
    }
}

// A particle system that draws nothing of its own.
class CountingParticles : public java::lang::Object, public virtual render3d::IParticleSystem3D {
  public:
    VX_CLASS_ID("test.CountingParticles")
    CountingParticles* VELMinvokeconstructor() { return this; }
    int32_t getMaxParticles() override { return 0; }
    IntArray getParticleDefinitions() override { return nullptr; }
    void reset() override {}
    void addParticle(int32_t, const Vec&) override {}
    void addParticle(int32_t, int32_t, int32_t, int32_t) override {}
    void addParticle(int32_t, const Vec&, const Vec&) override {}
    void tick() override {}
    void resetEnumeration() override {}
    IntArray vlptr_enumerate() override { return nullptr; }
};

class SceneTest : public ::testing::Test {
  protected:
    using Renderer = JavaPtr<testsupport::RecordingBackEnd>;
    using Vec = JavaPtr<core::Point3D>;
    using Mat = JavaPtr<core::Matrix33>;

    void SetUp() override {
        vx::test::setUpMathStatics();
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        serveSceneTables();
        renderer = jnew<testsupport::RecordingBackEnd>();
        renderer->init(OBJECT_DEFS);
        renderer->setViewport(0, 0, 480, 320);
        graphics = jnew<core::graphics::MIDP20Graphics>();
    }
    void TearDown() override { testsupport::MemoryBundle::install({}); }

    // One frame's walk: begin without clears, renderScenes; the calls made.
    std::vector<std::string> walk() {
        renderer->begin(graphics, 0);
        renderer->calls.clear();
        renderer->renderScenes();
        return renderer->calls;
    }
    static Vec point(int32_t x, int32_t y, int32_t z) { return jnew<core::Point3D>(x, y, z); }

    Renderer renderer;
    JavaPtr<core::graphics::MIDP20Graphics> graphics;
};

}  // namespace scenetest
