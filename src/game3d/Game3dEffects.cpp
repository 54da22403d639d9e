// The ride's effects in game3d::Game3d: swinging spotlights, the course
// lights with their colour gradient and flash, lens flares, the bike's blob
// shadow, photo flashes, the dust trail and particles triggered along the
// course.
//
// Units: effect rows and the camera are world units (physics >> 5); the
// terrain and the bike's positions are physics units. Colours are 0xRRGGBB
// or 0xAARRGGBB. updateEffects runs once per drawn frame and tickEffects once
// per game tick, both on the game loop thread. They draw random numbers and
// write the renderer and the particle systems, never a bike.
#include <cstdint>

#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"

namespace game3d {

using core::math::FM;
using core::tables::Tables;

namespace {

// Physics units the shadow moves down and along per step (a 45-degree light).
constexpr int32_t SHADOW_STEP = 2048;
constexpr int32_t SHADOW_GROWTH = 25;
constexpr int32_t SHADOW_DEPTH = 2800;
constexpr int32_t SHADOW_SHIFT_X = 3000;
// World units ahead of the rider within which flashes and triggers fire.
constexpr int32_t FLASH_RANGE = 15000;
constexpr int32_t TRIGGER_RANGE = 12000;
// Columns of a light row holding red, green and blue (0 to 2040).
constexpr int32_t LIGHT_RED = 4;
constexpr int32_t LIGHT_FLASH_ROW = 2;
// The rider part whose x places the rider along the light gradient.
constexpr int32_t GRADIENT_RIDER_PART = 9;
// Speed (world units a tick) over which the dust trail doubles.
constexpr int32_t DUST_FAST = 176;

int32_t effectCell(int32_t table, int32_t row, int32_t column) {
    return Tables::getValue(table, row, column);
}

int64_t rawDot(int64_t ax, int64_t ay, int64_t az, int64_t bx, int64_t by, int64_t bz) {
    return ax * bx + ay * by + az * bz;
}

}  // namespace

void Game3d::tickEffects() {
    effectClock += CLOCK_ONE;
    if (particleSystem != nullptr) {
        particleSystem->tick();
    }
}

void Game3d::updateEffects() {
    if (spotCount > 0) {
        updateSpotEffectScissor(effectClock + timeAccumulator);
    }
    updateLighting();
    updateFlares();
    updateShadow();
    updateFlashes();
    if (state == STATE_RIDE) {
        updateSound();
    }
    updateEffectTriggers();
}

// ---- spotlights: each beam turns its flat side to the camera and swings
// against its neighbours.

void Game3d::updateSpotEffectScissor(int32_t time) {
    if (spotTable < 0 || spotScene < 0) {
        return;
    }
    const int32_t swing = FM::sin(time / 100) / 16;
    JavaPtr<core::Matrix33> view = core::Matrix33::getLocal();
    JavaPtr<core::Matrix33> beam = core::Matrix33::getLocal();
    JavaPtr<core::Matrix33> turn = core::Matrix33::getLocal();
    PointRef eye = core::Point3D::getLocal();
    PointRef axis = core::Point3D::getLocal();
    PointRef r = core::Point3D::getLocal();
    renderer->getCameraPosition(eye);
    renderer->getCameraOrientation(view);
    for (int32_t i = 0; i < spotCount; ++i) {
        const int32_t id = effectCell(spotTable, i, 0);
        if (id == SPOT_PLACEHOLDER_A || id == SPOT_PLACEHOLDER_B) {
            continue;
        }
        axis->set(effectCell(spotTable, i, 7), effectCell(spotTable, i, 8),
                  effectCell(spotTable, i, 9));
        r->set(eye);
        r->sub(effectCell(spotTable, i, 1), effectCell(spotTable, i, 2),
               effectCell(spotTable, i, 3));
        const int32_t along =
            static_cast<int32_t>(rawDot(axis->x, axis->y, axis->z, r->x, r->y, r->z) / FM::ONE);
        r->sub(static_cast<int32_t>(int64_t{axis->x} * along / FM::ONE),
               static_cast<int32_t>(int64_t{axis->y} * along / FM::ONE),
               static_cast<int32_t>(int64_t{axis->z} * along / FM::ONE));
        const bool shown = view->axisZ->dot(r) <= 0;
        if (shown) {
            r->unit();  // a camera on the axis leaves r zero: a flat beam
            turn->setRotationZ((i & 1) == 0 ? swing : -swing);
            turn->transform(axis);
            beam->axisZ->set(r);
            beam->axisY->set(axis);
            beam->axisX->cross(axis, r);
            renderer->setObjectTransform(spotScene, i, beam, nullptr);
        }
        renderer->setObjectVisibility(spotScene, i, shown);
    }
    core::Point3D::freeLocal(r);
    core::Point3D::freeLocal(axis);
    core::Point3D::freeLocal(eye);
    core::Matrix33::freeLocal(turn);
    core::Matrix33::freeLocal(beam);
    core::Matrix33::freeLocal(view);
}

// ---- lights

void Game3d::updateLighting() {
    const int32_t n = lightGradient != nullptr ? lightGradient->length / 2 : 0;
    const int32_t span = courseEndX - courseStartX;
    // A gradient needs a course of some length and a colour for each light.
    if (n > 0 && span != 0 && player != nullptr) {
        PointRef p = core::Point3D::getLocal();
        player->getRagdollPartPosition(GRADIENT_RIDER_PART, p);
        const int64_t along = int64_t{(p->x >> 5) - courseStartX} * n / span;
        const int32_t k = static_cast<int32_t>(along < 0 ? 0 : along >= n ? n - 1 : along);
        core::Point3D::freeLocal(p);
        setLightColor(0, (*lightGradient)[k]);
        setLightColor(1, (*lightGradient)[k + n]);
    }
    for (int32_t light = 0; light < 2; ++light) {
        if (courseLights[light] >= 0) {
            renderer->disableLight(courseLights[light]);
        }
        courseLights[light] = renderer->setLight(LIGHTS_TABLE, light);
    }
    if (isInteresting() && flashTable >= 0 && !player->isCrashed() && FM::getRandom(0, 10) < 2) {
        renderer->disableLight(courseLights[0]);
        courseLights[0] = renderer->setLight(LIGHTS_TABLE, LIGHT_FLASH_ROW);
    }
}

void Game3d::setLightColor(int32_t light, int32_t rgb) {
    Ints cells = Tables::getInts(LIGHTS_TABLE);
    const int32_t width = Tables::getWidth(LIGHTS_TABLE);
    const int32_t at = light * width + LIGHT_RED;
    if (cells == nullptr || light < 0 || width <= LIGHT_RED + 2 || at + 2 >= cells->length) {
        return;
    }
    (*cells)[at] = ((rgb >> 16) & 0xFF) * 8;
    (*cells)[at + 1] = ((rgb >> 8) & 0xFF) * 8;
    (*cells)[at + 2] = (rgb & 0xFF) * 8;
}

// ---- lens flares: bright while the camera looks at a flare that faces it

void Game3d::updateFlares() {
    if (flareTable < 0 || flareScene < 0) {
        return;
    }
    JavaPtr<core::Matrix33> view = core::Matrix33::getLocal();
    PointRef eye = core::Point3D::getLocal();
    renderer->getCameraPosition(eye);
    renderer->getCameraOrientation(view);
    const int32_t rows = Tables::getHeight(flareTable);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t a = flareBrightness(i, eye, view->axisZ);
        renderer->setObjectVisibility(flareScene, i, a > 0);
        if (a > 0) {
            renderer->setObjectColor(flareScene, i, a * 0x01010101);
        }
    }
    core::Point3D::freeLocal(eye);
    core::Matrix33::freeLocal(view);
}

