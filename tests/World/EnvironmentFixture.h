#pragma once
#include "Action/Action.h"
#include "Base/FloorPolygon.h"
#include "Mission/BaseMission.h"
#include "Ui/Location.h"
#include "Units/Car/CarType.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/Terrain.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kv2test {

// A rectangle ring centred on (0, 0).
std::unique_ptr<CFloorPolygon> MakeBox(int halfWidth, int halfHeight);
std::unique_ptr<CFloorPolygon> MakeRing(std::initializer_list<SPoint16> points);

// Gives every footprint the type has (all 16 of a car or person type, the one of a
// house or object type) the shape.
void SetShape(CBaseType& type, const CFloorPolygon& shape);

// A terrain with the same value for every passage class, or a value per class.
std::unique_ptr<CTerrain> MakeTerrain(const char* name, int32_t value);

// An action of a given number that answers a fixed status and counts its calls.
class ScriptedAction : public CAction {
public:
    ScriptedAction(CBaseObject** owner, int32_t number, int32_t status, bool movement = false);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return false; }
    int32_t m_iStatus;
    int m_iCalls = 0;
};
// Appends a scripted action of that number to the object's queue.
ScriptedAction* Queue(CBaseObject* object, int32_t number, int32_t status, bool movement = false);

// A world of a full-size level, shown by a screen that is the game screen while the
// test runs, with types to make every kind of object from.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CBaseObject* At(CBaseObject** handle) { return handle ? *handle : nullptr; }
    template <class T> T* As(CBaseObject** handle) { return static_cast<T*>(At(handle)); }
    // Starts a mission whose counters the world changes.
    void StartMission();
    // The mission of that class is the current one.
    template <class M> M& Current() {
        auto mission = std::make_unique<M>();
        M& m = *mission;
        m_pMission = std::move(mission);
        g_pCurrentMission = &m;
        return m;
    }

    CLocation m_GameScreen;
    CLocation m_BaseScreen;
    std::unique_ptr<CEnvironment> m_pWorld;
    std::unique_ptr<CBaseMission> m_pMission;

    std::unique_ptr<CFloorPolygon> m_pCarShape, m_pPersonShape, m_pObjectShape;
    std::unique_ptr<CCarType> m_pCarType, m_pFireEngine, m_pCasualtyCarrier;
    std::unique_ptr<CPersonType> m_pPersonType;
    std::unique_ptr<CObjectType> m_pObjectType;
};

} // namespace kv2test
