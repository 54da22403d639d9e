#include "core/tables/Tables.h"

namespace core::tables {

namespace {

// Every table absent.
class NoTables final : public ITableSource {
  public:
    int32_t getValue(int32_t, int32_t, int32_t) override { return 0; }
    int32_t getValue(int32_t, int32_t) override { return 0; }
    JavaPtr<JArray<int32_t>> getInts(int32_t) override { return nullptr; }
    JavaPtr<JArray<short>> getShorts(int32_t) override { return nullptr; }
    int32_t getWidth(int32_t) override { return 0; }
    int32_t getHeight(int32_t) override { return 0; }
    int32_t getLink(int32_t, int32_t, int32_t) override { return -1; }
};

// Plain pointers: constant-initialised, nothing to tear down at exit.
constinit NoTables* noTables = nullptr;
constinit ITableSource* installed = nullptr;

}  // namespace

void Tables::install(ITableSource* source) {
    installed = source;
}

ITableSource& Tables::source() {
    if (installed != nullptr) {
        return *installed;
    }
    if (noTables == nullptr) {
        noTables = new NoTables();
    }
    return *noTables;
}

}  // namespace core::tables
