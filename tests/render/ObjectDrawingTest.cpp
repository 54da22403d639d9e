// Objects and particles drawn by the OpenGL ES renderer on a real context
// (Mesa): the transform and colour calls of scene objects (through the
// recording GL), a scale read back in pixels, ids without a mesh, the
// particle batch in 3D and 2D mode, and billboards that face the camera from
// several directions, landing where the camera projects their centre.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GLStateCells.h"
#include "GlRendererSetUp.h"
#include "Manifest.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "PackBuilder.h"
#include "RecordingGL.h"
#include "core/Matrix33.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "kinds/MeshKind.h"
#include "platform/GLSurface.h"
#include "platform/Log.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/SceneObject.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using render3d::ParticleSystem3D;
using render3d::SceneObject;
using render3d::opengles::RendererGLES;
using vx::test::RecordingGL;

constexpr int32_t OD_OBJECTS = 330;
constexpr int32_t OD_WHITE = 300;  // 2 x 2 white texture
constexpr int32_t OD_SPRITES = 420;
constexpr int32_t OD_TYPES = 421;
constexpr int32_t OD_QUAD_MESH = 340;
constexpr int32_t OD_RED = static_cast<int32_t>(0xFFFF0000);

// A quad of half-size 0.25 (256 FM units) facing +z.
const char* const OD_QUAD =
    "v -0.25 -0.25 0\nv 0.25 -0.25 0\nv 0.25 0.25 0\nv -0.25 0.25 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n";

// Builds one row of 19 values in which just two vary: tex0 in column 11 and colours in column 17.
// The GL_ONE, GL_ZERO blend replaces what is in the framebuffer, so the pixel tests see the source
// colour unmixed.
std::vector<int64_t> odMaterial(int64_t tex0, int64_t colours) {
    // Unlit, no depth test, depth writes on.
    return {GL_SMOOTH, 0,    0,  1, GL_ALWAYS, 0,           GL_ONE,      GL_ZERO, 0, 0,
            0,         tex0, -1, 0, 0,         GL_MODULATE, GL_MODULATE, colours, -1};
}

// Two lowercase digits a byte, high half first, so 2 becomes "02" and 255 becomes "ff". This is
// the text form the manifest's blob resource is given in.
std::string odHex(const std::vector<uint8_t>& bytes) {
    static const char* const HEX = "0123456789abcdef";
    std::string hex;
    for (uint8_t c : bytes) {
        hex += HEX[c >> 4];
        hex += HEX[c & 15];
    }
    return hex;
}

