// Hashtable: bucket choice by the unsigned hash, growth from 11 buckets with
// every entry put again through the overridable put, slot reuse, snapshots
// in bucket order, and the text form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"
#include "java/util/Enumeration.h"
#include "java/util/Hashtable.h"

namespace {

using java::lang::Object;
using java::lang::String;
using java::util::Enumeration;
using java::util::Hashtable;

// A key with a chosen hash code; equal to another Key of the same name.
class Key : public Object {
  public:
    VX_CLASS(Key, Object, "vaultrix.test.Key")
    Key(int32_t hash, std::string name) : hash(hash), name(std::move(name)) {}
    int32_t hashCode() override { return hash; }
    // The hash is not compared, so Keys of one name must be given one hash as well; otherwise the
    // table may look for an equal key in another bucket. A key of another type gives a null k and
    // counts as unequal.
    bool equals(const JavaPtr<Object>& other) override {
        JavaPtr<Key> k(other);
        return k != nullptr && k->name == name;
    }
    JavaPtr<String> toString() override { return JavaPtr<String>(new String(name.c_str())); }
    int32_t hash;
    std::string name;
};

JavaPtr<Object> key(int32_t hash, const char* name) {
    return JavaPtr<Key>(new Key(hash, name));
}

JavaPtr<Object> str(const char* text) {
    return JavaPtr<String>(new String(text));
}

// Uses up the enumeration and keeps its order, so callers can check the order of the buckets as
// well as the contents.
std::vector<std::string> namesOf(const JavaPtr<Enumeration>& e) {
    std::vector<std::string> names;
    while (e->hasMoreElements()) {
        names.push_back(e->nextElement()->toString()->val());
    }
    return names;
}

// The index of the bucket whose key array holds k, or -1.
int bucketHolding(const Hashtable& t, const JavaPtr<Object>& k) {
    for (int b = 0; b < t.bucketCount; ++b) {
        const auto& slots = *(*t.keyBuckets)[b];
        for (int j = 0; j < slots.length; ++j) {
            // Compares pointers, not equals, so it finds this very key object and not merely an
            // equal one.
            if (slots[j] == k) {
                return b;
            }
        }
    }
    return -1;
}

TEST(Hashtable, ChoosesTheBucketByTheUnsignedHash) {
    auto t = jnew<Hashtable>();
    EXPECT_EQ(t->bucketCount, 11);
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(std::string(t->toString()->val()), "{}");
    // -1 and 3 share bucket 3 when the hash is taken as unsigned; a signed remainder of -1 would
    // be no valid index. 22 mod 11 puts the third key into bucket 0.
    JavaPtr<Object> minusOne = key(-1, "m"), three = key(3, "t"), zero = key(22, "z");
    t->put(minusOne, str("1"));
    t->put(three, str("2"));
    t->put(zero, str("3"));
    EXPECT_EQ(bucketHolding(*t, minusOne), 3) << "4294967295 mod 11";
    EXPECT_EQ(bucketHolding(*t, three), 3);
    EXPECT_EQ(bucketHolding(*t, zero), 0);
    // Bucket 0 comes first although z was put last; within bucket 3 the order is that of the puts.
    // elements() walks the same way, so the two lists match by position.
    EXPECT_EQ(namesOf(t->keys()), (std::vector<std::string>{"z", "m", "t"}));
    EXPECT_EQ(namesOf(t->elements()), (std::vector<std::string>{"3", "1", "2"}));
}

// Records every put, including the re-puts of a rebuild.
class WatchedTable : public Hashtable {
  public:
    JavaPtr<Object> put(const JavaPtr<Object>& k, const JavaPtr<Object>& v) override {
        // Recorded before the call goes on, so the put that sets off a rebuild stands ahead of its
        // re-puts.
        puts.push_back(k->toString()->val());
        return Hashtable::put(k, v);
    }
    std::vector<std::string> puts;
};

TEST(Hashtable, TheNinthKeyGrowsTo14BucketsThroughTheOverridablePut) {
    JavaPtr<WatchedTable> t(new WatchedTable());
    t->VELMinvokeconstructor();
    const char* names[] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"};
    for (int i = 0; i < 8; ++i) {
        t->put(str(names[i]), str(names[i]));
    }
    EXPECT_EQ(t->bucketCount, 11);
    // Forgets the first eight puts, leaving the count below to the ninth put and the rebuild it
    // causes.
    t->puts.clear();
    t->put(str("k8"), str("k8"));
    EXPECT_EQ(t->bucketCount, 14);
    EXPECT_EQ(t->size(), 9);
    EXPECT_EQ(t->puts.size(), 9u) << "the put itself and 8 re-puts";
    // The lookups use new strings, so they succeed only if the rebuilt table finds keys by equals
    // in their new buckets.
    for (const char* name : names) {
        JavaPtr<Object> v = t->get(str(name));
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(std::string(v->toString()->val()), name);
    }
    // Clearing drops the entries but not the buckets: the table stays at 14 and does not go back
    // to 11.
    t->clear();
    EXPECT_EQ(t->size(), 0);
    EXPECT_EQ(t->bucketCount, 14);
    EXPECT_EQ(t->get(str("k0")), nullptr);
}

TEST(Hashtable, BucketCountsFollowTheThreeQuarterRule) {
    auto t = jnew<Hashtable>();
    std::vector<int> growthAt;
    int last = t->bucketCount;
    for (int i = 0; i < 100; ++i) {
        // The names differ, so each put adds an entry and i + 1 is the number of entries after it.
        t->put(key(i * 7919, std::to_string(i).c_str()), str("v"));
        if (t->bucketCount != last) {
            growthAt.push_back(i + 1);
            last = t->bucketCount;
        }
    }
    // Each growth multiplies the count by 4/3, rounded down: 11, 14, 18, 24, 32, 42, 56, 74, 98,
    // 130, 173. A table holds three quarters of its buckets, rounded down, and grows on the next
    // new key: 11 buckets hold 8, so the 9th grows it; 14 hold 10, so the 11th does.
    EXPECT_EQ(growthAt, (std::vector<int>{9, 11, 14, 19, 25, 32, 43, 56, 74, 98}));
    EXPECT_EQ(t->bucketCount, 173) << "130 buckets hold 97 entries";
    EXPECT_EQ(t->size(), 100);
}

TEST(Hashtable, AnEqualKeyReplacesValueAndKeyObject) {
    auto t = jnew<Hashtable>();
    // Two objects with the same text, which lets the test tell an equal key from the same key.
    JavaPtr<Object> first = str("a"), second = str("a");
    EXPECT_EQ(t->put(first, str("1")), nullptr);
    JavaPtr<Object> previous = t->put(second, str("2"));
    EXPECT_EQ(std::string(previous->toString()->val()), "1");
    EXPECT_EQ(t->size(), 1);
    EXPECT_EQ(std::string(t->get(first)->toString()->val()), "2");
    // A pointer comparison: the table now holds the second key object, not the first.
    EXPECT_EQ(t->keys()->nextElement(), second);
    EXPECT_TRUE(t->containsKey(str("a")));
    EXPECT_TRUE(t->contains(str("2")));
    EXPECT_FALSE(t->contains(str("1")));
}

TEST(Hashtable, RemoveFreesASlotThatTheNextPutReuses) {
    auto t = jnew<Hashtable>();
    // 5, 16 and 27 each leave 5 modulo 11, so the three keys meet in bucket 5.
    JavaPtr<Object> a = key(5, "a"), b = key(16, "b"), c = key(27, "c");
    t->put(a, str("1"));
    t->put(b, str("2"));
    EXPECT_EQ(std::string(t->remove(key(5, "a"))->toString()->val()), "1");
    EXPECT_EQ(t->size(), 1);
    // A second removal finds nothing, returns null and must not lower the size again.
    EXPECT_EQ(t->remove(key(5, "a")), nullptr);
    EXPECT_EQ(t->size(), 1);
    t->put(c, str("3"));
    const auto& slots = *(*t->keyBuckets)[5];
    EXPECT_EQ(slots.length, 2) << "the freed slot is reused, the bucket does not grow";
    EXPECT_EQ(slots[0], c);
    // c was put last but is listed first, because it took over slot 0 from a: the order is that of
    // the slots, not of the puts.
    EXPECT_EQ(namesOf(t->keys()), (std::vector<std::string>{"c", "b"}));
}

TEST(Hashtable, ToStringJoinsKeyAndValueWithABareComma) {
    auto t = jnew<Hashtable>();
    t->put(key(0, "a"), str("b"));
    EXPECT_EQ(std::string(t->toString()->val()), "{a,b}");
    t->put(key(1, "c"), str("d"));
    // The bare comma joins a key to its value, while a comma and a space separate the entries.
    EXPECT_EQ(std::string(t->toString()->val()), "{a,b, c,d}");
}

TEST(Hashtable, NullKeysAndValuesAreRefused) {
    auto t = jnew<Hashtable>();
    using NPE = java::lang::NullPointerException;
    EXPECT_THROW(t->put(nullptr, str("v")), NPE);
    EXPECT_THROW(t->put(str("k"), nullptr), NPE);
    EXPECT_THROW(t->get(nullptr), NPE);
    EXPECT_THROW(t->containsKey(nullptr), NPE);
    EXPECT_THROW(t->remove(nullptr), NPE);
    EXPECT_THROW(t->contains(nullptr), NPE);
    // The refused puts left nothing behind, neither the key without a value nor the value without
    // a key.
    EXPECT_TRUE(t->isEmpty());
}

}  // namespace
