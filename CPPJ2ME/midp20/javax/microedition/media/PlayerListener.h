// javax::microedition::media::PlayerListener: told of a player's events, with
// the event names below (made by PlayerListener_staticInit, at the runtime's
// static set-up, or on first use). Events reach a listener with no monitor of
// the player held: on the thread that called the player, or, for "endOfMedia"
// and a loop's "started", on the runtime service thread (Manager::tick).
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "StaticHolder.h"
#include "java/lang/Smart.h"

namespace java::lang {
class Object;
class String;
}  // namespace java::lang

namespace javax::microedition::media {

class Player;

class PlayerListener : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.media.PlayerListener")
    virtual void playerUpdate(const JavaPtr<Player>& player,
                              const JavaPtr<java::lang::String>& event,
                              const JavaPtr<java::lang::Object>& eventData) = 0;
    ~PlayerListener() override = default;

    struct Statics {
        Statics();
        JavaPtr<java::lang::String> CLOSED;
        JavaPtr<java::lang::String> DEVICE_AVAILABLE;
        JavaPtr<java::lang::String> DEVICE_UNAVAILABLE;
        JavaPtr<java::lang::String> DURATION_UPDATED;
        JavaPtr<java::lang::String> END_OF_MEDIA;
        JavaPtr<java::lang::String> ERROR;
        JavaPtr<java::lang::String> STARTED;
        JavaPtr<java::lang::String> STOPPED;
        JavaPtr<java::lang::String> VOLUME_CHANGED;
    };
    static StaticHolder<Statics> statics;
    static void PlayerListener_staticInit();
    static const Statics& events() { return statics.create(); }
};

}  // namespace javax::microedition::media
