/*
 * Compiles one menu source file into the int tables of the menu system and encodes the table that
 * the manifest entry asks for. Whichever of the five types is wanted, read() runs a MenuCompiler
 * over the whole document, so each entry gets the full set of checks and the same row numbers. The
 * compiler first reads the widget tree and gathers the menu numbers, then builds softkeys, menus
 * with their items, and visual options, since later steps look up what earlier ones stored. read()
 * then fills in the ids of the sibling entries, and encode() picks out one table.
 */
#include "kinds/MenusKind.h"

#include <map>
#include <set>

#include "kinds/MenuWords.h"
#include "kinds/TableKind.h"
#include "kinds/WidgetTreeKind.h"
#include "kinds/WidgetTypesKind.h"

namespace tools::respack {

namespace {

using nlohmann::json;

// Selects the type in the low ten bits of a word; it must agree with the packing in MenuWords.
constexpr int32_t TYPE_MASK = 0x3ff;
// Stands for "no resource, text, softkey or node" in the tables, and also marks a missing field
// when intField is given it as the fallback.
constexpr int32_t NONE = -1;
constexpr int32_t ACTION_TIMER = 1;
// Must stay equal to the type of "timerElapsed" in the condition table.
constexpr int32_t CONDITION_TIMER = 2;
// The game's tables that words refer to, and its fixed ranges.
constexpr int32_t STAGES_TABLE = 454;
constexpr int32_t STATISTICS_TABLE = 456;
constexpr int32_t ACHIEVEMENTS_TABLE = 457;
constexpr int32_t TRICKS_TABLE = 326;
constexpr int32_t ACTION_TRICK_BOOK = 42;
// Counts, not highest values: missions run from 0 to 6, and likewise for the two below.
constexpr int32_t MISSION_COUNT = 7;
constexpr int32_t TRICK_COUNT = 20;
constexpr int32_t JUKEBOX_BUTTONS = 6;
// The entry types that tableRows accepts as tables; an entry of another type under the expected id
// is an error.
constexpr const char* const TABLE_TYPES[] = {"byte", "ubyte", "short", "ushort", "int"};

struct FlagWord {
    const char* word;
    int32_t bit;
};
// Each flag has a bit of its own because flags() combines them with OR. A new word must also go
// into that method's error text, which lists the words by hand.
constexpr FlagWord MENU_FLAGS[] = {{"remember", 1}, {"follow-scroll", 2}, {"hold-loading", 4}};

// The fields allowed at each level, checked by refuseUnknown. A field that the compiler starts to
// read must be added here too, or sources using it are refused. "comment" is allowed at every
// level and never read.
const std::set<std::string> TOP_FIELDS = {"types",    "trees", "scroll-up",      "scroll-down",
                                          "softkeys", "menus", "visual-options", "comment"};
const std::set<std::string> MENU_FIELDS = {"number", "root",   "left",  "right", "enter",
                                           "exit",   "custom", "flags", "items", "comment"};
const std::set<std::string> ITEM_FIELDS = {"node",        "image",      "text",
                                           "on-activate", "on-click",   "on-deactivate",
                                           "enabled-if",  "visible-if", "comment"};
const std::set<std::string> SOFTKEY_FIELDS = {"name", "image", "text", "action", "comment"};
const std::set<std::string> VISUAL_FIELDS = {"option", "var-text", "first-text", "second-text",
                                             "first",  "second",   "action",     "comment"};

// Most fields are optional and fall back to a default, so a misspelt name would otherwise just
// leave the default in force without a message.
void refuseUnknown(const json& object, const std::set<std::string>& known,
                   const std::string& where) {
    if (!object.is_object()) {
        throw BuildError(where + ": must be an object");
    }
    for (const auto& [key, value] : object.items()) {
        if (known.count(key) == 0) {
            throw BuildError(where + ": unknown field \"" + key + "\"");
        }
    }
}

// The fallback is for a missing field only; a null, a fraction or a text is an error. The range is
// tested on 64 bits before the value is narrowed, so a large number cannot wrap into a valid one.
int32_t intField(const json& object, const char* field, int32_t fallback,
                 const std::string& where) {
    if (!object.contains(field)) {
        return fallback;
    }
    const json& v = object.at(field);
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
        throw BuildError(where + ": \"" + field + "\" must be a 32-bit integer");
    }
    return v.get<int32_t>();
}

// Everything the checks need to know about the rest of the build.
class MenuCompiler {
  public:
    // source is kept by reference and must outlive the compiler; where is copied and begins the
    // error messages.
    MenuCompiler(const SourceContext& source, const std::string& where)
        : source(source), where(where) {}

