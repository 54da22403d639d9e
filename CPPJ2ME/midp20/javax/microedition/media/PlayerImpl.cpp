/*
 * Runs a clip as a state machine on top of an AbstractPlatformPlayer. The field state is what
 * callers see, while status records how playback itself stands and decides between resuming and
 * playing afresh. Calls that use them go through serialised(), which holds the player's monitor,
 * runs a body that may queue events, and delivers those events after the monitor is released.
 * Manager's service thread calls tick() to notice the end of a pass and canBeDeleted() to free the
 * platform player some time after close().
 */
#include "javax/microedition/media/PlayerImpl.h"

#include <algorithm>
#include <type_traits>

#include "LockObject.h"
#include "java/io/InputStream.h"
#include "java/lang/Exception.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/IllegalStateException.h"
#include "java/lang/Long.h"
#include "java/lang/String.h"
#include "javax/microedition/media/AbstractPlatformPlayer.h"
#include "javax/microedition/media/Manager.h"
#include "javax/microedition/media/MediaException.h"
#include "javax/microedition/media/PlayerListener.h"
#include "javax/microedition/media/control/ToneControlImpl.h"
#include "javax/microedition/media/control/VolumeControlImpl.h"

namespace javax::microedition::media {

using java::lang::Long;
using java::lang::String;

namespace {

// While no maker is installed, new players get no platform player: start() then throws
// MediaException and getVolume() returns -1.
std::atomic<PlayerImpl::PlatformPlayerMaker> installedPlatformPlayerMaker{nullptr};

JavaPtr<java::lang::Object> boxed(int64_t value) {
    return jnew<Long>(value);
}

// Controls can be asked for by full class name or by short name. A null name matches neither, so
// getControl(null) ends in a null result.
bool isNamed(const JavaPtr<String>& name, const char* full, const char* shortName) {
    return name != nullptr && (name->equals(JavaPtr<String>(new String(full))) ||
                               name->equals(JavaPtr<String>(new String(shortName))));
}

}  // namespace

// The result is a void pointer, so each cast must first move to the right base part of the object.
// Returning plain this for Player or Controllable could hand out the address of a different part.
void* PlayerImpl::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == Player::getClassTypeID()) {
        return static_cast<Player*>(this);
    }
    if (id == Controllable::getClassTypeID()) {
        return static_cast<Controllable*>(this);
    }
    return Object::castAsTypeID(id);
}

// Controls are counted objects that a caller may still hold after the player has gone, so they are
// told before the player disappears.
PlayerImpl::~PlayerImpl() {
    if (volumeControl != nullptr) {
        volumeControl->notifyParentClosed();
    }
    if (toneControl != nullptr) {
        toneControl->notifyParentClosed();
    }
    delete platformPlayer;
}

// The clip is sized by one available() call and filled by one read, so bytes that arrive later are
// not part of it. If 5000 bytes are announced and 3000 read, held is 3000; an end-of-stream result
// of -1 is clamped to 0.
PlayerImpl* PlayerImpl::VELMinvokeconstructor(const JavaPtr<java::io::InputStream>& stream) {
    Object::VELMinvokeconstructor();
    int32_t n = stream->available();
    data = JavaPtr<JArray<signed char>>(new JArray<signed char>(n > 0 ? n : 0));
    int32_t held = 0;
    if (data->length > 0) {
        // The platform player gets what was read, never more than the array
        // holds (a failed allocation leaves it empty; a read may fall short).
        held = std::clamp(stream->read(data), 0, data->length);
    }
    init(held);
    return this;
}

void PlayerImpl::init(int32_t heldBytes) {
    state = UNREALIZED;
    status = STATUS_IDLE;
    closing = false;
    listeners = JavaPtr<JArray<JavaPtr<PlayerListener>>>(new JArray<JavaPtr<PlayerListener>>(0));
    toneControl = nullptr;
    volumeControl = nullptr;
    PlatformPlayerMaker maker = installedPlatformPlayerMaker.load(std::memory_order_acquire);
    platformPlayer = maker != nullptr ? maker() : nullptr;
    if (platformPlayer != nullptr) {
        // The platform player receives a raw pointer into data. Later code therefore deletes the
        // platform player before it lets go of the array.
        platformPlayer->setSoundData(heldBytes > 0 ? data->data : nullptr, heldBytes);
    }
}

