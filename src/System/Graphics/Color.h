// Colours made from four floats 0..1 (a tween's step, a window's transmittance), and the named
// colours the debug drawing and the menus use.
#pragma once

#include "System/Common/Color.h"

// Each channel is clamped to 0..1 (NaN counts as 0), multiplied by 255 and truncated.
Color ColorFromUnits(float red, float green, float blue, float alpha);
// The byte of one channel of ColorFromUnits.
uint8_t UnitToByte(float value);

extern const Color g_colorRed;
extern const Color g_colorGreen;
extern const Color g_colorBlue;
extern const Color g_colorWhite;
extern const Color g_colorBlack;
extern const Color g_colorYellow;
extern const Color g_colorCyan;
extern const Color g_colorMagenta;
extern const Color g_colorGrey;
extern const Color g_colorClear;
