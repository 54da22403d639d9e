#include "game3d/Game3d.h"

#include "java/lang/System.h"

namespace game3d {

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
    return this;
}

// ---- inherited operations

void Game3d::init() {
    Menu::init();
}

void Game3d::onGameloopStart() {
    Menu::onGameloopStart();
}

void Game3d::onGameloopEnd() {
    Menu::onGameloopEnd();
}

void Game3d::onExitGame() {
    Menu::onExitGame();
}

void Game3d::externalPause() {
    requestPause();
}

void Game3d::runPendingPause() {}

void Game3d::executeAction(int32_t action) {
    Menu::executeAction(action);
}

bool Game3d::evaluateCondition(int32_t condition) {
    return Menu::evaluateCondition(condition);
}

void Game3d::initialize() {
    Menu::initialize();
}

void Game3d::tick() {
    Menu::tick();
}

void Game3d::draw(const GraphicsRef& g) {
    Menu::draw(g);
}

bool Game3d::handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) {
    return Menu::handleTouchscreenEvent(type, x, y);
}

bool Game3d::handleAcceleration(const Ints& values) {
    return Menu::handleAcceleration(values);
}

void Game3d::playSound(int32_t id) {
    Menu::playSound(id);
}

void Game3d::setSoundEnabled(bool on) {
    Menu::setSoundEnabled(on);
}

void Game3d::initializeCachedResources() {
    Menu::initializeCachedResources();
}

void Game3d::initGraphics(const GraphicsRef& g) {
    Menu::initGraphics(g);
}

Game3d::WidgetRef Game3d::getSoftkeyArea(const WidgetRef& root) {
    return Menu::getSoftkeyArea(root);
}

Game3d::WidgetRef Game3d::getContainerFor(const WidgetRef& root, const WidgetRef& widget) {
    return Menu::getContainerFor(root, widget);
}

int32_t Game3d::getSoftkeyWidgetType(int32_t index) {
    return Menu::getSoftkeyWidgetType(index);
}

bool Game3d::isRMSAccessAllowed() {
    return Menu::isRMSAccessAllowed();
}

void Game3d::setViewPort(int32_t x, int32_t y, int32_t w, int32_t h) {
    Menu::setViewPort(x, y, w, h);
}

void Game3d::languageChanged() {
    Menu::languageChanged();
}

void Game3d::drawTransition(const GraphicsRef& g, int32_t kind) {
    Menu::drawTransition(g, kind);
}

void Game3d::itemCreated(const WidgetRef& widget) {
    Menu::itemCreated(widget);
}

void Game3d::itemDeactivated(const WidgetRef& widget) {
    Menu::itemDeactivated(widget);
}

void Game3d::itemActivated(const WidgetRef& widget) {
    Menu::itemActivated(widget);
}

void Game3d::handleSoftkeyInput() {
    Menu::handleSoftkeyInput();
}

void Game3d::onMenuCreated(const WidgetRef& root, int32_t menu) {
    Menu::onMenuCreated(root, menu);
}

void Game3d::createCustomMenu(const WidgetRef& root, int32_t menu, int32_t custom) {
    Menu::createCustomMenu(root, menu, custom);
}

void Game3d::setInitialOptions(bool setDefaults) {
    Menu::setInitialOptions(setDefaults);
}

void Game3d::initRMS() {
    Menu::initRMS();
}

// ---- own operations: filled by the ride, saves, missions, HUD and screens

void Game3d::handlePhysicsInput() {}

void Game3d::tickCamera(const PointRef&, const PointRef&, bool, int32_t, bool) {}

void Game3d::onDeactivate(const SystemRef&) {}

bool Game3d::crashFinishesMission() {
    return false;
}

void Game3d::preSatisfy(const SystemRef&) {}

void Game3d::onSatisfy(const SystemRef&, const Ints&, const Ints&) {}

void Game3d::postSatisfy(const SystemRef&) {}

bool Game3d::preDraw(const SystemRef&, int32_t, const PointRef&, const JavaPtr<core::Matrix33>&) {
    return false;
}

void Game3d::preIntegrate(const SystemRef&) {}

void Game3d::enterCharacterSelection() {}

void Game3d::playDrumRoll() {}

void Game3d::enterBikeAwarded() {}

void Game3d::enterSkinAwarded() {}

void Game3d::enterAchievementAwarded() {}

void Game3d::enterLocationAwarded() {}

bool Game3d::isCharacterOrBikeSelectable() {
    return false;
}

bool Game3d::isBikeUnlocked(int32_t) {
    return false;
}

bool Game3d::isCharacterUnlocked(int32_t) {
    return false;
}

int32_t Game3d::getNumUnlockedBikes() {
    return 0;
}

