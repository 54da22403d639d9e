// tools::respack::TableKind: tables of width x height cells of one element
// type ("byte", "ubyte", "short", "ushort", "int"). Cells come from "values"
// (a JSON array, row after row) or "file" (a text file of integers separated
// by spaces, commas or line breaks, '#' to the end of a line is a comment;
// decimal or 0x hex). A cell may also name a manifest entry (a word starting
// with a letter in the file, a string in "values"): it holds that entry's id,
// so tables refer to meshes and textures by name. Header words: width,
// height; body: the big-endian cells.
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class TableKind : public Kind {
  public:
    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    // Parses the integer text of a table file; BuildError names who and line.
    static std::vector<int64_t> parseNumbers(const std::string& text, const std::string& who);
    // The same, where words starting with a letter name entries of names;
    // BuildError names who, the file, the line and the table row (width
    // cells a row) of a name with no entry.
    static std::vector<int64_t> parseCells(const std::string& text, const std::string& who,
                                           const SourceContext& names, const std::string& file,
                                           int width);
};

}  // namespace tools::respack
