// Shared set-up of the widget tests: widget type and tree tables built in a
// vx::test::TableStore (ids from 0; images are tables too, their width and
// height in pixels), texts and a fixed-width bitmap font served from an
// in-memory bundle, and an action handler whose conditions the test sets.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../framework/TextFixture.h"
#include "FontDataWriter.h"
#include "TableStore.h"
#include "core/ActionHandler.h"
#include "core/Rect.h"
#include "gui/Widget.h"

namespace vx::test {

using gui::Widget;
using WidgetRef = JavaPtr<Widget>;

// Condition words: 1 is true (the framework's), 2 to 1023 come from the set.
class ScriptedConditions : public core::ActionHandler {
  public:
    bool evaluateCondition(int32_t condition) override {
        ++evaluations;
        return condition == CONDITION_TRUE || trueConditions.count(condition) != 0;
    }
    std::set<int32_t> trueConditions;
    int evaluations = 0;
};

// One row of the widget type table, by column name; a text container that
// is always visible and enabled until changed.
struct TypeRow {
    int32_t cells[Widget::TYPE_COLUMNS] = {};
    TypeRow() {
        set(Widget::COL_TYPE, Widget::TYPE_CONTAINER);
        set(Widget::COL_FONT, 0);
        set(Widget::COL_TEXT, -1);
        set(Widget::COL_IMAGE, -1);
        set(Widget::COL_ENABLED_CONDITION, 1);
        set(Widget::COL_VISIBLE_CONDITION, 1);
    }
    TypeRow& set(int32_t column, int32_t value) {
        cells[column] = value;
        return *this;
    }
};

// Builds a type table and a tree table (width 5: id, first child, next
// sibling, unused, type row).
class WidgetTables {
  public:
    int32_t type(const TypeRow& row) {
        types.push_back(row);
        return static_cast<int32_t>(types.size()) - 1;
    }
    // A node of type row t; returns its tree row.
    int32_t node(int32_t t, const std::vector<int32_t>& children = {}) {
        int32_t row = static_cast<int32_t>(tree.size());
        tree.push_back({row, children.empty() ? -1 : children[0], -1, 0, t});
        for (size_t i = 0; i + 1 < children.size(); ++i) {
            tree[static_cast<size_t>(children[i])][2] = children[i + 1];
        }
        return row;
    }
    // Adds both tables to store; sets typeTable and treeTable.
    void install(TableStore& store) {
        std::vector<int32_t> typeCells;
        for (const TypeRow& r : types) {
            typeCells.insert(typeCells.end(), r.cells, r.cells + Widget::TYPE_COLUMNS);
        }
        typeTable = store.addInts(Widget::TYPE_COLUMNS, typeCells);
        std::vector<int32_t> treeCells;
        for (const auto& r : tree) {
            treeCells.insert(treeCells.end(), r.begin(), r.end());
        }
        treeTable = store.addInts(5, treeCells);
    }
    WidgetRef build(int32_t row) {
        WidgetRef root = jnew<Widget>();
        root->VELMinvokeconstructor();
        root->initWidget(typeTable, treeTable, row);
        return root;
    }

    std::vector<TypeRow> types;
    std::vector<std::vector<int32_t>> tree;
    int32_t typeTable = -1;
    int32_t treeTable = -1;
};

// Every letter and the space advance 5 + spacing 1 = 6 pixels; lines are
// 2 + 8 + 2 = 12 pixels high.
constexpr int32_t WIDGET_CHAR_W = 6;
constexpr int32_t WIDGET_LINE_H = 12;
constexpr int32_t WIDGET_TEXT_BASE = 16;  // ids 0 to 15 are the templates

inline void installWidgetFont() {
    vxtest::FontDataLayout f;
    f.above = 2;
    f.baseline = 8;
    f.below = 2;
    f.spaceWidth = 5;
    f.spacing = 1;
    for (char c = 'A'; c <= 'Z'; ++c) {
        f.glyphs.push_back({static_cast<uint16_t>(c), 5, {{0, 0, 0, 0, 4, 8}}});
    }
    int data = vxtest::addBytes(vxtest::writeFontData(f));
    std::vector<int32_t> pixels(16 * 12, -1);
    int glyphs = vxtest::addInts(pixels, 16, 12);
    int table = vxtest::addInts({data, glyphs, 0, 0, 0, -1}, 6, 1);
    localization::Text::setFontDefinition(table);
}

class WidgetTest : public ::testing::Test {
  protected:
    // Texts get ids WIDGET_TEXT_BASE, WIDGET_TEXT_BASE + 1, ...
    void useTexts(const std::vector<std::string>& texts) {
        vxtest::setUpFramework(vxtest::withTemplates(texts));
        installWidgetFont();
    }
    void SetUp() override {
        vxtest::setUpFramework();
        Widget::resetScrollIndicators();
        handler = jnew<ScriptedConditions>();
    }
    void TearDown() override { Widget::resetScrollIndicators(); }

    // An image of w x h pixels (a table of that size).
    int32_t image(int32_t w, int32_t h) {
        return store.addInts(w, std::vector<int32_t>(static_cast<size_t>(w * h), 0));
    }
    static JavaPtr<core::Rect> rect(int32_t x, int32_t y, int32_t w, int32_t h) {
        JavaPtr<core::Rect> r = jnew<core::Rect>();
        r->set(x, y, w, h);
        return r;
    }

    TableStore store;
    WidgetTables tables;
    JavaPtr<ScriptedConditions> handler;
};

// "left top right bottom" of a rectangle, or "null".
inline std::string edges(const JavaPtr<core::Rect>& r) {
    if (r == nullptr) {
        return "null";
    }
    return std::to_string(r->left) + " " + std::to_string(r->top) + " " + std::to_string(r->right) +
           " " + std::to_string(r->bottom);
}

}  // namespace vx::test
