// javax::microedition::rms::RecordFilter: implemented by applications to narrow
// an enumeration; matches receives a copy of a record's data.
#pragma once

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::rms {

class RecordFilter : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.rms.RecordFilter")
    virtual bool matches(const JavaPtr<JArray<signed char>>& candidate) = 0;
    ~RecordFilter() override = default;
};

}  // namespace javax::microedition::rms
