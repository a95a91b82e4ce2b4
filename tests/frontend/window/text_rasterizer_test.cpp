/*
 * Checks the bitmaps that strings turn into: which font supplies the glyphs, how lines break, and
 * where short lines sit. Expectations compare one raster with another instead of with stored
 * pixels, so a single-line raster gives the line height that the multi-line ones are measured by.
 */
#include "frontend/window/text_rasterizer.h"

#include <gtest/gtest.h>

namespace plovane {
namespace {

struct Raster {
    CoverageBitmap bitmap;
    bool ok;
};

// The size is fixed at 32 so that heights from separate calls can be compared; align is -1 for
// left, 0 for centre and 1 for right.
Raster Rasterise(TextRasterizer& r, const std::string& text, int wrapWidth = 0, int align = -1) {
    Raster out;
    out.ok = r.Rasterise(text, 32, wrapWidth, align, out.bitmap);
    return out;
}

class TextRasterizing : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (!text_.hasFonts()) GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    TextRasterizer text_;
};

TEST_F(TextRasterizing, DrawsChineseWithTheFallbackFontOnTheSameLineHeight) {
    Raster latin = Rasterise(text_, "Ab"), chinese = Rasterise(text_, "你好"),
           mixed = Rasterise(text_, "Ab你好");
    Raster missing = Rasterise(text_, "\U0010FFFD\U0010FFFD");  // a glyph no font has: boxes
    ASSERT_TRUE(latin.ok && chinese.ok && mixed.ok && missing.ok);
    EXPECT_NE(chinese.bitmap.pixels, missing.bitmap.pixels);  // not drawn as missing glyphs
    EXPECT_EQ(latin.bitmap.height, chinese.bitmap.height);
    EXPECT_EQ(mixed.bitmap.height, latin.bitmap.height);
    EXPECT_NEAR(mixed.bitmap.width, latin.bitmap.width + chinese.bitmap.width, 2);
}

TEST_F(TextRasterizing, BreaksLinesAtNewlinesAndToFitTheWrapWidth) {
    Raster one = Rasterise(text_, "one two three");
    Raster broken = Rasterise(text_, "one\ntwo\nthree");
    // Half the one-line width cannot hold the whole text, so at least two lines must come out.
    Raster wrapped = Rasterise(text_, "one two three", one.bitmap.width / 2);
    // At size 32 two full-width characters take about 64 of the 70 pixels and a third would need
    // 96, so six characters make three lines.
    Raster chinese = Rasterise(text_, "你好你好你好", 70);  // Chinese breaks between any two characters
    int lineHeight = one.bitmap.height;
    EXPECT_EQ(broken.bitmap.height, 3 * lineHeight);
    EXPECT_GE(wrapped.bitmap.height, 2 * lineHeight);
    EXPECT_LE(wrapped.bitmap.width, one.bitmap.width / 2);
    EXPECT_EQ(chinese.bitmap.height, 3 * lineHeight);
    // A word longer than the wrap width stays whole on its own line.
    Raster longWord = Rasterise(text_, "unbreakable", 10);
    EXPECT_EQ(longWord.bitmap.height, lineHeight);
}

TEST_F(TextRasterizing, AlignsShortLinesInTheBlock) {
    // First and last column with ink over half coverage, in the upper (0) or lower (1) half of a
    // two-line bitmap; {width, -1} if there is none.
    auto inkColumns = [](const CoverageBitmap& b, int row) {
        std::pair<int, int> span{b.width, -1};
        for (int y = row * b.height / 2; y < (row + 1) * b.height / 2; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.pixels[size_t(y) * b.width + x] > 128)
                    span = {std::min(span.first, x), std::max(span.second, x)};
        return span;
    };
    Raster left = Rasterise(text_, "wide line\nx", 0, -1), right = Rasterise(text_, "wide line\nx", 0, 1),
           centre = Rasterise(text_, "wide line\nx", 0, 0);
    int w = left.bitmap.width;
    EXPECT_LT(inkColumns(left.bitmap, 1).second, w / 4);
    EXPECT_GT(inkColumns(right.bitmap, 1).first, 3 * w / 4);
    auto mid = inkColumns(centre.bitmap, 1);
    EXPECT_NEAR((mid.first + mid.second) / 2, w / 2, 3);
}

TEST_F(TextRasterizing, DrawsNothingForEmptyText) {
    EXPECT_FALSE(Rasterise(text_, "").ok);
    CoverageBitmap b;
    // Called directly because the helper cannot pass a size of 0.
    EXPECT_FALSE(text_.Rasterise("a", 0, 0, 0, b));
}

}  // namespace
}  // namespace plovane
