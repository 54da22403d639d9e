// sound::IQZSound: the game's sound object as the canvas sees it. Every call
// comes from the loop thread; no result is used.
#pragma once

#include <cstdint>

#include "java/lang/Smart.h"

namespace sound {

class IQZSound : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("sound.IQZSound")

    virtual void initialize(int32_t table) = 0;
    virtual void shutDown() = 0;
    virtual void play(int32_t id) = 0;
    virtual void forcePlay(int32_t id) = 0;
    virtual void mute(int32_t id, bool on) = 0;
    virtual void stop() = 0;
    virtual void stop(int32_t id) = 0;
    virtual void pause() = 0;
    virtual void pause(int32_t id) = 0;
    virtual void setMute(bool on) = 0;
    virtual void playSolo(int32_t id) = 0;
    virtual void externalPause() = 0;
    virtual void tick() = 0;
};

}  // namespace sound
