/*
 * Compiles nested JSON nodes into flat rows of five ints that link to each other by row number,
 * and checks the result before it is encoded. read() ties the steps together: it loads the source,
 * then the type table the source names, hands both to compile() and passes the finished table to
 * check(). compile() flattens the trees into a node list, gives each node a row and only then
 * writes the links, since a link can point to a row further on. check() works on the table alone,
 * not on the JSON. encode() writes the rows as ints, while dump() prints a subtree as text.
 */
#include "kinds/WidgetTreeKind.h"

#include <map>
#include <set>
#include <tuple>

namespace tools::respack {

namespace {

using Row = std::array<int32_t, WidgetTreeTable::COLUMNS>;

// A node between JSON and table. source points into the parsed document, which must outlive the
// list. parent and children are places in the node list, not table rows; the two differ as soon as
// a node is pinned. row and typeRow stay -1 until compile() sets them.
struct Node {
    const nlohmann::json* source = nullptr;
    std::string path;  // trees[0].children[2]
    int parent = -1;   // index into the node list
    std::vector<int> children;
    int row = -1;
    int typeRow = -1;
};

const std::set<std::string> NODE_FIELDS = {"type", "id", "children", "comment"};

// The row is left out while it is still unassigned, so messages about a bad "id" show the path
// alone.
std::string nodeWho(const std::string& file, const Node& n) {
    std::string who = file + ": " + n.path;
    if (n.row >= 0) {
        who += " (row " + std::to_string(n.row) + ")";
    }
    return who;
}

// Flattens a node and its subtree in pre-order.
void collect(const nlohmann::json& j, const std::string& path, int parent, int depth,
             const std::string& file, std::vector<Node>& nodes) {
    if (!j.is_object() || !j.contains("type")) {
        throw BuildError(file + ": " + path + ": a node is an object with a \"type\"");
    }
    for (const auto& field : j.items()) {
        if (NODE_FIELDS.count(field.key()) == 0) {
            throw BuildError(file + ": " + path + ": unknown field \"" + field.key() + "\"");
        }
    }
    // Roots have depth 0, so depths 0 to 11 pass and a node at depth 12 is refused. Testing before
    // the children are visited also bounds this recursion.
    if (depth >= WidgetTreeKind::MAX_DEPTH) {
        throw BuildError(file + ": " + path + ": more than " +
                         std::to_string(WidgetTreeKind::MAX_DEPTH) + " levels deep");
    }
    // The node is remembered by index because the recursive calls below append to the same vector,
    // which may move its elements and would leave a reference dangling. Adding a node before its
    // children makes the list pre-order.
    int index = static_cast<int>(nodes.size());
    nodes.push_back(Node{&j, path, parent, {}, -1, -1});
    if (parent >= 0) {
        nodes[static_cast<size_t>(parent)].children.push_back(index);
    }
    if (!j.contains("children")) {
        return;
    }
    const nlohmann::json& children = j.at("children");
    if (!children.is_array()) {
        throw BuildError(file + ": " + path + ": \"children\" must be a list");
    }
    for (size_t i = 0; i < children.size(); ++i) {
        collect(children[i], path + ".children[" + std::to_string(i) + "]", index, depth + 1, file,
                nodes);
    }
}

int typeRowOf(const Node& n, const WidgetTypeTable& types, const std::string& file) {
    const nlohmann::json& t = n.source->at("type");
    if (t.is_string()) {
        auto found = types.rowsByName.find(t.get<std::string>());
        if (found == types.rowsByName.end()) {
            throw BuildError(nodeWho(file, n) + ": no widget type is named \"" +
                             t.get<std::string>() + "\"");
        }
        return found->second;
    }
    if (!t.is_number_integer()) {
        throw BuildError(nodeWho(file, n) + ": \"type\" is a type name or row");
    }
    // Numbers that do not fit are folded to -1 instead of being cast: 4294967296 would otherwise
    // become 0 and could pass for a real type.
    int64_t row = t.get<int64_t>();
    // check() refuses a row that names no type, with the table row.
    return row < -1 || row > INT32_MAX ? -1 : static_cast<int>(row);
}

const char* kindWord(int32_t kind) {
    static const char* const WORDS[] = {"image", "text", "ticker", "image-or-text", "container"};
    return kind >= 0 && kind <= 4 ? WORDS[kind] : "?";
}

const char* layoutWord(int32_t layout) {
    static const char* const WORDS[] = {
        "minimize",          "maximize",         "hflow", "vflow", "in-place",
        "in-place-maximize", "in-place-minimize"};
    // Only the low byte selects the word, so 0x103 gives 3, "vflow". A layout of -1 gives 255 and
    // prints as "none".
    int mode = layout & 0xff;
    return mode <= 6 ? WORDS[mode] : "none";
}

}  // namespace

bool WidgetTreeKind::serves(const std::string& typeWord) const {
    return typeWord == "widget-tree";
}

WidgetTreeTable WidgetTreeKind::compile(const nlohmann::json& document,
                                        const WidgetTypeTable& types, const std::string& file) {
    if (!document.is_object() || !document.contains("trees") || !document.at("trees").is_array()) {
        throw BuildError(file + ": expected {\"types\": \"...\", \"trees\": [...]}");
    }
    for (const auto& field : document.items()) {
        if (field.key() != "types" && field.key() != "trees" && field.key() != "comment") {
            throw BuildError(file + ": unknown field \"" + field.key() + "\"");
        }
    }
    std::vector<Node> nodes;
    const nlohmann::json& trees = document.at("trees");
    for (size_t i = 0; i < trees.size(); ++i) {
        collect(trees[i], "trees[" + std::to_string(i) + "]", -1, 0, file, nodes);
    }
    // Pinned rows first; the other nodes take the free rows in order.
    std::map<int, size_t> pinned;
    // Pins are gathered over all trees before any free row is handed out, because a later node may
    // pin a row that an earlier, unpinned one would otherwise take.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const nlohmann::json& j = *nodes[i].source;
        if (!j.contains("id")) {
            continue;
        }
        const nlohmann::json& id = j.at("id");
        if (!id.is_number_integer() || id.get<int64_t>() < 0 ||
            id.get<int64_t>() >= Limits::MAX_TABLE_HEIGHT) {
            throw BuildError(nodeWho(file, nodes[i]) + ": \"id\" must be a row from 0 to " +
                             std::to_string(Limits::MAX_TABLE_HEIGHT - 1));
        }
        int row = id.get<int>();
        // emplace() keeps the first node when the row is already taken, so at still leads to the
        // earlier pin and the message can name both.
        auto [at, fresh] = pinned.emplace(row, i);
        if (!fresh) {
            throw BuildError(file + ": row " + std::to_string(row) + " is pinned by " +
                             nodes[at->second].path + " and " + nodes[i].path);
        }
        nodes[i].row = row;
    }
    int next = 0;
    int height = 0;
    for (Node& n : nodes) {
        // next only moves forward and steps over pinned rows. For three nodes of which the second
        // pins row 0, the first takes row 1, the second keeps 0 and the third takes 2.
        if (n.row < 0) {
            while (pinned.count(next) != 0) {
                ++next;
            }
            n.row = next++;
        }
        // The height follows the highest row, not the number of nodes: a single node pinned to row
        // 30 gives 31 rows, 30 of them unused.
        height = std::max(height, n.row + 1);
    }
    WidgetTreeTable table;
    table.types = types;
    // The -1 in column 0 is what marks a row as unused for check() and dump(); in the other
    // columns it means no link, so the loop below writes just the links that exist.
    table.rows.assign(static_cast<size_t>(height), Row{-1, -1, -1, -1, -1});
    for (Node& n : nodes) {
        n.typeRow = typeRowOf(n, types, file);
        Row& r = table.rows[static_cast<size_t>(n.row)];
        r[WidgetTreeTable::COL_ROW] = n.row;
        // A root with two leaf children in rows 0, 1 and 2 becomes {0, 1, -1, -1, t}, {1, -1, 2,
        // 0, t} and {2, -1, -1, 0, t}, with t the type row of each.
        r[WidgetTreeTable::COL_FIRST_CHILD] =
            n.children.empty() ? -1 : nodes[static_cast<size_t>(n.children[0])].row;
        r[WidgetTreeTable::COL_PARENT] =
            n.parent < 0 ? -1 : nodes[static_cast<size_t>(n.parent)].row;
        r[WidgetTreeTable::COL_TYPE_ROW] = n.typeRow;
        // Sibling links are written by the parent into its children's rows. The parent comes first
        // in the list, so a child's own pass must leave this column alone or it would cut the
        // chain. Roots get no sibling link; separate trees stay unconnected.
        for (size_t k = 0; k + 1 < n.children.size(); ++k) {
            table.rows[static_cast<size_t>(nodes[static_cast<size_t>(n.children[k])].row)]
                      [WidgetTreeTable::COL_NEXT_SIBLING] =
                nodes[static_cast<size_t>(n.children[k + 1])].row;
        }
    }
    return table;
}

