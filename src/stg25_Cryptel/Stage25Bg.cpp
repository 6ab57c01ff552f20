// Stage 25's background: the land block the clip task picks by the camera,
// the chamber's beat and the circling hum, the basins' water sound, the
// chamber, side rooms and galleries drawn by block with the pulse tint, the
// animated water surfaces, the fog switch at the water line, the glowing
// floor tiles and the spark billboard.
#include "src/stg25_Cryptel/Stage25Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/AdditiveModelDraw.h"
#include "src/stg25_Cryptel/TombModels.h"

#include <cmath>

namespace {

// CryptelBgExec measures the players' distance from this point and also places the beat sound
// here.
const KwVector ChamberCentre = {0.0f, 150.0f, 0.0f};

float Distance(const TaskVector& a, const KwVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// DisplayHide 1 blanks screen 0, 2 blanks screen 1 and 3 blanks both; other values leave both
// shown.
bool ScreenShown(int screen) {
    if (DisplayHide == 3) return false;
    if (DisplayHide == 1 && screen == 0) return false;
    if (DisplayHide == 2 && screen == 1) return false;
    return true;
}

// A model at a point, turned about Y, tinted when it carries colours.
void DrawAt(TombCnk id, float x, float y, float z, Angle turn, std::uint32_t tint, bool tinted) {
    // The translation comes before the turn, so the model spins about its own origin and not about
    // the stage's. The push and pop keep this placement from leaking into the next draw.
    KwModel* model = TombCnkModel(id);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), x, y, z);
    if (turn) kwRotateMatrixY(kwGetCurrentMatrix(), turn);
    if (tinted) CnkModelDrawTint(tint, model);
    else kwDrawChunkModel(model);
    kwPopMatrixStack();
}

// The sheet's texture number steps with the clock and repeats after 14 frames: frame 30 gives 30 %
// 14 = 2. The top two bits of the word are kept because they are not part of the number. The
// height passed is 0 because the water levels are built into the models' own coordinates.
void DrawWater(int k, float x, float z) {
    std::uint16_t* word = nullptr;
    KwModel* model = TombWaterModel(k, &word);
    *word = static_cast<std::uint16_t>((*word & 0xC000u) | (ClockFrameCount % 14u));
    kwSetTextureList(CryptelWaterTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), x, 0.0f, z);
    kwDrawChunkModel(model);
    kwPopMatrixStack();
}

// Both the eye and the near plane have to clear the level; otherwise part of the picture would
// already be under water while the eye is still above it. A screen without a camera counts as
// above.
bool CameraAboveWater(float level) {
    const CameraView* view = CameraViews[CryptelScreen()];
    if (!view) return true;
    return view->pos.y >= level && CameraNearPlaneBelowLevel(level) == 0;
}

// The tile phases, rows 0 to 2 and columns 0 to 7.
constexpr int FloorPhase[3][8] = {{0, 1, 2, 3, 3, 2, 1, 0}, {1, 2, 3, 0, 0, 3, 2, 1}, {0, 1, 2, 3, 3, 2, 1, 0}};

// The tile models are picked in reverse, so row 0 uses TombCnkTile2 and row 2 uses TombCnkTile0.
// This relies on the three tile ids being consecutive in the enum.
void DrawTile(int row, int column, float x, float y, float z, Angle turn) {
    KwModel* model = TombCnkModel(static_cast<TombCnk>(TombCnkTile0 + (2 - row)));
    const std::uint32_t tint = FloorGlowTint(FloorGlowBrightness(row, column, ClockFrameCount));
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), x, y, z);
    if (turn) kwRotateMatrixY(kwGetCurrentMatrix(), turn);
    // A model with radius 0 has no extent to test against the view, so it is drawn even while
    // culling is on.
    const bool culling = (kwDrawControlFlags & kKwDrawViewCulling) != 0;
    if (!culling || model->radius == 0.0f || !kwIsChunkModelOutsideView(model)) CnkModelDrawTint(tint, model);
    kwPopMatrixStack();
}

} // namespace

// Values other than 1 fold to 0, so the result can index CameraViews and LandBlockMask directly.
int CryptelScreen() { return CameraCurrentScreen == 1 ? 1 : 0; }

