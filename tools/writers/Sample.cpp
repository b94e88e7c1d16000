/*
 * Generates the sample game by running a fixed table of part writers inside the target directory,
 * and separately writes a configuration pointing at it. Both functions change process-wide state
 * for their duration, the current directory in one and the registry override file in the other,
 * and put the earlier value back afterwards. Neither should therefore run beside code that relies
 * on that state.
 */
#include "writers/Sample.h"

#include "writers/SampleBase.h"
#include "writers/SampleLevel.h"
#include "writers/SampleMission01.h"
#include "writers/SampleMission02.h"
#include "writers/SampleMission03.h"
#include "writers/SampleMission04.h"
#include "writers/SampleMission05.h"
#include "writers/SampleMission07.h"
#include "writers/SampleMission08.h"
#include "writers/SampleMission09.h"
#include "writers/SampleMission10.h"
#include "writers/SampleMission11.h"
#include "writers/SampleMission12.h"
#include "writers/SampleMission13.h"
#include "writers/SampleMission14.h"
#include "writers/SampleMission15.h"
#include "writers/SampleMission16.h"
#include "writers/SampleMission17.h"
#include "writers/SampleMission18.h"
#include "writers/SampleMission19.h"
#include "writers/SampleMission20.h"
#include "writers/SampleMission21.h"
#include "writers/SampleMission22.h"
#include "writers/SampleMission23.h"
#include "writers/SampleMission24.h"
#include "writers/SampleMission25.h"
#include "writers/SampleMissionBonus.h"
#include "writers/SampleMissionTuto.h"
#include "writers/SampleParts.h"
#include "writers/SampleTypes.h"

#include "Base/Config.h"
#include "Platform/FileSystem.h"
#include "Platform/Registry.h"
#include "Platform/Stream.h"

#include <filesystem>

namespace kv2w {

namespace {
// Each part of the sample, in the order it is written.
using Part = bool (*)(std::string* error);
// The order is part of the result, not just a list: parts run from top to bottom, and the missions
// deliberately do not follow their numbers. Check what a part shares with its neighbours before
// moving it.
const Part kParts[] = {
    WriteShellPictures,
    WriteSounds,
    WriteFonts,
    WriteFirePictures,
    WriteHudPictures,
    WriteMenuPictures,
    [](std::string* error) {
        // This writer takes a directory and reports no reason, so the lambda adapts it to the Part
        // signature. It must capture nothing, or it would not convert to a plain function pointer.
        if (kv2w::WriteSampleTypes(Platform::GetCurrentDirGame()))
            return true;
        if (error)
            *error = "cannot write the sample types";
        return false;
    },
    WriteSampleLevel,
    WriteSampleBase,
    WriteMenuPanelPictures,
    WriteMissionControlPictures,
    WriteViewPictures,
    WriteMissionTexts,
    WriteOverviewPictures,
    WriteBaseDialogs,
    WriteMission01Sample,
    WriteMission02Sample,
    WriteMission04Sample,
    WriteMission14Sample,
    WriteMission11Sample,
    WriteMission05Sample,
    WriteMission08Sample,
    WriteMission22Sample,
    WriteMission15Sample,
    WriteMission24Sample,
    // Before mission 18, whose vehicle "F307" the sample keeps.
    WriteMission17Sample,
    WriteMission10Sample,
    WriteMissionBonusSample,
    WriteMission25Sample,
    WriteMission18Sample,
    WriteMissionTutoSample,
    WriteMission21Sample,
    WriteMission13Sample,
    WriteMission16Sample,
    WriteMission23Sample,
    WriteMission12Sample,
    WriteMission07Sample,
    WriteMission20Sample,
    WriteMission19Sample,
    WriteMission03Sample,
    WriteMission09Sample,
};
} // namespace

bool WriteSampleGameDir(const std::string& nativeRoot, std::string* error) {
    std::error_code ec;
    // Done before the directory change, so that a relative root is created and entered from the
    // same starting point.
    std::filesystem::create_directories(nativeRoot, ec);
    std::string previous = Platform::GetCurrentDir();
    if (!Platform::SetCurrentDir(nativeRoot)) {
        if (error)
            *error = "cannot enter " + nativeRoot;
        return false;
    }
    bool ok = true;
    // The first failing part stops the run and leaves its reason in error. Files already written
    // stay, and the loop breaks instead of returning so that the directory is still restored.
    for (Part part : kParts) {
        if (!part(error)) {
            ok = false;
            break;
        }
    }
    Platform::SetCurrentDir(previous);
    return ok;
}

bool WriteSampleConfig(const std::string& nativeRoot, const std::string& nativeConfigFile) {
    std::string previous = Platform::RegistryKey::OverrideFile();
    Platform::RegistryKey::SetOverrideFile(nativeConfigFile);
    CConfig c;
    // Made absolute so the stored paths do not depend on the directory the game is started from. A
    // root of "/a/b" gives the CD path "/a/b/CD/". Both copies are cut off at the size of their
    // fields.
    std::string root = std::filesystem::absolute(nativeRoot).lexically_normal().string();
    std::snprintf(c.GamePath, sizeof c.GamePath, "%s", root.c_str());
    std::snprintf(c.CDPath, sizeof c.CDPath, "%s/CD/", root.c_str());
    c.FullScreen = false;
    // An old file has to go first, as the existence test at the end is the only sign of success: a
    // leftover would pass for a new one.
    std::remove(nativeConfigFile.c_str());
    SaveConfig(c);
    Platform::RegistryKey::SetOverrideFile(previous);
    return std::filesystem::exists(nativeConfigFile);
}

} // namespace kv2w