void PlayerImpl::setPlatformPlayerMaker(PlatformPlayerMaker maker) {
    installedPlatformPlayerMaker.store(maker, std::memory_order_release);
}

// Runs call under the player's monitor, then hands out the events it queued
// (also when it threw). On the way out of the monitor it notes whether the
// tick has work with this player.
template <class Call>
auto PlayerImpl::serialised(Call&& call) {
    // The note is declared after the monitor guard and so is destroyed before it. The flag is thus
    // computed from state and status while no other call can change them, also when the body
    // throws.
    struct NoteServiceWork {
        PlayerImpl& player;
        ~NoteServiceWork() {
            bool work = player.status == STATUS_PLAYING || player.status == STATUS_PAUSED ||
                        player.state == CLOSED;
            player.serviceWork_.store(work, std::memory_order_release);
        }
    };
    using Result = std::invoke_result_t<Call>;
    try {
        if constexpr (std::is_void_v<Result>) {
            {
                JavaPtr<LockObject> sync(startSync());
                NoteServiceWork note{*this};
                call();
            }
            deliverEvents();
        } else {
            Result result;
            {
                JavaPtr<LockObject> sync(startSync());
                NoteServiceWork note{*this};
                result = call();
            }
            deliverEvents();
            return result;
        }
    } catch (...) {
        // Delivery happens inside the try, so an exception from a listener arrives here as well.
        // The events still queued are then handed out before that exception is passed on.
        deliverEvents();
        throw;
    }
}

// Under the monitor: the event goes to the listeners registered now.
void PlayerImpl::queueEvent(const JavaPtr<String>& name,
                            const JavaPtr<java::lang::Object>& eventData) {
    // The listeners are copied into the event. A listener removed after this point still gets it,
    // and close() can empty the table right after queueing its own event.
    PendingEvent event{name, eventData, {}};
    for (int32_t i = 0; i < listeners->length; ++i) {
        if ((*listeners)[i] != nullptr) {
            event.to.push_back((*listeners)[i]);
        }
    }
    events_.push_back(std::move(event));
    queuedEvents_.fetch_add(1, std::memory_order_release);
}

// One thread at a time hands out the queued events, in order, holding no
// monitor; a thread that finds another delivering leaves its events to it
// (also a listener calling the player back, whose events follow the current).
void PlayerImpl::deliverEvents() {
    // The counter follows the size of events_ and lets calls that queued nothing, such as the
    // getters, leave without entering the monitor a second time.
    if (queuedEvents_.load(std::memory_order_acquire) == 0) {
        return;  // an event queued meanwhile is handed out by its own thread
    }
    // This reference keeps the player alive through the loop, even if a listener gives up the last
    // other one.
    JavaPtr<Player> self(static_cast<Player*>(this));
    {
        JavaPtr<LockObject> sync(startSync());
        if (delivering_ || events_.empty()) {
            return;
        }
        delivering_ = true;
    }
    for (;;) {
        PendingEvent event;
        {
            JavaPtr<LockObject> sync(startSync());
            // The empty check and the clearing of delivering_ share one hold of the monitor. If
            // they were apart, another thread could queue an event in between, see delivery under
            // way and leave, and the event would stay behind.
            if (events_.empty()) {
                delivering_ = false;
                return;
            }
            event = std::move(events_.front());
            events_.pop_front();
            queuedEvents_.fetch_sub(1, std::memory_order_release);
        }
        try {
            for (const JavaPtr<PlayerListener>& listener : event.to) {
                listener->playerUpdate(self, event.name, event.data);
            }
        } catch (...) {
            // The other listeners of this event are skipped. The flag has to be cleared, or every
            // later delivery would return early and no event would go out again.
            JavaPtr<LockObject> sync(startSync());
            delivering_ = false;
            throw;
        }
    }
}

