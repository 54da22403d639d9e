// The game object's saves: the store names, progress (store 1: unlock masks,
// statistics, achievements), highscores (store 2: 7 ints a mission and the
// best ride of each), the check of the options' bike and character, and the
// build fingerprints that tie a stored best ride (record slot 0) and the
// interrupted ride (slot 6) to the build that recorded them.
//
// Saves are outside data. Loaders never throw: they read through a bounded
// reader, keep everything read before a fault, take the defaults for the
// rest and log the store, the offset and why. A record that did not parse is
// copied to a store named "<store>_bad" before the first save replaces it;
// nothing is saved before its own load has run. Game loop thread only.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game3d/Bike.h"
#include "game3d/BuildFingerprint.h"
#include "game3d/Game3d.h"
#include "game3d/RecordingCheck.h"
#include "java/io/File.h"
#include "java/io/FileInputStream.h"
#include "javax/microedition/rms/RecordStore.h"
#include "platform/Log.h"

namespace game3d {

namespace {

constexpr int32_t RIDE_ENTRY_MARKER = 0x4E4F5553;  // "NOUS"
constexpr int32_t SAVED_MISSION_COUNT_FIELD = 7;

std::string savedStoreName(int32_t store) {
    JavaPtr<core::RM::Names> names = core::RM::getStoreNames();
    if (names == nullptr || store < 0 || store >= names->length || (*names)[store] == nullptr ||
        (*names)[store]->val() == nullptr) {
        return "store " + std::to_string(store);
    }
    return (*names)[store]->val();
}

// Reads big-endian fields from a saved record without ever reading past it.
// The first fault is logged with the store, the offset and the field, and
// every later read fails.
class SavedRecordReader {
  public:
    SavedRecordReader(const Game3d::Bytes& record, std::string store)
        : bytes(record), storeName(std::move(store)) {}

    bool readInt(int32_t& value, const char* field) {
        if (!need(4, field)) {
            return false;
        }
        value = core::RM::getIntFromBytes(bytes, offset);
        offset += 4;
        return true;
    }
    bool readUnsignedShort(int32_t& value, const char* field) {
        if (!need(2, field)) {
            return false;
        }
        value = ((bytes->data[offset] & 0xff) << 8) | (bytes->data[offset + 1] & 0xff);
        offset += 2;
        return true;
    }
    bool readByte(int32_t& value, const char* field) {
        if (!need(1, field)) {
            return false;
        }
        value = bytes->data[offset++];
        return true;
    }
    bool skip(int32_t n, const char* field) {
        if (!need(n, field)) {
            return false;
        }
        offset += n;
        return true;
    }
    // n bytes as a new array; n must be checked against remaining() first.
    Game3d::Bytes readBytes(int32_t n, const char* field) {
        if (!need(n, field)) {
            return nullptr;
        }
        Game3d::Bytes out(new JArray<signed char>(n));
        std::copy(bytes->data + offset, bytes->data + offset + n, out->data);
        offset += n;
        return out;
    }
    int32_t remaining() const { return bytes->length - offset; }
    int32_t position() const { return offset; }
    // Records a fault at the current offset (the first one only is logged).
    void refuse(const char* why) { refuseAt(offset, why); }
    void refuseAt(int32_t at, const char* why) {
        if (!faulty) {
            platform::Log::write("saves: %s: record refused at offset %d of %d: %s",
                                 storeName.c_str(), at, bytes->length, why);
        }
        faulty = true;
    }
    // A fault that is mended in place (the rest of the record still reads).
    void note(int32_t at, const char* why, int32_t value) {
        platform::Log::write("saves: %s: offset %d: %s (%d)", storeName.c_str(), at, why, value);
        mended = true;
    }
    bool isFaulty() const { return faulty; }
    bool wasMended() const { return mended; }

  private:
    bool need(int32_t n, const char* field) {
        if (faulty) {
            return false;
        }
        if (n < 0 || n > remaining()) {
            std::string why = std::string("cut short in ") + field;
            refuse(why.c_str());
            return false;
        }
        return true;
    }

