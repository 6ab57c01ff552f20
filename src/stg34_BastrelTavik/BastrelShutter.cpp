// "SHUTTER": a two-leaf sliding door that opens when its condition holds (a
// switch on, an enemy group or a dynamite group gone, or, for the automatic
// kind, a player in front of it). While it is closed an invisible wall child
// blocks the doorway; the leaves are solid and slide with the opening.
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

constexpr const char* ShutterSource = "o_bz_shutter";
constexpr float ShutterSoundReachSq = 500.0f * 500.0f;

ShutterWork* ShutterWorkOf(Task* task) { return reinterpret_cast<ShutterWork*>(task->velocityWork); }

// One settle step: a spring toward 0 that bounces off 0 from the side it moves on.
void ShutterSettle(ShutterWork& d, bool fromBelow) {
    static constexpr float Stiffness[3] = {0.2f, 0.22f, 0.24f};
    for (int i = 0; i < 3; ++i) {
        d.settle[i] += d.speed[i];
        d.speed[i] = d.speed[i] * 0.983f - d.settle[i] * Stiffness[i];
        if (fromBelow && d.settle[i] < 0.0f) {
            d.settle[i] = 0.0f;
            d.speed[i] = std::fabs(d.speed[i]) * 0.6f;
        } else if (!fromBelow && d.settle[i] > 0.0f) {
            d.settle[i] = 0.0f;
            d.speed[i] = -std::fabs(d.speed[i]) * 0.6f;
        }
    }
}

void ShutterSetSpeeds(ShutterWork& d, float sign) {
    d.speed[0] = 1.0f * sign;
    d.speed[1] = 1.5f * sign;
    d.speed[2] = 2.0f * sign;
}

bool ShutterPlayer1Near(const TaskWork* w) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1) return false;
    const float dx = p1->position.x - w->position.x, dy = p1->position.y - w->position.y,
                dz = p1->position.z - w->position.z;
    return dx * dx + dy * dy + dz * dz < ShutterSoundReachSq;
}

void ShutterLeaves(Task* task, float opening) {
    CollisionRecord* rec = task->work->collision;
    if (!rec || rec->shapeCount < 2) return;
    rec->shapes[0].centre = {20.0f + 95.0f * opening, 30.0f, 0.0f};
    rec->shapes[1].centre = {-55.0f - 30.5f * opening, 30.0f, 0.0f};
}

void ShutterPart(BzModel model, float dx, float dy, std::uint32_t tint) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), dx, dy, 0.0f);
    BzModelDrawTint(model, tint);
    kwPopMatrixStack();
}

void ShutterDisplay(Task* task) {
    const TaskWork* w = task->work;
    const ShutterWork* d = ShutterWorkOf(task);
    if (!d) return;
    const int kind = w->rotation[2] & 3;
    const std::uint32_t lampA = ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(38, 6, 20) * d->closedLamp);
    const std::uint32_t lampB = ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(14, 3, 10) * d->busyLamp);
    const std::uint32_t lampC = w->mode == 0 ? ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(30, 5, 15)) : 0xFFFFFFFFu;
    const float slide = 95.0f * d->opening - d->settle[1];
    // An automatic door between the camera and its player shows only its leaves, see-through.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < 2 ? CameraCurrentScreen : 0;
    const TaskWork* player = PlayerTaskWorks[TwoPlayerMode ? screen : 0];
    if (kind == 3 && player) {
        const KwVector door = BzPosition(w), seen = BzPosition(player);
        KwVector doorView, playerView;
        kwTransformPoint(kwGetCurrentMatrix(), &doorView, &door, 0);
        kwTransformPoint(kwGetCurrentMatrix(), &playerView, &seen, 0);
        if (ShutterSeeThrough(kind, DemoMode != 0, doorView.z, playerView.z)) {
            const std::uint32_t controls = kwDrawControlFlags;
            const KwGlowState before = kwGlowState();
            SetDrawControlFlags(0x800u);
            kwGlowState().constantAlpha = 255;
            kwSetBlendModeWord(0x800u);
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
            kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
            ShutterPart(BzModel::ShutterLeafL, d->settle[0] - 30.5f * d->opening, 0.0f, ShutterSeeThroughTint);
            ShutterPart(BzModel::ShutterLeafR, slide, 0.0f, ShutterSeeThroughTint);
            kwPopMatrixStack();
            kwDrawControlFlags = controls;
            kwSetBlendModeWord(before.blendMode);
            kwGlowState().constantAlpha = before.constantAlpha;
            return;
        }
    }
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
    ShutterPart(BzModel::ShutterLeafL, d->settle[0] - 30.5f * d->opening, 0.0f, 0xFFFFFFFFu);
    if (kind != 3) ShutterPart(BzModel::ShutterLamp, 20.0f * d->lock + slide, 0.0f, lampA);
    ShutterPart(BzModel::ShutterLamp, 20.0f * d->lock + slide + 8.0f, 0.0f, lampB);
    ShutterPart(BzModel::ShutterLamp, slide + 16.0f, 0.0f, lampC);
    ShutterPart(BzModel::ShutterLeafR, slide, 0.0f, 0xFFFFFFFFu);
    ShutterPart(BzModel::ShutterTop, 0.0f, 55.0f * d->opening - d->settle[2], 0xFFFFFFFFu);
    kwPopMatrixStack();
}

} // namespace

