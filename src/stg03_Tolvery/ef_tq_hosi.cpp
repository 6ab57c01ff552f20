// The floating light points (HosiExec): a ball of glowing points around each
// player's view midpoint that keep their place in the world as the view moves,
// drift up and sideways in ten groups, re-enter on the far side when they
// leave the ball and twinkle in size. Each task draws on its player's screen.
#include "src/stg03_Tolvery/Stage03.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

// One sine of the drift wave: the angle advances by frequency units a frame on a circle of 65536.
// The first entry, 0x170 or 368 units, comes round about every 178 frames, while the last, 21
// units, takes about 3121.
struct HosiWave {
    std::uint32_t frequency;
    float amplitude;
};
constexpr HosiWave HosiWaves[3] = {{0x170, 0.15f}, {0xB0, 0.1f}, {0x15, 0.25f}};

TexListEntry HosiTexEntries[1] = {{"miu32_tq002", 0, nullptr}};
TexList HosiTexList = {{HosiTexEntries, 1}};

float HosiLength(const KwVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void HosiFree(Task* task) {
    if (HosiRecord* r = HosiRecordOf(task)) {
        // The owner's pointer is cleared only while it still names this task, so a newer task
        // stored in the same place is not lost.
        if (r->owner && *r->owner == task) *r->owner = nullptr;
        MemFree(r->points, __FILE__, __LINE__);
        MemFree(r, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

void HosiDisplay(Task* task) {
    const TaskWork* w = task->work;
    const HosiRecord* r = HosiRecordOf(task);
    const int player = w->id;
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // A task draws only on the screen whose number equals its player. Bit 0 of DisplayHide hides
    // screen 0 and bit 1 hides the other.
    if (!r || w->mode != 0 || screen != player || (DisplayHide & (screen == 0 ? 1 : 2))) return;
    KwFogSettings& fog = kwFogSettings();
    const std::uint8_t fogWas = fog.enable;
    fog.enable = 0;
    if (!fog.lock) kwRefreshFog();
    kwPushMatrixStack();
    // The points are stored relative to the ball's centre, so the centre goes into the matrix and
    // the points are drawn as they are.
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // Added light: source alpha onto the scene as it stands (destination one),
    // through the material's blend field that the sprites read.
    kwSetBlendFactor(8, 0);
    // Clears bits 27 and 28 and sets bit 26, which leaves 1 in the three-bit field at bit 26. The
    // three bits above it keep their value.
    kwMaterialBlendWord = (kwMaterialBlendWord & ~0x18000000u) | 0x04000000u;
    kwSetTextureList(&HosiTexList);
    kwSetTextureIndex(0);
    SpriteRenderStateSet(1);
    for (int g = 0; g < 10; ++g) {
        // Groups are 60 frames apart in phase, so they do not all twinkle together.
        const std::uint32_t t = 60u * static_cast<std::uint32_t>(g) + GameFrameCount;
        const float c = 0.1f * kwGetSine(static_cast<Angle>((3500u * t) & 0xFFFFu));
        // Base size grows with the group, from 0.1 for group 0 to 1.225 for group 9. The two sizes
        // passed on are this value less and plus up to a tenth, so one grows as the other shrinks.
        const float b = 0.1f + 0.125f * static_cast<float>(g);
        SpriteChainDraw(r->points + g * r->perGroup, r->perGroup, 0.0f, (1.0f - c) * b, (1.0f + c) * b, 0xD0FF5000u);
    }
    kwPopMatrixStack();
    // All six top bits are replaced by the resting blend field, not by the value found on entry.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | kKwGlowRestBlendField;
    fog.enable = fogWas;
    if (!fog.lock) kwRefreshFog();
}

} // namespace

KwTexList* TolveryHosiTexList() { return &HosiTexList; }

// Halfway between player and camera: a player at x 10 and a camera at x 30 give 20. Without a view
// the player's own place is used, and a missing player counts as the origin. The index must be
// valid for PlayerTaskWorks, because only the camera lookup checks its range.
void PlayerViewMidpoint(KwVector* out, int player) {
    const TaskWork* w = PlayerTaskWorks[player];
    const KwVector p = w ? KwVector{w->position.x, w->position.y, w->position.z} : KwVector{0.0f, 0.0f, 0.0f};
    const CameraView* view = player >= 0 && player < CameraBlockCount ? CameraViews[player] : nullptr;
    if (!view) {
        *out = p;
        return;
    }
    *out = {(p.x + view->pos.x) * 0.5f, (p.y + view->pos.y) * 0.5f, (p.z + view->pos.z) * 0.5f};
}

void RandomPointInSphere(KwVector* out, float radius) {
    // A radius of no size (or none at all) has only its centre.
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    // Draws points in the enclosing cube until one lies in the sphere, which keeps the spread
    // even. About 52 percent of draws fit, so two tries are typical.
    for (;;) {
        const auto draw = [radius] { return (static_cast<float>(GameRand()) / 32768.0f - 0.5f) * 2.0f * radius; };
        const float x = draw(), y = draw(), z = draw();
        if (x * x + y * y + z * z <= radius * radius) {
            *out = {x, y, z};
            return;
        }
    }
}

// The amplitudes add up to 0.5, so the result stays within -0.5 and 0.5. Wrapping of the 32-bit
// product is harmless since only its low 16 bits are used.
float HosiWaveSum(std::uint32_t t) {
    float sum = 0.0f;
    for (const HosiWave& w : HosiWaves) sum += kwGetSine(static_cast<Angle>((w.frequency * t) & 0xFFFFu)) * w.amplitude;
    return sum;
}

HosiRecord* HosiRecordOf(const Task* task) { return task ? static_cast<HosiRecord*>(task->userData.pointer) : nullptr; }

void HosiMovePoints(KwVector* points, int count, const KwVector& v) { BallMovePoints(points, count, v, HosiRadius); }

// Moves each point by v. A point that would leave the ball is mirrored through the centre and then
// moved: with radius 10, x 9 and v 2, the step to 11 is refused and the point lands at -9 + 2 =
// -7. The mirrored place is not tested until the next call.
void BallMovePoints(KwVector* points, int count, const KwVector& v, float radius) {
    const float limit = radius * radius;
    for (int i = 0; i < count; ++i) {
        KwVector& p = points[i];
        const KwVector n = {p.x + v.x, p.y + v.y, p.z + v.z};
        if (n.x * n.x + n.y * n.y + n.z * n.z <= limit) p = n;
        else p = {v.x - p.x, v.y - p.y, v.z - p.z};
    }
}

void HosiExec(Task* task) {
    TaskWork* w = task->work;
    HosiRecord* r = HosiRecordOf(task);
    const int player = w->id;
    if (!PlayerTaskWorks[player] || !r) {
        TaskFree(task);
        return;
    }
    KwVector centre = {};
    PlayerViewMidpoint(&centre, player);
    // Old centre minus new centre is the shift that holds the points still in the world: a centre
    // going from x 10 to 13 moves them by -3.
    KwVector d = {w->position.x - centre.x, w->position.y - centre.y, w->position.z - centre.z};
    if (!FrozenPlayersMask) d.y += 0.05f;
    w->position = {centre.x, centre.y, centre.z};
    // The new centre is stored before this return, so after a jump of over 100 units the points
    // travel along with the view and the next frame measures from the new place.
    if (w->mode != 0 || HosiLength(d) > 100.0f) return;
    for (int g = 0; g < 10; ++g) {
        const std::uint32_t t = 160u * static_cast<std::uint32_t>(g) + GameFrameCount;
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixX(&m, static_cast<Angle>((224u * t) & 0xFFFFu));
        kwRotateMatrixZ(&m, static_cast<Angle>((112u * t) & 0xFFFFu));
        // An upward vector of at most 0.5 is turned by two slow rotations, giving each group its
        // own changing sideways drift.
        const KwVector up = {0.0f, std::fabs(HosiWaveSum(t)), 0.0f};
        KwVector wave = {};
        kwTransformVector(&up, &wave, &m);
        // While players are frozen only the view's shift is applied. Otherwise the wave's height
        // is taken as positive, so it never pushes down, and group g climbs a further 0.03 * g, or
        // 0.27 for group 9.
        const KwVector v = FrozenPlayersMask ? d
                                             : KwVector{d.x + wave.x, d.y + std::fabs(wave.y * 0.3f) + 0.03f * g,
                                                        d.z + wave.z};
        HosiMovePoints(r->points + g * r->perGroup, r->perGroup, v);
    }
}

// Makes the task for player 0 or 1 and returns null on any failure. The count is rounded down to
// ten equal groups: 57 gives 5 in each, 50 points in all.
Task* HosiCreate(int player, int count, Task** owner) {
    if (player < 0 || player > 1 || !PlayerTaskWorks[player]) return nullptr;
    Task* task = TaskCreateWithWork(1, "HosiExec", HosiExec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    auto* r = static_cast<HosiRecord*>(MemAlloc(sizeof(HosiRecord), __FILE__, __LINE__));
    const int perGroup = count > 0 ? count / 10 : 0;
    // The extra element keeps the request above zero bytes when there are no points, so null can
    // only mean failure.
    KwVector* points = r ? static_cast<KwVector*>(MemCalloc(static_cast<std::size_t>(perGroup) * 10 + 1, sizeof(KwVector),
                                                            __FILE__, __LINE__))
                         : nullptr;
    if (!points) {
        // A failed allocation frees the record and the task; nothing is written
        // through the missing buffer.
        MemFree(r, __FILE__, __LINE__);
        TaskFree(task);
        return nullptr;
    }
    *r = {points, perGroup, owner};
    for (int i = 0; i < perGroup * 10; ++i) RandomPointInSphere(&points[i], HosiRadius);
    TaskWork* w = task->work;
    KwVector centre = {};
    // Starting at the present midpoint keeps the first HosiExec from seeing a large jump from the
    // origin.
    PlayerViewMidpoint(&centre, player);
    w->position = {centre.x, centre.y, centre.z};
    w->id = static_cast<std::uint8_t>(player);
    w->mode = 0;
    task->userData.pointer = r;
    task->exec = HosiExec;
    task->displaySorted = HosiDisplay;
    task->destructor = HosiFree;
    if (owner) *owner = task;
    return task;
}
