// Mutable images: creation, their Graphics, reading pixels back.
#include <gtest/gtest.h>

#include "java/lang/IllegalArgumentException.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"

namespace {

using javax::microedition::lcdui::Graphics;
using javax::microedition::lcdui::Image;

TEST(Image, ANewImageIsOpaqueBlackAndMutable) {
    JavaPtr<Image> img = Image::createImage(2, 3);
    EXPECT_TRUE(img->isMutable());
    EXPECT_EQ(img->getWidth(), 2);
    EXPECT_EQ(img->getHeight(), 3);
    JavaPtr<JArray<int32_t>> rgb(new JArray<int32_t>(6));
    // The arguments are the array, its offset and row length, then x, y, width and height; here 2
    // by 3 pixels fill the 6 elements.
    img->getRGB(rgb, 0, 2, 0, 0, 2, 3);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(static_cast<uint32_t>((*rgb)[i]), 0xFF000000u) << i;
    }
}

TEST(Image, DrawingIntoItsGraphicsShowsInGetRgb) {
    JavaPtr<Image> img = Image::createImage(3, 2);
    JavaPtr<Graphics> g = img->getGraphics();
    EXPECT_EQ(g->getClipWidth(), 3);
    EXPECT_EQ(g->getClipHeight(), 2);
    g->setColor(0x00FF00);
    g->fillRect(1, 1, 1, 1);
    JavaPtr<JArray<int32_t>> rgb(new JArray<int32_t>(1));
    img->getRGB(rgb, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ(static_cast<uint32_t>((*rgb)[0]), 0xFF00FF00u);
}

TEST(Image, EachGraphicsHasItsOwnStateAndKeepsTheImageAlive) {
    JavaPtr<Image> img = Image::createImage(4, 4);
    JavaPtr<Graphics> a = img->getGraphics();
    JavaPtr<Graphics> b = img->getGraphics();
    EXPECT_NE(a.get(), b.get());
    // Moves and narrows only a; b must still show the whole 4 by 4 image with no translation.
    a->translate(1, 1);
    a->setClip(0, 0, 1, 1);
    EXPECT_EQ(b->getTranslateX(), 0);
    EXPECT_EQ(b->getClipWidth(), 4);

    // Dropping the image leaves its pixels to the Graphics still drawing.
    img = nullptr;
    b->setColor(0xFFFFFF);
    b->fillRect(0, 0, 4, 4);
    // Index 15 is the last pixel, row 3 and column 3 of 4 by 4, so the fill reached the far corner
    // after the image pointer was dropped.
    EXPECT_EQ(b->pixels[15], 0xFFFFFFFFu);
}

TEST(Image, OverGLEveryGetGraphicsIsTheImagesOwn) {
    // The mode is static and shared with other tests. It has to be set before createImage, which
    // then gives the image a texture, and it is restored before the first assertion so that a
    // failed one cannot leave it on.
    javax::microedition::lcdui::DisplayModes::attempts2DOver3D = true;
    JavaPtr<Image> img = Image::createImage(4, 4);
    javax::microedition::lcdui::DisplayModes::restoreDefaults();
    ASSERT_NE(img->texture, nullptr);
    EXPECT_EQ(img->getGraphics().get(), img->getGraphics().get());
    // Colour and translation set through one call hold for the next.
    img->getGraphics()->setColor(0x00FF00);
    img->getGraphics()->translate(1, 1);
    // The translation of (1, 1) from the previous call moves this pixel to (2, 2), where getRGB
    // looks for it.
    img->getGraphics()->fillRect(1, 1, 1, 1);
    JavaPtr<JArray<int32_t>> rgb(new JArray<int32_t>(1));
    img->getRGB(rgb, 0, 1, 2, 2, 1, 1);
    EXPECT_EQ(static_cast<uint32_t>((*rgb)[0]), 0xFF00FF00u);

    // The image's own Graphics does not keep it alive; kept past the image it
    // draws nothing.
    JavaPtr<Graphics> kept = img->getGraphics();
    img = nullptr;
    EXPECT_EQ(kept->pixels, nullptr) << "the image is gone and its pixels with it";
    kept->fillRect(0, 0, 4, 4);
}

TEST(Image, SizesOutOfRangeAreRefused) {
    // A zero width is allowed and gives an image without pixels; its Graphics can still be fetched
    // and used.
    JavaPtr<Image> empty = Image::createImage(0, 5);
    EXPECT_EQ(empty->getWidth(), 0);
    EXPECT_EQ(empty->pixels, nullptr);
    empty->getGraphics()->fillRect(0, 0, 5, 5);  // draws nothing

    EXPECT_NE(Image::createImage(4096, 4096)->pixels, nullptr);  // exactly 64 MiB
    // 4097 by 4096 is one column over the limit. 65536 by 65536 is 2 to the power 32, which would
    // wrap to 0 in 32 bits, and 0x7FFFFFFF times 2 would wrap to -2, so the size check must not be
    // fooled by overflow.
    const int sizes[][2] = {{-1, 5}, {5, -1}, {65536, 65536}, {4097, 4096}, {0x7FFFFFFF, 2}};
    for (const auto& size : sizes) {
        EXPECT_THROW(Image::createImage(size[0], size[1]), java::lang::IllegalArgumentException)
            << size[0] << " x " << size[1];
    }
}

}  // namespace
