// The music library over a temporary folder of generated songs: which files
// count, their titles and persistent ids, the queries by id, and the desktop's
// default folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "MusicFolder.h"
#include "platform/MusicLibrary.h"

namespace {

using platform::MusicLibrary;
using platform::MusicTags;

// Rows must stand in the library's own order, sorted by relative path, because the test compares
// row i with items()[i].
struct SongCase {
    const char* relative;
    int format;
    const char* title;     // written as the tag ("" none)
    const char* expected;  // the item's title
};

TEST(MusicLibrary, ScansEveryDecodableKindWithTitlesAndStableIds) {
    vxtest::MusicFolder folder;
    const SongCase songs[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Wave title", "Wave title"},
        {"b.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "Aiff title", "Aiff title"},
        {"c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "Flac title", "Flac title"},
        {"d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg title", "Ogg title"},
        {"e.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "", "e"},
        {"sub/Untitled Song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "", "Untitled Song"},
    };
    for (const SongCase& song : songs) {
        // An empty title writes no tag, and the item then takes its file name without folder and
        // extension: "sub/Untitled Song.wav" gives "Untitled Song".
        ASSERT_TRUE(folder.addSong(song.relative, song.format, 0.2, 440, song.title));
    }
    // Not music: another extension, music bytes under the wrong name, junk.
    std::filesystem::copy_file(folder.music() + "/a.wav", folder.music() + "/a.txt");
    // WAVE bytes under an .mp3 name: the content has to agree with the extension, so a file that
    // would be accepted as .wav is left out here.
    std::filesystem::copy_file(folder.music() + "/a.wav", folder.music() + "/wave.mp3");
    std::ofstream(folder.music() + "/junk.ogg") << "not an ogg file at all";

    MusicLibrary library(folder.music());
    // Nine files lie in the folder and six count. This is an ASSERT because the loop below indexes
    // items() by row.
    ASSERT_EQ(library.items().size(), std::size(songs));
    for (size_t i = 0; i < std::size(songs); ++i) {
        const MusicLibrary::Item& item = library.items()[i];
        SCOPED_TRACE(songs[i].relative);
        EXPECT_EQ(item.relativePath, songs[i].relative);
        EXPECT_EQ(item.title, songs[i].expected);
        EXPECT_EQ(item.path, folder.music() + "/" + songs[i].relative);
        EXPECT_EQ(item.persistentId, MusicLibrary::persistentIdOf(songs[i].relative));
        // Exactly one match also shows that no two of the six paths share an id.
        EXPECT_EQ(library.itemsWithPersistentId(item.persistentId).size(), 1u);
    }
    MusicLibrary again(folder.music());
    // A second scan gives d.ogg (index 3) the same id, since the id comes from the relative path
    // and not from anything made up during a scan.
    EXPECT_EQ(again.items()[3].persistentId, library.items()[3].persistentId);
    EXPECT_TRUE(library.itemsWithPersistentId(12345).empty());
    // A folder that does not exist gives an empty library; the constructor does not throw.
    EXPECT_TRUE(MusicLibrary(folder.music() + "/missing").items().empty());
}

// The hash is held to fixed values, not merely to itself, because playlists are saved as these
// ids: another hash would leave stored lists matching no song.
TEST(MusicLibrary, PersistentIdsAreFnv1aOfTheRelativePath) {
    EXPECT_EQ(MusicLibrary::persistentIdOf(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(MusicLibrary::persistentIdOf("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(MusicLibrary::persistentIdOf("foobar"), 0x85944171f73967e8ull);
}

TEST(MusicTags, SeedFilesGiveTheirTitles) {
    struct {
        const char* file;
        MusicTags::Kind kind;
        const char* title;
    } const cases[] = {
        {"wave-inam.wav", MusicTags::Kind::Wave, "Rain"},
        {"aiff-name.aiff", MusicTags::Kind::Aiff, "Thunder"},
        {"flac-comment.flac", MusicTags::Kind::Flac, "Brücke"},
        {"ogg-comment.ogg", MusicTags::Kind::OggVorbis, "Long night drive"},
        {"id3v23.mp3", MusicTags::Kind::Mp3, "Sunrise"},
        {"id3v24.mp3", MusicTags::Kind::Mp3, "Étoile"},
        {"id3v22.mp3", MusicTags::Kind::Mp3, "Nuit"},
        {"id3v1.mp3", MusicTags::Kind::Mp3, "Old tag title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(VX_MUSIC_TAG_SEEDS) + "/" + c.file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // A seed file that is missing or cannot be opened also leaves bytes empty, so the test
        // stops here instead of comparing titles of nothing.
        ASSERT_FALSE(bytes.empty());
        MusicTags::MemorySource source(bytes);
        EXPECT_EQ(MusicTags::kindOf(source), c.kind);
        EXPECT_EQ(MusicTags::title(source), c.title);
        // Cut anywhere, the file gives its title or none, never junk.
        for (size_t cut = 0; cut < bytes.size(); cut += 7) {
            MusicTags::MemorySource part(std::string_view(bytes).substr(0, cut));
            std::string title = MusicTags::title(part);
            // Half a title counts as junk too: "Thun" out of "Thunder" would fail. The first round
            // has cut 0, so empty input is covered.
            EXPECT_TRUE(title.empty() || title == c.title) << cut << ": " << title;
        }
    }
}

TEST(MusicLibrary, DefaultFolderFollowsTheEnvironmentThenUserDirsThenHome) {
    vxtest::MusicFolder folder;  // XDG_CONFIG_HOME is its config folder
    const char* oldHome = std::getenv("HOME");
    // The value is copied before setenv runs, since the pointer from getenv may no longer be valid
    // after the environment changes.
    std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", "/home/rider", 1);
    // The variable outranks both other sources, so a value from the machine running the test would
    // hide them.
    unsetenv("XDG_MUSIC_DIR");
    EXPECT_EQ(MusicLibrary::defaultFolder(), "/home/rider/Music");
    std::ofstream(folder.config() + "/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_MUSIC_DIR=\"$HOME/Songs\"\n";
    // The file's "$HOME" is expanded with the current HOME, and the desktop entry before it is
    // passed over.
    EXPECT_EQ(MusicLibrary::defaultFolder(), "/home/rider/Songs");
    setenv("XDG_MUSIC_DIR", "/srv/music", 1);
    // The user-dirs file still names Songs, so this shows that the variable wins over it.
    EXPECT_EQ(MusicLibrary::defaultFolder(), "/srv/music");
    unsetenv("XDG_MUSIC_DIR");
    setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
