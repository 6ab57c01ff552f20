// Stage 04's rolling vine (ROLTUTA): a vine hanging from a point that travels
// around a horizontal circle. A caught runner rides round at the speed it came
// with; after the set turns the vine flings it off, or lets it go once slowed.
// The bending, tip, hold and throw are stage 03's rolling vine's.
#include "src/stg04_Brumel/Stage04.h"
#include "src/stg04_Brumel/BrumelInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

namespace {

using brumel::Deg;
using brumel::Pi2;

constexpr std::int32_t CoolDown = 30;
constexpr float RollReach = 4000.0f;

void RollVineDisplay(Task* task) { RolVineDraw(task, BrumelTexList()); }

void RollVineStart(Task* task) { RolVineSetUp(task, BrumelVineChain(8), RollVineDisplay, 0); }

// The motion step: the creak, the travel round the circle, the swing out and
// back, the chain and its tip.
void RollVineMove(Task* task, RolVineWork* v) {
    const TaskWork* w = task->work;
    if (v->catchTimer < 0) {
        if (v->soundDelay < BrumelCreakLimit) ++v->soundDelay;
        if (v->soundDelay >= CoolDown) SeRequestTimed(1, BrumelCreakOwner(v, v->soundDelay), 1, 0, 10);
    } else {
        v->soundDelay = 0;
    }
    // A zero radius stands still.
    const float step = w->scale.x != 0.0f ? v->speed / (w->scale.x * Pi2) * 360.0f : 0.0f;
    v->turned += std::fabs(step);
    float swing = 0.0f;
    if (v->turned < v->limit) {
        float phase = 100.0f;
        if (v->turned <= v->release) phase = v->release > 0.0f ? v->turned / v->release * 100.0f : 0.0f;
        else phase = 100.0f + (v->turned - v->release) / (v->limit - v->release) * 80.0f;
        swing = kwGetSine(static_cast<Angle>(Deg(phase))) * v->amplitude;
        v->swingChange = swing - v->swing;
    } else {
        v->turned = v->limit;
        v->speed *= 0.95f;
        v->swingChange *= 0.95f;
    }
    v->swing = swing;
    v->tilt = Deg(v->swing);
    v->turn += Deg(step);
    RolVineShape(task, v, BrumelVineChain(8));
}

void RollVineRest(RolVineWork* v) {
    v->turned = 0.0f;
    v->turn = 0;
    v->swing = 0.0f;
    v->tilt = 0;
    v->swingChange = 0.0f;
    v->speed = 0.0f;
}

void RollVineUpdate(Task* task) {
    TaskWork* w = task->work;
    RolVineWork* v = RolVineWorkOf(task);
    if (task->setStatus && task->setStatus->state == 0) {
        task->exec = TaskFree;
        return;
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (!PlayerInSphere(&at, RollReach)) return;
    if (!FrozenPlayersMask) v->latch.latch = 0;
    const bool runs = VineRuns(v->latch);
    if (runs) RollVineMove(task, v);
    if (v->catchTimer >= 0) {
        const std::int32_t p = PlayerWithinSquaredRadius(&v->tip, 100.0f);
        if (p >= 0 && v->catchTimer >= CoolDown) {
            w->id = static_cast<std::uint8_t>(p);
            v->speed = RolVineCatchSpeed(p);
            PlayerForceAction(p, 9, 185);
            VibRequest(p, 1, 15, 2);
            v->latch.latch = FrozenPlayersMask;
            v->catchTimer = -1;
        } else if (v->catchTimer >= CoolDown) {
            RollVineRest(v);
        }
    } else if (runs) {
        const int p = w->id;
        RolVineHold(task, v, p);
        const bool release = (v->release > 0.01f && v->turned > v->release) ||
                             (v->release <= 0.01f && std::fabs(v->speed) < 0.1f);
        const CharacterWork* cw = PlayerCharacterWorks[p];
        if (release) {
            if (std::fabs(v->speed) > 0.5f) {
                RolVineLaunch(task, v, p, std::fabs(v->speed) + BrumelRollLaunchBonus(w->rotation[2]));
                VibRequest(p, 0, 30, 5);
            } else {
                // Let go without a throw: upright and into the fall action, as
                // the hang pose has no way out of its own.
                VineLetGo(p);
            }
            v->catchTimer = 0;
        } else if ((cw && (cw->powerFlags & PlayerPowerDead)) || StageCleared == 1) {
            VineLetGo(p);
            v->catchTimer = 0;
        }
    }
    if (v->catchTimer >= 0 && v->catchTimer < CoolDown) ++v->catchTimer;
}

} // namespace

float BrumelRollLaunchBonus(std::int32_t rotationZ) {
    float pattern = 0.0f;
    std::memcpy(&pattern, &rotationZ, sizeof pattern);
    return 0.1f * static_cast<float>(static_cast<std::int16_t>(kwSwapFloatToShort(pattern)));
}

const void* BrumelCreakOwner(const RolVineWork* v, std::int32_t count) {
    constexpr std::int32_t keys = static_cast<std::int32_t>(sizeof v->creakKeys);
    std::int32_t restart = count < CoolDown ? 0 : (count - CoolDown) / 120;
    if (restart >= keys) restart = keys - 1;
    return &v->creakKeys[restart];
}

void BrumelRollVine(Task* task) {
    switch (task->work->mode) {
    case 0: RollVineStart(task); break;
    case 1: RollVineUpdate(task); break;
    default: task->work->mode = 0; break;
    }
}
