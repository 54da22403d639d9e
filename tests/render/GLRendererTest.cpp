// The OpenGL ES renderer on a real context (Mesa): the state cache, materials
// and lights through the recording GL, the frame's fog, projection and sky
// queried back from GL, depth-only scenes, and the two projections (the
// camera's own and GL's) landing on the same portrait pixels.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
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
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "platform/GLSurface.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using render3d::opengles::RendererGLES;
using vx::test::RecordingGL;

// Ids of the fixture tables that serveGLTables stores and the tests hand to the renderer by id.
// Tables 28 and 328 have no constant because no test passes them.
constexpr int32_t LIGHTS = 329;
constexpr int32_t OBJECTS = 400;
constexpr int32_t PLACED = 401;
constexpr int32_t DEPTH_PLACED = 402;
constexpr int32_t SKY = 403;
constexpr int32_t BACKGROUNDS = 404;

// Fixture materials: the game's first rows, then two rows for the unit tests.
constexpr int32_t MAT_TEX_ENABLED = 3;   // column 11 = 0
// With lighting on here and in row 3, the two rows differ just in column 11, so a change of
// streams or texturing between them comes from that cell alone.
constexpr int32_t MAT_TEX_OFF = 4;       // column 11 = -1
constexpr int32_t MAT_TWO_MODES = 5;     // unit 0 GL_REPLACE, unit 1 GL_ADD
constexpr int32_t MAT_TWO_UNITS_ON = 6;  // both units enabled, both GL_MODULATE

// Cells lie row after row in one flat list and width cuts it into rows, so the list must be a
// whole multiple of width long. The cells are 64 bits wide so that an ARGB value such as
// 0xFF102030 stays positive.
nlohmann::json glIntTable(int32_t id, int32_t width, const std::vector<int64_t>& cells) {
    return {{"id", id}, {"type", "int"}, {"width", width}, {"values", cells}};
}

// Builds the 19 cells of one material. tex0 and tex1 land in columns 11 and 12, env0 and env1 in
// columns 15 and 16, and lighting fills columns 1 and 2, which is how a lit row also gets its
// depth test. Adding or dropping a cell shifts the rows after it, since the table is cut by width
// alone.
std::vector<int64_t> materialRow(int64_t lighting, int64_t tex0, int64_t tex1, int64_t env0,
                                 int64_t env1) {
    // Lit rows depth-test (state 1), unlit ones do not.
    return {GL_SMOOTH, lighting, lighting, 1, GL_LEQUAL, 0,    GL_ONE, GL_ZERO, 0, 0,
            0,         tex0,     tex1,     0, 0,         env0, env1,   0,       0};
}

