// java::util::Vector: a growable array of object references (null elements
// allowed). Elements are found by identity, not equals. A full vector grows
// by exactly 10 slots; ensureCapacity, setSize and trimToSize allocate
// exactly the size asked for. Slots past size() always hold null. The
// compound operations call the simpler ones through their virtual slots
// (addElement through insertElementAt, growth through ensureCapacity, ...),
// so a subclass override sees every use. Indexes outside the elements throw
// ArrayIndexOutOfBoundsException (setElementAt ignores them) instead of
// touching memory outside the storage. No lock: users that share a vector
// between threads guard it themselves.
#pragma once

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace java::util {

class Enumeration;

class Vector : public java::lang::Object {
  public:
    using ObjectArray = JArray<JavaPtr<java::lang::Object>>;
    // Slots added when an insertion finds the vector full.
    static constexpr int32_t GROWTH = 10;

    Vector() noexcept = default;
    ~Vector() override;

    VX_CLASS(Vector, Object, "java.util.Vector")

    // Capacity 0.
    Vector* VELMinvokeconstructor();
    // Capacity n; IllegalArgumentException for a negative n.
    Vector* VELMinvokeconstructor(int32_t n);

    JavaPtr<java::lang::String> toString() override;

    virtual void addElement(const JavaPtr<java::lang::Object>& obj);
    virtual int32_t capacity();
    virtual bool contains(const JavaPtr<java::lang::Object>& obj);
    // Needs an array of at least size() slots.
    virtual void copyInto(const JavaPtr<ObjectArray>& array);
    virtual JavaPtr<java::lang::Object> elementAt(int32_t index);
    // A snapshot of the elements now held.
    virtual JavaPtr<Enumeration> elements();
    virtual void ensureCapacity(int32_t minCapacity);
    // NoSuchElementException when empty.
    virtual JavaPtr<java::lang::Object> firstElement();
    virtual int32_t indexOf(const JavaPtr<java::lang::Object>& obj);
    virtual int32_t indexOf(const JavaPtr<java::lang::Object>& obj, int32_t from);
    virtual void insertElementAt(const JavaPtr<java::lang::Object>& obj, int32_t index);
    virtual bool isEmpty();
    // NoSuchElementException when empty.
    virtual JavaPtr<java::lang::Object> lastElement();
    virtual int32_t lastIndexOf(const JavaPtr<java::lang::Object>& obj);
    virtual int32_t lastIndexOf(const JavaPtr<java::lang::Object>& obj, int32_t from);
    virtual void removeAllElements();
    virtual bool removeElement(const JavaPtr<java::lang::Object>& obj);
    virtual void removeElementAt(int32_t index);
    // An index outside the elements is ignored.
    virtual void setElementAt(const JavaPtr<java::lang::Object>& obj, int32_t index);
    virtual void setSize(int32_t newSize);
    virtual int32_t size();
    virtual void trimToSize();

    int32_t increment = 0;  // growth step, 10 once constructed
    int32_t count = 0;      // elements in use
    JavaPtr<ObjectArray> storage;

  private:
    // Exactly n slots holding the elements in order.
    void reallocate(int32_t n);
    void checkIndex(int32_t index, int32_t limit) const;
};

}  // namespace java::util
