/*
 * Creates the event-name strings in one shared holder, which the static set-up call and the
 * events() accessor both reach through create().
 */
#include "javax/microedition/media/PlayerListener.h"

#include "java/lang/String.h"

namespace javax::microedition::media {

using java::lang::String;

StaticHolder<PlayerListener::Statics> PlayerListener::statics;

PlayerListener::Statics::Statics()
    : CLOSED(new String("closed")),
      DEVICE_AVAILABLE(new String("deviceAvailable")),
      DEVICE_UNAVAILABLE(new String("deviceUnavailable")),
      DURATION_UPDATED(new String("durationUpdated")),
      END_OF_MEDIA(new String("endOfMedia")),
      ERROR(new String("error")),
      STARTED(new String("started")),
      STOPPED(new String("stopped")),
      VOLUME_CHANGED(new String("volumeChanged")) {}

void PlayerListener::PlayerListener_staticInit() {
    // The returned reference is dropped; only the creation matters here, ahead of the first
    // events() call.
    statics.create();
}

}  // namespace javax::microedition::media