    Game3d::Bytes bytes;
    std::string storeName;
    int32_t offset = 0;
    bool faulty = false;
    bool mended = false;
};

// Big-endian writer of a save record.
class SavedRecordWriter {
  public:
    void writeInt(int32_t v) {
        for (int32_t shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<signed char>(v >> shift));
        }
    }
    void writeShort(int32_t v) {
        out.push_back(static_cast<signed char>(v >> 8));
        out.push_back(static_cast<signed char>(v));
    }
    void writeByte(int32_t v) { out.push_back(static_cast<signed char>(v)); }
    void write(const Game3d::Bytes& b) { out.insert(out.end(), b->data, b->data + b->length); }
    Game3d::Bytes toBytes() const {
        Game3d::Bytes b(new JArray<signed char>(static_cast<int32_t>(out.size())));
        std::copy(out.begin(), out.end(), b->data);
        return b;
    }
    void reserve(size_t n) { out.reserve(n); }

  private:
    std::vector<signed char> out;
};

// The whole file of a store that the record store cannot read, or null.
Game3d::Bytes storeFileOf(int32_t store) {
    JavaPtr<java::lang::String> file =
        javax::microedition::rms::RecordStore::getExistingRecordFilename(
            JavaPtr<java::lang::String>(new java::lang::String(savedStoreName(store).c_str())));
    if (file == nullptr) {
        return nullptr;
    }
    JavaPtr<java::io::FileInputStream> in =
        jnew<java::io::FileInputStream>(jnew<java::io::File>(file));
    if (!in->opened) {
        return nullptr;
    }
    std::vector<signed char> all;
    JavaPtr<JArray<signed char>> chunk(new JArray<signed char>(4096));
    for (int32_t got; (got = in->read(chunk, 0, chunk->length)) > 0;) {
        all.insert(all.end(), chunk->data, chunk->data + got);
    }
    in->close();
    Game3d::Bytes bytes(new JArray<signed char>(static_cast<int32_t>(all.size())));
    std::copy(all.begin(), all.end(), bytes->data);
    return bytes;
}

// The store's record for a loader: null when missing or empty. A store
// that answers a read error (its header or its record fails a check) is not
// "missing": it is named in the log and its whole file becomes the unread
// record, kept aside before the first save replaces it.
Game3d::Bytes savedRecordOf(int32_t store, Game3d::Bytes& unread) {
    Game3d::Bytes record = core::RM::getRMS(store, false);
    const int32_t error = core::RM::getRMSError();
    if (error == core::RM::RMS_FULL || error == core::RM::RMS_FAILED) {
        platform::Log::write("saves: %s cannot be read (error %d); its defaults are used",
                             savedStoreName(store).c_str(), error);
        unread = storeFileOf(store);
    }
    return record != nullptr && record->length > 0 ? record : nullptr;
}

// Copies a record that did not parse to "<store>_bad". False (the save must
// not go on) when that copy cannot be written: said once a run for the
// store, and not at all when nothing can be saved there (named already).
bool keepUnreadRecord(int32_t store, Game3d::Bytes& unread) {
    if (unread == nullptr) {
        return true;
    }
    const std::string name = savedStoreName(store) + "_bad";
    core::RM::writeRMSBytes(Game3d::StringRef(new java::lang::String(name.c_str())), unread);
    const int32_t error = core::RM::getRMSError();
    if (error != core::RM::RMS_OK) {
        static std::vector<int32_t> storesNamed;
        if (!javax::microedition::rms::RecordStore::lastChangeFailure().said &&
            std::find(storesNamed.begin(), storesNamed.end(), store) == storesNamed.end()) {
            storesNamed.push_back(store);
            platform::Log::write(
                "saves: %s not saved: its unread record cannot be kept as %s (error %d)",
                savedStoreName(store).c_str(), name.c_str(), error);
        }
        return false;
    }
    platform::Log::write("saves: %s: the record that did not read is kept as %s",
                         savedStoreName(store).c_str(), name.c_str());
    unread = nullptr;
    return true;
}

bool isSavedMission(int32_t m) {
    return m >= 0 && m < Game3d::SAVED_MISSIONS;
}

// Ride entries: count, then marker, slot, length and the recording. An
// entry outside slots 0 to 6 or refused by the recording check is skipped;
// a length below a recording's header or beyond the record ends the list.
// A later entry for a slot replaces an earlier one.
void readSavedRideEntries(SavedRecordReader& reader, const JavaPtr<JArray<Game3d::Bytes>>& rides) {
    int32_t count = 0;
    if (!reader.readUnsignedShort(count, "ride count")) {
        return;
    }
    for (int32_t e = 0; e < count; ++e) {
        int32_t marker = 0;
        int32_t slot = 0;
        int32_t length = 0;
        const int32_t entryAt = reader.position();
        if (!reader.readInt(marker, "ride marker") || !reader.readByte(slot, "ride slot") ||
            !reader.readInt(length, "ride length")) {
            return;
        }
        slot &= 0xff;
        if (length < Bike::RECORDING_HEADER || length > reader.remaining()) {
            reader.refuseAt(entryAt, ("ride entry " + std::to_string(e) + " of length " +
                                      std::to_string(length))
                                         .c_str());
            return;
        }
        Game3d::Bytes ride = reader.readBytes(length, "ride");
        if (slot >= Game3d::SAVED_MISSIONS) {
            reader.note(entryAt, "ride entry for a slot outside 0 to 6 skipped", slot);
            continue;
        }
        if (const char* why = RecordingCheck::check(ride, RecordingCheck::NEED_MISSION)) {
            std::string what =
                std::string("ride of slot ") + std::to_string(slot) + " skipped: " + why;
            reader.note(entryAt, what.c_str(), slot);
            continue;
        }
        (*rides)[slot] = ride;
    }
}

}  // namespace