// Builds the fixture tables in memory, packs them, installs the pack and loads it. It has to run
// before the renderer's init, which is given the id of one of these tables.
void serveGLTables() {
    nlohmann::json manifest;
    auto& r = manifest["resources"];
    r.push_back(glIntTable(28, 3, vxtest::glStateCells()));
    std::vector<int64_t> materials;
    auto add = [&](const std::vector<int64_t>& row) {
        materials.insert(materials.end(), row.begin(), row.end());
    };
    // The order of these calls sets the material numbers: the first is material 0 and the last is
    // 6. The MAT_ constants and the out-of-range test, which takes 7 as the first number past the
    // end, depend on it.
    add(materialRow(0, -2, -1, GL_MODULATE, GL_MODULATE));
    add(materialRow(0, -1, -1, GL_MODULATE, GL_MODULATE));
    add(materialRow(0, -1, -1, GL_MODULATE, GL_MODULATE));
    add(materialRow(1, 0, -1, GL_MODULATE, GL_MODULATE));
    add(materialRow(1, -1, -1, GL_MODULATE, GL_MODULATE));
    add(materialRow(0, -2, 0, GL_REPLACE, GL_ADD));
    add(materialRow(0, -2, 0, GL_MODULATE, GL_MODULATE));
    r.push_back(glIntTable(328, 19, materials));
    // Six GL lights, then six slot-only ones.
    std::vector<int64_t> lights;
    // Column 0 holds the kind of light, 1 for rows 0 to 5 and 2 for rows 6 to 11. Colours are in
    // 1024ths: the 512 in column 4 is read back from GL as a red diffuse of 0.5.
    for (int i = 0; i < 12; ++i) {
        std::vector<int64_t> row = {i < 6 ? 1 : 2, 100, 200, 300, 512, 768, 1024, 0, 0, 0, 0,
                                    1024,          0};
        lights.insert(lights.end(), row.begin(), row.end());
    }
    r.push_back(glIntTable(LIGHTS, 13, lights));
    std::vector<int64_t> objects;
    // Four objects, numbered 0 to 3. The ordinary scene places 1, the depth-only scene 2 and the
    // sky 3, so the object number in a drawn record tells which scene it came from.
    for (int i = 0; i < 4; ++i) {
        objects.insert(objects.end(), {0, 0, 0, -1, 0, 0, 0});
    }
    r.push_back(glIntTable(OBJECTS, 7, objects));
    // Column 0 is the object. Three zero cells follow, then nine that form an identity matrix with
    // 1024 as one, so the object is placed at the origin, unturned and unscaled.
    r.push_back(glIntTable(PLACED, 13, {1, 0, 0, 0, 1024, 0, 0, 0, 1024, 0, 0, 0, 1024}));
    r.push_back(glIntTable(DEPTH_PLACED, 13, {2, 0, 0, 0, 1024, 0, 0, 0, 1024, 0, 0, 0, 1024}));
    r.push_back(glIntTable(SKY, 13, {3, 0, 0, 0, 1024, 0, 0, 0, 1024, 0, 0, 0, 1024}));
    // Rows: clear and sky at factor 512; clear and the background image.
    r.push_back(glIntTable(BACKGROUNDS, 5,
                           {5, int64_t(0xFF102030), 0, SKY, 512, 3, int64_t(0xFF102030), 0, 0, 0}));
    // Every table carries its values inline and the manifest names no source file, so the
    // temporary directory merely fills the source context.
    auto bundle = tools::respack::PackBuilder::build(tools::respack::Manifest::parse(
        manifest, tools::respack::SourceContext{std::filesystem::temp_directory_path()}));
    testsupport::MemoryBundle::install(
        testsupport::MemoryBundle::Files(bundle.begin(), bundle.end()));
    // Loading goes in steps: load is called until it returns false. The cap of 1000 calls keeps a
    // load that does not finish from hanging the test run.
    for (int calls = 0; calls < 1000 && core::RM::load(); ++calls) {
    }
}

// Notes each object drawn and whether colour was written while it was.
class ProbeRenderer : public RendererGLES {
  public:
    struct Drawn {
        int32_t object;
        bool colour;
    };
    using RendererGLES::drawObject;
    // Records the object in place of drawing it and does not call the base class, so the fixture
    // needs no geometry. The write mask is read from GL itself, not from the renderer's cache, and
    // its red entry stands for all four channels.
    void drawObject(const SceneObjectRef& object, int32_t) override {
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        drawn.push_back({object->getObject(frame), mask[0] == GL_TRUE});
    }
    std::vector<Drawn> drawn;
};

