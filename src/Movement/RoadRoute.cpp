/*
 * Gives new road nodes their blank values and frees the arrays, both path lists and the saved move
 * a route owns.
 */
#include "Movement/RoadRoute.h"

#include "Movement/PathListNode.h"

SRouteNode::SRouteNode() {
    for (int i = 0; i < 16; ++i) {
        aiNeighbours[i] = -1;
        aiSearch[i] = 0;
        aiValues[i] = -1;
    }
}

CRoadRoute::~CRoadRoute() {
    delete[] m_piOverlayIndices;
    delete[] m_pOverlayNodes;
    DeletePathList(m_pDriveList);
    DeletePathList(m_pMirrorList);
    delete m_pSavedMove;
    delete[] m_pCandidates;
}