// ---- store names

// The stores are named once: the application's upper-cased name, or "rs"
// when it is missing or "NULL", and a suffix a store.
void Game3d::initRMS() {
    if (core::RM::getStoreNames() != nullptr) {
        return;
    }
    static constexpr const char* SUFFIXES[STORE_COUNT] = {"_opt", "_prg", "_his", "_itr"};
    StringRef base = getJadValue(0);
    std::string prefix = base != nullptr && base->val() != nullptr ? base->val() : "";
    if (prefix.empty() || prefix == "NULL") {
        prefix = "rs";
    }
    JavaPtr<core::RM::Names> names(new core::RM::Names(storeCount));
    for (int32_t i = 0; i < storeCount && i < STORE_COUNT; ++i) {
        (*names)[i] = StringRef(new java::lang::String((prefix + SUFFIXES[i]).c_str()));
    }
    core::RM::initRMS(names);
}

// ---- progress

void Game3d::loadProgress() {
    checkStoredOptions();
    unlockedTricks = DEFAULT_TRICKS;
    unlockedBikes = DEFAULT_BIKES;
    unlockedCharacters = DEFAULT_CHARACTERS;
    progressLoaded = true;
    unreadProgress = nullptr;
    keptStatistics = Ints(new JArray<int32_t>(STATISTICS_ROWS));
    keptAchievements = Ints(new JArray<int32_t>(ACHIEVEMENTS_ROWS));
    Bytes record = savedRecordOf(STORE_PROGRESS, unreadProgress);
    if (record == nullptr) {
        for (int32_t i = 0; i < STATISTICS_ROWS; ++i) {
            core::RM::setValue(STATISTICS_TABLE, i, STATISTICS_COLUMN, 0);
        }
        for (int32_t i = 0; i < ACHIEVEMENTS_ROWS; ++i) {
            core::RM::setValue(ACHIEVEMENTS_TABLE, i, ACHIEVEMENTS_COLUMN, 0);
        }
        return;
    }
    SavedRecordReader in(record, savedStoreName(STORE_PROGRESS));
    int32_t value = 0;
    if (in.readInt(value, "trick mask")) {
        unlockedTricks = value;
    }
    if (in.readInt(value, "bike mask")) {
        unlockedBikes = value;
    }
    if (in.readInt(value, "character mask")) {
        unlockedCharacters = value;
    }
    int32_t count = 0;
    if (in.readUnsignedShort(count, "statistics count")) {
        if (count == STATISTICS_ROWS) {
            for (int32_t i = 0; i < count && in.readInt(value, "statistics"); ++i) {
                (*keptStatistics)[i] = value;
                core::RM::setValue(STATISTICS_TABLE, i, STATISTICS_COLUMN, value);
            }
        } else {
            in.skip(4 * count, "statistics of another build");
        }
    }
    if (in.readUnsignedShort(count, "achievements count")) {
        if (count == ACHIEVEMENTS_ROWS) {
            for (int32_t i = 0; i < count && in.readByte(value, "achievements"); ++i) {
                (*keptAchievements)[i] = value;
                core::RM::setValue(ACHIEVEMENTS_TABLE, i, ACHIEVEMENTS_COLUMN, value);
            }
        } else {
            in.skip(count, "achievements of another build");
        }
    }
    // A bundle without the tables that hold them is no damage to the record:
    // the values read are kept and saved back as they were.
    if (core::RM::getHeight(STATISTICS_TABLE) < STATISTICS_ROWS ||
        core::RM::getHeight(ACHIEVEMENTS_TABLE) < ACHIEVEMENTS_ROWS) {
        platform::Log::write(
            "saves: %s: no statistics or achievements table; their stored values are "
            "kept as read",
            savedStoreName(STORE_PROGRESS).c_str());
    }
    if (in.isFaulty()) {
        unreadProgress = record;
    }
}