class GLRenderer : public testing::Test {
  protected:
    // The order matters: the context must exist before init, which already talks to GL, and the
    // tables must be loaded before init is given OBJECTS. If the context cannot be made, the
    // assertion ends SetUp and the test body does not run. The viewport is landscape, 480 x 320,
    // while the window behind it is portrait, 320 x 480.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlRenderer(surface));
        serveGLTables();
        renderer = jnew<ProbeRenderer>();
        renderer->init(OBJECTS);
        renderer->setViewport(0, 0, 480, 320);
        graphics = jnew<core::graphics::MIDP20Graphics>();
    }
    // Installs an empty bundle so that the fixture's tables do not stay served for whatever test
    // runs next.
    void TearDown() override { testsupport::MemoryBundle::install({}); }

    // Puts the recording GL between the renderer and the binding.
    JavaPtr<RecordingGL> record() {
        // The recorder wraps the GL the renderer holds now, so calls are logged and still reach
        // the real context, and tests can query GL afterwards. Calls made before this point are
        // not in the log.
        auto recorder = jnew<RecordingGL>(renderer->gl);
        renderer->gl = recorder;
        return recorder;
    }

    // glGetFloatv writes as many values as the name has, up to 16 for a matrix, so the buffer
    // takes the largest case although just the first value is returned.
    static float getFloat(GLenum name) {
        GLfloat v[16] = {};
        glGetFloatv(name, v);
        return v[0];
    }
    // The 16 values come in GL's column-major order: row r of column c is at 4 * c + r.
    static std::vector<float> matrix(GLenum name) {
        std::vector<float> m(16);
        glGetFloatv(name, m.data());
        return m;
    }
    // Far plane of a perspective projection matrix.
    static float farOf(const std::vector<float>& m) { return m[14] / (m[10] + 1.0f); }
    static JavaPtr<core::Point3D> point(int32_t x, int32_t y, int32_t z) {
        return jnew<core::Point3D>(x, y, z);
    }
    // x and y are GL window coordinates, counted from the bottom left of the portrait window.
    static std::vector<uint8_t> pixelAt(int x, int y) {
        std::vector<uint8_t> p(4);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    // Declared first and therefore destroyed last, so the handles to the renderer and the graphics
    // go while the GL context still exists.
    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<ProbeRenderer> renderer;
    JavaPtr<core::graphics::MIDP20Graphics> graphics;
};

// ---- materials and the state cache ----------------------------------------------

TEST_F(GLRenderer, BindingTheSameMaterialAgainCallsNoGL) {
    auto gl = record();
    const int32_t mask = renderer->bindMaterial(MAT_TEX_ENABLED);
    EXPECT_FALSE(gl->calls.empty());
    // Empties the log, so whatever it holds after the second bind was caused by that bind.
    gl->clear();
    EXPECT_EQ(renderer->bindMaterial(MAT_TEX_ENABLED), mask);
    EXPECT_TRUE(gl->calls.empty()) << gl->calls.front().name;
    // Row 3 is lit and has unit 0 on and unit 1 off, which asks for positions, normals and one set
    // of texture coordinates.
    EXPECT_EQ(mask, RendererGLES::STREAM_POSITIONS | RendererGLES::STREAM_NORMALS |
                        RendererGLES::STREAM_UV0);
}

// Goes on, off and on again, so that both directions of the change are seen and not just the first
// bind from GL's initial state.
TEST_F(GLRenderer, TextureColumnZeroEnablesTheUnitAndMinusOneDisablesIt) {
    struct Case {
        int32_t material;
        bool textured;
    } cases[] = {{MAT_TEX_ENABLED, true}, {MAT_TEX_OFF, false}, {MAT_TEX_ENABLED, true}};
    auto gl = record();
    for (const Case& c : cases) {
        gl->clear();
        const int32_t mask = renderer->bindMaterial(c.material);
        EXPECT_EQ((mask & RendererGLES::STREAM_UV0) != 0, c.textured) << c.material;
        // GL_TEXTURE_2D is looked up on the active unit and GL_TEXTURE_COORD_ARRAY on the client
        // active unit. Both must be set to unit 0 or the queries below could answer for unit 1.
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, c.textured) << c.material;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY) == GL_TRUE, c.textured) << c.material;
        EXPECT_EQ(gl->count("BindTexture"), 0u) << "0 enables without binding";
        // The renderer remembers the unit it selected last. As -1 matches no unit, the next bind
        // selects its unit again and does not rely on a remembered value that GL no longer has.
        renderer->activeTexture = -1;  // the test moved GL's active unit
    }
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
}

