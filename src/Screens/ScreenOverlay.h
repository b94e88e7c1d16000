#pragma once

class CLocation;
class CMPGItem;

// What the menu, pause and credits screens share: their pictures in the two screen
// sizes, the tiled back and the screen they were opened over drawn underneath.

// The picture of the name, or of name86 on an 800-wide screen (when given); none
// when it cannot be loaded.
CMPGItem* GetScreenPicture(const char* name, const char* name86 = nullptr);
// Gives the picture back to the cache and sets it to none.
void ReleaseScreenPicture(CMPGItem*& picture);

// Draws the picture in rows and columns from (0, 0) until the screen is covered.
void TileScreen(CMPGItem* tile, float z);

// Draws the screen under an overlay: it is the current screen for the time (so its
// world look-ups reach its own world), draws without its overlay, then its widgets
// (and its cursor when asked); then self is current again.
void DrawScreenUnderneath(CLocation* self, CLocation* under, bool withCursor);

// Overlays pass the depth test always and write no depth; the scope sets the normal
// states (greater-or-equal, depth writing on) back.
class COverlayDepth {
public:
    COverlayDepth();
    ~COverlayDepth();
    COverlayDepth(const COverlayDepth&) = delete;
    COverlayDepth& operator=(const COverlayDepth&) = delete;
};