// A row the bundle's table holds counts as the game changed it; a row it
// lacks keeps the value the record held.
int32_t Game3d::savedProgressValue(int32_t table, int32_t column, int32_t row, const Ints& kept) {
    if (row < core::RM::getHeight(table) || kept == nullptr || row >= kept->length) {
        return core::RM::getValue(table, row, column);
    }
    return (*kept)[row];
}

void Game3d::saveProgress() {
    if (!core::RM::isLoaded() || !progressLoaded ||
        !keepUnreadRecord(STORE_PROGRESS, unreadProgress)) {
        return;
    }
    SavedRecordWriter out;
    out.reserve(118);
    out.writeInt(unlockedTricks);
    out.writeInt(unlockedBikes);
    out.writeInt(unlockedCharacters);
    out.writeShort(STATISTICS_ROWS);
    for (int32_t i = 0; i < STATISTICS_ROWS; ++i) {
        out.writeInt(savedProgressValue(STATISTICS_TABLE, STATISTICS_COLUMN, i, keptStatistics));
    }
    out.writeShort(ACHIEVEMENTS_ROWS);
    for (int32_t i = 0; i < ACHIEVEMENTS_ROWS; ++i) {
        out.writeByte(
            savedProgressValue(ACHIEVEMENTS_TABLE, ACHIEVEMENTS_COLUMN, i, keptAchievements));
    }
    saveStore(STORE_PROGRESS, out.toBytes());
}

// A stored bike or character that the tables do not hold would be ridden by
// the next mission: it takes its default and the options are written again.
// Run once the tables are in (the options load before the pack).
void Game3d::checkStoredOptions() {
    if (getOptions() == nullptr) {
        return;
    }
    const struct {
        int32_t option;
        int32_t table;
    } checks[] = {{OPTION_BIKE, BIKE_TABLE}, {OPTION_CHARACTER, CHARACTER_TABLE}};
    for (const auto& c : checks) {
        const int32_t rows = core::tables::Tables::getHeight(c.table);
        const int32_t value = getOption(c.option);
        if (rows > 0 && (value < 0 || value >= rows)) {
            platform::Log::write(
                "saves: %s: option %d holds %d, outside table %d (%d rows); 0 used",
                savedStoreName(STORE_OPTIONS).c_str(), c.option, value, c.table, rows);
            setOption(c.option, 0);
            core::RM::setStoreDirty(STORE_OPTIONS);
        }
    }
}