    // The order matters. Menus and items check their nodes against the tree, actions check menu
    // numbers, softkeys have actions too, and menus look up softkeys by name. Use an object for
    // one document only: the result is moved out and the collected numbers and names are not
    // reset.
    MenuTables compile(const json& document) {
        refuseUnknown(document, TOP_FIELDS, where);
        tree = readTree(document);
        collectMenuNumbers(document);
        compileSoftkeys(document);
        compileMenus(document);
        compileVisualOptions(document);
        // The first three cells are placeholders here; read() puts the ids of the sibling entries
        // there, since the compiler sees the document but not the manifest entry it came from.
        tables.definitions = {NONE,
                              NONE,
                              NONE,
                              typesId,
                              treeId,
                              NONE,
                              imageOf(document, "scroll-up"),
                              imageOf(document, "scroll-down")};
        return std::move(tables);
    }

  private:
    // Sets typesId and treeId for the definitions row as well as returning the tree, so it must
    // run before that row is built.
    WidgetTreeTable readTree(const json& document) {
        typesId = entryIdOf(document, "types", "widget-types");
        const ManifestEntry* trees = entryOf(document, "trees", "widget-tree");
        treeId = trees->id;
        return WidgetTreeKind::read(
            *trees->entry, source,
            "resource " + std::to_string(trees->id) + " (" + trees->name + ")");
    }

    // Never returns null: a missing field, an unknown name and an entry of another type all throw.
    // The type check stops, say, an image name from passing as a widget tree.
    const ManifestEntry* entryOf(const json& document, const char* field, const char* type) {
        if (!document.contains(field) || !document.at(field).is_string()) {
            throw BuildError(where + ": \"" + field + "\" must name the \"" + type + "\" entry");
        }
        std::string name = document.at(field).get<std::string>();
        const ManifestEntry* e = source.findByName(name);
        if (e == nullptr || e->type != type) {
            throw BuildError(where + ": \"" + field + "\": no \"" + type + "\" entry is named \"" +
                             name + "\"");
        }
        return e;
    }
    int32_t entryIdOf(const json& document, const char* field, const char* type) {
        return entryOf(document, field, type)->id;
    }

    bool resourceExists(int32_t id) const {
        for (const ManifestEntry& e : source.entries) {
            if (e.id == id) {
                return true;
            }
        }
        return false;
    }

    // Accepts an entry's name or its id. A missing field and an explicit -1 both mean no image;
    // any other id must be in the manifest. A named entry is not checked for its type.
    int32_t imageOf(const json& object, const char* field) {
        if (!object.contains(field)) {
            return NONE;
        }
        const json& v = object.at(field);
        if (v.is_string()) {
            const ManifestEntry* e = source.findByName(v.get<std::string>());
            if (e == nullptr) {
                throw BuildError(where + ": \"" + field + "\": no entry is named \"" +
                                 v.get<std::string>() + "\"");
            }
            return e->id;
        }
        int32_t id = intField(object, field, NONE, where);
        if (id != NONE && !resourceExists(id)) {
            throw BuildError(where + ": \"" + field + "\": resource " + std::to_string(id) +
                             " does not exist");
        }
        return id;
    }

