// Stage 26's background: the land blocks the clip task picks, the bobbing
// pistons and the machinery's hum, the pillars and pistons drawn by block, the
// animated water of the basins and the per-screen choice of the underwater fog.
#include "src/stg26_Nestrun/Stage26Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include <cmath>

NestrunPistonState NestrunPistons = {};

namespace {

constexpr float PistonTop = 30.0f;
constexpr std::int32_t PistonRates[4] = {256, 384, 128, 192};
// Multiplied by a speed factor of 0.8 to 1.2, so piston 1, at 1.1, moves between 0.88 and 1.32 in
// an update.
constexpr float PistonFactors[4] = {1.0f, 1.1f, 0.9f, 0.8f};

// The machinery's hum at one of its two rooms: from player 1's height.
void MachineryHum(Task* task, float y, float base) {
    SeRequestTimed(9, task, 1, 0, 10);
    // The volume falls with height above the room's base: -15 at the base, -100 at 75 above it,
    // which is where both of the caller's height ranges end.
    SeSetVolume(task, -1, static_cast<int>(-15.0f - (y - base) * 1.1333333f));
}

// The screen filter of the background's displays.
bool ScreenShown(int screen) {
    // 1 hides screen 0, 2 hides screen 1 and 3 hides both; other values show both.
    if (DisplayHide == 3) return false;
    if (DisplayHide == 1 && screen == 0) return false;
    if (DisplayHide == 2 && screen == 1) return false;
    return true;
}

void DrawAt(KwModel* model, float x, float y, float z, Angle turn, std::uint32_t tint, bool tinted) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), x, y, z);
    if (turn) kwRotateMatrixY(kwGetCurrentMatrix(), turn);
    if (tinted) CnkModelDrawTint(tint, model);
    else kwDrawChunkModel(model);
    kwPopMatrixStack();
}

} // namespace

// Any value but 1 counts as screen 0, so the result can index the two-screen tables.
int NestrunScreen() { return CameraCurrentScreen == 1 ? 1 : 0; }

float NestrunRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

std::uint32_t NestrunZoneOf(float x, float, float z) {
    // The order matters, since each test relies on the earlier ones having failed. The point (300,
    // 900) fails both z tests, lies short of x 600, passes x 260 and, with z at least 800, gives
    // 0x10000000.
    if (z >= 1500.0f) return x < 30.0f ? 0x400000u : 0x800000u;
    if (z >= 1120.0f) {
        if (x < -200.0f) return 0x1000000u;
        if (x >= 200.0f) return 0x2000000u;
        return 0x200000u;
    }
    if (x < -600.0f) return 0x2u;
    if (x >= 600.0f) return 0x4u;
    if (x < -260.0f) return z >= 800.0f ? 0x4000000u : 0x8000000u;
    if (x >= 260.0f) return z >= 800.0f ? 0x10000000u : 0x20000000u;
    if (z >= 325.0f) return 0x40000000u;
    return 0x8u;
}

float NestrunWaterLevelAt(float x, float z) {
    // The basins meet at z 230. That edge belongs to the wide one, so (0, 230) gives 10 and
    // anything just past it gives 60; the half-open ranges keep the two from overlapping.
    if (x > -60.0f && x <= 60.0f && z > 230.0f && z <= 390.0f) return 60.0f;
    if (x > -145.0f && x <= 145.0f && z > 20.0f && z <= 230.0f) return 10.0f;
    return NestrunNoWater;
}

float NestrunWaterLevel() {
    const CameraView* view = CameraViews[NestrunScreen()];
    return view ? NestrunWaterLevelAt(view->pos.x, view->pos.z) : NestrunNoWater;
}

bool NestrunCameraAboveWater(float level) {
    const CameraView* view = CameraViews[NestrunScreen()];
    // A screen without a camera counts as above water, which leaves the fog suspended. Over dry
    // ground the level of -20000 puts ordinary camera heights above it too.
    if (!view) return true;
    return view->pos.y >= level && CameraNearPlaneBelowLevel(level) == 0;
}

void NestrunFogSwitch(Task*) {
    const float h = NestrunWaterLevel();
    KwFogSettings& fog = kwFogSettings();
    const bool above = NestrunCameraAboveWater(h);
    if (above) {
        kwSuspendFog();
    } else {
        fog.lock = 0;
        FogSet(&NestrunFog);
    }
    // One mode serves both screens, so it holds the answer for the screen switched last.
    if (NestrunDebrisTask && NestrunDebrisTask->work) NestrunDebrisTask->work->mode = above ? 1 : 0;
}