// ---- highscores and best rides

void Game3d::loadHighscore() {
    missionBests = Ints(new JArray<int32_t>(SAVED_MISSIONS * MISSION_RECORD_INTS));
    bestRides = JavaPtr<JArray<Bytes>>(new JArray<Bytes>(SAVED_MISSIONS));
    highscoresLoaded = true;
    unreadHighscores = nullptr;
    Bytes record = savedRecordOf(STORE_HIGHSCORES, unreadHighscores);
    if (record != nullptr) {
        SavedRecordReader in(record, savedStoreName(STORE_HIGHSCORES));
        int32_t value = 0;
        in.readUnsignedShort(value, "mission count");
        for (int32_t i = 0; i < missionBests->length && in.readInt(value, "mission records"); ++i) {
            (*missionBests)[i] = value;
        }
        for (int32_t m = 0; m < SAVED_MISSIONS; ++m) {
            int32_t& medal = (*missionBests)[m * MISSION_RECORD_INTS + RECORD_MEDAL];
            if (medal < 0 || medal > 3) {
                in.note(2 + 4 * (m * MISSION_RECORD_INTS + RECORD_MEDAL),
                        "medal outside 0 to 3 read as 0", medal);
                medal = 0;
            }
        }
        readSavedRideEntries(in, bestRides);
        if (in.isFaulty() || in.wasMended()) {
            unreadHighscores = record;
        }
    }
    refuseLostRideOfAnotherBuild();
}

JavaPtr<JArray<Game3d::Bytes>> Game3d::loadReplays(const JavaPtr<java::io::DataInputStream>& in,
                                                   const JavaPtr<JArray<Bytes>>& rides) {
    JavaPtr<JArray<Bytes>> out =
        rides != nullptr ? rides : JavaPtr<JArray<Bytes>>(new JArray<Bytes>(SAVED_MISSIONS));
    if (in == nullptr) {
        return out;
    }
    // The rest of the stream, read in full, goes through the bounded reader.
    std::vector<signed char> rest;
    JavaPtr<JArray<signed char>> chunk(new JArray<signed char>(4096));
    for (int32_t got; (got = in->read(chunk, 0, chunk->length)) > 0;) {
        rest.insert(rest.end(), chunk->data, chunk->data + got);
    }
    Bytes bytes(new JArray<signed char>(static_cast<int32_t>(rest.size())));
    std::copy(rest.begin(), rest.end(), bytes->data);
    SavedRecordReader reader(bytes, savedStoreName(STORE_HIGHSCORES));
    readSavedRideEntries(reader, out);
    return out;
}

void Game3d::saveHighscore() {
    if (!core::RM::isLoaded() || !highscoresLoaded || missionBests == nullptr ||
        !keepUnreadRecord(STORE_HIGHSCORES, unreadHighscores)) {
        return;
    }
    SavedRecordWriter out;
    int32_t rides = 0;
    size_t size = 4 * missionBests->length + 4;
    for (int32_t m = 0; bestRides != nullptr && m < bestRides->length; ++m) {
        if ((*bestRides)[m] != nullptr) {
            ++rides;
            size += 9 + (*bestRides)[m]->length;
        }
    }
    out.reserve(size);
    out.writeShort(SAVED_MISSION_COUNT_FIELD);
    for (int32_t i = 0; i < missionBests->length; ++i) {
        out.writeInt((*missionBests)[i]);
    }
    out.writeShort(rides);
    for (int32_t m = 0; bestRides != nullptr && m < bestRides->length; ++m) {
        const Bytes& ride = (*bestRides)[m];
        if (ride != nullptr) {
            out.writeInt(RIDE_ENTRY_MARKER);
            out.writeByte(m);
            out.writeInt(ride->length);
            out.write(ride);
        }
    }
    saveStore(STORE_HIGHSCORES, out.toBytes());
}

// ---- rides kept in memory and their fingerprints

