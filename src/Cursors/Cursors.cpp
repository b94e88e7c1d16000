/*
 * Loads, frees and draws the pictures of the cursor and symbol tables, together with the small
 * figure pictures and two optional mask blocks, from paths below the game folder. Loading
 * allocates new blocks without freeing old ones, so the matching free function must run before a
 * second load. The free functions reset the pointers to null and can be called repeatedly.
 */
#include "Cursors/Cursors.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Log.h"
#include "Platform/Stream.h"

#include <cstdio>

namespace {
std::string GamePathJoin(const char* relative) {
    char path[2048];
    std::snprintf(path, sizeof path, "%s/%s", g_Config.GamePath, relative);
    return path;
}

// A mask block file is optional: made only when the file opens.
CBlock* LoadMaskBlock(const char* relative) {
    std::string path = GamePathJoin(relative);
    Platform::GzInput probe;
    if (!probe.Open(path))
        return nullptr;
    // The probe lets go of the file before the block is built from the same path.
    probe.Close();
    return new CBlock(path.c_str());
}
} // namespace

bool LoadCursors() {
    for (SCursor& c : g_aCursors) {
        c.pPicture = new CBlock(1);
        // The first failure ends loading. Blocks made so far, including this one, stay in the
        // table until FreeCursors deletes them.
        if (!c.pPicture->LoadFrameFromFile(0, GamePathJoin(c.szPath).c_str(), nullptr, nullptr))
            return false;
        c.iWidth = c.pPicture->GetFrameWidth(0);
        c.iHeight = c.pPicture->GetFrameHeight(0);
        LogAt(1, "src/Cursors/Cursors", 0, "Loaded Cursor \"%s\"", c.szPath);
    }
    return true;
}

void FreeCursors() {
    for (SCursor& c : g_aCursors) {
        delete c.pPicture;
        c.pPicture = nullptr;
    }
}

bool LoadSymbols() {
    for (SSymbol& s : g_aSymbols) {
        s.pPicture = new CBlock(2);
        for (int frame = 0; frame < 2; ++frame) {
            char path[2048];
            std::snprintf(path, sizeof path, "%s/Data/Symbols/symbol_%s_%d.tga", g_Config.GamePath, s.pszName, frame);
            // The result is ignored, so a missing symbol picture does not stop loading. A symbol
            // named "x" takes symbol_x_0.tga and symbol_x_1.tga.
            s.pPicture->FrameFromTGA(frame, path, nullptr, nullptr, false);
        }
        // Both sizes come from frame 0 and are 0 when the block has no frames.
        s.iWidth = s.pPicture->GetFrameCount() > 0 ? s.pPicture->GetFrameWidth(0) : 0;
        s.iHeight = s.pPicture->GetFrameCount() > 0 ? s.pPicture->GetFrameHeight(0) : 0;
    }
    const char* minis[] = {"data/minis/empty.tga", "data/minis/civilman1.tga", "data/minis/policeman1.tga",
                           "data/minis/firefighter1.tga", "data/minis/doctor1.tga"};
    g_pMinis = new CBlock(5);
    // The position in the list is the frame number, so reordering the names changes which picture
    // a frame shows.
    for (int i = 0; i < 5; ++i)
        g_pMinis->FrameFromTGA(i, GamePathJoin(minis[i]).c_str(), nullptr, nullptr, false);
    g_pCarMaskPics = LoadMaskBlock("Cars/maskpics.kbl");
    g_pPersonMaskPics = LoadMaskBlock("Persons/maskpics.kbl");
    LoadStatusIcons();
    return true;
}

void FreeSymbols() {
    for (SSymbol& s : g_aSymbols) {
        delete s.pPicture;
        s.pPicture = nullptr;
        s.iWidth = s.iHeight = 0;
    }
    delete g_pMinis;
    g_pMinis = nullptr;
    delete g_pCarMaskPics;
    g_pCarMaskPics = nullptr;
    delete g_pPersonMaskPics;
    g_pPersonMaskPics = nullptr;
    FreeStatusIcons();
}

void DrawCursor(SCursor* cursor, int x, int y) {
    // A mouse at (100, 80) with hot spot (4, 2) puts the picture's corner at (96, 78).
    if (cursor && cursor->pPicture)
        cursor->pPicture->Draw(0, x - cursor->sHotX, y - cursor->sHotY, 0.9f, 1.0f);
}
