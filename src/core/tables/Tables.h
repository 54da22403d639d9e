// core::tables::Tables: the table source in use and static forwarders to it.
// By default the game's resources (core::RM); a test or tool may install its
// own fixture tables instead. Game loop thread (or start-up) only; install
// before use.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/tables/ITableSource.h"

namespace core::tables {

class Tables {
  public:
    Tables() = delete;

    // Borrows source until it is replaced; null goes back to the default.
    static void install(ITableSource* source);
    static ITableSource& source();

    static int32_t getValue(int32_t id, int32_t row, int32_t column) {
        return source().getValue(id, row, column);
    }
    static int32_t getValue(int32_t id, int32_t index) { return source().getValue(id, index); }
    static JavaPtr<JArray<int32_t>> getInts(int32_t id) { return source().getInts(id); }
    static JavaPtr<JArray<short>> getShorts(int32_t id) { return source().getShorts(id); }
    static int32_t getWidth(int32_t id) { return source().getWidth(id); }
    static int32_t getHeight(int32_t id) { return source().getHeight(id); }
    static int32_t getLink(int32_t id, int32_t column, int32_t value) {
        return source().getLink(id, column, value);
    }
};

}  // namespace core::tables
