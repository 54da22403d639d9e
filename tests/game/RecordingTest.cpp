// Ride recordings of game3d::Bike on the bundle's tables and test terrain:
// the exact bytes of recorded rides, playback of both layouts and of cut or
// damaged recordings, the recording check, and replay determinism of a long
// scripted ride.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BikeScript.h"
#include "BikeTest.h"
#include "RideHarness.h"
#include "TrickScript.h"
#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game3d/BuildFingerprint.h"
#include "game3d/RecordingCheck.h"
#include "platform/Sanitizers.h"

namespace vx::test {
namespace {

using game3d::RecordingCheck;
using Bytes = std::vector<uint8_t>;

void appendInt(Bytes& out, int32_t v) {
    for (int32_t shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

Bytes recordingHeader(int32_t mission, int32_t bike, int32_t character, int32_t marker) {
    Bytes h;
    for (int32_t v : {mission, bike, character, 0, 0, 0, 0, marker}) {
        appendInt(h, v);
    }
    return h;
}

Bytes withRecords(Bytes header, const Bytes& records) {
    header.insert(header.end(), records.begin(), records.end());
    return header;
}

// Stops its own recording from inside the tick at stopAt, right after the
// tick's record, as the game does when a crash ends the mission.
class StopInsideTickBike : public game3d::Bike {
  public:
    void record() override {
        Bike::record();
        if (tickCounter == stopAt && !stopping) {
            stopping = true;
            stopRecording(false);
        }
    }
    int32_t stopAt = -1;
    bool stopping = false;
};

class Recording : public Bike {
  protected:
    // The bike as the game sets up a recorded ride: made without rows, given
    // the recording, placed, then started.
    JavaPtr<GameBike> playbackBike(const RideBytes& recording) {
        JavaPtr<GameBike> b = jnew<GameBike>();
        b->setReplay(recording, 0, GameBike::Renderer(), 0);
        b->respawnAt(16384, terrain);
        b->startPlayBack();
        return b;
    }
    // Ticks until the playback ends (at most limit ticks); the ticks run.
    int32_t playToEnd(GameBike& b, int32_t limit = 20000) {
        int32_t n = 0;
        while (!b.isPlaybackFinished() && n < limit) {
            b.tick(terrain);
            ++n;
        }
        return n;
    }
    // Records ticks of the raw input words on a bike riding from 16384.
    RideBytes recordWords(const std::vector<int32_t>& words, int32_t mission = 0) {
        JavaPtr<GameBike> b = ridingBike();
        b->startRecording(mission);
        for (int32_t w : words) {
            b->input |= w;
            b->tick(terrain);
        }
        b->stopRecording(false);
        return b->getReplay();
    }
};

TEST_F(Recording, SixHundredQuietTicksRecordEvery255TicksThenTheEndRecord) {
    JavaPtr<GameBike> b = ridingBike();
    b->startRecording(2);
    for (int32_t t = 0; t < 600; ++t) {
        b->tick(terrain);
    }
    b->stopRecording(false);
    Bytes expected = recordingHeader(2, 0, 0, GameBike::NEW_FORMAT);
    Bytes records = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 90, 0, 0xff, 0xff};
    Bytes got = rideVector(b->getReplay());
    ASSERT_EQ(got.size(), 32u + records.size());
    EXPECT_EQ(Bytes(got.begin() + 32, got.end()), records);
    // Header: the start ints as written, the results patched at the stop.
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 12), Bytes(expected.begin(), expected.begin() + 12));
    EXPECT_EQ(core::RM::getIntFromBytes(b->getReplay(), 12), b->getTimeTicks());
    EXPECT_EQ(core::RM::getIntFromBytes(b->getReplay(), 16), b->getScore());
    EXPECT_EQ(core::RM::getIntFromBytes(b->getReplay(), 28), GameBike::NEW_FORMAT);
    EXPECT_FALSE(b->isRecording());
    EXPECT_EQ(RecordingCheck::check(b->getReplay(), RecordingCheck::NEED_MISSION), nullptr);
}

TEST_F(Recording, GoldenBytesOfAShortScriptedRide) {
    std::vector<int32_t> words(10, 0);
    words[3] = words[4] = 0x0200;  // lean back
    words[5] = 0x400200;           // lean back with analog lean 64
    words[7] = 0x01;               // animation 0 asked for
    RideBytes rec = recordWords(words, 3);
    Bytes expected = {
        0,    0,    0,    3,   0, 0, 0, 0, 0, 0, 0, 0,  // mission 3, bike 0, character 0
        0,    0,    0,    11,                           // ride ticks (the respawn's too)
        0,    0,    0,    0,   0, 0, 0, 0, 0, 0, 0, 0,  // score, farthest and highest jump
        0x80, 0,    0,    1,                            // format marker
        0,    0,    0,                                  // tick 0: no delta
        3,    0,    2,    0,                            // tick 3: lean back
        2,    0x40, 2,    0,                            // tick 5: analog lean
        1,    0,    0,    0,                            // tick 6
        1,    0,    0,    1,                            // tick 7: animation 0
        1,    0,    0,    0,                            // tick 8
        2,    0,    0xff, 0xff};                        // end record at tick 10
    EXPECT_EQ(rideVector(rec), expected);
}

TEST_F(Recording, AnEndRecordInTheTickOfARecordGetsDeltaZeroAndPlaysToItsEnd) {
    JavaPtr<StopInsideTickBike> b = jnew<StopInsideTickBike>();
    b->selectBikeAndRider(0, GameBike::Renderer(), 0, 0, 0);
    b->respawnAt(16384, terrain);
    b->startRecording(1);
    b->stopAt = 5;
    for (int32_t t = 0; t < 8; ++t) {
        b->input |= t >= 5 ? GameBike::INPUT_BRAKE : 0;
        b->tick(terrain);
    }
    ASSERT_FALSE(b->isRecording());
    Bytes got = rideVector(b->getReplay());
    EXPECT_EQ(Bytes(got.begin() + 32, got.end()),
              (Bytes{0, 0, 0, 5, 0, 0x10, 0, 0, 0, 0xff, 0xff}));
    EXPECT_EQ(RecordingCheck::check(b->getReplay(), 0), nullptr);

    JavaPtr<GameBike> p = playbackBike(b->getReplay());
    EXPECT_EQ(playToEnd(*p), 7);
    EXPECT_EQ(p->getState(), GameBike::STATE_STOPPED);

    // Resumed, the restored record takes the tick after (delta 1), so the
    // rewritten recording stays sound and plays as the resumed ride rode.
    JavaPtr<GameBike> r = ridingBike();
    ASSERT_EQ(r->resumeFromReplay(b->getReplay(), terrain), nullptr);
    EXPECT_EQ(r->tickCounter, 7);
    r->tick(terrain);  // the held brake again: no record
    r->stopRecording(false);
    got = rideVector(r->getReplay());
    EXPECT_EQ(Bytes(got.begin() + 32, got.end()),
              (Bytes{0, 0, 0, 5, 0, 0x10, 0, 1, 0, 0x10, 0, 2, 0, 0xff, 0xff}));
    EXPECT_EQ(RecordingCheck::check(r->getReplay(), RecordingCheck::NEED_NEW_LAYOUT), nullptr);
}

TEST_F(Recording, OldLayoutPlaysTwoByteRecordsAndIgnoresTheAnalogLean) {
    // Lean back from tick 0, released at 40, end at 60; the new layout with
    // analog lean "none" must ride the same, one with a strong lean must not.
    Bytes oldLayout = withRecords(recordingHeader(0, 0, 0, 0), {2, 0, 40, 0, 0, 20, 0xff, 0xff});
    auto newLayout = [](uint8_t analog) {
        return withRecords(recordingHeader(0, 0, 0, GameBike::NEW_FORMAT),
                           {analog, 2, 0, 40, analog, 0, 0, 20, 0, 0xff, 0xff});
    };
    auto ride = [&](const Bytes& rec) {
        JavaPtr<GameBike> b = playbackBike(rideBytes(rec));
        std::vector<uint64_t> hashes;
        for (int32_t t = 0; t < 70; ++t) {
            b->tick(terrain);
            hashes.push_back(rideHash(*b));
            if (t < 40) {
                EXPECT_EQ(b->input & 0xffff, 0x0200) << "tick " << t;
            }
        }
        EXPECT_TRUE(b->isPlaybackFinished());
        EXPECT_EQ(b->getState(), GameBike::STATE_STOPPED);
        return hashes;
    };
    std::vector<uint64_t> old = ride(oldLayout);
    EXPECT_EQ(firstDifference(old, ride(newLayout(0x80))), -1);
    EXPECT_NE(firstDifference(old, ride(newLayout(0x7f))), -1);
}

TEST_F(Recording, ACutRecordingEndsInStateFourNeitherControllableNorCrashed) {
    for (int32_t marker : {0, GameBike::NEW_FORMAT}) {
        SCOPED_TRACE(marker);
        Bytes rec = marker < 0 ? withRecords(recordingHeader(0, 0, 0, marker), {0, 2, 0, 30, 0, 0})
                               : withRecords(recordingHeader(0, 0, 0, marker), {2, 0, 30, 0});
        JavaPtr<GameBike> b = playbackBike(rideBytes(rec));
        EXPECT_EQ(playToEnd(*b), 31);
        EXPECT_EQ(b->getState(), GameBike::STATE_PLAYBACK_FAILED);
        EXPECT_FALSE(b->isControllable());
        EXPECT_FALSE(b->isCrashed());
        b->tick(terrain);  // and stays there
        EXPECT_EQ(b->getState(), GameBike::STATE_PLAYBACK_FAILED);
    }
}

TEST_F(Recording, NoRecordingMeansRowZeroAndNoPlayback) {
    for (int32_t length : {-1, 0, 31}) {
        SCOPED_TRACE(length);
        RideBytes rec = length < 0 ? RideBytes() : rideBytes(Bytes(static_cast<size_t>(length), 1));
        JavaPtr<GameBike> b = jnew<GameBike>();
        b->setReplay(rec, 0, GameBike::Renderer(), 0);
        EXPECT_FALSE(b->hasPlayback());
        EXPECT_EQ(b->bikeIndex, 0);
        EXPECT_EQ(b->characterIndex, 0);
        EXPECT_EQ(b->replayFormat, GameBike::NEW_FORMAT);
        b->respawnAt(16384, terrain);
        b->startPlayBack();
        b->tick(terrain);
        EXPECT_FALSE(b->isPlayingBack());
        EXPECT_EQ(b->getThrottle(), 1);  // drives on
    }
    JavaPtr<GameBike> b = ridingBike();
    b->startRecording(0);
    b->tick(terrain);
    b->stopRecording(true);
    EXPECT_EQ(b->getReplay(), nullptr);
    EXPECT_FALSE(b->isRecording());
}

TEST_F(Recording, ResumingARideStoppedAtTick1000) {
    std::vector<int32_t> words(1000, 0);
    for (int32_t t = 0; t < 1000; ++t) {
        words[t] = (t / 100) % 2 == 1 ? GameBike::INPUT_LEAN_BACK : 0;
        if (t >= 900) {
            words[t] = GameBike::INPUT_BRAKE | (0x30 << 16);
        }
    }
    words[999] |= 0x01;  // a trick asked for in the last tick
    RideBytes rec = recordWords(words);
    Bytes old = rideVector(rec);

    JavaPtr<GameBike> b = ridingBike();
    ASSERT_EQ(b->resumeFromReplay(rec, terrain), nullptr);
    EXPECT_EQ(b->tickCounter, 1001);
    EXPECT_EQ(b->input, GameBike::INPUT_BRAKE | (0x30 << 16));
    EXPECT_TRUE(b->isRecording());
    EXPECT_EQ(b->getReplay(), nullptr);
    b->tick(terrain);  // the same input again: no record
    b->input = 0;
    b->tick(terrain);  // tick 1002 changes it
    b->stopRecording(false);
    Bytes got = rideVector(b->getReplay());
    // The old bytes up to the end record's delta (tick 1000), the restored
    // word without the animation, the change at 1002, the end at 1003.
    Bytes expected(old.begin(), old.end() - 3);
    for (uint8_t v : {0x30, 0x10, 0x00, 2, 0, 0, 0, 1, 0, 0xff, 0xff}) {
        expected.push_back(v);
    }
    EXPECT_EQ(Bytes(got.begin() + 32, got.end()), Bytes(expected.begin() + 32, expected.end()));
    EXPECT_EQ(core::RM::getIntFromBytes(b->getReplay(), 12), b->getTimeTicks());
    EXPECT_EQ(old[old.size() - 4], 1);  // the end record's delta: tick 1000
    EXPECT_EQ(RecordingCheck::check(b->getReplay(), RecordingCheck::NEED_NEW_LAYOUT), nullptr);
}

// Damaged recordings: refused by the check with a reason, played without a
// crash or a hang, and never resumed.
TEST_F(Recording, DamagedRecordingsAreRefusedWithAReason) {
    const Bytes good = rideVector(recordWords({0, 0x0200, 0x0200, 0x0201, 0}));
    auto edit = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    Bytes cut = good;
    cut.resize(good.size() - 4);
    Bytes oldCut = withRecords(recordingHeader(0, 0, 0, 0), {2, 0, 30, 0});
    Bytes zeroDelta = withRecords(recordingHeader(0, 0, 0, GameBike::NEW_FORMAT),
                                  {0, 0, 0, 0, 0, 2, 0, 1, 0, 0xff, 0xff});
    Bytes badBike = good;
    badBike[7] = 99;
    Bytes oldLayout = withRecords(recordingHeader(0, 0, 0, 0), {2, 0, 30, 0xff, 0xff});
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t needs;
        const char* reason;
    } cases[] = {
        {"empty", {}, 0, "header"},
        {"31 bytes", Bytes(good.begin(), good.begin() + 31), 0, "header"},
        {"header only", Bytes(good.begin(), good.begin() + 32), 0, "end record"},
        {"no end record", cut, 0, "end record"},
        {"old layout, no end record", oldCut, 0, "end record"},
        {"delta 0 before a record", zeroDelta, 0, "delta of 0"},
        {"animation 250", edit(good.size() - 5, 251), 0, "animation"},
        {"bike 99", badBike, 0, "bike"},
        {"mission 9", edit(3, 9), RecordingCheck::NEED_MISSION, "mission"},
        {"old layout for the resume", oldLayout, RecordingCheck::NEED_NEW_LAYOUT, "marker"},
        {"flipped end byte", edit(good.size() - 1, 0xfe), 0, "animation"},
        {"flipped delta", edit(39, 0), 0, "delta of 0"},
        {"bytes after the end", withRecords(good, {1}), 0, "follow"},
    };
    ASSERT_EQ(RecordingCheck::check(rideBytes(good),
                                    RecordingCheck::NEED_MISSION | RecordingCheck::NEED_NEW_LAYOUT),
              nullptr);
    ASSERT_EQ(RecordingCheck::check(rideBytes(oldLayout), 0), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RideBytes bytes = rideBytes(c.bytes);
        const char* why = RecordingCheck::check(bytes, c.needs);
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;

        JavaPtr<GameBike> played = playbackBike(bytes);
        if (played->hasPlayback()) {
            EXPECT_LT(playToEnd(*played, 1000), 1000);
        }
        JavaPtr<GameBike> resumed = ridingBike();
        if (c.needs != RecordingCheck::NEED_MISSION) {
            EXPECT_NE(resumed->resumeFromReplay(bytes, terrain), nullptr);
            EXPECT_FALSE(resumed->isRecording());
            EXPECT_FALSE(resumed->isPlayingBack());
        }
    }
}

