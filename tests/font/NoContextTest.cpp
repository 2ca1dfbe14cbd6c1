// The GL members of a font whose objects were never made must not reach
// OpenGL. This binary links the GL part but has no context: glad's entry
// points are null here, so any OpenGL call would crash the test.
#include <gtest/gtest.h>

#include <cone/font/BitmapFont.h>
#include <cone/font/FontCourier20.h>

namespace cone {

namespace {

TEST(FontWithoutContext, MakesNoOpenGLCallWithoutLoadedObjects) {
    BitmapFont font;
    // Null arguments are refused before anything else happens.
    EXPECT_FALSE(font.load(nullptr, bitmapCourier20));
    EXPECT_FALSE(font.load(fontDescriptor, nullptr));
    EXPECT_FALSE(font.load(nullptr, nullptr));
    EXPECT_TRUE(font.getGlyphs().empty());

    // Read but never loaded: there is no page texture, so nothing is drawn.
    font.readDescriptor(fontDescriptor);
    EXPECT_EQ(font.drawText(10, 10, "abc"), 0);
    EXPECT_EQ(font.drawText(10, 10, nullptr), 0);
    EXPECT_EQ(font.getTextWidth("abc"), 30);

    font.release();
    font.release();
    EXPECT_EQ(font.getGlyphs().size(), 191u);
    // The destructor at the end of this scope has no names to delete either.
}

} // namespace

} // namespace cone