float NestrunPistonSpeed(int k, std::uint32_t frame) {
    // The product may wrap at 32 bits without a jump, because only its low 16 bits are used. At
    // rate 256 the cycle repeats after 256 frames.
    const auto angle = static_cast<Angle>((static_cast<std::uint32_t>(PistonRates[k & 3]) * frame) & 0xFFFFu);
    return 1.0f + 0.2f * kwGetCosine(angle);
}

void NestrunPistonStep(float* height, std::int32_t* falling, float step) {
    if (!*falling) {
        *height += step;
        // Overshoot is dropped: from 29.5 a step of 1.2 stops at 30, and the next call starts down
        // from there.
        if (*height >= PistonTop) {
            *height = PistonTop;
            *falling = 1;
        }
    } else {
        *height -= step;
        if (*height <= 0.0f) {
            *height = 0.0f;
            *falling = 0;
        }
    }
}

void NestrunBgExec(Task* task) {
    // The pistons move before the player check, so they keep going when player 1 has no task.
    // Stepping here rather than in the display keeps their speed independent of how many screens
    // are drawn.
    for (int k = 0; k < 4; ++k)
        NestrunPistonStep(&NestrunPistons.height[k], &NestrunPistons.falling[k],
                          NestrunPistonSpeed(k, ClockFrameCount) * PistonFactors[k]);
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    const float x = p->position.x, y = p->position.y, z = p->position.z;
    // Each room is a mirrored pair of areas left and right of x 0. The z ranges of the two rooms
    // don't meet, so at most one hum is requested per update.
    if (y >= -30.1f && y < 44.9f && z > 930.0f && z < 1220.0f &&
        ((x > -590.0f && x < -300.0f) || (x > 300.0f && x < 590.0f)))
        MachineryHum(task, y, -30.1f);
    if (y >= 19.9f && y < 94.9f && z > 180.0f && z < 340.0f &&
        ((x > -340.0f && x < -180.0f) || (x > 180.0f && x < 340.0f)))
        MachineryHum(task, y, 19.9f);
}

void NestrunBgDisplay(Task*) {
    const int screen = NestrunScreen();
    if (!ScreenShown(screen)) return;
    const std::uint32_t w = LandBlockMask[screen];
    NestrunModelSet& m = NestrunModels();
    const std::uint32_t f = ClockFrameCount % 60u;
    // Rises from 0 to 1 over frames 0 to 4, then fades evenly to 0 at frame 59. Frame 32 gives
    // 27/54 = 0.5, hence alpha 127 in the tint.
    const float pulse = f < 5 ? static_cast<float>(f) * 0.25f : static_cast<float>(59 - f) / 54.0f;
    const std::uint32_t tint = static_cast<std::uint32_t>(static_cast<std::int32_t>(255.0f * pulse)) << 24 | 0xFFFFFFu;
    kwSetTextureList(NestrunObjectTexList());
    // Each mask joins the blocks a model is drawn for: here the three with z from 1120 to 1500,
    // then the left-hand and the right-hand ones.
    if (w & 0x3200000u) DrawAt(&m.pillar[0].model, 0.0f, 120.0f, 1295.0f, 0x8000, tint, true);
    if (w & 0x5000002u) DrawAt(&m.pillar[1].model, -470.0f, -30.0f, 1100.0f, 0x4000, tint, true);
    if (w & 0x12000004u) DrawAt(&m.pillar[1].model, 470.0f, -30.0f, 1100.0f, 0x8000, tint, true);
    // The piston models already hold their own x, from 660 to 780, so only the height is passed.
    if (w & 0x4u)
        for (int k = 0; k < 4; ++k) DrawAt(&m.piston[k].model, 0.0f, NestrunPistons.height[k], 0.0f, 0, 0, false);
}

void NestrunWaterDisplay(Task*) {
    const int screen = NestrunScreen();
    if (!ScreenShown(screen)) return;
    const float h = NestrunWaterLevel();
    // These two blocks are the middle ones that contain the basins.
    if (!NestrunCameraAboveWater(h) || !(LandBlockMask[screen] & 0x40000008u)) return;
    NestrunModelSet& m = NestrunModels();
    std::uint16_t& word = m.water.polygons[m.water.textureWord];
    // The low 14 bits select one of fourteen frames, while the top two bits of the word must
    // survive. The model itself is patched, so this has to precede the draw.
    word = static_cast<std::uint16_t>((word & 0xC000u) | (ClockFrameCount % 14u));
    kwSetTextureList(NestrunWaterTexList());
    // At z 250 the sheets cover z 20 to 230 and 230 to 390, matching the ranges in
    // NestrunWaterLevelAt; moving one means moving the other.
    DrawAt(&m.water.model, 0.0f, 0.0f, 250.0f, 0, 0, false);
}
