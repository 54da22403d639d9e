// tools::respack::MenuWords: the names under which menu sources write action
// and condition words. A word is written as "name", "name p" or "name p0 p1"
// (or as a plain number, taken as it stands) and compiled to the int the game
// decodes: an action or a one-parameter condition is type | p << 10, a
// two-parameter condition type | p0 << 10 | p1 << 21 (each 0 to 2047).
// The game's own names join these tables; each name says what its parameter
// refers to, so the menus module can check that it exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools::respack {

// What a word's parameter names, for validation: the game's missions 0 to
// 6, rows of its stages table, tricks 0 to 19, rows of its achievements
// table, jukebox buttons 0 to 5, and (two parameters) a row of its
// statistics table with a value.
enum class WordParam {
    None,
    Number,
    Menu,
    Timer,
    Option,
    Resource,
    TwoNumbers,
    Mission,
    Stage,
    Trick,
    Achievement,
    JukeboxButton,
    StatisticAndValue
};

struct WordName {
    const char* name;
    int32_t type;
    WordParam param;
    bool changesMenu;  // the action enters, pushes or pops a menu
};

// One compiled word with what it was made of.
struct CompiledWord {
    int32_t word = 0;
    const WordName* name = nullptr;  // null for a plain number
    int32_t param = 0;
};

class MenuWords {
  public:
    static const std::vector<WordName>& actions();
    static const std::vector<WordName>& conditions();
    // Compiles a source value (number or text); BuildError naming who and field.
    static CompiledWord action(const nlohmann::json& value, const std::string& who,
                               const std::string& field);
    static CompiledWord condition(const nlohmann::json& value, const std::string& who,
                                  const std::string& field);
    // An action type alone (a name without parameters, or a number 0 to 1023).
    static int32_t actionType(const nlohmann::json& value, const std::string& who,
                              const std::string& field);
    // The name of an action or condition type, or null.
    static const WordName* actionOfType(int32_t type);
    static const WordName* conditionOfType(int32_t type);
};

}  // namespace tools::respack
