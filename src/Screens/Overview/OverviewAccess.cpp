/*
 * Keeps a non-owning global pointer to the overview, null until one is set.
 */
#include "Screens/Overview/LocOverview.h"

namespace {
CLocOverview* g_pTheOverview = nullptr;
} // namespace

CLocOverview* GetLocOverview() { return g_pTheOverview; }

void SetLocOverview(CLocOverview* overview) { g_pTheOverview = overview; }
