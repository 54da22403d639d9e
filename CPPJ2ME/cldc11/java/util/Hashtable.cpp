/*
 * Stores entries in two parallel arrays of buckets: a key's hash picks the bucket, equals picks
 * the slot, and the same two indexes lead to the value. Lookups, put and remove share this path,
 * while collect walks the table for the enumerations and toString. VELMinvokeconstructor has to
 * run before use, since until then there are no buckets and the modulo in bucketOf would divide by
 * zero. Growth runs from put into rehash, which calls put again for the old entries, so count and
 * bucketCount must change in the order shown.
 */
#include "java/util/Hashtable.h"

#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"
#include "java/util/EnumerationImpl.h"

namespace java::util {

using java::lang::Object;
using java::lang::String;

// Stops the build if the id computed from the dotted name changes.
static_assert(static_cast<uint32_t>(Hashtable::getClassTypeID()) == 0x261e61c0u);

Hashtable::~Hashtable() = default;

Hashtable* Hashtable::VELMinvokeconstructor() {
    Object::VELMinvokeconstructor();
    // Set before rehash, which sizes the new arrays from it.
    bucketCount = INITIAL_BUCKETS;
    rehash();
    return this;
}

// The unsigned modulo keeps the index in range for negative hashes: with 11 buckets, hash -1
// becomes 4294967295 and lands in bucket 3.
int32_t Hashtable::bucketOf(int32_t hash) const {
    return static_cast<int32_t>(static_cast<uint32_t>(hash) % static_cast<uint32_t>(bucketCount));
}

int32_t Hashtable::bucketOfKey(const JavaPtr<Object>& key) {
    if (key == nullptr) {
        throw java::lang::NullPointerException();
    }
    return bucketOf(key->hashCode());
}

// Free slots are null, so a key's equals must accept null and answer false for it.
int32_t Hashtable::findSlot(const JavaPtr<Object>& key, int32_t b) {
    ObjectArray& slots = *(*keyBuckets)[b];
    // The argument's equals decides, asked about free slots too.
    for (int32_t j = 0; j < slots.length; ++j) {
        if (key->equals(slots[j])) {
            return j;
        }
    }
    return -1;
}

// Dropping the old arrays first leaves rehash nothing to put again, so it stops once the empty
// buckets are built.
void Hashtable::clear() {
    keyBuckets = nullptr;
    valueBuckets = nullptr;
    rehash();
    count = 0;
}

bool Hashtable::contains(const JavaPtr<Object>& value) {
    if (value == nullptr) {
        throw java::lang::NullPointerException();
    }
    for (int32_t b = 0; b < bucketCount; ++b) {
        ObjectArray& values = *(*valueBuckets)[b];
        for (int32_t j = 0; j < values.length; ++j) {
            if (value->equals(values[j])) {
                return true;
            }
        }
    }
    return false;
}

bool Hashtable::containsKey(const JavaPtr<Object>& key) {
    return findSlot(key, bucketOfKey(key)) >= 0;
}

// put refuses null values, so a null answer means the key is absent.
JavaPtr<Object> Hashtable::get(const JavaPtr<Object>& key) {
    int32_t b = bucketOfKey(key);
    int32_t j = findSlot(key, b);
    return j < 0 ? nullptr : (*(*valueBuckets)[b])[j];
}

bool Hashtable::isEmpty() {
    return count == 0;
}

// count is both the size of the result and the bound of the walk, which ends once the last entry
// is found.
JavaPtr<Hashtable::ObjectArray> Hashtable::collect(bool wantKeys) {
    JavaPtr<ObjectArray> found(new ObjectArray(count));
    int32_t n = 0;
    for (int32_t b = 0; b < bucketCount && n < count; ++b) {
        ObjectArray& keys = *(*keyBuckets)[b];
        ObjectArray& values = *(*valueBuckets)[b];
        for (int32_t j = 0; j < keys.length && n < count; ++j) {
            if (keys[j] != nullptr) {
                (*found)[n++] = wantKeys ? keys[j] : values[j];
            }
        }
    }
    return found;
}

JavaPtr<Enumeration> Hashtable::keys() {
    return JavaPtr<EnumerationImpl>(new EnumerationImpl(collect(true)));
}

JavaPtr<Enumeration> Hashtable::elements() {
    return JavaPtr<EnumerationImpl>(new EnumerationImpl(collect(false)));
}

JavaPtr<Object> Hashtable::put(const JavaPtr<Object>& key, const JavaPtr<Object>& value) {
    if (key == nullptr || value == nullptr) {
        throw java::lang::NullPointerException();
    }
    int32_t hash = key->hashCode();
    int32_t b = bucketOf(hash);
    if (count > 0) {
        int32_t j = findSlot(key, b);
        if (j >= 0) {
            // A known key has its stored key object replaced along with the value, and count stays
            // as it is.
            ObjectArray& values = *(*valueBuckets)[b];
            JavaPtr<Object> previous = values[j];
            (*(*keyBuckets)[b])[j] = key;
            values[j] = value;
            return previous;
        }
    }
    ++count;
    // With 11 buckets the limit is 33 >> 2 = 8, so the ninth entry raises the count to 44 / 3 = 14
    // buckets. The limit is then 10, so putting the 8 old entries again starts no further growth.
    if (count > ((bucketCount * 3) >> 2)) {
        bucketCount = bucketCount * 4 / 3;
        rehash();  // puts every old entry again, recounting them
        ++count;
        // The index worked out earlier belongs to the old bucket count.
        b = bucketOf(hash);
    }
    JavaPtr<ObjectArray> keys = (*keyBuckets)[b];
    JavaPtr<ObjectArray> values = (*valueBuckets)[b];
    int32_t slot = 0;
    while (slot < keys->length && (*keys)[slot] != nullptr) {
        ++slot;
    }
    if (slot == keys->length) {
        // The bucket's arrays stay the same objects with one more slot.
        keys->resize(slot + 1);
        values->resize(slot + 1);
    }
    (*keys)[slot] = key;
    (*values)[slot] = value;
    return nullptr;
}

void Hashtable::rehash() {
    // These references keep the old arrays alive while the members are replaced.
    JavaPtr<BucketArray> oldKeys = keyBuckets;
    JavaPtr<BucketArray> oldValues = valueBuckets;
    count = 0;
    keyBuckets = JavaPtr<BucketArray>(new BucketArray(bucketCount));
    valueBuckets = JavaPtr<BucketArray>(new BucketArray(bucketCount));
    for (int32_t b = 0; b < bucketCount; ++b) {
        (*keyBuckets)[b] = JavaPtr<ObjectArray>(new ObjectArray(1));
        (*valueBuckets)[b] = JavaPtr<ObjectArray>(new ObjectArray(1));
    }
    if (oldKeys == nullptr || oldValues == nullptr) {
        return;
    }
    // Runs to the old length, which is smaller than bucketCount after a growth.
    for (int32_t b = 0; b < oldKeys->length; ++b) {
        ObjectArray& keys = *(*oldKeys)[b];
        ObjectArray& values = *(*oldValues)[b];
        for (int32_t j = 0; j < keys.length; ++j) {
            if (keys[j] != nullptr) {
                put(keys[j], values[j]);
            }
        }
    }
}

JavaPtr<Object> Hashtable::remove(const JavaPtr<Object>& key) {
    int32_t b = bucketOfKey(key);
    int32_t j = findSlot(key, b);
    if (j < 0) {
        return nullptr;
    }
    // The slot is only emptied and the bucket keeps its length; put gives the gap to a later new
    // key, so table order need not be insertion order.
    ObjectArray& values = *(*valueBuckets)[b];
    JavaPtr<Object> previous = values[j];
    (*(*keyBuckets)[b])[j] = nullptr;
    values[j] = nullptr;
    --count;
    return previous;
}

int32_t Hashtable::size() {
    return count;
}

JavaPtr<String> Hashtable::toString() {
    JavaPtr<String> text(new String("{"));
    JavaPtr<String> comma(new String(","));
    JavaPtr<String> separator(new String(", "));
    // Both walks visit the slots in the same order, so index i pairs a key with its value.
    JavaPtr<ObjectArray> keys = collect(true);
    JavaPtr<ObjectArray> values = collect(false);
    for (int32_t i = 0; i < keys->length; ++i) {
        if (i > 0) {
            text = text + separator;
        }
        text = *(*text + (*keys)[i]) + comma;
        text = *text + (*values)[i];
    }
    return text + JavaPtr<String>(new String("}"));
}

}  // namespace java::util