int32_t Game3d::flareBrightness(int32_t row, const PointRef& eye, const PointRef& forward) {
    const int64_t vx = (effectCell(flareTable, row, 1) - eye->x) / 16;
    const int64_t vy = (effectCell(flareTable, row, 2) - eye->y) / 16;
    const int64_t vz = (effectCell(flareTable, row, 3) - eye->z) / 16;
    const int64_t near = rawDot(vx, vy, vz, vx, vy, vz) / 64;
    if (near < 1) {
        return 0;  // the camera is at the flare
    }
    const int64_t ahead = rawDot(forward->x, forward->y, forward->z, vx, vy, vz);
    if (ahead <= 0) {
        return 0;  // behind the camera
    }
    const int64_t facing = -rawDot(effectCell(flareTable, row, 10), effectCell(flareTable, row, 11),
                                   effectCell(flareTable, row, 12), vx, vy, vz);
    const int64_t k = (ahead / 64) * (facing / 64) / near;
    if (k <= 0) {
        return 0;
    }
    // k^3 overflows past 2^21: anything that large is at full brightness.
    const int64_t c = k >= (int64_t{1} << 21) ? 1024 : k * k * k / 4096 * 16;
    if (c <= 127) {
        return 0;
    }
    return FM::clamp(static_cast<int32_t>(c < 1024 ? c : 1024) / 4, 0, 255);
}