// Materials: 0 plain (glColor), 1 particles (unit 0 on, vertex colours),
// 2 shadow. Object 0 the quad. Particle type 0: one red particle that stays.
void serveObjectTables() {
    nlohmann::json manifest;
    auto& r = manifest["resources"];
    auto table = [&](int id, const char* type, int width, const std::vector<int64_t>& v) {
        r.push_back({{"id", id}, {"type", type}, {"width", width}, {"values", v}});
    };
    table(28, "int", 3, vxtest::glStateCells());
    std::vector<int64_t> m;
    // The rows go into one flat table, so their order here is the material number: 57 values, read
    // back as three rows of 19.
    for (const auto& row : {odMaterial(-1, 0), odMaterial(-2, 1), odMaterial(-1, 0)}) {
        m.insert(m.end(), row.begin(), row.end());
    }
    table(328, "int", 19, m);
    const std::vector<uint8_t> mesh =
        tools::respack::MeshKind::build(OD_QUAD, nlohmann::json::object(), "fixture");
    // The width equals the byte count, which makes the whole mesh a single row.
    table(OD_QUAD_MESH, "ubyte", int(mesh.size()), std::vector<int64_t>(mesh.begin(), mesh.end()));
    // A single row of seven, so 0 is the one object id with a mesh; the test of ids without a mesh
    // relies on that.
    table(OD_OBJECTS, "int", 7, {0, 0, 0, -1, 0, OD_QUAD_MESH, 0});
    // The renderer's texture header (w, h, w, h, levels, format, type, bytes
    // a pixel), then 2 x 2 white RGBA.
    std::vector<uint8_t> texture;
    // Each header value takes two bytes, high byte first: GL_RGBA, 0x1908, becomes 0x19 and 0x08.
    // Eight values make a header of 16 bytes.
    for (int v : {2, 2, 2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4}) {
        texture.push_back(uint8_t(v >> 8));
        texture.push_back(uint8_t(v));
    }
    // Four texels of four bytes, all 255: opaque white, so a texture that modulates the vertex
    // colour leaves it unchanged.
    texture.insert(texture.end(), 16, 255);
    r.push_back({{"id", OD_WHITE}, {"type", "blob"}, {"hex", odHex(texture)}});
    table(OD_SPRITES, "int", 6, {OD_WHITE, 0, 0, 4096, 0, 1});
    // One row of 25 columns; those not set below stay 0.
    std::vector<int64_t> type(25, 0);
    type[2] = 1000 * 1024;
    type[3] = 1;
    type[4] = type[5] = 1024;
    // The same red in all four columns, so the colour does not depend on which of them is used.
    type[6] = type[7] = type[8] = type[9] = OD_RED;
    type[10] = type[14] = -1;
    type[16] = type[17] = 1024;
    table(OD_TYPES, "int", 25, type);
    // No resource here names a file, so the source directory is just a placeholder that exists.
    auto bundle = tools::respack::PackBuilder::build(tools::respack::Manifest::parse(
        manifest, tools::respack::SourceContext{std::filesystem::temp_directory_path()}));
    testsupport::MemoryBundle::install(
        testsupport::MemoryBundle::Files(bundle.begin(), bundle.end()));
    // Loads until RM reports that nothing is left, with a cap so that a load that never ends
    // cannot hang the test.
    for (int calls = 0; calls < 1000 && core::RM::load(); ++calls) {
    }
}