    // A pass of its own ahead of all compiling, so that an action may refer to a menu that comes
    // later in the list, such as menu 0 pushing menu 5.
    void collectMenuNumbers(const json& document) {
        if (!document.contains("menus") || !document.at("menus").is_array()) {
            throw BuildError(where + ": \"menus\" must be a list");
        }
        for (const json& m : document.at("menus")) {
            if (!m.is_object() || !m.contains("number")) {
                throw BuildError(where + ": every menu needs a \"number\"");
            }
            int32_t number = intField(m, "number", NONE, where);
            std::string who = where + ": menu " + std::to_string(number);
            if (number < 0 || number >= MenusKind::MAX_MENUS) {
                throw BuildError(who + ": menu numbers are 0 to " +
                                 std::to_string(MenusKind::MAX_MENUS - 1));
            }
            // insert reports whether the number was new. Without this check a second menu of the
            // same number would overwrite the first one's row.
            if (!menuNumbers.insert(number).second) {
                throw BuildError(who + ": the number is used twice");
            }
        }
    }

    // A node number is an index into the tree's rows, and the rows can have gaps: one whose
    // COL_ROW cell is -1 does not count as a node. The bounds are tested first, so the index is
    // valid when used.
    bool nodeExists(int32_t node) const {
        return node >= 0 && node < static_cast<int32_t>(tree.rows.size()) &&
               tree.rows[static_cast<size_t>(node)][WidgetTreeTable::COL_ROW] != NONE;
    }

    int32_t node(const json& object, const char* field, const std::string& who) {
        if (!object.contains(field)) {
            throw BuildError(who + ": \"" + field + "\" (a widget tree node) is missing");
        }
        int32_t n = intField(object, field, NONE, who);
        if (!nodeExists(n)) {
            throw BuildError(who + ": \"" + field + "\": node " + std::to_string(n) +
                             " is not a row of the widget tree");
        }
        return n;
    }

    // The rows of table `id` of the manifest; BuildError when it is missing
    // or no table.
    int32_t tableRows(int32_t id, const char* role, const std::string& at) {
        for (const ManifestEntry& e : source.entries) {
            if (e.id != id) {
                continue;
            }
            for (const char* type : TABLE_TYPES) {
                if (e.type == type && e.entry != nullptr) {
                    // The table is encoded afresh just to learn its row count, so the limit
                    // follows the table's source and needs no second copy here. Errors in that
                    // table show up under the menu word being checked.
                    Encoded table = TableKind().encode(*e.entry, source, at);
                    // The count is a big-endian 16-bit value in the third and fourth header bytes:
                    // 1 and 4 give 1 * 256 + 4 = 260 rows.
                    return table.header[2] << 8 | table.header[3];
                }
            }
            throw BuildError(at + ": resource " + std::to_string(id) + " is not a table");
        }
        throw BuildError(at + ": there is no " + role + " table (resource " + std::to_string(id) +
                         ")");
    }

    // The limit is exclusive: with 8 rows, 7 passes and 8 is refused. A negative parameter is
    // refused too.
    void checkRow(int32_t param, int32_t table, const char* role, const std::string& at) {
        const int32_t rows = tableRows(table, role, at);
        if (param < 0 || param >= rows) {
            throw BuildError(at + ": " + role + " " + std::to_string(param) +
                             " is not a row of the " + role + " table (0 to " +
                             std::to_string(rows - 1) + ")");
        }
    }

    static void checkRange(int32_t param, int32_t count, const char* role, const std::string& at) {
        if (param < 0 || param >= count) {
            throw BuildError(at + ": " + role + "s are 0 to " + std::to_string(count - 1));
        }
    }

