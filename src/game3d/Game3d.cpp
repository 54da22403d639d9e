#include "game3d/Game3d.h"

#include <climits>
#include <cstdio>
#include <string>

#include "core/RM.h"
#include "core/ShellBridge.h"
#include "core/math/FM.h"
#include "localization/Text.h"
#include "platform/Log.h"
#include "render3d/IParticleSystem3D.h"

namespace game3d {

namespace {

const JavaPtr<java::lang::String>& rendererClassName() {
    static const JavaPtr<java::lang::String> name(
        new java::lang::String("render3d.opengles.RendererGLES"));
    return name;
}

}  // namespace

Game3d::~Game3d() = default;

void* Game3d::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return static_cast<Game3d*>(this);
    }
    if (id == verletphysics3d::VerletSystemListener3d::getClassTypeID()) {
        return static_cast<verletphysics3d::VerletSystemListener3d*>(this);
    }
    return Menu::castAsTypeID(id);
}

Game3d* Game3d::VELMinvokeconstructor() {
    Menu::VELMinvokeconstructor();
    setMenuDefinitions(MENU_DEFINITIONS);
    setTextMapping(TEXT_MAPPING);
    setVisualOptions(VISUAL_OPTIONS);
    setCheats(CHEAT_TABLE);
    setOptionsStoreIndex(STORE_OPTIONS);
    verletphysics3d::VerletSystem3d::setListener(
        JavaPtr<verletphysics3d::VerletSystemListener3d>(this));
    cameraPosition = jnew<core::Point3D>();
    workPoint1 = jnew<core::Point3D>();
    workPoint2 = jnew<core::Point3D>();
    cameraTarget = jnew<core::Point3D>();
    workPoint3 = jnew<core::Point3D>();
    bikes = JavaPtr<JArray<BikeRef>>(new JArray<BikeRef>(2));
    makeRideObjects();
    return this;
}

// ---- start and exit

void Game3d::init() {
    const bool bracketed = core::ShellBridge::callIsPlaylistFunctionalityAvailable();
    if (bracketed) {
        core::ShellBridge::callExpectNativeCalls();
    }
    Menu::init();
    if (bracketed) {
        core::ShellBridge::callNativeCallsDone();
    }
}

void Game3d::onGameloopStart() {
    Menu::onGameloopStart();
    if (core::ShellBridge::callIsPlaylistFunctionalityAvailable()) {
        core::ShellBridge::callExpectNativeCalls();
    }
}

void Game3d::onGameloopEnd() {
    Menu::onGameloopEnd();
    if (core::ShellBridge::callIsPlaylistFunctionalityAvailable()) {
        core::ShellBridge::callNativeCallsDone();
    }
}

void Game3d::initialize() {
    Menu::initialize();
    if (failLaunchOnFileFailure()) {
        return;  // no texts or fonts: nothing more is made (draw draws nothing)
    }
    changeState(STATE_START);
    renderer = JavaPtr<render3d::IRenderer>(createClass(rendererClassName()));
    if (renderer == nullptr) {
        // Without a renderer nothing can be drawn: the launch fails as it does
        // for a GL view that cannot be made.
        platform::Log::write("game: the renderer %s cannot be made",
                             "render3d.opengles.RendererGLES");
        core::ShellBridge::callStartupFailed("the renderer cannot be made");
        stop();
    }
}

void Game3d::initializeCachedResources() {
    Menu::initializeCachedResources();
    initGraphics(getTargetGraphics());
    Bytes stored = core::RM::getRMS(STORE_INTERRUPTED_RIDE, false);
    lostRide = stored != nullptr && stored->length > 0 ? stored : nullptr;
}