int32_t Game3d::currentFingerprint(int32_t m) {
    return BuildFingerprint::compute(m);
}

void Game3d::keepFinishedRide(int32_t m, const Bytes& ride, bool newBest) {
    if (!isSavedMission(m)) {
        return;
    }
    if (lastRides == nullptr) {
        lastRides = JavaPtr<JArray<Bytes>>(new JArray<Bytes>(SAVED_MISSIONS));
    }
    (*lastRides)[m] = ride;
    if (newBest && ride != nullptr) {
        // Before the highscores are read the records live in memory only:
        // their save waits for the load, which replaces them.
        if (missionBests == nullptr) {
            missionBests = Ints(new JArray<int32_t>(SAVED_MISSIONS * MISSION_RECORD_INTS));
        }
        if (bestRides == nullptr) {
            bestRides = JavaPtr<JArray<Bytes>>(new JArray<Bytes>(SAVED_MISSIONS));
        }
        (*bestRides)[m] = ride;
        (*missionBests)[m * MISSION_RECORD_INTS + RECORD_BEST_FINGERPRINT] = currentFingerprint(m);
    }
}

// The best ride of mission m, or null when there is none or it was recorded
// by another build (its bytes stay until a new best replaces them).
Game3d::Bytes Game3d::getGhost(int32_t m) {
    if (!isSavedMission(m) || bestRides == nullptr || missionBests == nullptr ||
        (*bestRides)[m] == nullptr) {
        return nullptr;
    }
    const int32_t stored = (*missionBests)[m * MISSION_RECORD_INTS + RECORD_BEST_FINGERPRINT];
    const int32_t current = currentFingerprint(m);
    if (stored != current) {
        platform::Log::write(
            "saves: %s: mission %d: best ride of fingerprint 0x%08x refused under 0x%08x",
            savedStoreName(STORE_HIGHSCORES).c_str(), m, static_cast<unsigned>(stored),
            static_cast<unsigned>(current));
        return nullptr;
    }
    return (*bestRides)[m];
}

Game3d::Bytes Game3d::getReplay(int32_t m) {
    if (!isSavedMission(m) || lastRides == nullptr) {
        return nullptr;
    }
    return (*lastRides)[m];
}

// Exit: the interrupted ride's mission record takes this build's fingerprint
// before the highscores are saved beside it.
void Game3d::markInterruptedRide(const Bytes& ride) {
    if (ride == nullptr || ride->length < Bike::RECORDING_HEADER || missionBests == nullptr) {
        return;
    }
    const int32_t m = core::RM::getIntFromBytes(ride, Bike::HEADER_MISSION);
    if (isSavedMission(m)) {
        (*missionBests)[m * MISSION_RECORD_INTS + RECORD_LOST_FINGERPRINT] = currentFingerprint(m);
    }
}

// An interrupted ride recorded by another build (or saved before its
// fingerprint was kept) would resume into a different ride: it is refused
// and its store deleted, as a damaged one is.
void Game3d::refuseLostRideOfAnotherBuild() {
    if (lostRide == nullptr || lostRide->length < Bike::RECORDING_HEADER) {
        return;
    }
    const int32_t m = core::RM::getIntFromBytes(lostRide, Bike::HEADER_MISSION);
    if (!isSavedMission(m)) {
        return;  // the recording check refuses it when it is resumed
    }
    const int32_t stored = (*missionBests)[m * MISSION_RECORD_INTS + RECORD_LOST_FINGERPRINT];
    const int32_t current = currentFingerprint(m);
    if (stored == current) {
        return;
    }
    platform::Log::write(
        "saves: %s: mission %d: interrupted ride of fingerprint 0x%08x refused under "
        "0x%08x",
        savedStoreName(STORE_INTERRUPTED_RIDE).c_str(), m, static_cast<unsigned>(stored),
        static_cast<unsigned>(current));
    lostRide = nullptr;
    core::RM::deleteRecordStore(STORE_INTERRUPTED_RIDE);
}

}  // namespace game3d