// The long scripted ride: the bike script's leans, analog lean, brake and
// crash, then the trick script's gesture and key tricks, flips, crashes and
// respawns.
constexpr int32_t LONG_RIDE_TICKS = 3000;
constexpr int32_t LONG_RIDE_SWITCH = 1500;

void longRideStep(game3d::Bike& b, int32_t t, bool feedInput,
                  const JavaPtr<game::IHeightMap>& terrain) {
    if (t < LONG_RIDE_SWITCH) {
        bikeScriptTick(b, t, terrain, feedInput);
    } else {
        trickScriptTick(b, t - LONG_RIDE_SWITCH, terrain, feedInput);
    }
}

TEST_F(Recording, ALongScriptedRideReplaysToTheSameHashAtEveryTick) {
    RideStep step = [this](game3d::Bike& b, int32_t t, bool feed) {
        longRideStep(b, t, feed, terrain);
    };
    JavaPtr<GameBike> recorder = makeBike();
    RecordedRide ride = recordRide(*recorder, step, LONG_RIDE_TICKS);
    ASSERT_EQ(RecordingCheck::check(ride.recording, RecordingCheck::NEED_MISSION), nullptr);
    JavaPtr<GameBike> player = jnew<GameBike>();
    std::vector<uint64_t> replayed = replayRide(*player, ride.recording, step, LONG_RIDE_TICKS);
    EXPECT_EQ(firstDifference(ride.hashes, replayed), -1);
    // The recording is what drives the playback: without it the ride differs.
    JavaPtr<GameBike> blind = makeBike();
    std::vector<uint64_t> noInput;
    for (int32_t t = 0; t < LONG_RIDE_TICKS; ++t) {
        step(*blind, t, false);
        noInput.push_back(rideHash(*blind));
    }
    EXPECT_NE(firstDifference(ride.hashes, noInput), -1);
}