    // Checks what a parameter of the game's words refers to.
    void checkGameParam(const WordName& name, int32_t word, const std::string& at) {
        // The shift is done on a signed int, so a negative parameter stays negative and fails the
        // range checks. For a word with two parameters this value holds both of them, which is why
        // that case below does not use it.
        const int32_t param = word >> 10;
        switch (name.param) {
            case WordParam::Mission:
                checkRange(param, MISSION_COUNT, "mission", at);
                break;
            case WordParam::Trick:
                checkRange(param, TRICK_COUNT, "trick", at);
                break;
            case WordParam::JukeboxButton:
                checkRange(param, JUKEBOX_BUTTONS, "jukebox button", at);
                break;
            case WordParam::Stage:
                checkRow(param, STAGES_TABLE, "stage", at);
                break;
            case WordParam::Achievement:
                checkRow(param, ACHIEVEMENTS_TABLE, "achievement", at);
                break;
            case WordParam::StatisticAndValue:
                // The mask drops the second parameter. For "statisticReached 3 100" the word
                // shifted right by 10 is 204803, which is 100 * 2048 + 3, and the mask leaves row
                // 3. The value 100 itself is not checked.
                checkRow((word >> 10) & 0x7ff, STATISTICS_TABLE, "statistic", at);
                break;
            default:
                break;
        }
    }

    // Checks what an action's parameter refers to.
    void checkAction(const CompiledWord& w, const std::string& who, const std::string& field,
                     bool enterOrExit) {
        const WordName* name = w.name;
        // Taken from the word and not from w.param, which is 0 when the source gave a plain
        // number.
        int32_t param = w.word >> 10;
        if (name == nullptr) {
            // A word written as a number gets its name from its type bits, so 5136 is checked just
            // like "change 5".
            name = MenuWords::actionOfType(w.word & TYPE_MASK);
        }
        if (name == nullptr) {
            // A number whose type has no name passes as it stands, since nothing is known of its
            // parameter.
            return;
        }
        std::string at = who + ": \"" + field + "\": \"" + name->name + "\"";
        // Enter and exit actions belong to a menu change in progress, so an action that would
        // start another is refused there. Items and softkeys may use it.
        if (enterOrExit && name->changesMenu) {
            throw BuildError(at + " changes menus while a menu change runs");
        }
        switch (name->param) {
            case WordParam::Menu:
                if (menuNumbers.count(param) == 0) {
                    throw BuildError(at + ": menu " + std::to_string(param) + " does not exist");
                }
                break;
            case WordParam::Timer:
                if (param != 0 && param != 1) {
                    throw BuildError(at + ": timers are 0 or 1");
                }
                break;
            case WordParam::Option:
                if (param < 0 || param >= MenusKind::OPTION_COUNT) {
                    throw BuildError(at + ": options are 0 to 7");
                }
                break;
            case WordParam::Resource:
                if (!resourceExists(param)) {
                    throw BuildError(at + ": resource " + std::to_string(param) +
                                     " does not exist");
                }
                break;
            default:
                // Menu, timer, option and resource are settled above; the rest goes to the check
                // shared with conditions, which lets plain numbers and words without a parameter
                // through.
                checkGameParam(*name, w.word, at);
                break;
        }
    }

    int32_t action(const json& object, const char* field, const std::string& who,
                   bool enterOrExit = false) {
        if (!object.contains(field)) {
            // 0 is the word for "none", type 0 with no parameter, so a missing action does
            // nothing.
            return 0;
        }
        CompiledWord w = MenuWords::action(object.at(field), who, field);
        checkAction(w, who, field, enterOrExit);
        return w.word;
    }

    // A missing condition must not come out as 0, which is the word for "never": an item that says
    // nothing about it would then be disabled or hidden.
    int32_t condition(const json& object, const char* field, const std::string& who) {
        if (!object.contains(field)) {
            return 1;  // always
        }
        CompiledWord w = MenuWords::condition(object.at(field), who, field);
        // Tested on the compiled bits, so it covers "timerElapsed 2" and the same word given as a
        // number, 2 + 2 * 1024 = 2050, alike.
        if ((w.word & TYPE_MASK) == CONDITION_TIMER && (w.word >> 10) != 0 && (w.word >> 10) != 1) {
            throw BuildError(who + ": \"" + field + "\": timers are 0 or 1");
        }
        const WordName* name =
            w.name != nullptr ? w.name : MenuWords::conditionOfType(w.word & TYPE_MASK);
        if (name != nullptr) {
            const std::string at = who + ": \"" + field + "\": \"" + name->name + "\"";
            // Menu parameters, as in "cameFrom 5", need their own check here because
            // checkGameParam passes over them.
            if (name->param == WordParam::Menu && menuNumbers.count(w.word >> 10) == 0) {
                throw BuildError(at + ": menu " + std::to_string(w.word >> 10) + " does not exist");
            }
            checkGameParam(*name, w.word, at);
        }
        return w.word;
    }

