// Fuzz target: widget trees built, validated and edited from arbitrary widget
// type and widget tree tables (links out of range, cycles, any layout, anchor,
// spacing and size). Input: byte 0 type rows (1 to 8), byte 1 tree rows (1 to
// 32), bytes 2 and 3 the area (0 to 510 pixels), byte 4 the root row, byte 5
// the true conditions (bit n: condition word n + 2), bytes 6 to 13 four image
// sizes; then one signed byte a cell, type table first (missing cells 0).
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

namespace {

// Table ids double as indices into FuzzTables::tables: 0 and 1 are the widget tables, 2 to 5 the
// images. Adding an id means keeping this range contiguous, since find accepts all of it.
constexpr int32_t TYPE_TABLE = 0;
constexpr int32_t TREE_TABLE = 1;
constexpr int32_t FIRST_IMAGE = 2;
constexpr int32_t IMAGES = 4;

class FuzzTables final : public core::tables::ITableSource {
  public:
    // Cells are stored row by row. The vector may hold fewer than width * height values, as it
    // does for images, which have a size but no cells.
    struct Table {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<int32_t> cells;
    };
    Table tables[FIRST_IMAGE + IMAGES];

    // Answers 0 for an unknown table, a cell outside the declared size or one with no stored
    // value, so wild links read as zeros. In a table 3 wide, row 1 column 2 is index 1 * 3 + 2 =
    // 5.
    int32_t getValue(int32_t id, int32_t row, int32_t column) override {
        const Table* t = find(id);
        if (t == nullptr || row < 0 || row >= t->height || column < 0 || column >= t->width) {
            return 0;
        }
        size_t index =
            static_cast<size_t>(row) * static_cast<size_t>(t->width) + static_cast<size_t>(column);
        return index < t->cells.size() ? t->cells[index] : 0;
    }
    int32_t getValue(int32_t id, int32_t index) override { return getValue(id, 0, index); }
    JavaPtr<JArray<int32_t>> getInts(int32_t) override { return nullptr; }
    JavaPtr<JArray<short>> getShorts(int32_t) override { return nullptr; }
    int32_t getWidth(int32_t id) override { return find(id) ? find(id)->width : 0; }
    int32_t getHeight(int32_t id) override { return find(id) ? find(id)->height : 0; }
    int32_t getLink(int32_t, int32_t, int32_t) override { return -1; }

