#pragma once
#include <cstdint>

class CBlock;
class CMPGItem;

// One mouse cursor: its picture and the hot spot drawn at the mouse position.
struct SCursor {
    char szPath[256];
    CBlock* pPicture;
    int16_t sHotX;
    int16_t sHotY;
    int32_t iWidth;
    int32_t iHeight;
};

constexpr int kCursorCount = 23;
constexpr int kSymbolCount = 64;

// One command symbol: two frames, plain (0) and highlighted (1).
struct SSymbol {
    const char* pszName;
    CBlock* pPicture;
    int32_t iWidth;
    int32_t iHeight;
};

extern SCursor g_aCursors[kCursorCount];
extern SSymbol g_aSymbols[kSymbolCount];
extern CBlock* g_pMinis;
extern CBlock* g_pCarMaskPics;
extern CBlock* g_pPersonMaskPics;
extern CMPGItem* g_pContChem;
extern CMPGItem* g_pContBio;
extern CMPGItem* g_pContRadio;
extern CMPGItem* g_pContBanana;

bool LoadCursors();
void FreeCursors();
bool LoadSymbols();
void FreeSymbols();

// Frame 0 of the cursor's picture at the mouse position less the hot spot.
void DrawCursor(SCursor* cursor, int x, int y);
// The four status icons from the picture cache.
void LoadStatusIcons();
void FreeStatusIcons();
