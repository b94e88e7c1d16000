#pragma once
#include <cstdint>

// A colour as four bytes and the packed ARGB value; fonts, blocks and widgets take it.
struct CColor {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    uint32_t argb = 0xFFFFFFFFu;

    CColor() = default;
    CColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha),
          argb(static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
               static_cast<uint32_t>(green) << 8 | blue) {}
    static CColor FromARGB(uint32_t v) {
        return CColor(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
                      static_cast<uint8_t>(v >> 24));
    }
};
