// The jukebox's playlist through the native wrapper's operations, over a
// temporary music folder and settings home, with the application music player
// on the loopback device: what persists, how edits reach the player, and the
// operations before initialisation and after clean-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AudioFixture.h"
#include "MusicFolder.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"
#include "nativewrappers/iphone/PlaylistController.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/MusicPlayer.h"
#include "platform/UserDefaults.h"

namespace {

using nativewrappers::iphone::IPhoneNativeWrapper;
using platform::MusicLibrary;
using platform::MusicPlayer;

constexpr int PLAYLIST_WAV = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// Runs the playlist against one music folder and one settings file per test. The queue is built on
// the clock, so clock must stay declared before it.
class PlaylistJukebox : public audiotest::LoopbackAudio {
  protected:
    void SetUp() override {
        LoopbackAudio::SetUp();
        // The wrapper takes its folder and the media switch from these globals, so both have to be
        // set before any playlist call in a test.
        musicFolderIs = folder.music();
        mediaAccessSupported.store(true);
    }
    void TearDown() override {
        // Must run while media access is still switched on: with it off, cleanup leaves the
        // playlist alone, and the shared player would carry its queue and sound into the next
        // test.
        IPhoneNativeWrapper::cleanup();
        mediaAccessSupported.store(false);
        musicFolderIs.clear();
        LoopbackAudio::TearDown();
    }

    // Stands for quitting and starting again: cleanup drops the list in memory, so whatever is
    // listed afterwards was read back from the settings file.
    void relaunch() {
        IPhoneNativeWrapper::cleanup();
        playlistInitializeHooked();
    }
    std::vector<int64_t> storedIds() {
        // Opens the file anew each time, so the answer is what was really written and not what the
        // wrapper holds in memory. A missing key reads as an empty list.
        platform::UserDefaults defaults(folder.defaultsFile());
        return defaults.integers(IPhoneNativeWrapper::PLAYLIST_KEY)
            .value_or(std::vector<int64_t>{});
    }
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const auto& item : playlistItems()) {
            names.push_back(item.relativePath);
        }
        return names;
    }
    std::string nowPlaying() {
        auto item = player().nowPlayingItem();
        return item ? item->relativePath : "none";
    }
    // This player is shared by the whole process, not a member of the fixture, so its state lasts
    // until cleanup stops it.
    static MusicPlayer& player() { return MusicPlayer::applicationMusicPlayer(); }
    // Picks library songs (by index, in order) in a fresh editor and saves as Done does.
    void pick(std::initializer_list<int> songs) {
        // The editor starts from the current list and adds the picked songs at its end, so two
        // calls of pick build one longer list.
        auto editor = makePlaylistEditor(queue);
        editor->addButtonPressed();
        for (int index : songs) {
            editor->pickerToggle(index);
        }
        editor->mediaPickerDone();
        saveAsDone();
    }
    static void saveAsDone() {
        // Two separate steps: the first writes the ids to the settings, the second hands the list
        // to the player. An edit without both would be either forgotten at the next launch or not
        // heard.
        updatePersistentPlaylist();
        updateMusicPlayerQueue();
    }
    void addSongs(std::initializer_list<const char*> names, double seconds = 1.0) {
        for (const char* name : names) {
            // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
            // function returning void.
            ASSERT_TRUE(folder.addSong(name, PLAYLIST_WAV, seconds, 440));
        }
    }

    vxtest::MusicFolder folder;
    platform::Clock clock{platform::Clock::Mode::Virtual};
    platform::MainQueue queue{clock};
};

TEST_F(PlaylistJukebox, FirstLaunchHasNoSongsNoQueueNoNextNoPrevious) {
    addSongs({"a.wav", "b.wav"});
    playlistInitializeHooked();
    // Two songs are in the library, but the playlist is a list of its own and starts empty.
    EXPECT_EQ(IPhoneNativeWrapper::playlistCount(), 0);
    EXPECT_FALSE(IPhoneNativeWrapper::playlistHasNext());
    EXPECT_FALSE(IPhoneNativeWrapper::playlistHasPrev());
    EXPECT_FALSE(IPhoneNativeWrapper::playlistIsPlaying());
    EXPECT_TRUE(player().queue().empty());
    EXPECT_EQ(nowPlaying(), "none");
    // Set during initialisation, even with nothing to play; it lets playback go on from the last
    // song to the first.
    EXPECT_EQ(player().repeatMode(), MusicPlayer::REPEAT_ALL);
    // Starting an empty list is allowed and leaves the player not playing.
    IPhoneNativeWrapper::playlistStart();
    EXPECT_FALSE(IPhoneNativeWrapper::playlistIsPlaying());
}