// The order of the parts matters. The first loop proves that links and type rows are in range, and
// the walk further down relies on it when it indexes rows and types without testing again.
void WidgetTreeKind::check(const WidgetTreeTable& tree, const std::string& file) {
    const auto& rows = tree.rows;
    int n = static_cast<int>(rows.size());
    auto used = [&](int r) { return rows[static_cast<size_t>(r)][WidgetTreeTable::COL_ROW] != -1; };
    auto rowName = [&](int r) { return file + ": row " + std::to_string(r); };
    // For each row, the row that links to it as first child or next sibling. An entry still at -1
    // after the loop marks a root, which is where the walks start.
    std::vector<int> linkedFrom(static_cast<size_t>(n), -1);
    for (int r = 0; r < n; ++r) {
        if (!used(r)) {
            continue;
        }
        const Row& row = rows[static_cast<size_t>(r)];
        if (row[WidgetTreeTable::COL_ROW] != r) {
            throw BuildError(rowName(r) + ": column 0 holds " +
                             std::to_string(row[WidgetTreeTable::COL_ROW]));
        }
        for (int column : {WidgetTreeTable::COL_FIRST_CHILD, WidgetTreeTable::COL_NEXT_SIBLING}) {
            int32_t link = row[static_cast<size_t>(column)];
            const char* what =
                column == WidgetTreeTable::COL_FIRST_CHILD ? "first child" : "next sibling";
            if (link == -1) {
                continue;
            }
            if (link < 0 || link >= n || !used(link)) {
                throw BuildError(rowName(r) + ": its " + what + " " + std::to_string(link) +
                                 " is not a row of the table");
            }
            if (linkedFrom[static_cast<size_t>(link)] >= 0) {
                throw BuildError(file + ": row " + std::to_string(link) +
                                 " is linked twice (from rows " +
                                 std::to_string(linkedFrom[static_cast<size_t>(link)]) + " and " +
                                 std::to_string(r) + ")");
            }
            linkedFrom[static_cast<size_t>(link)] = r;
        }
        int32_t type = row[WidgetTreeTable::COL_TYPE_ROW];
        if (!tree.types.defined(type)) {
            throw BuildError(rowName(r) + ": type row " + std::to_string(type) +
                             " is not a type of the widget type table");
        }
    }
    // The rows the game builds by number read their children without a
    // check: the label and value row needs two, the trick row three.
    for (const auto& [row, children, role] :
         {std::tuple{STATISTICS_ROW, 2, "the label and value row"},
          std::tuple{TRICK_ROW, 3, "the trick row"}}) {
        if (row >= n || !used(row)) {
            continue;
        }
        int count = 0;
        // Counts along the sibling chain. The limit on count ends the loop whatever the links look
        // like, as cycles are looked for only further down.
        for (int c = rows[static_cast<size_t>(row)][WidgetTreeTable::COL_FIRST_CHILD];
             c >= 0 && c < n && count <= n;
             c = rows[static_cast<size_t>(c)][WidgetTreeTable::COL_NEXT_SIBLING]) {
            ++count;
        }
        if (count < children) {
            throw BuildError(rowName(row) + " (" + role + ") needs " + std::to_string(children) +
                             " children, it has " + std::to_string(count));
        }
    }
    // Walk every tree from its root; a row never reached lies on a cycle.
    std::vector<bool> reached(static_cast<size_t>(n), false);
    struct Walk {
        const WidgetTreeTable& tree;
        const std::string& file;
        std::vector<bool>& reached;
        // root is carried along just for the messages. scrolls counts the scrollable widgets above
        // this row, not the row itself.
        void visit(int row, int root, int depth, int scrolls) {
            // Siblings in a loop, children by recursion: the recursion is as
            // deep as the tree, which compile() bounds.
            for (int r = row; r != -1;
                 r = tree.rows[static_cast<size_t>(r)][WidgetTreeTable::COL_NEXT_SIBLING]) {
                reached[static_cast<size_t>(r)] = true;
                const Row& cells = tree.rows[static_cast<size_t>(r)];
                // Kept per row and handed only to its children, so scrollable siblings do not add
                // up. Three scrollable widgets inside one another pass, a fourth inside them is
                // refused.
                int nested =
                    scrolls + (tree.types.scrollable(cells[WidgetTreeTable::COL_TYPE_ROW]) ? 1 : 0);
                if (nested > MAX_SCROLL_NESTING) {
                    throw BuildError(file + ": row " + std::to_string(r) + ": " +
                                     std::to_string(nested) +
                                     " nested scrollable widgets on the path from root row " +
                                     std::to_string(root) + " (at most " +
                                     std::to_string(MAX_SCROLL_NESTING) + ")");
                }
                if (depth >= MAX_DEPTH) {
                    throw BuildError(file + ": row " + std::to_string(r) + ": more than " +
                                     std::to_string(MAX_DEPTH) + " levels below root row " +
                                     std::to_string(root));
                }
                int child = cells[WidgetTreeTable::COL_FIRST_CHILD];
                if (child != -1) {
                    visit(child, root, depth + 1, nested);
                }
            }
        }
    } walk{tree, file, reached};
    for (int r = 0; r < n; ++r) {
        // With at most one link into each row, a walk that starts at an unlinked row cannot run
        // into a cycle, so it ends. If row 4 has 5 as first child and row 5 has 4 as next sibling,
        // both are linked, neither starts a walk, and the loop below finds them unreached.
        if (used(r) && linkedFrom[static_cast<size_t>(r)] < 0) {
            walk.visit(r, r, 0, 0);
        }
    }
    for (int r = 0; r < n; ++r) {
        if (used(r) && !reached[static_cast<size_t>(r)]) {
            throw BuildError(rowName(r) + " lies on a cycle of links");
        }
    }
}

