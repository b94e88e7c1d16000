/*
 * Paints the HUD's pictures from flat rectangles and writes them as TGA files, together with the
 * ECG animation and its text configuration. Each picture starts as a buffer of one colour, may get
 * further rectangles or a rim, and is then encoded and saved. WriteHudPictures ends by handing a
 * fixed list of phases to WriteEcgFiles, which can also be called alone with another list. Both
 * stop at the first failed write, report it through the error string and leave the earlier files
 * in place.
 */
#include "writers/SampleHud.h"

#include "writers/Pictures.h"
#include "writers/Sample.h"
#include "writers/SampleParts.h"

#include <cstdio>

namespace kv2w {

namespace {

// Pixels are 0xAARRGGBB, row by row, so (x, y) is px[y * w + x]. The buffer has its w * h entries
// from construction on.
struct Picture {
    int w, h;
    std::vector<uint32_t> px;
    Picture(HudSize size, uint32_t fill) : w(size.w), h(size.h), px(static_cast<size_t>(size.w) * size.h, fill) {}
    // x1 and y1 are exclusive, and parts outside the picture are skipped, so a rectangle may stick
    // out. Pixels are replaced, not blended: filling with 0 cuts a clear hole.
    void Fill(int x0, int y0, int x1, int y1, uint32_t c) {
        for (int y = y0; y < y1 && y < h; ++y)
            for (int x = x0; x < x1 && x < w; ++x)
                if (x >= 0 && y >= 0)
                    px[static_cast<size_t>(y) * w + x] = c;
    }
    // A lighter rim, so the pieces of the HUD are told apart on the screen.
    Picture& Rim(uint32_t c) {
        Fill(0, 0, w, 2, c);
        Fill(0, h - 2, w, h, c);
        Fill(0, 0, 2, h, c);
        Fill(w - 2, 0, w, h, c);
        return *this;
    }
    bool Save(const char* path) const { return WriteGameFile(path, TgaBytes(w, h, px.data())); }
};

// The result is false in every case, so a writer can report and leave in one return statement. A
// null error only drops the message.
bool Fail(std::string* error, const std::string& what) {
    if (error)
        *error = "cannot write " + what;
    return false;
}

struct Named {
    const char* path;
    HudSize size;
    uint32_t fill;
};

} // namespace

// Phase goes into red and frame into green, so pictures can be told apart by colour: phase 2,
// frame 3 gives 0xFF603000. The masks keep each value within its byte, so green repeats after 16
// frames.
uint32_t EcgFrameColor(int phase, int frame) {
    return 0xFF000000u | static_cast<uint32_t>(phase * 0x30 & 0xF0) << 16 |
           static_cast<uint32_t>(frame * 0x10 & 0xF0) << 8;
}

// The first line is the number of phases, then comes one line of frame count and pulse for each:
// {{8, 1}, {6, 0}} gives "2", "8 1" and "6 0".
std::string EcgConfigText(const std::vector<EcgPhase>& phases) {
    std::string text = std::to_string(phases.size()) + "\n";
    for (const EcgPhase& p : phases)
        text += std::to_string(p.frames) + " " + std::to_string(p.pulse) + "\n";
    return text;
}

bool WriteEcgFiles(const std::vector<EcgPhase>& phases, std::string* error) {
    if (!WriteGameFile("data/ecg/ecg.cfg", EcgConfigText(phases)))
        return Fail(error, "data/ecg/ecg.cfg");
    // The index p starts at 0, but colours and file names count phases from 1; frames count from 0
    // in both.
    for (size_t p = 0; p < phases.size(); ++p) {
        for (int f = 0; f < phases[p].frames; ++f) {
            Picture frame(kHudEcgFrame, 0xFF000000u);
            const uint32_t trace = EcgFrameColor(static_cast<int>(p + 1), f);
            // The trace: a line across, with a peak that moves along for a beating phase.
            frame.Fill(0, 29, kHudEcgFrame.w, 31, trace);
            // The peak is 3 wide and moves 6 pixels per frame, starting again at the left once it
            // passes the width. A phase with pulse 0 keeps the flat line.
            if (phases[p].pulse >= 1)
                frame.Fill(f * 6 % kHudEcgFrame.w, 8, f * 6 % kHudEcgFrame.w + 3, 30, trace);
            char path[64];
            // Phase 3, frame 9 becomes "data/ecg/ph3_09.tga".
            std::snprintf(path, sizeof path, "data/ecg/ph%01d_%02d.tga", static_cast<int>(p + 1), f);
            if (!frame.Save(path))
                return Fail(error, path);
        }
    }
    // The overlay is a grid over a clear picture.
    Picture overlay(kHudEcgFrame, 0x00000000u);
    for (int x = 0; x < kHudEcgFrame.w; x += 20)
        overlay.Fill(x, 0, x + 1, kHudEcgFrame.h, 0xFF204020u);
    if (!overlay.Save("data/ecg/overlay0.tga"))
        return Fail(error, "data/ecg/overlay0.tga");
    return true;
}

bool WriteHudPictures(std::string* error) {
    const Named plain[] = {
        {"data/clock0.tga", kHudClock, 0xFF303848u},
        {"data/infodisplay.tga", kHudInfoDisplay, 0xFF283040u},
        {"data/status_helpline.tga", kHudHelpLine, 0xFF202838u},
        {"data/map1.tga", kHudMapTab, 0xFF405060u},
        {"data/map1_mask.tga", kHudMapTab, 0xFFFFFFFFu},
        {"data/maptoggle_p0.tga", {9, 20}, 0xFFFFFFFFu},
        {"data/maptoggle_p1.tga", {9, 20}, 0xFF606060u},
        {"data/maptoggle_c0.tga", {20, 17}, 0xFF00C000u},
        {"data/maptoggle_c1.tga", {20, 17}, 0xFF606060u},
        {"data/flag_grey.tga", {18, 23}, 0xFF808080u},
        {"data/flag_red.tga", {18, 23}, 0xFFFF0000u},
        {"data/flag_green.tga", {18, 23}, 0xFF00FF00u},
        {"data/flag_yellow.tga", {18, 23}, 0xFFFFFF00u},
        {"data/flag_purple.tga", {18, 23}, 0xFF8000FFu},
        {"data/flag_turquoise.tga", {18, 23}, 0xFF00FFFFu},
        {"data/mapdot.tga", kHudMapDot, 0xFFFFFFFFu},
        {"data/mapbigdot.tga", kHudMapBigDot, 0xFFFFFFFFu},
        {"level/sample_map.tga", kHudLevelMap, 0xFF306030u},
        {"data/objstatus0.tga", kHudPanel, 0xFF303848u},
        {"data/objstatus_right_0.tga", kHudExtension, 0xFF283848u},
        {"data/objstatus_right_1.tga", kHudExtension, 0xFF383828u},
        {"data/unknowncar.tga", kHudPortrait, 0xFF505050u},
        {"data/unknowncar_mirrored.tga", kHudPortrait, 0xFF505050u},
        {"data/unknownperson.tga", kHudPortrait, 0xFF605050u},
        {"data/unknownperson_mirrored.tga", kHudPortrait, 0xFF605050u},
        {"data/tr_rtw_0.tga", {24, 24}, 0xFF802020u},
        {"data/tr_rtw_1.tga", {24, 24}, 0xFFFFFFFFu},
        {"data/tr_heli_0.tga", {24, 24}, 0xFF802020u},
        {"data/tr_heli_1.tga", {24, 24}, 0xFFFFFFFFu},
    };
    for (const Named& n : plain) {
        Picture p(n.size, n.fill);
        // Dots and flags are too small for a rim.
        if (n.size.w > 24 && !p.Rim(0xFFA0A0A0u).Save(n.path))
            return Fail(error, n.path);
        // The two width tests exclude each other, so a picture is saved once. A width of exactly
        // 24 still counts as small.
        if (n.size.w <= 24 && !p.Save(n.path))
            return Fail(error, n.path);
    }
    // The status bar shows where its mission-control button is.
    Picture bar(kHudStatusBar, 0xFF303848u);
    bar.Rim(0xFFA0A0A0u).Fill(78, 53, 123, 78, 0xFF5878A0u);
    if (!bar.Save("data/status0.tga"))
        return Fail(error, "data/status0.tga");
    const char* pictograms[] = {"data/mp_axe.tga",          "data/mp_jawsoflife.tga",   "data/mp_chainsaw.tga",
                                "data/mp_extinguisher.tga", "data/mp_flashgrenade.tga", "data/mp_hose.tga",
                                "data/mp_rope.tga",         "data/mp_banana.tga",       "data/mp_gun.tga",
                                "data/mp_roadblock.tga"};
    // The bound must match the number of names above. The mark's red is 40 + i * 20, from 40 to
    // 220 here; from i = 11 on it would no longer fit its byte.
    for (int i = 0; i < 10; ++i) {
        // A small mark in the portrait's top right corner; the rest is clear.
        Picture p(kHudPortrait, 0x00000000u);
        p.Fill(50, 4, 70, 24, 0xFF000000u | static_cast<uint32_t>(40 + i * 20) << 16 | 0xC000u);
        if (!p.Save(pictograms[i]))
            return Fail(error, pictograms[i]);
    }
    Picture frame(kHudMapFrame, 0xFF384858u);
    frame.Rim(0xFFA0A0A0u);
    Picture mask(kHudMapFrame, 0xFFFFFFFFu);
    mask.Fill(0, kHudMapFrame.h - 20, 20, kHudMapFrame.h, 0x00000000u);
    // Frame and mask get the same 20 x 20 hole at the bottom left. Cutting it after the rim
    // removes the rim there too.
    frame.Fill(0, kHudMapFrame.h - 20, 20, kHudMapFrame.h, 0x00000000u);
    if (!frame.Save("data/map0.tga") || !mask.Save("data/map0_mask.tga"))
        return Fail(error, "data/map0");
    // Five phases with 40 frames together; the last has pulse 0 and so no peak.
    return WriteEcgFiles({{8, 1}, {8, 1}, {10, 1}, {8, 1}, {6, 0}}, error);
}

} // namespace kv2w
