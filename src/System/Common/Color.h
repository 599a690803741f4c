// A colour as the data writes it and the sprite batch draws it: four 8-bit channels.
#pragma once

#include <cstdint>

struct Color {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    bool operator==(const Color&) const = default;
};
