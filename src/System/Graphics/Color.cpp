// Colours: four floats made bytes, and the named colours.
#include "System/Graphics/Color.h"

// Truncates rather than rounds: 0.5 gives 127.5, stored as 127, and 1.0 gives 255; anything above
// 1 is clamped to 1 before the multiply.
uint8_t UnitToByte(float value)
{
    // Zero, negatives and NaN all fail this test and give 0, since every comparison with NaN is
    // false.
    if (!(value > 0.0f)) // NaN as well
        return 0;
    if (value > 1.0f)
        value = 1.0f;
    return static_cast<uint8_t>(value * 255.0f);
}

Color ColorFromUnits(float red, float green, float blue, float alpha)
{
    return Color{UnitToByte(red), UnitToByte(green), UnitToByte(blue), UnitToByte(alpha)};
}

const Color g_colorRed = ColorFromUnits(1.0f, 0.0f, 0.0f, 1.0f);
const Color g_colorGreen = ColorFromUnits(0.0f, 1.0f, 0.0f, 1.0f);
const Color g_colorBlue = ColorFromUnits(0.0f, 0.0f, 1.0f, 1.0f);
const Color g_colorWhite = ColorFromUnits(1.0f, 1.0f, 1.0f, 1.0f);
const Color g_colorBlack = ColorFromUnits(0.0f, 0.0f, 0.0f, 1.0f);
// Not a pure yellow: 0.92 and 0.016 truncate to 234 and 4.
const Color g_colorYellow = ColorFromUnits(1.0f, 0.92f, 0.016f, 1.0f);
const Color g_colorCyan = ColorFromUnits(0.0f, 1.0f, 1.0f, 1.0f);
const Color g_colorMagenta = ColorFromUnits(1.0f, 0.0f, 1.0f, 1.0f);
const Color g_colorGrey = ColorFromUnits(0.5f, 0.5f, 0.5f, 1.0f);
const Color g_colorClear = ColorFromUnits(0.0f, 0.0f, 0.0f, 0.0f);
