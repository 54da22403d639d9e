// Canvas: a full-screen drawing surface. It owns no buffer: while current it
// holds the master Graphics, handed over by the display. Pointer callbacks run
// on the UI thread, showNotify on the service thread, repaint and flushes on
// the painting (game loop) thread; the base callbacks do nothing.
// The game repaints on the caller's thread; with DisplayModes'
// usesThreadedRepaint a repaint only enters the canvas in the display's
// repaint table and the repaint thread (DisplayThreadedPaint) paints it.
#pragma once

#include <atomic>
#include <cstdint>

#include "JavaPtr.h"
#include "javax/microedition/lcdui/Displayable.h"

namespace java::lang {
class String;
}

namespace javax::microedition::lcdui {

class Graphics;

class Canvas : public Displayable {
  public:
    // Game actions (MIDP values).
    static constexpr int32_t UP = 1;
    static constexpr int32_t LEFT = 2;
    static constexpr int32_t RIGHT = 5;
    static constexpr int32_t DOWN = 6;
    static constexpr int32_t FIRE = 8;

    Canvas() = default;
    ~Canvas() override;

    VX_CLASS(Canvas, Displayable, "javax.microedition.lcdui.Canvas")

    void sizeChanged(int32_t w, int32_t h) override;
    virtual int32_t getGameAction(int32_t keyCode);
    // The key code configured for a game action (the screens' KEY_UP to
    // KEY_FIRE, 0 on this platform); 0 for any other action.
    virtual int32_t getKeyCode(int32_t gameAction);
    virtual JavaPtr<java::lang::String> getKeyName(int32_t keyCode);
    virtual bool hasPointerEvents();
    virtual bool hasPointerMotionEvents();
    virtual bool hasRepeatEvents();
    virtual void hideNotify();
    virtual bool isDoubleBuffered();
    virtual void keyPressed(int32_t keyCode);
    virtual void keyReleased(int32_t keyCode);
    virtual void keyRepeated(int32_t keyCode);
    virtual void paint(const JavaPtr<Graphics>& g);
    virtual void pointerDragged(int32_t x, int32_t y);
    virtual void pointerPressed(int32_t x, int32_t y);
    virtual void pointerReleased(int32_t x, int32_t y);
    virtual void repaint();
    virtual void repaint(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void repaintReal(int32_t x, int32_t y, int32_t w, int32_t h);
    // Waits (yielding) while a repaint runs (threaded: also while one waits);
    // never paints by itself; returns at once when called from a paint.
    virtual void serviceRepaints();
    virtual void setFullScreenMode(bool mode);
    virtual void showNotify();
    virtual void flushGraphics();
    // Pushes the frame when this canvas is shown; the rectangle is not used.
    // Prints ": NULL" when the canvas has no Graphics yet.
    virtual void flushGraphics(int32_t x, int32_t y, int32_t w, int32_t h);
    // The master Graphics once this canvas was made current, else null.
    virtual JavaPtr<Graphics> getGraphics();

    Canvas* VELMinvokeconstructor();

    static int32_t getGameActionInternal(int32_t keyCode);

    // True while repaintReal runs on the caller's thread.
    static inline std::atomic<bool> midRepaint{false};
    // True while the repaint thread works through a pass (threaded only).
    static inline std::atomic<bool> midRepaintThreaded{false};
};

}  // namespace javax::microedition::lcdui
