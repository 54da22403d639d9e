// Byte arrays for tests: build a JArray<signed char> from listed byte values
// and read one back as a std::vector of 0 to 255 values for comparisons.
#pragma once

#include <initializer_list>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"

namespace vxtest {

inline JavaPtr<JArray<signed char>> bytesOf(const std::vector<int>& values) {
    JavaPtr<JArray<signed char>> array(
        new JArray<signed char>(static_cast<int32_t>(values.size())));
    for (size_t i = 0; i < values.size(); ++i) {
        (*array)[static_cast<int32_t>(i)] = static_cast<signed char>(values[i]);
    }
    return array;
}

inline std::vector<int> valuesOf(const JavaPtr<JArray<signed char>>& array) {
    std::vector<int> values;
    for (int32_t i = 0; i < array->length; ++i) {
        values.push_back(static_cast<unsigned char>((*array)[i]));
    }
    return values;
}

}  // namespace vxtest
