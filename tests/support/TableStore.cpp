/*
 * Keeps int and short tables in a vector indexed by id and serves them as the source of
 * core::tables::Tables. Adding appends at the next id. Putting builds the table the same way, then
 * moves it to the chosen id through place. Reads look the table up with find, then check the index
 * against the array, so a bad id or cell gives a default value.
 */
#include "TableStore.h"

#include "core/tables/Tables.h"

namespace vx::test {

TableStore::TableStore() {
    core::tables::Tables::install(this);
}

// Uninstalls only itself: when a newer store has been installed since, that one stays the source.
TableStore::~TableStore() {
    if (&core::tables::Tables::source() == this) {
        core::tables::Tables::install(nullptr);
    }
}

int32_t TableStore::addIntsSized(int32_t width, int32_t height, const std::vector<int32_t>& cells) {
    Table t;
    t.ints = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(static_cast<int32_t>(cells.size())));
    for (size_t i = 0; i < cells.size(); ++i) {
        (*t.ints)[static_cast<int32_t>(i)] = cells[i];
    }
    t.width = width;
    t.height = height;
    return place(static_cast<int32_t>(tables.size()), t);
}

int32_t TableStore::place(int32_t id, Table t) {
    // Ids skipped by the growth get a Table with both arrays null, which find reports as absent.
    if (static_cast<size_t>(id) >= tables.size()) {
        tables.resize(static_cast<size_t>(id) + 1);
    }
    tables[static_cast<size_t>(id)] = t;
    return id;
}

void TableStore::putInts(int32_t id, int32_t width, const std::vector<int32_t>& cells) {
    Table t = tables[static_cast<size_t>(addInts(width, cells))];
    // Drops the temporary entry so that it uses up no id. With 2 tables stored, putInts(5, ...)
    // builds at id 2, pops it and grows to 6; ids 2 to 4 stay absent and the next add gets 6.
    tables.pop_back();
    place(id, t);
}

void TableStore::putShorts(int32_t id, int32_t width, const std::vector<short>& cells) {
    Table t = tables[static_cast<size_t>(addShorts(width, cells))];
    tables.pop_back();
    place(id, t);
}

int32_t TableStore::addInts(int32_t width, const std::vector<int32_t>& cells) {
    // Rounds down: 7 cells of width 3 give height 2, and the seventh is reachable only by index.
    int32_t height = width > 0 ? static_cast<int32_t>(cells.size()) / width : 0;
    return addIntsSized(width, height, cells);
}

int32_t TableStore::addShorts(int32_t width, const std::vector<short>& cells) {
    return addShortsSized(width, width > 0 ? static_cast<int32_t>(cells.size()) / width : 0, cells);
}

int32_t TableStore::addShortsSized(int32_t width, int32_t height, const std::vector<short>& cells) {
    Table t;
    t.shorts = JavaPtr<JArray<short>>(new JArray<short>(static_cast<int32_t>(cells.size())));
    for (size_t i = 0; i < cells.size(); ++i) {
        (*t.shorts)[static_cast<int32_t>(i)] = cells[i];
    }
    t.width = width;
    t.height = height;
    return place(static_cast<int32_t>(tables.size()), t);
}

const TableStore::Table* TableStore::find(int32_t id) const {
    if (id < 0 || id >= static_cast<int32_t>(tables.size())) {
        return nullptr;
    }
    const Table& t = tables[static_cast<size_t>(id)];
    return t.ints == nullptr && t.shorts == nullptr ? nullptr : &t;
}

int32_t TableStore::cell(const Table& t, int64_t index) const {
    if (t.ints != nullptr) {
        // The bound is the array's length, not the declared size, so a column past the width reads
        // on into the next row.
        return index >= 0 && index < t.ints->length ? (*t.ints)[static_cast<int32_t>(index)] : 0;
    }
    return index >= 0 && index < t.shorts->length ? (*t.shorts)[static_cast<int32_t>(index)] : 0;
}

int32_t TableStore::getValue(int32_t id, int32_t row, int32_t column) {
    const Table* t = find(id);
    if (t == nullptr) {
        return 0;
    }
    // Widened before multiplying, so a large row cannot overflow.
    return cell(*t, static_cast<int64_t>(row) * t->width + column);
}

int32_t TableStore::getValue(int32_t id, int32_t index) {
    const Table* t = find(id);
    return t == nullptr ? 0 : cell(*t, index);
}

JavaPtr<JArray<int32_t>> TableStore::getInts(int32_t id) {
    const Table* t = find(id);
    return t == nullptr ? nullptr : t->ints;
}

JavaPtr<JArray<short>> TableStore::getShorts(int32_t id) {
    const Table* t = find(id);
    return t == nullptr ? nullptr : t->shorts;
}

int32_t TableStore::getWidth(int32_t id) {
    const Table* t = find(id);
    return t == nullptr ? 0 : t->width;
}

int32_t TableStore::getHeight(int32_t id) {
    const Table* t = find(id);
    return t == nullptr ? 0 : t->height;
}

int32_t TableStore::getLink(int32_t id, int32_t column, int32_t value) {
    const Table* t = find(id);
    if (t == nullptr) {
        return -1;
    }
    // The first matching row wins.
    for (int32_t r = 0; r < t->height; ++r) {
        if (getValue(id, r, column) == value) {
            return r;
        }
    }
    return -1;
}

}  // namespace vx::test
