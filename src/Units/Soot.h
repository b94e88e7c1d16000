#pragma once
#include "Base/Direct3d.h"

#include <cstdint>
#include <vector>

struct CFlameRecord;

// The soot stains that flames leave on houses and objects without burnt pictures of
// their own: the textures "<game path>/data/smut/smut<i>.tga", owned by the game
// screen, indexed by a flame's soot texture index.
class CSootTextures {
public:
    CSootTextures() = default;
    ~CSootTextures();
    CSootTextures(const CSootTextures&) = delete;
    CSootTextures& operator=(const CSootTextures&) = delete;

    // Counts the pictures from number 0 until one is missing and makes a texture of
    // each; one that cannot be made is warned about and stays empty. The count of
    // pictures found.
    int32_t Load(const char* gamePath);
    void Release();
    int32_t Count() const { return static_cast<int32_t>(m_pSootTextures.size()); }
    // Null outside the table or for a picture that could not be made.
    CTexture* Get(int32_t index) const;

private:
    std::vector<CTexture*> m_pSootTextures;
};

// The table that houses and objects draw with; the game screen sets its own, none
// before it exists.
void SetSootTextures(const CSootTextures* table);
const CSootTextures* GetSootTextures();

// The flame's soot stain on its quad, whose corners are relative to (x, y) in world
// pixels; moved with the view, scaled by the zoom, tinted by the daylight colour.
// Nothing for a flame without a stain or a stain without its texture.
void DrawSootStain(const CFlameRecord& flame, float x, float y, float viewX, float viewY, float zoom, float z);
