// Test helper: an in-memory table source. Tables are added as row-major int
// or short cells with a width and get consecutive ids from 0, or are put at
// a given id (the game reads some tables by number); reads follow
// the game's resource rules (absent tables and cells outside a table read as
// 0 or null). Installing makes it the source of core::tables::Tables until
// the store is destroyed.
#pragma once

#include <cstdint>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/tables/ITableSource.h"

namespace vx::test {

class TableStore final : public core::tables::ITableSource {
  public:
    TableStore();  // installs itself
    ~TableStore() override;
    TableStore(const TableStore&) = delete;
    TableStore& operator=(const TableStore&) = delete;

    int32_t addInts(int32_t width, const std::vector<int32_t>& cells);
    int32_t addShorts(int32_t width, const std::vector<short>& cells);
    // Declares a size that need not match the cells (damaged data).
    int32_t addIntsSized(int32_t width, int32_t height, const std::vector<int32_t>& cells);
    int32_t addShortsSized(int32_t width, int32_t height, const std::vector<short>& cells);
    // The same at id (replacing a table there); ids between stay absent.
    void putInts(int32_t id, int32_t width, const std::vector<int32_t>& cells);
    void putShorts(int32_t id, int32_t width, const std::vector<short>& cells);

    int32_t getValue(int32_t id, int32_t row, int32_t column) override;
    int32_t getValue(int32_t id, int32_t index) override;
    JavaPtr<JArray<int32_t>> getInts(int32_t id) override;
    JavaPtr<JArray<short>> getShorts(int32_t id) override;
    int32_t getWidth(int32_t id) override;
    int32_t getHeight(int32_t id) override;
    int32_t getLink(int32_t id, int32_t column, int32_t value) override;

  private:
    struct Table {
        JavaPtr<JArray<int32_t>> ints;
        JavaPtr<JArray<short>> shorts;
        int32_t width = 0;
        int32_t height = 0;
    };
    const Table* find(int32_t id) const;
    int32_t place(int32_t id, Table t);
    int32_t cell(const Table& t, int64_t index) const;

    std::vector<Table> tables;
};

}  // namespace vx::test
