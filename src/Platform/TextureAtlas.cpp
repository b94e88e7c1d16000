/*
 * Packs rectangles into a square page cut into shelves that lie without gaps, sorted by y, from 0
 * to m_top. Alloc tries a shelf of the same height class, then an empty higher one, then a new
 * shelf at m_top; Free returns the room and merges empty shelves. The packer keeps no list of
 * rectangles, so Free relies on the caller passing the spot and width of the allocation.
 */
#include "Platform/TextureAtlas.h"

#include <algorithm>

namespace Platform {

bool AtlasPacker::Alloc(int w, int h, Spot& out) {
    if (w <= 0 || h <= 0 || w > m_size || h > m_size)
        return false;
    // Rounding to multiples of 4 lets similar heights share shelves (5 becomes 8); the cap keeps a
    // rounded height within the page.
    const int height = std::min(HeightClass(h), m_size);
    for (Shelf& s : m_shelves)
        if (s.height == height && AllocIn(s, w, out))
            return true;
    // An empty shelf that is higher gives its upper part to the new height.
    for (size_t i = 0; i < m_shelves.size(); ++i) {
        Shelf& s = m_shelves[i];
        if (s.live > 0 || s.height < height)
            continue;
        if (s.height > height) {
            Shelf rest;
            rest.y = s.y + height;
            rest.height = s.height - height;
            s.height = height;
            // The insert may reallocate the vector and leave s dangling, so the shelf is reached
            // by index afterwards.
            m_shelves.insert(m_shelves.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
        }
        return AllocIn(m_shelves[i], w, out);
    }
    return NewShelf(height) && AllocIn(m_shelves.back(), w, out);
}

bool AtlasPacker::AllocIn(Shelf& s, int w, Spot& out) {
    // Freed gaps are used before the shelf grows to the right.
    auto span = std::find_if(s.free.begin(), s.free.end(), [&](const Span& f) { return f.w >= w; });
    if (span != s.free.end()) {
        out = {span->x, s.y};
        span->x += w;
        span->w -= w;
        if (span->w == 0)
            s.free.erase(span);
    } else if (s.end + w <= m_size) {
        out = {s.end, s.y};
        s.end += w;
    } else {
        return false;
    }
    ++s.live;
    ++m_live;
    return true;
}

bool AtlasPacker::NewShelf(int height) {
    if (m_top + height > m_size)
        return false;
    Shelf s;
    s.y = m_top;
    s.height = height;
    m_shelves.push_back(s);
    m_top += height;
    return true;
}

void AtlasPacker::Free(Spot spot, int w, int) {
    auto shelf = std::find_if(m_shelves.begin(), m_shelves.end(), [&](const Shelf& s) { return s.y == spot.y; });
    if (shelf == m_shelves.end() || shelf->live == 0 || w <= 0)
        return;
    Shelf& s = *shelf;
    --s.live;
    --m_live;
    if (s.live == 0) {
        s.free.clear();
        s.end = 0;
        JoinEmptyShelves();
        return;
    }
    // Spans stay sorted by x, so only the two neighbours can touch the new one.
    auto at = std::lower_bound(s.free.begin(), s.free.end(), spot.x, [](const Span& f, int x) { return f.x < x; });
    at = s.free.insert(at, Span{spot.x, w});
    // Neighbouring free room becomes one span.
    if (at + 1 != s.free.end() && at->x + at->w == (at + 1)->x) {
        at->w += (at + 1)->w;
        s.free.erase(at + 1);
    }
    if (at != s.free.begin() && (at - 1)->x + (at - 1)->w == at->x) {
        (at - 1)->w += at->w;
        at = s.free.erase(at) - 1;
    }
    // A span that reaches end is given back to it: with end 40, freeing x 24, width 16 leaves end
    // 24.
    if (at->x + at->w == s.end) {
        s.end = at->x;
        s.free.erase(at);
    }
}

void AtlasPacker::JoinEmptyShelves() {
    // i stays put after a join, so a whole run of empty shelves collapses into one and a single
    // pop below is enough to lower m_top.
    for (size_t i = 0; i + 1 < m_shelves.size();) {
        if (m_shelves[i].live == 0 && m_shelves[i + 1].live == 0) {
            m_shelves[i].height += m_shelves[i + 1].height;
            m_shelves.erase(m_shelves.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else {
            ++i;
        }
    }
    if (!m_shelves.empty() && m_shelves.back().live == 0) {
        m_top = m_shelves.back().y;
        m_shelves.pop_back();
    }
}

} // namespace Platform
