// javax::microedition::rms::RecordComparator: implemented by applications. An
// enumeration holds it but never consults it: records are listed in file order.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::rms {

class RecordComparator : public virtual java::lang::Smart {
  public:
    static constexpr int32_t EQUIVALENT = 0;
    static constexpr int32_t FOLLOWS = 1;
    static constexpr int32_t PRECEDES = -1;

    VX_CLASS_ID("javax.microedition.rms.RecordComparator")
    virtual int32_t compare(const JavaPtr<JArray<signed char>>& rec1,
                            const JavaPtr<JArray<signed char>>& rec2) = 0;
    ~RecordComparator() override = default;
};

}  // namespace javax::microedition::rms
