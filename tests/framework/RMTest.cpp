// core::RM over hand-made bundles in memory: the incremental loader, element
// types and headers, sub-pack swaps, own files, run-time resources, typed
// table reads with their cache, and the refusal of damaged data.
#include <gtest/gtest.h>

#include <functional>

#include "LzCompressor.h"
#include "MemoryBundle.h"
#include "core/RM.h"
#include "platform/Log.h"

namespace {

using core::RM;
using testsupport::Bytes;
using testsupport::MemoryBundle;

// A table record: type byte, width and height words, big-endian cells.
std::vector<uint8_t> table(int type, int width, int height, const std::vector<int64_t>& cells,
                           bool compress = false) {
    // The low five bits of the type choose the cell size: 4 bytes for type 4, 2 for types 3 and
    // 13, 1 for the rest. Record bytes read by RM must match these sizes, since the record carries
    // no cell size of its own.
    int size = (type & 31) == 4 ? 4 : ((type & 31) == 3 || (type & 31) == 13) ? 2 : 1;
    std::vector<uint8_t> body;
    for (int64_t v : cells) {
        // Shifts run from the top byte down, so a two-byte cell uses 8 and then 0. The value -1
        // becomes FF FF and 40000 becomes 9C 40; higher bits are cut off, which lets a test write
        // a cell as 0xffff or -1 alike.
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
            body.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> shift));
        }
    }
    Bytes r;
    // Flag 0x20 marks a compressed body. Only the cells are compressed; the type byte and both
    // size words stay plain, so type 4 with compression starts with 0x24.
    r.u8(type | (compress ? 0x20 : 0)).s16(width).s16(height);
    return r.raw(compress ? tools::respack::LzCompressor::compress(body) : body).v;
}

// A member list: a count word, then one word per resource id. The same bytes serve after type byte
// 12 in the main pack and, without a type byte, at the head of a sub-pack file.
std::vector<uint8_t> index(const std::vector<int>& members) {
    Bytes r;
    r.s16(static_cast<int>(members.size()));
    for (int m : members) {
        r.s16(m);
    }
    return r.v;
}

// A main pack: the count, then the records in id order.
std::vector<uint8_t> pack(const std::vector<std::vector<uint8_t>>& records) {
    // The count is taken from the list, so it matches what follows. Tests of a wrong count patch
    // bytes 0 and 1 afterwards.
    Bytes p;
    p.s16(static_cast<int>(records.size()));
    for (const auto& r : records) {
        p.raw(r);
    }
    return p.v;
}

// Drives load() as the loading screen does; the number of calls made.
int loadAll() {
    // The count includes the last call, the one that returns false. The limit of 10000 turns a
    // loader that never finishes into a failed expectation instead of a hang.
    int calls = 0;
    while (calls < 10000) {
        ++calls;
        if (!RM::load()) {
            break;
        }
    }
    return calls;
}

// RM keeps its state in statics, so tests share it. They count on install() to start RM over:
// several of them install one pack after another and expect each to load from the beginning.
class RMTest : public ::testing::Test {
  protected:
    void TearDown() override { MemoryBundle::install({}); }
};

// The expected calls are the resources plus two, so 3 resources take 5 calls. An empty pack
// finishes without an error and still does not count as loaded, so isLoaded() and loadFailed() can
// both be false after loading.
TEST_F(RMTest, MainPackLoadsOneResourcePerCall) {
    struct Case {
        int resources;
        int calls;
        bool loaded;
    } cases[] = {{0, 2, false}, {1, 3, true}, {3, 5, true}};
    for (const Case& c : cases) {
        std::vector<std::vector<uint8_t>> records(static_cast<size_t>(c.resources),
                                                  table(2, 1, 1, {5}));
        MemoryBundle::install({{"res.bin", pack(records)}});
        EXPECT_EQ(loadAll(), c.calls) << c.resources;
        EXPECT_EQ(RM::isLoaded(), c.loaded) << c.resources;
        EXPECT_FALSE(RM::loadFailed());
        EXPECT_FALSE(RM::load()) << "a finished pack stays finished";
    }
}