void PlayerImpl::requireState(bool allowed) {
    if (!allowed) {
        throw java::lang::IllegalStateException();
    }
}

void PlayerImpl::realizeLocked() {
    requireState(state != CLOSED);
    if (state == UNREALIZED) {
        state = REALIZED;
    }
}

// Prefetching only moves the state on; no clip data is loaded here, since the constructor has
// already read it.
void PlayerImpl::prefetchLocked() {
    requireState(state != CLOSED);
    if (state == UNREALIZED) {
        realizeLocked();
    }
    if (state == REALIZED) {
        state = PREFETCHED;
    }
}

// With again set, a player already in STARTED is played once more, which is how tick() begins the
// next pass of a loop. An ordinary start() on a started player does nothing.
void PlayerImpl::startLocked(bool again) {
    requireState(state != CLOSED);
    if (state == STARTED && !again) {
        return;
    }
    if (state == UNREALIZED || state == REALIZED) {
        prefetchLocked();
    }
    playLocked();
}

// A paused clip is resumed and its STARTED event carries the current position; in other cases the
// clip is played with position 0. On failure state is left alone, so a first start that fails
// leaves the player PREFETCHED, and STATUS_FAILED makes the next attempt play afresh instead of
// resuming.
void PlayerImpl::playLocked() {
    bool played = false;
    int64_t position = 0;
    if (platformPlayer != nullptr) {
        if (status == STATUS_PAUSED) {
            played = platformPlayer->resumePlayback();
            position = platformPlayer->getPlaybackPos();
        } else {
            played = platformPlayer->playSoundData();
        }
    }
    if (!played) {
        status = STATUS_FAILED;
        throw MediaException();
    }
    state = STARTED;
    queueEvent(PlayerListener::events().STARTED, boxed(position));
    status = STATUS_PLAYING;
}

// Stopping a player that is not started does nothing and queues no event. Afterwards state is
// PREFETCHED but status is STATUS_PAUSED, and it is the latter that makes the next start resume.
void PlayerImpl::stopLocked() {
    if (Manager::soundSystemTerminating()) {
        return;
    }
    requireState(state != CLOSED);
    if (state != STARTED) {
        return;
    }
    if (platformPlayer == nullptr || !platformPlayer->pausePlayback()) {
        status = STATUS_FAILED;
        throw MediaException();
    }
    state = PREFETCHED;
    // The time is read after the pause has succeeded, so the event reports where playback came to
    // rest.
    queueEvent(PlayerListener::events().STOPPED, boxed(getMediaTimeLocked()));
    status = STATUS_PAUSED;
}

// The answer is -1 without a platform player, 0 when no playback task is pending, and the
// platform's position otherwise. The caller must hold the monitor.
int64_t PlayerImpl::getMediaTimeLocked() {
    if (platformPlayer == nullptr) {
        return -1;
    }
    if (!platformPlayer->hasIncompletePlaybackTask()) {
        return 0;
    }
    return platformPlayer->getPlaybackPos();
}

void PlayerImpl::realize() {
    serialised([&] { realizeLocked(); });
}

void PlayerImpl::prefetch() {
    serialised([&] { prefetchLocked(); });
}

void PlayerImpl::start() {
    start(false);
}

void PlayerImpl::start(bool again) {
    serialised([&] { startLocked(again); });
}

void PlayerImpl::stop() {
    serialised([&] { stopLocked(); });
}

void PlayerImpl::deallocate() {
    serialised([&] {
        requireState(state != CLOSED);
        if (state == STARTED) {
            // If the pause fails, the exception leaves from here and the state stays STARTED. If
            // it works, status remains STATUS_PAUSED, so a later start() resumes at the stopped
            // position even though the state has gone back to REALIZED.
            stopLocked();
            state = REALIZED;
        } else if (state == PREFETCHED) {
            state = REALIZED;
        }
    });
}

