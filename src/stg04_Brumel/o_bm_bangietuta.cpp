// Stage 04's bungee vine (BANGIETUTA): an elastic vine hanging from 2600
// above its place. A caught runner drops with it; the vine stretches, springs
// back, bounces and after two bottom hits throws the runner up on the next
// way down (or at the top of a bounce when the runner presses the button). The
// sway, coil, tip and hold are stage 03's bungee vine's.
#include "src/stg04_Brumel/Stage04.h"

#include "graphics/kw/KwLibrary.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <cmath>

namespace {

constexpr float BungeeReach = 4000.0f;
constexpr float Full = BrumelBungeeLength;
constexpr KwVector Hang = {1.0f, -14.5f, 0.3f};

// Phases in the id byte: dropping in, bouncing, rising fast.
enum : std::uint8_t { PhaseDrop = 0, PhaseBounce = 1, PhaseRise = 2 };

void BungeeVineDisplay(Task* task) { BangieVineDraw(task, BrumelTexList()); }

void BungeeStart(Task* task) { BangieSetUp(task, BrumelVineChain(23), BungeeVineDisplay, 0); }

void BungeeStretch(TaskWork* w, BangieWork* v) {
    const float sx = w->scale.x, sz = w->scale.z;
    v->length += v->speed;
    if (w->timer < 3) {
        if (v->length > Full) {
            v->length = Full;
            if (w->id == PhaseDrop) w->id = PhaseBounce;
            v->speed = 0.0f;
            ++w->timer;
        }
    } else if (v->length > Full - sz) {
        v->length = Full - sz;
        if (w->id == PhaseDrop) w->id = PhaseBounce;
        v->speed = 0.0f;
    }
    if (w->id == PhaseDrop) {
        if (v->length < Full - sx) {
            v->length = Full - sx;
            v->speed = -v->speed;
        }
    } else if (v->length < 2450.0f - sz) {
        v->length = 2450.0f - sz;
        v->speed = -v->speed;
        // An empty vine loses energy at the top; one with a rider does not.
        if (v->catchTimer > 0) v->speed *= 0.7f;
    }
    if (w->id == PhaseDrop || v->length >= Full - sz) {
        v->drop = Full - v->length;
        v->extra = 0.0f;
    } else {
        v->drop = sz;
        v->extra = (Full - sz) - v->length;
    }
}

void BungeeCarry(Task* task, BangieWork* v) {
    TaskWork* w = task->work;
    const int p = w->subMode;
    BangieHold(task, v, p, Hang);
    if (w->id == PhaseBounce) {
        if (v->speed <= -4.0f) {
            PlayerForceAction(p, 9, 188);
            w->id = PhaseRise;
        } else {
            PlayerForceAction(p, 9, 187);
        }
    } else if (w->id == PhaseRise) {
        if (v->speed <= -0.6f) w->id = PhaseBounce;
        PlayerForceAction(p, 9, 188);
    }
    const bool button = p < 2 && (PadStates[p].held & PadA) != 0;
    const CharacterWork* cw = PlayerCharacterWorks[p];
    if (BrumelBungeeReleases(v->speed, button, v->extra, w->timer)) {
        const KwVector l = BrumelBungeeLaunch(w->rotation[1], w->rotation[2], v->speed, w->scale.y);
        const float len = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
        VineLetGo(p);
        if (len > 0.0f) {
            const KwVector dir = {l.x / len, l.y / len, l.z / len};
            PlayerLaunchFacing(p, &dir, len);
        }
        v->catchTimer = 0;
        v->speed *= -0.8f;
    } else if ((cw && (cw->powerFlags & PlayerPowerDead)) || StageCleared == 1) {
        // A rider who misses or a cleared stage lets go without a throw.
        VineLetGo(p);
        v->catchTimer = 0;
    }
    v->speed += 0.2f;
}

void BungeeUpdate(Task* task) {
    TaskWork* w = task->work;
    BangieWork* v = BangieWorkOf(task);
    if (task->setStatus && task->setStatus->state == 0) {
        task->exec = TaskFree;
        return;
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (!PlayerInSphere(&at, BungeeReach)) return;
    BangieSway(v);
    BungeeStretch(w, v);
    BangieShape(task, v, BrumelVineChain(23));
    if (v->catchTimer < 0) BungeeCarry(task, v);
    v->speed -= v->length * (w->id == PhaseDrop ? 0.000014f : 0.00014f);
    if (v->catchTimer >= 0) {
        const std::int32_t found = PlayerWithinSquaredRadius(&v->tip, 100.0f);
        if (found >= 0 && v->catchTimer >= BrumelBungeeReady && BangieCatchSway(task, v, found)) {
            v->catchTimer = -1;
            v->speed = 2.0f;
            w->subMode = static_cast<std::uint8_t>(found);
            PlayerForceAction(found, 9, 189);
        }
    }
    if (v->catchTimer >= 0 && v->catchTimer < BrumelBungeeReady) ++v->catchTimer;
}

} // namespace

bool BrumelBungeeReleases(float v, bool buttonHeld, float slack, std::int32_t hits) {
    return (v <= 0.6f && buttonHeld) || ((v > 0.2f || slack > 0.0f) && hits >= 2);
}

KwVector BrumelBungeeLaunch(std::int32_t heading, std::int32_t rotationZ, float v, float scaleY) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(heading));
    const KwVector local = {static_cast<float>(static_cast<std::int16_t>(rotationZ)) * 0.1f, std::fabs(v) + scaleY, 0.0f};
    KwVector out = {};
    kwTransformVector(&local, &out, &m);
    return out;
}

void BrumelBungeeVine(Task* task) {
    switch (task->work->mode) {
    case 0: BungeeStart(task); break;
    case 1: BungeeUpdate(task); break;
    default: task->work->mode = 0; break;
    }
}
