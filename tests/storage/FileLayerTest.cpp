// The file layer: name mapping onto the bundle and documents directories,
// file reads and writes that report failures by results, and the listing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <string>

#include "StorageFixture.h"
#include "java/io/File.h"
#include "java/io/FileInputStream.h"
#include "java/io/FileOutputStream.h"
#include "java/io/FileSystem.h"
#include "java/lang/Class.h"

namespace {

using java::io::File;
using java::io::FileFaults;
using java::io::FileInputStream;
using java::io::FileOutputStream;
using java::io::FileSystem;
using vxtest::Bytes;
using vxtest::jbytes;
using vxtest::jstr;

// Every byte of s as one unit, embedded zeros included.
JavaPtr<java::lang::String> unitsOf(const std::string& s) {
    // The string's own length decides how many units are made, not a terminator, so the three
    // bytes a, 0, b give three units. That is what lets a test build a name with a zero inside it.
    std::vector<unsigned short> units(s.begin(), s.end());
    return vxtest::junits(units);
}

// The helpers read the path that File and FileOutputStream settle on when they are constructed, so
// a mapping can be checked without touching the disk. A null path is turned into "(null)" so that
// table rows can compare plain strings.
class FileLayer : public vxtest::StorageTest {
  protected:
    std::string filePath(const std::string& name) {
        JavaPtr<File> file = jnew<File>(unitsOf(name));
        return file->path == nullptr ? std::string("(null)") : file->path->val();
    }
    std::string outputPath(const std::string& name) {
        JavaPtr<FileOutputStream> out = jnew<FileOutputStream>(unitsOf(name));
        return out->path == nullptr ? std::string("(null)") : out->path->val();
    }
    // The bytes are written before the stream is made because the constructor opens the file:
    // tests look at opened straight after this returns.
    JavaPtr<FileInputStream> openDoc(const std::string& name, const Bytes& bytes) {
        writeDoc(name, bytes);
        return jnew<FileInputStream>(jnew<File>(jstr(name)));
    }
};

TEST_F(FileLayer, MapsNamesOntoBundleAndDocuments) {
    std::string b = bundle.string();
    std::string d = documents.string();
    struct Row {
        std::string name;
        std::string file;    // File
        std::string output;  // FileOutputStream
    };
    // A leading slash sends File to the bundle, while FileOutputStream stays in the documents
    // directory. File also turns the dot of a .png name into an underscore but leaves .bin alone,
    // so "/gfx/logo.png" is read from gfx/logo_png and written to gfx/logo.png. A name that is
    // empty or holds a zero has no path at all; as a C string, the last row would end after "a".
    const Row rows[] = {
        {"/res.bin", b + "/res.bin", d + "/res.bin"},
        {"rs_1", d + "/rs_1", d + "/rs_1"},
        {"/gfx/logo.png", b + "/gfx/logo_png", d + "/gfx/logo.png"},
        {"title.png", d + "/title_png", d + "/title.png"},
        {"/rs_tmp0", b + "/rs_tmp0", d + "/rs_tmp0"},
        {"rs_tmp0", d + "/rs_tmp0", d + "/rs_tmp0"},
        {"", "(null)", "(null)"},
        {std::string("a\0b", 3), "(null)", "(null)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(filePath(row.name), row.file);
        EXPECT_EQ(outputPath(row.name), row.output);
    }
}

TEST_F(FileLayer, NamesWithoutADirectoryOpenNothing) {
    // The directories must be cleared before the objects below are built, since a path is worked
    // out at construction.
    setAppPaths(nullptr, nullptr);
    JavaPtr<FileInputStream> in = jnew<FileInputStream>(jnew<File>(jstr("/res.bin")));
    EXPECT_FALSE(in->opened);
    JavaPtr<FileOutputStream> out = jnew<FileOutputStream>(jstr("rs_1"));
    // Nothing is thrown for a stream without a path; the failed write shows only in the error
    // flag.
    out->write(1);
    EXPECT_TRUE(out->writeErrorOccurred());
    EXPECT_FALSE(FileSystem::getFileSystem()->fileExists(jstr("rs_1")));
    // The listing is an empty array here, not null, so callers may read its length without a
    // check.
    EXPECT_EQ(FileSystem::getFileSystem()->listFilenames()->length, 0);
}

TEST_F(FileLayer, ReadsSkipsAndRewinds) {
    // The last byte is FF on purpose: it tells a correct unsigned read apart from the end marker
    // -1.
    JavaPtr<FileInputStream> in = openDoc("ten", vxtest::hex("00 01 02 03 04 05 06 07 08 FF"));
    ASSERT_TRUE(in->opened);
    EXPECT_EQ(jnew<File>(jstr("ten"))->length(), 10);
    EXPECT_EQ(in->read(), 0);
    JavaPtr<JArray<signed char>> b = jbytes("xxxx");
    // Offset 1 and length 2 fill only the middle of the array; the x on each side shows that
    // nothing outside the range is touched.
    EXPECT_EQ(in->read(b, 1, 2), 2);
    EXPECT_EQ(vxtest::text(b), std::string("x\x01\x02x", 4));
    // One byte and then two have been read, so the position is 3 and 7 of the 10 bytes remain.
    // Skipping 6 moves to position 9, the final byte.
    EXPECT_EQ(in->available(), 7);
    EXPECT_EQ(in->getReadPos(), 3);
    EXPECT_EQ(in->skip(6), 6);
    // A byte returned with its sign would be -1 here and look like the end of the file, which the
    // next read really reports.
    EXPECT_EQ(in->read(), 0xFF);
    EXPECT_EQ(in->read(), -1);
    // Rewinding works after the end was reached, and the whole file is available again.
    in->reset();
    EXPECT_EQ(in->available(), 10);
    // A skip stops at the end and answers the bytes really passed: 10 of 100 here, and 4 of 10 for
    // the shorter file below.
    EXPECT_EQ(in->skip(100), 10);

    JavaPtr<FileInputStream> four = openDoc("four", Bytes(4, 7));
    EXPECT_EQ(four->skip(10), 4);
}

TEST_F(FileLayer, BadReadArgumentsAnswerMinusOne) {
    JavaPtr<FileInputStream> in = openDoc("f", Bytes(8, 1));
    JavaPtr<JArray<signed char>> b = jbytes("abcd");
    struct Row {
        int32_t off;
        int32_t len;
    };
    // The array has 4 elements, so offset 4 is already outside it. The other rows are an offset
    // further out, a negative offset, a negative length and a zero length, which gives -1 here
    // where java.io.InputStream would give 0.
    for (Row row : {Row{0, 0}, Row{4, 1}, Row{9, 1}, Row{-1, 2}, Row{0, -3}}) {
        SCOPED_TRACE(std::to_string(row.off) + "," + std::to_string(row.len));
        EXPECT_EQ(in->read(b, row.off, row.len), -1);
    }
    EXPECT_EQ(vxtest::text(b), "abcd");
    EXPECT_EQ(in->read(JavaPtr<JArray<signed char>>()), -1);
    // A length past the array's end reads what fits.
    EXPECT_EQ(in->read(b, 2, 100), 2);
    // The file has 8 bytes, so it was the array that limited the last read to 4 - 2 = 2. Position
    // 2 also proves that the refused reads consumed nothing.
    EXPECT_EQ(in->getReadPos(), 2);
}

TEST_F(FileLayer, MissingFileAndDirectoryDoNotOpen) {
    std::filesystem::create_directory(doc("dir"));
    // On Linux a read-only open() of a directory succeeds, so a good descriptor alone is not
    // enough to call the stream opened. The name with a slash tries the same in the bundle.
    for (const char* name : {"missing", "dir", "/missing"}) {
        SCOPED_TRACE(name);
        JavaPtr<FileInputStream> in = jnew<FileInputStream>(jnew<File>(jstr(name)));
        EXPECT_FALSE(in->opened);
        // A stream that did not open behaves like one at the end of an empty file, so callers that
        // skip the opened check still get defined answers.
        EXPECT_EQ(in->read(), -1);
        EXPECT_EQ(in->available(), 0);
        EXPECT_EQ(jnew<File>(jstr(name))->length(), 0);
    }
}

TEST_F(FileLayer, WritesReachTheFileOnClose) {
    JavaPtr<FileOutputStream> out = jnew<FileOutputStream>(jstr("/save"));
    // The three forms of write append in turn: 41 from the single byte, 42 43 from the middle of
    // "xBCx", 44 from the whole array.
    out->write(0x41);
    out->write(jbytes("xBCx"), 1, 2);
    out->write(jbytes("D"));
    out->close();
    EXPECT_FALSE(out->writeErrorOccurred());
    EXPECT_EQ(readDoc("save"), vxtest::hex("41424344"));
}

TEST_F(FileLayer, WriteErrorsAreReportedNotHidden) {
    // A range outside the array: nothing written, error flagged.
    for (auto [off, len] : {std::pair{-1, 1}, std::pair{2, 3}, std::pair{0, -1}}) {
        // Each range gets a new stream because the flag belongs to the stream, and an earlier
        // error would hide a missing one. With four bytes, offset 2 and length 3 would end at 5.
        JavaPtr<FileOutputStream> out = jnew<FileOutputStream>(jstr("range"));
        out->write(jbytes("abcd"), off, len);
        out->close();
        EXPECT_TRUE(out->writeErrorOccurred()) << off << "," << len;
    }
    // A write after close would truncate the file by reopening it: an error,
    // and the bytes stay.
    JavaPtr<FileOutputStream> out = jnew<FileOutputStream>(jstr("once"));
    out->write(jbytes("kept"));
    out->close();
    // The flag must be clear at this point, or the check after the second write would prove
    // nothing.
    ASSERT_FALSE(out->writeErrorOccurred());
    out->write(jbytes("lost"));
    out->close();
    EXPECT_TRUE(out->writeErrorOccurred());
    EXPECT_EQ(readDoc("once"), Bytes({'k', 'e', 'p', 't'}));
    // An unwritable path.
    JavaPtr<FileOutputStream> nowhere = jnew<FileOutputStream>(jstr("no/such/dir"));
    // The parent directories do not exist and are not created for the caller; the error is visible
    // after the write, before any close.
    nowhere->write(1);
    EXPECT_TRUE(nowhere->writeErrorOccurred());
}

TEST_F(FileLayer, FullDeviceIsAWriteErrorAfterClose) {
    // On Linux /dev/full fails every write with ENOSPC, and the link gives it a documents name.
    // The flag is read only after close, so it does not matter which step notices the failure.
    ASSERT_EQ(symlink("/dev/full", doc("full").c_str()), 0);
    JavaPtr<FileOutputStream> out = jnew<FileOutputStream>(jstr("full"));
    out->write(jbytes("a small save"));
    out->close();
    EXPECT_TRUE(out->writeErrorOccurred());
}

TEST_F(FileLayer, FailedSyncOrCloseIsAWriteError) {
    for (FileFaults::Op op : {FileFaults::WRITE, FileFaults::FSYNC, FileFaults::CLOSE}) {
        // The fault is armed before the stream exists and disarmed at the end of each pass, so one
        // operation fails at a time. The check between them is an EXPECT because a failing ASSERT
        // would return early and leave the fault armed for later tests.
        FileFaults::arm(op);
        JavaPtr<FileOutputStream> out = jnew<FileOutputStream>(jstr("f"));
        out->write(jbytes("data"));
        out->close();
        EXPECT_TRUE(out->writeErrorOccurred()) << "fault " << op;
        FileFaults::disarm(op);
    }
}

TEST_F(FileLayer, ResourcesOpenThroughTheFileLayer) {
    std::filesystem::create_directory(bundle / "gfx");
    // The file is stored as logo_png but asked for as logo.png, so it is found only if resources
    // go through File's name mapping. Each temporary ofstream closes at the end of its statement,
    // which puts the bytes on disk before they are read.
    std::ofstream(bundle / "gfx" / "logo_png") << "PNG";
    std::ofstream(bundle / "res.bin") << "pack";
    JavaPtr<java::lang::Class> type = jnew<java::lang::Object>()->getClass();
    JavaPtr<FileInputStream> logo = type->getResourceAsStream(jstr("/gfx/logo.png"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->available(), 3);
    JavaPtr<FileInputStream> pack = type->getResourceAsStream(jstr("/res.bin"));
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->read(), 'p');
    EXPECT_EQ(type->getResourceAsStream(jstr("res.bin")), nullptr);  // a documents name
    // A resource that cannot be opened is a null result, not a stream with opened false.
    EXPECT_EQ(type->getResourceAsStream(jstr("/missing")), nullptr);
}

TEST_F(FileLayer, StreamClosedWithoutWritesLeavesNoFile) {
    // Neither the constructor nor close may create the file, so an abandoned stream leaves no
    // empty save behind.
    JavaPtr<FileOutputStream> out = jnew<FileOutputStream>(jstr("empty"));
    out->close();
    EXPECT_FALSE(out->writeErrorOccurred());
    EXPECT_FALSE(std::filesystem::exists(doc("empty")));
}

// What is at a name, asked without opening it: anything there exists, and
// an output stream writes only a regular file. The test holds both ends of
// the FIFO, so no open of it can block: a write that took it would show as
// bytes arriving instead.
TEST_F(FileLayer, AFifoExistsAndIsNeverWritten) {
    ASSERT_EQ(mkfifo(doc("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(doc("folder"));
    // The reading end must come first: a non-blocking open for writing fails with ENXIO while a
    // FIFO has no reader.
    const int reader = open(doc("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = open(doc("pipe").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    FileSystem* fs = FileSystem::getFileSystem();
    for (const char* name : {"pipe", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs->fileExists(jstr(name)));
        JavaPtr<FileOutputStream> out = jnew<FileOutputStream>(jstr(name));
        out->write(jbytes("save"));
        out->close();
        EXPECT_TRUE(out->writeErrorOccurred());
        EXPECT_NE(out->openErrorNumber(), 0);
    }
    char got = 0;
    // The test's own writer is still open, so an empty FIFO answers -1 with EAGAIN. Were it closed
    // first, the read would return 0 instead.
    EXPECT_EQ(read(reader, &got, 1), -1) << "nothing reached the FIFO";
    EXPECT_EQ(errno, EAGAIN);
    close(writer);
    close(reader);
}

TEST_F(FileLayer, FileSystemExistsDeletesAndNeverRenames) {
    FileSystem* fs = FileSystem::getFileSystem();
    writeDoc("a", Bytes{1});
    EXPECT_TRUE(fs->fileExists(jstr("a")));
    // The file was written to the documents directory only, so a leading slash does not send this
    // query to the bundle, unlike the mapping in File.
    EXPECT_TRUE(fs->fileExists(jstr("/a")));
    // The source exists and the target is free, yet the rename is refused; the delete that follows
    // shows "a" stayed in place.
    EXPECT_FALSE(fs->renameFile(jstr("a"), jstr("b")));
    EXPECT_TRUE(fs->deleteFile(jstr("a")));
    EXPECT_FALSE(fs->fileExists(jstr("a")));
    EXPECT_FALSE(fs->deleteFile(jstr("a")));
}

TEST_F(FileLayer, ListingSkipsNonAsciiNamesAndDescends) {
    FileSystem* fs = FileSystem::getFileSystem();
    EXPECT_EQ(fs->listFilenames()->length, 0);
    // The name ends in the two UTF-8 bytes of an accented e, so it must be missing from the
    // result.
    writeDoc("caf\xC3\xA9", Bytes{1});
    writeDoc("rs_1", Bytes{1});
    std::filesystem::create_directory(doc("sub"));
    writeDoc("sub/rs_2", Bytes{1});
    JavaPtr<FileSystem::Names> names = fs->listFilenames();
    std::vector<std::string> listed;
    for (int32_t i = 0; i < names->length; ++i) {
        listed.push_back((*names)[i]->val());
    }
    // Directory order is not defined, so the names are sorted before comparing. A folder is listed
    // itself, and its files carry its name as a prefix.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"rs_1", "sub", "sub/rs_2"}));
}

}  // namespace
