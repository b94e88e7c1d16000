/*
 * Keeps the top byte of each pixel LoadTGA returns as its alpha; a point hits when that exceeds
 * 150, so 151 hits and 150 misses, and points outside the picture miss.
 */
#include "Ui/UIAlphaMask.h"

#include "Base/Picture.h"

bool CUIAlphaMask::Load(const char* fileName) {
    int w = 0, h = 0, bits = 0;
    auto pixels = LoadTGA(fileName, &w, &h, &bits);
    if (!pixels)
        return false;
    m_iWidth = w;
    m_iHeight = h;
    m_Alpha.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < m_Alpha.size(); ++i)
        m_Alpha[i] = static_cast<uint8_t>(pixels[i] >> 24);
    return true;
}

bool CUIAlphaMask::Test(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight)
        return false;
    return m_Alpha[static_cast<size_t>(y) * static_cast<size_t>(m_iWidth) + x] > 150;
}
