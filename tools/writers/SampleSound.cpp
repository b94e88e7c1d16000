// Every sound of the sound table, two disc-audio tracks and the two start-up videos.
#include "Platform/FileSystem.h"
#include "Sound/Sample.h"
#include "Sound/SoundManager.h"
#include "writers/AviWriter.h"
#include "writers/Sample.h"
#include "writers/SampleParts.h"
#include "writers/WaveWriter.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace kv2w {

namespace {
bool Fail(std::string* error, const std::string& what) {
    if (error)
        *error = "cannot write " + what;
    return false;
}

// A short movie: a square moving across four coloured quarters, with a tone.
AviMovie StartupMovie(uint32_t tint, double frequency) {
    AviMovie m;
    m.width = 160;
    m.height = 80;
    m.framesPerSecond = 10;
    for (int f = 0; f < 30; ++f) {
        std::vector<uint32_t> px =
            QuarterPicture(m.width, m.height, tint, 0xFF202020u, 0xFF404040u, tint ^ 0x00FFFFFFu);
        for (int y = 30; y < 50; ++y)
            for (int x = f * 4; x < f * 4 + 20 && x < m.width; ++x)
                px[static_cast<size_t>(y * m.width + x)] = 0xFFFFFFFFu;
        m.frames.push_back(std::move(px));
    }
    m.sound = ToneSamples(frequency, 3000, 22050, 0.3);
    return m;
}
} // namespace

bool WriteSounds(std::string* error) {
    std::set<std::string> written;
    int index = 0;
    // Every row of the sound table, in each of the three voice sets where the row has
    // them, so no sound that the game plays is missing.
    for (const SSoundTableRow& row : g_aSoundTable) {
        ++index;
        const bool voiced = std::string(row.pattern).find("%i") != std::string::npos;
        for (int variant = 0; variant < (voiced ? 3 : 1); ++variant) {
            std::string file = FormatPattern(row.pattern, variant);
            if (!written.insert(file).second)
                continue;
            // Each sound its own pitch, a tenth of a second long.
            if (!WriteGameFile(file, ToneWaveBytes(300.0 + 25.0 * index + 40.0 * variant, 100, 0.4)))
                return Fail(error, file);
        }
    }
    for (int track = 1; track <= 2; ++track) {
        char file[64];
        std::snprintf(file, sizeof file, "CD/Track%02d.wav", track);
        if (!WriteGameFile(file, ToneWaveBytes(track == 1 ? 220.0 : 330.0, 4000, 0.2)))
            return Fail(error, file);
    }
    if (!Platform::MakeDirectories("Videos"))
        return Fail(error, "Videos");
    const struct {
        const char* name;
        uint32_t tint;
        double frequency;
    } videos[] = {{"Videos/brakna.avi", 0xFFC03020u, 440.0}, {"Videos/intro.avi", 0xFF2050C0u, 660.0}};
    for (const auto& v : videos) {
        std::string why;
        if (!WriteAviFile(Platform::ResolvePathForWrite(v.name), StartupMovie(v.tint, v.frequency), &why))
            return Fail(error, std::string(v.name) + ": " + why);
    }
    return true;
}

} // namespace kv2w