// The same bits read differently by type: 0xff is -1 in type 2 and 255 in type 8, and 0xffff is -1
// in type 3 and 65535 in type 13. Records 5 and 6, an index and a blob, hold no cells, so
// getValue() must give 0 for them.
TEST_F(RMTest, CellsReadByTheirElementType) {
    MemoryBundle::install({{"res.bin", pack({
                                           table(2, 2, 1, {-1, 0x7f}),
                                           table(8, 2, 1, {0xff, 0x7f}),
                                           table(3, 2, 1, {0xffff, 0x7fff}),
                                           table(13, 2, 1, {0xffff, 0x7fff}),
                                           table(4, 2, 1, {0x80000000LL, -7}),
                                           Bytes().u8(12).raw(index({1, 2})).v,
                                           Bytes().u8(18).s16(1).s16(4).raw({0, 1, 0, 1}).v,
                                       })}});
    loadAll();
    ASSERT_TRUE(RM::isLoaded());
    struct Case {
        int id;
        int first;
        int second;
    } cases[] = {{0, -1, 127},      {1, 255, 127},      {2, -1, 32767},
                 {3, 65535, 32767}, {4, INT32_MIN, -7}, {5, 0, 0}};
    for (const Case& c : cases) {
        // Arguments are id, row, column. The two-argument form takes a cell number, and in row 0
        // that equals the column, so both forms must agree on the second cell.
        EXPECT_EQ(RM::getValue(c.id, 0, 0), c.first) << c.id;
        EXPECT_EQ(RM::getValue(c.id, 0, 1), c.second) << c.id;
        EXPECT_EQ(RM::getValue(c.id, 1), c.second) << c.id;
    }
    // Alternating tables refresh the cache on every call.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RM::getValue(1, 0, 0), 255);
        EXPECT_EQ(RM::getValue(2, 0, 0), -1);
    }
    EXPECT_EQ(RM::getValue(1, 5, 5), 0) << "cells outside the array read 0";
    EXPECT_EQ(RM::getType(6), 18);
    EXPECT_EQ(RM::getValue(6, 0, 0), 0);
}

TEST_F(RMTest, HeadersGiveLengthsAndDimensions) {
    // Two size words are multiplied, 3 * 4 = 12, unless the first has its top bit set. Then its
    // other 15 bits are the high half of the length and the second word is the low half: 0x8001
    // and 2 give 0x10002 = 65538.
    EXPECT_EQ(RM::decodeHeaderLength(static_cast<short>(0x8001), 2), 65538);
    EXPECT_EQ(RM::decodeHeaderLength(3, 4), 12);
    EXPECT_EQ(RM::decodeHeaderLength(-1, -1), 0x7fffffff);

    // The length needs more than 16 bits, so this record can be read whole only through the long
    // form of the header. Type 18 takes its width and height from the first four bytes of the blob
    // itself, here 0x0010 and 0x0020.
    std::vector<uint8_t> blob(65538, 0x11);
    blob[0] = 0x00, blob[1] = 0x10, blob[2] = 0x00, blob[3] = 0x20;
    MemoryBundle::install(
        {{"res.bin", pack({Bytes().u8(18).s16(0x8001).s16(0x0002).raw(blob).v,
                           Bytes().u8(21).s16(2).s16(5).s16(7).s16(9).raw({1, 2, 3, 4, 5, 6}).v,
                           Bytes()
                               .u8(0x32)
                               .s16(0x8000)
                               .s16(6)
                               .raw(tools::respack::LzCompressor::compress({0, 1, 0, 2, 9, 9}))
                               .v})}});
    loadAll();
    ASSERT_TRUE(RM::isLoaded());
    EXPECT_EQ(RM::getBytes(0)->length, 65538);
    EXPECT_EQ(RM::getWidth(0), 16);
    EXPECT_EQ(RM::getHeight(0), 32);
    // For type 21 the header length, 2 * 5 = 10, includes the width and height words that follow
    // it, so 10 - 4 = 6 bytes are left as data.
    EXPECT_EQ(RM::getBytes(1)->length, 6);
    EXPECT_EQ(RM::getWidth(1), 7);
    EXPECT_EQ(RM::getHeight(1), 9);
    // Type byte 0x32 is 18 with the compression flag, which getType() leaves out. The words 0x8000
    // and 6 give the unpacked length 6, and width and height come from the unpacked bytes 0, 1, 0,
    // 2.
    EXPECT_EQ(RM::getType(2), 18) << "compressed blob";
    EXPECT_EQ(RM::getHeight(2), 2);
    EXPECT_EQ((*RM::getBytes(2))[4], 9);
}