    void compileSoftkeys(const json& document) {
        if (!document.contains("softkeys")) {
            return;
        }
        if (!document.at("softkeys").is_array()) {
            throw BuildError(where + ": \"softkeys\" must be a list");
        }
        for (const json& s : document.at("softkeys")) {
            // A softkey's row is its position in the list, and that row is also its first cell.
            // Menus store this number, so reordering the list changes their cells as well.
            int32_t row = static_cast<int32_t>(tables.softkeys.size());
            std::string who = where + ": softkey row " + std::to_string(row);
            refuseUnknown(s, SOFTKEY_FIELDS, who);
            if (!s.contains("name") || !s.at("name").is_string()) {
                throw BuildError(who + ": \"name\" is missing");
            }
            std::string name = s.at("name").get<std::string>();
            // From here on messages use the softkey's name, which is easier to find in the source
            // than the row number.
            who = where + ": softkey \"" + name + "\"";
            // Menus refer to softkeys by name, so a name used twice would be ambiguous.
            if (!softkeyRows.emplace(name, row).second) {
                throw BuildError(who + ": the name is used twice");
            }
            tables.softkeys.push_back({row, imageOf(s, "image"), intField(s, "text", NONE, who),
                                       action(s, "action", who)});
        }
    }

    // An explicit null means the same as leaving the field out. Names are found only because
    // compileSoftkeys has already run; with no softkeys in the source, any name is an error.
    int32_t softkey(const json& menu, const char* field, const std::string& who) {
        if (!menu.contains(field) || menu.at(field).is_null()) {
            return NONE;
        }
        if (!menu.at(field).is_string()) {
            throw BuildError(who + ": \"" + field + "\" must name a softkey");
        }
        auto found = softkeyRows.find(menu.at(field).get<std::string>());
        if (found == softkeyRows.end()) {
            throw BuildError(who + ": \"" + field + "\": no softkey is named \"" +
                             menu.at(field).get<std::string>() + "\"");
        }
        return found->second;
    }

    int32_t flags(const json& menu, const std::string& who) {
        int32_t bits = 0;
        if (!menu.contains("flags")) {
            return 0;
        }
        if (!menu.at("flags").is_array()) {
            throw BuildError(who + ": \"flags\" must be a list");
        }
        for (const json& f : menu.at("flags")) {
            bool known = false;
            for (const FlagWord& w : MENU_FLAGS) {
                if (f.is_string() && f.get<std::string>() == w.word) {
                    // OR makes repeated words harmless and the order irrelevant: remember with
                    // hold-loading gives 1 | 4 = 5.
                    bits |= w.bit;
                    known = true;
                }
            }
            if (!known) {
                throw BuildError(who + ": \"flags\": " + f.dump() +
                                 " is not one of remember, follow-scroll, hold-loading");
            }
        }
        return bits;
    }

    void compileMenus(const json& document) {
        // The table is indexed by menu number, so it reaches up to the highest one, which is the
        // last in the ordered set. Menus 0, 2 and 5 give six rows, with 1, 3 and 4 left as filler.
        // No menus give no rows.
        int32_t rows = menuNumbers.empty() ? 0 : *menuNumbers.rbegin() + 1;
        // Numbers no menu takes: no root, no softkeys, nothing to run.
        tables.menus.assign(static_cast<size_t>(rows), {NONE, NONE, NONE, 0, 0, NONE, 0});
        for (const json& m : document.at("menus")) {
            // collectMenuNumbers has already checked type, range and uniqueness, so the plain read
            // and the row index below are valid.
            int32_t number = m.at("number").get<int32_t>();
            std::string who = where + ": menu " + std::to_string(number);
            refuseUnknown(m, MENU_FIELDS, who);
            checkTrickBookEntry(m, who);
            // The cells follow the column order of the menus table, which differs from the order
            // of fields in a source. Braces evaluate from left to right, so with several bad
            // fields the leftmost is reported. The true arguments forbid menu changes on enter and
            // exit.
            tables.menus[static_cast<size_t>(number)] = {node(m, "root", who),
                                                         softkey(m, "left", who),
                                                         softkey(m, "right", who),
                                                         action(m, "enter", who, true),
                                                         action(m, "exit", who, true),
                                                         intField(m, "custom", NONE, who),
                                                         flags(m, who)};
            compileItems(m, number, who);
        }
    }