// --- the corpus ----------------------------------------------------------------

// Committed recordings with the hash chain of their playback, per simulation
// version. A changed step gives other hashes: it must raise the version
// (which changes every fingerprint) and list the new hashes under it.
struct CorpusRide {
    int32_t version;
    const char* file;
    uint64_t hashChain;
};
constexpr CorpusRide CORPUS_RIDES[] = {
    {3, "long-ride.rec", 0xb770797dd440c945ull},
};

uint64_t chainCorpusHash(uint64_t h, uint64_t v) {
    return (h ^ v) * 1099511628211ull;
}

std::string corpusPath(const char* file) {
    return std::string(VX_GAME_CORPUS_DIR) + "/" + file;
}

Bytes readCorpusFile(const char* file) {
    std::ifstream in(corpusPath(file), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Corpus : public Recording {
  protected:
    RideStep longRide() {
        return [this](game3d::Bike& b, int32_t t, bool feed) { longRideStep(b, t, feed, terrain); };
    }
};

TEST_F(Corpus, TheScriptedRideRecordsTheCommittedBytes) {
    JavaPtr<GameBike> recorder = makeBike();
    RecordedRide ride = recordRide(*recorder, longRide(), LONG_RIDE_TICKS);
    Bytes got = rideVector(ride.recording);
    if (std::getenv("VX_WRITE_GAME_CORPUS") != nullptr) {
        std::ofstream(corpusPath("long-ride.rec"), std::ios::binary)
            .write(reinterpret_cast<const char*>(got.data()),
                   static_cast<std::streamsize>(got.size()));
    }
    EXPECT_EQ(got, readCorpusFile("long-ride.rec"))
        << "the scripted ride records other bytes: a changed step raises the simulation version";
}

TEST_F(Corpus, CommittedRecordingsReplayToTheGoldenHashesOfThisVersion) {
    const int32_t version = game3d::BuildFingerprint::SIMULATION_VERSION;
    int32_t listed = 0;
    for (const CorpusRide& c : CORPUS_RIDES) {
        if (c.version != version) {
            continue;
        }
        ++listed;
        SCOPED_TRACE(c.file);
        RideBytes rec = rideBytes(readCorpusFile(c.file));
        ASSERT_EQ(RecordingCheck::check(rec, RecordingCheck::NEED_MISSION), nullptr);
        JavaPtr<GameBike> player = jnew<GameBike>();
        uint64_t h = 14695981039346656037ull;
        for (uint64_t v : replayRide(*player, rec, longRide(), LONG_RIDE_TICKS)) {
            h = chainCorpusHash(h, v);
        }
        std::printf("%s replays to 0x%016" PRIx64 "\n", c.file, h);
        EXPECT_EQ(h, c.hashChain) << "a changed step raises the simulation version";
    }
    EXPECT_GT(listed, 0) << "no golden hashes listed for simulation version " << version;
}

// --- the build fingerprint ---------------------------------------------------

// Adds 1 to cell `index` of a table of the store, ints or shorts; false when
// the table has no such cell.
bool bumpCell(TableStore& store, int32_t id, int32_t index, int32_t by) {
    if (JavaPtr<JArray<int32_t>> ints = store.getInts(id);
        ints != nullptr && index < ints->length) {
        (*ints)[index] += by;
        return true;
    }
    if (JavaPtr<JArray<short>> shorts = store.getShorts(id);
        shorts != nullptr && index < shorts->length) {
        (*shorts)[index] = static_cast<short>((*shorts)[index] + by);
        return true;
    }
    return false;
}

TEST_F(Recording, FingerprintChangesWithEveryCellItCoversAndWithTheVersion) {
    using core::tables::Tables;
    using game3d::BuildFingerprint;
    const int32_t base = BuildFingerprint::compute(-1);
    for (int32_t mission = -1; mission < RecordingCheck::MISSIONS; ++mission) {
        EXPECT_NE(BuildFingerprint::compute(mission), 0) << mission;
    }
    EXPECT_NE(BuildFingerprint::compute(-1, BuildFingerprint::SIMULATION_VERSION + 1), base);
    EXPECT_EQ(BuildFingerprint::compute(-1), base);  // nothing kept between calls

    // One table of each kind the step reads: the definitions and a sub-table
    // of theirs, bikes, characters, animations and a keyframe table, tricks.
    const int32_t parts = Tables::getValue(GameBike::DEFINITIONS, 2, 0);
    const int32_t keyframes = Tables::getValue(GameBike::ANIMATIONS, 0, 4);
    const int32_t tables[] = {
        GameBike::DEFINITIONS, parts,     GameBike::BIKES, GameBike::CHARACTERS,
        GameBike::ANIMATIONS,  keyframes, GameBike::TRICKS};
    for (int32_t id : tables) {
        SCOPED_TRACE(id);
        const int32_t cells = Tables::getWidth(id) * Tables::getHeight(id);
        ASSERT_GT(cells, 0);
        // The first and the last cell: every cell counts, not a prefix.
        for (int32_t index : {0, cells - 1}) {
            ASSERT_TRUE(bumpCell(store, id, index, 1));
            EXPECT_NE(BuildFingerprint::compute(-1), base) << index;
            bumpCell(store, id, index, -1);
            EXPECT_EQ(BuildFingerprint::compute(-1), base);
        }
    }
    // A mission's own row, where the bundle has the missions table.
    if (Tables::getHeight(BuildFingerprint::MISSIONS_TABLE) > 0) {
        const int32_t mission = BuildFingerprint::compute(0);
        EXPECT_NE(mission, base);
        const int32_t last = Tables::getWidth(BuildFingerprint::MISSIONS_TABLE) - 1;
        ASSERT_TRUE(bumpCell(store, BuildFingerprint::MISSIONS_TABLE, last, 1));
        EXPECT_NE(BuildFingerprint::compute(0), mission);
        bumpCell(store, BuildFingerprint::MISSIONS_TABLE, last, -1);
        // The ground the ride is re-simulated on: its terrain and limits.
        const int32_t level =
            Tables::getValue(BuildFingerprint::MISSIONS_TABLE, 0, BuildFingerprint::MISSION_LEVEL);
        for (int32_t column : {BuildFingerprint::LEVEL_TERRAIN, BuildFingerprint::LEVEL_LIMITS}) {
            const int32_t id = Tables::getValue(BuildFingerprint::LEVELS_TABLE, level, column);
            ASSERT_TRUE(bumpCell(store, id, 1, 1)) << column;
            EXPECT_NE(BuildFingerprint::compute(0), mission) << column;
            bumpCell(store, id, 1, -1);
        }
        EXPECT_EQ(BuildFingerprint::compute(0), mission);
    }
}

// --- resumed rides ----------------------------------------------------------

// The game's part of a ride that runs without outside calls: a rider that
// came to rest after a crash respawns its bike at the start, from inside the
// rider's tick. So a resumed ride, re-simulated by the bike alone, meets the
// same respawns.
class ResumeRespawnListener : public BikeContactListener {
  public:
    void onDeactivate(const System& s) override {
        if (s->getIdx() == game3d::Bike::HANDLE_RIDER && rideBike != nullptr &&
            rideBike->isCrashed()) {
            rideBike->respawnAt(0, rideMap);
        }
    }
    game3d::Bike* rideBike = nullptr;
    JavaPtr<game::IHeightMap> rideMap;
};

// The reference ride: long enough for two crash, rest and respawn cycles.
constexpr int32_t RESUME_RIDE_TICKS = 800;
// Under ThreadSanitizer, where each tick costs about twenty times as much and
// this one-thread test has no race to show, fewer points; the test still
// asserts that they hold every kind of moment.
#if defined(VX_TSAN)
constexpr size_t RESUME_POINTS = 20;
#else
constexpr size_t RESUME_POINTS = 50;
#endif

// The input word of the resume ride, from the tick counter and the bike's
// state only: leans, analog lean and brake on a loop, and a long gesture
// trick asked for in big air (it lands early: a crash, a rest, a respawn).
int32_t resumeRideWord(game3d::Bike& b) {
    using GameBike = game3d::Bike;
    int32_t t = b.tickCounter;
    int32_t word = 0;
    if ((t / 37) % 5 == 1) {
        word |= GameBike::INPUT_LEAN_BACK;
    }
    if ((t / 41) % 6 == 4) {
        word |= GameBike::INPUT_LEAN_FORWARD;
    }
    if ((t / 50) % 9 == 4) {
        word |= GameBike::INPUT_BRAKE;
    }
    if ((t / 23) % 7 == 3) {
        word |= ((t * 13) % 255 - 127) << 16 & 0xff0000;
    }
    if (b.hasBigAir() && b.isControllable() && !b.isTrickActive()) {
        word |= core::tables::Tables::getValue(GameBike::TRICKS, 8, GameBike::TRICK_ANIMATION) + 1;
    }
    return word;
}

// The counter a ride reached after tick `at`: the first hash written past it.
size_t firstCounterAfter(const std::vector<uint64_t>& hashes, int32_t at) {
    size_t i = static_cast<size_t>(at);
    while (i < hashes.size() && hashes[i] == 0) {
        ++i;
    }
    return i + 1;
}

// Where the reference ride is interrupted, chosen as the ride goes.
enum ResumeMoment : uint32_t {
    RESUME_IN_AIR = 1,
    RESUME_MID_TRICK = 2,
    RESUME_CRASHED = 4,
    RESUME_RESPAWNED = 8,
    RESUME_AFTER_REQUEST = 16,
    RESUME_ALL_MOMENTS = 31,
};

// One interruption: the counter the ride stops at, the keys and lean it
// holds there, and the results a stop there writes into the header.
struct ResumePoint {
    int32_t at = 0;
    int32_t held = 0;
    uint32_t moments = 0;
    int32_t time = 0, score = 0, farthestJump = 0, highestJump = 0;
};

// The uninterrupted ride, ridden once: at each point the held keys and lean
// alone, on the tick after ORed into the script's word, as a resumed ride
// has them. Its hashes and words are indexed by tick counter.
struct ResumeReference {
    std::vector<uint64_t> hashes;
    std::vector<int32_t> words;
    std::vector<ResumePoint> points;
    RideBytes recording;
    uint32_t moments = 0;
    int32_t crashes = 0, respawns = 0;
};

void putBigEndian(Bytes& bytes, size_t at, int32_t v) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
}

// The recording a stop at point.at writes, cut from the whole ride's: its
// records before that counter, then the end record, with the results of
// that counter in the header.
RideBytes recordingCutAt(const RideBytes& whole, const ResumePoint& point) {
    using GameBike = game3d::Bike;
    const Bytes all = rideVector(whole);
    Bytes cut(all.begin(), all.begin() + GameBike::RECORDING_HEADER);
    putBigEndian(cut, GameBike::HEADER_TIME, point.time);
    putBigEndian(cut, GameBike::HEADER_SCORE, point.score);
    putBigEndian(cut, GameBike::HEADER_FARTHEST_JUMP, point.farthestJump);
    putBigEndian(cut, GameBike::HEADER_HIGHEST_JUMP, point.highestJump);
    size_t pos = GameBike::RECORDING_HEADER;
    int32_t tick = 0, lastKept = -1;
    while (pos + 3 <= all.size() && tick < point.at) {
        if ((all[pos] << 16 | all[pos + 1] << 8 | all[pos + 2]) == GameBike::END_RECORD) {
            break;
        }
        if (lastKept >= 0) {
            cut.push_back(static_cast<uint8_t>(tick - lastKept));
        }
        cut.insert(cut.end(), all.begin() + static_cast<ptrdiff_t>(pos),
                   all.begin() + static_cast<ptrdiff_t>(pos + 3));
        lastKept = tick;
        if (pos + 3 < all.size()) {
            tick += all[pos + 3];
        }
        pos += 4;
    }
    if (lastKept >= 0) {
        cut.push_back(static_cast<uint8_t>(point.at - lastKept));
    }
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        cut.push_back(static_cast<uint8_t>(GameBike::END_RECORD >> shift));
    }
    return rideBytes(cut);
}