// A second close() returns at once and queues no second event. The platform player is told to
// finish but is not deleted here; the CLOSED state marks the player as service work, so that
// Manager's tick can ask canBeDeleted() until it agrees.
void PlayerImpl::close() {
    serialised([&] {
        if (state == CLOSED) {
            return;
        }
        closing = true;
        state = CLOSED;
        // The event must be queued before the listener table is replaced, because queueEvent()
        // takes its receivers from that table.
        queueEvent(PlayerListener::events().CLOSED, nullptr);
        listeners =
            JavaPtr<JArray<JavaPtr<PlayerListener>>>(new JArray<JavaPtr<PlayerListener>>(0));
        if (toneControl != nullptr) {
            toneControl->notifyParentClosed();
            toneControl = nullptr;
        }
        if (volumeControl != nullptr) {
            volumeControl->notifyParentClosed();
            volumeControl = nullptr;
        }
        if (platformPlayer != nullptr) {
            platformPlayer->destroy();
        }
    });
}

void PlayerImpl::setLoopCount(int32_t count) {
    serialised([&] {
        requireState(state != CLOSED && state != STARTED);
        if (count == 0) {
            throw java::lang::IllegalArgumentException();
        }
        loopCount = count;
    });
}

int64_t PlayerImpl::setMediaTime(int64_t now) {
    return serialised([&]() -> int64_t {
        // The state is checked before the platform player, so a closed player whose platform
        // player is already deleted still reports IllegalStateException and not MediaException.
        requireState(state != CLOSED && state != UNREALIZED);
        int64_t target = now < 0 ? 0 : now;
        if (platformPlayer == nullptr) {
            throw MediaException();
        }
        int64_t reached = platformPlayer->seekToTime(target);
        if (reached == -1) {
            throw MediaException();
        }
        // The rewind stopped the queue: a started player plays on from there.
        if (target == 0 && state == STARTED && status == STATUS_PLAYING &&
            !platformPlayer->playSoundData()) {
            status = STATUS_FAILED;
            throw MediaException();
        }
        return reached;
    });
}

// Each control is made on the first request and kept, so later requests return the same object
// until close() drops it. An unknown name gives null, not an exception.
JavaPtr<Control> PlayerImpl::getControl(const JavaPtr<String>& name) {
    return serialised([&]() -> JavaPtr<Control> {
        requireState(state != CLOSED && state != UNREALIZED);
        if (isNamed(name, "javax.microedition.media.control.VolumeControl", "VolumeControl")) {
            if (volumeControl == nullptr) {
                volumeControl = jnew<control::VolumeControlImpl>(this);
            }
            return volumeControl;
        }
        if (isNamed(name, "javax.microedition.media.control.ToneControl", "ToneControl")) {
            if (toneControl == nullptr) {
                toneControl = jnew<control::ToneControlImpl>(this);
            }
            return toneControl;
        }
        return nullptr;
    });
}

JavaPtr<JArray<JavaPtr<Control>>> PlayerImpl::getControls() {
    return serialised([&]() -> JavaPtr<JArray<JavaPtr<Control>>> {
        requireState(state != CLOSED && state != UNREALIZED);
        return nullptr;
    });
}

JavaPtr<String> PlayerImpl::getContentType() {
    return JavaPtr<String>(new String(""));
}

int64_t PlayerImpl::getDuration() {
    return serialised([&]() -> int64_t {
        requireState(state != CLOSED);
        return -1;
    });
}

int64_t PlayerImpl::getMediaTime() {
    return serialised([&]() -> int64_t {
        requireState(state != CLOSED);
        return getMediaTimeLocked();
    });
}

int32_t PlayerImpl::getState() {
    return serialised([&]() -> int32_t { return state; });
}

