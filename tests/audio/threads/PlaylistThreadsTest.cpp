// The editor edits the list on the UI thread while the game loop finishes the
// frame it was in (the suspension takes effect only after it): the loop's
// count, state and player operations and the editor's edits meet under the
// playlist's lock. Run under tsan, this shows no race; in every build the
// list ends with exactly the songs the edits leave.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../AudioFixture.h"
#include "MusicFolder.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"
#include "nativewrappers/iphone/PlaylistController.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace {

using nativewrappers::iphone::IPhoneNativeWrapper;

class PlaylistRace : public audiotest::LoopbackAudio {};

TEST_F(PlaylistRace, EditorEditsWhileTheLoopPlaysAndCounts) {
    vxtest::MusicFolder folder;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        ASSERT_TRUE(folder.addSong(name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.3, 440));
    }
    musicFolderIs = folder.music();
    mediaAccessSupported.store(true);
    playlistInitializeHooked();
    platform::Clock clock(platform::Clock::Mode::Virtual);
    platform::MainQueue queue(clock);
    auto editor = makePlaylistEditor(queue);
    editor->addButtonPressed();
    for (int i : {0, 1, 2}) {
        editor->pickerToggle(i);
    }
    editor->mediaPickerDone();
    updateMusicPlayerQueue();

    constexpr int ROUNDS = 300;
    std::atomic<bool> editing{true};
    std::atomic<int> passes{0};
    std::thread loop([&] {
        int seen = 0;
        while (editing.load() || passes.load() == 0) {
            IPhoneNativeWrapper::playlistStart();
            seen += IPhoneNativeWrapper::playlistCount();
            seen += IPhoneNativeWrapper::playlistHasNext() ? 1 : 0;
            IPhoneNativeWrapper::playlistNext();
            seen += IPhoneNativeWrapper::playlistIsPlaying() ? 1 : 0;
            IPhoneNativeWrapper::playlistPause();
            passes.fetch_add(1);
        }
        EXPECT_GT(seen, 0);
    });
    for (int round = 0; round < ROUNDS; ++round) {
        editor->moveRow(0, 2);
        editor->addButtonPressed();
        editor->pickerToggle(round % 3);
        editor->mediaPickerDone();
        editor->commitDelete(1);
        (void)editor->titleAt(0);
    }
    updatePersistentPlaylist();
    updateMusicPlayerQueue();
    editing.store(false);
    loop.join();
    EXPECT_EQ(IPhoneNativeWrapper::playlistCount(), 3);
    EXPECT_EQ(editor->numberOfRows(), 3);
    IPhoneNativeWrapper::cleanup();
    mediaAccessSupported.store(false);
    musicFolderIs.clear();
}

}  // namespace
