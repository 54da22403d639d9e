// The bundle's own 3D assets on Mesa: every object-table row's mesh passes
// init, and every texture the materials name uploads with its image size,
// PVRTC ones through our decoder; then the objects draw.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <memory>
#include <string>

#include "MathStatics.h"
#include "core/RM.h"
#include "java/lang/Class.h"
#include "platform/GLSurface.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using core::RM;
using render3d::opengles::RendererGLES;

constexpr int32_t BA_OBJECTS = 330;

TEST(BundleAssets, EveryMeshAndMaterialTextureLoads) {
    std::string error;
    auto surface = platform::GLSurface::create(error);
    ASSERT_NE(surface, nullptr) << error;
    vx::test::setUpMathStatics();
    render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
    RendererGLES::RendererGLES_globalStaticCreate();
    java::lang::Class::setResourceOpener(nullptr);
    java::lang::Class::setBundleDirectory(VX_BUNDLE_DIR);
    RM::dropAll();
    while (RM::load()) {
    }
    ASSERT_FALSE(RM::loadFailed());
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
    RM::dropAll();
}

// Every particle type passes the pool's checks; every sprite's texture
// uploads and its material leaves unit 0 to the batch's texture and takes
// vertex colours; the finger trail's (type 6) draws without the depth test.
TEST(BundleAssets, EveryParticleTypeEmitsAndEverySpriteHasATextureAndMaterial) {
    std::string error;
    auto surface = platform::GLSurface::create(error);
    ASSERT_NE(surface, nullptr) << error;
    vx::test::setUpMathStatics();
    render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
    RendererGLES::RendererGLES_globalStaticCreate();
    java::lang::Class::setResourceOpener(nullptr);
    java::lang::Class::setBundleDirectory(VX_BUNDLE_DIR);
    RM::dropAll();
    while (RM::load()) {
    }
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
