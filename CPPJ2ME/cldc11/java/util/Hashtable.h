// java::util::Hashtable: maps keys to values (both non-null object
// references) by the keys' hashCode and equals. A fixed array of buckets,
// each a pair of parallel key and value arrays that grow one slot at a time;
// a bucket is chosen by the hash taken unsigned modulo the bucket count.
// The table starts with 11 buckets and, when a new entry would pass three
// quarters of them, takes a third more and rebuilds itself by putting every
// entry again through put's virtual slot (rehash, clear and the growth all
// go through the slots, so a subclass sees them). Null keys and values throw
// NullPointerException. No lock: users that share a table guard it.
#pragma once

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace java::util {

class Enumeration;

class Hashtable : public java::lang::Object {
  public:
    using ObjectArray = JArray<JavaPtr<java::lang::Object>>;
    using BucketArray = JArray<JavaPtr<ObjectArray>>;
    static constexpr int32_t INITIAL_BUCKETS = 11;

    Hashtable() noexcept = default;
    ~Hashtable() override;

    VX_CLASS(Hashtable, Object, "java.util.Hashtable")

    // 11 empty buckets.
    Hashtable* VELMinvokeconstructor();

    // "{k1,v1, k2,v2}" in the order of keys().
    JavaPtr<java::lang::String> toString() override;

    // Empties the table; the bucket count stays.
    virtual void clear();
    // Whether some stored value equals value (every slot is asked).
    virtual bool contains(const JavaPtr<java::lang::Object>& value);
    virtual bool containsKey(const JavaPtr<java::lang::Object>& key);
    // A snapshot of the values, in the order of keys().
    virtual JavaPtr<Enumeration> elements();
    virtual JavaPtr<java::lang::Object> get(const JavaPtr<java::lang::Object>& key);
    virtual bool isEmpty();
    // A snapshot of the keys, bucket by bucket from 0, slot by slot.
    virtual JavaPtr<Enumeration> keys();
    // The previous value of key, or null when the key is new.
    virtual JavaPtr<java::lang::Object> put(const JavaPtr<java::lang::Object>& key,
                                            const JavaPtr<java::lang::Object>& value);
    // Rebuilds the buckets for the current bucket count.
    virtual void rehash();
    virtual JavaPtr<java::lang::Object> remove(const JavaPtr<java::lang::Object>& key);
    virtual int32_t size();

    JavaPtr<BucketArray> valueBuckets;
    JavaPtr<BucketArray> keyBuckets;
    int32_t count = 0;        // entries in use
    int32_t bucketCount = 0;  // 11 once constructed

  private:
    int32_t bucketOf(int32_t hash) const;
    // The bucket index of key; NullPointerException for a null key.
    int32_t bucketOfKey(const JavaPtr<java::lang::Object>& key);
    // The slot of key in its bucket b, or -1.
    int32_t findSlot(const JavaPtr<java::lang::Object>& key, int32_t b);
    // Every slot in use, keys or values, in table order.
    JavaPtr<ObjectArray> collect(bool wantKeys);
};

}  // namespace java::util
