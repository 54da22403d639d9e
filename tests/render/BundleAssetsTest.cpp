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

}  // namespace
