/*
 * Creates players, holds them in a shared slot table and drives them from outside. The table is
 * touched only under the lock in ManagerStatics, while work on players runs on a snapshot whose
 * references keep them alive. That split matters because players take their own monitor and call
 * listeners, which may come back into Manager.
 */
#include "javax/microedition/media/Manager.h"

#include <mutex>
#include <utility>
#include <vector>

#include "java/io/InputStream.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/String.h"
#include "javax/microedition/media/PlayerImpl.h"

namespace javax::microedition::media {

JavaPtr<java::lang::String> Manager::TONE_DEVICE_LOCATOR;

namespace {

using SlotTable = JArray<JavaPtr<PlayerImpl>>;

struct ManagerStatics {
    std::mutex lock;
    JavaPtr<SlotTable> players;
    bool terminating = false;
};

// Never destroyed: the service thread may tick while the process exits.
ManagerStatics& statics() {
    static ManagerStatics* s = new ManagerStatics();
    return *s;
}

// The caller must hold the lock, which is not taken again here. With slots 3 and 7 free the result
// is 3; with all 100 taken the table grows to 101 and the result is 100.
int32_t findUnusedSlotLocked(ManagerStatics& s) {
    if (s.players == nullptr) {
        s.players = JavaPtr<SlotTable>(new SlotTable(Manager::FIRST_SLOTS));
        return 0;
    }
    for (int32_t i = 0; i < s.players->length; ++i) {
        if ((*s.players)[i] == nullptr) {
            return i;
        }
    }
    int32_t last = s.players->length;
    s.players->resize(last + 1);
    return last;
}

// The live players with their slots, counted, taken under the lock.
using Snapshot = std::vector<std::pair<int32_t, JavaPtr<PlayerImpl>>>;

void takeSnapshot(Snapshot& into) {
    ManagerStatics& s = statics();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.players == nullptr) {
        return;
    }
    for (int32_t i = 0; i < s.players->length; ++i) {
        if ((*s.players)[i] != nullptr) {
            into.emplace_back(i, (*s.players)[i]);
        }
    }
}

// Drops the snapshot's counts however the walk ends.
struct SnapshotScope {
    Snapshot& snapshot;
    ~SnapshotScope() { snapshot.clear(); }
};

}  // namespace

JavaPtr<Player> Manager::createPlayer(const JavaPtr<java::io::InputStream>& stream,
                                      const JavaPtr<java::lang::String>&) {
    if (stream == nullptr) {
        throw java::lang::IllegalArgumentException();
    }
    // The player is built before the lock is taken, so reading a slow stream does not block the
    // table and a stream that throws takes no slot.
    JavaPtr<PlayerImpl> player = jnew<PlayerImpl>(stream);
    ManagerStatics& s = statics();
    std::lock_guard<std::mutex> guard(s.lock);
    int32_t slot = findUnusedSlotLocked(s);  // may make or grow the table
    (*s.players)[slot] = player;
    return player;
}

int32_t Manager::findUnusedSlot() {
    ManagerStatics& s = statics();
    std::lock_guard<std::mutex> guard(s.lock);
    return findUnusedSlotLocked(s);
}

void Manager::tick() {
    // One snapshot per thread, reused: the tick runs every service pass.
    thread_local Snapshot snapshot;
    SnapshotScope scope{snapshot};
    takeSnapshot(snapshot);
    ManagerStatics& s = statics();
    for (auto& [slot, player] : snapshot) {
        if (!player->needsService()) {
            continue;  // idle and open: neither ending nor deletable
        }
        if (player->canBeDeleted()) {
            std::lock_guard<std::mutex> guard(s.lock);
            // The slot is compared again because the table may have been dropped or changed since
            // the snapshot. The snapshot still counts the player, so clearing the slot does not
            // run its destructor under the lock.
            if (s.players != nullptr && slot < s.players->length && (*s.players)[slot] == player) {
                (*s.players)[slot] = nullptr;
            }
        } else {
            player->tick();
        }
    }
}

void Manager::pauseAllSounds() {
    Snapshot snapshot;
    takeSnapshot(snapshot);
    for (auto& entry : snapshot) {
        entry.second->pauseForInterruption();
    }
}

bool Manager::soundSystemTerminating() {
    ManagerStatics& s = statics();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.terminating;
}

JavaPtr<JArray<JavaPtr<PlayerImpl>>> Manager::players() {
    ManagerStatics& s = statics();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.players;
}

void Manager::reset() {
    Snapshot snapshot;
    takeSnapshot(snapshot);
    {
        ManagerStatics& s = statics();
        std::lock_guard<std::mutex> guard(s.lock);
        // The table is detached before any player is closed, so a listener that creates a player
        // during close() gets a new table.
        s.players = nullptr;
    }
    for (auto& entry : snapshot) {
        entry.second->close();
    }
}

}  // namespace javax::microedition::media
