// A car on a test world at night, drawn and read back: its blue lights flash and its
// crew gets out beside it.
#include "Base/BankSprite.h"
#include "Base/DayTime.h"
#include "Units/Car/CarFixture.h"
#include "support/GraphicsSupport.h"

namespace {

using kv2test::CarTest;

int Midnight() { return 0; }

constexpr float kCameraX = 600.0f, kCameraY = 700.0f;

// Persons draw themselves with their own work; the scene draws the ones on the
// ground as the world view will.
void DrawPerson(const CPerson& p) {
    const CMovedObjectType* type = p.GetMovedType();
    const CAnimation* pose = p.m_pActAnim ? p.m_pActAnim : type ? type->m_pStand : nullptr;
    if (p.m_iLayer != 0 || !HasGraphic(pose, p.m_cActDir))
        return;
    (*pose)[static_cast<size_t>(p.m_cActDir)]->Draw(0, TruncToInt(p.m_fDrawX - kCameraX),
                                                    TruncToInt(p.m_fDrawY - kCameraY), 0.55f, 1.0f, 0);
}

int CountPixels(int x0, int y0, int x1, int y1, bool (*match)(uint32_t)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(kv2test::PixelAt(x, y));
    return n;
}

bool Blue(uint32_t rgb) { return (rgb & 0xFF) >= 0xC0 && ((rgb >> 16) & 0xFF) < 0x80; }
bool Uniform(uint32_t rgb) { return rgb == 0x223388u; } // the firefighter's clothes

TEST_F(CarTest, ACarAtNightFlashesItsLightsAndLetsItsCrewOut) {
    if (IsSkipped())
        return;
    SetDayClockSource(Midnight);
    CBaseMission& m = StartMission();
    CCar* car = Make(Type("F101"), 2, 1000, 1000, 0);
    CPerson* crew = Person(100, 100);
    ASSERT_EQ(car->EnterCar(crew->m_ppHandle), 0);
    ASSERT_NE(CCar::GetHaloType(), nullptr);

    // Screen box of the car: its sprite at the draw origin, moved by the camera.
    const CBankFrame* body = (*car->m_pActAnim)[0]->GetFrame(0);
    const int bx = TruncToInt(car->m_fDrawX - kCameraX) + body->iXOffset;
    const int by = TruncToInt(car->m_fDrawY - kCameraY) + body->iYOffset;
    const int haloX = TruncToInt(car->m_fDrawX - kCameraX) - 8 - 16, haloY = TruncToInt(car->m_fDrawY - kCameraY) - 46;
    auto frame = [&](int tick) {
        m.m_iTicks = tick;
        car->Animate();
        EXPECT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        car->Draw(kCameraX, kCameraY, 1.0f, 0, false);
        DrawPerson(*crew);
    };

    frame(10); // the left light's flash
    ASSERT_TRUE(car->m_pLights[0].bOn);
    const int lit = CountPixels(haloX, haloY, haloX + 32, haloY + 32, Blue);
    EXPECT_GT(lit, 40);
    EXPECT_GT(CountPixels(bx, by, bx + body->iWidth, by + body->iHeight,
                          [](uint32_t rgb) { return ((rgb >> 16) & 0xFF) >= 0xC0 && (rgb & 0xFF) < 0x40; }),
              body->iWidth * body->iHeight / 4);

    frame(11); // dark between two flashes
    EXPECT_FALSE(car->m_pLights[0].bOn);
    EXPECT_LT(CountPixels(haloX, haloY, haloX + 32, haloY + 32, Blue), lit / 4);

    // Seated, the firefighter is not on the ground; out, it stands beside the car.
    EXPECT_EQ(CountPixels(0, 0, 800, 600, Uniform), 0);
    ASSERT_TRUE(car->CrewGetOut(0));
    frame(20);
    const int px = TruncToInt(crew->m_fPosX - kCameraX), py = TruncToInt(crew->m_fPosY - kCameraY);
    EXPECT_GT(CountPixels(px - 20, py - 50, px + 20, py + 10, Uniform), 10);
    EXPECT_GT(CountPixels(haloX, haloY, haloX + 32, haloY + 32, Blue), 40);
    SetDayClockSource(nullptr);
}

TEST_F(CarTest, ASelectedCarShowsItsHealthAboveIt) {
    if (IsSkipped())
        return;
    CCar* car = Make(Type("F101"), 2, 1000, 1000, 0);
    car->m_bSelected = 1;
    const int x0 = TruncToInt(car->m_fPosX - kCameraX) - 30, y = TruncToInt(car->m_fDrawY - kCameraY) - 26 + 3;
    auto greenRun = [&] {
        int n = 0;
        for (int x = x0 - 10; x < x0 + 70; ++x)
            n += kv2test::PixelAt(x, y) == 0x00FF00u;
        return n;
    };
    struct Case {
        int32_t energy;
        int32_t candidate;
        int green;
    } cases[] = {{1000000, 0, 60}, {500000, 0, 30}, {500000, 2, 0}, {1000000, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.energy) + " candidate " + std::to_string(c.candidate));
        car->m_iEnergy = c.energy;
        car->m_iSelectCandidate = c.candidate;
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        car->DrawSelectionMarker(kCameraX, kCameraY, 1.0f);
        EXPECT_EQ(greenRun(), c.green);
    }
    // The black half of a half-health bar is drawn at alpha 128 over the background.
    car->m_iEnergy = 500000;
    car->m_iSelectCandidate = 0;
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFFFFFFFFu));
    car->DrawSelectionMarker(kCameraX, kCameraY, 1.0f);
    const uint32_t shaded = kv2test::PixelAt(x0 + 45, y);
    EXPECT_LT(shaded & 0xFF, 0xA0u);
    EXPECT_GT(shaded & 0xFF, 0x20u);
}

} // namespace