    // The trick book's list (custom content 326) needs its demo, which its
    // enter action 42 builds; without it the demo would have nothing to show.
    static void checkTrickBookEntry(const json& menu, const std::string& who) {
        if (intField(menu, "custom", NONE, who) != TRICKS_TABLE) {
            return;
        }
        // Runs before the menu's row is built, so it compiles the enter word itself. A missing
        // "enter" counts as 0 and is refused, while a number with type 42 in its low bits is as
        // good as the name.
        const int32_t enter =
            menu.contains("enter") ? MenuWords::action(menu.at("enter"), who, "enter").word : 0;
        if ((enter & TYPE_MASK) != ACTION_TRICK_BOOK) {
            throw BuildError(who +
                             ": a trick book (\"custom\": 326) enters with \"trickBook\" (42)");
        }
    }

    // Items of all menus share one table, in the order the menus are listed in the source and not
    // by menu number. The last cell of each row is the number of the menu it belongs to.
    void compileItems(const json& menu, int32_t number, const std::string& menuWho) {
        if (!menu.contains("items")) {
            return;
        }
        if (!menu.at("items").is_array()) {
            throw BuildError(menuWho + ": \"items\" must be a list");
        }
        // Counts within this menu and only serves messages; it is not the item's row in the shared
        // table.
        int index = 0;
        for (const json& item : menu.at("items")) {
            std::string who = menuWho + ": item " + std::to_string(index++);
            refuseUnknown(item, ITEM_FIELDS, who);
            // Mind the cell order: on-deactivate comes before on-click, unlike in the list of
            // allowed fields. Swapping two actions here would still compile, since the cells are
            // all plain ints.
            tables.items.push_back(
                {node(item, "node", who), imageOf(item, "image"), intField(item, "text", NONE, who),
                 action(item, "on-activate", who), action(item, "on-deactivate", who),
                 action(item, "on-click", who), condition(item, "enabled-if", who),
                 condition(item, "visible-if", who), number});
        }
    }

    void compileVisualOptions(const json& document) {
        if (!document.contains("visual-options")) {
            return;
        }
        if (!document.at("visual-options").is_array()) {
            throw BuildError(where + ": \"visual-options\" must be a list");
        }
        for (const json& v : document.at("visual-options")) {
            std::string who =
                where + ": visual option row " + std::to_string(tables.visualOptions.size());
            refuseUnknown(v, VISUAL_FIELDS, who);
            // The fallback -1 lies outside the range tested next, so a missing "option" is an
            // error and the field is in effect required.
            int32_t option = intField(v, "option", NONE, who);
            if (option < 0 || option >= MenusKind::OPTION_COUNT) {
                throw BuildError(who + ": \"option\" is 0 to 7");
            }
            int32_t varText = intField(v, "var-text", NONE, who);
            // -1 is let through as "no variable text"; other negative numbers are refused.
            if (varText != NONE && (varText < 0 || varText >= MenusKind::VAR_TEXTS)) {
                throw BuildError(who + ": \"var-text\" is -1 or a variable text 0 to 15");
            }
            // Only the type is stored, without a parameter, hence actionType and not the full word
            // that action() would give. 0 again means no action.
            int32_t actionType = 0;
            if (v.contains("action")) {
                actionType = MenuWords::actionType(v.at("action"), who, "action");
            }
            // The third cell is not taken from the source and starts as 0. Left out, "first" and
            // "second" become 0 and 1, while the two texts become -1.
            tables.visualOptions.push_back(
                {option, varText, 0, intField(v, "first-text", NONE, who),
                 intField(v, "second-text", NONE, who), intField(v, "first", 0, who),
                 intField(v, "second", 1, who), actionType});
        }
    }

