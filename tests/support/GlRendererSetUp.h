// The opening of the tests that draw with GL on Mesa: the GL surface, and for
// those that draw through the renderer the math and renderer statics. Header-only; the tests that
// use it link the render layer and the core helpers.
#pragma once

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <memory>
#include <string>

#include "MathStatics.h"
#include "platform/GLSurface.h"
#include "render3d/AbstractRenderer.h"
#include "render3d/opengles/RendererGLES.h"

namespace testsupport {

// Opens the GL surface into `surface`: a fatal failure naming the error when
// there is none. Call it as ASSERT_NO_FATAL_FAILURE(openGlSurface(surface)).
inline void openGlSurface(std::unique_ptr<platform::GLSurface>& surface) {
    std::string error;
    surface = platform::GLSurface::create(error);
    ASSERT_NE(surface, nullptr) << error;
}

// Opens the GL surface as openGlSurface does and sets up the math and
// renderer statics. Call it as
// ASSERT_NO_FATAL_FAILURE(openGlRenderer(surface)).
inline void openGlRenderer(std::unique_ptr<platform::GLSurface>& surface) {
    ASSERT_NO_FATAL_FAILURE(openGlSurface(surface));
    vx::test::setUpMathStatics();
    render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
    render3d::opengles::RendererGLES::RendererGLES_globalStaticCreate();
}

// Draws in fixed-point units straight onto the viewport: an identity
// projection, a modelview taking 1024 to GL's 1, and the renderer's default
// texture scale on both units.
inline void drawFixedPointUnitsOnViewport(render3d::opengles::RendererGLES& renderer) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(1.0f / 1024, 1.0f / 1024, 1.0f / 1024);
    renderer.applyDefaultUVScale(GL_TEXTURE1);
    renderer.applyDefaultUVScale(GL_TEXTURE0);
}

}  // namespace testsupport
