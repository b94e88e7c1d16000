#pragma once

// Builds every global manager, holder and screen in the fixed order, logging each step.
bool InitGame();
// Deletes everything that exists; safe after a partial InitGame.
void ShutdownGame();
bool LoadFonts();
void FreeFonts();
void ReloadFonts();
bool ReinitDisplay();

extern char g_szConsoleDirectory[1024];
