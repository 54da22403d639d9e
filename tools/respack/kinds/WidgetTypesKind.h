// tools::respack::WidgetTypesKind: the widget type table ("widget-types"), an
// int table of COLUMNS columns, one row per kind of widget, compiled from a
// readable JSON source ("file"): {"types": [type, ...]}. A type has a unique
// "name" and the named fields below (all optional but "name"); rows are
// numbered in source order, skipping rows that a type pins with "row" (the
// game names some types by row). Unused rows read as an empty container.
//   "row"          pinned row                       (0 .. 65534)
//   "kind"         "image" | "text" | "ticker" | "image-or-text" | "container"   column 0
//   "font"         font id                           column 1
//   "text"         text id, -1 none                   column 2
//   "image"        manifest name of the image, or a resource id, -1 none   column 3
//   "layout"       "minimize" | "maximize" | "hflow" | "vflow" | "in-place" |
//                  "in-place-maximize" | "in-place-minimize" | "none", or a number   column 4
//   "image-bounds" any of "height" (0x100), "width" (0x200), "start" (0x400)   column 4
//   "anchor", "alignment"  words "hcenter vcenter left right top bottom", or a number   5, 6
//   "selectable", "rememberable", "list-item", "fill"   true / false    7, 8, 17, 21
//   "enabled-if", "visible-if"   condition words (1 always)   9, 10
//   "on-activate", "on-deactivate", "on-click"   action words (0 none)   11, 12, 13
//   "scrolling"    "none" | "scroll" | "center"       column 14
//   "spacing"      [x, y] pixels                      columns 15, 16
//   "fixed-size"   [width, height] pixels, 0 measured  columns 18, 19
//   "colour"       ARGB, a number or "0xAARRGGBB"      column 20
//   "takes"        any of "text", "image" (recursive content)   column 22
// Unknown fields are refused; messages name the file, the type and its row.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kinds/Kind.h"

namespace tools::respack {

// A compiled widget type table.
struct WidgetTypeTable {
    static constexpr int COLUMNS = 23;
    static constexpr int COL_KIND = 0;
    static constexpr int COL_LAYOUT = 4;
    static constexpr int COL_SCROLLING = 14;

    std::vector<std::array<int32_t, COLUMNS>> rows;
    std::vector<std::string> names;  // per row; empty for an unused row
    std::map<std::string, int> rowsByName;

    bool defined(int row) const {
        return row >= 0 && row < static_cast<int>(rows.size()) &&
               !names[static_cast<size_t>(row)].empty();
    }
    bool scrollable(int row) const { return rows[static_cast<size_t>(row)][COL_SCROLLING] >= 1; }
};

class WidgetTypesKind : public Kind {
  public:
    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    // Compiles a source document; file names the source in messages.
    static WidgetTypeTable compile(const nlohmann::json& document, const SourceContext& source,
                                   const std::string& file);
    // Reads and compiles the source file of a "widget-types" entry.
    static WidgetTypeTable read(const nlohmann::json& entry, const SourceContext& source,
                                const std::string& who);
    // The source of an entry's "file" as JSON; BuildError names who.
    static nlohmann::json readSource(const nlohmann::json& entry, const SourceContext& source,
                                     const std::string& who, std::string& file);
    // The int table bytes of rows x width cells.
    static Encoded encodeInts(const std::vector<int32_t>& cells, int width, int height);
};

}  // namespace tools::respack
