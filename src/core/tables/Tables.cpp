/*
 * Chooses where table reads go: to an installed source if there is one, else to an adapter that
 * passes each read unchanged to core::RM. The choice is made anew on every call to source(), so an
 * install takes effect from the next read.
 */
#include "core/tables/Tables.h"

#include "core/RM.h"

namespace core::tables {

namespace {

// The game's resources.
class ResourceTables final : public ITableSource {
  public:
    int32_t getValue(int32_t id, int32_t row, int32_t column) override {
        return RM::getValue(id, row, column);
    }
    int32_t getValue(int32_t id, int32_t index) override { return RM::getValue(id, index); }
    JavaPtr<JArray<int32_t>> getInts(int32_t id) override { return RM::getInts(id); }
    JavaPtr<JArray<short>> getShorts(int32_t id) override { return RM::getShorts(id); }
    int32_t getWidth(int32_t id) override { return RM::getWidth(id); }
    int32_t getHeight(int32_t id) override { return RM::getHeight(id); }
    int32_t getLink(int32_t id, int32_t column, int32_t value) override {
        return RM::getLink(id, column, value);
    }
};

// Plain pointers: constant-initialised, nothing to tear down at exit.
constinit ResourceTables* resources = nullptr;
constinit ITableSource* installed = nullptr;

}  // namespace

// Ownership stays with the caller, so the source must outlive its installation.
void Tables::install(ITableSource* source) {
    installed = source;
}

ITableSource& Tables::source() {
    if (installed != nullptr) {
        return *installed;
    }
    // The adapter is made on first need and then reused, even after another source has been
    // installed and removed.
    if (resources == nullptr) {
        resources = new ResourceTables();
    }
    return *resources;
}

}  // namespace core::tables
