// game3d::Game3d as the listener of every Verlet system: it keeps the
// bikes' systems on the terrain (contact counters and the contact vector in
// the bike system's user data, friction, dust), spins the wheels for
// drawing (each on its hub, a rolling radius over its contact point) and
// handles a rider that came to rest. Runs inside Bike::tick on
// the game loop thread; allocates nothing per call. Positions are physics
// units (1024 = 1.0, render units << 5).
#include <algorithm>

#include "core/tables/Tables.h"
#include "game3d/Game3d.h"

namespace game3d {

namespace {

// Handles (definition rows) of a bike's systems.
constexpr int32_t SYSTEM_BIKE = Bike::HANDLE_BIKE;
constexpr int32_t SYSTEM_RIDER = Bike::HANDLE_RIDER;
constexpr int32_t SYSTEM_CRASH_COPY = Bike::HANDLE_CRASH_COPY;
// Stiffness of the terrain projection in the contact round and before it.
constexpr int32_t CONTACT_STIFFNESS = 850;
constexpr int32_t SETTLE_STIFFNESS = 1024;
// The share of a sunk part's way back that moves the whole bike (of 1024).
constexpr int32_t SETTLE_REAR = 800;
constexpr int32_t SETTLE_FRONT = 256;
constexpr int32_t SETTLE_PARTS[2] = {0, 3};
// Mesh rows of the wheels; one wheel turn per 32768 units travelled.
constexpr int32_t MESH_FRONT_WHEEL = 1;
constexpr int32_t MESH_REAR_WHEEL = 2;
constexpr int32_t WHEEL_SPIN_SHIFT = 5;
// The radius a wheel rolls on at that spin (32768 / 2 pi): a wheel's part is
// its contact point on the ground, and its mesh turns about its hub, drawn
// this high over the part along the bike's up axis.
constexpr int32_t WHEEL_HUB_HEIGHT = 5215;
// Friction of a flagged part (x from user data), of any other part.
constexpr int32_t GROUND_FRICTION_X = 1024;
constexpr int32_t GROUND_FRICTION_Y = 1024;
constexpr int32_t GROUND_FRICTION_Z = 10000;
// Friction of a part sunk below y = 0 when there is no height map (the
// selection screen's showcases): as much sideways as along.
constexpr int32_t FLAT_FRICTION_X = 1024;
constexpr int32_t FLAT_FRICTION_Z = 1024;
// The part scale of a level's track limits (height-map units to physics).
constexpr int64_t TRACK_UNIT = 32;

int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One more contact: from in the air (0 or below) to 1, else one more, never
// past the limit.
int32_t countContact(int32_t counter) {
    const int32_t grounded = std::max(counter, 0);
    return grounded < Game3d::CONTACT_LIMIT ? grounded + 1 : counter;
}

}  // namespace

Game3d::BikeRef Game3d::owningBike(const SystemRef& s) {
    Ints data = s->getUserData();
    if (data == nullptr || bikes == nullptr) {
        return nullptr;
    }
    const int32_t slot = (*data)[Bike::UD_PLAYER];
    return slot >= 0 && slot < bikes->length ? (*bikes)[slot] : nullptr;
}

// The limits are height-map units; times 32 they may leave 32 bits (the
// defaults do), so the bounds saturate instead of wrapping.
int64_t Game3d::trackMinPhysics() const {
    return clampToInt(static_cast<int64_t>(trackMinX) * TRACK_UNIT);
}

int64_t Game3d::trackMaxPhysics() const {
    return clampToInt(static_cast<int64_t>(trackMaxX) * TRACK_UNIT);
}

void Game3d::preSatisfy(const SystemRef& s) {
    BikeRef bike = owningBike(s);
    if (bike != nullptr) {
        Ints mask = bike->getHeightMapInfo(s->getHandle());
        if (mask != nullptr) {
            heightMapMask = mask;
        }
    }
    if (s->getIdx() != SYSTEM_BIKE || heightMap == nullptr) {
        return;
    }
    // A wheel that sank into the ground lifts the whole bike part of the way.
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t part = SETTLE_PARTS[k];
        s->getPhysicsPosition(part, contactWork);
        contactPos->set(contactWork->x, contactWork->y);
        s->getPrevPosition(part, contactWork);
        contactPrev->set(contactWork->x, contactWork->y);
        if (heightMap->project(contactPos, contactPrev, contactVector, SETTLE_STIFFNESS,
                               heightMapMask) >= 0) {
            continue;
        }
        s->getPhysicsPosition(part, contactWork);
        const int64_t share = k == 0 ? SETTLE_REAR : SETTLE_FRONT;
        const int32_t dx = static_cast<int32_t>(
            ((static_cast<int64_t>(contactPos->x) - contactWork->x) * share) >> 10);
        const int32_t dy = static_cast<int32_t>(
            ((static_cast<int64_t>(contactPos->y) - contactWork->y) * share) >> 10);
        contactWork->set(dx, dy, 0);
        s->alterPosition(contactWork);
    }
}