class Resume : public Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        listener = jnew<ResumeRespawnListener>(terrain);
        listener->rideMap = terrain;
        verletphysics3d::VerletSystem3d::setListener(listener);
    }
    void TearDown() override {
        listener->rideBike = nullptr;
        Recording::TearDown();
    }
    JavaPtr<GameBike> startBike() {
        JavaPtr<GameBike> b = makeBike();
        listener->rideBike = b.get();
        b->respawnAt(0, terrain);
        return b;
    }
    // Whether the reference ride stops at counter t: ticks 0 and 1, a
    // moment it waits for, or else evenly over the ticks left; never two
    // ticks running past the start, nor in the ride's last ticks.
    static bool interruptsAt(const ResumeReference& ref, int32_t t, bool moment) {
        const int32_t left = static_cast<int32_t>(RESUME_POINTS - ref.points.size());
        if (left == 0 || t >= RESUME_RIDE_TICKS - 2) {
            return false;
        }
        if (t <= 1) {
            return true;
        }
        const int32_t last = ref.points.back().at;
        return t >= last + 2 && (moment || t >= last + (RESUME_RIDE_TICKS - 3 - last) / left);
    }
    ResumeReference rideReference() {
        ResumeReference ref;
        JavaPtr<GameBike> b = startBike();
        b->startRecording(0);
        // Counter -> the moments the ride is in when it gets there.
        std::vector<uint32_t> moments(RESUME_RIDE_TICKS + 32, 0);
        int32_t carried = 0;  // the held word of a point on the tick before
        bool air = false, trick = false;
        while (b->tickCounter < RESUME_RIDE_TICKS) {
            const int32_t t = b->tickCounter;
            const uint32_t due = moments[static_cast<size_t>(t)];
            int32_t word;
            if (interruptsAt(ref, t, due != 0)) {
                ResumePoint p;
                p.at = t;
                p.held = t == 0 ? 0 : b->recordedInput & 0x00ffff00;
                p.moments = due;
                p.time = b->getTimeTicks();
                p.score = b->score;
                p.farthestJump = b->farthestJump;
                p.highestJump = b->highestJump;
                ref.points.push_back(p);
                ref.moments |= due;
                word = p.held | carried;
                carried = p.held;
            } else {
                word = resumeRideWord(*b) | carried;
                carried = 0;
            }
            ref.words.resize(static_cast<size_t>(t) + 1, 0);
            ref.words.back() = word;
            const bool wasCrashed = b->isCrashed();
            b->input |= word;
            b->tick(terrain);
            const int32_t now = b->tickCounter;
            ref.hashes.resize(static_cast<size_t>(now), 0);
            ref.hashes.back() = rideHash(*b);
            auto mark = [&](int32_t at, uint32_t moment) {
                if (at < static_cast<int32_t>(moments.size())) {
                    moments[static_cast<size_t>(at)] |= moment;
                }
            };
            bool inAir = !b->isGrounded() && b->hasBigAir();
            if (inAir && !air) {
                mark(now, RESUME_IN_AIR);
            }
            air = inAir;
            if (b->isTrickActive() && !trick) {
                mark(now + 5, RESUME_MID_TRICK);
            }
            trick = b->isTrickActive();
            if ((word & 0xff) != 0) {
                mark(now, RESUME_AFTER_REQUEST);  // the tick after the request's
            }
            if (b->isCrashed() && !wasCrashed) {
                ++ref.crashes;
                mark(now + 20, RESUME_CRASHED);
            }
            if (wasCrashed && !b->isCrashed()) {
                ++ref.respawns;
                mark(now, RESUME_RESPAWNED);
            }
        }
        b->stopRecording(false);
        ref.recording = b->getReplay();
        return ref;
    }
    // Ticks to `to` with the reference's words, each hash after `from`.
    void rideOn(GameBike& b, const ResumeReference& ref, int32_t to, std::vector<uint64_t>* hashes,
                int32_t from = -1) {
        while (b.tickCounter < to) {
            b.input |= ref.words[static_cast<size_t>(b.tickCounter)];
            b.tick(terrain);
            if (hashes != nullptr && b.tickCounter > from) {
                hashes->resize(static_cast<size_t>(b.tickCounter), 0);
                hashes->back() = rideHash(b);
            }
        }
    }
    JavaPtr<ResumeRespawnListener> listener;
};

