// Fuzz target: whole menu sets (widget types, widget tree, menus, items and
// softkeys tables, any cell) entered menu by menu: every menu is changed to,
// pushed and popped back, hidden-pushed and hidden-popped, with numbers
// outside the menus table among them. Input: byte 0 type rows (1 to 8),
// byte 1 tree rows (1 to 32), byte 2 menus (1 to 16), byte 3 items (0 to
// 31), byte 4 softkeys (0 to 3), byte 5 the logical orientation; then one
// byte a cell: plain cells as signed bytes, action cells as a menu action
// with a parameter from -2 to 9, condition cells as a condition 0 to 7.
#include <cstdint>
#include <vector>

#include "core/ActionHandler.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "core/tables/ITableSource.h"
#include "core/tables/Tables.h"
#include "core/temporaries/Temporaries.h"
#include "gui/Widget.h"
#include "localization/Text.h"
#include "menu/Menu.h"

namespace {

enum TableId : int32_t { TYPES, TREES, MENUS, ITEMS, SOFTKEYS, DEFINITIONS, TABLE_COUNT };

class MenuFuzzTables final : public core::tables::ITableSource {
  public:
    struct Table {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<int32_t> cells;
    };
    Table tables[TABLE_COUNT];

    int32_t getValue(int32_t id, int32_t row, int32_t column) override {
        const Table* t = find(id);
        if (t == nullptr || row < 0 || row >= t->height || column < 0 || column >= t->width) {
            return 0;
        }
        return t->cells[static_cast<size_t>(row) * static_cast<size_t>(t->width) +
                        static_cast<size_t>(column)];
    }
    int32_t getValue(int32_t id, int32_t index) override { return getValue(id, 0, index); }
    JavaPtr<JArray<int32_t>> getInts(int32_t) override { return nullptr; }
    JavaPtr<JArray<short>> getShorts(int32_t) override { return nullptr; }
    int32_t getWidth(int32_t id) override { return find(id) ? find(id)->width : 0; }
    int32_t getHeight(int32_t id) override { return find(id) ? find(id)->height : 0; }
    int32_t getLink(int32_t, int32_t, int32_t) override { return -1; }

  private:
    const Table* find(int32_t id) const {
        return id >= 0 && id < TABLE_COUNT ? &tables[id] : nullptr;
    }
};

// The menu's own actions and the canvas's, without the resource manager's
// (loading, resources, stores), which this target does not set up.
constexpr int32_t FUZZ_ACTIONS[] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10,
                                    11, 12, 13, 14, 15, 16, 17, 18, 22, 23};

class FuzzMenu : public menu::Menu {
  public:
    VX_CLASS(FuzzMenu, Menu, "vaultrix.fuzz.FuzzMenu")
    FuzzMenu* VELMinvokeconstructor() {
        Menu::VELMinvokeconstructor();
        return this;
    }
    // The first child of the screen holds the softkeys.
    WidgetRef getSoftkeyArea(const WidgetRef& root) override {
        return root != nullptr && root->getNumChildren() > 0 ? root->getChild(0) : nullptr;
    }
    void setOrientation(int32_t o) { setScreenOrientation(o); }
};

int32_t actionCell(uint8_t b) {
    constexpr int32_t n = sizeof FUZZ_ACTIONS / sizeof FUZZ_ACTIONS[0];
    return core::ActionHandler::createAction(FUZZ_ACTIONS[b % n], (b / n) % 12 - 2);
}

bool isActionColumn(int32_t table, int32_t column) {
    return (table == MENUS && (column == 3 || column == 4)) ||
           (table == ITEMS && column >= 3 && column <= 5) || (table == SOFTKEYS && column == 3);
}

bool isConditionColumn(int32_t table, int32_t column) {
    return table == ITEMS && (column == 6 || column == 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6 || size > 4096) {
        return 0;
    }
    static MenuFuzzTables* source = [] {
        core::temporaries::Temporaries::Temporaries_globalStaticCreate();
        core::Point::Point_globalStaticCreate();
        core::Rect::Rect_globalStaticCreate();
        localization::Text::Text_globalStaticCreate();
        auto* s = new MenuFuzzTables();
        core::tables::Tables::install(s);
        return s;
    }();
    const int32_t heights[] = {1 + data[0] % 8, 1 + data[1] % 32, 1 + data[2] % 16,
                               data[3] % 32,    data[4] % 4,      1};
    const int32_t widths[] = {gui::Widget::TYPE_COLUMNS, gui::Widget::TREE_MIN_COLUMNS, 7, 9, 4, 8};
    size_t at = 6;
    for (int32_t t = TYPES; t < DEFINITIONS; ++t) {
        MenuFuzzTables::Table& table = source->tables[t];
        table.width = widths[t];
        table.height = heights[t];
        table.cells.assign(static_cast<size_t>(table.width * table.height), 0);
        for (size_t i = 0; i < table.cells.size(); ++i) {
            uint8_t b = at < size ? data[at++] : 0;
            int32_t column = static_cast<int32_t>(i % static_cast<size_t>(table.width));
            table.cells[i] = isActionColumn(t, column)      ? actionCell(b)
                             : isConditionColumn(t, column) ? b % 8
                                                            : static_cast<int8_t>(b);
        }
    }
    source->tables[DEFINITIONS] = {8, 1, {MENUS, ITEMS, SOFTKEYS, TYPES, TREES, -1, -1, -1}};

    JavaPtr<FuzzMenu> m = jnew<FuzzMenu>();
    m->VELMinvokeconstructor();
    m->setMenuDefinitions(DEFINITIONS);
    m->setOrientation(data[5] % 4);
    m->setViewPort(0, 0, 240, 320);
    const int32_t menus = heights[MENUS];
    for (int32_t menu = -1; menu <= menus; ++menu) {
        m->changeMenu(menu, 0);
        m->pushMenu((menu + 1) % (menus + 1));
        m->executeAction(core::ActionHandler::createAction(menu::Menu::ACTION_SELECT_ITEM, 0));
        m->popMenu();
        m->pushHiddenMenu(menu);
        m->popHiddenMenu();
        m->popHiddenMenu();
        m->popMenu();
    }
    m->changeMenu(-1, 0);
    return 0;
}
