// The ride camera of game3d::Game3d and the 3D half of a drawn ride frame.
//
// The camera follows a point (the rider's centre, world units = physics
// units >> 5) in one of the modes of the camera table: each mode gives a
// look-at offset, a position offset, blend durations in drawn frames and a
// type (fixed, orbit, reverse orbit, sway or plain follow). Blends ease out
// along a quarter sine. Everything here runs once per drawn frame on the game
// loop thread and only reads the ride: it may draw random numbers, never
// change a bike.
#include <cstdint>

#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"
#include "render3d/ParticleSystem3D.h"

namespace game3d {

using core::math::FM;
using core::tables::Tables;

namespace {

// The row of a camera mode: a mode outside the table uses row 0.
int32_t cameraRowOf(int32_t mode) {
    const int32_t rows = Tables::getHeight(Game3d::CAMERA_TABLE);
    return mode >= 0 && mode < rows ? mode : 0;
}

int32_t cameraCell(int32_t row, int32_t column) {
    return Tables::getValue(Game3d::CAMERA_TABLE, row, column);
}

// Moves p towards target over `duration` frames with the quarter-sine ease;
// counter counts the frames done.
void easeCameraPoint(core::Point3D& p, const JavaPtr<core::Point3D>& target, int32_t& counter,
                     int32_t duration) {
    if (counter < duration) {
        p.blend(target, FM::sin(FM::PI_HALF * counter / duration));
        ++counter;
    } else {
        p.set(target);
    }
}

}  // namespace

// ---- the frame

void Game3d::drawGame(const GraphicsRef& g) {
    updateEffects();
    ++drawGameCount;
    if (drawGameCount == frameCount) {
        prepareCamera(false);
    } else {
        // The previous frame was not a ride frame: the camera snaps.
        prepareCamera(true);
        drawGameCount = frameCount;
    }
    forcedCameraMode = -1;
    renderer->setBackground(BACKGROUND_TABLE, backgroundRow);
    renderer->begin(g, BEGIN_CLEAR);
    setCameraPositionTarget();
    prepareBikesForRendering();
    renderer->renderScenes();
    renderer->flush();
}

void Game3d::setCameraPositionTarget() {
    renderer->setCamera(cameraPosition, cameraTarget);
}

void Game3d::setViewPort(int32_t x, int32_t y, int32_t w, int32_t h) {
    Menu::setViewPort(x, y, w, h);
    if (renderer != nullptr) {
        renderer->setViewport(x, y, w, h);
        chooseHud();
    }
}

void Game3d::initGraphics(const GraphicsRef& g) {
    Menu::initGraphics(g);
    core::RM::initSprites(-1);
}

void Game3d::initRenderer() {
    // Without a renderer the launch has failed already (initialize says why).
    if (renderer != nullptr) {
        renderer->init(OBJECT_TABLE);
    }
    chooseHud();
    if (particleSystem == nullptr) {
        particleSystem = jnew<render3d::ParticleSystem3D>(PARTICLE_SPRITES, PARTICLE_TYPES);
    }
    if (overlayParticles == nullptr) {
        overlayParticles = jnew<render3d::ParticleSystem3D>(PARTICLE_SPRITES, PARTICLE_TYPES);
    }
}

// ---- choosing the mode

void Game3d::prepareCamera(bool reset) {
    int32_t mode = isInterActive() ? CAMERA_MODE_RIDE : CAMERA_MODE_WATCH;
    if (player != nullptr) {
        mode = suggestedCameraMode(mode);
    }
    if (isRideSceneUnderMenus()) {
        // The frame that draws a new random mode still shows the old one:
        // the change takes effect from the next frame.
        mode = randomCameraMode;
        const int64_t now = getUpTimeMillis();
        if (now - randomCameraChanged > randomCameraInterval) {
            randomCameraChanged = now;
            randomCameraMode = FM::getRandom(0, CAMERA_MODES);
            randomCameraInterval = FM::getRandom(1500, 3000);
        }
    }
    if (forcedCameraMode >= 0) {
        mode = forcedCameraMode;
    }
    if (player == nullptr) {
        return;
    }
    PointRef point = core::Point3D::getLocal();
    PointRef velocity = core::Point3D::getLocal();
    player->getCameraTarget(point, velocity);
    tickCamera(point, velocity, reset, mode, true);
    core::Point3D::freeLocal(velocity);
    core::Point3D::freeLocal(point);
}

// A ride scene shown under the menus (the demo behind them, a paused or an
// ended ride) takes random cameras. `mission` stays set while a mission is
// ridden, so it alone would hand the rider random cameras too: a ride in
// progress keeps the camera of its bike.
bool Game3d::isRideSceneUnderMenus() const {
    return mission >= 0 && state != STATE_RIDE && state != STATE_RIDE_STEPPED;
}

// The mode the player's bike asks for: the finish once its line is crossed,
// a rising trick, a played-back trick's own camera, the crash and the stop.
int32_t Game3d::suggestedCameraMode(int32_t mode) {
    switch (player->getState()) {
        case Bike::STATE_RIDING:
            return player->finishLineCrossed ? CAMERA_MODE_FINISH : mode;
        case Bike::STATE_TRICK: {
            if (!player->isPlayingBack()) {
                PointRef velocity = core::Point3D::getLocal();
                player->rider->getScreenVelocity(velocity);
                const bool rising = velocity->y > CAMERA_TRICK_RISE;
                core::Point3D::freeLocal(velocity);
                return rising ? CAMERA_MODE_TRICK : mode;
            }
            const int32_t trick = player->getActiveTrick();
            return trick < 0 ? CAMERA_MODE_TRICK
                             : Tables::getValue(TRICK_TABLE, trick, Bike::TRICK_CAMERA);
        }
        case Bike::STATE_CRASHED:
            return CAMERA_MODE_CRASH;
        case Bike::STATE_STOPPED:
            return CAMERA_MODE_FINISH;
        default:
            return mode;
    }
}

// ---- stepping the camera

void Game3d::tickCamera(const PointRef& target, const PointRef&, bool reset, int32_t mode,
                        bool clampToTerrain) {
    cameraLookAtTarget->set(target);
    cameraPositionTarget->set(target);
    const int32_t row = cameraRowOf(mode);
    const int32_t type = cameraCell(row, CAMERA_TYPE);
    int32_t lookX = cameraCell(row, CAMERA_LOOK_OFFSET);
    const int32_t lookY = cameraCell(row, CAMERA_LOOK_OFFSET + 1);
    const int32_t lookZ = cameraCell(row, CAMERA_LOOK_OFFSET + 2);
    int32_t lookBlend = cameraCell(row, CAMERA_LOOK_BLEND);
    int32_t positionBlend = cameraCell(row, CAMERA_POSITION_BLEND);
    PointRef offset = core::Point3D::getLocal(cameraCell(row, CAMERA_POSITION_OFFSET),
                                              cameraCell(row, CAMERA_POSITION_OFFSET + 1),
                                              cameraCell(row, CAMERA_POSITION_OFFSET + 2));
    if (mode != lastCameraMode) {
        lookAtBlendTicks = 0;
        positionBlendTicks = 0;
        cameraModeTicks = 0;
        lastCameraMode = mode;
        if (type == CAMERA_FIXED) {
            cameraFixedPosition->set(target);
            cameraFixedPosition->add(offset);
        }
    }
    switch (type) {
        case CAMERA_FIXED:
            cameraPositionTarget->set(cameraFixedPosition);
            break;
        case CAMERA_ORBIT:
        case CAMERA_REVERSE_ORBIT: {
            JavaPtr<core::Matrix33> turn = core::Matrix33::getLocal();
            turn->setRotationY(cameraModeTicks * (type == CAMERA_ORBIT ? 8 : -16));
            turn->transform(offset);
            core::Matrix33::freeLocal(turn);
            break;
        }
        case CAMERA_SWAY: {
            const int32_t swing = FM::sin(2 * cameraModeTicks);
            const int32_t x = target->x;
            lookX += (FM::sin(x / 16) + FM::ONE) / 4;
            offset->z = swing * 3000 / FM::ONE;
            offset->y += (FM::cos(x / 16) + FM::ONE) / 8;
            offset->x += (swing + FM::ONE) / 2;
            break;
        }
        default:
            break;
    }
    if (isRideSceneUnderMenus() && getCurrentMenu() != MENU_TRICK_BOOK_TILED) {
        lookX += 256;
        lookBlend = 0;
        positionBlend = 0;
    }
    cameraLookAtTarget->add(lookX, lookY, lookZ);
    cameraPositionTarget->add(offset);
    core::Point3D::freeLocal(offset);
    if (reset) {
        positionBlendTicks = positionBlend;
        lookAtBlendTicks = lookBlend;
    }
    easeCameraPoint(*cameraPosition, cameraPositionTarget, positionBlendTicks, positionBlend);
    easeCameraPoint(*cameraTarget, cameraLookAtTarget, lookAtBlendTicks, lookBlend);
    // The raise comes after the blend: a camera set to its target would
    // otherwise lose it and sit under a rise.
    if (clampToTerrain && heightMap != nullptr) {
        raiseCameraOverTerrain(isRideSceneUnderMenus());
        if (isRideSceneUnderMenus()) {
            keepSightOverTerrain(*target);
        }
    }
    ++cameraModeTicks;
}

// A camera closer than the clearance above the terrain moves a third of the
// way up to it; a higher one is left alone. A target deep under a rise is
// met anew every frame, so a third would leave the camera inside the ground:
// it is never left below the surface. Behind the menus the camera snaps to
// its target every frame, so a third would leave it on the surface, the
// screen a blur of ground: there it takes the whole clearance at once.
void Game3d::raiseCameraOverTerrain(bool atOnce) {
    const int32_t ground = heightMap->getAt(cameraPosition->x * 32);
    if (cameraPosition->y * 32 - ground < CAMERA_GROUND_CLEARANCE) {
        const int32_t wanted = (ground + CAMERA_GROUND_CLEARANCE) / 32;
        if (atOnce) {
            // World units, rounded up: never a unit short of the clearance.
            cameraPosition->y = (ground + CAMERA_GROUND_CLEARANCE + 31) >> 5;
            return;
        }
        cameraPosition->y += (wanted - cameraPosition->y) / 3;
        const int32_t surface = (ground + 31) >> 5;  // world units, rounded up
        if (cameraPosition->y < surface) {
            cameraPosition->y = surface;
        }
    }
}

// Behind the menus the camera shows the scene, never the ground alone: the
// point it looks at stays over the terrain under it (a look-ahead that ends
// inside a kicker or under a crest turns the view down into the ground), and
// the camera climbs until no rise stands between it and that point or the
// rider it follows (world units).
void Game3d::keepSightOverTerrain(const core::Point3D& rider) {
    raiseLookAtOverTerrain();
    raiseCameraOverSightLine(*cameraTarget);
    raiseCameraOverSightLine(rider);
}

void Game3d::raiseLookAtOverTerrain() {
    const int32_t surface = (heightMap->getAt(cameraTarget->x * 32) >> 5) + 1;  // world units
    if (cameraTarget->y < surface) {
        cameraTarget->y = surface;
    }
}

// A low camera with a rise between it and a point (a kicker seen from beyond
// it, the crest before a landing) shows nothing but the rise. The terrain is
// a profile along x, the same at every z, so the line is checked at evenly
// spaced points between the camera and the point (which stands over the
// ground); where the ground stands above the line, the camera climbs until
// the line from the new height passes over it (the point stays: the line
// turns about it, so every line it cleared before stays clear). World
// units; the products stay within 64 bits.
void Game3d::raiseCameraOverSightLine(const core::Point3D& target) {
    core::Point3D& camera = *cameraPosition;
    for (int32_t k = 1; k < CAMERA_SIGHT_SAMPLES; ++k) {
        const int64_t remaining = CAMERA_SIGHT_SAMPLES - k;
        const int32_t x =
            camera.x + int32_t(int64_t(target.x - camera.x) * k / CAMERA_SIGHT_SAMPLES);
        const int64_t line = camera.y + int64_t(target.y - camera.y) * k / CAMERA_SIGHT_SAMPLES;
        const int64_t ground = (int64_t(heightMap->getAt(x * 32)) + 31) >> 5;
        if (ground > line) {
            // camera + (target - camera) * k / n >= ground, solved for camera.
            const int64_t needed =
                (ground * CAMERA_SIGHT_SAMPLES - int64_t(target.y) * k + remaining - 1) / remaining;
            camera.y = int32_t(needed);
        }
    }
}

}  // namespace game3d