// The result stays below 1 as long as GameRand stays below 32768; the chance tests that truncate a
// scaled result to int count on that.
float CryptelRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// Returns a single block bit, and the first matching test wins, so the order matters. The point
// (350, 0, 650) gives 0x200000 although it would also pass the 0x4 test below. Height counts just
// for the central blocks: (0, 150, 0) gives 0x1000, while the same spot at y = -31 falls through
// to 0x800.
std::uint32_t CryptelBlockOf(float x, float y, float z) {
    if (z >= 1100.0f) return 0x400000u;
    if (x >= 1100.0f) return 0x80000000u;
    if (x >= 290.0f && z < -290.0f) return z < -600.0f ? 0x8u : 0x8000u;
    if (x >= -410.0f && x < 410.0f && z >= 600.0f && z < 870.0f) return 0x200000u;
    if (x >= 290.0f && z >= 290.0f) return z < 600.0f ? 0x4000u : 0x4u;
    if (x < -250.0f && z >= 250.0f) return z < 600.0f ? 0x2000u : 0x2u;
    if (x >= -400.0f && z >= -400.0f && y >= -30.0f) return z < 215.0f ? 0x1000u : 0x20u;
    return z < -600.0f ? 0x10000u : 0x800u;
}

// The masks written here decide what CryptelBgExec, CryptelBgDisplay and ObjectFloorDisplay do. A
// screen without a camera keeps its former mask.
void CryptelBgClip(Task*) {
    const int screens = TwoPlayerMode ? 2 : 1;
    for (int screen = 0; screen < screens; ++screen)
        if (const CameraView* view = CameraViews[screen])
            LandBlockMask[screen] = CryptelBlockOf(view->pos.x, view->pos.y, view->pos.z);
}

// The small rectangles lie inside larger ones and must be tested first: (-770, -770) gives -45,
// while (-900, -770) misses the inner one and gives -95. Lower edges are open and upper edges
// closed, so at x = -690 the -95 basin applies and the -10 pool does not.
float CryptelWaterLevelAt(float x, float z) {
    if (x > -820.0f && x <= -720.0f && z > -820.0f && z <= -720.0f) return -45.0f;
    if (x > -1010.0f && x <= -690.0f && z > -1010.0f && z <= -570.0f) return -95.0f;
    if (x > -690.0f && x <= 320.0f && z > -1010.0f && z <= 320.0f) return -10.0f;
    if (x > 750.0f && x <= 850.0f && z > -850.0f && z <= -750.0f) return 10.0f;
    if (x > 750.0f && x <= 920.0f && z > -920.0f && z <= -750.0f) return -40.0f;
    return CryptelNoWater;
}

float CryptelWaterLevel() {
    const CameraView* view = CameraViews[CryptelScreen()];
    return view ? CryptelWaterLevelAt(view->pos.x, view->pos.z) : CryptelNoWater;
}

// Alpha rises over frames 0 to 4 and then fades until frame 59. Frame 1 gives 63, frames 4 and 5
// give 255, and frame 32 gives 27 / 54 * 255 = 127, so the tint is 0x7FFFFFFF. The colour bytes
// stay white, and the cycle has the same 60 frames as CryptelBeatFrame.
std::uint32_t CryptelPulseTint(std::uint32_t frame) {
    const std::uint32_t n = frame % 60u;
    const float a = n < 5 ? static_cast<float>(n) * 0.25f * 255.0f : static_cast<float>(59 - n) / 54.0f * 255.0f;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(a)) << 24 | 0xFFFFFFu;
}

// The points sit a quarter turn apart on a circle of radius 35.5 * sqrt(2), about 50.2, at height
// 160. At frame 0 both a and b are 35.5, which puts them on the four diagonals. With 64 angle
// units a frame, a full turn takes 1024 frames. The hum and the sparks both use this function, so
// they stay together.
void CryptelCirclingPoints(std::uint32_t frame, KwVector out[4]) {
    // F x 64 in 32 bits: the angle wraps with the counter instead of overflowing.
    const auto angle = static_cast<Angle>((frame * 64u) & 0xFFFFu);
    const float s = kwGetSine(angle), c = kwGetCosine(angle);
    const float a = 35.5f * (s + c), b = 35.5f * (c - s);
    out[0] = {a, 160.0f, b};
    out[1] = {-a, 160.0f, -b};
    out[2] = {-b, 160.0f, a};
    out[3] = {b, 160.0f, -a};
}

bool CryptelBeatFrame(std::uint32_t frame) {
    const std::uint32_t n = frame % 60u;
    return n == 20 || n == 50;
}

// Volume falls as the player climbs: -20 at the basin floor of y = -30.1 and -100 at its top of
// 44.9. CryptelInBasin has to be checked first to keep y within that span.
int CryptelBasinVolume(float y) { return static_cast<int>(-20.0f - (y + 30.1f) * 1.0667f); }

// The first pair of basins mirrors about x = 0 and the second about z = 0.
bool CryptelInBasin(float x, float y, float z) {
    if (!(y >= -30.1f && y < 44.9f)) return false;
    return (x > -590.0f && x < -300.0f && z > 740.0f && z < 1030.0f) ||
           (x > 300.0f && x < 590.0f && z > 740.0f && z < 1030.0f) ||
           (x > 1360.0f && x < 1440.0f && z > 300.0f && z < 680.0f) ||
           (x > 1360.0f && x < 1440.0f && z > -680.0f && z < -300.0f);
}