TEST_F(RMTest, CompressedTablesReadAsTheirElementType) {
    std::vector<int64_t> cells;
    for (int i = 0; i < 64; ++i) {
        // Repeating values give the compressor something to shorten, and the negative ones show
        // whether the sign survives. Cell 8 is -8, which type 4 must return as -8 and type 13 as
        // 65528.
        cells.push_back(i % 8 == 0 ? -i : 1000 + i % 4);
    }
    MemoryBundle::install(
        {{"res.bin", pack({table(4, 8, 8, cells, true), table(13, 8, 8, cells, true)})}});
    loadAll();
    EXPECT_EQ(RM::getType(0), 4) << "type byte 0x24";
    for (int i = 0; i < 64; ++i) {
        // Both tables are 8 cells wide, so cell i lies in row i / 8 and column i % 8. ASSERT stops
        // at the first wrong cell instead of reporting up to 64.
        ASSERT_EQ(RM::getValue(0, i / 8, i % 8), cells[i]) << i;
        ASSERT_EQ(RM::getValue(1, i / 8, i % 8), cells[i] & 0xffff) << i;
    }
}

// Indexes 5 and 7 in the main pack; members 8, 9 in g5 and 10, 11 in g7,
// each pack starting with its index. firstMembers is the declaration of 8
// and 9.
MemoryBundle::Files twoSubPacks(uint8_t firstMembers = 0x45) {
    // In a declaration byte, 0x40 places the resource in a sub-pack and the low five bits name the
    // index, so 0x45 means index 5 and 0x47 index 7. A declared member takes one byte in the main
    // pack; its record is in the sub-pack file.
    std::vector<std::vector<uint8_t>> records(12, {0x00});
    records[5] = Bytes().u8(12).raw(index({8, 9})).v;
    records[7] = Bytes().u8(12).raw(index({10, 11})).v;
    records[8] = records[9] = {firstMembers};
    records[10] = records[11] = {0x47};
    // Each sub-pack file starts with 2 bytes of count and 4 bytes of ids, so its first record
    // begins at offset 6. The damage cases further down edit g5.bin by these offsets.
    return {
        {"res.bin", pack(records)},
        {"g5.bin",
         Bytes().raw(index({8, 9})).raw(table(3, 1, 1, {58})).raw(table(3, 3, 1, {59, 0, 0})).v},
        {"g7.bin", Bytes()
                       .raw(index({10, 11}))
                       .raw(table(3, 1, 1, {70}))
                       .raw(table(4, 2, 1, {71, 72}, true))
                       .v}};
}

