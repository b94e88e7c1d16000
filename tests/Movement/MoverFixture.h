/*
 * Gives movement tests a small world whose movers and obstacles have box footprints worked out
 * from a few numbers. MoverType builds the 16 footprints and the speed data, TestMover places the
 * one for its direction at its position, and MoverWorld::Add enters it into the world, where Tick
 * moves it on. StaticObstacles enters objects, houses and scenery into a world it is given and
 * keeps the types and terrains they point to. Movers do not own their type, so it must outlive the
 * MoverWorld.
 */
#pragma once
#include <cmath>
#include <memory>
#include <vector>

#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Movement/CornerStore.h"
#include "Movement/PathFollower.h"
#include "World/Animation.h"
#include "World/MovedObjectType.h"

namespace kv2test {

// A mover type with a footprint for each of the 16 directions: a box of the given
// half length along the direction and half width across it, on the ground plane.
class MoverType : public CMovedObjectType {
public:
    // Facing right with half length 20 and half width 8, the corners are (20, 4), (20, -4), (-20,
    // -4) and (-20, 4): the ground width of 16 shows as 8 on screen.
    MoverType(const char* name, int halfLength, int halfWidth, float speed, int step, int passClass = 0)
        : CMovedObjectType(name) {
        // The loop reads the table at once, and a type that is a fixture member is constructed
        // before SetUp could fill it.
        InitDirectionTable();
        for (int d = 0; d < 16; ++d) {
            const SDirectionRow& r = g_DirectionTable[d];
            // Along and across in ground coordinates (screen y doubled), back to screen.
            float gx = r.fDirX, gy = 2.0f * r.fDirY;
            // Doubling y changes the vector's length by direction; without scaling it back to 1
            // the box would be longer in some directions than in others.
            const float l = std::sqrt(gx * gx + gy * gy);
            gx /= l;
            gy /= l;
            const float ax = gx * halfLength, ay = gy * halfLength / 2.0f;
            // (-gy, gx) is the direction turned a quarter circle on the ground, so y may be halved
            // only after the turn.
            const float cx = -gy * halfWidth, cy = gx * halfWidth / 2.0f;
            auto v = [](float f) { return static_cast<int16_t>(std::lround(f)); };
            // The corners run round the box; swapping two neighbours would make the outline cross
            // itself.
            m_Footprints[d].InsertVertex(0, v(ax + cx), v(ay + cy));
            m_Footprints[d].InsertVertex(1, v(ax - cx), v(ay - cy));
            m_Footprints[d].InsertVertex(2, v(-ax - cx), v(-ay - cy));
            m_Footprints[d].InsertVertex(3, v(-ax + cx), v(-ay + cy));
            m_ppFootprints[d] = &m_Footprints[d];
            // Only the address matters: a single char lies behind it, so nothing may read it as a
            // sprite.
            m_Anim[static_cast<size_t>(d)] = reinterpret_cast<CBankSprite*>(&m_Graphic);
        }
        CalcFootprintBoxes();
        m_fSpeed = speed;
        m_iStep = step;
        m_iPassClass = passClass;
        m_pStand = &m_Anim;
        m_pGo = &m_Anim;
    }

    CFloorPolygon m_Footprints[16];
    CAnimation m_Anim{};
    char m_Graphic = 0;
};

// A person (kind 2) or car (kind 3) on the path follower with a scripted mode or role.
class TestMover : public CPathFollower {
public:
    TestMover(int32_t kind, MoverType* type) {
        m_iKind = kind;
        m_pType = type;
        m_fCurSpeed = type->m_fSpeed;
        m_pActAnim = type->m_pStand;
    }
    void Draw() override {}
    void Animate() override {}
    // Uses the position and direction as they are now, so it has to run again after either is
    // changed directly.
    void UpdateFootprint() override { GetFootprintOffset(m_Footprint, 0.0f, 0.0f, kFootprintPose); }
    // As a car's: the footprint of the current direction.
    const CFloorPolygon* GetFootprintPolygon() const override {
        return GetMovedType()->m_ppFootprints[WrapDirection(m_cActDir)];
    }
    void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const override {
        const CMovedObjectType* t = GetMovedType();
        // The two boxes belong to the type and do not follow the direction; other selectors take
        // the directional outline. With the mover at x 100 and dx 5, a vertex at 20 lands at 125.
        const CFloorPolygon* src = selector == kFootprintOuterBox   ? &t->m_OuterBox
                                   : selector == kFootprintInnerBox ? &t->m_InnerBox
                                                                    : GetFootprintPolygon();
        out.AssignTranslated(*src, m_fPosX + dx, m_fPosY + dy);
    }
    int32_t GetUnitMode() const override { return mode; }
    bool IsLying() const override { return lying; }
    bool IsInjured() const override { return injured; }

    int32_t mode = 0;
    bool lying = false;
    bool injured = false;
};

} // namespace kv2test

#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/Terrain.h"
#include "World/VObject.h"
#include "World/WorldFixture.h"