void Game3d::onExitGame() {
    // A pause asked for during the last frame is applied before the ride is
    // judged and stored.
    applyPendingPause();
    if (playStartTime != 0) {
        updateStats(STAT_SECONDS_PLAYED, getSecondsPlayed());
    }
    // A ride judged at the line is finished (and becomes a stored ride)
    // before the saves; resuming it would judge it a second time.
    if (player != nullptr && isInterActive() && rideFinishLineCrossed) {
        setGameFinished(-1);
    }
    // A ride still recording and not judged is kept to be resumed. Its
    // fingerprint goes into the highscores saved beside it, so the ride is
    // stopped before they are saved.
    const bool storeRide = (state == STATE_RIDE || state == STATE_PAUSED) && isInterActive() &&
                           lostRide == nullptr && player != nullptr && player->isRecording() &&
                           !rideFinishLineCrossed && !rideFinished;
    if (storeRide) {
        player->stopRecording(false);
        markInterruptedRide(player->getReplay());
    }
    saveProgress();
    saveHighscore();
    if (storeRide) {
        saveStore(STORE_INTERRUPTED_RIDE, player->getReplay());
    }
    if (renderer != nullptr) {
        renderer->shutDown();
    }
    Menu::onExitGame();
    core::ShellBridge::callExpectNativeCalls();
    core::ShellBridge::callCleanup();
    core::ShellBridge::callNativeCallsDone();
}

// ---- pause: asked for on any thread, run on the loop thread

void Game3d::externalPause() {
    requestPause();
}

void Game3d::runPendingPause() {
    if (state == STATE_RIDE || state == STATE_RIDE_STEPPED) {
        executeAction(createAction(ACTION_PAUSE, 0));
    }
}

// ---- actions

void Game3d::executeAction(int32_t action) {
    switch (getAction(action)) {
        case ACTION_PAUSE:
            // The state first: the pause menu's enter action and conditions
            // see the paused state, and the state's sound pause comes before
            // any sound the menu starts.
            pauseRide();
            pushMenu(MENU_PAUSE);
            break;
        default:
            if (!executeGameAction(action)) {
                Menu::executeAction(action);
            }
            break;
    }
}

void Game3d::pauseRide() {
    changeState(STATE_PAUSED);
    watchedRidePaused = !isInterActive();
}

bool Game3d::evaluateCondition(int32_t condition) {
    bool result = false;
    return evaluateGameCondition(condition, result) ? result : Menu::evaluateCondition(condition);
}

// ---- state machine

void Game3d::changeState(int32_t newState) {
    if (newState < STATE_MENUS) {
        const int32_t menu = getCurrentMenu();
        if (menu >= 0 && isMenuFlagSet(menu, FLAG_HOLD_LOADING)) {
            return;
        }
    }
    if (newState == state) {
        return;
    }
    const bool wasRiding = state == STATE_RIDE || state == STATE_RIDE_STEPPED;
    const bool willRide = newState == STATE_RIDE || newState == STATE_RIDE_STEPPED;
    if (willRide != wasRiding) {
        core::ShellBridge::callDisableIdleTimer(willRide);
    }
    state = newState;
    if (newState == STATE_RIDE || newState == STATE_RIDE_STEPPED ||
        newState == STATE_MISSION_OVER) {
        watchedRidePaused = false;  // it runs again, or it is over
    }
    switch (newState) {
        case STATE_START:
            changeState(STATE_SPLASH_LOADING);
            break;
        case STATE_SPLASH_LOADING:
            setMainSplashActive();
            timerStart(SPLASH_LOADING_TIMER, SPLASH_LOADING_MS);
            break;
        case STATE_SPLASH_START:
            changeState(STATE_SPLASH);
            break;
        case STATE_SPLASH:
            setMainSplashActive();
            timerStart(SPLASH_TIMER, SPLASH_MS);
            break;
        case STATE_RIDE:
            resetTouchscreenUI(TOUCH_LAYOUT_RIDE);
            if (isInterActive()) {
                rideWidget = findWidget(WIDGET_RIDE);
            }
            break;
        case STATE_RIDE_STEPPED:
            playSound(SOUND_RIDE_START);
            break;
        case STATE_PAUSED:
            pauseSound();
            break;
        case STATE_MISSION_OVER:
            enterMissionOver();
            break;
        default:
            break;
    }
}

void Game3d::enterMissionOver() {
    if (isInterActive()) {
        saveProgress();
        saveHighscore();
        stopSound();
        pushHiddenMenu(MENU_MISSION_OVER_BASE);
        pushMenu(MENU_MISSION_OVER);
    } else {
        saveProgress();
        pushHiddenMenu(MENU_MISSION_OVER_BASE);
        pushHiddenMenu(MENU_MISSION_OVER);
        checkAward();
    }
    changeState(STATE_MENUS);
}