TEST_F(RMTest, SubPacksSwapOneAtATime) {
    MemoryBundle::install(twoSubPacks());
    loadAll();
    ASSERT_TRUE(RM::isLoaded());
    EXPECT_FALSE(RM::isLoaded(10));
    // Loading the main pack reads no sub-pack. The first access to member 11 brings in all of
    // g7.bin, so member 10 becomes loaded as well.
    EXPECT_EQ(RM::getValue(11, 0, 1), 72);
    EXPECT_TRUE(RM::isLoaded(10));
    EXPECT_EQ(RM::getType(10), 3);
    // The new value exists in memory alone. It marks this copy of the table, so that after the
    // swap away and back a 70 proves a fresh read and a 700 would mean the old array was kept.
    RM::setValue(10, 0, 0, 700);
    EXPECT_EQ(RM::getValue(10, 0, 0), 700);

    EXPECT_EQ(RM::getWidth(9), 3) << "asking a width of another pack's member is enough";
    EXPECT_FALSE(RM::isLoaded(10));
    EXPECT_FALSE(RM::isLoaded(11));
    EXPECT_TRUE(RM::isLoaded(8));
    EXPECT_TRUE(RM::isLoaded(9));

    // Back to g7: the table is read again; the old cached array is not served.
    EXPECT_EQ(RM::getValue(10, 0, 0), 70);
    EXPECT_FALSE(RM::isLoaded(8));
    // One open for the first access and one for the return after g5.bin took its place; the
    // accesses in between reuse the loaded pack.
    EXPECT_EQ(MemoryBundle::opens("g7.bin"), 2);
}

TEST_F(RMTest, UnloadedSubPackMembersAreDeclaredAgain) {
    MemoryBundle::install(twoSubPacks());
    loadAll();
    RM::getValue(8, 0, 0);
    // unloadPack() takes the id of the index, not of a member. Afterwards the members must be back
    // in their declared state, or the next access could not tell which file to read.
    RM::unloadPack(5);
    EXPECT_FALSE(RM::isLoaded(8));
    EXPECT_EQ(RM::getWidth(8), 1) << "reloaded on demand";
}

TEST_F(RMTest, OwnFileIsReadOnceAndReloadReplacesIt) {
    // Bit 0x80 in a declaration places the resource in a file of its own, named from its id:
    // resource 1 is r1.bin.
    std::vector<std::vector<uint8_t>> records = {{0x00}, {0x84}};
    MemoryBundle::install({{"res.bin", pack(records)}, {"r1.bin", table(4, 1, 1, {11})}});
    loadAll();
    auto first = RM::get(1);
    // The same pointer has to come back, and the open count of 1 shows that neither get() after
    // the first nor getType() goes to the file.
    EXPECT_EQ(RM::get(1), first);
    EXPECT_EQ(MemoryBundle::opens("r1.bin"), 1);
    EXPECT_EQ(RM::getValue(1, 0, 0), 11);
    EXPECT_EQ(RM::getType(1), 4);

    // Changing the file alone does nothing to the loaded table; reload() has to read it and also
    // drop the cells cached by the getValue() above. The opens add up to 3: first get, reload, and
    // the read after unload.
    MemoryBundle::files()["r1.bin"] = table(4, 1, 1, {22});
    RM::reload(1);
    EXPECT_EQ(RM::getValue(1, 0, 0), 22) << "the cache follows reload";
    RM::unload(1);
    EXPECT_FALSE(RM::isLoaded(1));
    EXPECT_EQ(RM::getValue(1, 0, 0), 22) << "read again from its file";
    EXPECT_EQ(MemoryBundle::opens("r1.bin"), 3);
}

// A file asked for again and again (each frame, say) is named once a run.
TEST_F(RMTest, AMissingOwnFileIsNamedOnceARun) {
    MemoryBundle::install({{"res.bin", pack({{0x00}, {0x84}})}});
    loadAll();
    std::vector<std::string> lines;
    platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(RM::get(1), nullptr);
    }
    // The sink refers to the local vector, so it is removed before the vector goes out of scope
    // and before a failing check could log anything.
    platform::Log::setSink({});
    EXPECT_EQ(lines, std::vector<std::string>{"RM: /r1.bin: cannot open"});
    EXPECT_EQ(RM::firstFileFailure(), "/r1.bin: it cannot be opened");
}

