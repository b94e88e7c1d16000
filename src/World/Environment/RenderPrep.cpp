// CEnvironment: the render preparation of a frame (DrawObjects, SortOverlayList).
#include "World/Environment/RenderPrep.h"

#include "Base/BankMgr.h"
#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Fire.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "World/Animation.h"
#include "World/Environment/Environment.h"
#include "World/Environment/Statistics.h"
#include "World/LightNode.h"
#include "World/Spot.h"

// Turns the world tables into the sorted draw lists of a frame. DrawObjects takes the view and the
// dot list from these hooks, then walks objects, houses, persons and cars in that order, feeding
// three outputs as it goes: the draw graph, the light chain and the minimap dots. The graph is
// then sorted into m_SortedList, which is walked backwards to record coverage. SortOverlayList
// does the same sorting for a given list of handles and shares m_DrawGraph with DrawObjects, so
// the two must not overlap; each clears the graph before and after its work. Sorted entries name a
// kind and a table index, so they hold good only while that slot keeps its object.
SRenderHooks g_RenderHooks;

namespace {

// The four passes of DrawObjects skip this layer; the next one is tested for persons only.
constexpr int32_t kLayerInCar = 1;
constexpr int32_t kLayerInHouse = 2;
constexpr int32_t kPlayerCarMode = 2;
// Shares one number range with CObjectType::m_cDrawLayer, because both end up in
// CDrawNode::m_iClass.
constexpr int32_t kCarriedClass = 3;

// World pixels with all four edges inclusive: with right at 1023, a footprint whose left edge is
// 1023 still shows and one at 1024 does not.
struct SVisibleRect {
    int32_t left, top, right, bottom;
    bool Shows(const CBaseObject& o) const {
        const CFloorPolygon& f = o.m_Footprint;
        return f.m_iRight >= left && f.m_iLeft <= right && f.m_iBottom >= top && f.m_iTop <= bottom;
    }
};

SVisibleRect VisibleRect(const SWorldView& view) {
    // A zoom of zero or less counts as 1, which also keeps the divisions below defined.
    const float zoom = view.fZoom > 0.0f ? view.fZoom : 1.0f;
    const auto left = static_cast<int32_t>(view.fCameraX), top = static_cast<int32_t>(view.fCameraY);
    // The far edge is the camera plus the screen size in world pixels, less one for the inclusive
    // edge: camera x 100, width 1024 and zoom 2 give 100 + 512 - 1 = 611.
    return {left, top, static_cast<int32_t>(view.fCameraX + static_cast<float>(view.iScreenWidth) / zoom) - 1,
            static_cast<int32_t>(view.fCameraY + static_cast<float>(view.iScreenHeight) / zoom) - 1};
}

// A link can exist without a house, so both are asked.
bool InsideHouse(const CBaseObject& o) {
    const SHouseLink* link = o.GetHouseLink();
    return link && link->house;
}

int32_t ObjectClass(const CObject* thing) {
    const CObjectType* type = thing ? thing->GetObjectType() : nullptr;
    return type ? type->m_cDrawLayer : 0;
}

int32_t PersonClass(const CPerson* person) { return person && person->IsCarried() ? kCarriedClass : 0; }

// The kind is checked before the cast, so houses and cars get class 0 without one. A failed cast
// gives null, which both helpers also turn into 0.
int32_t DrawClassOf(const CBaseObject& o) {
    if (o.m_iKind == kKindObject)
        return ObjectClass(dynamic_cast<const CObject*>(&o));
    if (o.m_iKind == kKindPerson)
        return PersonClass(dynamic_cast<const CPerson*>(&o));
    return 0;
}

// The caller has the draw class at hand already.
void AddNode(CDrawGraph& graph, const CBaseObject& o, int32_t kind, int32_t index, int32_t drawClass) {
    CDrawNode* node = graph.AddNode();
    node->m_iKind = kind;
    node->m_iIndex = index;
    // The node points at the object's own footprint instead of copying it, so the object must
    // outlive the node; both users of the graph clear it before they return.
    node->m_pFootprint = &o.m_Footprint;
    node->m_iClass = drawClass;
    node->m_cDrawByte = o.m_cDrawLevel;
    node->m_iLayer = o.m_iLayer;
    graph.LinkNode(node);
}

// The minimap colour of a player car by the second character of its type name.
int32_t CarDotColor(const CBaseObject& car) {
    // The conditional yields a temporary string, and binding it to the reference keeps it alive to
    // the end of the function. Without a type the name is empty.
    const std::string& name = car.m_pType ? car.m_pType->m_pName : std::string();
    // A name shorter than two characters falls to the default colour 4, while one whose second
    // character is '2' gives 3.
    switch (name.size() > 1 ? name[1] : '\0') {
    case '1':
        return 2;
    case '2':
        return 3;
    case '3':
        return 1;
    default:
        return 4;
    }
}

const CBankFrame* UnitFrame(const CMovedObject& unit) {
    CBankSprite* sprite = nullptr;
    // HasGraphic must come first: the next line dereferences the animation and indexes it by
    // direction.
    if (HasGraphic(unit.m_pActAnim, unit.m_cActDir))
        sprite = (*unit.m_pActAnim)[static_cast<size_t>(unit.m_cActDir)];
    return sprite ? sprite->GetFrame(unit.m_iFrame) : nullptr;
}

// The frame an object shows now: its picture's for objects and houses, its
// animation's in its direction for persons and cars.
const CBankFrame* CurrentFrame(const CBaseObject& o) {
    CBankSprite* sprite = nullptr;
    int32_t frame = 0;
    if (const auto* thing = dynamic_cast<const CObject*>(&o)) {
        sprite = thing->m_pPicture, frame = thing->m_iFrame;
    } else if (const auto* house = dynamic_cast<const CHouse*>(&o)) {
        sprite = house->m_pPicture, frame = house->m_iFrame;
    } else if (const auto* unit = dynamic_cast<const CMovedObject*>(&o)) {
        return UnitFrame(*unit);
    }
    return sprite ? sprite->GetFrame(frame) : nullptr;
}

// The same, asking first what the entry's kind says the object is: the three are
// apart, so the answer is the same.
const CBankFrame* CurrentFrame(const CBaseObject& o, int32_t kind) {
    // Spares a person or car the two failing casts to CObject and CHouse. If the cast to
    // CMovedObject fails, the full chain below still decides.
    if (kind == kKindPerson || kind == kKindCar)
        if (const auto* unit = dynamic_cast<const CMovedObject*>(&o))
            return UnitFrame(*unit);
    return CurrentFrame(o);
}

bool HasPicture(const CObjectType* type) { return type && type->m_apPictures[kPicNormal]; }

// Links a new light behind tail and answers it as the new tail.
CLightNode* AppendLight(CLightNode* tail, int32_t x, int32_t y, const SPoint32* corners, uint32_t color,
                        const SPoint32* centre, int32_t radius, const CBaseObject* house = nullptr) {
    // The chain owns the node until the next DrawObjects deletes it. Corners and centre are stored
    // as pointers into the type or child records, which must live that long.
    auto* node = new CLightNode;
    node->m_iX = x;
    node->m_iY = y;
    node->m_pCorners = corners;
    node->m_iColor = static_cast<int32_t>(color);
    node->m_pCentre = centre;
    node->m_iRadius = radius;
    node->m_pHouse = house;
    tail->m_pNext = node;
    return node;
}

// The draw origin, raised by the height.
void LightAnchor(const CBaseObject& o, int32_t& x, int32_t& y) {
    x = static_cast<int32_t>(o.m_fDrawX);
    // Screen y grows downwards, so raising means subtracting: draw y 200 at height 30 gives 170.
    y = static_cast<int32_t>(o.m_fDrawY) - o.m_iHeight;
}

// Chains the glows of a list of flames behind tail: a flame glows when its type has a
// picture, its timer says it is lit and its record carries a light.
template <typename TTimer>
CLightNode* AddFlames(CLightNode* tail, const std::vector<CFlameRecord>& list, const std::vector<TTimer>& timers,
                      int32_t x, int32_t y) {
    // Flames and timers are matched by index, and the shorter list sets the end, so a flame
    // without a timer stays dark.
    for (size_t i = 0; i < list.size() && i < timers.size(); ++i) {
        const CFlameRecord& flame = list[i];
        if (HasPicture(flame.m_pType) && timers[i].bLit && flame.m_bLightFlag)
            tail = AppendLight(tail, x, y, flame.m_LightQuad, timers[i].dwLightColor, &flame.m_LightCentre,
                               flame.m_iLightRadius);
    }
    return tail;
}

// The lighting children of an object that are lit, carry a light and show on the
// object's current frame; each glows from the child's place.
CLightNode* AddObjectLights(CLightNode* tail, CObject& thing) {
    for (const SObjectChildEntry& e : thing.m_Children) {
        const CObjectChild* record = e.pRecord;
        if (!record || record->m_iGroup != 0 || !HasPicture(record->m_pType) || !e.bVisible)
            continue;
        if (!record->m_bLit || !e.bLit || !record->m_bLightFlag)
            continue;
        const auto frame = static_cast<size_t>(thing.m_iFrame);
        // Only a stored 0 hides the light. A frame outside the table counts as showing it: with
        // four entries, frame 5 still glows.
        if (thing.m_iFrame >= 0 && frame < record->m_Visibility.size() && record->m_Visibility[frame] == 0)
            continue;
        int32_t x = 0, y = 0;
        LightAnchor(thing, x, y);
        tail = AppendLight(tail, x + record->m_sX, y + record->m_sY, record->m_LightQuad, record->m_iLightColor,
                           &record->m_LightCentre, record->m_iLightRadius);
    }
    return tail;
}

// The outside lighting children of a house that are shown, lit and carry a light.
CLightNode* AddHouseLights(CLightNode* tail, const CHouse& house) {
    int32_t x = 0, y = 0;
    LightAnchor(house, x, y);
    for (const SHouseChildEntry& e : house.m_OutsideChildren) {
        const CHouseChild* record = e.pRecord;
        // The anchor is used without a child offset, unlike in AddObjectLights, and the house
        // itself is handed on to the light node.
        if (record && HasPicture(record->m_pType) && e.bVisible && record->m_bLit && e.bLit && record->m_bLightFlag)
            tail = AppendLight(tail, x, y, record->m_LightQuad, record->m_iLightColor, &record->m_LightCentre,
                               record->m_iLightRadius, &house);
    }
    return tail;
}

// The car's lights that are on, with the quad, centre and reach of its direction.
CLightNode* AddCarLights(CLightNode* tail, const CCar& car) {
    // The mask keeps the index within 0..15 for the per-direction arrays; 17 becomes 1.
    const auto dir = static_cast<size_t>(car.m_cActDir & 15);
    int32_t x = 0, y = 0;
    LightAnchor(car, x, y);
    for (const CCarLightState& light : car.m_pLights) {
        const CCarTypeLight* record = light.pRecord;
        if (record && light.bOn)
            tail = AppendLight(tail, x, y, record->Quad[dir], static_cast<uint32_t>(record->iColor),
                               &record->Centre[dir], record->Radius[dir]);
    }
    return tail;
}

// Draw origin plus the current frame's offset (none with a particle emitter),
// raised by the height.
void FlameAnchor(const CBaseObject& o, bool withFrameOffset, int32_t& x, int32_t& y) {
    x = static_cast<int32_t>(o.m_fDrawX);
    y = static_cast<int32_t>(o.m_fDrawY);
    // A draw origin of (100, 200), a frame offset of (-8, -40) and a height of 10 give (92, 150).
    if (const CBankFrame* f = withFrameOffset ? CurrentFrame(o) : nullptr)
        x += f->iXOffset, y += f->iYOffset;
    y -= o.m_iHeight;
}

void AddDot(std::vector<SMiniMapDot>* dots, int32_t color, CBaseObject** object, int32_t x, int32_t y) {
    // Without a minimap there is no list, and dots past the limit are dropped silently. The list
    // is not emptied here, so the limit also bounds its growth while nobody draws it.
    if (dots && dots->size() < kMaxMiniMapDots)
        dots->push_back({color, object, x, y});
}

} // namespace