class ObjectDrawing : public testing::Test {
  protected:
    // The tables have to be loaded before init and the ParticleSystem3D constructor, which are
    // given their ids. The log sink is set last, so messages from the setup do not count in the
    // tests.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlRenderer(surface));
        ParticleSystem3D::ParticleSystem3D_globalStaticCreate();
        ParticleSystem3D::setBulletFactor(1024);
        serveObjectTables();
        renderer = jnew<RendererGLES>();
        renderer->init(OD_OBJECTS);
        renderer->setViewport(0, 0, 480, 320);
        graphics = jnew<core::graphics::MIDP20Graphics>();
        particles = jnew<ParticleSystem3D>(OD_SPRITES, OD_TYPES);
        platform::Log::setSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        // The sink captured this fixture's address; left in place, the next log line would write
        // into a destroyed object.
        platform::Log::setSink({});
        testsupport::MemoryBundle::install({});
    }

    // Puts a recorder in front of the renderer's GL. Calls are passed on, so drawing and GL state
    // stay real, but gl functions the test calls directly are not recorded. Pair it with
    // stopRecording: a second record in between would save the first recorder as realGL.
    JavaPtr<RecordingGL> record() {
        realGL = renderer->gl;
        auto recorder = jnew<RecordingGL>(renderer->gl);
        renderer->gl = recorder;
        return recorder;
    }
    void stopRecording() { renderer->gl = realGL; }
    static JavaPtr<core::Point3D> odPoint(int32_t x, int32_t y, int32_t z) {
        return jnew<core::Point3D>(x, y, z);
    }
    // The uneven position (100, 200, 300) makes swapped axes visible in a recorded translation.
    // Rotation and scale may be null, which stands for none.
    static JavaPtr<SceneObject> object(const JavaPtr<core::Matrix33>& rotation,
                                       const JavaPtr<core::Point3D>& scale, int32_t color) {
        auto o = jnew<SceneObject>();
        o->objectId = 0;
        o->position = odPoint(100, 200, 300);
        o->rotation = rotation;
        o->scale = scale;
        o->color = color;
        return o;
    }
    static std::vector<std::string> names(const RecordingGL& gl) {
        std::vector<std::string> out;
        for (const auto& c : gl.calls) {
            out.push_back(c.name);
        }
        return out;
    }
    // Lit pixels' bounding box in the 320 x 480 portrait frame: x0, y0, x1, y1
    // (exclusive ends), or all 0 when nothing is lit.
    static std::array<int, 4> litBox(int width, int height) {
        std::vector<uint8_t> px(size_t(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        // Starts inside out, so the first lit pixel sets all four sides. The far ends are x + 1
        // and y + 1, at least 1 once something is lit, which is why 0 in box[2] can mean that
        // nothing was.
        std::array<int, 4> box{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Looks at the red channel alone, enough for red shapes on black. Rows count from
                // the bottom, as GL returns them.
                if (px[(size_t(y) * width + x) * 4] > 128) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
                           std::max(box[3], y + 1)};
                }
            }
        }
        return box[2] == 0 ? std::array<int, 4>{0, 0, 0, 0} : box;
    }

    // Where GL's current projection and modelview put a point, in window
    // pixels of the 320 x 480 portrait frame.
    static std::array<double, 2> odGLWindow(const JavaPtr<core::Point3D>& p) {
        // Reads whatever matrices are current, so it has to be called after begin has set the
        // camera and before anything else changes them.
        float proj[16], view[16];
        glGetFloatv(GL_PROJECTION_MATRIX, proj);
        glGetFloatv(GL_MODELVIEW_MATRIX, view);
        const double w[4] = {double(p->x), double(p->y), double(p->z), 1.0};
        double eye[4] = {}, clip[4] = {};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // GL stores matrices by column, so row r of column c is element 4 * c + r. The
                // point goes through the modelview matrix first, then through the projection.
                eye[r] += view[4 * c + r] * w[c];
            }
        }
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                clip[r] += proj[4 * c + r] * eye[c];
            }
        }
        // After the division by w the range -1 to 1 is spread over 320 x 480, so 0 lands on the
        // middle, (160, 240). A point with w = 0 is not handled.
        return {(clip[0] / clip[3] + 1) * 160.0, (clip[1] / clip[3] + 1) * 240.0};
    }

    // First among the GL members and so destroyed last, after the renderer and the recorded GL
    // reference.
    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<RendererGLES> renderer;
    JavaPtr<core::graphics::MIDP20Graphics> graphics;
    JavaPtr<ParticleSystem3D> particles;
    RendererGLES::GL11Ref realGL;
    std::vector<std::string> logged;
};

TEST_F(ObjectDrawing, AnAbsentOrIdentityRotationOnlyTranslatesAndATurnLoadsOneMatrix) {
    renderer->begin(graphics, 0);
    auto turned = jnew<core::Matrix33>();
    // 256 is a quarter turn, as the integer matrix in the shadow test shows: the x axis becomes y
    // and the y axis becomes -x.
    turned->setRotationZ(256);
    for (const auto& rotation : {JavaPtr<core::Matrix33>(), core::Matrix33::IDENTITY(), turned}) {
        auto gl = record();
        // With the renderer's own 2D colour no colour call comes ahead of the push, so PushMatrix
        // can be expected as the first call.
        renderer->drawObject(object(rotation, nullptr, renderer->color2D), 0);
        stopRecording();
        const auto translations = gl->callsOf("Translatef");
        const auto matrices = gl->callsOf("MultMatrixf");
        if (rotation == turned) {
            EXPECT_TRUE(translations.empty());
            // The turned object's position travels in the same matrix as its rotation, so a
            // separate translation would move it twice.
            EXPECT_EQ(matrices.size(), 1u);
        } else {
            ASSERT_EQ(translations.size(), 1u);
            EXPECT_EQ(translations[0].args, (std::vector<double>{100, 200, 300}));
            EXPECT_TRUE(matrices.empty());
        }
        EXPECT_EQ(names(*gl).front(), "PushMatrix");
        EXPECT_EQ(names(*gl).back(), "PopMatrix");
    }
}

