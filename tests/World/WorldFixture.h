#pragma once
#include <memory>
#include <vector>

#include "Base/FloorPolygon.h"
#include "World/Environment.h"
#include "World/MovedObject.h"
#include "World/TypeHolder.h"
#include "World/WorldServices.h"

namespace kv2test {

// A moved object with a rectangular footprint around its position.
class TestUnit : public CMovedObject {
public:
    TestUnit(int32_t kind, int halfW, int halfH) {
        m_iKind = kind;
        SetShape(halfW, halfH);
    }
    void Draw() override {}
    void Animate() override {}
    void SetShape(int halfW, int halfH) {
        m_Shape.Clear();
        auto s = [](int v) { return static_cast<int16_t>(v); };
        m_Shape.InsertVertex(0, s(-halfW), s(-halfH));
        m_Shape.InsertVertex(1, s(halfW), s(-halfH));
        m_Shape.InsertVertex(2, s(halfW), s(halfH));
        m_Shape.InsertVertex(3, s(-halfW), s(halfH));
    }
    void UpdateFootprint() override { m_Footprint.AssignTranslated(m_Shape, m_fPosX, m_fPosY); }
    void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const override {
        if (selector == kFootprintPose)
            out.AssignTranslated(m_Shape, m_fPosX + dx, m_fPosY + dy);
    }
    bool IsInjured() const override { return injured; }
    int32_t GetSightBlock() const override { return sightBlock; }

    CFloorPolygon m_Shape;
    bool injured = false;
    int32_t sightBlock = 2;
};

// A world made current (and the game world) for a test, with helpers that enter units.
class WorldScope {
public:
    WorldScope() {
        SetCurrentWorld(&world);
        SetGameWorld(&world);
        InitDirectionTable();
    }
    ~WorldScope() {
        SetCurrentWorld(nullptr);
        SetGameWorld(nullptr);
    }
    // A unit of the kind entered into its table and placed at (x, y).
    TestUnit* Add(int32_t kind, float x, float y, int halfW = 5, int halfH = 5) {
        auto* unit = new TestUnit(kind, halfW, halfH);
        unit->SetPosition(x, y, false, 0);
        unit->UpdateGridBox();
        int32_t slot = world.InsertIntoTable(kind, unit);
        unit->m_ppHandle = world.GetSlot(kind, slot);
        world.RegisterObject(unit->m_ppHandle);
        return unit;
    }
    CEnvironment world;
};

// Restores the services a test replaced.
class ServicesScope {
public:
    ServicesScope() : m_Saved(g_WorldServices) {}
    ~ServicesScope() { g_WorldServices = m_Saved; }

private:
    WorldServices m_Saved;
};

// A type holder of the test's own, installed as the program's for the scope, so that
// types built in memory are found where the program looks them up.
class TypeHolderScope {
public:
    TypeHolderScope() : m_pOld(g_pTypeHolder) {
        types.Init();
        g_pTypeHolder = &types;
    }
    ~TypeHolderScope() { g_pTypeHolder = m_pOld; }
    TypeHolderScope(const TypeHolderScope&) = delete;
    TypeHolderScope& operator=(const TypeHolderScope&) = delete;

    CTypeHolder types;

private:
    CTypeHolder* m_pOld;
};

} // namespace kv2test