std::uint8_t ShutterStep(std::uint8_t& state, std::uint16_t& count, ShutterWork& d, int kind, bool condition) {
    std::uint8_t sounds = 0;
    if (!condition) {
        if (kind == 3) {
            if (state == 4) state = 5;
        } else {
            state = 0;
        }
    } else if (state == 0) {
        // Every opening warns for its full 16 frames, whatever the count was left at.
        state = 1;
        count = 0;
        sounds |= ShutterSoundWarn;
    }
    switch (state) {
    case 0:
        d.closedLamp = 1.0f;
        d.busyLamp = 0.0f;
        d.opening = 0.0f;
        d.lock = 0.0f;
        break;
    case 1:
        d.closedLamp = 1.0f;
        d.busyLamp = 1.0f;
        if (++count >= 16) {
            state = 2;
            count = 0;
        }
        break;
    case 2:
        d.closedLamp = 0.0f;
        d.busyLamp = 1.0f;
        d.lock += 0.05f;
        if (d.lock > 1.0f) {
            d.lock = 1.0f;
            state = 3;
        }
        break;
    case 3:
        d.closedLamp = 0.0f;
        d.busyLamp = 1.0f;
        d.opening += 0.015f;
        if (d.opening > 1.0f) {
            d.opening = 1.0f;
            state = 4;
            sounds |= ShutterSoundOpen;
            ShutterSetSpeeds(d, 1.0f);
        }
        break;
    case 4:
        d.closedLamp = 0.0f;
        d.busyLamp = 1.0f;
        ShutterSettle(d, true);
        break;
    case 5:
        d.closedLamp = 1.0f;
        d.busyLamp = 1.0f;
        d.lock -= 0.05f;
        if (d.lock <= 0.0f) {
            d.lock = 0.0f;
            d.opening -= 0.015f;
            if (d.opening < 0.0f) {
                d.opening = 0.0f;
                state = 6;
                count = 0;
                sounds |= ShutterSoundClose;
                ShutterSetSpeeds(d, -1.0f);
            }
        }
        break;
    case 6:
        d.closedLamp = 1.0f;
        d.busyLamp = 0.0f;
        ShutterSettle(d, false);
        if (++count >= 21) state = 0;
        break;
    default:
        state = 0;
        break;
    }
    return sounds;
}

int ShutterCondition(Task* task) {
    const TaskWork* w = task->work;
    const int kind = w->rotation[2] & 3;
    const std::uint32_t id = static_cast<std::uint32_t>(w->rotation[0]) & 0xFF;
    switch (kind) {
    case 0:
        return id < SwitchTableSize && (SwitchTable[id] & 1) ? 1 : 0;
    case 1:
        return EnemyGroupCounts[id] == 0 ? 1 : 0;
    case 2:
        return DynamiteGroupCount(id) == 0 ? 1 : 0;
    default:
        break;
    }
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const KwVector rel = BzTurnY({pw->position.x - w->position.x, pw->position.y - w->position.y,
                                      pw->position.z - w->position.z},
                                     -w->rotation[1]);
        if (rel.x > -100.0f && rel.x < 100.0f && rel.y > -10.0f && rel.y < 80.0f && rel.z > -150.0f && rel.z < 80.0f)
            return 1;
    }
    return 0;
}

void ShutterExec(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    ShutterWork* d = ShutterWorkOf(task);
    if (!d) return;
    const int kind = w->rotation[2] & 3;
    const std::uint8_t sounds = ShutterStep(w->mode, w->timer, *d, kind, ShutterCondition(task) != 0);
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    if ((sounds & ShutterSoundWarn) && ShutterPlayer1Near(w)) SeRequestAt(6, at, task, 0, 75);
    if ((sounds & ShutterSoundOpen) && ShutterPlayer1Near(w)) SeRequestAt(7, at, task, 0, 125);
    if (sounds & ShutterSoundClose) SeRequestAt(7, at, task, 0, 125);
    if (w->mode == 0 && !task->child) {
        const std::int32_t angles[3] = {0, w->rotation[1], 0};
        const float half[3] = {200.0f, 120.0f, 5.0f};
        ComObjColliBoxChildCreate(task, angles, half);
    }
    if ((w->mode == 3 || w->mode == 4) && task->child) task->child->exec = TaskFree;
    if (w->collision) {
        ShutterLeaves(task, d->opening);
        ColliCalcRadius(task);
        ColliRegister(task);
    }
}

bool ShutterSeeThrough(int kind, bool demo, float doorViewZ, float playerViewZ) {
    return kind == 3 && !demo && doorViewZ > playerViewZ;
}

void ShutterInit(Task* task) {
    if (BzOutOfRange(task)) return;
    auto* d = static_cast<ShutterWork*>(MemCalloc(1, sizeof(ShutterWork), ShutterSource, 1));
    if (!d) return;  // retried next frame
    TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(d);
    task->exec = ShutterExec;
    task->display = ShutterDisplay;
    task->destructor = ShutterFree;
    const CollisionShape leaves[2] = {
        BzShape(3, 0x77, 0x00, 0, {20.0f, 30.0f, 0.0f}, 60.0f, 30.0f, 18.0f),
        BzShape(3, 0x77, 0x00, 0, {-55.0f, 30.0f, 0.0f}, 25.0f, 30.0f, 18.0f),
    };
    ColliInit(task, leaves, 2, 4);
    w->mode = 0;
    w->timer = 0;
}

void ShutterFree(Task* task) {
    if (ShutterWork* d = ShutterWorkOf(task)) {
        MemFree(d, ShutterSource, 2);
        task->velocityWork = nullptr;
    }
}