// The shadow takes the same transform and the shadow material (row 2).
TEST_F(ObjectDrawing, TheShadowTakesTheObjectsTransformAndTheShadowMaterial) {
    renderer->begin(graphics, 0);
    auto turned = jnew<core::Matrix33>();
    turned->setRotationZ(256);
    auto gl = record();
    renderer->drawObjectShadow(object(turned, odPoint(2048, 1024, 1024), OD_RED));
    stopRecording();
    EXPECT_EQ(gl->count("MultMatrixf"), 1u);
    ASSERT_EQ(gl->count("Scalef"), 1u);
    // Scales are in 1024ths: 2048 becomes 2 and 1024 becomes 1.
    EXPECT_EQ(gl->callsOf("Scalef")[0].args, (std::vector<double>{2, 1, 1}));
    EXPECT_EQ(gl->count("DrawElements"), 1u);
    EXPECT_EQ(renderer->currentMaterial, 2);
    // A shadow counts as a drawn object too.
    EXPECT_EQ(renderer->drawnObjects, 1);
    // The same axes as 16.16 fixed point; the translation column zeroed.
    JavaPtr<JArray<int32_t>> ints(new JArray<int32_t>(16));
    (*ints)[12] = (*ints)[15] = 7;
    // Each axis value grows from 1024 to 65536 for one whole. The two sevens show what is written:
    // element 12 is cleared, while element 15 keeps its 7, so a caller must fill that one in
    // itself.
    renderer->matrixToInts(turned, ints);
    EXPECT_EQ((std::vector<int32_t>(&(*ints)[0], &(*ints)[0] + 16)),
              (std::vector<int32_t>{0, 65536, 0, 0, -65536, 0, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 7}));
}

TEST_F(ObjectDrawing, AColourEqualToThe2DColourMakesNoColourCallAndWhiteFollows) {
    renderer->begin(graphics, 0);
    struct Case {
        int32_t color;
        std::vector<double> first;  // the colour call before the push, if any
    };
    // The second colour is ARGB: 0x33 is 51, and 51 / 255 = 0.2; 0x66 gives 0.4, 0x99 gives 0.6
    // and the alpha 0x80 is 128 / 255.
    const Case cases[] = {{renderer->color2D, {}},
                          {int32_t(0x80336699), {0.2, 0.4, 0.6, 128 / 255.0}}};
    for (const Case& c : cases) {
        auto gl = record();
        renderer->drawObject(object(nullptr, nullptr, c.color), 0);
        stopRecording();
        const auto colours = gl->callsOf("Color4f");
        ASSERT_FALSE(colours.empty());
        // Both cases end in white, so an object's colour does not tint what is drawn next.
        EXPECT_EQ(colours.back().args, (std::vector<double>{1, 1, 1, 1}));
        EXPECT_EQ(names(*gl).front(), c.first.empty() ? "PushMatrix" : "Color4f");
        if (!c.first.empty()) {
            ASSERT_EQ(colours.size(), 2u);
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(colours[0].args[i], c.first[i], 1e-6);
            }
        }
    }
}

