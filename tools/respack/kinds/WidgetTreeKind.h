// tools::respack::WidgetTreeKind: the widget tree table ("widget-tree"), an
// int table of COLUMNS columns in the resource manager's tree form, compiled
// from a readable JSON source ("file"):
//   {"types": "<manifest name of the widget-types entry>",
//    "trees": [node, ...]}
//   node: {"type": type name or row, "id": pinned row (optional),
//          "children": [node, ...] (optional), "comment": "..." (optional)}
// Rows: 0 the row itself, 1 first child, 2 next sibling, 3 parent (-1 none),
// 4 the type row; -1 ends a chain. Nodes are numbered depth first in source
// order, skipping rows that a node pins with "id" (the game names some nodes
// by row); unused rows hold -1 everywhere.
//
// What is written is checked (check()): every link names a row of the table,
// each row is linked at most once and the links form a forest (no cycle),
// type rows exist, no path holds more than MAX_SCROLL_NESTING scrollable
// widgets (each draws inside a pushed clip; the 2D graphics allow 7 pushes),
// no tree is deeper than MAX_DEPTH levels (the game cuts deeper ones) and
// rows 30 and 31, when used, have at least two and three children.
// Messages name the file, the node and its row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kinds/Kind.h"
#include "kinds/WidgetTypesKind.h"

namespace tools::respack {

struct WidgetTreeTable {
    static constexpr int COLUMNS = 5;
    static constexpr int COL_ROW = 0;
    static constexpr int COL_FIRST_CHILD = 1;
    static constexpr int COL_NEXT_SIBLING = 2;
    static constexpr int COL_PARENT = 3;
    static constexpr int COL_TYPE_ROW = 4;

    std::vector<std::array<int32_t, COLUMNS>> rows;
    WidgetTypeTable types;
};

class WidgetTreeKind : public Kind {
  public:
    static constexpr int MAX_SCROLL_NESTING = 3;
    // Rows the game builds by number: a label and value row (at least two
    // children) and a trick row (at least three).
    static constexpr int STATISTICS_ROW = 30;
    static constexpr int TRICK_ROW = 31;
    static constexpr int MAX_DEPTH = 12;  // levels; the game cuts deeper trees

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    // Reads the entry's source and its type table, compiles and checks.
    static WidgetTreeTable read(const nlohmann::json& entry, const SourceContext& source,
                                const std::string& who);
    // Compiles a source document against types (unchecked).
    static WidgetTreeTable compile(const nlohmann::json& document, const WidgetTypeTable& types,
                                   const std::string& file);
    // BuildError naming the row when the table breaks a rule above.
    static void check(const WidgetTreeTable& tree, const std::string& file);
    // The tree under row node, one widget a line, indented by depth.
    static std::string dump(const WidgetTreeTable& tree, int node);
};

}  // namespace tools::respack