  private:
    // The pointer refers into the tables array, so it stays valid while fill replaces the
    // contents; ids outside 0 to 5 give null.
    const Table* find(int32_t id) const {
        return id >= 0 && id < FIRST_IMAGE + IMAGES ? &tables[id] : nullptr;
    }
};

class FuzzConditions : public core::ActionHandler {
  public:
    bool evaluateCondition(int32_t condition) override {
        if (condition == CONDITION_TRUE) {
            return true;
        }
        // The range test comes first and keeps the shift between 0 and 7. With trueBits 5 (binary
        // 101), conditions 2 and 4 hold and the other numbered ones do not.
        return condition >= 2 && condition < 10 && ((trueBits >> (condition - 2)) & 1) != 0;
    }
    int32_t trueBits = 0;
};

JavaPtr<core::Rect> area(int32_t w, int32_t h) {
    JavaPtr<core::Rect> r = jnew<core::Rect>();
    r->set(0, 0, w, h);
    return r;
}

// Edits the tree as the menus do: remove and re-add children, search, walk
// siblings, cut visible areas, lay out again.
void edit(const JavaPtr<gui::Widget>& root, const JavaPtr<FuzzConditions>& handler, int32_t w,
          int32_t h) {
    using gui::Widget;
    JavaPtr<Widget> scrolling = root->findFirst(Widget::FLAG_SCROLLABLE);
    if (scrolling != nullptr) {
        // The limit is set first to half the width, then a full-width area is requested: for w 100
        // the visible area asked for is 100 against a maximum of 50.
        scrolling->setMaxVisibleArea(area(w / 2, h));
        scrolling->setVisibleArea(area(w, h));
        scrolling->getMinChildHeight();
        scrolling->hasEvenChildHeights();
    }
    JavaPtr<Widget> first = root->findFirst(-1, Widget::FLAG_SELECTABLE);
    if (first != nullptr) {
        first->getNextSibling(0);
        first->getPrevSibling(Widget::FLAG_SELECTABLE);
    }
    if (root->getNumChildren() > 0) {
        // Picks the middle child, such as index 2 of 5 or index 0 of 1. The local pointer keeps
        // the child alive once the root has let go of it, so it can be added back below.
        JavaPtr<Widget> child = root->getChild(root->getNumChildren() / 2);
        root->removeChild(child);
        root->removeChild(child);  // now a stranger
        if (child->getNumChildren() > 0) {
            root->removeChild(child->getChild(0));  // a grandchild: a stranger too
        }
        root->addChild(child);
        child->setTextRecursive(-1);
        child->setImageRecursive(FIRST_IMAGE);
    }
    JavaPtr<JArray<JavaPtr<Widget>>> found(new JArray<JavaPtr<Widget>>(4));
    root->findWidgetsByWidgetType(0, found, 0);
    // Flips every numbered condition before the second layout, so widgets that depend on one
    // change state. The inversion also sets the bits above 7, which evaluateCondition never looks
    // at. Swapping width and height makes the same tree fit another shape.
    handler->trueBits = ~handler->trueBits;
    root->validate(area(h, w), handler);
    root->updateVisibility(area(w, h));
    root->move(3, -5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fixed header takes bytes 0 to 13, so 14 is the least size at which every direct data
    // index below is in range.
    if (size < 14 || size > 4096) {
        return 0;
    }
    // One table source is installed for the whole process and never freed here; each input
    // overwrites its contents instead of installing another.
    static FuzzTables* source = [] {
        core::temporaries::Temporaries::Temporaries_globalStaticCreate();
        core::Point::Point_globalStaticCreate();
        core::Rect::Rect_globalStaticCreate();
        localization::Text::Text_globalStaticCreate();
        auto* s = new FuzzTables();
        core::tables::Tables::install(s);
        return s;
    }();
    int32_t typeRows = 1 + data[0] % 8;
    int32_t treeRows = 1 + data[1] % 32;
    int32_t w = 2 * data[2];
    int32_t h = 2 * data[3];
    // The remainder keeps the starting row inside the tree table; links read from the cells get no
    // such limit.
    int32_t root = data[4] % treeRows;
    size_t at = 14;
    // The read position is captured by reference and carries over from one call to the next, so
    // the order of the two calls decides which bytes land in which table.
    auto fill = [&](FuzzTables::Table& t, int32_t width, int32_t height) {
        t.width = width;
        t.height = height;
        // Clears the previous input's cells, so a short input gets zeros and the result depends on
        // its own bytes alone.
        t.cells.assign(static_cast<size_t>(width * height), 0);
        for (int32_t& cell : t.cells) {
            if (at < size) {
                // Going through int8_t keeps the sign: byte 0xFF becomes -1 and 0x80 becomes -128,
                // which lets cells hold negative links and offsets.
                cell = static_cast<int8_t>(data[at++]);
            }
        }
    };
    fill(source->tables[TYPE_TABLE], gui::Widget::TYPE_COLUMNS, typeRows);
    fill(source->tables[TREE_TABLE], gui::Widget::TREE_MIN_COLUMNS, treeRows);
    for (int32_t i = 0; i < IMAGES; ++i) {
        FuzzTables::Table& image = source->tables[FIRST_IMAGE + i];
        // Each image takes two bytes, width then height: image 0 uses bytes 6 and 7, image 3 uses
        // 12 and 13. Either may be 0.
        image.width = data[6 + 2 * i];
        image.height = data[7 + 2 * i];
        image.cells.clear();  // only the size is read
    }
    // Set on every input because the indicators belong to the class and would otherwise carry
    // over. Bit 0 of byte 5 does double duty: it chooses image 3 or -1 as the second indicator and
    // also makes condition 2 true.
    gui::Widget::setScrollIndicators(FIRST_IMAGE, data[5] & 1 ? FIRST_IMAGE + 1 : -1);

    JavaPtr<FuzzConditions> handler = jnew<FuzzConditions>();
    handler->trueBits = data[5];
    JavaPtr<gui::Widget> widget = jnew<gui::Widget>();
    widget->VELMinvokeconstructor();
    widget->initWidget(TYPE_TABLE, TREE_TABLE, root);
    // The first layout runs before edit, so the edits work on a tree that already has positions
    // and sizes.
    widget->validate(area(w, h), handler);
    edit(widget, handler, w, h);
    return 0;
}
