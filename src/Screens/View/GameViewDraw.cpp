// CGameView: the world frame.
#include "Screens/View/GameView.h"

void CGameView::Draw() {}

void CGameView::DrawTerrain() {}

void CGameView::DrawOverlay() {}
