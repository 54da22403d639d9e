// Images over GL are made and dropped on any thread while the painting thread
// opens frames, which releases the textures of dropped images and deletes
// their GL names. Run under tsan: no race, and no texture is left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "JavaPtr.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"
#include "javax/microedition/lcdui/Texture2DOver3D.h"
#include "platform/GLSurface.h"

namespace {

using namespace javax::microedition::lcdui;

TEST(TwoDOverGLThreads, ImagesMadeElsewhereWhileFramesOpen) {
    std::string error;
    std::unique_ptr<platform::GLSurface> surface = platform::GLSurface::create(error);
    ASSERT_NE(surface, nullptr) << error;
    DisplayModes::attempts2DOver3D = true;
    Display::getDisplay();
    JavaPtr<Graphics> screen = Display::createMasterGraphics(nullptr);
    screen->fillRect(0, 0, 1, 1);
    Texture2DOver3D::closeFrame();
    const int32_t baseline = Texture2DOver3D::registrySize();

    constexpr int IMAGES = 400;
    std::atomic<bool> done{false};
    std::thread maker([&] {
        for (int i = 0; i < IMAGES; ++i) {
            JavaPtr<Image> img = Image::createImage(1 + i % 7, 1 + i % 5);
            img->getGraphics()->fillRect(0, 0, 1, 1);
        }
        done = true;
    });
    JavaPtr<Image> shown = Image::createImage(4, 4);
    int frames = 0;
    while (!done.load() || frames < 10) {
        screen->drawImage(shown, frames % 300, 0, Graphics::TOP | Graphics::LEFT);
        Texture2DOver3D::closeFrame();
        ++frames;
    }
    maker.join();
    shown = nullptr;
    screen->fillRect(0, 0, 1, 1);  // opens a frame: every dropped texture goes
    Texture2DOver3D::closeFrame();
    EXPECT_EQ(Texture2DOver3D::registrySize(), baseline);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    Display::setMasterGraphics(nullptr);
    DisplayModes::restoreDefaults();
}

}  // namespace
