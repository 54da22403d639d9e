/*
 * Turns the action and condition words of menu sources into 32-bit ints, and finds the name that
 * belongs to a type number. Two tables hold the names, their type numbers and the sort of
 * parameter each takes. action() and condition() run the same compile() on their own table, which
 * splits the text, checks the parameter count and packs the bits. The compiled word keeps a
 * pointer to its table row, so a caller can go on to check what the parameter refers to; a value
 * given as a number has no such row.
 */
#include "kinds/MenuWords.h"

#include <sstream>

#include "Resource.h"

namespace tools::respack {

namespace {

// The type fills the low ten bits, so type numbers in the tables must stay at or below 1023 or
// they would run into the parameter.
constexpr int32_t TYPE_BITS = 10;
// Ten type bits and eleven bits of first parameter put the second at bit 21, where its own eleven
// bits end exactly at bit 31.
constexpr int32_t SECOND_PARAM_SHIFT = 21;
constexpr int32_t TWO_PARAM_MAX = 0x7ff;
// The signed parameter of a one-parameter word has 22 bits.
constexpr int64_t PARAM_MIN = -(int64_t{1} << 21);
// With the ten type bits taken, a single parameter runs from -2097152 to 2097151; anything wider
// would lose its top bits in the shift.
constexpr int64_t PARAM_MAX = (int64_t{1} << 21) - 1;

// The numbers are what ends up in the built word, so a row may be renamed without changing the
// output, but renumbering it changes the words built from it. The last field matters to the menus
// module, which refuses such actions on a menu's enter and exit.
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
    // The game's own actions.
    {"startRide", 24, WordParam::Number, true},
    {"startMission", 25, WordParam::Mission, true},
    {"replay", 26, WordParam::None, true},
    {"demo", 27, WordParam::None, true},
    {"ghostRide", 28, WordParam::None, true},
    {"nextMission", 29, WordParam::None, true},
    {"pause", 30, WordParam::None, true},
    {"resume", 31, WordParam::None, true},
    {"restart", 32, WordParam::None, true},
    {"mainMenu", 33, WordParam::None, true},
    {"acknowledgeState", 34, WordParam::None, false},
    {"confirmQuit", 35, WordParam::None, true},
    {"startIntro", 36, WordParam::None, false},
    {"chooseRider", 37, WordParam::None, false},
    {"stageIntro", 39, WordParam::Stage, false},
    {"endStageIntro", 40, WordParam::None, true},
    {"rideSelected", 41, WordParam::None, true},
    {"trickBook", 42, WordParam::None, false},
    {"showTrick", 43, WordParam::Trick, false},
    {"resetProgress", 44, WordParam::None, true},
    {"missionOver", 45, WordParam::None, true},
    {"checkAward", 46, WordParam::None, true},
    {"riderAwarded", 47, WordParam::None, false},
    {"bikeAwarded", 48, WordParam::None, false},
    {"stageAwarded", 49, WordParam::None, false},
    {"achievementAwarded", 50, WordParam::None, false},
    {"achievement", 52, WordParam::Achievement, false},
    {"editPlaylist", 53, WordParam::None, false},
    {"jukeboxPausing", 54, WordParam::None, true},
    {"jukebox", 55, WordParam::None, true},
    {"jukeboxButton", 56, WordParam::JukeboxButton, false},
    {"menuMusic", 57, WordParam::Number, false},
    {"finishRide", 58, WordParam::Number, false},
    {"addTrickPoints", 59, WordParam::Number, false},
    {"addDistance", 60, WordParam::Number, false},
    {"storePage", 61, WordParam::None, false},
};

// Numbered separately from the actions: type 3 is cheatOn there and cheatActive here, so a bare
// type number means nothing without knowing its table.
const std::vector<WordName> CONDITIONS = {
    {"never", 0, WordParam::None, false},
    {"always", 1, WordParam::None, false},
    {"timerElapsed", 2, WordParam::Timer, false},
    {"cheatActive", 3, WordParam::Number, false},
    {"packLoaded", 4, WordParam::None, false},
    {"noLanguage", 5, WordParam::None, false},
    // The game's own conditions.
    {"started", 7, WordParam::None, false},
    {"watchingOwnRide", 8, WordParam::None, false},
    {"watchingDemo", 9, WordParam::None, false},
    {"cameFrom", 10, WordParam::Menu, false},
    {"achievementNotice", 11, WordParam::None, false},
    {"hasReplay", 12, WordParam::None, false},
    {"hasGhost", 13, WordParam::None, false},
    {"hasDemo", 14, WordParam::None, false},
    {"missionHasTricks", 15, WordParam::None, false},
    {"statisticReached", 16, WordParam::StatisticAndValue, false},
    {"stageAvailable", 17, WordParam::Stage, false},
    {"missionAvailable", 18, WordParam::Mission, false},
    {"hasNextMission", 19, WordParam::None, false},
    {"medalWon", 20, WordParam::None, false},
    {"noMedal", 21, WordParam::None, false},
    {"stageQualified", 22, WordParam::Stage, false},
    {"allMedals", 25, WordParam::Number, false},
    {"trickPointsReached", 26, WordParam::Number, false},
    {"distanceReached", 27, WordParam::Number, false},
    {"firstStagesMedalled", 28, WordParam::None, false},
    {"lastStagesMedalled", 29, WordParam::None, false},
    {"medalIs", 30, WordParam::Number, false},
    {"missionMedalled", 31, WordParam::Mission, false},
    {"personalRecord", 32, WordParam::None, false},
    {"rideControls", 33, WordParam::None, false},
    {"bikesReady", 34, WordParam::None, false},
    {"awardText", 35, WordParam::None, false},
    {"distanceGrew", 36, WordParam::None, false},
    {"notCrashed", 37, WordParam::None, false},
    {"notCrashedNoMedal", 38, WordParam::None, false},
    {"goldOrRecord", 39, WordParam::None, false},
    {"jukeboxButtonShown", 40, WordParam::JukeboxButton, false},
    {"musicAvailable", 41, WordParam::None, false},
    {"playlistAvailable", 42, WordParam::None, false},
    {"bigAir", 43, WordParam::None, false},
};

std::string names(const std::vector<WordName>& table) {
    std::string list;
    for (const WordName& n : table) {
        list += (list.empty() ? "" : ", ") + std::string(n.name);
    }
    return list;
}

// Base 0 lets the prefix choose the base: "0x1f" is 31 and "010" is octal, so 8. The whole text
// must be used up, which refuses "12ab" although stoll would return 12. Text that is no number and
// values too large for a long long throw inside and end in the same BuildError.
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

// Numbers return early and bypass the table, so name stays null and param stays 0; a caller that
// needs them must take the word apart itself.
CompiledWord compile(const std::vector<WordName>& table, const nlohmann::json& value,
                     const std::string& who, const std::string& field) {
    std::string where = who + ": \"" + field + "\"";
    CompiledWord out;
    if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        // Both the signed and the unsigned reading of a word are accepted: -1021 and 4294966275
        // give the same 32 bits.
        if (v < INT32_MIN || v > UINT32_MAX) {
            throw BuildError(where + ": " + std::to_string(v) + " is not a 32-bit word");
        }
        out.word = static_cast<int32_t>(static_cast<uint32_t>(v));
        return out;
    }
    if (!value.is_string()) {
        throw BuildError(where + ": a word is a name with its parameters, or a number");
    }
    // Splitting on whitespace makes extra spaces harmless. An empty text leaves name empty, which
    // matches no row and ends in the error at the bottom.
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
        const bool two =
            n.param == WordParam::TwoNumbers || n.param == WordParam::StatisticAndValue;
        // The count must match exactly, so a forgotten parameter is an error and does not silently
        // become 0.
        size_t wanted = n.param == WordParam::None ? 0 : (two ? 2 : 1);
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
            // The shifts are done unsigned because a second parameter of 1024 or more reaches the
            // sign bit. "statisticReached 3 100" gives 16 + 3 * 1024 + 100 * 2097152 = 209718288.
            uint32_t word = static_cast<uint32_t>(n.type) |
                            (static_cast<uint32_t>(p0) << TYPE_BITS) |
                            (static_cast<uint32_t>(p1) << SECOND_PARAM_SHIFT);
            out.word = static_cast<int32_t>(word);
            return out;
        }
        // A word without a parameter goes the same way with 0, so "pop" compiles to its bare type,
        // 18.
        int64_t p = wanted == 1 ? parseNumber(params[0], where) : 0;
        if (p < PARAM_MIN || p > PARAM_MAX) {
            throw BuildError(where + ": parameter " + std::to_string(p) + " does not fit");
        }
        out.param = static_cast<int32_t>(p);
        // Going through uint32_t keeps a negative parameter's low 22 bits in place: "cheatOn -1"
        // becomes 0xfffffc03, and an arithmetic shift right by 10 gives -1 back. "change 5" is 16
        // + 5 * 1024 = 5136.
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

// The whole text is compared with the names, so "sound 3" is refused here although action() takes
// it. A number is only checked to fit the ten type bits; it need not belong to a named action.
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

// Type numbers have gaps, 2 and 11 for example, so null is an ordinary answer that callers must
// handle. The pointer refers into the constant table and stays valid while the program runs.
const WordName* MenuWords::actionOfType(int32_t type) {
    for (const WordName& n : ACTIONS) {
        if (n.type == type) {
            return &n;
        }
    }
    return nullptr;
}

// The same search in the condition table; 6, 23 and 24 are among the types without a name.
const WordName* MenuWords::conditionOfType(int32_t type) {
    for (const WordName& n : CONDITIONS) {
        if (n.type == type) {
            return &n;
        }
    }
    return nullptr;
}

}  // namespace tools::respack