void Game3d::handleStates() {
    switch (state) {
        case STATE_SPLASH_LOADING:
            if (frameCount == 2) {
                core::ShellBridge::callStartupFinished();
            }
            if (evaluateCondition(createCondition(CONDITION_PACK_LOADED, 0))) {
                changeState(STATE_LOADING_2);
            } else {
                executeAction(createAction(ACTION_LOAD_STEP, 0));
            }
            break;
        case STATE_LOADING_2:
            handleSplashLoading2();
            break;
        case STATE_SPLASH:
            if (isTimerElapsed(SPLASH_TIMER) || confirmedState == state) {
                finishSplashSequence();
            }
            break;
        default:
            break;
    }
}

// The second loading phase runs once; while a menu holds loading back the
// request for the splash sequence is repeated on later ticks.
void Game3d::handleSplashLoading2() {
    if (!loadedAfterSplash) {
        loadedAfterSplash = true;
        initAfterLoading();
    }
    changeState(STATE_SPLASH_START);
}

void Game3d::setMainSplashActive() {
    // Before the pack is in, the menus table is not there yet: the loading
    // shows the black field alone.
    const int32_t splash = isLandscape() ? MENU_SPLASH_LANDSCAPE : MENU_SPLASH_PORTRAIT;
    if (isMenuNumber(splash)) {
        changeMenu(splash, 1);
    }
    playStartTime = getUpTimeMillis();
}

void Game3d::finishSplashSequence() {
    if (lostRide == nullptr) {
        changeState(STATE_MENUS);
        changeMenu(MENU_MAIN, 1);
    } else {
        resumeLostGame();
    }
    if (getOption(OPTION_SOUND) == 0) {
        forceSound(0);
    }
    if (renderer != nullptr) {
        renderer->discardTexture(-1);
        renderer->discardTexture(-1);
        renderer->discardTexture(SPLASH_TEXTURE);
    }
}

void Game3d::initAfterLoading() {
    initRenderer();
    loadProgress();
    loadHighscore();
    gesture = jnew<game::Gesture>(TRICK_COUNT);
    for (int32_t i = 0; i < TRICK_COUNT; ++i) {
        if (!core::RM::isLoaded(TRICK_TABLE) || i >= core::RM::getHeight(TRICK_TABLE)) {
            break;
        }
        const int32_t kind = core::RM::getValue(TRICK_TABLE, i, TRICK_KIND);
        if (kind >= 1 && kind <= 3 && i < firstTrickOfKind[kind - 1]) {
            firstTrickOfKind[kind - 1] = i;
        }
        gesture->setGesture(i, core::RM::getValue(TRICK_TABLE, i, TRICK_GESTURE));
    }
    setSoundData(SOUND_TABLE);
    updateVisualOptions();
    if (core::ShellBridge::callIsPlaylistFunctionalityAvailable()) {
        playlistInitialize();
    }
    core::math::FM::setRandomSeed(getUpTimeMillis());
}

bool Game3d::isInterActive() {
    return !ownReplayMode && !demoReplayMode;
}

// ---- the frame

void Game3d::tick() {
    handleStates();
    const int32_t menu = getCurrentMenu();
    if ((menu == MENU_STAGES || menu == MENU_MAIN) && currentStage >= 0) {
        currentStage = -1;
        startIntro();
    }
    switch (menu) {
        case MENU_CHARACTER_SELECTION:
            tickCharacterBikeSelection();
            break;
        case MENU_TRICK_BOOK:
        case MENU_TRICK_BOOK_TILED:
            tickTrickBookDemo();
            break;
        case MENU_BIKE_AWARDED:
            tickBikeAwarded();
            break;
        case MENU_SKIN_AWARDED:
            tickSkinAwarded();
            break;
        case MENU_ACHIEVEMENT_AWARDED:
            tickAchievementAwarded();
            break;
        default:
            if (state != STATE_RIDE && state != STATE_RIDE_STEPPED && mission < 0) {
                handleBulletTime(CLOCK_ONE);
                tickEffects();
            } else if (!isHeldRide()) {
                tickGame();
            }
            break;
    }
    if (isCheatActive(CHEAT_FPS_READOUT)) {
        showFrameRate();
    }
    releaseLostTouchButtons(TOUCH_LAYOUT_RIDE);
    Menu::tick();
}