int32_t Game3d::getNumUnlockedSkins() {
    return 0;
}

void Game3d::enterTrickBook() {}

void Game3d::clearMissionInfo() {}

void Game3d::startIntro() {}

void Game3d::doStartIntro(int32_t, int32_t) {}

void Game3d::initMission(int32_t, int32_t, int32_t, int32_t) {}

int32_t Game3d::getOpenStagesFlags() {
    return 0;
}

void Game3d::resetFloatingScores() {}

void Game3d::initMissionUnpatched(int32_t) {}

void Game3d::discardTextureForObject(int32_t) {}

void Game3d::initBikes(int32_t, int32_t, int32_t, int32_t, int32_t) {}

Game3d::Bytes Game3d::getGhost(int32_t) {
    return nullptr;
}

Game3d::Bytes Game3d::getReplay(int32_t) {
    return nullptr;
}

Game3d::Bytes Game3d::getDemo(int32_t) {
    return nullptr;
}

void Game3d::initAfterLoading() {}

void Game3d::initRenderer() {}

void Game3d::chooseHud() {}

void Game3d::tickTrickBookDemo() {}

void Game3d::tickTrickBookDemoTiled() {}

void Game3d::tickCharacterBikeSelection() {}

void Game3d::tickBikeAwarded() {}

void Game3d::tickSkinAwarded() {}

void Game3d::tickAchievementAwarded() {}

void Game3d::tickGame() {}

void Game3d::handleBulletTime(int32_t) {}

void Game3d::handleInputAnalog(const BikeRef&) {}

void Game3d::handleInputDigital(const BikeRef&) {}

void Game3d::checkFinish(const BikeRef&) {}

void Game3d::onFinishlineCrossed(const BikeRef&) {}

void Game3d::setGameFinished(int32_t) {}

void Game3d::evaluateMissionSuccess(int32_t, const BikeRef&) {}

void Game3d::updateMedal(const BikeRef&, const BufferRef&, int32_t) {}

int32_t Game3d::checkMedal(const BufferRef&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}

bool Game3d::checkRequirements(const Ints&, const BufferRef&) {
    return false;
}

int32_t Game3d::getTrickFlagsFromList(const Ints&) {
    return 0;
}

void Game3d::getTricksAsList(int32_t, char16_t, const BufferRef&) {}

void Game3d::handleTrickInput() {}

bool Game3d::isTrickUnlocked(int32_t) {
    return false;
}

void Game3d::resetTrickKeys() {}

void Game3d::handleIntro() {}

void Game3d::tickBikes() {}

void Game3d::startGestureOverlay(int32_t, int32_t) {}

void Game3d::stopGestureOverlay() {}

void Game3d::tickEffects() {}

void Game3d::handleStates() {}

void Game3d::handleSplashLoading2() {}

void Game3d::finishSplashSequence() {}

void Game3d::resumeLostGame() {}

void Game3d::updateTrickbookInfo(int32_t) {}

void Game3d::onJukeboxButtonPressed(int32_t) {}

void Game3d::achievementClicked(int32_t) {}

void Game3d::checkAward() {}

void Game3d::checkIntroText() {}

void Game3d::startNextMission() {}

int32_t Game3d::findStageMenu(int32_t) {
    return 0;
}

void Game3d::prepareMissionStart(int32_t) {}

int32_t Game3d::getMissionBest(int32_t) {
    return 0;
}

void Game3d::initGame(int32_t, int32_t) {}

bool Game3d::isJukeboxButtonVisible(int32_t) {
    return false;
}

bool Game3d::hasAllRegularMedals(int32_t) {
    return false;
}

bool Game3d::hasStageQualification(int32_t) {
    return false;
}

int32_t Game3d::getStageMedal(int32_t) {
    return 0;
}

int32_t Game3d::getNextMission(int32_t) {
    return 0;
}

int32_t Game3d::getNextMission(int32_t, int32_t) {
    return 0;
}

bool Game3d::isMissionAvailable(int32_t) {
    return false;
}

bool Game3d::isStageAvailable(int32_t) {
    return false;
}

int32_t Game3d::getMissionMedal(int32_t) {
    return 0;
}

void Game3d::changeState(int32_t) {}

void Game3d::setMainSplashActive() {}

bool Game3d::isInterActive() {
    return false;
}

void Game3d::handleMouseEvents() {}

bool Game3d::handleTouchscreenEventsCharacterBikeSelection(int32_t, int32_t, int32_t) {
    return false;
}

bool Game3d::handleTouchscreenEventsIngame(int32_t, int32_t, int32_t) {
    return false;
}

bool Game3d::isTrickInputModifierPressed() {
    return false;
}

bool Game3d::handleGestures(int32_t, int32_t, int32_t) {
    return false;
}