TEST_F(RMTest, UnloadedMainPackTableReadsZero) {
    MemoryBundle::install({{"res.bin", pack({table(3, 1, 1, {9})})}});
    loadAll();
    // This read fills the cell cache first, so the 0 after unload() shows that the cached array is
    // no longer used. Unlike a resource with its own file, a main pack table is not read again on
    // demand.
    EXPECT_EQ(RM::getValue(0, 0, 0), 9);
    RM::unload(0);
    EXPECT_EQ(RM::getValue(0, 0, 0), 0);
    EXPECT_EQ(RM::getType(0), 3) << "type and size stay";
}

TEST_F(RMTest, AddResourceTakesTheNextIdsUpTo470) {
    MemoryBundle::install(
        {{"res.bin", pack({table(2, 1, 1, {1}), table(2, 1, 1, {1}), table(2, 1, 1, {1})})}});
    loadAll();
    // Three zero ints, matching the width 3 and height 1 given below. The same object may be
    // registered under many ids.
    auto object = JavaPtr<java::lang::Object>(new JArray<int>(3));
    // The pack holds ids 0 to 2, so the first free id is 3.
    EXPECT_EQ(RM::addResource(object, 4, 3, 1), 3);
    EXPECT_EQ(RM::addResource(object, 4, 3, 1), 4);
    EXPECT_TRUE(RM::isLoaded()) << "run-time resources do not undo the pack";
    EXPECT_FALSE(RM::load());
    EXPECT_EQ(RM::getValue(3, 0, 2), 0);
    int last = -1;
    while (true) {
        // Adds until the slots run out. Ids go from 0 to 470, which makes 471 slots, and a full
        // table answers -1 without disturbing what is there.
        int id = RM::addResource(object, 4, 3, 1);
        if (id < 0) {
            break;
        }
        last = id;
    }
    EXPECT_EQ(last, 470);
    EXPECT_EQ(RM::addResource(object, 4, 3, 1), -1);
}

TEST_F(RMTest, IdsOutsideTheSlotsGiveNullOrZero) {
    MemoryBundle::install({{"res.bin", pack({table(2, 1, 1, {1})})}});
    // Id 0 is a valid slot but still empty at this point, so the access must neither fail nor
    // start the loading.
    EXPECT_EQ(RM::get(0), nullptr) << "before loading";
    EXPECT_EQ(RM::getValue(0, 0, 0), 0);
    loadAll();
    // -1 and 471 lie just outside the range 0 to 470; the other two are far outside on either
    // side. The setValue() call has no result to check and has only to return.
    for (int id : {-1, 471, 100000, INT32_MIN}) {
        EXPECT_EQ(RM::get(id), nullptr) << id;
        EXPECT_EQ(RM::getValue(id, 0, 0), 0) << id;
        EXPECT_EQ(RM::getType(id), 0) << id;
        EXPECT_EQ(RM::getWidth(id), 0) << id;
        EXPECT_FALSE(RM::isLoaded(id)) << id;
        RM::setValue(id, 0, 0, 1);
    }
}