// The quad is 0.5 wide; drawn 1:1 into a 64-pixel square it covers 16 x 16.
TEST_F(ObjectDrawing, AScaleOfTwoAlongXDrawsTwiceAsWideAndATurnStandsItUp) {
    auto turned = jnew<core::Matrix33>();
    turned->setRotationZ(256);
    struct Case {
        JavaPtr<core::Matrix33> rotation;
        JavaPtr<core::Point3D> scale;
        int width, height;
    };
    // In the third case the scale acts along the quad's own x axis before the turn, so the long
    // side ends up vertical, 16 x 32. Applied the other way round it would give 32 x 16.
    const Case cases[] = {{nullptr, nullptr, 16, 16},
                          {nullptr, odPoint(2048, 1024, 1024), 32, 16},
                          {turned, odPoint(2048, 1024, 1024), 16, 32}};
    for (const Case& c : cases) {
        // Sets GL up by hand instead of through begin, so no camera or screen rotation affects the
        // sizes. The viewport's 64 pixels span 2 units, so the 0.5 wide quad covers 16.
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Mesh vertices are in 1024ths; this brings the quad's 256 back to 0.25.
        glScalef(1.0f / 1024, 1.0f / 1024, 1.0f / 1024);
        auto o = object(c.rotation, c.scale, OD_RED);
        // The helper's position (100, 200, 300) would move the quad away from the middle that the
        // checks below expect.
        o->position = odPoint(0, 0, 0);
        renderer->drawObject(o, 0);
        glFinish();
        const auto box = litBox(64, 64);
        EXPECT_EQ(box[2] - box[0], c.width);
        EXPECT_EQ(box[3] - box[1], c.height);
        // First column plus exclusive end is twice the centre, so 64 means exactly 32; a 16 pixel
        // quad runs from 24 to 40.
        EXPECT_EQ(box[0] + box[2], 64) << "centred";
        EXPECT_EQ(box[1] + box[3], 64) << "centred";
    }
    EXPECT_EQ(renderer->drawnObjects, 3);
}

// The second round repeats the same four calls, yet the log keeps four lines: one for each kind of
// call and id. The recording must stay empty, without even a colour call or a matrix push.
TEST_F(ObjectDrawing, IdsWithoutAMeshDrawAndColourNothingAndAreLoggedOnce) {
    renderer->begin(graphics, 0);
    auto gl = record();
    for (int round = 0; round < 2; ++round) {
        auto o = object(nullptr, nullptr, OD_RED);
        o->objectId = 7;
        renderer->drawObject(o, 0);
        renderer->drawObjectShadow(o);
        renderer->drawObject(-1, core::Matrix33::IDENTITY(), odPoint(0, 0, 0));
        renderer->setObjectColor(1, OD_RED);
    }
    stopRecording();
    EXPECT_TRUE(gl->calls.empty());
    EXPECT_EQ(renderer->drawnObjects, 0);
    EXPECT_EQ(logged.size(), 4u);  // drawObject 7, shadow 7, drawObject -1, colour 1

    // Before the object table is loaded, nothing has a mesh.
    auto fresh = jnew<RendererGLES>();
    // This renderer never had init called, so even id 0, valid in the other one, has to be
    // refused.
    fresh->setObjectColor(0, OD_RED);
    fresh->drawObject(0, core::Matrix33::IDENTITY(), odPoint(0, 0, 0));
    EXPECT_EQ(fresh->drawnObjects, 0);
}

// No particle has been added, so the transform is pushed and popped with no draw call between. The
// sprite table is handed to the renderer all the same.
TEST_F(ObjectDrawing, NoLiveParticlePushesPopsAndFlushesAnEmptyBatch) {
    renderer->begin(graphics, 0);
    auto gl = record();
    renderer->drawParticles(particles);
    stopRecording();
    EXPECT_EQ(names(*gl), (std::vector<std::string>{"PushMatrix", "PopMatrix"}));
    EXPECT_EQ(renderer->particleDefinitions, particles->spriteTable);
}