void PlayerImpl::addPlayerListener(const JavaPtr<PlayerListener>& listener) {
    serialised([&] {
        requireState(state != CLOSED && state != STARTED);
        if (listener == nullptr) {
            return;
        }
        // The whole table is searched before anything is stored, because the listener may already
        // sit behind a free slot. With A, null, B, null, adding B changes nothing and adding C
        // fills index 3, the last free slot. The order of listeners is therefore not the order in
        // which they were added.
        int32_t emptySlot = -1;
        for (int32_t i = 0; i < listeners->length; ++i) {
            if ((*listeners)[i] == listener) {
                return;
            }
            if ((*listeners)[i] == nullptr) {
                emptySlot = i;
            }
        }
        if (emptySlot < 0) {
            emptySlot = listeners->length;
            listeners->resize(emptySlot + 1);
        }
        (*listeners)[emptySlot] = listener;
    });
}

// The slot is emptied but the table does not shrink; queueEvent() skips such holes and
// addPlayerListener() reuses them. No state is required, so removal also works on a started or
// closed player.
void PlayerImpl::removePlayerListener(const JavaPtr<PlayerListener>& listener) {
    serialised([&] {
        for (int32_t i = 0; i < listeners->length; ++i) {
            if ((*listeners)[i] == listener) {
                (*listeners)[i] = nullptr;
                return;
            }
        }
    });
}

bool PlayerImpl::setVolume(int32_t level) {
    return serialised([&]() -> bool {
        if (platformPlayer == nullptr || !platformPlayer->setVolume(level)) {
            return false;
        }
        // The event carries the volume control, which is null as long as nobody has asked for one
        // through getControl().
        queueEvent(PlayerListener::events().VOLUME_CHANGED, volumeControl);
        return true;
    });
}

int32_t PlayerImpl::getVolume() {
    return serialised(
        [&]() -> int32_t { return platformPlayer != nullptr ? platformPlayer->getVolume() : -1; });
}

// This does more than answer: when a closed player's platform side agrees, it frees that side and
// the clip data. The platform player goes first because it was given a pointer into the data. Once
// it is gone, further calls return true straight away.
bool PlayerImpl::canBeDeleted() {
    return serialised([&]() -> bool {
        if (platformPlayer == nullptr) {
            return true;
        }
        if (state == CLOSED && platformPlayer->canBeDeleted()) {
            delete platformPlayer;
            platformPlayer = nullptr;
            data = nullptr;
            return true;
        }
        return false;
    });
}

// The end of a pass: "endOfMedia", then the next pass of a loop, in one hold
// of the monitor, so no other call sees a looping player between two passes.
// The state is settled before the event, so a listener's close() or start()
// stands.
void PlayerImpl::tick() {
    serialised([&] {
        if (platformPlayer == nullptr || closing ||
            (status != STATUS_PLAYING && status != STATUS_PAUSED)) {
            return;
        }
        if (platformPlayer->hasIncompletePlaybackTask()) {
            return;
        }
        int32_t was = status;
        // Leaving STATUS_PAUSED or STATUS_PLAYING keeps the next tick from reporting the same end
        // again, and a restart then plays the clip from its beginning.
        status = STATUS_IDLE;
        // A loop count of 3 goes to 2 after the first pass and to 1 after the second; the third
        // pass ends with 1, so nothing restarts and the clip has played three times. A count of -1
        // is never lowered. A clip that ends while paused does not loop.
        bool again = was == STATUS_PLAYING && (loopCount >= 2 || loopCount == -1);
        if (!again) {
            state = PREFETCHED;
        } else if (loopCount != -1) {
            --loopCount;
        }
        queueEvent(PlayerListener::events().END_OF_MEDIA, boxed(getMediaTimeLocked()));
        if (!again) {
            return;
        }
        try {
            // The state is still STARTED here, so without the true argument the call would return
            // without playing. Listeners get the end of one pass followed by the start of the
            // next.
            startLocked(true);
        } catch (java::lang::Exception&) {
            // A pass that cannot start again ends the loop: the player stays
            // startable instead of sticking in STARTED.
            state = PREFETCHED;
        }
    });
}

// Neither state nor status changes here and no event is queued, so to callers a started player
// still appears started after the interruption.
void PlayerImpl::pauseForInterruption() {
    serialised([&] {
        if (platformPlayer != nullptr) {
            platformPlayer->interrupt();
        }
    });
}

}  // namespace javax::microedition::media
