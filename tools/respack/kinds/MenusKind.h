// tools::respack::MenusKind: the menu tables, compiled from one readable menu
// source that several manifest entries share (one entry per table, each with
// the same "file"):
//   "menus"               one row per menu number: root tree node, left and
//                         right softkey rows, enter and exit actions, custom
//                         content, flags (7 columns)
//   "menu-items"          one row per item, in source order (9 columns)
//   "menu-softkeys"       one row per softkey (4 columns)
//   "menu-visual-options" one row per option with a shown state (8 columns)
//   "menu-definitions"    the list of 8 ids the menu layer starts from: menus,
//                         items, softkeys, widget types, widget trees, -1,
//                         scroll-up image, scroll-down image
// The source:
//   {"types": widget-types entry name, "trees": widget-tree entry name,
//    "scroll-up": image name or id, "scroll-down": ... (optional, -1 none),
//    "softkeys": [{"name", "image", "text", "action"}],
//    "menus": [{"number", "root", "left", "right" (softkey names or null),
//               "enter", "exit", "custom", "flags": ["remember",
//               "follow-scroll", "hold-loading"], "items": [{"node", "image",
//               "text", "on-activate", "on-deactivate", "on-click",
//               "enabled-if", "visible-if"}]}],
//    "visual-options": [{"option", "var-text", "first-text", "second-text",
//                        "first", "second", "action"}]}
// Actions and conditions are words of MenuWords. Everything the game would
// trust is checked: at most MAX_MENUS menus, distinct numbers and softkey
// names, existing tree nodes, softkeys and menus, timers 0 or 1, options 0 to
// 7, existing resources, no enter or exit action that changes menus, variable
// texts -1 or 0 to 15. Messages name the file and the menu, item or row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kinds/Kind.h"

namespace tools::respack {

struct MenuTables {
    static constexpr int MENU_COLUMNS = 7;
    static constexpr int ITEM_COLUMNS = 9;
    static constexpr int SOFTKEY_COLUMNS = 4;
    static constexpr int VISUAL_OPTION_COLUMNS = 8;
    static constexpr int DEFINITION_ENTRIES = 8;

    std::vector<std::array<int32_t, MENU_COLUMNS>> menus;
    std::vector<std::array<int32_t, ITEM_COLUMNS>> items;
    std::vector<std::array<int32_t, SOFTKEY_COLUMNS>> softkeys;
    std::vector<std::array<int32_t, VISUAL_OPTION_COLUMNS>> visualOptions;
    std::array<int32_t, DEFINITION_ENTRIES> definitions{};
};

class MenusKind : public Kind {
  public:
    // Menu numbers are stored in signed bytes by the game.
    static constexpr int MAX_MENUS = 128;
    static constexpr int OPTION_COUNT = 8;
    static constexpr int VAR_TEXTS = 16;

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    // Reads the entry's source with its widget tables and compiles every
    // table of it; BuildError on any rule above.
    static MenuTables read(const nlohmann::json& entry, const SourceContext& source,
                           const std::string& who);
};

}  // namespace tools::respack