// A player's ride that still records steps only under the player's control:
// paused, or waiting under a menu, it must not drive off with an empty input
// word (its time and recording would run on). A paused watched ride waits
// for its resume too.
bool Game3d::isHeldRide() {
    return player != nullptr && state != STATE_RIDE && (player->isRecording() || watchedRidePaused);
}

void Game3d::showFrameRate() {
    JavaPtr<java::lang::StringBuffer> text = jnew<java::lang::StringBuffer>();
    text->append(getFPS());
    text->append(static_cast<unsigned short>(u'('));
    text->append(getTheoreticalFPS());
    text->append(static_cast<unsigned short>(u')'));
    localization::Text::setString(TEXT_FPS_READOUT, text->toString());
}

void Game3d::tickGame() {
    BikeRef ghostSlot = (*bikes)[1];
    if (ghostSlot != nullptr) {
        const bool shown = getOption(OPTION_GHOST) != 0;
        if (ghostSlot->isVisible() != shown) {
            ghostSlot->setVisible(shown);
        }
    }
    handleTrickInput();
    timeAccumulator += player != nullptr ? player->getBulletTime() : CLOCK_ONE;
    if (timeAccumulator >= CLOCK_ONE) {
        pendingTicks = timeAccumulator >> 10;
        timeAccumulator &= CLOCK_FRACTION_MASK;
    }
    handleBulletTime(CLOCK_ONE);
    while (pendingTicks > 0) {
        --pendingTicks;
        handlePhysicsInput();
        tickBikes();
        tickEffects();
    }
    if (overlayParticles != nullptr) {
        overlayParticles->tick();
    }
    handleBulletTime(timeAccumulator);
}

void Game3d::handleBulletTime(int32_t factor) {
    verletphysics3d::VerletSystem3d::setBulletTime(factor);
}

void Game3d::draw(const GraphicsRef& target) {
    if (renderer == nullptr) {
        return;  // the launch has failed (initialize)
    }
    GraphicsRef g = target;
    if (!graphicsBound) {
        GraphicsRef own = renderer->getGraphics(getTargetGraphics());
        if (own != getTargetGraphics()) {
            setTargetGraphics(own);
        }
        g = own;
        graphicsBound = true;
    }
    g->setColor(static_cast<int32_t>(0xFF000000));
    if (!drawMenus(g)) {
        if (player == nullptr) {
            renderer->begin(g, BEGIN_CLEAR);
            if (cameraPosition->distSquared(cameraTarget) != 0) {
                setCameraPositionTarget();
            }
        } else {
            drawGame(g);
        }
    }
    renderer->begin2D(g);
    if (state < STATE_MENUS) {
        const int32_t previous = g->setColor(static_cast<int32_t>(0xFF000000));
        g->fillRect(viewport->left, viewport->top, viewport->getWidth(), viewport->getHeight());
        g->setColor(previous);
    }
    g->setColor(-1);
    updateTextUnderlay(g);
    Menu::draw(g);
    if ((state == STATE_RIDE || state == STATE_RIDE_STEPPED) && !isCheatActive(CHEAT_HUD_HIDDEN)) {
        drawHud(g);
    }
    const int32_t menu = getCurrentMenu();
    if (core::ShellBridge::callIsPlaylistFunctionalityAvailable() &&
        (menu == MENU_JUKEBOX || menu == MENU_JUKEBOX_PAUSED)) {
        drawTouchscreenUI(TOUCH_LAYOUT_JUKEBOX, g);
    }
    if (state == STATE_RIDE && overlayParticles != nullptr) {
        renderer->drawParticles(overlayParticles);
    }
    renderer->end2D();
    renderer->end(0);
    ++frameCount;
    // Until the main menu's first frame, a bundle file that did not read
    // ends the launch (a screen left black or half drawn would run on).
    if (!failLaunchOnFileFailure() && state >= STATE_MENUS) {
        endStartupFileWatch();
    }
}

