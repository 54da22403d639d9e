// core::GCanvas: the game object's binding to the platform, third in its class
// chain (MainThread -> ActionHandler -> GCanvas -> screens). It creates the
// platform canvas and the sound object, turns key codes into the game's key
// bits through the key-map table (resource KEY_MAP), queues touches and size
// changes that arrive on platform threads and applies them at the start of
// the next frame, turns touch and tilt input to the screen orientation, offers
// a sound facade and switches cheats.
//
// Threads: keyPressed/keyReleased on platform threads (the key words are
// atomic, updated with or / and / exchange); pointer callbacks on the UI
// thread append to the touch queue under the queue's monitor; sizeChanged
// writes the pending size under this object's monitor; everything else runs
// on the loop thread. Game handlers reached from processCachedEvents run with
// no monitor held, except handleAcceleration (this object's monitor), so a
// handler may wait for the UI thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/ActionHandler.h"

namespace javax::microedition::lcdui {
class Canvas;
class Graphics;
class Image;
}  // namespace javax::microedition::lcdui

namespace sound {
class IQZSound;
}  // namespace sound

namespace sensor {
class Accelerometer;
}  // namespace sensor

namespace core {

namespace graphics {
class IQZGraphics;
}  // namespace graphics

class GCanvas : public ActionHandler {
  public:
    using Canvas = javax::microedition::lcdui::Canvas;
    using Graphics = javax::microedition::lcdui::Graphics;
    using Image = javax::microedition::lcdui::Image;
    using Ints = JavaPtr<JArray<int32_t>>;

    // The key-map table: rows of (key code, key bits, orientation mask).
    static constexpr int32_t KEY_MAP = 458;
    static constexpr int32_t KEY_MAP_WIDTH = 3;
    // Cheat rows: 8 ints; columns 5, 6, 7 are the actions on entry, on
    // switching on and on switching off.
    static constexpr int32_t CHEAT_WIDTH = 8;
    // Touch event types.
    static constexpr int32_t TOUCH_PRESS = 1;
    static constexpr int32_t TOUCH_DRAG = 2;
    static constexpr int32_t TOUCH_RELEASE = 3;
    static constexpr int32_t TOUCH_QUEUE_EVENTS = 64;
    // Soft keys.
    static constexpr int32_t SOFT_LEFT_CODE = -6;
    static constexpr int32_t SOFT_RIGHT_CODE = -7;
    static constexpr int32_t SOFT_LEFT = 0x20000;
    static constexpr int32_t SOFT_RIGHT = 0x40000;
    // Direction masks on the key states.
    static constexpr int32_t MASK_UP = 0x81;
    static constexpr int32_t MASK_RIGHT = 0x802;
    static constexpr int32_t MASK_DOWN = 0x2004;
    static constexpr int32_t MASK_LEFT = 0x208;
    static constexpr int32_t MASK_FIRE = 0x410;
    // Pseudo key codes of keys that only have a game action.
    static constexpr int32_t PSEUDO_UP = 0x0ddddddd;
    static constexpr int32_t PSEUDO_LEFT = 0x0aaaaaaa;
    static constexpr int32_t PSEUDO_RIGHT = 0x0ccccccc;
    static constexpr int32_t PSEUDO_DOWN = 0x0bbbbbbb;
    static constexpr int32_t PSEUDO_FIRE = 0x0eeeeeee;
    // Action and condition types handled here.
    static constexpr int32_t ACTION_CHEAT_ON = 3;
    static constexpr int32_t ACTION_CHEAT_OFF = 4;
    static constexpr int32_t ACTION_CHEAT_ENTERED = 5;
    static constexpr int32_t ACTION_PRESS_KEYS = 6;
    static constexpr int32_t ACTION_RELEASE_KEYS = 7;
    static constexpr int32_t CONDITION_CHEAT_ACTIVE = 3;

    GCanvas() noexcept = default;
    ~GCanvas() override;

    VX_CLASS(GCanvas, ActionHandler, "core.GCanvas")