TEST_F(PlaylistJukebox, SavedListsComeBackInOrderWithDuplicatesAndWithoutRemovedSongs) {
    // Names chosen so that the stored ids include ones with the top bit set.
    std::vector<std::string> names;
    int highIds = 0, lowIds = 0;
    for (int n = 0; names.size() < 3; ++n) {
        std::string name = "song" + std::to_string(n) + ".wav";
        // A reference to the counter of the name's own kind, chosen by the top bit of its 64-bit
        // id, so the lines below count either kind with the same code.
        int& kind = (MusicLibrary::persistentIdOf(name) >> 63) != 0 ? highIds : lowIds;
        if (kind < 2) {  // at most two of a kind: three names hold both
            ++kind;
            names.push_back(name);
            ASSERT_TRUE(folder.addSong(name, PLAYLIST_WAV, 0.5, 440));
        }
    }
    // After sorting, index i of the library is names[i], which the picks below rely on. The order
    // of creation is not enough: "song10.wav" sorts before "song2.wav".
    std::sort(names.begin(), names.end());  // the library's order
    playlistInitializeHooked();
    pick({2, 0, 1});
    pick({1});  // the same song again
    std::vector<std::string> expected = {names[2], names[0], names[1], names[1]};
    EXPECT_EQ(listed(), expected);
    std::vector<int64_t> ids;
    for (const std::string& name : expected) {
        // Ids are unsigned but stored as signed numbers, so one with the top bit set is saved as a
        // negative value and has to find its song again after the cast back.
        ids.push_back(static_cast<int64_t>(MusicLibrary::persistentIdOf(name)));
    }
    EXPECT_EQ(storedIds(), ids);

    relaunch();
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(IPhoneNativeWrapper::playlistCount(), 4);
    EXPECT_EQ(player().queue().size(), 4u);

    // names[0] is the second entry of the list, so the list should shrink to entries 0, 2 and 3
    // with their order kept.
    std::filesystem::remove(folder.music() + "/" + names[0]);
    relaunch();
    EXPECT_EQ(listed(), (std::vector<std::string>{names[2], names[1], names[1]}));
    // Loading leaves out the missing song without rewriting the file, so its id is still stored
    // until something is saved.
    EXPECT_EQ(storedIds().size(), 4u);  // dropped at the next save
    saveAsDone();
    EXPECT_EQ(storedIds(), (std::vector<int64_t>{ids[0], ids[2], ids[3]}));
}

TEST_F(PlaylistJukebox, ReorderingKeepsTheSongAndItsTimeDeletingItRestartsAtTheHead) {
    addSongs({"a.wav", "b.wav", "c.wav"}, 45.0);
    playlistInitializeHooked();
    pick({0, 1, 2});
    IPhoneNativeWrapper::playlistStart();
    IPhoneNativeWrapper::playlistNext();
    // The songs last 45 s, so 42 s is a valid position, and far enough from 0 that a restart could
    // not pass for it.
    player().setCurrentPlaybackTime(42.0);
    ASSERT_EQ(nowPlaying(), "b.wav");

    auto editor = makePlaylistEditor(queue);
    // Moves b.wav, the song now playing, from row 1 to row 2, which turns a, b, c into a, c, b.
    editor->moveRow(1, 2);
    saveAsDone();
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.wav", "c.wav", "b.wav"}));
    // The player is given a new queue here but has to find its current song in it and go on at the
    // same time.
    EXPECT_EQ(nowPlaying(), "b.wav");
    EXPECT_NEAR(player().currentPlaybackTime(), 42.0, 0.1);
    EXPECT_TRUE(IPhoneNativeWrapper::playlistIsPlaying());

    // Row 2 is b.wav since the move, so the song being played is the one deleted.
    editor->commitDelete(2);
    saveAsDone();
    // With its song gone the player falls back to the head of the list, from the beginning, and
    // goes on playing.
    EXPECT_EQ(nowPlaying(), "a.wav");
    EXPECT_LT(player().currentPlaybackTime(), 0.2);
    EXPECT_TRUE(IPhoneNativeWrapper::playlistIsPlaying());
}

