// game3d::Game3d, its action and condition numbers: the words that menu
// tables, widgets and the game itself run or test, decoded here and handed
// to the operations of the ride, the missions and the menus. Numbers the
// game does not answer go on to the menu layer. Loop thread only.
//
// The operations that later work fills (mission set-up, awards, the intro,
// the trick book, the character selection) stand in as calls that only log
// themselves.
#include <cstdint>
#include <cstdio>

#include "core/RM.h"
#include "core/ShellBridge.h"
#include "game3d/Game3d.h"
#include "localization/Text.h"

namespace game3d {

namespace gameactions {

// Menus the rows push, pop or return to.
constexpr int32_t MENU_SELECTION = 8;
constexpr int32_t MENU_RIDE_START = 14;
constexpr int32_t MENU_QUIT_CONFIRM = 20;
// Modes of initGame.
constexpr int32_t MODE_RIDE = 0;
constexpr int32_t MODE_REPLAY = 1;
constexpr int32_t MODE_GHOST = 2;
constexpr int32_t MODE_DEMO = 3;
// Tables, their columns, stores and statistic rows.
constexpr int32_t STAGE_NAME = 1;
constexpr int32_t MISSION_TRICK_MASK = 9;
constexpr int32_t STAT_DISTANCE = 1;
constexpr int32_t STAT_RESTARTS = 8;
constexpr int32_t STAT_RIDES_WATCHED = 12;
constexpr int32_t STAT_TRICK_POINTS = 24;
constexpr int32_t STORE_HIGHSCORE = 2;
constexpr int32_t MISSION_INFO_RESTARTS = 4;
constexpr int32_t SOUND_MENU_MUSIC = 1;
constexpr int32_t STATE_SOUND_QUESTION = 5;

}  // namespace gameactions

using namespace gameactions;

// Statistic row's stored value; 0 for a row past the table.
int32_t gameStatisticValue(int32_t row) {
    return row >= 0 && row < core::RM::getHeight(Game3d::TABLE_STATISTICS)
               ? core::RM::getValue(Game3d::TABLE_STATISTICS, row, Game3d::STAT_VALUE)
               : 0;
}

bool Game3d::executeGameAction(int32_t action) {
    const int32_t param = getActionParam(action);
    switch (getAction(action)) {
        case ACTION_SOUND_OPTION:
            Menu::executeAction(action);
            if (state == STATE_SOUND_QUESTION) {
                changeState(STATE_SPLASH_START);
            }
            return true;
        case ACTION_NOTHING_TOO:
        case 51:
            return true;
        case 24:
            pushMenu(MENU_RIDE);
            if (getPreviousMenu() != MENU_RIDE_START) {
                pushMenu(MENU_RIDE_START);
            } else {
                stopSound();
                changeState(STATE_RIDE);
            }
            return true;
        case 25:
            prepareMissionStart(param);
            if (isCharacterOrBikeSelectable()) {
                executeAction(createAction(ACTION_PUSH_MENU, MENU_SELECTION));
            } else {
                startSelectedMission();
            }
            return true;
        case 26:
        case 27:
        case 28: {
            static constexpr int32_t MODES[] = {MODE_REPLAY, MODE_DEMO, MODE_GHOST};
            if (getCurrentMenu() == MENU_MISSION_OVER_BASE) {
                popMenu();
            }
            initGame(MODES[getAction(action) - 26], selectedMission);
            pushMenu(MENU_RIDE);
            changeState(STATE_RIDE_STEPPED);
            updateStats(STAT_RIDES_WATCHED, 1);
            return true;
        }
        case 29:
            startNextMission();
            return true;
        case 31:
            popMenu();
            changeState(isInterActive() ? STATE_RIDE : STATE_RIDE_STEPPED);
            return true;
        case 32:
            if (getCurrentMenu() == MENU_PAUSE) {
                updateStats(STAT_RESTARTS, 1);
                updateMissionInfo(MISSION_INFO_RESTARTS, 1);
            }
            popMenu();
            prepareMissionStart(mission);
            initGame(MODE_RIDE, mission);
            pushMenu(MENU_RIDE);
            pushMenu(MENU_RIDE_START);
            return true;
        case 33:
            // A paused watched ride is left: the menus' demo may take its place.
            watchedRidePaused = false;
            changeState(STATE_MENUS);
            changeMenu(MENU_MAIN, -1);
            return true;
        case 34:
            if (evaluateCondition(createCondition(CONDITION_PACK_LOADED, 0))) {
                confirmedState = state;
            }
            return true;
        case 35:
            pushMenu(MENU_QUIT_CONFIRM);
            return true;
        case 36:
            if (introIndex < 0) {
                startIntro();
            }
            return true;
        case 37:
            enterCharacterSelection();
            return true;
        case 39:
            currentStage = param;
            returnMenu = getCurrentMenu();
            localization::Text::setString(TEXT_STAGE_NAME,
                                          core::RM::getValue(TABLE_STAGES, param, STAGE_NAME));
            startIntro();
            return true;
        case 40:
            changeState(STATE_MENUS);
            changeMenu(returnMenu, -1);
            startIntro();
            return true;
        case 41:
            startSelectedMission();
            return true;
        case 42:
            enterTrickBook();
            return true;
        case 43:
            updateTrickbookInfo(param);
            return true;
        case 44:
            core::RM::deleteRecordStore(STORE_PROGRESS);
            core::RM::deleteRecordStore(STORE_HIGHSCORE);
            loadProgress();
            loadHighscore();
            popMenu();
            return true;
        case 45:
            popMenu();
            changeState(STATE_MISSION_OVER);
            return true;
        case 46:
            checkAward();
            return true;
        case 47:
            enterSkinAwarded();
            return true;
        case 48:
            enterBikeAwarded();
            return true;
        case 49:
            enterLocationAwarded();
            return true;
        case 50:
            enterAchievementAwarded();
            return true;
        case 52:
            achievementClicked(param);
            return true;
        case 53:
            forceStopSound();
            core::ShellBridge::callIfSet(core::ShellBridge::playlistOpen);
            return true;
        case 54:
            if (getCurrentMenu() == MENU_RIDE) {
                openJukeboxOverThePause();
            } else {
                pushMenu(MENU_JUKEBOX);
            }
            changeState(isInterActive() ? STATE_PAUSED : STATE_MENUS);
            return true;
        case 55:
            pushMenu(MENU_JUKEBOX_PAUSED);
            return true;
        case 56:
            onJukeboxButtonPressed(param);
            return true;
        case 57:
            if (param != 0) {
                playSound(SOUND_MENU_MUSIC);
            }
            return true;
        case 58:
            if (state == STATE_PAUSED && isInterActive()) {
                setGameFinished(param);
            }
            return true;
        case 59:
        case 60:
            if (core::RM::getValue(TABLE_MISSIONS, mission, MISSION_TUTORIAL) < 0) {
                updateStats(getAction(action) == 59 ? STAT_TRICK_POINTS : STAT_DISTANCE, param);
            }
            return true;
        case 61:
            core::ShellBridge::callIfSet(core::ShellBridge::openAppStore);
            return true;
        default:
            return false;
    }
}

// Opened from the ride's own badge, the ride pauses as its pause button
// pauses it, and the pause menu lies under the jukebox: back leads to it (and
// its Resume) rather than to a stopped ride without its controls, and a
// watched ride is held still meanwhile. The pause menu is only put under the
// jukebox, never built on the way: the fade's old screen is the ride the
// player was looking at, not a menu they never asked for, flashed for a frame.
void Game3d::openJukeboxOverThePause() {
    pauseRide();
    pushMenu(MENU_JUKEBOX);
    setMenuCaller(MENU_PAUSE, MENU_RIDE);
    setMenuCaller(MENU_JUKEBOX, MENU_PAUSE);
}

// Actions 25 and 41: the selected mission's ride, through its intro text
// when it has one.
void Game3d::startSelectedMission() {
    initGame(MODE_RIDE, selectedMission);
    if (!checkIntroText()) {
        executeAction(createAction(24, selectedMission));
    }
}

bool Game3d::evaluateGameCondition(int32_t condition, bool& result) {
    const int32_t param = getConditionParam(condition);
    switch (getCondition(condition)) {
        case 7:
            result = state > STATE_LOADING_2;
            return true;
        case 8:
            result = ownReplayMode;
            return true;
        case 9:
            result = demoReplayMode;
            return true;
        case 10:
            result = getPreviousMenu() == param;
            return true;
        case 11:
            result = achievementNoticeTicks > 0;
            return true;
        // Conditions 12 to 15 and 19 ask about the mission the player chose
        // (the one actions 26 to 29 ride), not `mission`: that is the demo
        // playing behind the menus once a ride is over or before it starts.
        case 12:
            result = getReplay(selectedMission) != nullptr;
            return true;
        case 13:
            result = getGhost(selectedMission) != nullptr;
            return true;
        case 14:
            result = selectedMission >= 0 && getDemo(selectedMission) != nullptr;
            return true;
        case 15:
            result = selectedMission >= 0 &&
                     core::RM::getValue(TABLE_MISSIONS, selectedMission, MISSION_TRICK_MASK) != 0;
            return true;
        case 16: {
            // A row past the table is never reached (respack refuses it).
            const int32_t row = getConditionParam0(condition);
            result = row < core::RM::getHeight(TABLE_STATISTICS) &&
                     gameStatisticValue(row) >= getConditionParam1(condition);
            return true;
        }
        case 17:
            result = isStageAvailable(param);
            return true;
        case 18:
            result = isMissionAvailable(param);
            return true;
        case 19:
            result = getNextMission(rideMission, currentStage) >= 0;
            return true;
        case 20:
            result = medalResult != 0;
            return true;
        case 21:
            result = medalResult == 0;
            return true;
        case 22:
            result = hasStageQualification(param);
            return true;
        case 25:
            result = hasAllRegularMedals(param);
            return true;
        case 26:
            result = gameStatisticValue(STAT_TRICK_POINTS) >= param;
            return true;
        case 27:
            result = gameStatisticValue(STAT_DISTANCE) >= param;
            return true;
        case 28:
            result = getStageMedal(1) > 0 && getStageMedal(2) > 0;
            return true;
        case 29:
            result = getStageMedal(3) > 0 && getStageMedal(4) > 0;
            return true;
        case 30:
            result = medalResult == param;
            return true;
        case 31:
            result = getMissionMedal(param) > 0;
            return true;
        case 32:
            result = personalRecord;
            return true;
        case 33:
            result = state == STATE_RIDE && isInterActive() && getCurrentMenu() == MENU_RIDE &&
                     !isCheatActive(CHEAT_HUD_HIDDEN);
            return true;
        case 34:
            result = bikesFlag;
            return true;
        case 35:
            result = awardTextShown;
            return true;
        case 36:
            result = statisticGrowth > 0;
            return true;
        case 37:
            result = !crashed;
            return true;
        case 38:
            result = !crashed && medalResult == 0;
            return true;
        case 39:
            result = medalResult == 3 || personalRecord;
            return true;
        case 40:
            result = isJukeboxButtonVisible(param);
            return true;
        case 41:
        case 42:
            result = core::ShellBridge::callIsPlaylistFunctionalityAvailable();
            return true;
        case 43:
            result = isInterActive() && player != nullptr && player->getBigAirTicks() > 0;
            return true;
        default:
            return false;
    }
}

}  // namespace game3d
