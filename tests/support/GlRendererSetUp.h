// The opening of the tests that draw through the GL renderer on Mesa: the GL
// surface, then the math and renderer statics. Header-only; the tests that
// use it link the render layer and the core helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MathStatics.h"
#include "platform/GLSurface.h"
#include "render3d/AbstractRenderer.h"
#include "render3d/opengles/RendererGLES.h"

namespace testsupport {

// Opens the GL surface into `surface` (a fatal failure naming the error when
// there is none) and sets up the math and renderer statics. Call it as
// ASSERT_NO_FATAL_FAILURE(openGlRenderer(surface)).
inline void openGlRenderer(std::unique_ptr<platform::GLSurface>& surface) {
    std::string error;
    surface = platform::GLSurface::create(error);
    ASSERT_NE(surface, nullptr) << error;
    vx::test::setUpMathStatics();
    render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
    render3d::opengles::RendererGLES::RendererGLES_globalStaticCreate();
}

}  // namespace testsupport