TEST_F(RMTest, DamagedMainPackStopsLoadingWithAnError) {
    // Three kinds of record, a plain table, a compressed one and an index, so that the truncations
    // below cut through each of them.
    std::vector<uint8_t> good =
        pack({table(3, 2, 2, {1, 2, 3, 4}), table(4, 4, 4, std::vector<int64_t>(16, 7), true),
              Bytes().u8(12).raw(index({1})).v});
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"count 472", Bytes().s16(472).v},
        {"count -1", Bytes().s16(-1).v},
        {"index member 471", pack({Bytes().u8(12).raw(index({471})).v})},
        {"index above 31", pack(std::vector<std::vector<uint8_t>>(40, {0x00}))},
        {"table beyond the size limit", pack({Bytes().u8(4).s16(0x7fff).s16(0xffff).v})},
        {"blob under 4 bytes", pack({Bytes().u8(18).s16(1).s16(3).raw({0, 1, 0}).v})},
        {"framed blob length 2", pack({Bytes().u8(21).s16(1).s16(2).s16(1).s16(1).v})},
        {"compressed body too short",
         pack({Bytes().u8(0x22).s16(1).s16(4).le32(4).le32(3).raw({0xFF, 1, 2}).v})},
    };
    // A count below the records it is followed by would leave the rest undeclared.
    cases.push_back({"count 2 before 3 records", good});
    // Byte 1 is the low byte of the big-endian count, so 3 becomes 2 and the third record is left
    // over after the last one counted.
    cases.back().second[1] = 2;
    // Case 3 has 40 empty records, ids 0 to 39. An empty index is appended as record 40 and the
    // count raised to 41. Five bits of a declaration name the index, so an index above 31 could
    // not be referred to.
    cases[3].second.push_back(12);
    cases[3].second.insert(cases[3].second.end(), {0, 0});
    cases[3].second[1] = 41;
    // Every truncation of a good pack.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        cases.push_back(
            {"cut at " + std::to_string(cut),
             std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))});
    }
    for (const auto& [what, bytes] : cases) {
        MemoryBundle::install({{"res.bin", bytes}});
        // The longest case has 41 records, so 100 calls are ample. A loader that kept returning
        // true after an error would run to the limit in loadAll() and fail here.
        EXPECT_LT(loadAll(), 100) << what;
        EXPECT_TRUE(RM::loadFailed()) << what;
        EXPECT_FALSE(RM::isLoaded()) << what;
        // The failure is final: a further call must not resume in the middle of the damaged data.
        EXPECT_FALSE(RM::load()) << what;
    }
    MemoryBundle::install({});
    // A missing file fails in the first call, while an empty but valid pack takes two.
    EXPECT_EQ(loadAll(), 1) << "missing main pack";
    EXPECT_TRUE(RM::loadFailed());

    MemoryBundle::install({{"res.bin", good}});
    loadAll();
    EXPECT_TRUE(RM::isLoaded()) << "the good pack itself loads";
    EXPECT_EQ(RM::getValue(1, 3, 3), 7);

    // The largest count there is loads, one below the refused 472.
    MemoryBundle::install({{"res.bin", pack(std::vector<std::vector<uint8_t>>(471, {0x00}))}});
    // 471 records fill ids 0 to 470, the whole range.
    loadAll();
    EXPECT_FALSE(RM::loadFailed()) << "count 471";
    EXPECT_TRUE(RM::isLoaded()) << "count 471";
}

TEST_F(RMTest, SubPackAccessFailsCleanlyOnBadData) {
    // Each case edits a good set of files. In g5.bin, bytes 0 and 1 are the count, 2 to 5 the ids
    // 8 and 9, and byte 6 the type of the first record. Writing 10 to byte 5 therefore changes the
    // second member, and cutting to 4 bytes ends the list after the first.
    struct Case {
        const char* what;
        std::function<void(MemoryBundle::Files&)> damage;
    } cases[] = {
        {"sub-pack file missing", [](auto& f) { f.erase("g5.bin"); }},
        {"sub-pack file truncated", [](auto& f) { f["g5.bin"].resize(f["g5.bin"].size() - 1); }},
        {"member record claims a placement bit", [](auto& f) { f["g5.bin"][6] = 0x43; }},
        {"index at the head differs from the resident one", [](auto& f) { f["g5.bin"][5] = 10; }},
        {"index at the head cut short", [](auto& f) { f["g5.bin"].resize(4); }},
        {"member declared in a pack that is no index",
         [](auto& f) { f["res.bin"] = twoSubPacks(0x46)["res.bin"]; }},
    };
    for (const Case& c : cases) {
        MemoryBundle::Files files = twoSubPacks();
        c.damage(files);
        MemoryBundle::install(files);
        loadAll();
        // The main pack loads in every case, because the sub-pack is not looked at until a member
        // is asked for.
        ASSERT_TRUE(RM::isLoaded()) << c.what;
        // A sub-pack is taken whole or not at all. The truncated file damages just the record of
        // member 9, and member 8 must still be null.
        EXPECT_EQ(RM::get(8), nullptr) << c.what;
        EXPECT_EQ(RM::get(9), nullptr) << c.what;
        EXPECT_EQ(RM::getValue(9, 0, 0), 0) << c.what;
        EXPECT_EQ(RM::getValue(11, 0, 1), 72) << c.what << ": the other pack still works";
    }

    // An index listed as a member of another sub-pack is refused.
    MemoryBundle::Files files = twoSubPacks();
    std::vector<std::vector<uint8_t>> records(12, {0x00});
    // Resource 7 is an index in its own right and is also listed here as a member of index 5.
    // Accepting the list would let a load of sub-pack 5 replace the index that leads to g7.bin.
    records[5] = Bytes().u8(12).raw(index({7, 9})).v;
    records[7] = Bytes().u8(12).raw(index({10, 11})).v;
    records[9] = {0x45};
    records[10] = records[11] = {0x47};
    files["res.bin"] = pack(records);
    MemoryBundle::install(files);
    loadAll();
    EXPECT_EQ(RM::get(9), nullptr);
    EXPECT_EQ(RM::getType(7), 12) << "the listed index is untouched";
    EXPECT_EQ(RM::getValue(11, 0, 1), 72);
}

