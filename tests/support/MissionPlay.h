#pragma once
// The fixture of the mission playthroughs: the harness, ticks with the game clock running,
// units made where the test wants them, the mission's end and its message line, and the
// injured taken away as the ambulances do.
#include "Mission/BaseMission.h"
#include "Units/Person/Person.h"
#include "support/MissionHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

class CCar;
class CSoundManager;

namespace kv2test {

// The voices a mission plays, heard on the loopback device through a sound manager of its
// own: Open writes each file as a short tone into the current game directory first.
class VoiceCounter {
public:
    ~VoiceCounter();
    bool Open(std::initializer_list<const char*> files);
    // The plays of a file: its samples but the sound table's template.
    int Played(const char* file) const;

private:
    std::unique_ptr<CSoundManager> m_pSound;
    bool m_bAudio = false;
};

class MissionPlayTest : public ::testing::Test {
protected:
    // The harness's game directory with the mission's types (and the base's unless
    // baseTypes is false) and its level under its name; the skills made, difficulty 1
    // and rand seeded (7 unless told). Skips the test without a graphics device.
    void SetUpMission(bool (*writeTypes)(std::string_view gameDir), const char* levelName, const kv2w::LevelFile& level,
                      bool baseTypes = true, uint32_t seed = 7);
    // The mission ends and the skills go.
    void TearDown() override;

    // Ticks with the game clock running, so animations step as in the program; answers
    // the ticks run (the limit when the condition never held).
    int Run(
        int ticks, const std::function<bool()>& done = [] { return false; });
    CPerson* MakePerson(const char* type, float x, float y, int32_t role = kRolePlayer, int8_t direction = 0);
    CCar* MakeCar(const char* type, float x, float y, int8_t direction);
    std::string Message() const;
    // The mission ended once with that result.
    bool Ended(bool won) const;
    // Every person lying injured (or dead) leaves the world.
    void TakeAwayInjured();
    // Water on every burning object of the world, as the hoses give it, tick by tick until
    // nothing burns and the mission counts no burning object; answers the ticks run.
    int PutOutFires(int limit);

    MissionHarness harness;
};

} // namespace kv2test
