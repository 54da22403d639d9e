// soundgen DIR: writes the game's sound clips into DIR (see SoundGen.h).
#include <exception>

#include "SoundGen.h"
#include "platform/Log.h"

int main(int argc, char** argv) {
    platform::Log::setProgram("soundgen");
    if (argc != 2) {
        platform::Log::write("usage: soundgen OUTPUT_DIR");
        return 2;
    }
    try {
        tools::soundgen::writeClips(argv[1]);
    } catch (const std::exception& e) {
        platform::Log::write("%s", e.what());
        return 1;
    }
    return 0;
}