WidgetTreeTable WidgetTreeKind::read(const nlohmann::json& entry, const SourceContext& source,
                                     const std::string& who) {
    std::string file;
    nlohmann::json document = WidgetTypesKind::readSource(entry, source, who, file);
    std::string where = who + ": " + file;
    if (!document.is_object() || !document.contains("types") || !document.at("types").is_string()) {
        throw BuildError(where + ": \"types\" must name the manifest entry of the widget types");
    }
    std::string typesName = document.at("types").get<std::string>();
    const ManifestEntry* typesEntry = source.findByName(typesName);
    // An entry of that name but of another type gets the same message as a missing one.
    if (typesEntry == nullptr || typesEntry->type != "widget-types") {
        throw BuildError(where + ": \"types\": no \"widget-types\" entry is named \"" + typesName +
                         "\"");
    }
    // The type table is read under its own entry's id and name, so an error in it is reported
    // against that entry and not against the tree.
    WidgetTypeTable types = WidgetTypesKind::read(
        *typesEntry->entry, source,
        "resource " + std::to_string(typesEntry->id) + " (" + typesName + ")");
    WidgetTreeTable tree = compile(document, types, where);
    check(tree, where);
    return tree;
}

Encoded WidgetTreeKind::encode(const nlohmann::json& entry, const SourceContext& source,
                               const std::string& who) const {
    WidgetTreeTable tree = read(entry, source, who);
    std::vector<int32_t> cells;
    // Row after row without gaps, unused rows included, since links are row numbers: column c of
    // row r is int r * 5 + c, and the type row of row 2 is int 14.
    for (const Row& row : tree.rows) {
        cells.insert(cells.end(), row.begin(), row.end());
    }
    return WidgetTypesKind::encodeInts(cells, WidgetTreeTable::COLUMNS,
                                       static_cast<int>(tree.rows.size()));
}