TEST_F(Resume, AResumedRideEqualsTheUninterruptedOneAtEveryLaterTick) {
    // Interrupted at ticks 0 and 1, in the air, mid-trick, crashed, right
    // after a respawn, one tick after a trick request, and in between.
    const ResumeReference ref = rideReference();
    ASSERT_EQ(ref.points.size(), RESUME_POINTS);
    ASSERT_EQ(ref.moments, static_cast<uint32_t>(RESUME_ALL_MOMENTS)) << ref.moments;
    EXPECT_GE(ref.crashes, 2);
    EXPECT_GE(ref.respawns, 2);
    const std::vector<uint64_t>& expected = ref.hashes;

    // A ride stopped at a point recorded what the cut holds: stopped for
    // real at the start and at the first point of each moment.
    uint32_t stoppedFor = 0;
    for (const ResumePoint& point : ref.points) {
        if (point.at > 1 && (point.moments & ~stoppedFor) == 0) {
            continue;
        }
        SCOPED_TRACE(point.at);
        stoppedFor |= point.moments;
        JavaPtr<GameBike> stopped = startBike();
        stopped->startRecording(0);
        rideOn(*stopped, ref, point.at, nullptr);
        ASSERT_EQ(stopped->tickCounter, point.at);
        EXPECT_EQ(stopped->recordedInput & 0x00ffff00, point.held);
        stopped->stopRecording(false);
        EXPECT_EQ(rideVector(stopped->getReplay()),
                  rideVector(recordingCutAt(ref.recording, point)));
    }

    for (const ResumePoint& point : ref.points) {
        SCOPED_TRACE(point.at);
        const int32_t at = point.at;
        JavaPtr<GameBike> resumed = startBike();
        ASSERT_EQ(resumed->resumeFromReplay(recordingCutAt(ref.recording, point), terrain),
                  nullptr);
        // Ticks 0 to at run (one more when that tick respawned the bike).
        ASSERT_GE(resumed->tickCounter, at + 1);
        ASSERT_EQ(static_cast<size_t>(resumed->tickCounter), firstCounterAfter(expected, at));
        EXPECT_EQ(resumed->input, point.held);
        std::vector<uint64_t> got(static_cast<size_t>(resumed->tickCounter), 0);
        got.back() = rideHash(*resumed);
        // The held word stays in the input word: the next tick ORs into it.
        rideOn(*resumed, ref, RESUME_RIDE_TICKS, &got);
        std::vector<uint64_t> tail(expected.begin() + at, expected.end());
        std::vector<uint64_t> gotTail(got.begin() + at, got.end());
        EXPECT_EQ(firstDifference(tail, gotTail), -1);

        // The resumed ride's final recording replays to the same hashes.
        resumed->stopRecording(false);
        ASSERT_EQ(RecordingCheck::check(resumed->getReplay(), RecordingCheck::NEED_NEW_LAYOUT),
                  nullptr);
        JavaPtr<GameBike> player = jnew<GameBike>();
        player->setReplay(resumed->getReplay(), 0, GameBike::Renderer(), 0);
        listener->rideBike = player.get();
        player->respawnAt(0, terrain);
        player->startPlayBack();
        std::vector<uint64_t> replayed;
        while (player->tickCounter < RESUME_RIDE_TICKS) {
            player->tick(terrain);
            if (player->tickCounter > at) {
                replayed.resize(static_cast<size_t>(player->tickCounter), 0);
                replayed.back() = rideHash(*player);
            }
        }
        ASSERT_GE(replayed.size(), static_cast<size_t>(at));
        std::vector<uint64_t> replayTail(replayed.begin() + at, replayed.end());
        EXPECT_EQ(firstDifference(tail, replayTail), -1);
    }
}

}  // namespace
}  // namespace vx::test