    const SourceContext& source;
    std::string where;
    WidgetTreeTable tree;
    int32_t typesId = NONE;
    int32_t treeId = NONE;
    // An ordered set: compileMenus takes its last element as the highest number.
    std::set<int32_t> menuNumbers;
    std::map<std::string, int32_t> softkeyRows;
    MenuTables tables;
};

// The id of the entry of that type reading the same source, -1 when none.
int32_t siblingId(const nlohmann::json& entry, const SourceContext& source, const char* type) {
    // The first match in manifest order wins, and the entry being encoded can match itself. The
    // "file" values are compared as written, so two spellings of one path do not count as the same
    // source.
    for (const ManifestEntry& e : source.entries) {
        if (e.type == type && e.entry != nullptr && e.entry->contains("file") &&
            e.entry->at("file") == entry.at("file")) {
            return e.id;
        }
    }
    return NONE;
}

// Lays the rows end to end, and N, known from the array type, gives the column count: two menu
// rows of 7 become 14 cells. An empty table passes 0 rows but still its column count.
template <size_t N>
Encoded encodeRows(const std::vector<std::array<int32_t, N>>& rows) {
    std::vector<int32_t> cells;
    for (const auto& row : rows) {
        cells.insert(cells.end(), row.begin(), row.end());
    }
    return WidgetTypesKind::encodeInts(cells, static_cast<int>(N), static_cast<int>(rows.size()));
}

}  // namespace

// These words must match the cases in encode(), where whatever is not one of the first four is
// treated as menu-definitions.
bool MenusKind::serves(const std::string& typeWord) const {
    return typeWord == "menus" || typeWord == "menu-items" || typeWord == "menu-softkeys" ||
           typeWord == "menu-visual-options" || typeWord == "menu-definitions";
}

MenuTables MenusKind::read(const nlohmann::json& entry, const SourceContext& source,
                           const std::string& who) {
    std::string file;
    json document = WidgetTypesKind::readSource(entry, source, who, file);
    MenuTables tables = MenuCompiler(source, who + ": " + file).compile(document);
    // Done after compile(), which resets the whole definitions row. An id stays -1 when the
    // manifest has no such sibling; that is no error here, because only the definitions record
    // depends on it.
    tables.definitions[0] = siblingId(entry, source, "menus");
    tables.definitions[1] = siblingId(entry, source, "menu-items");
    tables.definitions[2] = siblingId(entry, source, "menu-softkeys");
    return tables;
}

Encoded MenusKind::encode(const nlohmann::json& entry, const SourceContext& source,
                          const std::string& who) const {
    MenuTables tables = read(entry, source, who);
    std::string type = entry.at("type").get<std::string>();
    if (type == "menus") {
        return encodeRows(tables.menus);
    }
    if (type == "menu-items") {
        return encodeRows(tables.items);
    }
    if (type == "menu-softkeys") {
        return encodeRows(tables.softkeys);
    }
    if (type == "menu-visual-options") {
        return encodeRows(tables.visualOptions);
    }
    // Reached for menu-definitions only. Its first three cells are the ids of the other tables, so
    // all three entries must exist; visual options are not among them and may be absent. The other
    // types can be encoded without any siblings.
    for (int i = 0; i < 3; ++i) {
        if (tables.definitions[static_cast<size_t>(i)] == NONE) {
            throw BuildError(who + ": the menus, menu-items and menu-softkeys entries of \"" +
                             entry.at("file").get<std::string>() + "\" must all exist");
        }
    }
    // Written as a table of a single row, through the same encoder as the others.
    std::vector<int32_t> cells(tables.definitions.begin(), tables.definitions.end());
    return WidgetTypesKind::encodeInts(cells, MenuTables::DEFINITION_ENTRIES, 1);
}

}  // namespace tools::respack
