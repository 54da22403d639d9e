// The sound content's tools: soundgen regenerates the committed clips (WAVs
// byte for byte, the Ogg's decoded samples), the clip kind stores a file's
// bytes whole and refuses what is no sound, and the sound-table kind checks
// its rows.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Manifest.h"
#include "PackBuilder.h"
#include "SoundGen.h"
#include "kinds/ClipKind.h"
#include "kinds/SoundTableKind.h"

namespace {

using tools::respack::BuildError;
using tools::respack::ClipKind;
using tools::respack::ManifestEntry;
using tools::respack::SoundTableKind;
using tools::respack::SourceContext;

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error, so two unreadable files
// compare equal; callers first make sure that the file they compare with exists. Binary mode keeps
// the bytes as they are on disk.
std::vector<uint8_t> soundFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// Decodes a whole file to 16-bit samples, channels interleaved. A file libsndfile cannot open
// gives an empty vector. Comparing samples leaves out container details of a compressed file that
// can differ while the sound is the same.
std::vector<short> decodedSamples(const fs::path& path) {
    // libsndfile wants the format field zero when it opens a file for reading, hence the braces.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        return {};
    }
    // sf_read_short counts single samples, not frames, so the buffer holds frames times channels:
    // 100 stereo frames need 200 entries.
    std::vector<short> out(size_t(info.frames * info.channels));
    sf_read_short(f, out.data(), sf_count_t(out.size()));
    sf_close(f);
    return out;
}

// Clears what an aborted run may have left under the same name. The two callers pass different
// names, so neither deletes the other's files, and each removes its directory at the end.
fs::path freshDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(SoundGen, RegeneratedSoundsMatchTheCommittedOnes) {
    const fs::path committed = fs::path(VX_CONTENT_DIR) / "sounds";
    const fs::path dir = freshDir("vaultrix-soundgen");
    // The clips go to a scratch directory, so the committed ones stay untouched; makeClips below
    // supplies the file names to compare.
    tools::soundgen::writeClips(dir);
    int files = 0;
    for (const tools::soundgen::Clip& clip : tools::soundgen::makeClips()) {
        SCOPED_TRACE(clip.file);
        ++files;
        ASSERT_TRUE(fs::exists(committed / clip.file));
        if (clip.file.ends_with(".wav")) {
            EXPECT_EQ(soundFileBytes(dir / clip.file), soundFileBytes(committed / clip.file));
        } else {
            std::vector<short> fresh = decodedSamples(dir / clip.file);
            // Two failed decodes would both be empty and pass the comparison below, so an empty
            // result fails here first.
            EXPECT_FALSE(fresh.empty());
            EXPECT_EQ(fresh, decodedSamples(committed / clip.file));
        }
    }
    // Pins the number of clips, so that one dropped from makeClips is noticed. Ids 368 to 380,
    // looked up in the build test below, are 13 as well.
    EXPECT_EQ(files, 13);
    fs::remove_all(dir);
}

TEST(SoundKinds, AClipIsTheFileWholeBehindZeroDimensions) {
    const fs::path dir = fs::path(VX_CONTENT_DIR);
    tools::respack::Encoded e = ClipKind().encode(
        {{"type", "clip"}, {"file", "sounds/landing.wav"}}, SourceContext{dir}, "c");
    EXPECT_EQ(e.elementType, tools::respack::TYPE_FRAMED_BLOB);
    EXPECT_EQ(e.body, soundFileBytes(dir / "sounds/landing.wav"));
    // An ASSERT, since the next check steps four bytes into the header and must not run on a
    // shorter one.
    ASSERT_EQ(e.header.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(e.header.begin() + 4, e.header.end()),
              std::vector<uint8_t>({0, 0, 0, 0}));
    EXPECT_TRUE(ClipKind::isSound(soundFileBytes(dir / "sounds/music.ogg")));
}

