// Stage 10's background task "BgExec": the sea drawn round the camera below
// the clouds, and while the missile flies a wave sheet whose vertices rise
// and fall with up to five expanding ripples, held at the place the flight
// began; above the clouds the sea goes and the second fog record is used.
#include "src/stg10_Fenquay/Stage10.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/adx/Bgm.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// FenquayBgExec ages the shared ripple table and turns the missile's mode and timer into flag bits
// in subMode and a height cap, which the drawing side then reads. FenquayBgDisp answers a freeze
// request by storing the camera's place, draws the plain sea with fog off and picks the fog
// record. FenquayBgDispSorted places the wave sheet, and FenquaySeaSheetDraw rebuilds its vertices
// in a scratch buffer, asking FenquaySheetHeight for the height of each one.
int FenquayRippleCount = 0;
SeaWave FenquayRipples[FenquayRippleMax] = {};
float FenquayWaveCap = 0.0f;
Task* FenquayMissile = nullptr;
KwVector FenquayFrozenSea = {0.0f, 0.0f, 0.0f};

namespace {

constexpr float SeaHeight = -0.1f;
constexpr float SeaDrawCeiling = 1300.0f;
// The sheet is drawn as a bare model, so its node's position is not applied; this must match the
// position given to the sheet's node in Stage10Models.cpp.
constexpr KwVector SheetNodeOffset = {0.0f, -329.058f, 0.0f};

KwVector FqCameraAt() {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    return camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
}

void FqFogEnable(std::uint8_t on) {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = static_cast<std::int8_t>(on);
    if (!fog.lock) kwRefreshFog();
}

void FqFogCurrent(FogFile* record) {
    FogCurrent.a = record;
    FogCurrent.b = nullptr;
    FogCurrent.blend = 0.0f;
}

} // namespace

// Returns null when the table is full. The new ripple has life 0 and moves nothing until the
// caller fills it in. Use the pointer at once: FenquayRippleMove may shift entries down.
SeaWave* FenquayRippleAdd() {
    if (FenquayRippleCount >= FenquayRippleMax) return nullptr;
    SeaWave* r = &FenquayRipples[FenquayRippleCount++];
    *r = SeaWave{};
    return r;
}

void FenquayRippleMove(float dx, float dz) {
    int kept = 0;
    for (int i = 0; i < FenquayRippleCount && i < FenquayRippleMax; ++i) {
        // Copied before the write below; kept never passes i, so closing the gaps cannot overwrite
        // an unread ripple.
        SeaWave r = FenquayRipples[i];
        ++r.age;
        if (r.age - r.life > FenquayRippleGrace) continue;
        r.x += dx;
        r.z += dz;
        FenquayRipples[kept++] = r;
    }
    FenquayRippleCount = kept;
}

SheetVertex FenquaySheetHeight(float x, float z, float y) {
    SheetVertex v{y, 0.0f};
    for (int i = 0; i < FenquayRippleCount && i < FenquayRippleMax; ++i) {
        const SeaWave& r = FenquayRipples[i];
        // Also keeps the division by life below from dividing by zero.
        if (r.life <= 0) continue;
        const float d = std::sqrt((x - r.x) * (x - r.x) + (z - r.z) * (z - r.z));
        // The front needs 0.07 frames per unit of distance: at 1000 units a vertex starts moving
        // when the ripple is 70 frames old, then moves for life frames.
        const int k = static_cast<int>(d * 0.07f);
        const int a = r.age - k;
        if (a < 0 || a >= r.life) continue;
        const float g = 1.0f - static_cast<float>(a) / static_cast<float>(r.life);
        if (g == 0.0f) continue;
        // A sine that fades with local age and distance: with life 100, a = 50 and d = 200 the
        // sine is halved by g and halved again by the divisor.
        const float h = kwGetSine(static_cast<Angle>(r.angleStep * a)) * g / (1.0f + 0.005f * d);
        v.sum += h;
        v.y = std::min(h * r.amplitude, FenquayWaveCap);
    }
    return v;
}

