// The record stores a test's game saves into: core::RM's four stores opened
// under names of the test's own, so that tests never share a store. Call it
// again after core::RM::forgetRMS to read the stores as the next launch does.
// Header-only; the tests that use it link the core layer.
#pragma once

#include <cstdint>
#include <string>

#include "JavaPtr.h"
#include "core/RM.h"
#include "java/lang/String.h"

namespace testsupport {

// Opens the four stores as prefix + "0" .. prefix + "3".
inline void nameRecordStores(const std::string& prefix) {
    JavaPtr<core::RM::Names> names(new core::RM::Names(4));
    for (int32_t i = 0; i < 4; ++i) {
        (*names)[i] = JavaPtr<java::lang::String>(
            new java::lang::String((prefix + std::to_string(i)).c_str()));
    }
    core::RM::initRMS(names);
}

}  // namespace testsupport