TEST_F(GLRenderer, EachUnitGetsItsOwnEnvironmentMode) {
    // Starts with both units enabled and on GL_MODULATE, so the next bind has to change the mode
    // on both. A mode remembered once for both units, or sent to the wrong one, would show in the
    // values read back.
    renderer->bindMaterial(MAT_TWO_UNITS_ON);
    renderer->bindMaterial(MAT_TWO_MODES);
    GLint modes[2] = {};
    for (int unit = 0; unit < 2; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &modes[unit]);
    }
    EXPECT_EQ(modes[0], GL_REPLACE);
    EXPECT_EQ(modes[1], GL_ADD);
}

// The table has rows 0 to 6. One past the end and one before the start must both give -1 and leave
// GL untouched.
TEST_F(GLRenderer, MaterialsOutsideTheTableAreRefused) {
    auto gl = record();
    EXPECT_EQ(renderer->bindMaterial(7), -1);
    EXPECT_EQ(renderer->bindMaterial(-1), -1);
    EXPECT_TRUE(gl->calls.empty());
}

TEST_F(GLRenderer, DepthMaskStartsAsGLsAndBeginForgetsTheMaterial) {
    EXPECT_TRUE(renderer->depthMask);
    renderer->bindMaterial(0);  // state 1 off
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // begin turns the depth test on behind the material's back. If it also kept material 0 as the
    // bound one, the next bind would count as a repeat, make no GL call and leave the depth test
    // on.
    renderer->begin(graphics, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    renderer->bindMaterial(0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "the material is bound again after begin";
}

// ---- lights ---------------------------------------------------------------------

TEST_F(GLRenderer, FiveGLLightsAndFiveSlotLights) {
    // A GL light's handle is its light number, 0 to 4. Slot lights get handles from -2 downwards,
    // because -1 means that no light was free.
    for (int32_t row = 0; row < 5; ++row) {
        EXPECT_EQ(renderer->setLight(LIGHTS, row), row);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + row));
    }
    EXPECT_EQ(renderer->setLight(LIGHTS, 5), -1) << "a sixth GL light";
    GLfloat diffuse[4] = {};
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(diffuse[3], 1.0f);

    EXPECT_EQ(renderer->setLight(LIGHTS, 6), -2);
    EXPECT_EQ(renderer->setLight(LIGHTS, 7), -3);
    renderer->disableLight(-3);
    // A freed slot is used again before a new one is opened: -3 comes back first, and the next
    // light gets -4.
    EXPECT_EQ(renderer->setLight(LIGHTS, 8), -3) << "-3 was freed";
    EXPECT_EQ(renderer->setLight(LIGHTS, 9), -4);

    renderer->disableLight(1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    // Row 5 was refused while all five lights were taken. Now it gets light 1, the one just freed.
    EXPECT_EQ(renderer->setLight(LIGHTS, 5), 1);
    // Handles setLight never gives change nothing.
    auto kept = renderer->glLights;
    auto keptSoft = renderer->softLights;
    for (int32_t handle : {-1, 5, 99, -7, -100}) {
        renderer->disableLight(handle);
    }
    EXPECT_EQ(renderer->glLights, kept);
    EXPECT_EQ(renderer->softLights, keptSoft);
}

// ---- the frame ----------------------------------------------------------------------

TEST_F(GLRenderer, InitBringsGLUpBeforeAnyFrame) {
    EXPECT_NE(renderer->gl, nullptr);
    EXPECT_EQ(renderer->setLight(LIGHTS, 0), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
}

// The binding's display and surface are null; shutting down must still stop
// GL drawing on the view, or the context stays bound to the game thread.
int glRendererViewStops = 0;
TEST_F(GLRenderer, ShutDownStopsGLDrawingOnTheView) {
    // Set back to zero here because the counter outlives the test, for example when the tests are
    // repeated in one process. It has to be a global, as the hook is a lambda without captures.
    glRendererViewStops = 0;
    javax::microedition::khronos::egl::setEGLShellHooks(
        {nullptr, [] { ++glRendererViewStops; }, nullptr, nullptr});
    renderer->shutDown();
    // Takes the hook out again before the check, so that later tests do not run it.
    javax::microedition::khronos::egl::setEGLShellHooks({});
    EXPECT_EQ(glRendererViewStops, 1);
}

TEST_F(GLRenderer, ClearColourReadsBackJustBelowFull) {
    // The top byte is zero, yet alpha reads back as 255, so clearColorBuffer does not use the
    // argument's alpha. White gives 255 / 256 of full, which is 254.004 on the 0 to 255 scale and
    // is stored as 254.
    renderer->clearColorBuffer(0x00FFFFFF);
    EXPECT_EQ(pixelAt(10, 10), (std::vector<uint8_t>{254, 254, 254, 255}));
    // Each channel c is handed to GL as c / 256, so 0x99 reads 0x98.
    graphics->setColor(static_cast<int32_t>(0xFF336699));
    renderer->begin(graphics, RendererGLES::BEGIN_CLEAR_COLOR);
    // Red is 51 / 256 * 255 = 50.8, stored as 51 (0x33). Blue is 153 / 256 * 255 = 152.4, stored
    // as 152 (0x98). The pixel is the corner opposite the origin, and a clear that covered just
    // part of the window could miss it.
    EXPECT_EQ(pixelAt(319, 479), (std::vector<uint8_t>{0x33, 0x66, 0x98, 255}));
}

TEST_F(GLRenderer, DefaultFogIsBlackAndLinearOverTheLastTenthOfFar) {
    renderer->setNearFar(64, 1000);
    renderer->begin(graphics, 0);
    // The far plane in use is 65536 although setNearFar was given 1000. The fog's range follows
    // from it: it starts at 0.9 * 65536 = 58982.4 and ends at 65536.
    EXPECT_EQ(renderer->far, 65536);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(getFloat(GL_FOG_MODE), float(GL_LINEAR));
    EXPECT_FLOAT_EQ(getFloat(GL_FOG_START), 58982.4f);
    EXPECT_FLOAT_EQ(getFloat(GL_FOG_END), 65536.0f);
    GLfloat colour[4] = {1, 1, 1, 0};
    glGetFloatv(GL_FOG_COLOR, colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 0, 0, 1}));
    // setFog just notes the choice. GL's fog state changes in begin, so the frame under way keeps
    // its fog.
    renderer->setFog(-1);
    EXPECT_TRUE(glIsEnabled(GL_FOG)) << "until the next begin";
    renderer->begin(graphics, 0);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

TEST_F(GLRenderer, TheProjectionIsARealFrustumWithTheCameraSFar) {
    renderer->setCamera(point(0, 1024, -4096), point(0, 0, 0));
    renderer->begin(graphics, 0);
    auto p = matrix(GL_PROJECTION_MATRIX);
    // Element 11 is -1 in a frustum matrix, which makes clip w the distance in front of the eye.
    // An orthographic matrix has 0 there.
    EXPECT_EQ(p[11], -1.0f) << "perspective";
    EXPECT_GT(p[0], 0.0f);
    EXPECT_GT(p[5], 0.0f);
    // farOf divides -2fn / (f - n) by -2n / (f - n), which leaves f. With a far plane this large,
    // m[10] is so close to -1 that adding 1 loses many digits, hence the tolerance of one part in
    // a thousand.
    EXPECT_NEAR(farOf(p), 65536.0f, 65536.0f * 1e-3f);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The 480 x 320 view given in SetUp reaches GL with its sides swapped, as the scene is turned
    // by the projection.
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 320, 480}));
}

