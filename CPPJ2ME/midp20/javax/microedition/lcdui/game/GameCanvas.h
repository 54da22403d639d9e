// GameCanvas: a Canvas that keeps the state of the five game keys. Drawing
// uses the shared master Graphics like any canvas. Key callbacks may come from
// any thread; the key states are one atomic word.
#pragma once

#include <atomic>
#include <cstdint>

#include "JavaPtr.h"
#include "javax/microedition/lcdui/Canvas.h"

namespace javax::microedition::lcdui::game {

class GameCanvas : public Canvas {
  public:
    // Key-state bits: 1 << game action.
    static constexpr int32_t UP_PRESSED = 1 << UP;
    static constexpr int32_t LEFT_PRESSED = 1 << LEFT;
    static constexpr int32_t RIGHT_PRESSED = 1 << RIGHT;
    static constexpr int32_t DOWN_PRESSED = 1 << DOWN;
    static constexpr int32_t FIRE_PRESSED = 1 << FIRE;

    GameCanvas() = default;
    ~GameCanvas() override;

    VX_CLASS(GameCanvas, Canvas, "javax.microedition.lcdui.game.GameCanvas")

    // Sets the key's game-action bit (UP, LEFT, RIGHT, DOWN, FIRE only).
    void keyPressed(int32_t keyCode) override;
    void keyReleased(int32_t keyCode) override;
    void paint(const JavaPtr<Graphics>& g) override;
    void flushGraphics() override;
    void flushGraphics(int32_t x, int32_t y, int32_t w, int32_t h) override;
    JavaPtr<Graphics> getGraphics() override;
    // The bits of the keys now down; reading latches nothing.
    virtual int32_t getKeyStates();

    // The flag is ignored: key events always reach the callbacks.
    GameCanvas* VELMinvokeconstructor(bool suppressKeyEvents);

    std::atomic<int32_t> keyStates{0};

  private:
    static int32_t bitOf(int32_t gameAction);
};

}  // namespace javax::microedition::lcdui::game
