#pragma once
#include <cstdint>
#include <vector>

namespace Platform {

// Places rectangles in one square page of an atlas texture, in shelves: rows of one
// height filled from the left. Freed room is handed out again, and a shelf that empties
// joins its empty neighbours so a later shelf of another height can use it.
class AtlasPacker {
public:
    explicit AtlasPacker(int size) : m_size(size) {}

    struct Spot {
        int x = 0, y = 0;
    };
    // False when the page has no room for w x h.
    bool Alloc(int w, int h, Spot& out);
    // Gives back what Alloc(w, h) placed at spot.
    void Free(Spot spot, int w, int h);
    bool Empty() const { return m_live == 0; }
    int Size() const { return m_size; }

private:
    struct Span {
        int x = 0, w = 0;
    };
    struct Shelf {
        int y = 0, height = 0;
        int end = 0;            // everything right of it is free
        int live = 0;           // rectangles placed
        std::vector<Span> free; // freed room left of end, by x
    };
    static int HeightClass(int h) { return (h + 3) / 4 * 4; }
    bool AllocIn(Shelf& shelf, int w, Spot& out);
    bool NewShelf(int height);
    void JoinEmptyShelves();

    int m_size;
    int m_top = 0; // shelves lie above it
    int m_live = 0;
    std::vector<Shelf> m_shelves; // by y
};

} // namespace Platform