// A landscape point (x, y) of the 480 x 320 view is GL window (320 - y, 480 - x).
TEST_F(GLRenderer, GLsProjectionAgreesWithTheCamera) {
    renderer->setCamera(point(3000, 2000, -8000), point(0, 512, 0));
    renderer->begin(graphics, 0);
    auto proj = matrix(GL_PROJECTION_MATRIX);
    auto view = matrix(GL_MODELVIEW_MATRIX);
    // A fixed seed makes a failure repeatable, with the same points on each run of the same build.
    std::mt19937 random(24);
    std::uniform_int_distribution<int32_t> coordinate(-6000, 6000);
    int checked = 0;
    for (int i = 0; i < 400 && checked < 60; ++i) {
        // One draw per statement: a call's arguments go in the compiler's order.
        const int32_t x = coordinate(random);
        const int32_t y = coordinate(random);
        const int32_t z = coordinate(random);
        auto world = point(x, y, z);
        auto screen = point(0, 0, 0);
        renderer->projectVertex(world, screen);
        // projectVertex gives landscape pixels in 1024ths, so 245760 is x = 240, the middle of the
        // view.
        const double sx = screen->x / 1024.0, sy = screen->y / 1024.0;
        // Points behind the camera or outside the view are skipped. That is why up to 400 are
        // tried to find 60.
        if (screen->z <= 0 || sx < 0 || sx > 480 || sy < 0 || sy > 320) {
            continue;
        }
        double eye[4], clip[4];
        const double w[4] = {double(world->x), double(world->y), double(world->z), 1.0};
        for (int r = 0; r < 4; ++r) {
            eye[r] = 0;
            for (int c = 0; c < 4; ++c) {
                eye[r] += view[4 * c + r] * w[c];
            }
        }
        for (int r = 0; r < 4; ++r) {
            clip[r] = 0;
            for (int c = 0; c < 4; ++c) {
                clip[r] += proj[4 * c + r] * eye[c];
            }
        }
        // GL clips what lies behind the eye or beyond the near and far planes, so such a point has
        // no window position to compare.
        if (clip[3] <= 0 || std::fabs(clip[2] / clip[3]) > 1) {
            continue;
        }
        // Clip coordinates from -1 to 1 are spread over 320 x 480, so half of each side is the
        // factor. The view's centre, landscape (240, 160), gives 0 and 0 here and so window (160,
        // 240), which matches 320 - 160 and 480 - 240.
        const double wx = (clip[0] / clip[3] + 1) * 160.0;
        const double wy = (clip[1] / clip[3] + 1) * 240.0;
        EXPECT_NEAR(wx, 320.0 - sy, 1.0) << world->x << " " << world->y << " " << world->z;
        EXPECT_NEAR(wy, 480.0 - sx, 1.0) << world->x << " " << world->y << " " << world->z;
        ++checked;
    }
    // Without this the test would pass even if nearly all points had been skipped.
    EXPECT_GE(checked, 20);
}