void CryptelBgExec(Task* task) {
    const int players = TwoPlayerMode ? 2 : 1;
    const std::uint32_t f = ClockFrameCount;
    const char* base = reinterpret_cast<const char*>(task);
    for (int p = 0; p < players; ++p) {
        const TaskWork* w = PlayerTaskWorks[p];
        if (!w) continue;
        const float d = Distance(w->position, ChamberCentre);
        if ((LandBlockMask[p] & 0x1020u) && d < CryptelBeatRadius) {
            if (CryptelBeatFrame(f)) {
                const float at[3] = {ChamberCentre.x, ChamberCentre.y, ChamberCentre.z};
                SeRequestAt(CryptelSeBeat, at, nullptr, 0, 8);
                // This test is nested in the beat radius, so a shake radius larger than
                // CryptelBeatRadius would have no further effect.
                if (d < CryptelShakeRadius) VibRequest(p, 2, 0, 1);
            }
            KwVector points[4];
            CryptelCirclingPoints(f, points);
            for (int k = 0; k < 4; ++k) {
                const float at[3] = {points[k].x, points[k].y, points[k].z};
                // The addresses base + 1 to base + 4 serve as separate keys for the four moving
                // sounds. They also differ from the task pointer itself, which the basin sound
                // uses.
                SeRequestAtTimed(CryptelSeCircle, at, base + 1 + k, 1, 0, 15);
            }
        }
        if (CryptelInBasin(w->position.x, w->position.y, w->position.z)) {
            SeRequestTimed(CryptelSeBasin, task, 1, 0, 10);
            // Set again each frame in the basin so that the volume follows the player's height.
            // With both players in basins, the second one's height stands.
            SeSetVolume(task, -1, CryptelBasinVolume(w->position.y));
        }
    }
}

void CryptelBgDisplay(Task*) {
    const int screen = CryptelScreen();
    if (!ScreenShown(screen)) return;
    const std::uint32_t w = LandBlockMask[screen];
    const std::uint32_t f = ClockFrameCount;
    const std::uint32_t tint = CryptelPulseTint(f);
    kwSetTextureList(CryptelBgTexList());
    if (w & 0x1020u) {
        DrawAt(TombCnkChamber0, 0.0f, 200.0f, 0.0f, 0x2000, tint, true);
        DrawAt(TombCnkChamber1, 0.0f, 80.0f, 0.0f, 0x2000, tint, true);
        DrawAt(TombCnkChamber2, 0.0f, 0.0f, 0.0f, 0x2000, tint, true);
        // The beating heart rises and sinks with its 60-frame motion.
        const float beat = 4.0f * kwGetSine(static_cast<Angle>(((f % 60u) * 65536u / 60u) & 0xFFFFu));
        // The offset is a sine over 60 frames: frame 15 gives angle 16384, a quarter turn, and so
        // a lift of 4; frame 45 gives -4.
        DrawAt(TombCnkChamberAnim, 0.0f, beat, 0.0f, 0, 0, false);
        DrawAt(TombCnkChamberTurn, 0.0f, 0.0f, 0.0f, static_cast<Angle>((f * 64u) & 0xFFFFu), 0, false);
        KwVector points[4];
        CryptelCirclingPoints(f, points);
        for (const KwVector& p : points) SparkDrawAt(&p);
        // SparkDrawAt leaves the object texture list selected, so the background's list has to be
        // selected again for the rooms below.
        kwSetTextureList(CryptelBgTexList());
    }
    // The hall's bit 0x200000 is part of both side room masks, so the rooms are drawn from the
    // hall as well as from their own blocks.
    if (w & 0x200002u) DrawAt(TombCnkSideRoom, -470.0f, -30.0f, 860.0f, 0, tint, true);
    if (w & 0x200004u) DrawAt(TombCnkSideRoom, 470.0f, -30.0f, 860.0f, static_cast<Angle>(-0x4000), tint, true);
    if (w & 0x200000u) DrawAt(TombCnkFarWall, 0.0f, -130.0f, 785.0f, 0, tint, true);
    if (w & 0x400000u) DrawAt(TombCnkSecondSide, -160.0f, 100.0f, 1330.0f, 0, tint, true);
    if (w & 0x80000000u) {
        DrawAt(TombCnkFarWall, 1400.0f, -30.0f, 0.0f, 0x4000, tint, true);
        DrawAt(TombCnkGallery0, 1400.0f, -30.0f, 480.0f, 0, tint, true);
        DrawAt(TombCnkGallery1, 1400.0f, -30.0f, -480.0f, 0, tint, true);
    }
    // Water comes last because DrawWater switches to its own texture list.
    const float level = CryptelWaterLevel();
    if (CameraAboveWater(level)) {
        if (w & 0x1800u) DrawWater(0, -200.0f, -200.0f);
        if (w & 0x10000u) DrawWater(1, -770.0f, -770.0f);
        if (w & 0x8u) DrawWater(2, 800.0f, -800.0f);
    }
}

