#pragma once
#include <cstdint>
#include <vector>

// The alpha channel of a picture, to test whether a point hits its opaque part.
class CUIAlphaMask {
public:
    virtual ~CUIAlphaMask() = default;
    bool Load(const char* fileName);
    // x and y in the picture's own pixels, top row first.
    bool Test(int x, int y) const;

    std::vector<uint8_t> m_Alpha;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};