void Game3d::onSatisfy(const SystemRef& s, const Ints& parts, const Ints& partFlags) {
    const int32_t count = s->getNumParts();
    int32_t* p = parts->data;
    if (heightMap == nullptr) {
        // No terrain: the ground is y = 0 and a sunk part comes half-way up.
        for (int32_t i = 0; i < count; ++i) {
            int32_t& y = p[i * verletphysics3d::VerletSystem3d::PART_STRIDE + 1];
            if (y < 0) {
                y -= y / 2;
                contactWork->set(FLAT_FRICTION_X, 0, FLAT_FRICTION_Z);
                s->applyFriction(i, contactWork);
            }
        }
        return;
    }
    Ints data = s->getUserData();
    const int64_t minX = trackMinPhysics();
    const int64_t maxX = trackMaxPhysics();
    for (int32_t i = 0; i < count; ++i) {
        int32_t* part = p + i * verletphysics3d::VerletSystem3d::PART_STRIDE;
        part[0] = static_cast<int32_t>(std::clamp<int64_t>(part[0], minX, maxX));
        const int32_t flags = (*partFlags)[i];
        if ((flags & PART_COLLIDES) == 0) {
            continue;
        }
        contactPos->set(part[0], part[1]);
        contactPrev->set(part[3], part[4]);
        const int32_t r = heightMap->project(contactPos, contactPrev, contactVector,
                                             CONTACT_STIFFNESS, heightMapMask);
        const bool rear = (flags & PART_REAR) != 0;
        const bool front = (flags & PART_FRONT) != 0;
        if (r >= 0) {
            // In the air: the counter runs down without a floor, telling how
            // long the part has been off the ground.
            if (data != nullptr && rear) {
                --(*data)[Bike::UD_REAR_CONTACT];
            } else if (data != nullptr && front) {
                --(*data)[Bike::UD_FRONT_CONTACT];
            }
            continue;
        }
        part[0] = contactPos->x;
        part[1] = contactPos->y;
        if (data != nullptr && rear) {
            (*data)[Bike::UD_TANGENT_X] = contactVector->x;
            (*data)[Bike::UD_TANGENT_Y] = contactVector->y;
            (*data)[Bike::UD_REAR_CONTACT] = countContact((*data)[Bike::UD_REAR_CONTACT]);
        }
        if (data != nullptr && front) {
            (*data)[Bike::UD_FRONT_CONTACT] = countContact((*data)[Bike::UD_FRONT_CONTACT]);
        }
        if (!rear && !front && r < DUST_DEPTH && s->isVisible() && particleSystem != nullptr) {
            particleSystem->addParticle(PARTICLE_DUST, contactPos->x / 32, contactPos->y / 32, 0);
        }
        if ((rear || front) && data != nullptr) {
            contactWork->set((*data)[Bike::UD_FRICTION], 0, 0);
        } else {
            contactWork->set(GROUND_FRICTION_X, GROUND_FRICTION_Y, GROUND_FRICTION_Z);
        }
        s->applyFriction(i, contactWork);
    }
}

bool Game3d::preDraw(const SystemRef& s, int32_t meshRow, const PointRef& position,
                     const JavaPtr<core::Matrix33>& orientation) {
    const bool bikeBody = s->getIdx() == SYSTEM_BIKE || s->getIdx() == SYSTEM_CRASH_COPY;
    const bool wheel = meshRow == MESH_FRONT_WHEEL || meshRow == MESH_REAR_WHEEL;
    if (bikeBody && wheel && position != nullptr && orientation != nullptr) {
        position->addScaled(orientation->axisY, WHEEL_HUB_HEIGHT);
    }
    if (position == nullptr) {
        return false;
    }
    if (s->getIdx() == SYSTEM_BIKE && wheel && orientation != nullptr) {
        spin->setRotationZ(-position->x >> WHEEL_SPIN_SHIFT);
        orientation->prepend(spin);
    }
    // Every system of a bike (bike, rider, crash copy) carries its side
    // offset, so a ghost and the player are each drawn whole in their lane.
    if (Ints data = s->getUserData()) {
        position->z += (*data)[Bike::UD_OFFSET_Z];
    }
    return false;
}

void Game3d::onDeactivate(const SystemRef& s) {
    BikeRef bike = owningBike(s);
    if (bike == nullptr) {
        return;
    }
    if (s->getIdx() == SYSTEM_RIDER) {
        if (!crashFinishesMission()) {
            bike->respawnAt(bike->getCrashPosition(), heightMap);
        } else if (bike == player && isInterActive()) {
            finishedByCrash = true;
            setGameFinished(0);
        } else {
            // A ghost, a watched ride or the menu demo only stops; judging
            // is for the player's own ride.
            bike->setFinished();
        }
        prepareCamera(true);
        if (mission >= 0) {
            bike->handlePhysicsInputDigital(Bike::KEY_RESPAWNED);
        }
    } else if (s->getIdx() == SYSTEM_BIKE && isInterActive() && bike == player) {
        handleFinishAnimations(bike, missionSuccess);
    }
}

bool Game3d::crashFinishesMission() {
    if (mission == 0) {
        return true;
    }
    const int32_t goal = core::tables::Tables::getValue(MISSION_TABLE, mission, MISSION_GOAL);
    return mission > 0 && (goal == 3 || goal == 4);
}

}  // namespace game3d