TEST_F(GLRenderer, TheSkyPassDrawsFarWithoutFogAndRestoresTheProjection) {
    renderer->setCamera(point(2048, 1024, -4096), point(0, 0, 0));
    renderer->setBackground(BACKGROUNDS, 0);
    renderer->begin(graphics, 0);  // fog set up
    auto gl = record();
    renderer->begin(graphics, RendererGLES::BEGIN_CLEAR_COLOR);
    auto frustums = gl->callsOf("Frustumf");
    ASSERT_EQ(frustums.size(), 2u);
    // The last argument of glFrustumf is the far plane. The sky is drawn with one eight times as
    // far as the scene's, 524288.
    EXPECT_EQ(frustums[0].args[5], 8.0 * 65536.0) << "the sky's far";
    EXPECT_EQ(frustums[1].args[5], 65536.0) << "far restored";
    auto translations = gl->callsOf("Translatef");
    ASSERT_GE(translations.size(), 2u);
    // The sky's camera sits at half the camera's position (factor 512).
    EXPECT_EQ(translations[0].args, (std::vector<double>{-1024, -512, 2048}));
    EXPECT_EQ(translations[1].args, (std::vector<double>{-2048, -1024, 4096}));
    const size_t fogOff = gl->indexOf("Disable", GL_FOG);
    const size_t skyFrustum = gl->indexOf("Frustumf", -1);
    const size_t fogOn = gl->indexOf("Enable", GL_FOG);
    EXPECT_LT(fogOff, skyFrustum);
    EXPECT_LT(skyFrustum, fogOn);
    // This closes the chain of comparisons: switching fog off, the sky's frustum and switching fog
    // on come in this order, and all three lie inside the log.
    EXPECT_LT(fogOn, gl->calls.size());
    // No scene was added and renderScenes was not called, so the one object drawn came from begin
    // itself.
    ASSERT_EQ(renderer->drawn.size(), 1u);
    EXPECT_EQ(renderer->drawn[0].object, 3) << "the sky's object";
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(renderer->far, 65536);
    auto position = point(0, 0, 0);
    renderer->getCameraPosition(position);
    // The halved position was for the sky alone. Afterwards the camera reports its own again.
    EXPECT_EQ(position->x, 2048);
    EXPECT_NEAR(farOf(matrix(GL_PROJECTION_MATRIX)), 65536.0f, 65536.0f * 1e-3f);
}

