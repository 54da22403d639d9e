/*
 * Keeps the render-to-physics scale of 32 in a static holder that both functions reach through
 * create().
 */
#include "game/IHeightMap.h"

#include "StaticHolder.h"

namespace game {

namespace {
struct Statics {
    int32_t SCALE = 32;
};
StaticHolder<Statics> statics;
}  // namespace

void IHeightMap::IHeightMap_globalStaticCreate() {
    statics.create().SCALE = 32;
}

int32_t IHeightMap::SCALE() {
    return statics.create().SCALE;
}

}  // namespace game