// ---- sound

void Game3d::playSound(int32_t id) {
    // The player's own music plays instead of the game's.
    if (core::ShellBridge::callIsPlaylistFunctionalityAvailable() &&
        (playlistIsPlaying() || playlistIsPaused())) {
        return;
    }
    Menu::playSound(id);
}

void Game3d::playDrumRoll() {
    playSound(core::math::FM::getRandom(SOUND_DRUM_ROLL_FIRST, SOUND_DRUM_ROLL_END));
}

// Reads the player's slow-motion rate without climbing it: only the ride
// clock (tickGame) moves the rate, once a frame.
void Game3d::updateSound() {
    if (!isInterActive() || player == nullptr) {
        return;
    }
    if (rideFinishLineCrossed) {
        stopSound(SOUND_ENGINE_LOAD);
        stopSound(SOUND_ENGINE_IDLE);
        stopSound(SOUND_SLOW_MOTION);
        return;
    }
    bool load = player->isRearGrounded() && player->getThrottle() > 0;
    bool idle = !load;
    if (player->isCrashed()) {
        load = false;
        idle = false;
    }
    bool loop = levelSoundFlag;
    if (levelSoundFlag) {
        if (player->queryStateTransition(TRANSITION_SOUND_A)) {
            playSound(SOUND_TRANSITION_A);
        }
        if (player->queryStateTransition(TRANSITION_SOUND_B)) {
            playSound(SOUND_TRANSITION_B);
        }
    }
    if (player->bulletTime <= SLOW_MOTION_SOUND_RATE) {
        playSound(SOUND_SLOW_MOTION);
        loop = false;
        idle = false;
        pauseSound(SOUND_ENGINE_LOAD);
    } else {
        stopSound(SOUND_SLOW_MOTION);
        if (load) {
            playSound(SOUND_ENGINE_LOAD);
        } else {
            pauseSound(SOUND_ENGINE_LOAD);
        }
    }
    if (idle) {
        playSound(SOUND_ENGINE_IDLE);
    } else {
        pauseSound(SOUND_ENGINE_IDLE);
    }
    if (loop) {
        playSound(SOUND_LEVEL_LOOP);
    } else {
        pauseSound(SOUND_LEVEL_LOOP);
    }
}

// Whole seconds since the main splash last became active, 0 when the clock
// went back and at most INT_MAX when it jumped forward.
int32_t Game3d::getSecondsPlayed() {
    const int64_t seconds = (getUpTimeMillis() - playStartTime) / 1000;
    return seconds < 0 ? 0 : seconds > INT_MAX ? INT_MAX : static_cast<int32_t>(seconds);
}

// ---- playlist: the shell fills these with the music library; unavailable,
// they answer stopped.

bool Game3d::playlistIsPlaying() {
    return core::ShellBridge::askIfSet(core::ShellBridge::playlistIsPlaying);
}

bool Game3d::playlistIsPaused() {
    return core::ShellBridge::askIfSet(core::ShellBridge::playlistIsPaused);
}

void Game3d::playlistInitialize() {
    core::ShellBridge::callIfSet(core::ShellBridge::playlistInitialize);
}

// ---- own operations this touch-screen game leaves empty

// The physics hooks before integration and after the constraint rounds:
// the ride needs neither.
void Game3d::postSatisfy(const SystemRef&) {}

void Game3d::preIntegrate(const SystemRef&) {}

// The tiled layout of the trick book: nothing opens it.
void Game3d::tickTrickBookDemoTiled() {}

void Game3d::drawTrickBookTiled() {}

void Game3d::createTrickBookMenuTiled() {}

// Mouse and key-driven screens of builds without a touch screen: touches
// drive the selection, the trick hints and the ride here.
void Game3d::handleMouseEvents() {}

void Game3d::drawCharacterBikeSelectionArrowsKeys() {}

void Game3d::drawTrickHintsKeys(const GraphicsRef&, const Ints&, int32_t) {}

void Game3d::drawTrickHintsKeys(const GraphicsRef&, const Ints&, int32_t, int32_t, int32_t) {}

void Game3d::updateTrickKeyhints() {}

}  // namespace game3d