TEST_F(GLRenderer, ABackgroundImageLeavesThe3DPassAsBeginSetItUp) {
    renderer->setBackground(BACKGROUNDS, 1);
    renderer->begin(graphics, RendererGLES::BEGIN_CLEAR_COLOR);
    EXPECT_EQ(renderer->getMode(), RendererGLES::MODE_3D);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    // GL_TEXTURE_MATRIX is read for the active unit, hence the selection of unit 0 above. The
    // scale takes a coordinate of 32767 to 1, and it would be missing if drawing the image had
    // left its own texture matrix behind.
    EXPECT_FLOAT_EQ(matrix(GL_TEXTURE_MATRIX)[0], 1.0f / 32767.0f);
    glMatrixMode(GL_MODELVIEW);
}

// ---- depth-only scenes ------------------------------------------------------------

TEST_F(GLRenderer, ADepthOnlySceneIsColouredOnlyBeforeAnOrdinarySceneOfItsFrame) {
    const int32_t depthOnly =
        renderer->addDynamicScene(DEPTH_PLACED, 1, render3d::SceneDesc::PARAM_DEPTH_FIRST);
    const int32_t ordinary = renderer->addDynamicScene(PLACED, 1, 0);
    renderer->begin(graphics, 0);
    renderer->renderScenes();
    // Two scenes give three draws. The depth-only scene is drawn with colour writes off and put in
    // deferredScenes, and when the ordinary scene comes up the queue is drawn in colour first.
    ASSERT_EQ(renderer->drawn.size(), 3u);
    EXPECT_EQ(renderer->drawn[0].object, 2);
    EXPECT_FALSE(renderer->drawn[0].colour) << "depth only";
    EXPECT_EQ(renderer->drawn[1].object, 2);
    EXPECT_TRUE(renderer->drawn[1].colour) << "in colour before the ordinary scene";
    EXPECT_EQ(renderer->drawn[2].object, 1);
    // The offset is checked in GL and in the renderer's cache. If the two differed, a later
    // setState could skip a change that GL still needs.
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FALSE(renderer->isStateEnabled(RendererGLES::STATE_POLYGON_OFFSET));

    // Without the ordinary scene the queue never outlives its frame.
    renderer->setSceneVisibility(ordinary, false);
    // With no ordinary scene nothing draws the queue in colour, yet it holds just this frame's
    // entry. If entries were carried over, it would have 40 by the last turn.
    for (int frame = 0; frame < 40; ++frame) {
        renderer->begin(graphics, 0);
        renderer->renderScenes();
        renderer->end(1);
        EXPECT_EQ(renderer->deferredScenes.size(), 1u);
    }
    renderer->clearScenes();
    EXPECT_TRUE(renderer->deferredScenes.empty()) << "a removed level is not drawn";
    (void)depthOnly;
}

TEST_F(GLRenderer, MoreThanThirtyTwoDepthOnlyScenesInOneFrameGrowTheQueue) {
    for (int i = 0; i < 40; ++i) {
        renderer->addDynamicScene(DEPTH_PLACED, 1, render3d::SceneDesc::PARAM_DEPTH_FIRST);
    }
    renderer->addDynamicScene(PLACED, 1, 0);
    renderer->begin(graphics, 0);
    renderer->renderScenes();
    // 40 draws in depth, the same 40 in colour and one ordinary object make 81. A queue that
    // stopped at 32 would give fewer.
    EXPECT_EQ(renderer->drawn.size(), 81u);
    EXPECT_TRUE(renderer->deferredScenes.empty());
}

