/*
 * Sets up and takes down a small world for the tests, with ready-made shapes, terrains, car,
 * person and object types and scripted actions. SetUp points the game's global screens, hooks and
 * current world at this fixture's own objects, and TearDown clears the screens, the mission and
 * the hooks again. The types copy their footprints from the shapes, so the shapes are made first.
 */
#include "World/EnvironmentFixture.h"

#include "Action/ActionFactory.h"
#include "Shell/Shell.h"
#include "World/BaseObject.h"
#include "World/Environment/Lightmap.h"

namespace kv2test {

std::unique_ptr<CFloorPolygon> MakeRing(std::initializer_list<SPoint16> points) {
    CFloorPolygon ring;
    int i = 0;
    for (SPoint16 p : points)
        ring.InsertVertex(i++, p.x, p.y);
    auto polygon = std::make_unique<CFloorPolygon>();
    polygon->AssignTranslated(ring, 0, 0);
    return polygon;
}

std::unique_ptr<CFloorPolygon> MakeBox(int w, int h) {
    auto s = [](int v) { return static_cast<int16_t>(v); };
    return MakeRing({{s(-w), s(-h)}, {s(w), s(-h)}, {s(w), s(h)}, {s(-w), s(h)}});
}

// Entries without a footprint are skipped, and the others each get their own copy of the corners.
void SetShape(CBaseType& type, const CFloorPolygon& shape) {
    for (CFloorPolygon* footprint : type.m_ppFootprints)
        if (footprint)
            footprint->AssignTranslated(shape, 0, 0);
}

std::unique_ptr<CTerrain> MakeTerrain(const char* name, int32_t value) {
    auto terrain = std::make_unique<CTerrain>();
    terrain->SetName(name);
    for (int32_t& v : terrain->m_aiPassage)
        v = value;
    return terrain;
}

ScriptedAction::ScriptedAction(CBaseObject** owner, int32_t number, int32_t status, bool movement)
    : CAction(owner, movement), m_iStatus(status) {
    m_iNumber = number;
}

int32_t ScriptedAction::Start() {
    ++m_iCalls;
    return m_iStatus;
}

int32_t ScriptedAction::Update() {
    ++m_iCalls;
    return m_iStatus;
}

// The creator of class 6 is replaced just for the one AddAction call and put back at once, so that
// real actions of that class stay as they were. The first creator notes the action it made, which
// is how the caller gets a pointer to it.
ScriptedAction* Queue(CBaseObject* object, int32_t number, int32_t status, bool movement) {
    // Made through the queue as an action without parameters, then renumbered.
    constexpr int32_t kCarrier = 6;
    ScriptedAction* made = nullptr;
    SActionClass old = SetActionClass(kCarrier, {[&](CBaseObject** owner, ActionArgReader&) -> CAction* {
                                                     return made = new ScriptedAction(owner, number, status, movement);
                                                 },
                                                 [&](CBaseObject** owner) -> CAction* {
                                                     return new ScriptedAction(owner, number, status, movement);
                                                 }});
    bool queued = object->AddAction(4, kCarrier);
    SetActionClass(kCarrier, old);
    EXPECT_TRUE(queued && made);
    // The number is set again after queuing, because the action went through the queue under the
    // carrier's number 6.
    if (made)
        made->m_iNumber = number;
    return made;
}

void WorldTest::SetUp() {
    InitDirectionTable();
    g_iObjectCounter = 0;
    g_pLocGame = &m_GameScreen;
    g_pLocBase = &m_BaseScreen;
    g_pCurrentLocation = &m_GameScreen;
    g_pCurrentMission = nullptr;
    g_EnvironmentHooks = {};
    // These worlds draw nothing.
    g_LightmapLoader.load = nullptr;
    // The screens, the hooks and the empty lightmap loader have to be in place by now, since
    // making a world already asks the loader for the lightmap.
    m_pWorld = std::make_unique<CEnvironment>();
    m_pWorld->SetLevelSize(300, 600);
    SetCurrentWorld(m_pWorld.get());
    SetGameWorld(m_pWorld.get());

    m_pCarShape = MakeBox(20, 10);
    m_pPersonShape = MakeBox(4, 3);
    m_pObjectShape = MakeBox(10, 10);
    auto car = [&](const char* name, int crew) {
        auto type = std::make_unique<CCarType>(name);
        SetShape(*type, *m_pCarShape);
        type->m_iCrew = crew;
        type->m_iPassClass = 1;
        return type;
    };
    m_pCarType = car("LF16", 4);
    m_pFireEngine = car("F101", 6);
    m_pCasualtyCarrier = car("F204", 2);
    m_pPersonType = std::make_unique<CPersonType>("Civilian");
    SetShape(*m_pPersonType, *m_pPersonShape);
    m_pObjectType = std::make_unique<CObjectType>("Crate", "Things");
    SetShape(*m_pObjectType, *m_pObjectShape);
}

void WorldTest::TearDown() {
    // The world goes first, while the mission and the screens that its objects may count on still
    // exist. The mission pointer is cleared before the mission itself, so it does not point at
    // freed memory.
    m_pWorld.reset();
    g_pCurrentMission = nullptr;
    m_pMission.reset();
    g_pCurrentLocation = nullptr;
    g_pLocGame = nullptr;
    g_pLocBase = nullptr;
    g_EnvironmentHooks = {};
    g_LightmapLoader = {};
}

void WorldTest::StartMission() {
    m_pMission = std::make_unique<CBaseMission>();
    g_pCurrentMission = m_pMission.get();
}

} // namespace kv2test