// ---- the blob shadow, cast along a 45-degree light

void Game3d::updateShadow() {
    if (player == nullptr || heightMap == nullptr || shadowScene < 0 || !player->isVisible()) {
        return;
    }
    PointRef c = core::Point3D::getLocal();
    PointRef scale = core::Point3D::getLocal(FM::ONE, FM::ONE, FM::ONE);
    player->getShadowCenterBike(c);
    const int32_t ground = heightMap->getAt(c->x);
    int32_t alpha = FM::ONE;
    int32_t steps = 0;
    while (steps < SHADOW_MAX_STEPS && ground < c->y) {
        c->add(SHADOW_STEP, -SHADOW_STEP, 0);
        scale->add(SHADOW_GROWTH, SHADOW_GROWTH, SHADOW_GROWTH);
        alpha -= SHADOW_GROWTH;
        ++steps;
    }
    const bool shown = ground >= c->y && steps < SHADOW_MAX_STEPS;
    renderer->setObjectVisibility(shadowScene, 0, shown);
    if (shown) {
        c->y = heightMap->getAt(c->x) - SHADOW_DEPTH;
        const int32_t slope = heightMap->getAt(c->x + 1024) - heightMap->getAt(c->x - 1024);
        PointRef tilt = core::Point3D::getLocal(2 * FM::ONE, slope, 0);
        tilt->unit();
        JavaPtr<core::Matrix33> rotation = core::Matrix33::getLocal();
        rotation->setRotationZ(tilt->x, tilt->y);
        c->x -= SHADOW_SHIFT_X;
        c->shiftR(5);
        renderer->setObjectTransform(shadowScene, 0, rotation, c);
        renderer->setObjectScale(shadowScene, 0, scale);
        renderer->setObjectColor(SHADOW_OBJECT, (alpha < 255 ? alpha : 255) << 24 | 0xFFFFFF);
        core::Matrix33::freeLocal(rotation);
        core::Point3D::freeLocal(tilt);
    }
    core::Point3D::freeLocal(scale);
    core::Point3D::freeLocal(c);
}

// ---- spectators' photo flashes and course triggers

void Game3d::updateFlashes() {
    if (flashTable < 0 || player == nullptr || particleSystem == nullptr) {
        return;
    }
    const int32_t chance = isInteresting() && !player->isCrashed() ? 4 : 1;
    PointRef centre = core::Point3D::getLocal();
    player->getCameraTarget(centre);
    const int32_t x = centre->x;
    core::Point3D::freeLocal(centre);
    const int32_t rows = Tables::getHeight(flashTable);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t rowX = effectCell(flashTable, i, 0);
        const int32_t gap = rowX > x ? rowX - x : x - rowX;
        if (gap >= FLASH_RANGE || FM::getRandom(0, gap / 234) >= chance) {
            continue;
        }
        const int32_t px = rowX + FM::getRandom(-2048, 2048);
        const int32_t r = FM::getRandom(-2048, 512);
        const int32_t rowZ = effectCell(flashTable, i, 2);
        particleSystem->addParticle(PARTICLE_PHOTO_FLASH, px, effectCell(flashTable, i, 1) + r,
                                    rowZ > 0 ? rowZ + r : rowZ - r);
    }
}

void Game3d::updateEffectTriggers() {
    if (particleSystem == nullptr || effectTriggers == nullptr || player == nullptr) {
        return;
    }
    PointRef centre = core::Point3D::getLocal();
    player->getCameraTarget(centre);
    const int32_t limit = centre->x + TRIGGER_RANGE;
    core::Point3D::freeLocal(centre);
    JArray<int32_t>& t = *effectTriggers;
    for (int32_t at = 0; at + TRIGGER_ROW <= t.length; at += TRIGGER_ROW) {
        if (t[at + 6] != 0 || t[at] + t[at + 3] >= limit) {
            continue;
        }
        const int32_t condition = t[at + 4];
        if (condition == 1 || evaluateCondition(condition)) {
            particleSystem->addParticle(t[at + 5], t[at], t[at + 1], t[at + 2]);
            t[at + 6] = 1;
        }
    }
}