// ---- 2D -----------------------------------------------------------------------------

// A 1 x 1 quad at landscape (x, y) lights portrait pixel (319 - y, x): GL
// window (319 - y, 479 - x) from the bottom left. Face culling (state 4) is
// on: the strip (x, y), (x, y + 1), (x + 1, y), (x + 1, y + 1) faces front.
TEST_F(GLRenderer, A2DPixelLandsOnTheTurnedPortraitPixel) {
    // The four corners and one inner point. The corners show an offset of one pixel at once, since
    // the quad would then leave the window.
    const int points[][2] = {{0, 0}, {479, 0}, {0, 319}, {100, 200}, {479, 319}};
    for (const auto& p : points) {
        renderer->begin(graphics, 0);
        renderer->clearColorBuffer(static_cast<int32_t>(0xFF000000));
        renderer->begin2D(graphics);
        // Material 1 is unlit, has both texture units off and does no depth test, so the quad's
        // red arrives unchanged.
        renderer->bindMaterial(1);
        const float x = float(p[0]), y = float(p[1]);
        const float quad[] = {x, y, x, y + 1, x + 1, y, x + 1, y + 1};
        const uint8_t colours[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        glVertexPointer(2, GL_FLOAT, 0, quad);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        renderer->end2D();
        // quad and colours live for one turn of the loop, so the colour array must not stay on
        // with a pointer into them. The two calls after this bring the renderer's own record in
        // line with GL.
        glDisableClientState(GL_COLOR_ARRAY);
        renderer->updateClientStates(RendererGLES::STREAM_POSITIONS);
        renderer->setState(RendererGLES::STATE_COLOR_ARRAY, false);
        std::vector<uint8_t> frame(320 * 480 * 4);
        glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        int lit = 0, litX = -1, litY = -1;
        for (int wy = 0; wy < 480; ++wy) {
            for (int wx = 0; wx < 320; ++wx) {
                // The window was cleared to black, so a red value above 128 marks a pixel the quad
                // covered.
                if (frame[(wy * 320 + wx) * 4] > 128) {
                    ++lit;
                    litX = wx;
                    litY = wy;
                }
            }
        }
        EXPECT_EQ(lit, 1) << p[0] << ", " << p[1];
        // Landscape (100, 200) must light window pixel (119, 379), and the count of one shows that
        // the quad did not spill into a neighbour.
        EXPECT_EQ(litX, 319 - p[1]) << p[0] << ", " << p[1];
        EXPECT_EQ(litY, 479 - p[0]) << p[0] << ", " << p[1];
    }
}

// ---- the recording GL --------------------------------------------------------------

// Without a GL to forward to it logs, reads every element handed to it and
// answers defaults.
TEST(GLRendererRecording, TheFakeLogsAndReadsWithoutGL) {
    auto fake = jnew<RecordingGL>(nullptr);
    JavaPtr<JArray<float>> values(new JArray<float>(4));
    (*values)[2] = 1.0f;
    fake->jglLightfv(GL_LIGHT0, GL_POSITION, values, 0);
    fake->jglEnable(GL_FOG);
    // The fake keeps no GL state, so fog reads as off even right after it was enabled. Tests that
    // need real answers have to give it a GL to forward to.
    EXPECT_FALSE(fake->jglIsEnabled(GL_FOG));
    EXPECT_EQ(fake->jglGetString(GL_VERSION), nullptr);
    // Queries are logged as well as commands: Lightfv, Enable, IsEnabled and GetString make four.
    ASSERT_EQ(fake->calls.size(), 4u);
    EXPECT_EQ(fake->calls[0].name, "Lightfv");
    // An array argument is logged as its length, here 4, followed by its offset. Its contents show
    // up in the checksum instead.
    EXPECT_EQ(fake->calls[0].args, (std::vector<double>{GL_LIGHT0, GL_POSITION, 4, 0}));
    EXPECT_EQ(fake->checksum, 1u) << "one non-zero element read";
}

}  // namespace