TEST(SoundKinds, TheGamesSoundsBuildTheSameTwice) {
    const fs::path manifest = fs::path(VX_CONTENT_DIR) / "manifest.json";
    using tools::respack::PackBuilder;
    // The manifest is read anew for each build, so nothing kept in a parsed manifest can carry
    // over from the first to the second.
    PackBuilder::Bundle first = PackBuilder::build(tools::respack::Manifest::read(manifest));
    PackBuilder::Bundle second = PackBuilder::build(tools::respack::Manifest::read(manifest));
    EXPECT_EQ(first, second);
    for (int id = 368; id <= 380; ++id) {
        EXPECT_EQ(first.count("r" + std::to_string(id) + ".bin"), 1u) << id;
    }
}

TEST(SoundKinds, BadClipsAndTablesAreRefusedWithTheirFault) {
    const fs::path dir = freshDir("vaultrix-sound-kinds");
    // Starts with the right four letters, which shows that the RIFF tag alone does not make a
    // sound.
    std::ofstream(dir / "text.wav") << "RIFF but not a wave at all";
    std::vector<uint8_t> wave = soundFileBytes(fs::path(VX_CONTENT_DIR) / "sounds/landing.wav");
    // 30 bytes end inside the format chunk: the RIFF header takes 12 bytes, the chunk header 8 and
    // its smallest body 16, 36 in all.
    std::ofstream(dir / "cut.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wave.data()), 30);
    SourceContext source{dir};
    // Id 7 is the one valid clip, id 8 exists but is of another type, and id 9, used in a table
    // below, is not there at all.
    source.entries = {{7, "a", "clip", nullptr}, {8, "b", "blob", nullptr}};
    struct Case {
        const char* type;
        const char* text;  // a file name for a clip, the table's text for a table
        const char* message;
    };
    const Case cases[] = {
        {"clip", "text.wav", "not a sound"},
        {"clip", "cut.wav", "not a sound"},
        {"clip", "missing.wav", "cannot read"},
        {"sound-table", "7 0 0 3 100 0", "whole rows of 7"},
        {"sound-table", "", "whole rows of 7"},
        {"sound-table", "8 0 0 3 100 0 0", "clip id 8 is no clip"},
        {"sound-table", "7 0 0 3 100 0 0\n9 0 0 3 100 0 0", "row 1: clip id 9"},
        {"sound-table", "7 0 0 12 100 0 0", "format index 12"},
        {"sound-table", "7 0 0 -1 100 0 0", "format index -1"},
        {"sound-table", "7 1025 0 3 100 0 0", "fade-in 1025"},
        {"sound-table", "7 0 2000 3 100 0 0", "fade-out 2000"},
        {"sound-table", "7 0 0 3 101 0 0", "volume 101"},
        {"sound-table", "7 0 0 3 x 0 0", "not an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nlohmann::json entry = {{"type", c.type}, {"file", c.text}};
        if (std::string(c.type) == "sound-table") {
            // The stream is a temporary, so the file is flushed and closed before encode reads it,
            // and each table case overwrites the last one's text.
            std::ofstream(dir / "table.txt") << c.text;
            entry["file"] = "table.txt";
        }
        const tools::respack::Kind& kind = *tools::respack::KindRegistry::find(c.type);
        try {
            kind.encode(entry, source, "entry");
            ADD_FAILURE() << "accepted";
        } catch (const BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Values on the limits pass: fade-in 1024 and format index 11 are each one below a refused
    // case above, and volume may be 0. Comments may fill a line or follow a row.
    std::ofstream(dir / "table.txt") << "# one row\n7 1024 0 11 0 -3 2 # comment\n";
    tools::respack::Encoded e =
        SoundTableKind().encode({{"type", "sound-table"}, {"file", "table.txt"}}, source, "t");
    EXPECT_EQ(e.elementType, tools::respack::TYPE_INTS);
    // Two big-endian 16-bit numbers, 7 columns and 1 row; the body is then 7 values of 4 bytes, 28
    // in all.
    EXPECT_EQ(e.header, std::vector<uint8_t>({0, 7, 0, 1}));
    EXPECT_EQ(e.body.size(), 28u);
    fs::remove_all(dir);
}

}  // namespace
