// The bundle's own 3D assets on Mesa: every object-table row's mesh passes
// init, and every texture the materials name uploads with its image size,
// PVRTC ones through our decoder; then the objects draw, lit by the bundle's
// lights, and the ghost's models wear a texture of their own.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "BundleFolder.h"
#include "GlRendererSetUp.h"
#include "MathStatics.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "core/tables/Tables.h"
#include "java/lang/Class.h"
#include "platform/GLSurface.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using core::RM;
using render3d::opengles::RendererGLES;

constexpr int32_t BA_OBJECTS = 330;

constexpr int32_t BA_LIGHTS = 329;
constexpr int32_t BA_CRATE = 15;       // a lit, textured unit box
constexpr int32_t BA_RIDER_TORSO = 4;  // in the atlas of character row 0
// The bikes and characters tables, the column of each naming the table of a
// ghost's objects.
constexpr int32_t BA_BIKES = 353;
constexpr int32_t BA_BIKE_GHOST = 2;
constexpr int32_t BA_CHARACTERS = 354;
constexpr int32_t BA_CHARACTER_GHOST = 1;

class BundleAssets : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlRenderer(surface));
        testsupport::loadBundleFolder(VX_BUNDLE_DIR);
        ASSERT_FALSE(RM::loadFailed());
        for (int32_t table : {BA_OBJECTS, BA_LIGHTS, BA_BIKES, BA_CHARACTERS}) {
            RM::load(table);
            ASSERT_NE(RM::getInts(table), nullptr) << "table " << table;
        }
    }
    void TearDown() override { RM::dropAll(); }

    std::unique_ptr<platform::GLSurface> surface;
};

