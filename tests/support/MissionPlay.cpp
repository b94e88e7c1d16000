/*
 * Plays missions from a test: it prepares types, level and skills, places units, lets time pass
 * and reads the outcome from the harness's log. SetUpMission comes before the rest, because the
 * other methods use the world and the type holder unchecked. Time passes through Run, which moves
 * the game clock after each harness tick; PutOutFires works inside it. Separately, a voice counter
 * installs its own sound manager and counts the samples it finds there.
 */
#include "support/MissionPlay.h"

#include "Base/Config.h"
#include "Mission/MissionServices.h"
#include "Platform/Audio.h"
#include "Platform/Random.h"
#include "Shell/Shell.h"
#include "Skill/SkillRegistry.h"
#include "Sound/Sample.h"
#include "Sound/SoundManager.h"
#include "Sound/WaveCache.h"
#include "Units/Car/Car.h"
#include "Units/Fire.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"
#include "support/AudioSupport.h"
#include "writers/SampleBase.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include <algorithm>

namespace kv2test {

VoiceCounter::~VoiceCounter() {
    // A manager that someone else installed in the meantime is left alone. The own manager is
    // freed before the audio device closes, and m_bAudio limits the closing to a device opened
    // here.
    if (g_pSoundManager == m_pSound.get())
        g_pSoundManager = nullptr;
    m_pSound.reset();
    if (m_bAudio)
        Platform::AudioClose();
}

// Stops at the first step that fails. The destructor then undoes what was reached, and the global
// is set only once Init has succeeded.
bool VoiceCounter::Open(std::initializer_list<const char*> files) {
    for (const char* file : files)
        if (!kv2w::WriteGameFile(file, kv2w::ToneWaveBytes(440.0, 50)))
            return false;
    if (!Platform::AudioOpenLoopback(kLoopbackRate))
        return false;
    m_bAudio = true;
    m_pSound = std::make_unique<CSoundManager>();
    if (!m_pSound->Init(16, 1, 22050))
        return false;
    g_pSoundManager = m_pSound.get();
    return true;
}

// Walks the manager's sample list and matches the end of the wave's name, so leading folders do
// not matter. A sample also found in m_apCache is the template: three matches with one of them
// cached give 2. Without a manager the answer is 0.
int VoiceCounter::Played(const char* file) const {
    int n = 0;
    for (const CSample* s = m_pSound ? m_pSound->m_pFirstSample : nullptr; s; s = s->m_pNext)
        if (s->m_pWave && s->m_pWave->name.ends_with(file) &&
            std::find(std::begin(m_pSound->m_apCache), std::end(m_pSound->m_apCache), s) ==
                std::end(m_pSound->m_apCache))
            ++n;
    return n;
}

void MissionPlayTest::SetUpMission(bool (*writeTypes)(std::string_view), const char* levelName,
                                   const kv2w::LevelFile& level, bool baseTypes, uint32_t seed) {
    // The skip and the asserts leave only this function, so a test body that calls it continues
    // unless it checks the result.
    if (!harness.Ready())
        KV2_SKIP_WITHOUT_DEVICE("graphics device");
    ASSERT_TRUE(writeTypes(harness.Game()));
    if (baseTypes)
        ASSERT_TRUE(kv2w::WriteBaseTypes(harness.Game()));
    ASSERT_TRUE(harness.WriteLevel(levelName, level));
    ASSERT_TRUE(CreateSkills());
    g_Config.Difficulty = 1;
    // Seeded last, so numbers drawn during the set-up do not shift the sequence the mission sees.
    Platform::SRand(seed);
}

void MissionPlayTest::TearDown() {
    EndCurrentMission();
    DestroySkills();
}

int MissionPlayTest::Run(int ticks, const std::function<bool()>& done) {
    return harness.RunUntil(
        [&] {
            // The clock moves after the tick, so the first tick still sees the old time; three
            // completed ticks add 150. A tick that ends the mission adds nothing.
            g_dwGameTime += 50;
            return done();
        },
        ticks);
}

// Answers null when the type does not load or the world gives no slot.
CPerson* MissionPlayTest::MakePerson(const char* type, float x, float y, int32_t role, int8_t direction) {
    CPersonType* t = g_pTypeHolder->LoadPersonType(type, kOnDemand);
    CBaseObject** slot = t ? harness.World().CreatePerson(t, role, x, y, direction) : nullptr;
    return slot ? AsPerson(*slot) : nullptr;
}

CCar* MissionPlayTest::MakeCar(const char* type, float x, float y, int8_t direction) {
    CCarType* t = g_pTypeHolder->LoadCarType(type, kOnDemand);
    CBaseObject** slot = t ? harness.World().CreateCar(t, 2, x, y, direction) : nullptr;
    return slot ? AsCar(*slot) : nullptr;
}

std::string MissionPlayTest::Message() const { return g_pHelpSys->m_pMessage.value_or(""); }

bool MissionPlayTest::Ended(bool won) const {
    // Exactly one entry counts, so an end reported twice fails as well.
    return std::count(harness.calls.begin(), harness.calls.end(), won ? "endMission 1" : "endMission 0") == 1;
}

void MissionPlayTest::TakeAwayInjured() {
    auto& persons = harness.World().Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i)
        if (CPerson* p = AsPerson(persons.At(i)); p && p->IsInjured()) {
            p->m_iScreenId = kGameScreenId; // counted as the game screen's own persons are
            harness.World().DeletePerson(persons.Slot(i), false);
        }
}

int MissionPlayTest::PutOutFires(int limit) {
    return Run(limit, [&] {
        bool burning = false;
        auto& objects = harness.World().Objects();
        for (int32_t i = 0; i < objects.GetHighWater(); ++i)
            if (CBaseObject* o = objects.At(i); o && o->m_iFireState != 0) {
                // The state is read before the cooling, so a tick that douses the last fire still
                // counts as burning. If that happens in tick 5, the run ends in tick 6 at the
                // earliest.
                ReceiveHeat(*o, o->m_fPosX, o->m_fPosY, -1000000);
                burning = true;
            }
        return !burning && harness.Mission() && harness.Mission()->BurningObjects <= 0;
    });
}

} // namespace kv2test
