// Class::getResourceAsStream: bundle files through the stdio stand-in, the
// null answers for missing and empty names, and the opener hook.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ByteArrays.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/io/DataInputStream.h"
#include "java/io/InputStream.h"
#include "java/lang/Class.h"
#include "java/lang/String.h"

namespace {

using java::io::InputStream;
using java::lang::Class;
using java::lang::String;

// Looks resources up by name from two sources: a temporary directory set as the bundle directory,
// and an opener callback that takes its place. The fixture writes a five-byte file and a
// subdirectory before each test. Both settings are static on Class, so teardown clears them before
// the directory goes.
JavaPtr<String> str(const char* text) {
    return JavaPtr<String>(new String(text));
}

class ResourceStream : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/vx-bundle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        bundle = pattern;
        std::filesystem::create_directory(bundle / "sub");
        std::FILE* f = std::fopen((bundle / "res.bin").c_str(), "wb");
        // The first four bytes are a big-endian int: 0x0102 = 256 + 2 = 258. The last, 0xFF, is
        // 255 only when read unsigned.
        const unsigned char bytes[] = {0x00, 0x00, 0x01, 0x02, 0xFF};
        std::fwrite(bytes, 1, sizeof bytes, f);
        std::fclose(f);
        Class::setBundleDirectory(bundle.c_str());
    }
    void TearDown() override {
        Class::setBundleDirectory(nullptr);
        Class::setResourceOpener(nullptr);
        std::filesystem::remove_all(bundle);
    }
    std::filesystem::path bundle;
    JavaPtr<Class> owner{new Class()};
};

TEST_F(ResourceStream, ReadsABundleFileFromTheRoot) {
    JavaPtr<InputStream> in = owner->getResourceAsStream(str("/res.bin"));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->available(), 5);
    auto data = jnew<java::io::DataInputStream>(in);
    EXPECT_EQ(data->readInt(), 258);
    EXPECT_EQ(data->readUnsignedByte(), 255);
    EXPECT_EQ(data->read(), -1);
    auto buffer = vxtest::bytesOf({0});
    // The DataInputStream has used up in itself, so a read on in also meets the end and gives -1,
    // not 0.
    EXPECT_EQ(in->read(buffer, 0, 1), -1);
}

TEST_F(ResourceStream, NamesWithoutAFileOrTextGiveNull) {
    // A name without the leading slash finds the same root file.
    EXPECT_NE(owner->getResourceAsStream(str("res.bin")), nullptr);
    EXPECT_EQ(owner->getResourceAsStream(str("/missing.bin")), nullptr);
    EXPECT_EQ(owner->getResourceAsStream(str("/sub")), nullptr) << "a directory is no file";
    EXPECT_EQ(owner->getResourceAsStream(str("")), nullptr);
    EXPECT_EQ(owner->getResourceAsStream(JavaPtr<String>()), nullptr);
}

JavaPtr<InputStream> openFromMemory(const JavaPtr<String>& name) {
    if (!name->equals(JavaPtr<String>(new String("/in-memory")))) {
        return nullptr;
    }
    return jnew<java::io::ByteArrayInputStream>(vxtest::bytesOf({42}));
}

TEST_F(ResourceStream, AnInstalledOpenerReplacesTheStandIn) {
    Class::setResourceOpener(&openFromMemory);
    JavaPtr<InputStream> in = owner->getResourceAsStream(str("/in-memory"));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->read(), 42);
    // res.bin does exist in the bundle, so null shows that there is no fallback to the directory
    // when the opener declines a name.
    EXPECT_EQ(owner->getResourceAsStream(str("/res.bin")), nullptr);
    EXPECT_EQ(owner->getResourceAsStream(str("")), nullptr) << "empty names never reach the hook";
}

}  // namespace