TEST_F(PlaylistJukebox, NextAndPreviousWrapWithTwoSongsAndDoNothingWithOne) {
    addSongs({"a.wav", "b.wav"});
    playlistInitializeHooked();
    pick({0, 1});
    IPhoneNativeWrapper::playlistStart();
    IPhoneNativeWrapper::playlistPrev();  // before the first: back on a song of the list
    // Going back from the first song lands on the first song again, not on b.wav, the last one.
    EXPECT_EQ(nowPlaying(), "a.wav");
    IPhoneNativeWrapper::playlistNext();
    EXPECT_EQ(nowPlaying(), "b.wav");
    IPhoneNativeWrapper::playlistNext();  // past the last: the head again
    EXPECT_EQ(nowPlaying(), "a.wav");
    EXPECT_EQ(player().playbackState(), MusicPlayer::PLAYING);

    makePlaylistEditor(queue)->commitDelete(1);
    saveAsDone();
    // A mark to detect a restart: with one song left, the name alone could not tell a skip that
    // did nothing from one that began the song again.
    player().setCurrentPlaybackTime(0.5);
    for (auto step : {&IPhoneNativeWrapper::playlistNext, &IPhoneNativeWrapper::playlistPrev}) {
        step();
        EXPECT_EQ(nowPlaying(), "a.wav");
        EXPECT_NEAR(player().currentPlaybackTime(), 0.5, 0.1);
    }
    // A next or previous song needs at least two in the list, even though the player repeats.
    EXPECT_FALSE(IPhoneNativeWrapper::playlistHasNext());
    EXPECT_FALSE(IPhoneNativeWrapper::playlistHasPrev());
}

TEST_F(PlaylistJukebox, OperationsBeforeInitialisationAndAfterCleanupDoNothing) {
    addSongs({"a.wav"});
    // Run three times: before any initialisation, after a cleanup that had nothing to clean, and
    // after the cleanup of a playlist in use. The answers must be the same each time.
    auto everything = [] {
        IPhoneNativeWrapper::playlistStart();
        IPhoneNativeWrapper::playlistPause();
        IPhoneNativeWrapper::playlistNext();
        IPhoneNativeWrapper::playlistPrev();
        IPhoneNativeWrapper::playlistStop();
        IPhoneNativeWrapper::playlistOpen();  // no editor: the loop is not suspended
        updateMusicPlayerQueue();
        // False says that nothing was saved, because there is no list to save.
        EXPECT_FALSE(updatePersistentPlaylist());
        EXPECT_EQ(IPhoneNativeWrapper::playlistCount(), 0);
        EXPECT_FALSE(IPhoneNativeWrapper::playlistIsPlaying());
        EXPECT_FALSE(IPhoneNativeWrapper::playlistIsPaused());
        EXPECT_FALSE(IPhoneNativeWrapper::playlistHasNext());
    };
    everything();
    IPhoneNativeWrapper::cleanup();  // quitting before the initialisation
    everything();
    // None of the calls may create the settings file: a save before the stored list was loaded
    // could replace it with an empty one.
    EXPECT_FALSE(std::filesystem::exists(folder.defaultsFile()));

    playlistInitializeHooked();
    pick({0});
    IPhoneNativeWrapper::playlistStart();
    EXPECT_EQ(player().playbackState(), MusicPlayer::PLAYING);
    IPhoneNativeWrapper::cleanup();
    // Cleanup has to stop the player itself, since the shared player object lives on after it.
    EXPECT_EQ(player().playbackState(), MusicPlayer::STOPPED);
    everything();
}

TEST_F(PlaylistJukebox, WithoutAMusicFolderThePlaylistIsUnavailableAndCleanupLeavesIt) {
    // Availability is worked out by handleStartup, so each change of the folder is followed by a
    // call to it.
    musicFolderIs = folder.music() + "/missing";
    IPhoneNativeWrapper::handleStartup();
    EXPECT_FALSE(IPhoneNativeWrapper::isPlaylistFunctionalityAvailable());
    musicFolderIs = folder.music();  // empty, but there
    IPhoneNativeWrapper::handleStartup();
    // An existing folder is enough, even without a single song in it.
    EXPECT_TRUE(IPhoneNativeWrapper::isPlaylistFunctionalityAvailable());

    addSongs({"a.wav"});
    playlistInitializeHooked();
    pick({0});
    IPhoneNativeWrapper::playlistStart();
    // Makes cleanup skip the playlist, so the list and the sound are still there afterwards.
    mediaAccessSupported.store(false);
    IPhoneNativeWrapper::cleanup();  // touches no playlist object
    EXPECT_EQ(IPhoneNativeWrapper::playlistCount(), 1);
    EXPECT_EQ(player().playbackState(), MusicPlayer::PLAYING);
    // Switched back on so that the cleanup in TearDown really clears the list and stops the
    // player.
    mediaAccessSupported.store(true);
}