TEST_F(ObjectDrawing, In2DParticlesLeaveDepthWritesOnAndThe2DColourRestored) {
    renderer->begin(graphics, 0);
    renderer->begin2D(graphics);
    renderer->setColor2D(int32_t(0xFF00FF00));
    // Positions are in 1024ths, so 100 << 10 stands for 100.
    particles->addParticle(0, 100 << 10, 100 << 10, 0);
    // The renderer's field and the real GL state are both switched off, so they agree at the start
    // and the draw has to turn depth writes on itself.
    renderer->depthMask = false;
    glDepthMask(GL_FALSE);
    auto gl = record();
    renderer->drawParticles(particles);
    stopRecording();
    EXPECT_EQ(gl->count("DrawElements"), 1u);
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_TRUE(renderer->depthMask);
    GLint array = -1, elements = -1;
    // A buffer left bound would make GL read later client array pointers as offsets into it.
    // Starting from -1 makes a query that writes nothing fail.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(array, 0);
    EXPECT_EQ(elements, 0);
    const auto colours = gl->callsOf("Color4f");
    ASSERT_FALSE(colours.empty());
    // 0xFF00FF00 as red, green, blue, alpha: the 2D colour is back after the red particle.
    EXPECT_EQ(colours.back().args, (std::vector<double>{0, 1, 0, 1}));
    EXPECT_EQ(names(*gl).back(), "PopMatrix");
    renderer->end2D();
}

// A landscape point (x, y) of the 480 x 320 view is GL window (320 - y, 480 - x).
TEST_F(ObjectDrawing, BillboardsFaceTheCameraAsSquaresCentredOnTheProjectedPoint) {
    const auto at = odPoint(500, 300, -200);
    // Added once and never advanced, so all the views look at the same particle.
    particles->addParticle(0, at);
    struct View {
        int32_t x, y, z;     // camera position
        int32_t dx, dy, dz;  // target offset from the particle
    };
    // The target offsets push the particle away from the middle of the screen, except in the third
    // view. At the exact centre, mirrored or swapped screen axes would go unnoticed.
    const View views[] = {{0, 0, -4096, 200, 0, 0},
                          {4096, 1000, 0, 0, -150, 100},
                          {-2500, 2500, -2500, 0, 0, 0},
                          {1500, -2000, 3000, -100, 200, 0},
                          {500, 4096, -200, 0, 0, 300}};
    for (const View& v : views) {
        renderer->setCamera(odPoint(at->x + v.x, at->y + v.y, at->z + v.z),
                            odPoint(at->x + v.dx, at->y + v.dy, at->z + v.dz));
        renderer->begin(graphics, 0);
        // Taken between begin, which loads the new camera's matrices, and drawParticles, which
        // works on the matrix stack itself.
        const auto glPoint = odGLWindow(at);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->drawParticles(particles);
        glFinish();
        const auto box = litBox(320, 480);
        const int w = box[2] - box[0], h = box[3] - box[1];
        // Without this an empty frame would pass the square check, since its box is 0 by 0.
        EXPECT_GT(w, 10) << v.x << " " << v.y << " " << v.z;
        EXPECT_NEAR(w, h, 1) << v.x << " " << v.y << " " << v.z;
        auto screen = odPoint(0, 0, 0);
        renderer->projectVertex(at, screen);
        // projectVertex gives landscape coordinates in 1024ths, and the axes swap on the way to
        // the window: a projected (245760, 163840) is (240, 160) and becomes (160, 240).
        const double gx = 320.0 - screen->y / 1024.0, gy = 480.0 - screen->x / 1024.0;
        const double cx = (box[0] + box[2]) / 2.0, cy = (box[1] + box[3]) / 2.0;
        // GL's own projection of the centre, exact but for the half pixel
        // the lit box is rounded to.
        EXPECT_NEAR(cx, glPoint[0], 0.5) << v.x << " " << v.y << " " << v.z;
        EXPECT_NEAR(cy, glPoint[1], 0.5) << v.x << " " << v.y << " " << v.z;
        // The camera's fixed-point projection adds up to 1.2 pixels of its
        // own (its axes are not exactly unit length).
        EXPECT_NEAR(cx, gx, 1.5) << v.x << " " << v.y << " " << v.z;
        EXPECT_NEAR(cy, gy, 1.5) << v.x << " " << v.y << " " << v.z;
        // Closes the frame opened by begin, so the next view starts a new one with its own camera.
        renderer->end(1);
    }
}

}  // namespace