// Same fixture under another suite name, for the tests about preloading.
class SubPackRule : public RMTest {};

TEST_F(SubPackRule, TheSecondSubPackLoadsBeforeTheMainPackFromTheIndexAtItsHead) {
    MemoryBundle::install(twoSubPacks());
    // The main pack's index 7 is not there yet, so the member ids 10 and 11 can come from nowhere
    // but the head of g7.bin.
    RM::preloadPack(7);
    EXPECT_EQ(RM::getValue(10, 0, 0), 70) << "usable before the main pack";
    EXPECT_EQ(RM::getValue(11, 0, 1), 72);
    loadAll();
    ASSERT_TRUE(RM::isLoaded());
    EXPECT_EQ(RM::getValue(11, 0, 1), 72);
    EXPECT_EQ(RM::getValue(9, 0, 0), 59) << "a swap to the other pack";
    // By now the index from the main pack is known, yet the file still starts with its own 6-byte
    // list. The read has to step over it on this path too.
    EXPECT_EQ(RM::getValue(10, 0, 0), 70) << "and back: its records are read after its index";
    EXPECT_EQ(RM::getWidth(11), 2);
    EXPECT_EQ(RM::getHeight(11), 1);
}

TEST_F(SubPackRule, APackWhosePreloadFailedReadsItsRecordsAfterItsIndexLater) {
    MemoryBundle::Files files = twoSubPacks();
    // g5.bin is left out, so the preload fails. That failure must not stop the main pack from
    // loading, nor be remembered once the file is there.
    MemoryBundle::install({{"res.bin", files["res.bin"]}});
    RM::preloadPack(5);
    loadAll();
    ASSERT_TRUE(RM::isLoaded());
    EXPECT_EQ(RM::get(8), nullptr);
    MemoryBundle::files()["g5.bin"] = files["g5.bin"];
    EXPECT_EQ(RM::getValue(8, 0, 0), 58) << "the leading index is not read as records";
    EXPECT_EQ(RM::getValue(9, 0, 2), 0);
    // The 0 read from column 2 could also come from a cell outside the table, so the width of 3
    // confirms that the record was read properly.
    EXPECT_EQ(RM::getWidth(9), 3);
}

