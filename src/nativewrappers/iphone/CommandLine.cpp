/*
 * Turns argv into a CommandLine in one left-to-right pass, or into an empty optional with the
 * reason in the caller's string. Switches set a flag, options with a value consume the argument
 * after them, and the frame count goes through a strict number parser. The rule that ties some
 * flags to --headless is checked after the loop, so the order of the flags does not matter.
 */
#include "nativewrappers/iphone/CommandLine.h"

#include <charconv>
#include <cstring>

namespace {

// Accepts a whole decimal number from 1 to MAX_FRAMES and leaves out untouched otherwise.
// from_chars takes no leading blank or plus sign and reports overflow through status. The stop !=
// end test refuses trailing characters: "12x" stops at the x and fails.
bool parseFrames(const char* text, int64_t& out) {
    const char* end = text + std::strlen(text);
    int64_t value = 0;
    auto [stop, status] = std::from_chars(text, end, value);
    if (status != std::errc() || stop != end || value < 1 || value > CommandLine::MAX_FRAMES) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

std::optional<CommandLine> CommandLine::parse(int argc, const char* const* argv,
                                              std::string& error) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Advances i past the value so that the loop does not read it as a flag. An empty argument
        // counts as missing, but one with dashes is taken as it stands: "--script --dump" makes
        // "--dump" the script.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = flag + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (flag == "--headless") {
            line.headless = true;
        } else if (flag == "--realtime") {
            line.realtime = true;
        } else if (flag == "--help" || flag == "-h") {
            line.help = true;
        } else if (flag == "--version") {
            line.version = true;
        } else if (flag == "--script") {
            if (!value(line.script))
                return std::nullopt;
        } else if (flag == "--dump") {
            if (!value(line.dump))
                return std::nullopt;
        } else if (flag == "--bundle") {
            if (!value(line.bundle))
                return std::nullopt;
        } else if (flag == "--documents") {
            if (!value(line.documents))
                return std::nullopt;
        } else if (flag == "--music") {
            if (!value(line.music))
                return std::nullopt;
        } else if (flag == "--frames") {
            std::string count;
            if (!value(count))
                return std::nullopt;
            if (!parseFrames(count.c_str(), line.frames)) {
                error = "--frames needs a whole number from 1 to " + std::to_string(MAX_FRAMES) +
                        ", not \"" + count + "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option \"" + flag + "\" (see --help)";
            return std::nullopt;
        }
    }
    // Checked here so that "--frames 10 --headless" passes as well as the reverse order. --help
    // and --version lift the rule. With several offenders the first in this table is named, and
    // frames != 0 means given because parseFrames refuses 0.
    if (!line.headless && !line.help && !line.version) {
        for (auto [given, name] : {std::pair{!line.script.empty(), "--script"},
                                   {!line.dump.empty(), "--dump"},
                                   {line.frames != 0, "--frames"},
                                   {line.realtime, "--realtime"}}) {
            if (given) {
                error = std::string(name) + " needs --headless";
                return std::nullopt;
            }
        }
    }
    return line;
}

const char* CommandLine::usage() {
    return "usage: vaultrix [options]\n"
           "  (no options)        play in a window (needs a display)\n"
           "  --headless          run without a window: scripted events, headless clock\n"
           "  --script FILE       the headless events to play, one timed event a line\n"
           "  --frames N          end after N presented frames\n"
           "  --dump DIR          write every presented frame as DIR/frame-00001.png, ...\n"
           "  --realtime          a headless run follows the wall clock\n"
           "  --bundle DIR        the application bundle (default: next to the program)\n"
           "  --documents DIR     where saves go (default: $XDG_DATA_HOME/vaultrix)\n"
           "  --music DIR         the jukebox's music folder (default: $XDG_MUSIC_DIR or\n"
           "                      ~/Music in a window; none when headless)\n"
           "  --help              this text\n"
           "  --version           the version\n";
}
