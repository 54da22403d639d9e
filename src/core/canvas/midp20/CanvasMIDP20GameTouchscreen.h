// core::canvas::midp20::CanvasMIDP20GameTouchscreen: the platform canvas of
// the game. It forwards every key, pointer, size and visibility event
// unchanged to its listener, the game canvas, and drops them while no
// listener is set. The forwards take no monitor; they run on whatever thread
// the runtime delivers the event on (pointer events on the UI thread).
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "core/IQZCanvas.h"
#include "javax/microedition/lcdui/game/GameCanvas.h"

namespace core {
class GCanvas;
}  // namespace core

namespace core::canvas::midp20 {

class CanvasMIDP20GameTouchscreen : public javax::microedition::lcdui::game::GameCanvas,
                                    public virtual core::IQZCanvas {
  public:
    using Graphics = javax::microedition::lcdui::Graphics;

    CanvasMIDP20GameTouchscreen() noexcept = default;
    ~CanvasMIDP20GameTouchscreen() override;

    VX_CLASS_ID("core.canvas.midp20.CanvasMIDP20GameTouchscreen")
    void* castAsTypeID(int32_t id) override;

    void sizeChanged(int32_t w, int32_t h) override;
    void hideNotify() override;
    void keyPressed(int32_t keyCode) override;
    void keyReleased(int32_t keyCode) override;
    void pointerDragged(int32_t x, int32_t y) override;
    void pointerPressed(int32_t x, int32_t y) override;
    void pointerReleased(int32_t x, int32_t y) override;
    void showNotify() override;

    // Stores the listener and reports the current size to it at once.
    void setListener(const JavaPtr<core::GCanvas>& listener) override;
    JavaPtr<Graphics> getOffscreenGraphics() override;
    // Draws the game's scene through the listener. An operation of its own:
    // the runtime's paint stays as the runtime has it.
    virtual void paintScene(const JavaPtr<Graphics>& g);

    CanvasMIDP20GameTouchscreen* VELMinvokeconstructor();

  private:
    JavaPtr<core::GCanvas> currentListener() const;

    JavaPtr<core::GCanvas> listener;
};

}  // namespace core::canvas::midp20