// ---- bikes and their dust

void Game3d::prepareBikesForRendering() {
    for (int32_t slot = 0; slot < bikes->length; ++slot) {
        if (BikeRef bike = (*bikes)[slot]) {
            bike->prepareRendering(renderer);
        }
    }
    if (state == STATE_PAUSED || player == nullptr || !player->isVisible()) {
        return;
    }
    PointRef dust = core::Point3D::getLocal();
    PointRef v = core::Point3D::getLocal();
    if (particleSystem != nullptr && player->getDustTrailPosition(dust) && player->getVelocity(v)) {
        v->set(v->x / 32, v->y / 32, v->z / 32);
        const int32_t n = v->x < DUST_FAST ? 3 : 6;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = dust->x / 32 - v->x / n * i;
            const int32_t y = dust->y / 32 - v->y / n * i + FM::getRandom(-32, 16);
            const int32_t z = dust->z / 32 + FM::getRandom(-16, 32);
            particleSystem->addParticle(PARTICLE_WHEEL_DUST, x, y, z);
        }
    }
    core::Point3D::freeLocal(v);
    core::Point3D::freeLocal(dust);
    checkHints(player);
}

// ---- the rest

bool Game3d::isInteresting() {
    return player != nullptr && (player->bulletTime < Bike::BULLET_MAX || player->isCrashed());
}

void Game3d::discardTextureForObject(int32_t object) {
    if (object < 0) {
        return;
    }
    const int32_t mesh = Tables::getValue(OBJECT_TABLE, object, 4);
    const int32_t texture = Tables::getValue(MATERIAL_TABLE, mesh, 11);
    if (texture >= 0) {
        renderer->discardTexture(texture);
    }
}

// The terrain as the physics sees it, in world units: each fragment's
// profile as segments alternately green and red, and a 6000-high red marker
// standing on the ground at the course start and end.
void Game3d::debugDrawHeights() {
    if (heightMap == nullptr) {
        return;
    }
    PointRef from = core::Point3D::getLocal();
    PointRef to = core::Point3D::getLocal();
    int32_t segment = 0;
    for (int32_t f = 0; f < heightMap->getNumFragments(); ++f) {
        const int32_t x0 = heightMap->getPosX(f);
        const int32_t y0 = heightMap->getPosY(f);
        const int32_t length = heightMap->getDirectHeightLength(f);
        for (int32_t i = 0; i + 3 < length; i += 2, ++segment) {
            from->set((x0 + heightMap->getDirectHeight(f, i)) >> 5,
                      (y0 + heightMap->getDirectHeight(f, i + 1)) >> 5, 0);
            to->set((x0 + heightMap->getDirectHeight(f, i + 2)) >> 5,
                    (y0 + heightMap->getDirectHeight(f, i + 3)) >> 5, 0);
            renderer->drawLine(from, to,
                               (segment & 1) == 0 ? static_cast<int32_t>(0xFF00FF00)
                                                  : static_cast<int32_t>(0xFFFF0000));
        }
    }
    for (const int32_t x : {courseStartX, courseEndX}) {
        from->set(x, heightMap->getAt(x * 32) >> 5, 0);
        to->set(x, from->y + 6000, 0);
        renderer->drawLine(from, to, static_cast<int32_t>(0xFFFF0000));
    }
    core::Point3D::freeLocal(to);
    core::Point3D::freeLocal(from);
}

void Game3d::drawDebugBox(const JavaPtr<core::Rect>& box, int32_t argb) {
    if (box == nullptr || renderer == nullptr) {
        return;
    }
    const int32_t corners[5][2] = {{box->left, box->top},
                                   {box->right, box->top},
                                   {box->right, box->bottom},
                                   {box->left, box->bottom},
                                   {box->left, box->top}};
    PointRef from = core::Point3D::getLocal();
    PointRef to = core::Point3D::getLocal();
    for (int32_t edge = 0; edge < 4; ++edge) {
        from->set(corners[edge][0], corners[edge][1], 0);
        to->set(corners[edge + 1][0], corners[edge + 1][1], 0);
        renderer->drawLine(from, to, argb);
    }
    core::Point3D::freeLocal(to);
    core::Point3D::freeLocal(from);
}

}  // namespace game3d
