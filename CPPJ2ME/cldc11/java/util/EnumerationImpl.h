// java::util::EnumerationImpl: walks a snapshot array taken when the
// enumeration was made (Vector::elements, Hashtable::keys and elements), so
// later changes of the collection do not reach it; it holds a count on the
// array and so keeps its objects alive. nextElement past the end throws
// NoSuchElementException.
#pragma once

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/util/Enumeration.h"

namespace java::util {

class EnumerationImpl : public java::lang::Object, public virtual Enumeration {
  public:
    using ObjectArray = JArray<JavaPtr<java::lang::Object>>;

    // Complete construction at once: walks array from its first element.
    explicit EnumerationImpl(const JavaPtr<ObjectArray>& array);
    ~EnumerationImpl() override;

    VX_CLASS_ID("java.util.EnumerationImpl")
    void* castAsTypeID(int32_t id) override;

    bool hasMoreElements() override;
    JavaPtr<java::lang::Object> nextElement() override;

    JavaPtr<ObjectArray> snapshot;
    int32_t position = 0;  // index of the next element
};

}  // namespace java::util
