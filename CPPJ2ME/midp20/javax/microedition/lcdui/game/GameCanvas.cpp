/*
 * Tracks held game keys as bits in one atomic word, while drawing and flushing go straight to
 * Canvas. Key callbacks first run the Canvas handling, then set or clear the bit for the key's
 * game action; getKeyStates() reads the word without changing it.
 */
#include "javax/microedition/lcdui/game/GameCanvas.h"

#include "javax/microedition/lcdui/Graphics.h"

namespace javax::microedition::lcdui::game {

GameCanvas::~GameCanvas() = default;

GameCanvas* GameCanvas::VELMinvokeconstructor(bool) {
    Canvas::VELMinvokeconstructor();
    return this;
}

// An action numbered 5 would give 32. Other actions give 0, which makes the OR and the AND with ~0
// leave the word as it was.
int32_t GameCanvas::bitOf(int32_t gameAction) {
    switch (gameAction) {
        case UP:
        case LEFT:
        case RIGHT:
        case DOWN:
        case FIRE:
            return 1 << gameAction;
        default:
            return 0;
    }
}

void GameCanvas::keyPressed(int32_t keyCode) {
    Canvas::keyPressed(keyCode);
    keyStates.fetch_or(bitOf(getGameAction(keyCode)), std::memory_order_acq_rel);
}

void GameCanvas::keyReleased(int32_t keyCode) {
    Canvas::keyReleased(keyCode);
    keyStates.fetch_and(~bitOf(getGameAction(keyCode)), std::memory_order_acq_rel);
}

void GameCanvas::paint(const JavaPtr<Graphics>&) {}

void GameCanvas::flushGraphics() {
    Canvas::flushGraphics();
}

void GameCanvas::flushGraphics(int32_t x, int32_t y, int32_t w, int32_t h) {
    Canvas::flushGraphics(x, y, w, h);
}

JavaPtr<Graphics> GameCanvas::getGraphics() {
    return Canvas::getGraphics();
}

int32_t GameCanvas::getKeyStates() {
    return keyStates.load(std::memory_order_acquire);
}

}  // namespace javax::microedition::lcdui::game
