// The flags of the vaultrix executable. parse() reads argv whole and refuses
// anything it does not know, with a message naming the flag; nothing of a
// refused command line is used.
//   --headless          no window: scripted events on the headless clock
//   --script FILE       the headless events to play (needs --headless)
//   --frames N          end after N presented frames (needs --headless)
//   --dump DIR          every presented frame as DIR/frame-00001.png, ...
//                       (needs --headless)
//   --realtime          a headless run follows the wall clock
//   --bundle DIR        the application bundle (default: next to the program)
//   --documents DIR     where saves go (default: XDG_DATA_HOME/vaultrix)
//   --music DIR         the music folder of the jukebox (default: the
//                       desktop's music folder; none when headless)
//   --help, --version
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CommandLine {
  public:
    static constexpr int64_t MAX_FRAMES = 1000000000;

    bool headless = false;
    bool realtime = false;
    bool help = false;
    bool version = false;
    std::string script;
    std::string dump;
    std::string bundle;
    std::string documents;
    std::string music;
    int64_t frames = 0;  // 0: no limit

    static std::optional<CommandLine> parse(int argc, const char* const* argv, std::string& error);
    static const char* usage();
};