void FenquaySeaSheetDraw() {
    KwModel* model = FenquaySeaSheet();
    std::uint32_t* list = model ? model->vertexList : nullptr;
    if (!list || model->vertexWords < 3 || (list[0] & 0xFF) != kKwVertexPositionColour) return;
    const std::uint32_t count = list[1] >> 16;
    // Rounded down to a whole square: 64 vertices give n = 8, and 70 would too.
    const int n = static_cast<int>(std::sqrt(static_cast<double>(count)));
    if (n <= 0) return;
    const std::uint32_t cells = static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(n);
    const std::size_t words = 2 + 4 * std::size_t{cells} + 1;
    // The working copy is sized from the model itself: a header that claims
    // more vertices than the model holds is refused, not read past.
    if (words > model->vertexWords) {
        static bool told = false;
        if (!told) RuntimeDiagnostic("Stage 10: the sea sheet claims %u vertices beyond its data; not drawn.\n",
                                     static_cast<unsigned>(count));
        told = true;
        return;
    }
    static std::vector<std::uint32_t> work;
    work.assign(words, 0);
    // Only the n x n square is written, under a header that says so.
    work[0] = (list[0] & 0xFFFFu) | static_cast<std::uint32_t>(4 * cells + 1) << 16;
    work[1] = (list[1] & 0xFFFFu) | cells << 16;
    const std::uint32_t period = static_cast<std::uint32_t>(n) * 50u;
    // Row colours drift one row every 50 frames and wrap after n rows. At t = 125, r0 is 2 and f
    // is 0.5, so row 0 is coloured halfway between rows 2 and 3.
    const std::uint32_t t = ClockFrameCount % period;
    const int r0 = static_cast<int>(t / 50);
    const float f = static_cast<float>(t % 50) / 50.0f;
    const std::uint32_t* in = list + 2;
    for (int i = 0; i < n; ++i) {
        const int r = (r0 + i) % n, rn = (r + 1) % n;
        for (int j = 0; j < n; ++j) {
            const std::uint32_t* v = in + 4 * (i * n + j);
            float x, y, z;
            std::memcpy(&x, &v[0], 4);
            std::memcpy(&y, &v[1], 4);
            std::memcpy(&z, &v[2], 4);
            const SheetVertex h = FenquaySheetHeight(x, z, y);
            std::uint32_t* o = work.data() + 2 + 4 * (i * n + j);
            o[0] = v[0];
            std::memcpy(&o[1], &h.y, 4);
            o[2] = v[2];
            const std::uint32_t c1 = ColorLerp(in[4 * (r * n + j) + 3], in[4 * (rn * n + j) + 3], f);
            // Crests whiten with the summed waves: a sum of 1 goes halfway to the pale colour, 2
            // or more all the way, and troughs keep the row colour.
            o[3] = ColorLerp(c1, 0xD0FFFFFFu, std::clamp(h.sum * 0.5f, 0.0f, 1.0f));
        }
    }
    work[words - 1] = 0xFF;
    // Steps through the 20 sea textures, two frames each, keeping the top two bits of the word.
    // This writes to the model's own list.
    if (std::uint16_t* poly = model->polygonList; poly && (poly[0] & 0xFF) >= 8 && (poly[0] & 0xFF) <= 15)
        poly[1] = static_cast<std::uint16_t>((poly[1] & 0xC000u) | ((ClockFrameCount / 2) % 20));
    kwSetTextureList(FenquaySeaTexList());
    std::uint32_t* own = model->vertexList;
    const std::uint32_t ownWords = model->vertexWords;
    // The model is shared and its own vertices are the source for the next draw, so the scratch
    // list is lent only for this call and then put back.
    model->vertexList = work.data();
    model->vertexWords = static_cast<std::uint32_t>(words);
    kwDrawChunkModel(model);
    model->vertexList = own;
    model->vertexWords = ownWords;
}

void FenquayBgExec(Task* task) {
    // A zero shift only ages the ripples and drops the expired ones.
    FenquayRippleMove(0.0f, 0.0f);
    TaskWork* w = task->work;
    const TaskWork* missile = FenquayMissile ? FenquayMissile->work : nullptr;
    if (missile && missile->mode != FqWaiting) {
        FenquayWaveCap = 800.0f;
        if (!(w->subMode & (FqBgFrozen | FqBgFreezeAsked))) w->subMode |= FqBgFreezeAsked;
        if ((missile->mode == FqRising || missile->mode == FqFreeRise) && missile->timer > 240) {
            // Once set, the above-clouds bit survives later missile modes; only the branch for a
            // waiting or absent missile clears it.
            w->subMode = static_cast<std::uint8_t>((w->subMode & ~(FqBgFrozen | FqBgFreezeAsked)) | FqBgAboveClouds);
            FenquayWaveCap = 2000.0f;
        }
    } else {
        w->subMode &= static_cast<std::uint8_t>(~(FqBgAboveClouds | FqBgFrozen | FqBgFreezeAsked));
        FenquayWaveCap = 0.0f;
    }
    if (ClockFrameCount < 10) BgmSetName(FenquayMusic1);
}

void FenquayBgDisp(Task* task) {
    TaskWork* w = task->work;
    const KwVector eye = FqCameraAt();
    // The request becomes the frozen state here, so the position is taken once and later camera
    // movement leaves it alone.
    if (w->subMode & FqBgFreezeAsked) {
        FenquayFrozenSea = {eye.x, SeaHeight, eye.z};
        w->subMode = static_cast<std::uint8_t>((w->subMode & ~FqBgFreezeAsked) | FqBgFrozen);
    }
    if (w->subMode & FqBgAboveClouds) {
        FqFogCurrent(&FenquayFogB);
        return;
    }
    FqFogEnable(0);
    if (eye.y < SeaDrawCeiling) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, SeaHeight, eye.z);
        kwSetTextureList(FenquayBgTexList());
        kwResetChunkDrawState();
        kwWalkObjectTree(FenquaySeaTree(), kwDrawChunkModel);
        kwPopMatrixStack();
    }
    FqFogCurrent(&FenquayFogNormal);
    FqFogEnable(1);
}

void FenquayBgDispSorted(Task* task) {
    const TaskWork* w = task->work;
    if (w->subMode & FqBgAboveClouds) return;
    const KwVector eye = FqCameraAt();
    KwVector at = (w->subMode & FqBgFrozen) ? FenquayFrozenSea : KwVector{eye.x, SeaHeight, eye.z};
    // Keeps the still sheet half a unit below the plain sea, which uses the same base height.
    at.y -= 0.5f;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x + SheetNodeOffset.x, at.y + SheetNodeOffset.y,
                      at.z + SheetNodeOffset.z);
    FenquaySeaSheetDraw();
    kwPopMatrixStack();
}