    // Hooks for the game, empty here.
    virtual void initialize();
    virtual void tick();
    virtual void screenSizeChanged(int32_t width, int32_t height);
    virtual void onFlush();
    virtual bool handleTouchscreenEvent(int32_t type, int32_t x, int32_t y);
    virtual bool handleAcceleration(const Ints& values);
    virtual void initializeCachedResources();
    virtual void draw(const JavaPtr<graphics::IQZGraphics>& g);
    virtual void initGraphics(const JavaPtr<graphics::IQZGraphics>& g);
    // The pause work of a pause requested from another thread; runs on the
    // loop thread at the start of the next frame (see requestPause).
    virtual void runPendingPause();

    // Sound facade: each does nothing while there is no sound object.
    virtual void setSoundData(int32_t table);
    virtual void playSound(int32_t id);
    virtual void forceSound(int32_t id);
    virtual void playSoundSolo(int32_t id);
    virtual void stopSound();
    virtual void stopSound(int32_t id);
    virtual void muteSound(int32_t id, bool on);
    virtual void pauseSound();
    virtual void pauseSound(int32_t id);
    virtual void setSoundEnabled(bool on);
    virtual void forceStopSound();
    virtual void tickSound();

    // Screen.
    virtual void sizeChanged(int32_t width, int32_t height);
    virtual void setScreenOrientation(int32_t o);
    virtual int32_t getScreenWidth();
    virtual int32_t getScreenHeight();
    virtual int32_t getPhysicalScreenOrientation();
    virtual int32_t getLogicalScreenOrientation();
    virtual bool isLandscape();
    virtual void setScreenSize(int32_t w, int32_t h);
    virtual void setScreenSize(int32_t o, int32_t w, int32_t h);
    virtual void hideNotify();
    virtual void showNotify();

    // Input words.
    virtual void updateInput();
    virtual void resetKeys();
    virtual int32_t getKeyStates();
    virtual int32_t consumeSoftkeys();
    virtual int32_t getVolumekeys();
    virtual bool consumeSoftkey(int32_t bits);
    virtual void softkeyPressed(int32_t bits);
    virtual void simulateKeyPress(int32_t keyCode);
    virtual void simulateVKeyPress(int32_t bits);
    virtual void simulateVKeyPressTouch(int32_t bits);
    virtual void simulateVKeyReleaseTouch(int32_t bits);
    virtual void keyPressed(int32_t keyCode);
    virtual void keyReleased(int32_t keyCode);
    virtual bool anyKey();
    virtual bool consumeAnyKey();
    virtual bool isKeyPressed(int32_t bits);
    virtual bool isSingleKeyPressed(int32_t bits);
    virtual bool isUP();
    virtual bool isRIGHT();
    virtual bool isDOWN();
    virtual bool isLEFT();
    virtual bool isFIRE();
    virtual bool consumeKey(int32_t bits);
    virtual bool consumeUP();
    virtual bool consumeDOWN();
    virtual bool consumeLEFT();
    virtual bool consumeRIGHT();
    virtual bool consumeFIRE();
    virtual void decodeSoftkey(int32_t keyCode, int32_t softCode, int32_t bit);
    virtual int32_t getVKey(int32_t keyCode);
    virtual int32_t mapVKey(int32_t tableId, int32_t keyCode, int32_t orientationMask);

    // Touch (UI thread).
    virtual void pointerPressed(int32_t x, int32_t y);
    virtual void pointerReleased(int32_t x, int32_t y);
    virtual void pointerDragged(int32_t x, int32_t y);
    virtual void queueTouchscreenEvent(int32_t type, int32_t x, int32_t y);
    // Marks a pause pending without waiting; any thread.
    virtual void requestPause();
    // Loop thread: takes a pending pause (under the queue's monitor) and
    // runs its work; the frame's start and the game's exit call it.
    void applyPendingPause();

    // Cheats.
    virtual void setCheats(int32_t tableId);
    virtual bool isCheatActive(int32_t n);
    virtual void checkCheats(int32_t keyCode);
    virtual void handleCheatEntered(int32_t n);