void CEnvironment::DrawObjects() {
    SWorldView view;
    view.iScreenWidth = g_Config.ScreenWidth;
    view.iScreenHeight = g_Config.ScreenHeight;
    // The hook's answer is ignored: whatever it leaves untouched keeps the configured screen size,
    // zoom 1 and camera (0, 0).
    if (g_RenderHooks.currentView)
        g_RenderHooks.currentView(view);
    const SVisibleRect visible = VisibleRect(view);
    std::vector<SMiniMapDot>* dots = g_RenderHooks.miniMapDots ? g_RenderHooks.miniMapDots() : nullptr;
    // The first test keeps two null locations from counting as the game screen.
    const bool gameScreen = g_pCurrentLocation && g_pCurrentLocation == g_pLocGame;
    if (g_pBankMgr)
        g_pBankMgr->ResetCoverage();
    m_DrawGraph.Clear();
    // Most of a frame's overlapping pairs stood the same way last frame.
    m_DrawGraph.RememberComparisons();
    // Last frame's lights go, but the head node stays as the fixed start of the chain. Each node
    // is unlinked before it is deleted.
    while (m_pLightList && m_pLightList->m_pNext) {
        CLightNode* next = m_pLightList->m_pNext;
        m_pLightList->m_pNext = next->m_pNext;
        delete next;
    }

    // Null when the chain has no head. AppendLight writes through the tail, so each light step
    // below tests it first.
    CLightNode* tail = m_pLightList;
    // Removal leaves gaps below the high-water count, so each pass has to skip null slots.
    for (int32_t i = 0; i < m_Objects.GetHighWater(); ++i) {
        const CBaseObject* o = m_Objects.At(i);
        if (!o || o->m_iLayer == kLayerInCar || !o->m_bVisible || InsideHouse(*o) || !visible.Shows(*o))
            continue;
        auto* thing = dynamic_cast<CObject*>(m_Objects.At(i));
        const CObjectType* type = thing ? thing->GetObjectType() : nullptr;
        if (tail && thing)
            tail = AddObjectLights(tail, *thing);
        // A non-null type implies a non-null thing, which makes the accesses here valid.
        if (tail && type && (thing->m_cGraphicState == kObjSmallFire || thing->m_cGraphicState == kObjFire)) {
            int32_t x = 0, y = 0;
            FlameAnchor(*o, !thing->m_pEmitter, x, y);
            tail = AddFlames(tail, thing->m_cGraphicState == kObjFire ? type->m_BigFires : type->m_SmallFires,
                             thing->m_FireTimers, x, y);
        }
        // Reuses the cast made above; DrawClassOf would cast a second time.
        AddNode(m_DrawGraph, *o, kKindObject, i, o->m_iKind == kKindObject ? ObjectClass(thing) : DrawClassOf(*o));
    }
    for (int32_t i = 0; i < m_Houses.GetHighWater(); ++i) {
        const CBaseObject* o = m_Houses.At(i);
        if (!o || o->m_iLayer == kLayerInCar || !o->m_bVisible || !visible.Shows(*o))
            continue;
        const auto* house = dynamic_cast<const CHouse*>(o);
        const CHouseType* type = house ? house->GetHouseType() : nullptr;
        if (tail && house)
            tail = AddHouseLights(tail, *house);
        // Stays -1 for a house without flames. The fire state picks between the 1 and 23 lists,
        // the interior flag between In and Out: kFireFull with the interior shown gives
        // kFlamesIn23.
        int32_t list = -1;
        if (house && o->m_iFireState == kFireSmall)
            list = house->m_bInterior ? kFlamesIn1 : kFlamesOut1;
        else if (house && (o->m_iFireState == kFireBurning || o->m_iFireState == kFireFull))
            list = house->m_bInterior ? kFlamesIn23 : kFlamesOut23;
        if (tail && type && list >= 0) {
            int32_t x = 0, y = 0;
            FlameAnchor(*o, true, x, y);
            // One index picks both the type's flames and the house's timers, which keeps the pairs
            // matched.
            tail = AddFlames(tail, type->m_aFlames[list], house->m_aFlameTimers[list], x, y);
        }
        AddNode(m_DrawGraph, *o, kKindHouse, i, DrawClassOf(*o));
    }
    for (int32_t i = 0; i < m_Persons.GetHighWater(); ++i) {
        const CBaseObject* o = m_Persons.At(i);
        if (!o || o->m_iLayer == kLayerInCar || o->m_iLayer == kLayerInHouse || !o->m_bVisible)
            continue;
        // The world view sets the flag again for the units that this frame hides.
        auto* person = dynamic_cast<CPerson*>(m_Persons.At(i));
        // Done before the house and rectangle tests, so persons inside houses or off the screen
        // are cleared too.
        if (auto* unit = person ? person : dynamic_cast<CMovedObject*>(m_Persons.At(i)))
            unit->m_bViewFlag = 0;
        if (InsideHouse(*o))
            continue;
        // Set before the rectangle test, so members off the screen still get a dot, but those
        // inside a house do not. The dot carries the slot address, which stays put while the table
        // lives.
        if (gameScreen && person && person->m_iRole == kRoleTaskforce)
            AddDot(dots, 4, m_Persons.Slot(i), static_cast<int32_t>(o->m_fPosX), static_cast<int32_t>(o->m_fPosY));
        if (visible.Shows(*o))
            AddNode(m_DrawGraph, *o, kKindPerson, i, o->m_iKind == kKindPerson ? PersonClass(person) : DrawClassOf(*o));
    }
    for (int32_t i = 0; i < m_Cars.GetHighWater(); ++i) {
        const CBaseObject* o = m_Cars.At(i);
        if (!o || o->m_iLayer == kLayerInCar || !o->m_bVisible)
            continue;
        auto* car = dynamic_cast<CCar*>(m_Cars.At(i));
        if (auto* unit = car ? car : dynamic_cast<CMovedObject*>(m_Cars.At(i)))
            unit->m_bViewFlag = 0;
        // As with persons, the dot does not depend on the car being on the screen.
        if (gameScreen && car && car->m_iMode == kPlayerCarMode)
            AddDot(dots, CarDotColor(*o), m_Cars.Slot(i), static_cast<int32_t>(o->m_fPosX),
                   static_cast<int32_t>(o->m_fPosY));
        if (!visible.Shows(*o))
            continue;
        if (tail && car)
            tail = AddCarLights(tail, *car);
        AddNode(m_DrawGraph, *o, kKindCar, i, DrawClassOf(*o));
    }

    // One entry longer than the count given to Sort, 4097 against 4096. m_iSortedCount, not the
    // vector's size, tells how many entries are in use.
    m_SortedList.resize(static_cast<size_t>(kMaxSortedDraw) + 1);
    m_iSortedCount = m_DrawGraph.Sort(m_SortedList.data(), kMaxSortedDraw);
    // The sorted list holds what the frame needs; the nodes go back to the pool now.
    m_DrawGraph.Clear();

    // Front to back, so that a cell records the nearest image that fills it.
    if (g_pBankMgr)
        for (int32_t n = m_iSortedCount - 1; n >= 0; --n) {
            const SDrawListItem& item = m_SortedList[static_cast<size_t>(n)];
            CObjectTable<CBaseObject>* table = GetTable(item.iKind);
            const CBaseObject* o = table ? table->At(item.iIndex) : nullptr;
            const CBankFrame* f = o ? CurrentFrame(*o, item.iKind) : nullptr;
            // An entry without a frame covers nothing but keeps its place in the sorted list.
            if (!f)
                continue;
            // Relative to the camera corner and without the zoom: draw x 500, camera x 120 and
            // offset -10 give 370. The position n goes along with each cell, tying the coverage to
            // the sorted list.
            const int x = static_cast<int>(o->m_fDrawX - view.fCameraX) + f->iXOffset;
            const int y = static_cast<int>(o->m_fDrawY - view.fCameraY) + f->iYOffset;
            for (const CBankCell* c = f->pFirst; c; c = c->pNext)
                g_pBankMgr->AddCoverage(c, x, y, n);
        }

    // The counters save the scan when no such spot is wanted. Spots come after the units, so they
    // are the first to go missing when the dot list fills up.
    if (m_iF117Count > 0)
        for (const CSpot* spot : m_Spots)
            if (spot && spot->m_iKind == 1)
                AddDot(dots, 5, nullptr, spot->m_iX, spot->m_iY);
    if (m_iF113Count > 0)
        for (const CSpot* spot : m_Spots)
            if (spot && spot->m_iKind == 0)
                AddDot(dots, 6, nullptr, spot->m_iX, spot->m_iY);
}

// Fills m_OverlayList and returns how many of its entries count. Neither layer, visibility nor the
// screen rectangle is tested here: the caller's links decide what is sorted.
int32_t CEnvironment::SortOverlayList(const std::vector<CObjectLink>& links) {
    m_DrawGraph.Clear();
    for (const CObjectLink& link : links) {
        if (link.iKind != kKindObject && link.iKind != kKindPerson)
            continue;
        // Must pass before the handle is dereferenced below.
        if (!IsHandleValid(link.ppHandle, link.iId))
            continue;
        CObjectTable<CBaseObject>& table = link.iKind == kKindObject ? m_Objects : m_Persons;
        const int32_t index = table.IndexOf(link.ppHandle);
        // The handle lies outside the table its kind names, so there is no index to store and the
        // link is dropped.
        if (index < 0)
            continue;
        AddNode(m_DrawGraph, **link.ppHandle, link.iKind, index, DrawClassOf(**link.ppHandle));
    }
    m_OverlayList.resize(static_cast<size_t>(kMaxSortedOverlay) + 1);
    m_iOverlayCount = m_DrawGraph.Sort(m_OverlayList.data(), kMaxSortedOverlay);
    m_DrawGraph.Clear();
    return m_iOverlayCount;
}
