#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "System/Graphics/Color.h"

namespace {

struct UnitCase {
    float r, g, b, a;
    Color expected;
};

TEST(ColorTest, ChannelsFromUnitsClampingAndTruncating)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const UnitCase cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0f, {255, 0, 0, 255}},       {0.0f, 0.0f, 1.0f, 0.5f, {0, 0, 255, 127}}, // 127.5 truncates
        {1.5f, -0.2f, 0.5f, 1.0f, {255, 0, 127, 255}}, // out of range clamps
        {0.0f, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0}},           {1.0f, nan, 0.25f, nan, {255, 0, 63, 0}}, // NaN counts as 0
        {0.003921569f, 0.0f, 0.0f, 1.0f, {1, 0, 0, 255}},
    };
    for (const UnitCase& c : cases)
        EXPECT_EQ(ColorFromUnits(c.r, c.g, c.b, c.a), c.expected) << c.r << " " << c.g << " " << c.b << " " << c.a;
}

// A byte read as a colour table scales it (b / 255) and made a byte again is the same byte, so a
// colour kept as bytes draws as one kept as floats did.
TEST(ColorTest, EveryByteSurvivesTheUnitScale)
{
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(UnitToByte(float(b) / 255.0f), b);
        EXPECT_EQ(UnitToByte(float(b) * 0.003921568859368563f), b);
    }
}

TEST(ColorTest, SharedConstants)
{
    EXPECT_EQ(g_colorRed, (Color{255, 0, 0, 255}));
    EXPECT_EQ(g_colorGreen, (Color{0, 255, 0, 255}));
    EXPECT_EQ(g_colorBlue, (Color{0, 0, 255, 255}));
    EXPECT_EQ(g_colorWhite, (Color{255, 255, 255, 255}));
    EXPECT_EQ(g_colorBlack, (Color{0, 0, 0, 255}));
    EXPECT_EQ(g_colorYellow, (Color{255, 234, 4, 255})); // 0.92 * 255 = 234.6, 0.016 * 255 = 4.08
    EXPECT_EQ(g_colorCyan, (Color{0, 255, 255, 255}));
    EXPECT_EQ(g_colorMagenta, (Color{255, 0, 255, 255}));
    EXPECT_EQ(g_colorGrey, (Color{127, 127, 127, 255}));
    EXPECT_EQ(g_colorClear, (Color{0, 0, 0, 0}));
}

} // namespace
