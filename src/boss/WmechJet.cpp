// The guard robots' jet flame: one glowing puff per nozzle and frame of
// flight that starts at the nozzle, drifts along the jet and fades within a
// few frames.
#include "src/boss/Wmech.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwSprite.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/boss/WmechInternal.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* JetSource = "b_wmech_burn";

struct JetBlock {
    const KwVector* nozzle;
};

// TaskWork: subMode the kind, timer the age, the rotation words the velocity
// (three floats), scale x the life, y the fade per frame, z the size.
KwVector JetVelocity(const TaskWork* w) {
    KwVector v;
    std::memcpy(&v, w->rotation, sizeof v);
    return v;
}

KwTexAnim JetFrame = {32, 32, 16, 16, 0, 0, 255, 255, 0, 0};

} // namespace

Task* WmechJetCreate(Task* robot, const KwVector* nozzle, std::uint8_t kind, const KwVector* direction) {
    if (!nozzle || !direction) return nullptr;
    Task* task = WmechChildWithRecord(robot, WmechJetExec, sizeof(JetBlock), JetSource, 62);
    if (!task) return nullptr;
    reinterpret_cast<JetBlock*>(task->velocityWork)->nozzle = nozzle;
    TaskWork* w = task->work;
    w->subMode = kind;
    w->timer = 0;
    w->position = WmechTv(*nozzle);
    const float us = WmechRandUnit(), uf = WmechRandUnit();
    float fade = 0.12f, size = 0.33f + 0.08f * us, factor = 1.0f + 0.2f * (uf - 0.5f);
    if (kind == 1) {
        fade = 0.25f;
        size = 0.30f + 0.08f * us;
        factor = 2.0f + 0.2f * (uf - 0.5f);
    } else if (kind == 2) {
        size = 0.24f + 0.08f * us;
    }
    w->scale = {1.0f, fade, size};
    const KwVector v = EffScale(*direction, factor);
    std::memcpy(w->rotation, &v, sizeof v);
    task->displayLate = WmechJetDisp;
    return task;
}

void WmechJetExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    if (w->scale.x <= 0.05f) {
        task->exec = TaskFree;
        return;
    }
    w->scale.x = std::max(0.0f, w->scale.x - w->scale.y);
    if (w->timer > 1) {
        const KwVector v = JetVelocity(w);
        w->position = {w->position.x + v.x, w->position.y + v.y, w->position.z + v.z};
    }
    ++w->timer;
}

void WmechJetDisp(Task* task) {
    const TaskWork* w = task->work;
    EffFogSwitch(false);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    const float life = w->scale.x;
    SetConstantMaterialColor(life, life, life, life);
    kwSetTextureList(&WmechEffTexList);
    KwSprite sprite = {{w->position.x, w->position.y, w->position.z}, w->scale.z, w->scale.z, 0, &WmechEffTexList,
                       &JetFrame};
    kwDrawSprite3D(0, &sprite, 0x32u);
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    EffFogSwitch(true);
}