// This uses the same level and camera test as CryptelBgDisplay, so the fog is set exactly when the
// water surfaces are left out.
void CryptelFogDisplay(Task*) {
    const float level = CryptelWaterLevel();
    if (CameraAboveWater(level)) {
        kwSuspendFog();
    } else {
        kwFogSettings().lock = 0;
        FogSet(&CryptelFog);
    }
}

// The cycle lasts 180 frames, and a phase step shifts it by 60, so phase 3 lights together with
// phase 0. A tile flares up within 4 frames, fades until m = 119 and then rests; the 0.2 floor
// keeps it visible. Row 0, column 1 at frame 0 has phase 1, so m = 60 and the brightness is 59 /
// 114, about 0.52.
float FloorGlowBrightness(int row, int column, std::uint32_t frame) {
    const int h = FloorPhase[row % 3][column & 7];
    const std::uint32_t m = (frame + 60u * static_cast<std::uint32_t>(h)) % 180u;
    float b;
    if (m >= 120) b = 0.0f;
    else if (m < 5) b = static_cast<float>(m) * 0.25f;
    else b = static_cast<float>(119 - m) / 114.0f;
    return b < 0.2f ? 0.2f : b;
}

// Blends from a dim brown at 0 to white at 1. A brightness of 0.5 gives 167, 157 and 152 for red,
// green and blue. Brightness must stay within 0 to 1 or the byte mask would wrap a channel.
std::uint32_t FloorGlowTint(float b) {
    const auto c = [b](float dim) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(255.0f * b + dim * (1.0f - b))) & 0xFFu;
    };
    return 0xFF000000u | c(80.0f) << 16 | c(60.0f) << 8 | c(50.0f);
}

// The exec function is empty because the glow is computed from the clock at draw time. If the work
// data cannot be had, the task is freed again and the caller gets null.
Task* ObjectFloorCreate() {
    Task* task = TaskCreate(1, EmptyFunc, "ObjectFloorExec");
    if (!task) return nullptr;
    task->work = TaskAllocData1();
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->display = ObjectFloorDisplay;
    task->destructor = EmptyFunc;
    return task;
}

void ObjectFloorDisplay(Task*) {
    const int screen = CryptelScreen();
    if (!ScreenShown(screen)) return;
    const std::uint32_t w = LandBlockMask[screen];
    if (!(w & 0x80200000u)) return;
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(CryptelObjectTexList());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c) {
            const float fr = static_cast<float>(r), fc = static_cast<float>(c);
            // Columns run from x = -125 to 93.75 and rows lie at z = 730, 785 and 840. The spacing
            // of 31.25 by 55 leaves a narrow gap round the 30 by 54 tile boxes. The gallery grid
            // below is the same one turned a quarter, so its rows run along x.
            if (w & 0x200000u) DrawTile(r, c, 31.25f * fc - 125.0f, -130.0f, 730.0f + 55.0f * fr, 0);
            if (w & 0x80000000u) DrawTile(r, c, 1345.0f + 55.0f * fr, -30.0f, 125.0f - 31.25f * fc, 0x4000);
        }
    // Both bits are cleared rather than put back to their former value, so drawing that follows
    // finds them off.
    kwDrawControlFlags &= ~0x2400u;
}

// The yaw toward the camera comes before the spin, so the panel spins in its own plane while
// facing the viewer. A spin step is 1024 angle units: frame 16 gives 16384, a quarter turn, and 64
// frames close the circle.
void SparkDrawFrame(const KwVector* point, std::uint32_t frame) {
    if (!point) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, point->x, point->y, point->z);
    if (const CameraView* view = CameraViews[CryptelScreen()])
        if (const Angle yaw = static_cast<Angle>(view->ang[1] & 0xFFFFu)) kwRotateMatrixY(m, yaw);
    // The 64-frame book: one model turned a step further each frame.
    if (const Angle spin = static_cast<Angle>(((frame & 63u) << 10) & 0xFFFFu)) kwRotateMatrixZ(m, spin);
    kwSetTextureList(CryptelObjectTexList());
    AdditiveModelDraw(TombCnkModel(TombCnkSpark), 0xA0C0A0A0u);
    kwPopMatrixStack();
}

void SparkDrawAt(const KwVector* point) { SparkDrawFrame(point, ClockFrameCount); }