// Prints the node and what lies below it, but not the node's own siblings. The table should have
// passed check() first, because the links are followed and the type rows indexed here without a
// test.
std::string WidgetTreeKind::dump(const WidgetTreeTable& tree, int node) {
    int n = static_cast<int>(tree.rows.size());
    if (node < 0 || node >= n ||
        tree.rows[static_cast<size_t>(node)][WidgetTreeTable::COL_ROW] == -1) {
        throw BuildError("node " + std::to_string(node) + " is not a row of the widget tree");
    }
    std::string out;
    struct Printer {
        const WidgetTreeTable& tree;
        std::string& out;
        void print(int row, int depth) {
            const Row& cells = tree.rows[static_cast<size_t>(row)];
            int type = cells[WidgetTreeTable::COL_TYPE_ROW];
            const auto& t = tree.types.rows[static_cast<size_t>(type)];
            out += std::string(static_cast<size_t>(2 * depth), ' ') + "row " + std::to_string(row) +
                   ": " + tree.types.names[static_cast<size_t>(type)] + " (type row " +
                   std::to_string(type) + ", " + kindWord(t[WidgetTypeTable::COL_KIND]);
            // The layout is printed for containers (kind 4) only. A scrolling container might read
            // "row 3: list (type row 7, container, vflow, scrolls)".
            if (t[WidgetTypeTable::COL_KIND] == 4) {
                out += std::string(", ") + layoutWord(t[WidgetTypeTable::COL_LAYOUT]);
            }
            if (t[WidgetTypeTable::COL_SCROLLING] >= 1) {
                out += t[WidgetTypeTable::COL_SCROLLING] == 2 ? ", scrolls centred" : ", scrolls";
            }
            out += ")\n";
            for (int c = cells[WidgetTreeTable::COL_FIRST_CHILD]; c != -1;
                 c = tree.rows[static_cast<size_t>(c)][WidgetTreeTable::COL_NEXT_SIBLING]) {
                print(c, depth + 1);
            }
        }
    } printer{tree, out};
    printer.print(node, 0);
    return out;
}

}  // namespace tools::respack