namespace kv2test {

// Fixed obstacles of the three kinds that carry a terrain.
class StaticObstacles {
public:
    explicit StaticObstacles(CEnvironment& world) : m_World(world) {}
    // All passage entries get the same value, so it does not matter which one is looked up. The
    // unique_ptr keeps the returned address valid when the vector grows.
    CTerrain* Terrain(int32_t value) {
        m_Terrains.push_back(std::make_unique<CTerrain>());
        for (int32_t& v : m_Terrains.back()->m_aiPassage)
            v = value;
        return m_Terrains.back().get();
    }
    static void Box(CFloorPolygon& out, int halfX, int halfY) {
        // Inserting at 0 to 3 relies on an empty polygon. The half sizes are screen units, without
        // the halving of y that MoverType applies.
        out.Clear();
        auto s = [](int v) { return static_cast<int16_t>(v); };
        out.InsertVertex(0, s(-halfX), s(-halfY));
        out.InsertVertex(1, s(halfX), s(-halfY));
        out.InsertVertex(2, s(halfX), s(halfY));
        out.InsertVertex(3, s(-halfX), s(halfY));
    }
    CObject* Object(float x, float y, int halfX, int halfY, int32_t value) {
        m_ObjectTypes.push_back(std::make_unique<CObjectType>("Crate", "Things"));
        CObjectType* type = m_ObjectTypes.back().get();
        Box(*type->m_ppFootprints[0], halfX, halfY); // made and freed by the type
        type->m_pTerrain = Terrain(value);
        CBaseObject** h = m_World.CreateObject(type, x, y);
        return h ? static_cast<CObject*>(*h) : nullptr;
    }
    CHouse* House(float x, float y, int halfX, int halfY, int32_t value, int doorHalfX = 0, int doorHalfY = 0) {
        m_HouseTypes.push_back(std::make_unique<CHouseType>("Haus"));
        CHouseType* type = m_HouseTypes.back().get();
        Box(*type->m_ppFootprints[0], halfX, halfY);
        type->m_pTerrain = Terrain(value);
        // The default of 0 leaves the house without a door. A door's box is centred on the same
        // origin as the footprint.
        if (doorHalfX > 0) {
            type->m_pDoors.push_back(std::make_unique<CFloorPolygon>());
            Box(*type->m_pDoors.back(), doorHalfX, doorHalfY);
            type->m_iDoorCount = 1;
        }
        CHouse* house = new CHouse;
        house->SetType(type);
        house->m_fDrawX = x;
        house->m_fDrawY = y;
        house->InitInstance();
        // The table comes first, since registration is passed the handle.
        m_World.InsertIntoTable(kKindHouse, house);
        m_World.RegisterObject(house->m_ppHandle);
        return house;
    }
    CVObject* Scenery(float x, float y, int halfX, int halfY, int32_t value) {
        CVObject* area = new CVObject;
        CFloorPolygon outline;
        Box(outline, halfX, halfY);
        area->m_Outline.AssignTranslated(outline, x, y);
        // The outline already holds world coordinates, so the copy is shifted by 0.
        area->m_Footprint.AssignTranslated(area->m_Outline, 0, 0);
        area->UpdateGridBox();
        area->m_pTerrain = Terrain(value);
        m_World.InsertIntoTable(kKindVObject, area);
        m_World.RegisterVObject(area->m_ppHandle);
        return area;
    }

private:
    CEnvironment& m_World;
    std::vector<std::unique_ptr<CTerrain>> m_Terrains;
    std::vector<std::unique_ptr<CObjectType>> m_ObjectTypes;
    std::vector<std::unique_ptr<CHouseType>> m_HouseTypes;
};

// A world made current with movers entered into its tables.
class MoverWorld {
public:
    MoverWorld() {
        InitDirectionTable();
        scope.world.SetLevelSize(300, 600);
    }
    // The world owns the movers entered into it.
    TestMover* Add(int32_t kind, MoverType* type, float x, float y, int dir) {
        auto* m = new TestMover(kind, type);
        // Direction and position come before the footprint, which is computed from them, and
        // before ResetWaypoints, which empties the ring at the mover's place.
        m->m_cActDir = static_cast<int8_t>(dir);
        m->m_fPosX = x;
        m->m_fPosY = y;
        m->UpdateFootprint();
        m->UpdateGridBox();
        const int32_t slot = scope.world.InsertIntoTable(kind, m);
        m->m_ppHandle = scope.world.GetSlot(kind, slot);
        scope.world.RegisterObject(m->m_ppHandle);
        m->ResetWaypoints();
        m_Movers.push_back(m);
        return m;
    }
    // One tick of the world: every object's update and queue.
    void Tick() { scope.world.Update(); }
    // What the world's update does before a search runs outside it.
    void NewTick() { scope.world.m_bRecountMoving = 1; }

    WorldScope scope;
    std::vector<TestMover*> m_Movers;
};

} // namespace kv2test
