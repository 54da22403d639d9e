// The game's saves on real record stores in a temporary documents
// directory: defaults of a fresh installation, the record layouts byte for
// byte, a write read back by a new game object, the fingerprints of best and
// interrupted rides, the options' bike and character, and damaged records
// (cut at every offset, bad slots, lengths, counts and medals): never a
// crash, the readable part kept, the store named in the log, the other
// stores untouched and the original bytes kept aside before the next save.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../menu/MenuFixture.h"
#include "BikeFixtures.h"
#include "TableStore.h"
#include "core/RM.h"
#include "game3d/Bike.h"
#include "game3d/BuildFingerprint.h"
#include "game3d/Game3d.h"
#include "java/io/AppPaths.h"
#include "java/io/FileFaults.h"
#include "javax/microedition/rms/RecordStore.h"
#include "verletphysics3d/VerletSystem3d.h"

#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vx::test {
namespace {

using game3d::Game3d;
using SaveBytes = std::vector<uint8_t>;

// The game object with the saves' protected steps in reach.
class SavingGame : public Game3d {
  public:
    VX_CLASS(SavingGame, Game3d, "vaultrix.test.SavingGame")
    SavingGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    using Game3d::checkStoredOptions;
    using Game3d::markInterruptedRide;
};

// Writes big-endian, the order of Java's DataOutput: shifts 24, 16, 8, 0 turn 0x12345678 into 12
// 34 56 78. The cast keeps the low eight bits of each shift, so -1 becomes four 0xFF bytes.
void savesAppendInt(SaveBytes& out, int32_t v) {
    for (int32_t shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// Keeps the low 16 bits, high byte first: 25 becomes 00 19. A value above 0xFFFF would lose its
// upper bits without a sign.
void savesAppendShort(SaveBytes& out, int32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// `more` must not be `out` itself: inserting a vector's own range into it is undefined, as the
// insertion may reallocate the source.
void savesAppend(SaveBytes& out, const SaveBytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// A recording of mission m that the recording check accepts: 600 quiet
// ticks (a record every 255 ticks, then the end record).
SaveBytes savesRide(int32_t m, int32_t score) {
    // The result is 47 bytes: eight ints of header (32 bytes), then 15 bytes of records. The
    // offsets and sizes expected by the tests below build on that length.
    SaveBytes r;
    for (int32_t v : {m, 0, 0, 600, score, 0, 0, game3d::Bike::NEW_FORMAT}) {
        savesAppendInt(r, v);
    }
    // The waits 255, 255 and 90 add up to the 600 ticks given in the header, so a change to one
    // needs a change to the other.
    savesAppend(r, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 90, 0, 0xff, 0xff});
    return r;
}

// Copies through an unsigned view because the Java array holds signed chars: 0xFF arrives as -1
// with its bits unchanged. The array owns its copy, so the vector may be a temporary.
Game3d::Bytes savesJavaBytes(const SaveBytes& v) {
    Game3d::Bytes b(new JArray<signed char>(static_cast<int32_t>(v.size())));
    std::copy(v.begin(), v.end(), reinterpret_cast<uint8_t*>(b->data));
    return b;
}

// Null becomes an empty vector, so a store without a record and an array of length 0 look the same
// to the tests, which ask with empty().
SaveBytes savesVector(const Game3d::Bytes& b) {
    if (b == nullptr) {
        return {};
    }
    const auto* p = reinterpret_cast<const uint8_t*>(b->data);
    return SaveBytes(p, p + b->length);
}

JavaPtr<java::lang::String> savesName(const std::string& s) {
    return JavaPtr<java::lang::String>(new java::lang::String(s.c_str()));
}

// The position in this array is the store number that putRecord, setStoreDirty, isDirty and
// deleteRecordStore take: 1 is progress, 2 highscores. launch registers the names in this order,
// so reordering them would shift all these numbers.
const char* const SAVE_STORE_NAMES[4] = {"VAULTRIX_opt", "VAULTRIX_prg", "VAULTRIX_his",
                                         "VAULTRIX_itr"};

// Statistics 456 (value in column 4, 25 rows) and achievements 457 (column
// 6, 14 rows) beside the small menu set.
nlohmann::json savesManifest() {
    // The tables are appended to the menu set's own resources. Both are filled with zeros, and
    // their widths of 5 and 7 make the value columns 4 and 6 the last ones of a row.
    nlohmann::json manifest = menuSetManifest();
    auto table = [](int32_t id, const char* name, int32_t width, int32_t rows) {
        return nlohmann::json{{"id", id},
                              {"name", name},
                              {"type", "int"},
                              {"width", width},
                              {"values", std::vector<int32_t>(width * rows, 0)}};
    };
    manifest["resources"].push_back(table(456, "statistics", 5, 25));
    manifest["resources"].push_back(table(457, "achievements", 7, 14));
    return manifest;
}

// Fixture whose "process" can be restarted at will: launch drops the static store state and builds
// a new game object, while the files under root stay. What a test reads after launch has therefore
// passed through the files, apart from table cells, which keep their values until a loader writes
// them.
class Saves : public ::testing::Test {
  protected:
    // The order matters: the tables, the framework and the documents path have to be in place
    // before launch, whose loaders read all three.
    void SetUp() override {
        ASSERT_TRUE(copyBundleTables(tables, VX_BUNDLE_DIR));
        vxtest::setUpFramework();
        gui::Widget::resetScrollIndicators();
        verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate();
        loadMenuSet(dir, menuSetMenus(), savesManifest());
        // The damage table writes a few thousand synced files: in memory
        // when the machine offers it.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        // mkdtemp replaces the six X characters in place, so it needs a writable string; the
        // finished name is then taken over as root.
        std::string pattern = base / "vx-saves-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setAppPaths(root.c_str(), root.c_str());
        launch();
    }
    // Runs after a failed assertion too, so an armed write fault or a remembered store cannot leak
    // into the next test. The stores are forgotten before their directory goes.
    void TearDown() override {
        java::io::FileFaults::disarmAll();
        core::RM::forgetRMS();
        javax::microedition::rms::RecordStore::forgetAllStores();
        ::setAppPaths(nullptr, nullptr);
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        verletphysics3d::VerletSystem3d::setListener(nullptr);
        gui::Widget::resetScrollIndicators();
    }

    // A new process over the same documents: forgotten mirror, named stores,
    // a new game object that has run its loaders.
    void launch(bool load = true) {
        // Mirror and open stores are static and outlive the game object. Without forgetting both,
        // the next load could be answered from memory and prove nothing about the files.
        core::RM::forgetRMS();
        javax::microedition::rms::RecordStore::forgetAllStores();
        JavaPtr<core::RM::Names> names(new core::RM::Names(4));
        for (int32_t i = 0; i < 4; ++i) {
            (*names)[i] = savesName(SAVE_STORE_NAMES[i]);
        }
        core::RM::initRMS(names);
        game = jnew<SavingGame>();
        game->setInitialOptions(true);
        // Tests pass false when something must happen between construction and loading, such as
        // setting lostRide before loadHighscore, or when they drive the loading states themselves.
        if (load) {
            game->loadProgress();
            game->loadHighscore();
        }
    }
    // The record of a store as its file holds it (empty when none).
    SaveBytes fileRecord(const std::string& name) {
        // Takes a name, not a store number, so it also reaches the "_bad" copies, which are not
        // among the four registered names.
        return savesVector(core::RM::getRMSBytes(savesName(name)));
    }
    // Writes the record without going through the game's save methods, so damaged layouts can be
    // stored. A failed assertion here leaves this helper only, and the calling test goes on.
    void putRecord(int32_t store, const SaveBytes& bytes) {
        core::RM::writeRMSBytes(savesName(SAVE_STORE_NAMES[store]), savesJavaBytes(bytes));
        ASSERT_EQ(core::RM::getRMSError(), 0);
    }
    int32_t statistic(int32_t row) { return core::RM::getValue(456, row, 4); }
    int32_t achievement(int32_t row) { return core::RM::getValue(457, row, 6); }
    // Gives a reference into the table itself, indexed by cell and not by row and column. The
    // fingerprint tests change a cell through it to imitate another build, and have to undo the
    // change before they expect the old fingerprint again.
    int32_t& tableCell(int32_t table, int32_t index) { return (*tables.getInts(table))[index]; }

    TableStore tables;
    MenuSourceDir dir;
    std::filesystem::path root;
    JavaPtr<SavingGame> game;
};

// 130 bytes: masks, 25 statistics (1000 i + 7), 14 achievements (i - 5).
SaveBytes savesProgressRecord() {
    // Layout: three masks at 0, 4 and 8, the statistics count at 12, 25 ints from 14, the
    // achievements count at 114, 14 single bytes from 116. That makes 12 + 2 + 100 + 2 + 14 = 130
    // bytes, and the damage cases patch these offsets.
    SaveBytes r = {0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x03};
    savesAppendShort(r, 25);
    for (int32_t i = 0; i < 25; ++i) {
        savesAppendInt(r, 1000 * i + 7);
    }
    savesAppendShort(r, 14);
    for (int32_t i = 0; i < 14; ++i) {
        // Runs from -5 to 8, so the first five bytes are negative as signed values (-5 is 0xFB). A
        // reader that took them as unsigned would give 251.
        r.push_back(static_cast<uint8_t>(i - 5));
    }
    return r;
}

// Mission records (mission m, slot s: 100 m + s; medals m % 4; fingerprint
// slots as given), then the ride entries.
SaveBytes savesHighscoreRecord(const std::vector<std::pair<int32_t, SaveBytes>>& rides,
                               const std::vector<int32_t>& bestFingerprints = {}) {
    // Layout: mission count at 0, 49 ints from 2 to 197, ride count at 198, ride entries from 200.
    // Slot s of mission m lies at 2 + 4 * (7 * m + s).
    SaveBytes r = {0x00, 0x07};
    for (int32_t m = 0; m < 7; ++m) {
        for (int32_t s = 0; s < 7; ++s) {
            // Slot 1 holds the medal and is kept within 0 to 3, because the loader treats a medal
            // such as 9 as damage. The other slots get a value that names their place, such as 305
            // for mission 3, slot 5.
            int32_t v = s == 1 ? m % 4 : 100 * m + s;
            // Missions beyond the given list keep 100 * m in slot 0. With three fingerprints
            // given, mission 3 still holds 300, a value that is not computed from the build.
            if (s == 0 && m < static_cast<int32_t>(bestFingerprints.size())) {
                v = bestFingerprints[m];
            }
            savesAppendInt(r, v);
        }
    }
    savesAppendShort(r, static_cast<int32_t>(rides.size()));
    for (const auto& [slot, ride] : rides) {
        // Each entry has nine bytes before its ride: four fixed marker bytes, the slot, then the
        // length as an int. In the first entry the slot is byte 204 and the length starts at 205.
        savesAppend(r, {0x4E, 0x4F, 0x55, 0x53, static_cast<uint8_t>(slot)});
        savesAppendInt(r, static_cast<int32_t>(ride.size()));
        savesAppend(r, ride);
    }
    return r;
}

TEST_F(Saves, AFreshInstallationHasTheDefaults) {
    // Non-zero values go in first; otherwise the zeros expected below could be left over from the
    // tables' initial state instead of coming from the load.
    for (int32_t i = 0; i < 25; ++i) {
        core::RM::setValue(456, i, 4, 9);
    }
    core::RM::setValue(457, 3, 6, 9);
    launch();
    // The options as a new installation reads them: no store 0.
    for (int32_t option = 0; option < 5; ++option) {
        // launch has already set initial options, so they are overwritten with 7 to show that
        // loadRMS itself brings the defaults back when there is no stored record.
        game->setOption(option, 7);
    }
    game->loadRMS();
    const int32_t defaults[] = {0, 0, 1, 1, 1};
    for (int32_t option = 0; option < 5; ++option) {
        EXPECT_EQ(game->getOption(option), defaults[option]) << "option " << option;
    }
    // The masks of a fresh start: 0x30D has bits 0, 2, 3, 8 and 9 set, 5 has bits 0 and 2, and 1
    // has bit 0.
    EXPECT_EQ(game->unlockedTricks, 0x30D);
    EXPECT_EQ(game->unlockedBikes, 5);
    EXPECT_EQ(game->unlockedCharacters, 1);
    for (int32_t i = 0; i < 25; ++i) {
        EXPECT_EQ(statistic(i), 0) << i;
    }
    for (int32_t i = 0; i < 14; ++i) {
        EXPECT_EQ(achievement(i), 0) << i;
    }
    ASSERT_NE(game->missionBests, nullptr);
    // Seven missions with seven slots each, the same 49 ints that the highscore record stores.
    for (int32_t i = 0; i < 49; ++i) {
        EXPECT_EQ((*game->missionBests)[i], 0);
    }
    for (int32_t m = 0; m < 7; ++m) {
        EXPECT_EQ(game->getGhost(m), nullptr);
        EXPECT_EQ(game->getReplay(m), nullptr);
    }
}

TEST_F(Saves, GoldenProgressRecordReadsAndWritesBackByteForByte) {
    const SaveBytes record = savesProgressRecord();
    ASSERT_EQ(record.size(), 130u);
    putRecord(1, record);
    launch();
    EXPECT_EQ(game->unlockedTricks, 0x12345678);
    EXPECT_EQ(game->unlockedBikes, 0x7F);
    EXPECT_EQ(game->unlockedCharacters, 3);
    EXPECT_EQ(statistic(24), 24007);
    // Checks the sign as well: the stored byte 0xFB has to come back as -5.
    EXPECT_EQ(achievement(0), -5);
    EXPECT_EQ(achievement(13), 8);
    // With the stored record gone, the comparison below can succeed only on bytes that
    // saveProgress has written itself, not on those put there above.
    core::RM::deleteRecordStore(1);
    game->saveProgress();
    EXPECT_EQ(fileRecord("VAULTRIX_prg"), record);
}

// A bundle without the statistics and achievements tables: the stored
// values are no damage; they are saved back as read, launch after launch,
// and nothing is set aside as "_bad".
TEST_F(Saves, ProgressWithoutItsTablesIsKeptAsReadAndNotSetAside) {
    loadMenuBundle(dir, menuSetManifest());
    // Confirms that the second manifest has really replaced the tables of SetUp; with the tables
    // still there, the test would pass without meeting its case.
    ASSERT_EQ(core::RM::getHeight(456), 0);
    ASSERT_EQ(core::RM::getHeight(457), 0);
    const SaveBytes record = savesProgressRecord();
    putRecord(1, record);
    // The second launch reads what the first one saved, so a block dropped or shortened on writing
    // shows up even if the first read was right.
    for (int32_t run = 0; run < 2; ++run) {
        SCOPED_TRACE("launch " + std::to_string(run + 1));
        launch();
        EXPECT_EQ(game->unlockedTricks, 0x12345678);
        // Nothing has changed since the load, so the store is marked dirty to ask for a write.
        core::RM::setStoreDirty(1);
        game->saveProgress();
        EXPECT_EQ(fileRecord("VAULTRIX_prg"), record);
        EXPECT_TRUE(fileRecord("VAULTRIX_prg_bad").empty());
    }
}

TEST_F(Saves, ProgressOfAnotherTableSizeSkipsThatBlockOnly) {
    struct Case {
        const char* what;
        int32_t statistics;
        int32_t achievements;
    } cases[] = {{"24 statistics (96 bytes skipped)", 24, 14}, {"15 achievements", 25, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The -1 marks let the test tell "left alone" from "read": stored statistics start at 50
        // and stored achievements at 70.
        for (int32_t i = 0; i < 25; ++i) {
            core::RM::setValue(456, i, 4, -1);
        }
        core::RM::setValue(457, 2, 6, -1);
        SaveBytes r = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4};
        savesAppendShort(r, c.statistics);
        for (int32_t i = 0; i < c.statistics; ++i) {
            savesAppendInt(r, 50 + i);
        }
        savesAppendShort(r, c.achievements);
        for (int32_t i = 0; i < c.achievements; ++i) {
            r.push_back(static_cast<uint8_t>(70 + i));
        }
        putRecord(1, r);
        launch();
        EXPECT_EQ(game->unlockedCharacters, 4);
        // With 24 statistics the block does not fit the 25 rows and is skipped whole, so row 0
        // stays -1. The reader must still step over its 24 * 4 bytes to find the achievements,
        // where row 2 reads 70 + 2 = 72. With 15 achievements it is the other way round.
        EXPECT_EQ(statistic(0), c.statistics == 25 ? 50 : -1);
        EXPECT_EQ(achievement(2), c.achievements == 14 ? 72 : -1);
    }
}

TEST_F(Saves, GoldenHighscoreRecordWithTwoRidesAndTheirFingerprints) {
    const int32_t fp1 = game3d::BuildFingerprint::compute(1);
    const int32_t fp4 = game3d::BuildFingerprint::compute(4);
    // A fingerprint of 0 is what a save without one holds, so a computed 0 would make the two
    // cases indistinguishable.
    ASSERT_NE(fp1, 0);
    const SaveBytes ride1 = savesRide(1, 11);
    const SaveBytes ride4 = savesRide(4, 44);
    const SaveBytes record =
        savesHighscoreRecord({{1, ride1}, {4, ride4}}, {0, fp1, 0, 0, fp4, 0, 0});
    // Two rides of 47 bytes with nine bytes before each: 200 + 2 * 56 = 312.
    ASSERT_EQ(record.size(), 200u + 2 * (9 + ride1.size()));
    putRecord(2, record);
    launch();
    // Index 7 * m + s: mission 3, slot 5 holds 305. The next line reads mission 6's medal, 6 % 4 =
    // 2.
    EXPECT_EQ((*game->missionBests)[7 * 3 + 5], 305);
    EXPECT_EQ((*game->missionBests)[7 * 6 + 1], 2);
    EXPECT_EQ(savesVector(game->getGhost(1)), ride1);
    EXPECT_EQ(savesVector(game->getGhost(4)), ride4);
    // The record has no entry for mission 0, and a mission without a ride answers null, not an
    // empty array.
    EXPECT_EQ(game->getGhost(0), nullptr);
    // Deleted for the same reason as in the progress test: the bytes compared below must be new
    // ones.
    core::RM::deleteRecordStore(2);
    game->saveHighscore();
    EXPECT_EQ(fileRecord("VAULTRIX_his"), record);
}

TEST_F(Saves, HighscoresWithoutRidesAre200BytesAndALaterEntryForASlotWins) {
    // Count, 49 ints and a ride count of zero: 2 + 196 + 2 bytes.
    game->saveHighscore();
    EXPECT_EQ(fileRecord("VAULTRIX_his").size(), 200u);

    const SaveBytes first = savesRide(2, 1);
    const SaveBytes later = savesRide(2, 2);
    putRecord(2, savesHighscoreRecord({{2, first}, {2, later}}));
    launch();
    // Read from bestRides and not through getGhost, since slot 0 of mission 2 holds the filler 200
    // here and getGhost compares that slot with the build's fingerprint.
    EXPECT_EQ(savesVector((*game->bestRides)[2]), later);

    // The same through the stream form of the entry reader.
    SaveBytes entries;
    // The stream form starts at the ride count, without the 198 bytes of mission records before
    // it.
    savesAppendShort(entries, 2);
    for (const SaveBytes* ride : {&first, &later}) {
        savesAppend(entries, {0x4E, 0x4F, 0x55, 0x53, 2});
        savesAppendInt(entries, static_cast<int32_t>(ride->size()));
        savesAppend(entries, *ride);
    }
    auto rides = game->loadReplays(core::RM::getDataInput(savesJavaBytes(entries)), nullptr);
    ASSERT_NE(rides, nullptr);
    // The array has a place for each of the seven missions, though both entries went to slot 2.
    ASSERT_EQ(rides->length, 7);
    EXPECT_EQ(savesVector((*rides)[2]), later);
}

TEST_F(Saves, EverythingWrittenReadsBackInANewGameObject) {
    game->unlockedTricks = 0x7FFFF;
    game->unlockedBikes = 0x1F;
    game->unlockedCharacters = 0xF;
    for (int32_t i = 0; i < 25; ++i) {
        core::RM::setValue(456, i, 4, 3 * i + 1);
    }
    for (int32_t i = 0; i < 14; ++i) {
        core::RM::setValue(457, i, 6, i % 3);
    }
    // Column 1 is again kept to medal values from 0 to 3, so that the loader does not take it for
    // damage.
    for (int32_t i = 0; i < 49; ++i) {
        (*game->missionBests)[i] = i % 7 == 1 ? i % 4 : 1000 + i;
    }
    // These calls have to come after the loop above: keeping a best ride writes its fingerprint
    // into slot 0 of the mission, which the loop would overwrite, and getGhost would then refuse
    // the ride.
    game->keepFinishedRide(3, savesJavaBytes(savesRide(3, 30)), true);
    game->keepFinishedRide(5, savesJavaBytes(savesRide(5, 50)), true);
    game->keepFinishedRide(6, savesJavaBytes(savesRide(6, 60)), false);
    // Taken after keepFinishedRide, so the copy includes the fingerprints of missions 3 and 5.
    std::vector<int32_t> bests(game->missionBests->data, game->missionBests->data + 49);
    game->saveProgress();
    game->saveHighscore();
    // Table cells outlive the game object, so they are cleared here; otherwise the statistics
    // could match after launch without having been read.
    for (int32_t i = 0; i < 25; ++i) {
        core::RM::setValue(456, i, 4, 0);
    }
    launch();
    EXPECT_EQ(game->unlockedTricks, 0x7FFFF);
    EXPECT_EQ(game->unlockedBikes, 0x1F);
    EXPECT_EQ(game->unlockedCharacters, 0xF);
    for (int32_t i = 0; i < 25; ++i) {
        EXPECT_EQ(statistic(i), 3 * i + 1);
    }
    for (int32_t i = 0; i < 14; ++i) {
        EXPECT_EQ(achievement(i), i % 3);
    }
    EXPECT_EQ(std::vector<int32_t>(game->missionBests->data, game->missionBests->data + 49), bests);
    EXPECT_EQ(savesVector(game->getGhost(3)), savesRide(3, 30));
    EXPECT_EQ(savesVector(game->getGhost(5)), savesRide(5, 50));
    // The last rides live in memory only; a ride that was no best is no ghost.
    EXPECT_EQ(game->getGhost(6), nullptr);
    EXPECT_EQ(game->getReplay(6), nullptr);
}

TEST_F(Saves, StoreNamesComeFromTheApplicationNameOrRs) {
    // Drops the names that launch registered, so the ones checked below must come from the game's
    // own initRMS.
    core::RM::forgetRMS();
    game->initRMS();  // no descriptor read yet
    auto names = core::RM::getStoreNames();
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->length, 4);
    EXPECT_STREQ((*names)[0]->val(), "rs_opt");
    EXPECT_STREQ((*names)[3]->val(), "rs_itr");
}

TEST_F(Saves, StoredBikeOrCharacterOutsideTheirTablesTakeTheDefault) {
    // The row counts of the two tables are the limits: valid indexes run from 0 to height - 1, so
    // the height itself is the first value outside.
    const int32_t bikes = tables.getHeight(353);
    const int32_t characters = tables.getHeight(354);
    ASSERT_GT(bikes, 0);
    struct Case {
        int32_t bike;
        int32_t character;
        int32_t wantBike;
        int32_t wantCharacter;
    } cases[] = {{bikes - 1, characters - 1, bikes - 1, characters - 1},
                 {bikes, 0, 0, 0},
                 {-1, characters, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bike) + " " + std::to_string(c.character));
        game->setOption(0, c.bike);
        game->setOption(1, c.character);
        // Saving leaves the store not dirty, which the next line confirms. A dirty mark seen after
        // checkStoredOptions was therefore set by that check.
        game->saveStore(0, game->getOptions());
        ASSERT_FALSE(core::RM::isDirty(0));
        testing::internal::CaptureStderr();
        game->checkStoredOptions();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(game->getOption(0), c.wantBike);
        EXPECT_EQ(game->getOption(1), c.wantCharacter);
        // In the second case only the bike is wrong, in the third both are. One corrected value is
        // enough to expect the dirty mark and a log line naming the store; the first case must
        // produce neither.
        const bool mended = c.wantBike != c.bike || c.wantCharacter != c.character;
        EXPECT_EQ(core::RM::isDirty(0), mended);
        EXPECT_EQ(log.find("VAULTRIX_opt") != std::string::npos, mended) << log;
    }
}

// ---- fingerprints

TEST_F(Saves, FingerprintOfABestRideDecidesWhetherItIsAGhost) {
    game->keepFinishedRide(2, savesJavaBytes(savesRide(2, 7)), true);
    // Index 14 is slot 0 of mission 2 (7 * 2 + 0), where the best ride's fingerprint lives.
    EXPECT_EQ((*game->missionBests)[14], game3d::BuildFingerprint::compute(2));
    game->saveHighscore();
    const SaveBytes stored = fileRecord("VAULTRIX_his");

    launch();
    EXPECT_EQ(savesVector(game->getGhost(2)), savesRide(2, 7));

    // Another build: a cell of the physics definitions changed.
    tableCell(467, 0) += 1;
    launch();
    testing::internal::CaptureStderr();
    EXPECT_EQ(game->getGhost(2), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("VAULTRIX_his: mission 2: best ride of fingerprint"), std::string::npos)
        << log;
    // Its bytes survive the next save, and a new best replaces them.
    core::RM::deleteRecordStore(2);
    game->saveHighscore();
    // Equality covers slot 0 too: a refused ride keeps its old fingerprint and is not relabelled
    // with that of the current build.
    EXPECT_EQ(fileRecord("VAULTRIX_his"), stored);
    game->keepFinishedRide(2, savesJavaBytes(savesRide(2, 8)), true);
    EXPECT_EQ(savesVector(game->getGhost(2)), savesRide(2, 8));
    // The new best was kept in memory only, so setting the cell back leaves no stored ride with
    // the changed fingerprint.
    tableCell(467, 0) -= 1;

    // A save from before fingerprints holds 0 there.
    putRecord(2, savesHighscoreRecord({{2, savesRide(2, 7)}}, {0, 0, 0}));
    launch();
    testing::internal::CaptureStderr();
    EXPECT_EQ(game->getGhost(2), nullptr);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("fingerprint 0x00000000 refused"), std::string::npos) << log;

    // A ride of the build before the last change to the bike's step (its
    // tables unchanged) is refused, not replayed into another ride.
    const int32_t before =
        game3d::BuildFingerprint::compute(2, game3d::BuildFingerprint::SIMULATION_VERSION - 1);
    // The third list entry belongs to mission 2. The tables are the bundle's again, so only the
    // simulation version distinguishes this fingerprint from the current one.
    putRecord(2, savesHighscoreRecord({{2, savesRide(2, 7)}}, {0, 0, before}));
    launch();
    testing::internal::CaptureStderr();
    EXPECT_EQ(game->getGhost(2), nullptr);
    log = testing::internal::GetCapturedStderr();
    char refused[96];
    // Eight hex digits with leading zeros, so the expected text matches the log for small
    // fingerprints as well.
    std::snprintf(refused, sizeof refused, "mission 2: best ride of fingerprint 0x%08x refused",
                  static_cast<unsigned>(before));
    EXPECT_NE(log.find(refused), std::string::npos) << log;
}

TEST_F(Saves, FingerprintOfTheInterruptedRideDecidesWhetherItResumes) {
    const SaveBytes ride = savesRide(3, 0);
    // physicsChange is added to a physics cell between the save and the next launch; marked says
    // whether the ride's fingerprint is noted before saving.
    struct Case {
        const char* what;
        int32_t physicsChange;
        bool marked;
        bool resumes;
    } cases[] = {{"same build", 0, true, true},
                 {"another build", 1, true, false},
                 {"saved before fingerprints", 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the highscores of the previous case, because the interrupted ride's fingerprint
        // is stored there and would otherwise make the unmarked case look marked.
        core::RM::deleteRecordStore(2);
        launch();
        if (c.marked) {
            // Ride and fingerprint go to different stores: the bytes to the interrupted ride's,
            // the fingerprint to the mission's slot 6 in the highscores. So the mark has to be set
            // before saveHighscore.
            game->markInterruptedRide(savesJavaBytes(ride));
        }
        game->saveHighscore();
        game->saveStore(Game3d::STORE_INTERRUPTED_RIDE, savesJavaBytes(ride));

        tableCell(467, 0) += c.physicsChange;
        // Started without its loaders because loadHighscore is the step that judges lostRide, and
        // lostRide has to be filled before it runs.
        launch(false);
        game->lostRide = core::RM::getRMS(Game3d::STORE_INTERRUPTED_RIDE, false);
        ASSERT_NE(game->lostRide, nullptr);
        testing::internal::CaptureStderr();
        game->loadHighscore();
        const std::string log = testing::internal::GetCapturedStderr();
        // Undone before the checks, so the next case starts from the unchanged table.
        tableCell(467, 0) -= c.physicsChange;
        EXPECT_EQ(game->lostRide != nullptr, c.resumes);
        // A refused ride is dropped from memory and from its store, so a later launch does not
        // offer it again.
        EXPECT_EQ(fileRecord("VAULTRIX_itr").empty(), !c.resumes);
        EXPECT_EQ(log.find("VAULTRIX_itr: mission 3: interrupted ride of fingerprint") !=
                      std::string::npos,
                  !c.resumes)
            << log;
    }
}

// A player's bike whose recording is given.
class SavesRecordedBike : public game3d::Bike {
  public:
    // Stands in for a ridden bike: onExitGame can ask it whether it is recording, stop it and
    // fetch the recording, without a simulated ride.
    VX_CLASS(SavesRecordedBike, Bike, "vaultrix.test.SavesRecordedBike")
    SavesRecordedBike* VELMinvokeconstructor() {
        Bike::VELMinvokeconstructor();
        return this;
    }
    // Still recording until stopped, as a player's bike in a ride.
    bool isRecording() override { return recording; }
    void stopRecording(bool) override { recording = false; }
    JavaPtr<JArray<signed char>> getReplay() override { return ride; }
    bool recording = true;
    JavaPtr<JArray<signed char>> ride;
};

TEST_F(Saves, LeavingARideStoresItWithItsFingerprintAndTheNextLaunchKeepsIt) {
    JavaPtr<SavesRecordedBike> bike = jnew<SavesRecordedBike>();
    bike->ride = savesJavaBytes(savesRide(4, 0));
    game->player = bike;
    game->state = Game3d::STATE_PAUSED;
    // Leaving from the paused state has to write both parts by itself, the ride and its
    // fingerprint; the test calls no save method.
    game->onExitGame();
    launch(false);
    game->lostRide = core::RM::getRMS(Game3d::STORE_INTERRUPTED_RIDE, false);
    game->loadHighscore();
    EXPECT_EQ(savesVector(game->lostRide), savesRide(4, 0));
    // Slot 6 of mission 4, index 34. It must equal the current build's fingerprint, otherwise
    // loadHighscore would have cleared lostRide.
    EXPECT_EQ((*game->missionBests)[7 * 4 + 6], game3d::BuildFingerprint::compute(4));
}

// ---- damaged records

struct SavesDamage {
    // Not just a label: the damage test searches this text for "cut" to decide whether to compare
    // the statistics, so wording matters when cases are added.
    std::string what;
    int32_t store;
    SaveBytes record;
};

// A small valid highscore record: one ride in slot 1.
SaveBytes savesSmallHighscores() {
    return savesHighscoreRecord({{1, savesRide(1, 5)}});
}

// Works on its own copy of the record and overwrites four bytes, high byte first. at + 3 must lie
// inside the record, as the index is not checked.
SaveBytes savesWithInt(SaveBytes r, size_t at, int32_t v) {
    for (int32_t k = 0; k < 4; ++k) {
        r[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
    }
    return r;
}

std::vector<SavesDamage> savesDamageCases() {
    std::vector<SavesDamage> cases;
    const SaveBytes progress = savesProgressRecord();
    const SaveBytes highscores = savesSmallHighscores();
    // Starts at 1 because a cut at 0 leaves an empty record, which the tests treat as no record.
    // The progress gives 129 cuts, the 256 bytes of highscores 255.
    for (size_t cut = 1; cut < progress.size(); ++cut) {
        cases.push_back({"progress cut at " + std::to_string(cut), 1,
                         SaveBytes(progress.begin(), progress.begin() + cut)});
    }
    for (size_t cut = 1; cut < highscores.size(); ++cut) {
        cases.push_back({"highscores cut at " + std::to_string(cut), 2,
                         SaveBytes(highscores.begin(), highscores.begin() + cut)});
    }
    SaveBytes slot7 = highscores;
    // Byte 204 is the first entry's slot: 200 bytes before the entries, then four marker bytes.
    // Valid slots are 0 to 6, so 7 is the first one outside.
    slot7[204] = 7;
    SaveBytes slot255 = highscores;
    slot255[204] = 255;
    SaveBytes countFFFF = highscores;
    // Bytes 198 and 199 are the ride count: 65535 rides are announced and one follows.
    countFFFF[198] = countFFFF[199] = 0xFF;
    SaveBytes statisticsFFFF = progress;
    statisticsFFFF[12] = statisticsFFFF[13] = 0xFF;
    SaveBytes flipped = progress;
    // Turns the count from 0x0019 into 0x8019, that is 25 into 32793, far more than the record can
    // hold.
    flipped[12] ^= 0x80;  // the statistics count
    SaveBytes flippedRide = highscores;
    // Turns the length 47 into 0x4000002F, positive but far beyond the end of the record, unlike
    // the -1 case below.
    flippedRide[205] ^= 0x40;  // the ride's length
    cases.push_back({"ride in slot 7", 2, slot7});
    cases.push_back({"ride in slot 255", 2, slot255});
    cases.push_back({"ride length -1", 2, savesWithInt(highscores, 205, -1)});
    cases.push_back({"ride length 0x7FFFFFFF", 2, savesWithInt(highscores, 205, 0x7FFFFFFF)});
    cases.push_back({"ride count 0xFFFF", 2, countFFFF});
    cases.push_back({"statistics count 0xFFFF", 1, statisticsFFFF});
    // Offset 62, the medal of mission 2. The record keeps its length and its counts, so only a
    // check of the value can notice this one.
    cases.push_back({"medal 9", 2, savesWithInt(highscores, 2 + 4 * (7 * 2 + 1), 9)});
    cases.push_back({"flipped statistics count", 1, flipped});
    cases.push_back({"flipped ride length", 2, flippedRide});
    return cases;
}

TEST_F(Saves, DamagedRecordsKeepTheirReadablePartAndTheirBytes) {
    const SaveBytes progress = savesProgressRecord();
    const SaveBytes highscores = savesSmallHighscores();
    const SaveBytes options = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1,
                               0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const SaveBytes interrupted = savesRide(0, 0);
    putRecord(0, options);
    putRecord(3, interrupted);
    for (const SavesDamage& c : savesDamageCases()) {
        SCOPED_TRACE(c.what);
        const std::string bad = std::string(SAVE_STORE_NAMES[c.store]) + "_bad";
        // Removes the copy set aside by the previous case, so that the comparison at the end of
        // the loop finds this case's bytes or none.
        core::RM::deleteStore(savesName(bad));
        // One of the two stores gets the damaged record, the other its valid one, which must come
        // through unchanged.
        putRecord(1, c.store == 1 ? c.record : progress);
        putRecord(2, c.store == 2 ? c.record : highscores);

        testing::internal::CaptureStderr();
        launch(false);
        // Goes through the game's own loading state instead of calling the loaders, so a damaged
        // record that stopped the start would show as a splash that is never left.
        game->changeState(Game3d::STATE_LOADING_2);
        game->handleSplashLoading2();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(game->getState(), Game3d::STATE_SPLASH) << "the splash is left";
        EXPECT_NE(log.find(SAVE_STORE_NAMES[c.store]), std::string::npos) << log;

        // The readable part is kept; nothing reads as a mask of missing bytes.
        const size_t have = c.record.size();
        if (c.store == 1) {
            // A mask counts only when all its four bytes are there. Cut at 7, the record still
            // gives the tricks, while the bikes fall back to 5.
            EXPECT_EQ(game->unlockedTricks, have >= 4 ? 0x12345678 : 0x30D);
            EXPECT_EQ(game->unlockedBikes, have >= 8 ? 0x7F : 5);
            EXPECT_EQ(game->unlockedCharacters, have >= 12 ? 3 : 1);
            for (int32_t i = 0; i < 25 && c.what.find("cut") != std::string::npos; ++i) {
                // Statistic i ends at byte 14 + 4 * (i + 1). Cut at 20, statistic 0 (end 18) must
                // be read, while statistic 1 (end 22) is not checked.
                if (14 + 4 * (i + 1) <= static_cast<int32_t>(have)) {
                    EXPECT_EQ(statistic(i), 1000 * i + 7) << i;
                }
            }
        } else {
            for (int32_t i = 0; i < 49; ++i) {
                // The same rule for the mission records, which start at byte 2. Column 1 is left
                // out because its values follow the medal pattern, not 100 * m + s.
                if (2 + 4 * (i + 1) <= static_cast<int32_t>(have) && i % 7 != 1) {
                    EXPECT_EQ((*game->missionBests)[i], 100 * (i / 7) + i % 7) << i;
                }
                // Reading past the end of a stream yields -1, which must not end up as a stored
                // result.
                EXPECT_NE((*game->missionBests)[i], -1) << i;
            }
            EXPECT_EQ((*game->missionBests)[7 * 2 + 1] == 9, false);
        }
        EXPECT_NE(game->unlockedTricks, -1);

        game->saveProgress();
        game->saveHighscore();
        // The copy holds the damaged record whole, including the part that could not be read,
        // although the save has already replaced the store.
        EXPECT_EQ(fileRecord(bad), c.record);
        EXPECT_EQ(fileRecord("VAULTRIX_opt"), options);
        EXPECT_EQ(fileRecord("VAULTRIX_itr"), interrupted);
        // 3 - store swaps 1 and 2, which picks the store that was not damaged in this case.
        EXPECT_EQ(fileRecord(SAVE_STORE_NAMES[3 - c.store]), c.store == 1 ? highscores : progress);
    }
}

TEST_F(Saves, AStoreThatFailsItsCheckIsNamedAndItsFileKeptAside) {
    putRecord(1, savesProgressRecord());
    javax::microedition::rms::RecordStore::forgetAllStores();
    // Damage the store file's last byte (inside its record's check).
    std::filesystem::path file;
    // Takes the last entry found, which works because the progress store's file is the one
    // expected in the directory; with several files the choice would depend on the directory's
    // order.
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        file = entry.path();
    }
    ASSERT_FALSE(file.empty());
    SaveBytes raw;
    {
        std::ifstream in(file, std::ios::binary);
        raw.assign(std::istreambuf_iterator<char>(in), {});
    }
    raw.back() ^= 0x40;
    // The stream is a temporary that closes at the end of this statement, so the changed bytes are
    // in the file before launch reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    testing::internal::CaptureStderr();
    launch();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("saves: VAULTRIX_prg cannot be read"), std::string::npos) << log;
    EXPECT_EQ(game->unlockedTricks, 0x30D);
    game->saveProgress();
    // Here the copy is the raw file and not a record taken out of it, because the file did not
    // pass its check.
    EXPECT_EQ(fileRecord("VAULTRIX_prg_bad"), raw);
    EXPECT_EQ(fileRecord("VAULTRIX_prg").size(), 130u);
}

TEST_F(Saves, NothingIsSavedBeforeItsLoadAndAFailedSaveStaysDirty) {
    putRecord(1, savesProgressRecord());
    putRecord(2, savesSmallHighscores());
    core::RM::forgetRMS();
    javax::microedition::rms::RecordStore::forgetAllStores();
    launch();
    // An exit before the second loading phase: a new object that has not
    // loaded yet writes nothing.
    game = jnew<SavingGame>();
    // This object was constructed but has run no loaders, so it holds only defaults. Saving them
    // would wipe out the player's progress and rides.
    game->saveProgress();
    game->saveHighscore();
    EXPECT_EQ(fileRecord("VAULTRIX_prg"), savesProgressRecord());
    EXPECT_EQ(fileRecord("VAULTRIX_his"), savesSmallHighscores());

    // A full device: the old store stays, the error is logged, the store
    // stays dirty and the next save writes it.
    game->loadProgress();
    // The load before this line is what allows the object to save; the changed mask makes the new
    // record differ from the stored one.
    game->unlockedBikes = 0x3F;
    java::io::FileFaults::arm(java::io::FileFaults::WRITE);
    testing::internal::CaptureStderr();
    game->saveProgress();
    const std::string log = testing::internal::GetCapturedStderr();
    // Disarmed before the stores are used again, so that the retry below can succeed.
    java::io::FileFaults::disarmAll();
    EXPECT_NE(log.find("VAULTRIX_prg"), std::string::npos) << log;
    EXPECT_EQ(fileRecord("VAULTRIX_prg"), savesProgressRecord());
    EXPECT_TRUE(core::RM::isDirty(1));
    game->saveProgress();
    EXPECT_FALSE(core::RM::isDirty(1));
    // Byte 7 is the lowest byte of the second mask, the unlocked bikes.
    EXPECT_EQ(fileRecord("VAULTRIX_prg")[7], 0x3F);
}

// Progress kept in a synced folder and linked back under its store file's
// name: the game reads it through the link, and a ride's progress saved
// later reaches the file in that folder while the link stays a link.
TEST_F(Saves, ALinkedProgressStoreSavesThroughItsLink) {
    putRecord(1, savesProgressRecord());
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        file = entry.path();
    }
    ASSERT_FALSE(file.empty());
    // Placed beside root, not in it, so TearDown does not remove it and the test has to do so at
    // its end.
    const std::filesystem::path synced = root.string() + "-synced";
    std::filesystem::create_directories(synced);
    std::filesystem::rename(file, synced / "progress");
    std::filesystem::create_symlink(synced / "progress", file);

