/*
 * Runs the frames of the game and gathers the input they use. init makes the canvas, the target
 * and the tilt reader; each internalTick then ticks the sound, takes a snapshot of the key words,
 * applies waiting size, pause, touch and tilt, draws, ticks the game and flushes. Key callbacks
 * set bits in atomic words and touch callbacks append to the queue, which the next frame picks up.
 * Action words reach the same key words and the cheat bits through executeAction, and types it
 * does not handle go on to ActionHandler.
 */
#include "core/GCanvas.h"

#include "JavaInt.h"
#include "LockObject.h"
#include "core/FailureLog.h"
#include "core/IQZCanvas.h"
#include "core/RM.h"
#include "core/graphics/IQZGraphics.h"
#include "core/proxies/midp20/MIDP20Proxy.h"
#include "debug/Debug.h"
#include "java/lang/Exception.h"
#include "java/lang/String.h"
#include "java/lang/Throwable.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"
#include "sensor/Accelerometer.h"
#include "sound/IQZSound.h"

namespace core {

namespace {

JavaPtr<java::lang::String> literal(const char* text) {
    return JavaPtr<java::lang::String>(new java::lang::String(text));
}

// These codes belong to this class, so mapVKey must not ask the platform for their game action;
// the test also ends its recursion after one step.
bool isPseudoKeyCode(int32_t code) {
    return code == GCanvas::PSEUDO_UP || code == GCanvas::PSEUDO_LEFT ||
           code == GCanvas::PSEUDO_RIGHT || code == GCanvas::PSEUDO_DOWN ||
           code == GCanvas::PSEUDO_FIRE;
}

int32_t pseudoKeyCodeOf(int32_t gameAction) {
    switch (gameAction) {
        case javax::microedition::lcdui::Canvas::UP:
            return GCanvas::PSEUDO_UP;
        case javax::microedition::lcdui::Canvas::LEFT:
            return GCanvas::PSEUDO_LEFT;
        case javax::microedition::lcdui::Canvas::RIGHT:
            return GCanvas::PSEUDO_RIGHT;
        case javax::microedition::lcdui::Canvas::DOWN:
            return GCanvas::PSEUDO_DOWN;
        case javax::microedition::lcdui::Canvas::FIRE:
            return GCanvas::PSEUDO_FIRE;
        default:
            return 0;
    }
}

// A cheat is one bit of the 32-bit cheats word, so only 0 to 31 can be shifted; a shift by 32 or
// -1 would be undefined.
bool isCheatNumber(int32_t n) {
    return n >= 0 && n <= 31;
}

}  // namespace

GCanvas::~GCanvas() {
    // Clears mInstance only while it still names this canvas. If a newer canvas has registered
    // itself since, the exchange fails and that one stays in place.
    GCanvas* self = this;
    mInstance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

GCanvas* GCanvas::VELMinvokeconstructor() {
    ActionHandler::VELMinvokeconstructor();
    // Each event takes three ints, so 64 events need 192 cells. The arrays must exist before
    // mInstance is stored, because a thread that finds the canvas there may lock the queue at
    // once.
    touchQueue = Ints(new JArray<int32_t>(TOUCH_QUEUE_EVENTS * 3));
    dispatchedTouches = Ints(new JArray<int32_t>(TOUCH_QUEUE_EVENTS * 3));
    acceleration = Ints(new JArray<int32_t>(3));
    mInstance.store(this, std::memory_order_release);
    createSoundImpl();
    return this;
}

JavaPtr<GCanvas> GCanvas::getGCanvasInstance() {
    return JavaPtr<GCanvas>(MainThread::getInstance());
}

JavaPtr<GCanvas::Canvas> GCanvas::getCanvas() {
    JavaPtr<GCanvas> instance = getGCanvasInstance();
    return instance == nullptr ? JavaPtr<Canvas>() : instance->canvas;
}

void GCanvas::createSoundImpl() {
    soundObject = JavaPtr<sound::IQZSound>(createClass(literal("sound.mmapi.Sound")));
}

// ------------------------------------------------------------------ hooks

void GCanvas::initialize() {}
void GCanvas::tick() {}
void GCanvas::screenSizeChanged(int32_t, int32_t) {}
void GCanvas::onFlush() {}
bool GCanvas::handleTouchscreenEvent(int32_t, int32_t, int32_t) {
    return false;
}
bool GCanvas::handleAcceleration(const Ints&) {
    return false;
}
void GCanvas::initializeCachedResources() {}
void GCanvas::draw(const JavaPtr<graphics::IQZGraphics>&) {}
void GCanvas::initGraphics(const JavaPtr<graphics::IQZGraphics>&) {}
void GCanvas::runPendingPause() {}
void GCanvas::checkCheats(int32_t) {}
void GCanvas::flashBacklight() {}

// ------------------------------------------------------------ start and frame

void GCanvas::init() {
    canvas =
        JavaPtr<Canvas>(createClass(literal("core.canvas.midp20.CanvasMIDP20GameTouchscreen")));
    if (JavaPtr<IQZCanvas> platformCanvas = JavaPtr<IQZCanvas>(canvas)) {
        platformCanvas->setListener(JavaPtr<GCanvas>(this));
        javax::microedition::lcdui::Display::getDisplay()->setCurrent(canvas);
        MainThread::sleep(20);
        platformGraphics = platformCanvas->getOffscreenGraphics();
    }
    targetGraphics =
        JavaPtr<graphics::IQZGraphics>(createClass(literal("core.graphics.MIDP20Graphics")));
    if (targetGraphics != nullptr && platformGraphics != nullptr) {
        targetGraphics->setGraphics(platformGraphics);
    }
    // The orientation must be set before processCachedEvents: a pending size of 320 x 480 then
    // becomes a 480 x 320 screen, and initialize already finds it.
    physicalOrientation.store(1);
    logicalOrientation = 1;
    JavaPtr<sensor::Accelerometer> reader = jnew<sensor::Accelerometer>();
    reader->open();
    accelerometer = reader;
    processCachedEvents();
    initialize();
}

void GCanvas::internalTick() {
    tickSound();
    updateInput();
    processCachedEvents();
    // Tested after the events, because a touch or pause handler may have stopped the game; the
    // rest of the frame is then skipped.
    if (!isRunning()) {
        return;
    }
    // Drawing comes before the tick, so the frame shows the state the previous tick left. A throw
    // from draw is not caught here and skips the tick and the flush.
    doDrawScene(platformGraphics);
    try {
        tick();
    } catch (java::lang::Throwable& failure) {
        // A failing game tick costs only that frame's tick.
        FailureLog::caught("game tick", failure);
    }
    onFlush();
    proxies::midp20::MIDP20Proxy::flushCanvas(canvas);
}

void GCanvas::doDrawScene(const JavaPtr<Graphics>& g) {
    if (!isRunning()) {
        return;
    }
    platformGraphics = g;
    if (targetGraphics == nullptr) {
        return;
    }
    targetGraphics->setGraphics(g);
    try {
        targetGraphics->setClip(0, 0, screenWidth.load(), screenHeight.load());
        targetGraphics->setTranslation(0, 0);
    } catch (java::lang::Exception&) {
        // A clip the target refuses still lets the frame draw.
    }
    draw(targetGraphics);
}

void GCanvas::drawScene(const JavaPtr<Graphics>& g) {
    try {
        doDrawScene(g);
    } catch (java::lang::Throwable& failure) {
        // A paint from the platform never ends its thread.
        FailureLog::caught("paint", failure);
    }
}

void GCanvas::redraw() {
    drawScene(platformGraphics);
    proxies::midp20::MIDP20Proxy::flushCanvas(canvas);
}

JavaPtr<graphics::IQZGraphics> GCanvas::setTargetGraphics(const JavaPtr<graphics::IQZGraphics>& g) {
    JavaPtr<graphics::IQZGraphics> previous = targetGraphics;
    targetGraphics = g;
    initGraphics(g);
    return previous;
}

JavaPtr<graphics::IQZGraphics> GCanvas::getTargetGraphics() {
    return targetGraphics;
}

JavaPtr<GCanvas::Image> GCanvas::getBackBuffer() {
    return nullptr;
}

void GCanvas::createBackbuffer(int32_t w, int32_t h) {
    // Both sides must match: asking for 100 x 50 after 50 x 100 makes a new image. The graphics
    // are taken anew with it, since the old ones belong to the old image.
    if (backBuffer != nullptr && backBuffer->getWidth() == w && backBuffer->getHeight() == h) {
        return;
    }
    backBuffer = Image::createImage(w, h);
    backBufferGraphics = backBuffer->getGraphics();
}

void GCanvas::onExitGame() {
    if (soundObject != nullptr) {
        soundObject->shutDown();
    }
    if (accelerometer != nullptr) {
        accelerometer->close();
    }
    // The platform canvas and this object refer to each other; once the game
    // has ended no event is for it, and the pair can be freed.
    if (JavaPtr<IQZCanvas> platformCanvas = JavaPtr<IQZCanvas>(canvas)) {
        platformCanvas->setListener(nullptr);
    }
}

// Size change first (under this object's monitor), then a pending pause, then
// the touches copied out under the queue's monitor and handled with no
// monitor held (a handler may wait for the UI thread, which may be queueing a
// touch or a size change meanwhile), then the tilt under this object's
// monitor.
void GCanvas::processCachedEvents() {
    applyPendingSize();
    applyPendingPause();
    int32_t count = 0;
    {
        // Count, copy and reset happen in one hold of the monitor. With the reset in a second
        // hold, a touch that arrived in between would be wiped without being handled.
        JavaPtr<LockObject> sync(touchQueue->startSync());
        count = touchEventCount;
        for (int32_t i = 0; i < count * 3; ++i) {
            dispatchedTouches[i] = touchQueue[i];
        }
        touchEventCount = 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        handleTouchscreenEvent(dispatchedTouches[i * 3], dispatchedTouches[i * 3 + 1],
                               dispatchedTouches[i * 3 + 2]);
    }
    applyTilt();
}

void GCanvas::applyPendingPause() {
    bool pause = false;
    {
        // The flag is read and cleared in one hold, before the work runs, so a request made during
        // runPendingPause stays for the next call. Several requests before a frame give one run.
        JavaPtr<LockObject> sync(touchQueue->startSync());
        pause = pausePending;
        pausePending = false;
    }
    if (pause) {
        runPendingPause();
    }
}

void GCanvas::applyPendingSize() {
    JavaPtr<LockObject> sync(startSync());
    if (pendingWidth == 0) {
        return;
    }
    // The base size stays as reported, unturned. setScreenSize turns it afresh each time, so
    // repeated orientation changes do not add up.
    baseWidth = pendingWidth;
    baseHeight = pendingHeight;
    pendingWidth = 0;
    pendingHeight = 0;
    setScreenSize(physicalOrientation.load(), baseWidth, baseHeight);
}

void GCanvas::applyTilt() {
    JavaPtr<LockObject> sync(startSync());
    if (accelerometer == nullptr || acceleration == nullptr) {
        return;
    }
    accelerometer->getAcceleration(acceleration);
    // Both cells are copied first because the cases overwrite them. With a = 3 and b = 7,
    // orientation 1 gives (7, 3), 2 gives (3, -7) and 3 gives (7, -3); the third cell is passed on
    // as read.
    const int32_t a = acceleration[0];
    const int32_t b = acceleration[1];
    switch (physicalOrientation.load()) {
        case 1:
            acceleration[0] = b;
            acceleration[1] = a;
            break;
        case 2:
            acceleration[1] = -b;
            break;
        case 3:
            acceleration[0] = b;
            acceleration[1] = -a;
            break;
        default:
            break;
    }
    handleAcceleration(acceleration);
}

// ------------------------------------------------------------------ touch

void GCanvas::pointerPressed(int32_t x, int32_t y) {
    queueTouchscreenEvent(TOUCH_PRESS, x, y);
}

void GCanvas::pointerDragged(int32_t x, int32_t y) {
    queueTouchscreenEvent(TOUCH_DRAG, x, y);
}

void GCanvas::pointerReleased(int32_t x, int32_t y) {
    queueTouchscreenEvent(TOUCH_RELEASE, x, y);
}

void GCanvas::queueTouchscreenEvent(int32_t type, int32_t x, int32_t y) {
    // Width and height are those of the turned screen, while x and y come in the platform's axes.
    // With a base size of 320 x 480, orientation 1 makes the screen 480 x 320, so a touch at (100,
    // 50) is queued as (50, 220); at orientation 3 it becomes (430, 100).
    const int32_t w = screenWidth.load();
    const int32_t h = screenHeight.load();
    int32_t tx = x;
    int32_t ty = y;
    switch (physicalOrientation.load()) {
        case 1:
            tx = y;
            ty = h - x;
            break;
        case 2:
            tx = w - x;
            ty = h - y;
            break;
        case 3:
            tx = w - y;
            ty = x;
            break;
        default:
            break;
    }
    JavaPtr<LockObject> sync(touchQueue->startSync());
    appendTouch(type, tx, ty);
}

void GCanvas::writeTouch(int32_t index, int32_t type, int32_t x, int32_t y) {
    touchQueue[index * 3] = type;
    touchQueue[index * 3 + 1] = x;
    touchQueue[index * 3 + 2] = y;
}

// While there is room every event is kept. The last slot is kept for a
// release, so the game never sees a press without its release (a lost release
// leaves a button held) nor a release without its press: a press that finds
// no room is dropped together with its drags and its release.
void GCanvas::appendTouch(int32_t type, int32_t x, int32_t y) {
    if (droppingGesture) {
        if (type == TOUCH_RELEASE) {
            droppingGesture = false;
        }
        if (type != TOUCH_PRESS) {
            return;
        }
        droppingGesture = false;  // a new press after a lost release
    }
    const int32_t n = touchEventCount;
    // Slots 0 to 62 take any event. Past this test n is 63 or 64, so n - 1 is a valid index below.
    if (n < TOUCH_QUEUE_EVENTS - 1) {
        writeTouch(n, type, x, y);
        touchEventCount = n + 1;
        return;
    }
    const bool dragAtTail = touchQueue[(n - 1) * 3] == TOUCH_DRAG;
    switch (type) {
        case TOUCH_PRESS:
            droppingGesture = true;
            return;
        case TOUCH_DRAG:
            if (dragAtTail) {
                // Overwriting the last drag keeps the newest position and costs no room. Behind a
                // press or a release there is no drag to replace, and the new one is lost.
                writeTouch(n - 1, type, x, y);
            }
            return;
        case TOUCH_RELEASE:
            // The release may replace a trailing drag because it carries the final position
            // itself. Otherwise it takes slot 63 and the count becomes 64; a further release then
            // finds no room and is dropped.
            if (dragAtTail) {
                writeTouch(n - 1, type, x, y);
            } else if (n < TOUCH_QUEUE_EVENTS) {
                writeTouch(n, type, x, y);
                touchEventCount = n + 1;
            }
            return;
        default:
            return;
    }
}

int32_t GCanvas::getQueuedTouchCount() {
    JavaPtr<LockObject> sync(touchQueue->startSync());
    return touchEventCount;
}

void GCanvas::requestPause() {
    JavaPtr<LockObject> sync(touchQueue->startSync());
    pausePending = true;
}

// ------------------------------------------------------------------ screen

void GCanvas::sizeChanged(int32_t width, int32_t height) {
    JavaPtr<LockObject> sync(startSync());
    pendingWidth = width;
    pendingHeight = height;
}

void GCanvas::setScreenOrientation(int32_t o) {
    physicalOrientation.store(o);
    logicalOrientation = o;
    setScreenSize(o, baseWidth, baseHeight);
}

// Orientations 1 and 3 swap the sides: a base of 320 x 480 gives 480 x 320, and going back to 0
// gives 320 x 480 again. Any other value leaves the screen size as it was.
void GCanvas::setScreenSize(int32_t o, int32_t w, int32_t h) {
    if (o == 0 || o == 2) {
        setScreenSize(w, h);
    } else if (o == 1 || o == 3) {
        setScreenSize(h, w);
    }
}

void GCanvas::setScreenSize(int32_t w, int32_t h) {
    // An unchanged size does not reach the hook. Both sides are stored before screenSizeChanged
    // runs, so the hook can already read them through the getters.
    if (screenWidth.load() == w && screenHeight.load() == h) {
        return;
    }
    screenWidth.store(w);
    screenHeight.store(h);
    screenSizeChanged(w, h);
}

int32_t GCanvas::getScreenWidth() {
    return screenWidth.load();
}
int32_t GCanvas::getScreenHeight() {
    return screenHeight.load();
}
int32_t GCanvas::getPhysicalScreenOrientation() {
    return physicalOrientation.load();
}
int32_t GCanvas::getLogicalScreenOrientation() {
    return logicalOrientation;
}
bool GCanvas::isLandscape() {
    return logicalOrientation != 0;
}
void GCanvas::hideNotify() {
    suspend();
}
void GCanvas::showNotify() {
    resume();
}

// ------------------------------------------------------------------ keys

void GCanvas::updateInput() {
    // Releases are taken before presses are read, so a tap that arrives in between has its release
    // left for the next frame. keyStates is set before the released bits go: a key pressed and
    // released between two frames, say 0x10, still shows as 0x10 for one frame and as 0 in the
    // next.
    const int32_t released = releasedKeys.exchange(0);
    keyStates.store(pressedKeys.load());
    pressedKeys.fetch_and(~released);
}

void GCanvas::resetKeys() {
    releasedKeys.store(0);
    pressedKeys.store(0);
    keyStates.store(0);
    softKeys.store(0);
}

int32_t GCanvas::getKeyStates() {
    return keyStates.load();
}
bool GCanvas::isKeyPressed(int32_t bits) {
    return (keyStates.load() & bits) != 0;
}
// Compares the whole word, so another key held at the same time makes it false, while isKeyPressed
// is content with any one of the bits.
bool GCanvas::isSingleKeyPressed(int32_t bits) {
    return keyStates.load() == bits;
}
bool GCanvas::isUP() {
    return isKeyPressed(MASK_UP);
}
bool GCanvas::isRIGHT() {
    return isKeyPressed(MASK_RIGHT);
}
bool GCanvas::isDOWN() {
    return isKeyPressed(MASK_DOWN);
}
bool GCanvas::isLEFT() {
    return isKeyPressed(MASK_LEFT);
}
bool GCanvas::isFIRE() {
    return isKeyPressed(MASK_FIRE);
}

// Tests the frame's snapshot but clears the live word. The key therefore still reads as pressed
// for the rest of this frame, and from the next updateInput it is gone until a new press sets its
// bit.
bool GCanvas::consumeKey(int32_t bits) {
    if (!isKeyPressed(bits)) {
        return false;
    }
    pressedKeys.fetch_and(~bits);
    return true;
}
bool GCanvas::consumeUP() {
    return consumeKey(MASK_UP);
}
bool GCanvas::consumeDOWN() {
    return consumeKey(MASK_DOWN);
}
bool GCanvas::consumeLEFT() {
    return consumeKey(MASK_LEFT);
}
bool GCanvas::consumeRIGHT() {
    return consumeKey(MASK_RIGHT);
}
bool GCanvas::consumeFIRE() {
    return consumeKey(MASK_FIRE);
}

bool GCanvas::anyKey() {
    return pressedKeys.load() != 0;
}

bool GCanvas::consumeAnyKey() {
    if (anyKey()) {
        // resetKeys drops waiting soft keys as well, so a key and a soft key pressed together are
        // consumed by one call.
        resetKeys();
        return true;
    }
    return consumeSoftkeys() != 0;
}

int32_t GCanvas::consumeSoftkeys() {
    return softKeys.exchange(0);
}

bool GCanvas::consumeSoftkey(int32_t bits) {
    // fetch_and answers the word as it was before, so testing and clearing are one step, and a
    // soft key pressed meanwhile is not lost.
    return (softKeys.fetch_and(~bits) & bits) != 0;
}

void GCanvas::softkeyPressed(int32_t bits) {
    softKeys.fetch_or(bits);
}

int32_t GCanvas::getVolumekeys() {
    return volumeKeys.exchange(0);
}

void GCanvas::simulateKeyPress(int32_t keyCode) {
    keyPressed(keyCode);
    keyReleased(keyCode);
}

void GCanvas::simulateVKeyPress(int32_t bits) {
    // The press must go in first. Were the release set first, updateInput could take it between
    // the two lines, and the key would stay held.
    pressedKeys.fetch_or(bits);
    releasedKeys.fetch_or(bits);
}

void GCanvas::simulateVKeyPressTouch(int32_t bits) {
    pressedKeys.fetch_or(bits);
}

void GCanvas::simulateVKeyReleaseTouch(int32_t bits) {
    releasedKeys.fetch_or(bits);
}

void GCanvas::keyPressed(int32_t keyCode) {
    checkCheats(keyCode);
    decodeSoftkey(keyCode, SOFT_LEFT_CODE, SOFT_LEFT);
    decodeSoftkey(keyCode, SOFT_RIGHT_CODE, SOFT_RIGHT);
    const int32_t bits = getVKey(keyCode);
    if (bits != 0) {
        pressedKeys.fetch_or(bits);
    }
}

void GCanvas::keyReleased(int32_t keyCode) {
    releasedKeys.fetch_or(getVKey(keyCode));
}

void GCanvas::decodeSoftkey(int32_t keyCode, int32_t softCode, int32_t bit) {
    if (keyCode != softCode) {
        return;
    }
    const int32_t now = getTicks();
    // After an accepted soft key at tick 10, presses at ticks 11 to 13 are ignored and one at 14
    // counts. Both soft keys share this timer, and an ignored press does not restart it.
    if (now - lastSoftkeyTick > 3) {
        lastSoftkeyTick = now;
        softKeys.fetch_or(bit);
    }
}

// The orientation comes from saved options and may be any int: the mask is
// formed with the language's shift (count taken mod 32).
int32_t GCanvas::getVKey(int32_t keyCode) {
    return mapVKey(KEY_MAP, keyCode, jv::shl(1, logicalOrientation));
}

// Keys arrive on platform threads while the loop thread reads its tables:
// the cells are read from the table's own array, never through the resource
// manager's shared last-table cache, which the loop thread rewrites meanwhile.
int32_t GCanvas::mapVKey(int32_t tableId, int32_t keyCode, int32_t orientationMask) {
    if (!RM::isLoaded(tableId) || RM::getWidth(tableId) != KEY_MAP_WIDTH) {
        return 0;
    }
    const int32_t type = RM::getType(tableId);
    const RM::ObjectRef cells = RM::get(tableId);
    auto cell = [&](int32_t row, int32_t column) {
        return RM::getValue(type, cells, row * KEY_MAP_WIDTH + column);
    };
    const int32_t rows = RM::getHeight(tableId);
    for (int32_t row = 0; row < rows; ++row) {
        if (cell(row, 0) != keyCode) {
            continue;
        }
        const int32_t mask = cell(row, 2);
        // The row must carry the orientation's bit: with orientation 1 the mask is 2, so a row
        // mask of 3 fits and 1 does not. The search then goes on, so one key code may have
        // separate rows for different orientations.
        if ((mask & orientationMask) != orientationMask) {
            continue;
        }
        const int32_t bits = cell(row, 1);
        if (bits != 0) {
            return bits;
        }
        break;
    }
    if (isPseudoKeyCode(keyCode)) {
        return 0;
    }
    // A key without a usable row is looked up once more by its game action: one that the platform
    // reports as FIRE gets the bits of the table's PSEUDO_FIRE row.
    const int32_t pseudo = pseudoKeyCodeOf(gameActionOf(keyCode));
    return pseudo == 0 ? 0 : mapVKey(tableId, pseudo, orientationMask);
}

int32_t GCanvas::gameActionOf(int32_t keyCode) {
    JavaPtr<Canvas> platformCanvas = canvas;
    if (platformCanvas == nullptr) {
        return 0;
    }
    try {
        return platformCanvas->getGameAction(keyCode);
    } catch (java::lang::Exception&) {
        return 0;
    }
}

// ------------------------------------------------------------------ cheats

void GCanvas::setCheats(int32_t tableId) {
    cheatTableId = tableId;
}

bool GCanvas::isCheatActive(int32_t n) {
    return isCheatNumber(n) && (cheats & (1 << n)) != 0;
}

bool GCanvas::loadCheatRows() {
    if (cheatRows != nullptr) {
        return true;
    }
    if (cheatTableId < 0 || !RM::isLoaded(cheatTableId) ||
        RM::getWidth(cheatTableId) != CHEAT_WIDTH) {
        return false;
    }
    Ints cells = RM::getInts(cheatTableId);
    const int32_t height = RM::getHeight(cheatTableId);
    // Checked once here because handleCheatEntered reads up to cell n * 8 + 7 with no further test
    // of the length.
    if (cells == nullptr || height < 0 || cells->length < height * CHEAT_WIDTH) {
        return false;
    }
    cheatCount = height;
    cheatRows = cells;
    return true;
}

void GCanvas::handleCheatEntered(int32_t n) {
    if (!loadCheatRows() || n < 0 || n >= cheatCount) {
        return;
    }
    // The destructor puts the flag back on a throw too; otherwise one failing action would block
    // cheat entry for good. It restores the outer value, so a nested direct call does not end the
    // guard early.
    struct EntryScope {
        bool& flag;
        bool outer;
        explicit EntryScope(bool& f) : flag(f), outer(f) { flag = true; }
        ~EntryScope() { flag = outer; }
    } scope(enteringCheat);
    const int32_t row = n * CHEAT_WIDTH;
    const int32_t onEntry = getAction(cheatRows[row + 5]);
    if (onEntry != 0) {
        debug::Debug::log(literal("Cheat ") + n + literal(" action ") + onEntry);
        executeAction(onEntry);
    }
    const bool active = isCheatActive(n);
    const int32_t word = cheatRows[row + (active ? 7 : 6)];
    const int32_t implied = active ? ACTION_CHEAT_OFF : ACTION_CHEAT_ON;
    const int32_t type = getAction(word);
    // When the row's word does something other than the switching, the switch is done first. For
    // cheat 2, now off, the word is cell 22; if its type is ACTION_PRESS_KEYS, bit 2 of cheats is
    // set and then the keys are pressed. A word of type 0 adds no switch.
    if (type != 0 && type != implied) {
        executeAction(createAction(implied, n));
    }
    executeAction(word);
}

void GCanvas::executeAction(int32_t action) {
    const int32_t param = getActionParam(action);
    switch (getAction(action)) {
        case ACTION_CHEAT_ON:
            if (isCheatNumber(param)) {
                cheats |= 1 << param;
            }
            return;
        case ACTION_CHEAT_OFF:
            if (isCheatNumber(param)) {
                cheats &= ~(1 << param);
            }
            return;
        case ACTION_CHEAT_ENTERED:
            if (!enteringCheat) {
                handleCheatEntered(param);
            }
            return;
        case ACTION_PRESS_KEYS:
            // The parameter is itself a set of key bits, and they stay pressed over the following
            // frames until something releases or clears them.
            pressedKeys.fetch_or(param);
            return;
        case ACTION_RELEASE_KEYS:
            releasedKeys.fetch_or(param);
            return;
        default:
            ActionHandler::executeAction(action);
    }
}

bool GCanvas::evaluateCondition(int32_t condition) {
    if (getCondition(condition) == CONDITION_CHEAT_ACTIVE) {
        return isCheatActive(getConditionParam(condition));
    }
    return ActionHandler::evaluateCondition(condition);
}

// ------------------------------------------------------------------ sound

void GCanvas::setSoundData(int32_t table) {
    if (soundObject != nullptr) {
        soundObject->initialize(table);
    }
}
void GCanvas::playSound(int32_t id) {
    if (soundObject != nullptr) {
        soundObject->play(id);
    }
}
void GCanvas::forceSound(int32_t id) {
    if (soundObject != nullptr) {
        soundObject->forcePlay(id);
    }
}
void GCanvas::playSoundSolo(int32_t id) {
    if (soundObject != nullptr) {
        soundObject->playSolo(id);
    }
}
void GCanvas::muteSound(int32_t id, bool on) {
    if (soundObject != nullptr) {
        soundObject->mute(id, on);
    }
}
void GCanvas::stopSound() {
    if (soundObject != nullptr) {
        soundObject->stop();
    }
}
void GCanvas::stopSound(int32_t id) {
    if (soundObject != nullptr) {
        soundObject->stop(id);
    }
}
void GCanvas::pauseSound() {
    if (soundObject != nullptr) {
        soundObject->pause();
    }
}
void GCanvas::pauseSound(int32_t id) {
    if (soundObject != nullptr) {
        soundObject->pause(id);
    }
}
void GCanvas::setSoundEnabled(bool on) {
    if (soundObject != nullptr) {
        // The sound object takes a mute flag, the opposite of on.
        soundObject->setMute(!on);
    }
}
void GCanvas::forceStopSound() {
    if (soundObject != nullptr) {
        soundObject->externalPause();
    }
}
// internalTick calls this ahead of its isRunning test, so the sound advances even in a frame that
// draws nothing.
void GCanvas::tickSound() {
    if (soundObject != nullptr) {
        soundObject->tick();
    }
}

}  // namespace core
