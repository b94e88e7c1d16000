#pragma once
#include <cmath>
#include <memory>
#include <vector>

#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Game/Animation.h"
#include "Game/MovedObjectType.h"
#include "Movement/CornerStore.h"
#include "Movement/PathFollower.h"

namespace kv2test {

// A mover type with a footprint for each of the 16 directions: a box of the given
// half length along the direction and half width across it, on the ground plane.
class MoverType : public CMovedObjectType {
public:
    MoverType(const char* name, int halfLength, int halfWidth, float speed, int step, int passClass = 0)
        : CMovedObjectType(name) {
        InitDirectionTable();
        for (int d = 0; d < 16; ++d) {
            const SDirectionRow& r = g_DirectionTable[d];
            // Along and across in ground coordinates (screen y doubled), back to screen.
            float gx = r.fDirX, gy = 2.0f * r.fDirY;
            const float l = std::sqrt(gx * gx + gy * gy);
            gx /= l;
            gy /= l;
            const float ax = gx * halfLength, ay = gy * halfLength / 2.0f;
            const float cx = -gy * halfWidth, cy = gx * halfWidth / 2.0f;
            auto v = [](float f) { return static_cast<int16_t>(std::lround(f)); };
            m_Footprints[d].InsertVertex(0, v(ax + cx), v(ay + cy));
            m_Footprints[d].InsertVertex(1, v(ax - cx), v(ay - cy));
            m_Footprints[d].InsertVertex(2, v(-ax - cx), v(-ay - cy));
            m_Footprints[d].InsertVertex(3, v(-ax + cx), v(-ay + cy));
            m_ppFootprints[d] = &m_Footprints[d];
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
    void UpdateFootprint() override { GetFootprintOffset(m_Footprint, 0.0f, 0.0f, kFootprintPose); }
    void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const override {
        const CMovedObjectType* t = GetMovedType();
        const CFloorPolygon* src = selector == kFootprintOuterBox   ? &t->m_OuterBox
                                   : selector == kFootprintInnerBox ? &t->m_InnerBox
                                                                    : t->m_ppFootprints[WrapDirection(m_cActDir)];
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

#include "Game/WorldFixture.h"

namespace kv2test {

// A world made current with movers entered into its tables.
class MoverWorld {
public:
    MoverWorld() { InitDirectionTable(); }
    // The world owns the movers entered into it.
    TestMover* Add(int32_t kind, MoverType* type, float x, float y, int dir) {
        auto* m = new TestMover(kind, type);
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
    // Runs the queues of all movers for one tick, as the world's update does.
    void Tick() {
        for (TestMover* m : m_Movers)
            m->ProcessActions();
    }

    WorldScope scope;
    std::vector<TestMover*> m_Movers;
};

} // namespace kv2test