// The mean of red, green and blue over the 5 x 5 pixels around where a world
// point lands: a landscape point (sx, sy) of the 480 x 320 view is GL window
// (320 - sy, 480 - sx).
double baBrightnessAt(RendererGLES& renderer, int32_t x, int32_t y, int32_t z) {
    auto screen = jnew<core::Point3D>(0, 0, 0);
    renderer.projectVertex(jnew<core::Point3D>(x, y, z), screen);
    const int wx = 320 - screen->y / 1024, wy = 480 - screen->x / 1024;
    uint8_t rgba[5 * 5 * 4] = {};
    glReadPixels(wx - 2, wy - 2, 5, 5, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    double sum = 0.0;
    for (int i = 0; i < 5 * 5; ++i) {
        sum += rgba[4 * i] + rgba[4 * i + 1] + rgba[4 * i + 2];
    }
    return sum / (5 * 5 * 3);
}

TEST_F(BundleAssets, EveryMeshAndMaterialTextureLoads) {
    auto renderer = jnew<RendererGLES>();
    renderer->init(BA_OBJECTS);
    const int32_t rows = RM::getHeight(BA_OBJECTS);
    ASSERT_GE(rows, 20);
    for (int32_t r = 0; r < rows; ++r) {
        EXPECT_TRUE(renderer->getMesh(r)->isLoaded()) << "object " << r;
        EXPECT_GT(renderer->getMesh(r)->getNumTriangles(), 0) << "object " << r;
    }
    int textures = 0;
    for (int32_t m = 0; m < renderer->materialCount; ++m) {
        const int32_t texture = (*renderer->materials)[m * RendererGLES::MATERIAL_INTS + 11];
        if (texture <= 0) {
            continue;
        }
        auto info = renderer->vlptr_bindTexture(texture, 0, GL_TEXTURE0);
        ASSERT_NE(info, nullptr);
        EXPECT_GT(info->width, 0) << "texture " << texture;
        EXPECT_GT(info->uScale, 0.0f) << "texture " << texture;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "texture " << texture;
        ++textures;
    }
    EXPECT_GE(textures, 6);
}

// The GL texture bound on unit 0 once `object` is drawn right after `before`.
GLint baTextureAfter(RendererGLES& renderer, int32_t before, int32_t object) {
    const auto at = jnew<core::Point3D>(0, 512, 0);
    renderer.drawObject(before, core::Matrix33::IDENTITY(), at);
    renderer.drawObject(object, core::Matrix33::IDENTITY(), at);
    GLint bound = -1;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return bound;
}

// Every object a ghost is drawn with, of every bike and character row, binds
// a texture of its own: drawn after the crate or after the rider, it shows
// the same texture, neither of theirs (a ghost keeping what was bound wore
// the rider's atlas on its wheels).
TEST_F(BundleAssets, AGhostWearsItsOwnTextureWhateverWasDrawnBeforeIt) {
    using core::tables::Tables;
    auto renderer = jnew<RendererGLES>();
    renderer->setViewport(0, 0, 480, 320);
    renderer->init(BA_OBJECTS);
    renderer->setCamera(jnew<core::Point3D>(3072, 3072, 1536), jnew<core::Point3D>(0, 512, 0));
    renderer->begin(jnew<core::graphics::MIDP20Graphics>(), 1 | 2);
    const GLint crate = baTextureAfter(*renderer, BA_CRATE, BA_CRATE);
    const GLint rider = baTextureAfter(*renderer, BA_RIDER_TORSO, BA_RIDER_TORSO);
    ASSERT_NE(crate, rider);
    std::set<int32_t> ghostObjects;
    for (auto [table, column] :
         {std::pair{BA_BIKES, BA_BIKE_GHOST}, std::pair{BA_CHARACTERS, BA_CHARACTER_GHOST}}) {
        for (int32_t row = 0; row < Tables::getHeight(table); ++row) {
            const int32_t objects = Tables::getValue(table, row, column);
            RM::load(objects);
            for (int32_t i = 0; i < Tables::getWidth(objects); ++i) {
                ghostObjects.insert(Tables::getValue(objects, 0, i));
            }
        }
    }
    ASSERT_FALSE(ghostObjects.empty());
    for (int32_t object : ghostObjects) {
        const GLint afterCrate = baTextureAfter(*renderer, BA_CRATE, object);
        EXPECT_EQ(afterCrate, baTextureAfter(*renderer, BA_RIDER_TORSO, object))
            << "object " << object;
        EXPECT_NE(afterCrate, crate) << "object " << object;
        EXPECT_NE(afterCrate, rider) << "object " << object;
    }
    renderer->end(0);
}

// Under the course light a face turned away from it is lit by the ambient
// term alone: it keeps about half the colour of a face turned towards it
// (GL's default reflectances left such faces at an eighth, nearly black).
TEST_F(BundleAssets, AFaceTurnedFromTheCourseLightKeepsAboutHalfItsColour) {
    auto renderer = jnew<RendererGLES>();
    renderer->setViewport(0, 0, 480, 320);
    renderer->init(BA_OBJECTS);
    // The box spans 0..1024 in y; the light comes from -x, +y, +z, so its
    // top faces the light and its +x side faces away; the camera sees both.
    renderer->setCamera(jnew<core::Point3D>(3072, 3072, 1536), jnew<core::Point3D>(0, 512, 0));
    renderer->begin(jnew<core::graphics::MIDP20Graphics>(), 1 | 2);
    const int32_t light = renderer->setLight(BA_LIGHTS, 0);
    ASSERT_GE(light, 0);
    renderer->drawObject(BA_CRATE, core::Matrix33::IDENTITY(), jnew<core::Point3D>(0, 512, 0));
    renderer->disableLight(light);
    renderer->end(0);
    const double away = baBrightnessAt(*renderer, 512, 512, 0);
    const double towards = baBrightnessAt(*renderer, 0, 1024, 0);
    EXPECT_GT(towards, 40.0) << "the lit top is dark";
    EXPECT_GT(away / towards, 0.35) << "away " << away << ", towards " << towards;
    EXPECT_LT(away / towards, 0.7) << "away " << away << ", towards " << towards;
}

// Every particle type passes the pool's checks; every sprite's texture
// uploads and its material leaves unit 0 to the batch's texture and takes
// vertex colours; the finger trail's (type 6) draws without the depth test.
TEST(BundleParticles, EveryParticleTypeEmitsAndEverySpriteHasATextureAndMaterial) {
    std::unique_ptr<platform::GLSurface> surface;
    ASSERT_NO_FATAL_FAILURE(testsupport::openGlRenderer(surface));
    testsupport::loadBundleFolder(VX_BUNDLE_DIR);
    ASSERT_FALSE(RM::loadFailed());
    auto particles = jnew<render3d::ParticleSystem3D>(357, 358);
    ASSERT_GE(particles->getTypeCount(), 7);
    for (int32_t t = 0; t < particles->getTypeCount(); ++t) {
        EXPECT_TRUE(particles->isTypeUsable(t)) << "type " << t;
    }
    auto renderer = jnew<RendererGLES>();
    auto sprites = particles->getParticleDefinitions();
    for (int32_t row = 0; row < sprites->length / 6; ++row) {
        auto info = renderer->vlptr_bindTexture((*sprites)[6 * row], 2, GL_TEXTURE0);
        ASSERT_NE(info, nullptr) << "sprite " << row;
        EXPECT_GT(info->width, 0) << "sprite " << row;
        const int32_t material = (*sprites)[6 * row + 5];
        ASSERT_GE(material, 0);
        ASSERT_LT(material, renderer->materialCount);
        const int32_t* m = &(*renderer->materials)[material * RendererGLES::MATERIAL_INTS];
        EXPECT_TRUE(m[11] == 0 || m[11] == -2) << "sprite " << row;
        EXPECT_NE(m[17], 0) << "sprite " << row;
    }
    const int32_t trailSprite = (*particles->typeTable)[6 * render3d::ParticleSystem3D::TYPE_INTS];
    const int32_t trailMaterial = (*sprites)[6 * trailSprite + 5];
    EXPECT_EQ((*renderer->materials)[trailMaterial * RendererGLES::MATERIAL_INTS + 2], 0);
    RM::dropAll();
}

}  // namespace
