// The committed grid texture: readable by the reader as the texture loader
// needs it (512 x 512, 24 bits) and oriented as the tool draws it, with the
// red cell at the bottom-left once the reader has put the top row first.
#include "BmpTestSupport.h"

#include <gtest/gtest.h>

namespace cone {

using namespace bmptest;

TEST(GridTexture, IsA512By24BitPictureWithItsMarkedCornerBottomLeft) {
    const std::string path = std::string(CONE_SOURCE_DIR) + "/data/grid512.bmp";
    Bmp bmp;
    ASSERT_TRUE(bmp.read(path.c_str())) << path << ": " << bmp.errorMessage();
    EXPECT_EQ(512, bmp.width());
    EXPECT_EQ(512, bmp.height());
    EXPECT_EQ(24, bmp.bitCount());
    ASSERT_EQ(512 * 512 * 3, bmp.dataSize());

    auto at = [&](int x, int yFromTop) {
        const unsigned char* p =
            bmp.rgbPixels() + (static_cast<std::size_t>(yFromTop) * 512 + x) * 3;
        return Bytes{p[0], p[1], p[2]};
    };
    const Bytes marked = at(32, 480);
    EXPECT_GT(marked[0], 180);
    EXPECT_LT(marked[1], 80);
    EXPECT_LT(marked[2], 80);
    // Every other cell is light, every line dark.
    for (const auto& corner : {at(32, 32), at(480, 32), at(480, 480)}) {
        EXPECT_GT(corner[0], 180);
        EXPECT_GT(corner[1], 180);
        EXPECT_GT(corner[2], 180);
    }
    for (const auto& line : {at(0, 100), at(511, 100), at(100, 0), at(100, 511), at(64, 300)}) {
        EXPECT_LT(line[0], 80);
        EXPECT_LT(line[1], 80);
        EXPECT_LT(line[2], 80);
    }
}

} // namespace cone
