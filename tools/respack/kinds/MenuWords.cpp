#include "kinds/MenuWords.h"

#include <sstream>

#include "Resource.h"

namespace tools::respack {

namespace {

constexpr int32_t TYPE_BITS = 10;
constexpr int32_t SECOND_PARAM_SHIFT = 21;
constexpr int32_t TWO_PARAM_MAX = 0x7ff;
// The signed parameter of a one-parameter word has 22 bits.
constexpr int64_t PARAM_MIN = -(int64_t{1} << 21);
constexpr int64_t PARAM_MAX = (int64_t{1} << 21) - 1;

const std::vector<WordName> ACTIONS = {
    {"none", 0, WordParam::None, false},
    {"startTimer", 1, WordParam::Timer, false},
    {"cheatOn", 3, WordParam::Number, false},
    {"cheatOff", 4, WordParam::Number, false},
    {"cheatEntered", 5, WordParam::Number, false},
    {"pressKeys", 6, WordParam::Number, false},
    {"releaseKeys", 7, WordParam::Number, false},
    {"loadStep", 8, WordParam::None, false},
    {"selectItem", 9, WordParam::None, false},
    {"quit", 10, WordParam::None, false},
    {"sound", 12, WordParam::Number, false},
    {"applyOrientation", 13, WordParam::None, false},
    {"soundOption", 14, WordParam::Number, false},
    {"change", 16, WordParam::Menu, true},
    {"push", 17, WordParam::Menu, true},
    {"pop", 18, WordParam::None, true},
    {"load", 19, WordParam::Resource, false},
    {"unload", 20, WordParam::Resource, false},
    {"saveOptions", 21, WordParam::None, false},
    {"refresh", 22, WordParam::None, false},
    {"toggleOption", 23, WordParam::Option, false},
};

const std::vector<WordName> CONDITIONS = {
    {"never", 0, WordParam::None, false},         {"always", 1, WordParam::None, false},
    {"timerElapsed", 2, WordParam::Timer, false}, {"cheatActive", 3, WordParam::Number, false},
    {"packLoaded", 4, WordParam::None, false},    {"noLanguage", 5, WordParam::None, false},
};

std::string names(const std::vector<WordName>& table) {
    std::string list;
    for (const WordName& n : table) {
        list += (list.empty() ? "" : ", ") + std::string(n.name);
    }
    return list;
}

int64_t parseNumber(const std::string& text, const std::string& where) {
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used, 0);
        if (used == text.size()) {
            return v;
        }
    } catch (const std::exception&) {
    }
    throw BuildError(where + ": \"" + text + "\" is not a number");
}

CompiledWord compile(const std::vector<WordName>& table, const nlohmann::json& value,
                     const std::string& who, const std::string& field) {
    std::string where = who + ": \"" + field + "\"";
    CompiledWord out;
    if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        if (v < INT32_MIN || v > UINT32_MAX) {
            throw BuildError(where + ": " + std::to_string(v) + " is not a 32-bit word");
        }
        out.word = static_cast<int32_t>(static_cast<uint32_t>(v));
        return out;
    }
    if (!value.is_string()) {
        throw BuildError(where + ": a word is a name with its parameters, or a number");
    }
    std::istringstream in(value.get<std::string>());
    std::string name;
    std::vector<std::string> params;
    in >> name;
    for (std::string p; in >> p;) {
        params.push_back(p);
    }
    for (const WordName& n : table) {
        if (name != n.name) {
            continue;
        }
        size_t wanted = n.param == WordParam::None ? 0 : (n.param == WordParam::TwoNumbers ? 2 : 1);
        if (params.size() != wanted) {
            throw BuildError(where + ": \"" + name + "\" takes " + std::to_string(wanted) +
                             " parameter(s)");
        }
        out.name = &n;
        if (wanted == 2) {
            int64_t p0 = parseNumber(params[0], where);
            int64_t p1 = parseNumber(params[1], where);
            if (p0 < 0 || p0 > TWO_PARAM_MAX || p1 < 0 || p1 > TWO_PARAM_MAX) {
                throw BuildError(where + ": parameters of \"" + name + "\" are 0 to 2047");
            }
            out.param = static_cast<int32_t>(p0);
            uint32_t word = static_cast<uint32_t>(n.type) |
                            (static_cast<uint32_t>(p0) << TYPE_BITS) |
                            (static_cast<uint32_t>(p1) << SECOND_PARAM_SHIFT);
            out.word = static_cast<int32_t>(word);
            return out;
        }
        int64_t p = wanted == 1 ? parseNumber(params[0], where) : 0;
        if (p < PARAM_MIN || p > PARAM_MAX) {
            throw BuildError(where + ": parameter " + std::to_string(p) + " does not fit");
        }
        out.param = static_cast<int32_t>(p);
        out.word = static_cast<int32_t>(static_cast<uint32_t>(n.type) |
                                        (static_cast<uint32_t>(out.param) << TYPE_BITS));
        return out;
    }
    throw BuildError(where + ": \"" + name + "\" is not one of " + names(table));
}

}  // namespace

const std::vector<WordName>& MenuWords::actions() {
    return ACTIONS;
}

const std::vector<WordName>& MenuWords::conditions() {
    return CONDITIONS;
}

CompiledWord MenuWords::action(const nlohmann::json& value, const std::string& who,
                               const std::string& field) {
    return compile(ACTIONS, value, who, field);
}

CompiledWord MenuWords::condition(const nlohmann::json& value, const std::string& who,
                                  const std::string& field) {
    return compile(CONDITIONS, value, who, field);
}

int32_t MenuWords::actionType(const nlohmann::json& value, const std::string& who,
                              const std::string& field) {
    if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        if (v < 0 || v > 0x3ff) {
            throw BuildError(who + ": \"" + field + "\": an action type is 0 to 1023");
        }
        return static_cast<int32_t>(v);
    }
    if (value.is_string()) {
        for (const WordName& n : ACTIONS) {
            if (value.get<std::string>() == n.name) {
                return n.type;
            }
        }
    }
    throw BuildError(who + ": \"" + field + "\": " + value.dump() + " is not one of " +
                     names(ACTIONS));
}

const WordName* MenuWords::actionOfType(int32_t type) {
    for (const WordName& n : ACTIONS) {
        if (n.type == type) {
            return &n;
        }
    }
    return nullptr;
}

}  // namespace tools::respack
