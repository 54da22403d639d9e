// game3d::Game3d: the one game object. The game loop thread drives it
// through the framework's hooks: init and initialize once, then every frame
// tick and draw, onExitGame when the loop ends. It owns the top-level state
// machine (start, splash and loading, menus, ride, pause, mission over), the
// fixed-step ride clock and the frame's drawing order; the ride itself, the
// saves, missions, HUD, camera and menu screens fill the operations declared
// here as they land.
//
// The ride clock: each frame the player's slow-motion rate (fixed point,
// 1024 = one tick a frame) is added to timeAccumulator (10 fraction bits);
// every whole 1024 runs one physics tick and the remainder (0 to 1023) is
// handed to the physics and particles for drawing. A recorded ride therefore
// replays tick for tick whatever the frame time.
//
// Threads: everything runs on the game loop thread, except externalPause,
// which only asks the loop (core::GCanvas::requestPause) to run the pause at
// the start of its next frame.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "core/Rect.h"
#include "game/Gesture.h"
#include "game/IHeightMap.h"
#include "game3d/Bike.h"
#include "java/io/DataInputStream.h"
#include "java/lang/String.h"
#include "java/lang/StringBuffer.h"
#include "menu/Menu.h"
#include "render3d/IParticleSystem3D.h"
#include "render3d/IRenderer.h"
#include "verletphysics3d/VerletSystem3d.h"
#include "verletphysics3d/VerletSystemListener3d.h"
#include "verletphysics3d/VerletSystemRenderExtension3d.h"

namespace game3d {

class Game3d : public menu::Menu, public virtual verletphysics3d::VerletSystemListener3d {
  public:
    using BikeRef = JavaPtr<Bike>;
    using SystemRef = JavaPtr<verletphysics3d::VerletSystem3d>;
    using PointRef = JavaPtr<core::Point3D>;
    using BufferRef = JavaPtr<java::lang::StringBuffer>;

    // Top-level states (4 and 5 are never entered).
    static constexpr int32_t STATE_START = 1;
    static constexpr int32_t STATE_SPLASH_LOADING = 2;
    static constexpr int32_t STATE_LOADING_2 = 3;
    static constexpr int32_t STATE_SPLASH_START = 6;
    static constexpr int32_t STATE_SPLASH = 7;
    static constexpr int32_t STATE_MENUS = 8;
    static constexpr int32_t STATE_RIDE = 9;
    static constexpr int32_t STATE_RIDE_STEPPED = 10;
    static constexpr int32_t STATE_PAUSED = 11;
    static constexpr int32_t STATE_MISSION_OVER = 12;

    // Resources.
    static constexpr int32_t MENU_DEFINITIONS = 470;
    static constexpr int32_t TEXT_MAPPING = 347;
    static constexpr int32_t VISUAL_OPTIONS = 462;
    static constexpr int32_t CHEAT_TABLE = 290;
    static constexpr int32_t SOUND_TABLE = 466;
    static constexpr int32_t TRICK_TABLE = 326;
    static constexpr int32_t TOUCH_LAYOUT_RIDE = 463;
    static constexpr int32_t TOUCH_LAYOUT_JUKEBOX = 465;
    // The text variable of the frame-rate readout (cheat 0).
    static constexpr int32_t TEXT_FPS_READOUT = 382;
    // Record stores.
    static constexpr int32_t STORE_OPTIONS = 0;
    static constexpr int32_t STORE_INTERRUPTED_RIDE = 3;
    static constexpr int32_t STORE_COUNT = 4;
    // Menus.
    static constexpr int32_t MENU_SPLASH_PORTRAIT = 0;
    static constexpr int32_t MENU_SPLASH_LANDSCAPE = 1;
    static constexpr int32_t MENU_MAIN = 3;
    static constexpr int32_t MENU_PAUSE = 27;
    // Timers and their lengths in milliseconds.
    static constexpr int32_t SPLASH_LOADING_TIMER = 0;
    static constexpr int32_t SPLASH_TIMER = 1;
    static constexpr int32_t SPLASH_LOADING_MS = 1500;
    static constexpr int32_t SPLASH_MS = 6000;
    static constexpr int32_t MENU_CHARACTER_SELECTION = 8;
    static constexpr int32_t MENU_BIKE_AWARDED = 9;
    static constexpr int32_t MENU_SKIN_AWARDED = 10;
    static constexpr int32_t MENU_ACHIEVEMENT_AWARDED = 12;
    static constexpr int32_t MENU_TRICK_BOOK = 13;
    static constexpr int32_t MENU_STAGES = 15;
    static constexpr int32_t MENU_TRICK_BOOK_TILED = 25;
    static constexpr int32_t MENU_JUKEBOX = 28;
    static constexpr int32_t MENU_JUKEBOX_PAUSED = 29;
    static constexpr int32_t MENU_MISSION_OVER = 30;
    static constexpr int32_t MENU_MISSION_OVER_BASE = 31;
    static constexpr int32_t MENU_RIDE = 19;
    // Tables of the game's progress and the value column of the statistics.
    static constexpr int32_t TABLE_STAGES = 454;
    static constexpr int32_t TABLE_MISSIONS = 455;
    static constexpr int32_t TABLE_STATISTICS = 456;
    static constexpr int32_t TABLE_ACHIEVEMENTS = 457;
    static constexpr int32_t STAT_VALUE = 4;
    // The widget type remembered as the in-ride widget.
    static constexpr int32_t WIDGET_RIDE = 29;
    // Containers of the item rows 5, 6 and 9: the header, else the list.
    static constexpr int32_t WIDGET_HEADER = 10;
    static constexpr int32_t WIDGET_ITEMS = 11;
    // Game actions this object answers (the rest come with the menu screens).
    static constexpr int32_t ACTION_PAUSE = 30;
    // Options.
    static constexpr int32_t OPTION_GHOST = 2;
    // Statistic rows.
    static constexpr int32_t STAT_SECONDS_PLAYED = 23;
    // The splash texture dropped once the splash is over.
    static constexpr int32_t SPLASH_TEXTURE = 270;
    // Columns of the trick table; its first rows have gestures.
    static constexpr int32_t TRICK_COUNT = 20;
    static constexpr int32_t TRICK_GESTURE = 1;
    static constexpr int32_t TRICK_KIND = 5;
    // Renderer begin flags of a frame without a ride.
    static constexpr int32_t BEGIN_CLEAR = 3;
    // Sound rows of the ride.
    static constexpr int32_t SOUND_RIDE_START = 1;
    static constexpr int32_t SOUND_LEVEL_LOOP = 2;
    static constexpr int32_t SOUND_TRANSITION_A = 3;
    static constexpr int32_t SOUND_TRANSITION_B = 4;
    static constexpr int32_t SOUND_ENGINE_IDLE = 5;
    static constexpr int32_t SOUND_ENGINE_LOAD = 6;
    static constexpr int32_t SOUND_SLOW_MOTION = 7;
    static constexpr int32_t SOUND_DRUM_ROLL_FIRST = 8;
    static constexpr int32_t SOUND_DRUM_ROLL_END = 13;  // exclusive
    // Bike state transitions that play SOUND_TRANSITION_A and _B.
    static constexpr int32_t TRANSITION_SOUND_A = 16;
    static constexpr int32_t TRANSITION_SOUND_B = 4;
    // At or below this slow-motion rate the slow-motion sound plays.
    static constexpr int32_t SLOW_MOTION_SOUND_RATE = 1163;
    // Ride clock: fixed point, 10 fraction bits.
    static constexpr int32_t CLOCK_ONE = 1024;
    static constexpr int32_t CLOCK_FRACTION_MASK = 1023;
    // Cheats read by the frame.
    static constexpr int32_t CHEAT_FPS_READOUT = 0;
    static constexpr int32_t CHEAT_HUD_HIDDEN = 12;