    // Frame work.
    virtual void processCachedEvents();
    // Draws through the target while running; drawScene drops any throwable.
    virtual void drawScene(const JavaPtr<Graphics>& g);
    virtual void doDrawScene(const JavaPtr<Graphics>& g);
    virtual void redraw();
    // Answers the previous target.
    virtual JavaPtr<graphics::IQZGraphics> setTargetGraphics(
        const JavaPtr<graphics::IQZGraphics>& g);
    virtual JavaPtr<graphics::IQZGraphics> getTargetGraphics();
    virtual JavaPtr<Image> getBackBuffer();
    // Makes a back buffer of w x h pixels and its graphics unless one of
    // exactly that size exists.
    virtual void createBackbuffer(int32_t w, int32_t h);
    virtual void createSoundImpl();

    void executeAction(int32_t action) override;
    bool evaluateCondition(int32_t condition) override;
    void flashBacklight() override;
    void internalTick() override;
    void init() override;
    void onExitGame() override;

    // The accelerometer (null before init); tests feed it.
    JavaPtr<sensor::Accelerometer> getAccelerometer() { return accelerometer; }
    void setAccelerometer(const JavaPtr<sensor::Accelerometer>& a) { accelerometer = a; }
    void setSound(const JavaPtr<sound::IQZSound>& s) { soundObject = s; }
    // The touch queue's event count now (any thread).
    int32_t getQueuedTouchCount();

    GCanvas* VELMinvokeconstructor();

    // The game loop's instance (MainThread::getInstance) as a game canvas,
    // or null when it is none.
    static JavaPtr<GCanvas> getGCanvasInstance();
    static JavaPtr<Canvas> getCanvas();

    // The game canvas whose constructor body ran last; borrowed (no count),
    // cleared when that canvas is destroyed. Any thread.
    static inline std::atomic<GCanvas*> mInstance{nullptr};

  protected:
    // Appends or drops one event by the full-queue rules; queue monitor held.
    void appendTouch(int32_t type, int32_t x, int32_t y);
    void writeTouch(int32_t index, int32_t type, int32_t x, int32_t y);
    void applyPendingSize();
    void applyTilt();
    int32_t gameActionOf(int32_t keyCode);
    bool loadCheatRows();

    int32_t lastSoftkeyTick = 0;
    std::atomic<int32_t> physicalOrientation{0};
    int32_t logicalOrientation = 0;
    int32_t baseWidth = 0;
    int32_t baseHeight = 0;
    std::atomic<int32_t> screenWidth{0};
    std::atomic<int32_t> screenHeight{0};
    std::atomic<int32_t> releasedKeys{0};
    std::atomic<int32_t> pressedKeys{0};
    std::atomic<int32_t> keyStates{0};
    std::atomic<int32_t> softKeys{0};
    std::atomic<int32_t> volumeKeys{0};
    JavaPtr<Canvas> canvas;
    JavaPtr<Graphics> platformGraphics;
    JavaPtr<graphics::IQZGraphics> targetGraphics;
    JavaPtr<Image> backBuffer;
    JavaPtr<Graphics> backBufferGraphics;
    // Guarded by the queue's own monitor.
    int32_t touchEventCount = 0;
    Ints touchQueue;
    // A press was dropped: its drags and its release are dropped too.
    bool droppingGesture = false;
    bool pausePending = false;
    // Events copied out of the queue for dispatch (loop thread only).
    Ints dispatchedTouches;
    // Guarded by this object's monitor.
    int32_t pendingWidth = 0;
    int32_t pendingHeight = 0;
    int32_t cheats = 0;
    int32_t cheatCount = 0;
    int32_t cheatTableId = -1;
    Ints cheatRows;
    // A cheat entry runs: actions that would enter a cheat again are ignored,
    // so a row that names cheat entry cannot recurse without end.
    bool enteringCheat = false;
    JavaPtr<sound::IQZSound> soundObject;
    JavaPtr<sensor::Accelerometer> accelerometer;
    Ints acceleration;
};

}  // namespace core