TEST_F(RMTest, LinksAndChildrenFollowTheTable) {
    // Tree rows: [id, first child, next sibling].
    std::vector<int64_t> tree = {0, -1, -1, 1, 4,  -1, 2, -1, -1, 3, -1, -1,
                                 4, -1, 7,  5, -1, -1, 6, -1, -1, 7, -1, -1};
    std::vector<int64_t> cyclic = tree;
    // Three cells to a row, so this is column 2, the next sibling, of row 7. The chain of children
    // becomes 4, 7, 4, 7 and so on.
    cyclic[3 * 7 + 2] = 4;  // row 7 points back to row 4
    MemoryBundle::install(
        {{"res.bin", pack({table(13, 2, 2, {1, 2, 40000, 3}), table(3, 2, 2, {1, 2, 40000, 3}),
                           table(3, 3, 8, tree), table(3, 3, 8, cyclic)})}});
    loadAll();
    // getLink() searches the given column for a value and returns the row, or -1. 40000 is found
    // in the unsigned table; in the signed one the same cell reads as 40000 - 65536 = -25536, so
    // it is found under that value instead.
    EXPECT_EQ(RM::getLink(0, 0, 40000), 1);
    EXPECT_EQ(RM::getLink(1, 0, 40000), -1);
    EXPECT_EQ(RM::getLink(1, 0, 40000 - 65536), 1);
    EXPECT_EQ(RM::getLink(1, 1, 99), -1);
    EXPECT_EQ(RM::getNumChildren(2, 0), 0);
    // Row 1 has first child 4, whose next sibling is 7, whose sibling is -1: two children. In the
    // cyclic table the walk never meets -1 and is stopped by the 8 rows.
    EXPECT_EQ(RM::getNumChildren(2, 1), 2);
    EXPECT_EQ(RM::getNumChildren(3, 1), 8) << "a cycle ends at the table height";
}

TEST_F(RMTest, SetValueWritesTheCellTruncatedToItsType) {
    MemoryBundle::install(
        {{"res.bin", pack({table(4, 2, 2, {0, 0, 0, 0}), table(2, 2, 1, {0, 0})})}});
    loadAll();
    RM::setValue(0, 1, 1, 123456789);
    EXPECT_EQ(RM::getValue(0, 1, 1), 123456789);
    // One byte is kept of 0x1ff, which is 0xff, and type 2 reads that as -1.
    RM::setValue(1, 0, 1, 0x1ff);
    EXPECT_EQ(RM::getValue(1, 0, 1), -1);
    RM::setValue(1, 3, 3, 5);  // outside: ignored
    EXPECT_EQ(RM::getValue(1, 0, 0), 0);
}

TEST(RMUtilities, BytesBitsAndNames) {
    RM::RM_globalStaticCreate();
    JavaPtr<JArray<signed char>> b(new JArray<signed char>(6));
    // The bytes 12 34 56 78 go to offsets 1 to 4, so the short at offset 3 is 0x5678. The odd
    // start shows that no alignment is needed.
    RM::writeIntToBytes(b, 1, 0x12345678);
    EXPECT_EQ(RM::getIntFromBytes(b, 1), 0x12345678);
    EXPECT_EQ(RM::getShortFromBytes(b, 3), 0x5678);
    EXPECT_EQ(RM::swapIntEndianess(0x01020304), 0x04030201);
    // Each int holds 32 flags, so 33 flags take two ints and flag 32 is the first in the second
    // one.
    auto bits = RM::createBitfield(33, false);
    EXPECT_EQ(bits->length, 2);
    RM::setBit(bits, 32, true);
    EXPECT_TRUE(RM::isBitSet(bits, 32));
    EXPECT_FALSE(RM::isBitSet(bits, 0));
    EXPECT_EQ((*RM::createBitfield(64, true))[1], -1);
    EXPECT_STREQ(RM::RESPACK()->val(), "/res.bin");
    // The prefix tells the kind of file and the number its id: g for a sub-pack, r for a single
    // resource, c for a chunk.
    EXPECT_STREQ(RM::getSubPackfileName(12)->val(), "/g12.bin");
    EXPECT_STREQ(RM::getResfileName(215)->val(), "/r215.bin");
    EXPECT_STREQ(RM::getChunkfileName(0)->val(), "/c0.bin");
}

}  // namespace