    Game3d() noexcept = default;
    ~Game3d() override;

    VX_CLASS_ID("game3d.Game3d")
    void* castAsTypeID(int32_t id) override;

    // Constructor body: the menu tables, the physics listener, the camera
    // points and the bike slots.
    Game3d* VELMinvokeconstructor();

    // ---- inherited operations this object overrides
    void init() override;
    void onGameloopStart() override;
    void onGameloopEnd() override;
    void onExitGame() override;
    // Any thread: asks the loop for the pause work at its next frame.
    void externalPause() override;
    // Loop thread: the pause work (action 30 in states 9 and 10).
    void runPendingPause() override;
    void executeAction(int32_t action) override;
    bool evaluateCondition(int32_t condition) override;
    void initialize() override;
    void tick() override;
    void draw(const GraphicsRef& g) override;
    bool handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) override;
    bool handleAcceleration(const Ints& values) override;
    void playSound(int32_t id) override;
    void setSoundEnabled(bool on) override;
    void initializeCachedResources() override;
    void initGraphics(const GraphicsRef& g) override;
    WidgetRef getSoftkeyArea(const WidgetRef& root) override;
    WidgetRef getContainerFor(const WidgetRef& root, const WidgetRef& widget) override;
    int32_t getSoftkeyWidgetType(int32_t index) override;
    bool isRMSAccessAllowed() override;
    void setViewPort(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void languageChanged() override;
    void drawTransition(const GraphicsRef& g, int32_t kind) override;
    void itemCreated(const WidgetRef& widget) override;
    void itemDeactivated(const WidgetRef& widget) override;
    void itemActivated(const WidgetRef& widget) override;
    void handleSoftkeyInput() override;
    void onMenuCreated(const WidgetRef& root, int32_t menu) override;
    void createCustomMenu(const WidgetRef& root, int32_t menu, int32_t custom) override;
    void setInitialOptions(bool setDefaults) override;
    void initRMS() override;

    // ---- own operations, in slot order
    virtual void handlePhysicsInput();
    virtual void tickCamera(const PointRef& target, const PointRef& velocity, bool reset,
                            int32_t mode, bool clampToTerrain);
    void onDeactivate(const SystemRef& s) override;
    virtual bool crashFinishesMission();
    void preSatisfy(const SystemRef& s) override;
    void onSatisfy(const SystemRef& s, const Ints& parts, const Ints& partFlags) override;
    void postSatisfy(const SystemRef& s) override;
    bool preDraw(const SystemRef& s, int32_t meshRow, const PointRef& position,
                 const JavaPtr<core::Matrix33>& orientation) override;
    void preIntegrate(const SystemRef& s) override;
    virtual void enterCharacterSelection();
    virtual void playDrumRoll();
    virtual void enterBikeAwarded();
    virtual void enterSkinAwarded();
    virtual void enterAchievementAwarded();
    virtual void enterLocationAwarded();
    virtual bool isCharacterOrBikeSelectable();
    virtual bool isBikeUnlocked(int32_t b);
    virtual bool isCharacterUnlocked(int32_t c);
    virtual int32_t getNumUnlockedBikes();
    virtual int32_t getNumUnlockedSkins();
    virtual void enterTrickBook();
    virtual void clearMissionInfo();
    virtual void startIntro();
    virtual void doStartIntro(int32_t first, int32_t last);
    virtual void initMission(int32_t m, int32_t mode, int32_t a, int32_t b);
    virtual int32_t getOpenStagesFlags();
    virtual void resetFloatingScores();
    virtual void initMissionUnpatched(int32_t m);
    virtual void discardTextureForObject(int32_t object);
    virtual void initBikes(int32_t mission, int32_t mode, int32_t bikeIndex, int32_t character,
                           int32_t startPosition);
    virtual Bytes getGhost(int32_t mission);
    virtual Bytes getReplay(int32_t mission);
    virtual Bytes getDemo(int32_t mission);
    virtual void initAfterLoading();
    virtual void initRenderer();
    virtual void chooseHud();
    virtual void tickTrickBookDemo();
    virtual void tickTrickBookDemoTiled();
    virtual void tickCharacterBikeSelection();
    virtual void tickBikeAwarded();
    virtual void tickSkinAwarded();
    virtual void tickAchievementAwarded();
    virtual void tickGame();
    // factor: fixed point, 1024 = normal speed.
    virtual void handleBulletTime(int32_t factor);
    virtual void handleInputAnalog(const BikeRef& bike);
    virtual void handleInputDigital(const BikeRef& bike);
    // True when the bike has crossed the finish line.
    virtual bool checkFinish(const BikeRef& bike);
    virtual void onFinishlineCrossed(const BikeRef& bike);
    virtual void setGameFinished(int32_t reason);
    virtual void evaluateMissionSuccess(int32_t forcedMedal, const BikeRef& bike);
    virtual int32_t updateMedal(const BikeRef& bike, const BufferRef& buffer, int32_t forcedMedal);
    virtual int32_t checkMedal(const BufferRef& buffer, int32_t mission, int32_t forcedMedal,
                               int32_t time, int32_t score, int32_t farthest, int32_t highest);
    virtual bool checkRequirements(const Ints& counts, const BufferRef& missing);
    virtual int32_t getTrickFlagsFromList(const Ints& counts);
    virtual int32_t getTricksAsList(int32_t mask, char16_t separator, const BufferRef& out);
    virtual void handleTrickInput();
    virtual bool isTrickUnlocked(int32_t t);
    virtual void resetTrickKeys();
    virtual void handleIntro();
    virtual void tickBikes();
    virtual void startGestureOverlay(int32_t first, int32_t second);
    virtual void stopGestureOverlay();
    virtual void tickEffects();
    virtual void handleStates();
    virtual void handleSplashLoading2();
    virtual void finishSplashSequence();
    virtual void resumeLostGame();
    virtual void updateTrickbookInfo(int32_t trick);
    virtual void onJukeboxButtonPressed(int32_t button);
    virtual void achievementClicked(int32_t a);
    virtual void checkAward();
    // True when the selected mission has an intro text to show first.
    virtual bool checkIntroText();
    virtual void startNextMission();
    virtual int32_t findStageMenu(int32_t stage);
    virtual void prepareMissionStart(int32_t m);
    virtual int32_t getMissionBest(int32_t m);
    virtual void initGame(int32_t mode, int32_t mission);
    virtual bool isJukeboxButtonVisible(int32_t button);
    virtual bool hasAllRegularMedals(int32_t minMedal);
    virtual bool hasStageQualification(int32_t s);
    virtual int32_t getStageMedal(int32_t s);
    virtual int32_t getNextMission(int32_t m);
    virtual int32_t getNextMission(int32_t m, int32_t stage);
    virtual bool isMissionAvailable(int32_t m);
    virtual bool isStageAvailable(int32_t s);
    virtual int32_t getMissionMedal(int32_t m);
    virtual void changeState(int32_t newState);
    virtual void setMainSplashActive();
    virtual bool isInterActive();
    virtual void handleMouseEvents();
    virtual bool handleTouchscreenEventsCharacterBikeSelection(int32_t type, int32_t x, int32_t y);
    virtual bool handleTouchscreenEventsIngame(int32_t type, int32_t x, int32_t y);
    virtual bool isTrickInputModifierPressed();
    virtual bool handleGestures(int32_t type, int32_t x, int32_t y);
    virtual int32_t checkTouchscreenUIButtons(int32_t table, int32_t type, int32_t x, int32_t y,
                                              bool enlarge);
    virtual void setCameraPositionTarget();
    virtual void updateTextUnderlay(const GraphicsRef& g);
    virtual bool drawMenus(const GraphicsRef& g);
    virtual void drawTrickBookTiled();
    virtual bool doDrawBikeRiderRelatedMenus(const GraphicsRef& g, int32_t menu);
    virtual void drawCharacterBikeSelectionArrowsTouch(const GraphicsRef& g, int32_t countA,
                                                       int32_t countB, int32_t selA, int32_t selB);
    virtual void drawCharacterBikeSelectionArrowsKeys();
    virtual void drawAchievementAwarded(const GraphicsRef& g);
    virtual void drawGame(const GraphicsRef& g);
    virtual void updateEffects();
    virtual void updateEffectTriggers();
    virtual void updateSpotEffectScissor(int32_t time);
    virtual void updateSound();
    virtual void updateLighting();
    virtual void setLightColor(int32_t light, int32_t rgb);
    virtual void updateFlares();
    virtual void updateShadow();
    // Text 30, the ride's running result (or score), from the player's bike:
    // each frame of a watched ride (replays and the demo), and whenever a
    // ride is set up. The ride's screen draws it before the frame's HUD
    // fills it, and fades out under the briefing before the ride runs: it
    // must hold this ride's figure, never the template or the ride before's.
    void showRunningResult();
    virtual void drawScore(const GraphicsRef& g);
    virtual void prepareScoreFloater(const GraphicsRef& g, const BikeRef& bike,
                                     const PointRef& point, const JavaPtr<core::Rect>& view);
    virtual void setScoreString(int32_t value, int32_t multiplier, int32_t textVar, bool padded);
    virtual StringRef getFormattedMainScore(int32_t kind, int32_t value);
    virtual void setMissionResult(int32_t textVar, int32_t kind, const BikeRef& bike);
    virtual void setStringFormattedForMainScore(int32_t var, int32_t kind, int32_t value);
    virtual void setStringFormattedForMainScore(int32_t var, int32_t kind, const BikeRef& bike);
    virtual StringRef getFormattedMainScore(int32_t kind, const BikeRef& bike);
    virtual void drawHud(const GraphicsRef& g);
    virtual void setFontAlpha(int32_t alpha, int32_t font);
    virtual void drawTrickHintsTouchscreen(const GraphicsRef& g, const Ints& counts);
    virtual void drawTrickHintsTouchscreen(const GraphicsRef& g, const Ints& counts, int32_t mask,
                                           int32_t flags, int32_t alpha);
    virtual void drawTrickHintsKeys(const GraphicsRef& g, const Ints& counts, int32_t mask);
    virtual void drawTrickHintsKeys(const GraphicsRef& g, const Ints& counts, int32_t mask,
                                    int32_t flags, int32_t alpha);
    virtual void drawTouchscreenUI(int32_t table, const GraphicsRef& g);
    virtual int32_t getTouchscreenUIMode();
    virtual void resetTouchscreenUI(int32_t table);
    virtual void prepareCamera(bool reset);
    virtual void updateFlashes();
    virtual bool isInteresting();
    virtual void prepareBikesForRendering();
    virtual void checkHints(const BikeRef& bike);
    virtual void debugDrawHeights();
    // The four edges of a box in the course's plane (z = 0), world units.
    virtual void drawDebugBox(const JavaPtr<core::Rect>& box, int32_t argb);
    virtual void updateStats(int32_t row, int32_t value);
    virtual void updateMissionInfo(int32_t slot, int32_t delta);
    virtual void updateAchievements();
    // Awards achievement `row` when it is not yet earned and its condition
    // holds (reward points, banner, earned second, name text).
    void awardAchievementIfEarned(int32_t row);
    virtual void loadProgress();
    virtual void saveProgress();
    virtual void saveHighscore();
    virtual void loadHighscore();
    // Reads ride entries from in into rides (a new array of 7 when null) and
    // returns the array.
    virtual JavaPtr<JArray<Bytes>> loadReplays(const JavaPtr<java::io::DataInputStream>& in,
                                               const JavaPtr<JArray<Bytes>>& rides);
    virtual void createLocationAwardMenu(const WidgetRef& root);
    virtual void createMissionsMenu(const WidgetRef& root);
    virtual void createTrickBookMenu(int32_t menu, const WidgetRef& root, int32_t table,
                                     int32_t filter);
    virtual void createTrickBookMenuTiled();
    virtual void createAchievementsMenu(const WidgetRef& root, int32_t table);
    virtual void createStatisticsMenu(const WidgetRef& root, int32_t table);
    virtual void createIntroMenu(const WidgetRef& root);
    virtual void setItemBorder(const WidgetRef& widget, bool active);
    virtual void updateTrickKeyhints();
    virtual StringRef getSteeringKeyName(int32_t key);
    virtual void handleFinishAnimations(const BikeRef& bike, int32_t success);
    // Seconds since playStartTime.
    virtual int32_t getSecondsPlayed();

    // ---- state for the frame, the ride Parts and tests
    int32_t getState() const { return state; }
    int32_t getFrameCount() const { return frameCount; }
    int32_t getTimeAccumulator() const { return timeAccumulator; }
    BikeRef getPlayer() const { return player; }
    JavaPtr<render3d::IRenderer> getRenderer() const { return renderer; }

    // Fields, in order.
    int64_t playStartTime = 0;  // ms
    int32_t state = 0;
    int32_t confirmedState = 0;
    JavaPtr<render3d::IRenderer> renderer;
    JavaPtr<render3d::IParticleSystem3D> particleSystem;
    JavaPtr<render3d::IParticleSystem3D> overlayParticles;
    JavaPtr<JArray<BikeRef>> bikes;
    BikeRef player;
    BikeRef ghost;
    bool rideFinishLineCrossed = false;
    bool rideFinished = false;
    bool levelSoundFlag = false;
    JavaPtr<game::IHeightMap> heightMap;
    PointRef cameraPosition;
    PointRef workPoint1;
    PointRef workPoint2;
    PointRef cameraTarget;
    PointRef workPoint3;
    int32_t timeAccumulator = 0;  // fixed point, 10 fraction bits
    int32_t frameCount = 0;
    int32_t pendingTicks = 0;
    int32_t currentStage = -1;
    int32_t mission = -1;
    bool ownReplayMode = false;
    bool demoReplayMode = false;
    // A watched ride (a replay, a ghost's, a demo) that the player paused:
    // held still under the pause menu and the screens it opens (where the
    // jukebox leaves the ride state), as the player's own ride is, until it
    // is resumed, left or replaced. Else it would ride on unseen, and once
    // over the demo behind the menus would take its place.
    bool watchedRidePaused = false;
    Bytes lostRide;
    bool graphicsBound = false;
    // The first trick row of each kind 1 to 3 in the trick table (20: none).
    int32_t firstTrickOfKind[3] = {20, 20, 20};
    JavaPtr<game::Gesture> gesture;
    // The in-ride widget, found when an interactive ride takes control.
    WidgetRef rideWidget;
    // The second loading phase has run (it runs once).
    bool loadedAfterSplash = false;

    // ---- menu screens and the game's action and condition rows
    // The game's own action and condition numbers; false when the number is
    // not the game's (the caller hands it to the menu layer).
    bool executeGameAction(int32_t action);
    bool evaluateGameCondition(int32_t condition, bool& result);
    // initGame for the selected mission, then its ride unless an intro
    // text comes first.
    void startSelectedMission();
    // The ride's state paused (action 30 without its menu): a watched ride
    // is held still.
    void pauseRide();
    // Action 54 from the ride's screen: the ride paused, the jukebox shown
    // straight over it and the pause menu under the jukebox for back.
    void openJukeboxOverThePause();
    // The jukebox badges of a new screen (menu 19 pauses for the jukebox).
    void addJukeboxButtons(const WidgetRef& root, int32_t menu);
    // The mask of the lowest trick newly unlocked by the last mission (0:
    // none): what menu 13 lists.
    int32_t newTrickFilter() const;
    // A row of a label and a value (statistics, achievements).
    WidgetRef newLabelValueRow();

    // The mission chosen to start (prepareMissionStart) and the menu a stage
    // intro returns to (action 39).
    int32_t selectedMission = -1;
    int32_t returnMenu = -1;
    // The last mission's result: medal 0 (none) to 3, a personal record,
    // the award text shown, statistic 1's growth, and the tricks it
    // unlocked (a bit a trick; cleared by checkAward).
    // (Names the menu screens read; the judgement keeps the values.)
    int32_t& medalResult = missionSuccess;
    bool& personalRecord = newBest;
    bool& awardTextShown = hasResultMessage;
    int32_t& statisticGrowth = pointsGained;
    int32_t& newlyUnlockedTricks = awardedTricks;
    // Set by tickBikes.
    bool bikesFlag = false;
    // The judged ride was ended by the player's crash: the result screen
    // then has no figure to show under "needed for a medal". Set when a ride
    // is judged and cleared when the player's next ride is set up, never by
    // the demo that starts behind the result screen once the crashed ride
    // stops (its set-up clears finishedByCrash, the ride's own).
    bool crashed = false;
    // Ticks left of the achievement notice.
    int32_t& achievementNoticeTicks = achievementTimer;
    // The running intro (negative: none) and the selected mission's intro
    // text id (negative: none).
    int32_t introIndex = -1;
    // The game's sound switch as last set, and whether the device's music
    // was playing when it went off.
    bool soundSwitchOn = true;
    bool musicWasPlaying = false;
    // The trick-gesture overlay: progress and step are fixed point (10
    // fraction bits, per frame); first is the trick it shows (-1 none),
    // second the value it started with.
    int32_t gestureProgress = 0;
    int32_t gestureStep = 0;
    int32_t gestureFirst = -1;
    int32_t gestureSecond = 0;

    // ---- saves: progress (store 1), highscores and best rides (store 2)
    static constexpr int32_t STORE_PROGRESS = 1;
    static constexpr int32_t STORE_HIGHSCORES = 2;
    static constexpr int32_t SAVED_MISSIONS = 7;
    // Ints of each mission's record in missionBests: slot 0 the fingerprint
    // of the best ride, 1 the medal (0 to 3), 6 the fingerprint of the
    // interrupted ride.
    static constexpr int32_t MISSION_RECORD_INTS = 7;
    static constexpr int32_t RECORD_BEST_FINGERPRINT = 0;
    static constexpr int32_t RECORD_MEDAL = 1;
    static constexpr int32_t RECORD_LOST_FINGERPRINT = 6;
    static constexpr int32_t STATISTICS_TABLE = 456;
    static constexpr int32_t STATISTICS_COLUMN = 4;
    static constexpr int32_t STATISTICS_ROWS = 25;
    static constexpr int32_t ACHIEVEMENTS_TABLE = 457;
    static constexpr int32_t ACHIEVEMENTS_COLUMN = 6;
    static constexpr int32_t ACHIEVEMENTS_ROWS = 14;
    static constexpr int32_t DEFAULT_TRICKS = 0x30D;
    static constexpr int32_t DEFAULT_BIKES = 5;
    static constexpr int32_t DEFAULT_CHARACTERS = 1;
    int32_t unlockedTricks = DEFAULT_TRICKS;
    int32_t unlockedBikes = DEFAULT_BIKES;
    int32_t unlockedCharacters = DEFAULT_CHARACTERS;
    Ints missionBests;                 // 7 ints a mission, null before loadHighscore
    JavaPtr<JArray<Bytes>> bestRides;  // 7, null entries: none
    JavaPtr<JArray<Bytes>> lastRides;  // 7, in memory only
    int32_t storeCount = STORE_COUNT;
    // Saves wait for their own load, so that an early exit cannot write
    // defaults over a save that was never read.
    bool progressLoaded = false;
    bool highscoresLoaded = false;
    // A record that did not parse, copied to "<store>_bad" before the first
    // save replaces it.
    Bytes unreadProgress;
    Bytes unreadHighscores;
    // The statistics and achievements as the progress record held them: a
    // bundle without their tables saves these back unchanged.
    Ints keptStatistics;
    Ints keptAchievements;
    // A finished ride of mission m (setGameFinished): the last ride, and the
    // best ride under this build's fingerprint when newBest.
    void keepFinishedRide(int32_t m, const Bytes& ride, bool newBest);
    // The fingerprint the saves compare a recording of mission m against.
    int32_t currentFingerprint(int32_t m);

  protected:
    // The options' bike and character against tables 353 and 354.
    void checkStoredOptions();
    // The value saveProgress writes for a row of the statistics or
    // achievements table: the table's, or the record's when it lacks the row.
    static int32_t savedProgressValue(int32_t table, int32_t column, int32_t row, const Ints& kept);
    // Exit: the interrupted ride's fingerprint into its mission's record.
    void markInterruptedRide(const Bytes& ride);
    // Drops (and deletes) an interrupted ride of another build.
    void refuseLostRideOfAnotherBuild();

  public:
    // ---- the ride: set-up, input, terrain contact, the menu demo, resume
    static constexpr int32_t MISSIONS = 7;
    static constexpr int32_t MISSION_TABLE = 455;
    static constexpr int32_t LEVEL_TABLE = 452;
    static constexpr int32_t STAGE_TABLE = 454;
    static constexpr int32_t TUTORIAL_TABLE = 327;
    static constexpr int32_t BACKGROUND_TABLE = 362;
    static constexpr int32_t LIGHT_TABLE = 329;
    // Mission columns.
    static constexpr int32_t MISSION_GOAL = 0;
    static constexpr int32_t MISSION_LEVEL = 1;
    static constexpr int32_t MISSION_START_TABLE = 2;
    static constexpr int32_t MISSION_STAGE = 3;
    static constexpr int32_t MISSION_SHOW_RUN = 5;
    static constexpr int32_t MISSION_TUTORIAL = 6;
    static constexpr int32_t MISSION_BIKE = 7;
    static constexpr int32_t MISSION_CHARACTER = 8;
    static constexpr int32_t MISSION_TRICKS = 9;
    static constexpr int32_t MISSION_DEMO = 15;
    // The intro screen's text and the result's message after a medal.
    static constexpr int32_t MISSION_INTRO_TEXT = 16;
    static constexpr int32_t MISSION_SUCCESS_TEXT = 17;
    static constexpr int32_t GOAL_TIME = 1;
    // Ride modes of initGame.
    static constexpr int32_t RIDE_INTERACTIVE = 0;
    static constexpr int32_t RIDE_LAST = 1;
    static constexpr int32_t RIDE_BEST = 2;
    static constexpr int32_t RIDE_DEMO = 3;
    // Options.
    static constexpr int32_t OPTION_BIKE = 0;
    static constexpr int32_t OPTION_CHARACTER = 1;
    static constexpr int32_t OPTION_TILT = 3;
    // Menus of the resume.
    static constexpr int32_t MENU_INTRO_TEXT = 23;
    // Texts.
    static constexpr int32_t TEXT_TRICK_NAME = 31;
    static constexpr int32_t TEXT_STAGE_NAME = 54;
    static constexpr int32_t TEXT_GESTURE_DEBUG = 294;
    // Sideways offsets of a ghost ride (physics units).
    static constexpr int32_t GHOST_OFFSET_Z = -6000;
    static constexpr int32_t PLAYER_OFFSET_Z = 4000;
    // Part flags of a Verlet system read by the terrain contact.
    static constexpr int32_t PART_REAR = 1;
    static constexpr int32_t PART_FRONT = 2;
    static constexpr int32_t PART_COLLIDES = 8;
    static constexpr int32_t CONTACT_LIMIT = 5;
    static constexpr int32_t DUST_DEPTH = -128;
    static constexpr int32_t PARTICLE_DUST = 1;
    static constexpr int32_t PARTICLE_TRAIL = 6;
    // Track limits before a level sets its own (height-map units).
    static constexpr int32_t NO_TRACK_MIN = static_cast<int32_t>(0x80000000);
    static constexpr int32_t NO_TRACK_MAX = 0x7FFFFFFF;
    static constexpr int32_t NO_FINISH_LINE = 0x7FFFFFFF;

    int32_t rideMission = -1;
    int32_t missionGoal = 0;
    int32_t successTextId = -1;
    int32_t introTextId = -1;
    int32_t stageMenu = -1;
    int32_t trackMinX = NO_TRACK_MIN;
    int32_t trackMaxX = NO_TRACK_MAX;
    int32_t finishLineX = NO_FINISH_LINE;
    Ints heightMapMask;
    int32_t tiltValue = 0;  // fixed point, axis 0 of the tilt reading
    int32_t missionSuccess = 0;
    bool newBest = false;
    bool brakeAtFinish = false;
    bool finishedByCrash = false;
    bool finishAnimationStarted = false;
    int32_t lastActiveTrick = -1;
    bool trickActive = false;
    int32_t tutorialRow = -1;
    int32_t tutorialType = 0;
    int32_t tutorialTricks = 0;
    int32_t tutorialGesturesPending = 0;
    int32_t overlayTrick = -1;
    int32_t currentHint = 0;
    int32_t missionTricks = 0;
    int32_t awardedTricks = 0;
    int32_t awardedCharacters = 0;
    int32_t awardedBikes = 0;
    int32_t awardedStages = 0;
    int32_t awardedAchievements = 0;
    int32_t crashFlash = 0;
    int32_t achievementCursor = 0;
    int32_t levelRow = -1;
    Ints hintTable;
    // The press point of a gesture.
    JavaPtr<core::Point> gesturePress;
    // Set by every press until the recogniser starts that touch's stroke: a
    // release outside trick input (on the ground, or after landing mid-stroke)
    // resets the recogniser but leaves it tracking, and the next stroke must
    // still begin at its own press point, not at the old stroke's last point.
    bool gestureStartPending = false;
    // The touch down now began on a button of the ride's screen (its jukebox
    // badge, its pause text) that no touch button took: the whole touch is
    // that button's, clicked on release, and draws no trick gesture.
    bool touchOnRideScreenButton = false;
    // Scratch of the terrain contact (no allocation per call).
    JavaPtr<core::Point> contactPos;
    JavaPtr<core::Point> contactPrev;
    JavaPtr<core::Point> contactVector;
    PointRef contactWork;
    JavaPtr<core::Matrix33> spin;
    // ---- the ride camera and effects (Game3dCamera.cpp, Game3dEffects.cpp)
    // Camera table: one row of CAMERA_COLUMNS ints per mode.
    static constexpr int32_t CAMERA_TABLE = 114;
    static constexpr int32_t CAMERA_MODES = 21;
    static constexpr int32_t CAMERA_LOOK_BLEND = 0;
    static constexpr int32_t CAMERA_LOOK_OFFSET = 1;
    static constexpr int32_t CAMERA_POSITION_BLEND = 4;
    static constexpr int32_t CAMERA_POSITION_OFFSET = 5;
    static constexpr int32_t CAMERA_TYPE = 9;
    static constexpr int32_t CAMERA_FIXED = 3;
    static constexpr int32_t CAMERA_ORBIT = 4;
    static constexpr int32_t CAMERA_REVERSE_ORBIT = 5;
    static constexpr int32_t CAMERA_SWAY = 6;
    static constexpr int32_t CAMERA_MODE_RIDE = 0;
    static constexpr int32_t CAMERA_MODE_TRICK = 2;
    static constexpr int32_t CAMERA_MODE_CRASH = 7;
    static constexpr int32_t CAMERA_MODE_WATCH = 9;
    static constexpr int32_t CAMERA_MODE_FINISH = 10;
    // Physics units the terrain clamp keeps the camera above the ground.
    static constexpr int32_t CAMERA_GROUND_CLEARANCE = 18000;
    // Parts a camera's sight line to its target is cut into where it is
    // checked for ground above it (cameras behind the menus).
    static constexpr int32_t CAMERA_SIGHT_SAMPLES = 64;
    // Rider velocity y (world units a tick) over which a trick rises.
    static constexpr int32_t CAMERA_TRICK_RISE = 9;
    static constexpr int32_t LIGHTS_TABLE = 329;
    static constexpr int32_t OBJECT_TABLE = 330;
    static constexpr int32_t MATERIAL_TABLE = 328;
    static constexpr int32_t PARTICLE_SPRITES = 357;
    static constexpr int32_t PARTICLE_TYPES = 358;
    // The blob shadow's object definition.
    static constexpr int32_t SHADOW_OBJECT = 8;
    static constexpr int32_t SHADOW_MAX_STEPS = 40;
    // Effect rows: 13 ints (spotlights, flares), 3 (flashes), 7 (triggers).
    static constexpr int32_t EFFECT_ROW = 13;
    static constexpr int32_t FLASH_ROW = 3;
    static constexpr int32_t TRIGGER_ROW = 7;
    // Particle kinds of the effects system.
    static constexpr int32_t PARTICLE_WHEEL_DUST = 0;
    static constexpr int32_t PARTICLE_PHOTO_FLASH = 2;
    // Look-at and position targets, and the position a type-3 mode fixed.
    PointRef cameraLookAtTarget = jnew<core::Point3D>();
    PointRef cameraPositionTarget = jnew<core::Point3D>();
    PointRef cameraFixedPosition = jnew<core::Point3D>();
    int32_t lastCameraMode = -1;
    int32_t lookAtBlendTicks = 0;
    int32_t positionBlendTicks = 0;
    int32_t cameraModeTicks = 0;
    // Under the menus: the random mode, when it last changed and for how long
    // it stays (ms).
    int32_t randomCameraMode = 0;
    int64_t randomCameraChanged = 0;
    int64_t randomCameraInterval = 0;
    // A mode forced for the next drawn frame, -1 none.
    int32_t forcedCameraMode = -1;
    // The course in world units.
    int32_t courseStartX = 0;
    int32_t courseEndX = 0;
    // drawGame's frame counter, equal to frameCount after a 3D frame.
    int32_t drawGameCount = 0;
    // The effects' clock, 1024 a game tick.
    int32_t effectClock = 0;
    int32_t courseLights[2] = {-1, -1};
    // The level's effect tables (-1 or null: none) and their scenes.
    int32_t spotCount = 0;
    int32_t spotTable = -1;
    int32_t spotScene = -1;
    Ints lightGradient;
    int32_t flareTable = -1;
    int32_t flareScene = -1;
    int32_t flashTable = -1;
    Ints effectTriggers;
    int32_t shadowScene = -1;
    int32_t backgroundRow = 0;
    // Spotlight rows holding one of these ids are placeholders, not beams.
    static constexpr int32_t SPOT_PLACEHOLDER_A = 148;
    static constexpr int32_t SPOT_PLACEHOLDER_B = 149;
    // The level's effect tables: cleared, loaded from a level row, and the
    // placeholder spotlights hidden in its scene.
    void clearLevelEffects();
    void loadLevelEffects(int32_t level);
    void hideSkippedSpotlights();
    // The mode the player's bike asks for, from the ride's default mode.
    int32_t suggestedCameraMode(int32_t mode);
    // atOnce: the whole clearance in one step (cameras behind the menus,
    // which meet their target anew every frame).
    void raiseCameraOverTerrain(bool atOnce);
    void keepSightOverTerrain(const core::Point3D& rider);
    void raiseLookAtOverTerrain();
    void raiseCameraOverSightLine(const core::Point3D& target);
    bool isRideSceneUnderMenus() const;
    // The flare of row i: hidden (0) or its brightness 128 to 255.
    int32_t flareBrightness(int32_t row, const PointRef& eye, const PointRef& forward);

    // ---- touch buttons and the HUD (Game3dTouch.cpp, Game3dHud.cpp)
    // Touch modes of getTouchscreenUIMode.
    static constexpr int32_t TOUCH_MODE_BUTTONS = 1;
    static constexpr int32_t TOUCH_MODE_TILT = 2;
    static constexpr int32_t TOUCH_MODE_WATCHING = 4;
    static constexpr int32_t TOUCH_MODE_JUDGED = 8;
    static constexpr int32_t TOUCH_MODE_OTHER = 16;
    // Score labels: slots and the frames a label flies.
    static constexpr int32_t FLOATERS = 8;
    static constexpr int32_t FLOATER_FRAMES = 15;
    // The top-left corner (pixels) of row `row` of a layout table's cells.
    void placeTouchButton(const Ints& cells, int32_t row, int32_t& x, int32_t& y);
    bool isTouchButtonLive(const Ints& cells, int32_t row, int32_t mode);
    void releaseTouchButton(const Ints& cells, int32_t row, bool always);
    // Once a frame: a pressed button that is no longer live is released.
    void releaseLostTouchButtons(int32_t table);
    bool drawCrashFlash(const GraphicsRef& g);
    void drawGestureOverlay(const GraphicsRef& g);
    void flyFloatingScore(const BikeRef& bike, int32_t x, int32_t y);
    void attachFloater(int32_t x, int32_t y);
    // Floater slots: timer -1 free, 0 attached to the pending score, 1 to 15
    // flying; points in fixed point pixels; each flying label's own text.
    int32_t floaterTimer[FLOATERS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t floaterStartX[FLOATERS] = {};
    int32_t floaterStartY[FLOATERS] = {};
    int32_t floaterEndX[FLOATERS] = {};
    int32_t floaterEndY[FLOATERS] = {};
    StringRef floaterText[FLOATERS];
    int32_t attachedFloater = -1;
    PointRef floaterPoint;
    BufferRef scoreBuffer;
    StringRef scoreText;

    // ---- missions, medals, unlocks, statistics and achievements
    // (Game3dMissions.cpp, Game3dStats.cpp, Game3dAwards.cpp)
    static constexpr int32_t MEDAL_TABLE = 289;
    static constexpr int32_t ACHIEVEMENT_BANNER_TICKS = 90;
    static constexpr int32_t ACHIEVEMENT_BANNER_FONT = 7;
    // The judged ride: a result message set, statistic 1's growth.
    bool hasResultMessage = false;
    int32_t pointsGained = 0;
    int32_t pointsAtStart = 0;
    int32_t stagesOpenAtStart = 0;
    int32_t achievementTimer = 0;  // physics steps left of the banner
    // The bit the award screen on show announces (-1: none), its model.
    int32_t awardOnShow = -1;
    JavaPtr<verletphysics3d::VerletSystem3d> awardModel;
    // The picture of the achievement or stage on show (a resource id).
    int32_t awardPicture = -1;
    PointRef showcaseViewPoint = jnew<core::Point3D>();
    // A slot of mission m's record (0 when there is none).
    int32_t missionRecord(int32_t m, int32_t slot);
    void setMissionRecord(int32_t m, int32_t slot, int32_t value);
    int32_t missionCount();
    int32_t statisticValue(int32_t row);
    void setStatistic(int32_t row, int32_t value);
    // Statistics 0 and 2 to 4 and the achievements, after a judged ride.
    void updateCareerFigures();
    void unlockCharactersByPoints();
    void unlockByMedal();
    // The model of an award screen, shown and turned by the tick.
    void showAwardModel(int32_t handle, int32_t meshTable);
    void tickAwardModel(int32_t cameraMode, bool turn);
    // ---- the trick book and the bike and character selection
    // (Game3dTrickBook.cpp, Game3dSelection.cpp, Game3dShowcases.cpp)
    using ShowcaseRef = JavaPtr<verletphysics3d::VerletSystemRenderExtension3d>;
    using Showcases = JavaPtr<JArray<ShowcaseRef>>;
    static constexpr int32_t PHYSICS_DEFINITIONS = 467;
    static constexpr int32_t BIKE_TABLE = 353;
    static constexpr int32_t CHARACTER_TABLE = 354;
    static constexpr int32_t BIKE_NAME = 0;
    static constexpr int32_t BIKE_MODEL = 1;
    static constexpr int32_t CHARACTER_MODEL = 0;
    // The rider's name, a text id (negative: none).
    static constexpr int32_t CHARACTER_NAME = 2;
    static constexpr int32_t DEFINITION_BIKE = 0;
    static constexpr int32_t DEFINITION_RIDER = 2;
    static constexpr int32_t MAX_BIKES = 4;
    static constexpr int32_t MAX_CHARACTERS = 4;
    // The trick book's bike model (a row of 353) and its lights (rows of 329).
    static constexpr int32_t TRICK_BOOK_BIKE = 2;
    static constexpr int32_t SHOWCASE_LIGHT_FIRST = 3;
    // Columns of the trick table the book reads.
    static constexpr int32_t TRICK_NAME = 0;
    static constexpr int32_t TRICK_IMAGE = 2;
    static constexpr int32_t TRICK_ANIMATION = 4;
    static constexpr int32_t TRICK_CLASS = 5;
    // The trick book's row node of the widget tree and its class texts.
    static constexpr int32_t NODE_TRICK_ROW = 31;
    static constexpr int32_t TEXT_TRICK_CLASS_OTHER = 289;
    static constexpr int32_t TEXT_TRICK_CLASS_2 = 290;
    static constexpr int32_t TEXT_TRICK_CLASS_3 = 291;
    static constexpr int32_t TRICK_IMAGE_COLOUR = 0x2FFFFFFF;
    // The demo's slow motion: 539 / 1024 of a step a frame, then 1228.
    static constexpr int32_t TRICK_BOOK_RATE = 539;
    static constexpr int32_t TRICK_BOOK_RATE_AFTER_STEP = 1228;
    static constexpr int32_t CAMERA_MODE_TRICK_BOOK = 6;
    static constexpr int32_t CAMERA_MODE_SELECTION = 15;
    // Where a showcase camera starts (physics units).
    static constexpr int32_t SHOWCASE_CAMERA_Z = 20000;
    // Selection: showcase spacing (physics units), the breathing animation,
    // the frames a change locks out swipes, the drag scale (x 2400 >> 10),
    // the blend towards a target (of 1024), the text of the bike's name.
    static constexpr int32_t SHOWCASE_STEP_X = 15000;
    static constexpr int32_t SHOWCASE_STEP_Z = -12500;
    static constexpr int32_t SELECTION_ANIMATION = 1;
    static constexpr int32_t SELECTION_SWITCH_FRAMES = 20;
    static constexpr int32_t SELECTION_DRAG_SCALE = 2400;
    static constexpr int32_t SELECTION_BLEND = 400;
    static constexpr int32_t SELECTION_DRAG_TO_WORLD = 32;
    static constexpr int32_t TEXT_BIKE_NAME = 118;
    static constexpr int32_t TEXT_CHOOSE_BIKE = 117;
    // The selection's rider caption: the chosen rider's name, apart from text
    // 118, which names the bike.
    static constexpr int32_t TEXT_RIDER_NAME = 1153;
    static constexpr int32_t ACTION_REFRESH_LAYOUT = 22;
    static constexpr int32_t ACTION_TRICK_BOOK_ENTRY = 43;
    // The selection arrows (images) and their colour.
    static constexpr int32_t IMAGE_ARROW_NEXT = 113;
    static constexpr int32_t IMAGE_ARROW_PREVIOUS = 214;
    static constexpr int32_t SELECTION_ARROW_COLOUR = 0x1FFFFFFF;
    static constexpr int32_t BACKGROUND_SHOWCASE_ROW = 0;
    static constexpr int32_t BEGIN_KEEP = 0;

    // The showcases drawn under menus 8 to 13 and 25: the selection's bikes
    // and characters, the trick book's bike and rider, each with the table
    // row it shows. Null until a screen builds them.
    Showcases bikeShowcases;
    Ints bikeShowcaseIds;
    Showcases characterShowcases;
    Ints characterShowcaseIds;
    // The trick the trick book's demo rides (a row of 326) and its slow
    // motion rate (fixed point, 10 fraction bits).
    int32_t trickBookEntry = 0;
    int32_t trickBookRate = TRICK_BOOK_RATE;
    // Whole slow-motion steps the demo has run (one rider tick each).
    int32_t trickBookSteps = 0;
    // The selection: shown indexes into the showcases, the fixed bike, the
    // character row spread while dragged, the frames left of a change, the
    // press point and the drag offsets (world units before the x 32).
    int32_t selectedBike = 0;
    int32_t selectedCharacter = 0;
    bool bikeFixed = false;
    // The selected mission's own bike and character (-1: the player's choice).
    int32_t missionBike = -1;
    int32_t missionCharacter = -1;
    bool showAllCharacters = false;
    int32_t bikeSwitchCountdown = 0;
    int32_t characterSwitchCountdown = 0;
    JavaPtr<core::Point> selectionTouchStart = jnew<core::Point>();
    PointRef bikeDragOffset = jnew<core::Point3D>();
    PointRef characterDragOffset = jnew<core::Point3D>();
    // The time of the breathing pose: (sin(ms) + ONE) / 60 + 64.
    static int32_t breathingTime(int64_t ms);
    // Options 0 and 1 = the bike and character shown, unless the mission
    // chose them.
    void storeShownChoice();
    // Both showcase rows exist and the shown indexes lie in them.
    bool hasSelectionShowcases() const;
    // A swipe's step (+1 next, -1 previous) on the bike or character row.
    void stepSelection(bool bike, int32_t step);
    void showRiderName();
    // A showcase of definition row `definition` drawn with the meshes of
    // `model`; renderer may be null (drawn by draw(renderer) only).
    ShowcaseRef newShowcase(int32_t definition, int32_t model,
                            const JavaPtr<render3d::IRenderer>& withRenderer);
    // The showcase lights (rows 3 and 4 of 329) in place of the course's,
    // and the showcase background.
    void lightShowcases();
    // The award picture's height above the origin: 130 for every line of
    // the achievement's description beyond the first.
    static int32_t awardPictureLift();

  protected:
    // State 12: saves, then the mission-over menus, then the menus state.
    void enterMissionOver();
    // The player's ride still records and is not under the player's control,
    // or a watched ride is paused.
    bool isHeldRide();
    // The player's bike's reports of a ride tick in state 9.
    void tickRideEvents();
    // A stored interrupted ride that cannot be resumed: logged, deleted, and
    // the game goes to the main menu.
    void refuseLostRide(const char* why);
    // The ride's scratch objects and stored-ride slots (constructor).
    void makeRideObjects();
    // The owning bike of a Verlet system (user data 0), null when none.
    BikeRef owningBike(const SystemRef& s);
    // The x bounds of every colliding part (physics units).
    int64_t trackMinPhysics() const;
    int64_t trackMaxPhysics() const;
    // Cheat 0: text 382 = "fps(theoretical fps)".
    void showFrameRate();
    // The device's music player; stopped while the shell offers none.
    bool playlistIsPlaying();
    bool playlistIsPaused();
    void playlistInitialize();
};

}  // namespace game3d
