// A temporary music folder for the jukebox tests and benchmarks: songs are
// tones written by libsndfile in any format it writes, with a title tag when
// given, and the folder goes with everything in it. XDG_CONFIG_HOME points at
// a temporary directory of the same object while it lives, so the playlist's
// settings never touch the user's.
#pragma once

#include <sndfile.h>

#include <filesystem>
#include <string>

namespace vxtest {

class MusicFolder {
  public:
    MusicFolder();
    ~MusicFolder();
    MusicFolder(const MusicFolder&) = delete;
    MusicFolder& operator=(const MusicFolder&) = delete;

    // Writes a song at `relative` (subfolders made); false when libsndfile
    // cannot write the format.
    bool addSong(const std::string& relative, int format, double seconds, double hz,
                 const std::string& title = "", int sampleRate = 8000, int channels = 1);
    std::string music() const { return (root_ / "music").string(); }
    std::string config() const { return (root_ / "config").string(); }
    // The settings file the playlist keeps under the temporary config home.
    std::string defaultsFile() const { return config() + "/vaultrix/defaults"; }

  private:
    std::filesystem::path root_;
    std::string oldConfig_;
    bool hadConfig_ = false;
};

}  // namespace vxtest
