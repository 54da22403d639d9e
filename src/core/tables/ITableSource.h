// core::tables::ITableSource: the typed-table reads through which the physics
// and terrain definitions reach their data by resource id. Missing tables,
// tables of another element type and cells outside a table read as 0 or null,
// never as a fault. core::tables::Tables holds the source in use.
// Game loop thread (or start-up) only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"

namespace core::tables {

class ITableSource {
  public:
    virtual ~ITableSource() = default;

    // Cell (row, column) of a width x height table.
    virtual int32_t getValue(int32_t id, int32_t row, int32_t column) = 0;
    // Element index of a one-dimensional table.
    virtual int32_t getValue(int32_t id, int32_t index) = 0;
    // The whole table, row-major; null when it is absent or not of ints.
    virtual JavaPtr<JArray<int32_t>> getInts(int32_t id) = 0;
    // The whole table, row-major; null when it is absent or not of shorts.
    virtual JavaPtr<JArray<short>> getShorts(int32_t id) = 0;
    virtual int32_t getWidth(int32_t id) = 0;
    virtual int32_t getHeight(int32_t id) = 0;
    // The first row whose cell in column equals value, -1 when none.
    virtual int32_t getLink(int32_t id, int32_t column, int32_t value) = 0;
};

}  // namespace core::tables