    launch();
    EXPECT_EQ(game->unlockedBikes, 0x7F);
    game->unlockedBikes = 0x3F;
    core::RM::setStoreDirty(1);
    testing::internal::CaptureStderr();
    game->saveProgress();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "");
    EXPECT_FALSE(core::RM::isDirty(1));

    // Replacing the file by renaming a new one over the link's name would leave a plain file here
    // and the synced copy out of date.
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(std::filesystem::read_symlink(file), synced / "progress");
    launch();
    EXPECT_EQ(game->unlockedBikes, 0x3F);
    std::vector<std::string> besideTarget;
    for (const auto& entry : std::filesystem::directory_iterator(synced)) {
        besideTarget.push_back(entry.path().filename().string());
    }
    // Nothing but the target may remain in the folder, so a temporary file left over from the save
    // would fail here.
    EXPECT_EQ(besideTarget, std::vector<std::string>{"progress"});
    std::error_code ignored;
    std::filesystem::remove_all(synced, ignored);
}

void savesKillSelf(int) {
    // SIGKILL cannot be caught, so the child ends without destructors or flushes, in the middle of
    // whatever write it was doing. raise may be called from a signal handler.
    raise(SIGKILL);
}

// The exit saves cut by SIGKILL at a random moment (a timer in a child
// process, which saves two generations by turns until it is killed): every
// store then opens and holds one whole generation, old or new.
TEST_F(Saves, AKillDuringTheSavesLeavesEachStoreOldOrNew) {
    // A fixed seed repeats the same sequence of delays from run to run, though the moment a kill
    // hits still depends on the machine.
    std::mt19937 random(20261212);
    SaveBytes generations[2][2];
    for (int32_t g = 0; g < 2; ++g) {
        game->unlockedBikes = g == 0 ? 0x11 : 0x22;
        (*game->missionBests)[5] = g == 0 ? 111 : 222;
        // The score differs between the generations, so the ride bytes differ as well as the
        // numbers.
        game->keepFinishedRide(0, savesJavaBytes(savesRide(0, g)), true);
        game->saveProgress();
        game->saveHighscore();
        // First index the generation, second the store: 0 progress, 1 highscores. These are the
        // only contents accepted after a kill.
        generations[g][0] = fileRecord("VAULTRIX_prg");
        generations[g][1] = fileRecord("VAULTRIX_his");
    }
    int32_t cutMidway = 0;
    for (int32_t run = 0; run < 50; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const int32_t micros = std::uniform_int_distribution<int32_t>(50, 4000)(random);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The handler is installed before the timer is started, so that an early alarm already
            // finds it. With it_interval left at zero the timer fires once.
            signal(SIGALRM, savesKillSelf);
            itimerval timer{};
            timer.it_value.tv_usec = micros;
            setitimer(ITIMER_REAL, &timer, nullptr);
            // The loop has no exit, so the child never reaches the parent's code below or
            // TearDown, which would delete the shared directory.
            for (int32_t g = 0;; g ^= 1) {
                game->unlockedBikes = g == 0 ? 0x11 : 0x22;
                (*game->missionBests)[5] = g == 0 ? 111 : 222;
                game->keepFinishedRide(0, savesJavaBytes(savesRide(0, g)), true);
                game->saveProgress();
                game->saveHighscore();
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The child changed the files behind the parent's back, so what the parent remembers of
        // the stores is dropped before reading.
        javax::microedition::rms::RecordStore::forgetAllStores();
        const SaveBytes progress = fileRecord("VAULTRIX_prg");
        const SaveBytes highscores = fileRecord("VAULTRIX_his");
        EXPECT_TRUE(progress == generations[0][0] || progress == generations[1][0]);
        EXPECT_TRUE(highscores == generations[0][1] || highscores == generations[1][1]);
        // Counts runs in which one store is of generation 0 and the other is not. Each store has
        // to be whole by itself, but the two need not belong together, so this is no failure.
        cutMidway += (progress == generations[0][0]) != (highscores == generations[0][1]);
        launch();
        EXPECT_EQ(core::RM::getRMSError(), 0);
    }
    // How often the timer landed between the two stores' writes.
    RecordProperty("cut between the stores", cutMidway);
}

}  // namespace
}  // namespace vx::test
