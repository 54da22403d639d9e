// soundgen DIR: writes the game's sound clips into DIR (see SoundGen.h).
#include <cstdio>
#include <exception>

#include "SoundGen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUTPUT_DIR\n");
        return 2;
    }
    try {
        tools::soundgen::writeClips(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