// The settings file a link into a dotfiles folder, as stow-like tools make
// it: the playlist is saved through the link, which stays a link, and comes
// back at the next launch. A link to a folder instead is named once, however
// often the list is saved, and left as it is; the list lives on for the run.
TEST_F(PlaylistJukebox, APlaylistIsSavedThroughALinkedDefaultsFile) {
    addSongs({"a.wav", "b.wav"});
    const std::filesystem::path dotfiles =
        std::filesystem::path(folder.config()).parent_path() / "dotfiles";
    std::filesystem::create_directories(dotfiles);
    // The link is made inside this folder, so the folder has to exist first.
    std::filesystem::create_directories(folder.config() + "/vaultrix");
    const std::filesystem::path kept = dotfiles / "vaultrix-defaults";
    std::ofstream(kept) << "vaultrix-defaults 1\n";
    std::filesystem::create_symlink(kept, folder.defaultsFile());
    std::vector<std::string> lines;
    // The sink keeps a reference to the local vector, so it has to be taken out again before the
    // test ends.
    platform::Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
    playlistInitializeHooked();
    pick({1, 0});
    EXPECT_TRUE(updatePersistentPlaylist());
    platform::Log::setSink({});
    EXPECT_EQ(lines, std::vector<std::string>{});
    // Writing a new file and renaming it over the link's own path would turn the link into a plain
    // file; this check would catch that.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.defaultsFile()));
    const std::vector<int64_t> ids = {static_cast<int64_t>(MusicLibrary::persistentIdOf("b.wav")),
                                      static_cast<int64_t>(MusicLibrary::persistentIdOf("a.wav"))};
    // Reads the target by its own path, not through the link, to show that the ids arrived there.
    EXPECT_EQ(platform::UserDefaults(kept.string()).integers(IPhoneNativeWrapper::PLAYLIST_KEY),
              ids);
    std::vector<std::string> besideKept;
    for (const auto& entry : std::filesystem::directory_iterator(dotfiles)) {
        besideKept.push_back(entry.path().filename().string());
    }
    // No helper file of the save may be left beside the target either.
    EXPECT_EQ(besideKept, std::vector<std::string>{"vaultrix-defaults"});
    relaunch();
    EXPECT_EQ(listed(), (std::vector<std::string>{"b.wav", "a.wav"}));

    // Now a link to a folder: one line for the run, the folder untouched.
    std::filesystem::remove(folder.defaultsFile());
    std::filesystem::create_directory(dotfiles / "a-folder");
    std::filesystem::create_symlink(dotfiles / "a-folder", folder.defaultsFile());
    lines.clear();
    platform::Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
    // The relaunch and the two saves after it all meet the same unusable link, yet a single line
    // is expected for them together.
    relaunch();
    pick({0});
    pick({1});
    platform::Log::setSink({});
    EXPECT_EQ(lines, std::vector<std::string>{"defaults " + folder.defaultsFile() + ": a link to " +
                                              (dotfiles / "a-folder").string() +
                                              ", which is not a regular file; left alone: "
                                              "settings are kept for this run only"});
    // The earlier list b, a does not come back, as it can no longer be reached through the link.
    // Only the two picks of this run are listed, from memory.
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.defaultsFile()));
    EXPECT_TRUE(std::filesystem::is_empty(dotfiles / "a-folder"));
}

TEST_F(PlaylistJukebox, DamagedSettingsReadAsAnEmptyListAndAFailedSaveIsLogged) {
    addSongs({"a.wav"});
    std::filesystem::create_directories(folder.config() + "/vaultrix");
    // The value holds an entry that is not a number, and stray control bytes follow it. Start-up
    // must go on with an empty list all the same.
    std::ofstream(folder.defaultsFile()) << "vaultrix-defaults 1\nplaylist_items\ti\t12,x,\n\1\2";
    playlistInitializeHooked();
    EXPECT_EQ(IPhoneNativeWrapper::playlistCount(), 0);

    // The settings folder is a file now: the list cannot be written.
    std::filesystem::remove_all(folder.config() + "/vaultrix");
    // With a plain file under the folder's name, no path below it can be created, so every save
    // fails whatever the user's permissions are.
    std::ofstream(folder.config() + "/vaultrix") << "in the way";
    std::vector<std::string> lines;
    platform::Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
    pick({0});
    // Taken out before the next save, so that the log holds only what the save inside pick wrote.
    platform::Log::setSink({});
    // A save that fails again still reports it through its result, so a caller need not read the
    // log to know.
    EXPECT_FALSE(updatePersistentPlaylist());
    EXPECT_EQ(lines, std::vector<std::string>{"defaults " + folder.defaultsFile() +
                                              ": is not a regular file; left untouched; "
                                              "settings are kept for this run only"});
    EXPECT_EQ(IPhoneNativeWrapper::playlistCount(), 1);  // the list itself is kept
}

}  // namespace
