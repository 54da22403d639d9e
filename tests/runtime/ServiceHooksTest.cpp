// The runtime's hooks for the services that live in libraries of their own
// (the GL binding, the media players' OpenAL player): this program links
// neither, so every hook is empty, and each call that reaches one must end
// as a device-less platform would, never on a null hook.
#include <gtest/gtest.h>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/ByteArrayInputStream.h"
#include "javax/microedition/khronos/egl/EGLImp.h"
#include "javax/microedition/khronos/egl/jEGLContext.h"
#include "javax/microedition/khronos/opengles/GL.h"
#include "javax/microedition/lcdui/Texture2DOver3D.h"
#include "javax/microedition/media/Manager.h"
#include "javax/microedition/media/MediaException.h"
#include "javax/microedition/media/Player.h"
#include "javax/microedition/media/PlayerImpl.h"

namespace {

using javax::microedition::media::Player;

TEST(ServiceHooks, WithoutTheGLBindingContextsHaveNoGLAndTheScreenDrawsNothing) {
    using javax::microedition::khronos::egl::EGLImp;
    using javax::microedition::khronos::egl::jEGLContext;
    using javax::microedition::lcdui::Texture2DOver3D;
    EXPECT_EQ(jnew<jEGLContext>()->getGL(), nullptr);
    EXPECT_EQ(jnew<EGLImp>()->getGL(), nullptr);

    const int32_t block[4] = {-1, -1, -1, -1};
    const int64_t uploadsBefore = Texture2DOver3D::uploads.load();
    Texture2DOver3D::openFrame();
    EXPECT_FALSE(Texture2DOver3D::isFrameOpen());
    Texture2DOver3D::drawPixels(block, 2, 0, 0, 2, 2, true);
    Texture2DOver3D::closeFrame();
    EXPECT_EQ(Texture2DOver3D::uploads.load(), uploadsBefore);
}

TEST(ServiceHooks, WithoutTheOpenALPlayerAPlayerPrefetchesButFailsToStart) {
    using javax::microedition::media::Manager;
    auto bytes = JavaPtr<JArray<signed char>>(new JArray<signed char>(64));
    auto stream = jnew<java::io::ByteArrayInputStream>(bytes);
    JavaPtr<Player> player = Manager::createPlayer(stream, nullptr);
    EXPECT_EQ(JavaPtr<javax::microedition::media::PlayerImpl>(player)->platformPlayer, nullptr);

    player->prefetch();
    EXPECT_EQ(player->getState(), Player::PREFETCHED);
    EXPECT_THROW(player->start(), javax::microedition::media::MediaException);
    EXPECT_EQ(player->getState(), Player::PREFETCHED);
    player->stop();  // not started: nothing to stop
    player->close();
    EXPECT_EQ(player->getState(), Player::CLOSED);
    Manager::tick();
    Manager::reset();
}

}  // namespace