int32_t Game3d::checkTouchscreenUIButtons(int32_t, int32_t, int32_t, int32_t, bool) {
    return 0;
}

void Game3d::setCameraPositionTarget() {}

void Game3d::updateTextUnderlay(const GraphicsRef&) {}

bool Game3d::drawMenus(const GraphicsRef&) {
    return false;
}

void Game3d::drawTrickBookTiled() {}

bool Game3d::doDrawBikeRiderRelatedMenus(const GraphicsRef&, int32_t) {
    return false;
}

void Game3d::drawCharacterBikeSelectionArrowsTouch(const GraphicsRef&, int32_t, int32_t, int32_t,
                                                   int32_t) {}

void Game3d::drawCharacterBikeSelectionArrowsKeys() {}

void Game3d::drawAchievementAwarded(const GraphicsRef&) {}

void Game3d::drawGame(const GraphicsRef&) {}

void Game3d::updateEffects() {}

void Game3d::updateEffectTriggers() {}

void Game3d::updateSpotEffectScissor(int32_t) {}

void Game3d::updateSound() {}

void Game3d::updateLighting() {}

void Game3d::setLightColor(int32_t, int32_t) {}

void Game3d::updateFlares() {}

void Game3d::updateShadow() {}

void Game3d::drawScore(const GraphicsRef&) {}

void Game3d::prepareScoreFloater(const GraphicsRef&, const BikeRef&, const PointRef&,
                                 const JavaPtr<core::Rect>&) {}

void Game3d::setScoreString(int32_t, int32_t, int32_t, bool) {}

Game3d::StringRef Game3d::getFormattedMainScore(int32_t, int32_t) {
    return nullptr;
}

void Game3d::setMissionResult(int32_t, int32_t, const BikeRef&) {}

void Game3d::setStringFormattedForMainScore(int32_t, int32_t, int32_t) {}

void Game3d::setStringFormattedForMainScore(int32_t, int32_t, const BikeRef&) {}

Game3d::StringRef Game3d::getFormattedMainScore(int32_t, const BikeRef&) {
    return nullptr;
}

void Game3d::drawHud(const GraphicsRef&) {}

void Game3d::setFontAlpha(int32_t, int32_t) {}

void Game3d::drawTrickHintsTouchscreen(const GraphicsRef&, const Ints&) {}

void Game3d::drawTrickHintsTouchscreen(const GraphicsRef&, const Ints&, int32_t, int32_t, int32_t) {
}

void Game3d::drawTrickHintsKeys(const GraphicsRef&, const Ints&, int32_t) {}

void Game3d::drawTrickHintsKeys(const GraphicsRef&, const Ints&, int32_t, int32_t, int32_t) {}

void Game3d::drawTouchscreenUI(int32_t, const GraphicsRef&) {}

int32_t Game3d::getTouchscreenUIMode() {
    return 0;
}

void Game3d::resetTouchscreenUI(int32_t) {}

void Game3d::prepareCamera(bool) {}

void Game3d::updateFlashes() {}

bool Game3d::isInteresting() {
    return false;
}

void Game3d::prepareBikesForRendering() {}

void Game3d::checkHints(const BikeRef&) {}

void Game3d::debugDrawHeights() {}

void Game3d::drawDebugBox() {}

void Game3d::updateStats(int32_t, int32_t) {}

void Game3d::updateMissionInfo(int32_t, int32_t) {}

void Game3d::updateAchievements() {}

void Game3d::loadProgress() {}

void Game3d::saveProgress() {}

void Game3d::saveHighscore() {}

void Game3d::loadHighscore() {}

void Game3d::loadReplays(const JavaPtr<java::io::DataInputStream>&, const JavaPtr<JArray<Bytes>>&) {
}

void Game3d::createLocationAwardMenu(const WidgetRef&) {}

void Game3d::createMissionsMenu(const WidgetRef&) {}

void Game3d::createTrickBookMenu(int32_t, const WidgetRef&, int32_t, int32_t) {}

void Game3d::createTrickBookMenuTiled() {}

void Game3d::createAchievementsMenu(const WidgetRef&, int32_t) {}

void Game3d::createStatisticsMenu(const WidgetRef&, int32_t) {}

void Game3d::createIntroMenu(const WidgetRef&) {}

void Game3d::setItemBorder(const WidgetRef&, bool) {}

void Game3d::updateTrickKeyhints() {}

Game3d::StringRef Game3d::getSteeringKeyName(int32_t) {
    return nullptr;
}

void Game3d::handleFinishAnimations(const BikeRef&, int32_t) {}

int32_t Game3d::getSecondsPlayed() {
    return 0;
}

}  // namespace game3d
