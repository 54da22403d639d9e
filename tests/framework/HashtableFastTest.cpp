// HashtableFast: capacity and growth, probing past removed slots, negative
// and INT_MIN keys, bounded lookups, and a long random run against
// std::unordered_map.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <unordered_map>

#include "core/util/HashtableFast.h"
#include "java/lang/Object.h"

namespace {

using core::util::HashtableFast;
using java::lang::Object;

// Every call makes a distinct object, so comparing pointers tells a current value from an outdated
// one.
JavaPtr<Object> object() {
    return jnew<Object>();
}

TEST(HashtableFast, CapacityIsPrimeAndGrowsAtTheThreshold) {
    auto table = jnew<HashtableFast>(389);
    EXPECT_EQ(table->capacity, 401);
    // Stores 390 different keys, 0 to 1167 in steps of 3. The key 5000 is no multiple of 3, so it
    // is new and pushes the table over its threshold.
    for (int key = 0; key < 390; ++key) {
        table->put(key * 3, object());
    }
    EXPECT_EQ(table->capacity, 401);
    table->put(5000, object());  // the 391st key
    EXPECT_EQ(table->capacity, 809);
    EXPECT_EQ(table->count, 391);
    // A slot depends on the capacity, so growth has to place the old keys anew; one merely copied
    // across would be lost here.
    for (int key = 0; key < 390; ++key) {
        ASSERT_NE(table->get(key * 3), nullptr) << key;
    }
    // 2 is the one even prime, and 9 is the square of an odd one, which a divisor loop that stops
    // short of the root would miss.
    EXPECT_TRUE(table->testPrime(2));
    EXPECT_FALSE(table->testPrime(9));
    // 802 is twice the old capacity 401, and the next prime from there is the 809 that the table
    // grew to.
    EXPECT_EQ(table->generatePrime(802), 809);
}

TEST(HashtableFast, PutReplacesAndKeysOfEitherSignShareTheirSlot) {
    auto table = jnew<HashtableFast>(10);
    auto first = object();
    auto second = object();
    table->put(7, first);
    table->put(7, second);
    EXPECT_EQ(table->count, 1);
    EXPECT_EQ(table->get(7), second);

    EXPECT_EQ(table->getHashKey(5), table->getHashKey(-5));
    auto plus = object();
    auto minus = object();
    // Both keys start at the same slot, so a lookup must compare the full key and not just its
    // hash, or 5 would find the value of -5.
    table->put(5, plus);
    table->put(-5, minus);
    EXPECT_EQ(table->get(5), plus);
    EXPECT_EQ(table->get(-5), minus);

    // INT_MIN hashes as 2147483648 mod capacity, not a negative slot.
    EXPECT_EQ(table->getHashKey(INT_MIN),
              static_cast<int32_t>(2147483648u % static_cast<uint32_t>(table->capacity)));
    auto smallest = object();
    table->put(INT_MIN, smallest);
    EXPECT_EQ(table->get(INT_MIN), smallest);
}

TEST(HashtableFast, KeyBehindARemovedSlotIsNotStoredTwice) {
    auto table = jnew<HashtableFast>(100);
    int capacity = table->capacity;
    // a and b share a start slot; b lies one further on.
    int a = 3;
    int b = 3 + capacity;
    table->put(a, object());
    table->put(b, object());
    table->remove(a);
    auto replacement = object();
    // The probe meets the removed slot of a first. It must go on to b's live slot before it
    // stores; writing into the gap at once would leave two copies and a count of 2.
    table->put(b, replacement);
    EXPECT_EQ(table->count, 1);
    table->remove(b);
    EXPECT_EQ(table->get(b), nullptr) << "an older copy of b came back";

    // A later put whose probe passes the removed slot reuses it.
    int c = 3 + 2 * capacity;
    table->put(c, object());
    // c starts at slot 3 as well, so finding its key there shows that the gap left by a was filled
    // again.
    EXPECT_EQ(table->keys->data[3], c);
}

TEST(HashtableFast, LookupInATableWithoutFreeSlotsEnds) {
    auto table = jnew<HashtableFast>(0);
    // Fill every slot with live or removed keys behind the resize rule's back.
    for (int slot = 0; slot < table->capacity; ++slot) {
        // Even slots are marked as removed and odd ones hold their own index as key, so no probe
        // meets a free slot to stop at.
        table->keys->data[slot] = slot % 2 == 0 ? HashtableFast::FREE_AGAIN : slot;
    }
    // The search has to give up after going round the table once; waiting for a free slot would
    // loop forever.
    EXPECT_EQ(table->get(1000), nullptr);
    EXPECT_EQ(table->remove(1000), nullptr);
}

TEST(HashtableFast, RemovalChurnDoesNotGrowTheTable) {
    auto table = jnew<HashtableFast>(20);
    int capacity = table->capacity;
    // No more than one key is live at a time, so removed slots must not add up to a resize over
    // 10000 different keys.
    for (int key = 0; key < 10000; ++key) {
        table->put(key, object());
        table->remove(key);
    }
    EXPECT_EQ(table->capacity, capacity);
    EXPECT_EQ(table->count, 0);
}

TEST(HashtableFast, AgreesWithUnorderedMapOverLongRandomRuns) {
    for (unsigned seed : {1u, 2u, 3u}) {
        // Fixed seeds make a failure repeatable from the seed and step in its message.
        std::mt19937 random(seed);
        auto table = jnew<HashtableFast>(16);
        std::unordered_map<int32_t, JavaPtr<Object>> model;
        // A small key range makes repeats, removals and re-puts frequent.
        std::uniform_int_distribution<int32_t> pick(-300, 300);
        for (int step = 0; step < 60000; ++step) {
            int32_t key = pick(random);
            // Swaps one key of the range for INT_MIN, so the extreme value comes up as often as
            // the others.
            if (key == 300) {
                key = INT_MIN;
            }
            switch (random() % 3) {
                case 0: {
                    auto value = object();
                    table->put(key, value);
                    model[key] = value;
                    break;
                }
                case 1: {
                    auto found = model.find(key);
                    ASSERT_EQ(table->get(key), found == model.end() ? nullptr : found->second)
                        << "seed " << seed << " step " << step << " key " << key;
                    break;
                }
                default: {
                    auto found = model.find(key);
                    // Taken before the erase, because remove must hand back the value that was
                    // stored, or null for a missing key.
                    JavaPtr<Object> expected = found == model.end() ? nullptr : found->second;
                    ASSERT_EQ(table->remove(key), expected)
                        << "seed " << seed << " step " << step << " key " << key;
                    model.erase(key);
                    break;
                }
            }
            // Checked after every step, so a key stored twice is caught at once and not by some
            // later lookup.
            ASSERT_EQ(table->count, static_cast<int32_t>(model.size()));
        }
    }
}

}  // namespace
