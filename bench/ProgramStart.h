// Starts the game object as the program's launch starts it, for benchmarks
// that draw its screens themselves: the launcher's glue and statics, the
// built bundle read from its folder and a fresh documents folder, the game's
// initialize (the first-screens pack, the fonts, its GL renderer), the game
// loop's start (the saves, with the language and its texts) and the work
// after loading (the objects, gestures and sounds). The renderer draws the
// landscape 480 x 320 view. Game loop thread (the caller's), with a GL
// surface current.
#pragma once

#include <filesystem>

#include "BundleFolder.h"
#include "MathStatics.h"
#include "StubInfo/ApplicationGlue.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "game3d/Game3d.h"
#include "java/io/AppPaths.h"
#include "render3d/opengles/RendererGLES.h"
#include "staticproxy/StaticProxy.h"

namespace vxbench {

// The launcher's part, before the game object is made: the folders, the
// glue and statics, the bundle's packs. False when the bundle did not load.
inline bool launchAsTheProgram(const std::filesystem::path& documents) {
    std::filesystem::remove_all(documents);
    std::filesystem::create_directories(documents);
    setAppPaths(VX_BUNDLE_DIR, documents.c_str());
    stubinfo::installApplicationGlue();
    vx::test::setUpMathStatics();
    StaticProxy::initialiseAllStatics();
    testsupport::loadBundleFolder(VX_BUNDLE_DIR);
    return !core::RM::loadFailed();
}

// The game's own start on the launched program. False when the game made
// no renderer (the log says why).
inline bool startGameAsTheProgram(game3d::Game3d& game) {
    game.setViewPort(0, 0, 480, 320);
    game.setTargetGraphics(jnew<core::graphics::MIDP20Graphics>());
    game.initialize();
    JavaPtr<render3d::opengles::RendererGLES> renderer(game.renderer);
    if (renderer == nullptr) {
        return false;
    }
    renderer->setViewport(0, 0, 480, 320);
    game.onGameloopStart();
    game.initAfterLoading();
    return true;
}

}  // namespace vxbench
