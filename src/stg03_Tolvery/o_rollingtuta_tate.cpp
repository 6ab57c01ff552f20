// The vertical rolling vine (ROLTUTAT): a vine from a horizontal branch that
// swings a caught player round in its vertical plane; past its base angle it
// winds itself round the branch, the free length shrinking, and at the end of
// the winding throws the player off. A wound vine unwinds once let go.
#include "src/stg03_Tolvery/Stage03.h"
#include "src/stg03_Tolvery/TolveryInternal.h"

#include "graphics/kw/KwChunkDraw.h"

#include "graphics/kw/KwLibrary.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/misc/Misc.h"

#include <algorithm>
#include <cmath>

namespace {

using tolvery::Deg;
using tolvery::Pi2;
using tolvery::UnitsPerDegree;

// Length taken up by the winding, 94.2478 for a whole turn, which is the circumference of a circle
// of radius 15. At the largest winding of 0x18000 it is about 141, so the free part of the 210
// stays above zero.
float Wound(std::int32_t phi) { return std::fabs(static_cast<float>(phi) / 65535.0f * 94.2478f); }

void TateVineDisplay(Task* task) {
    const TateVineWork* v = TateVineWorkOf(task);
    if (!v || !v->nodes) return;
    const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
    if (!PlayerInSphere(&at, 4000.0f)) return;
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Unlike the other two vines there is no turning yaw here: rotation[1] fixes the plane, and
    // the swing itself lies in the joint angles. TateVineTip uses the same placement and must
    // match it.
    kwTranslateMatrix(m, v->anchor.x, v->anchor.y, v->anchor.z);
    kwRotateMatrixY(m, static_cast<Angle>(task->work->rotation[1]));
    kwRotateMatrixZ(m, static_cast<Angle>(-0x4000));
    TolveryDrawChain(v->nodes);
    kwPopMatrixStack();
}

void TateVineFree(Task* task) {
    if (auto* v = TateVineWorkOf(task)) {
        MemFree(v->nodes, __FILE__, __LINE__);
        MemFree(v, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

// Follows the posed joints down from the anchor. The caller stops one joint before the end, as for
// the other vines, so TateVineBend has to run first.
VineTip TateVineTip(const Task* task, const KwObject* nodes, int count) {
    const TateVineWork* v = TateVineWorkOf(task);
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, v->anchor.x, v->anchor.y, v->anchor.z);
    kwRotateMatrixY(&m, static_cast<Angle>(task->work->rotation[1]));
    kwRotateMatrixZ(&m, static_cast<Angle>(-0x4000));
    const KwObject* last = nullptr;
    for (int i = 0; i < count; ++i) {
        const KwObject& n = nodes[i];
        kwTranslateMatrix(&m, n.position.x, n.position.y, n.position.z);
        kwRotateMatrixZ(&m, n.angles[2]);
        kwRotateMatrixY(&m, n.angles[1]);
        kwRotateMatrixX(&m, n.angles[0]);
        last = &n;
    }
    return VineTipFromMatrix(m, last);
}

void TateVineStart(Task* task) {
    TaskWork* w = task->work;
    auto* v = static_cast<TateVineWork*>(MemCalloc(1, sizeof(TateVineWork), __FILE__, __LINE__));
    KwObject* nodes = v ? TolveryVineCopy(17, __FILE__, __LINE__) : nullptr;
    // On failure nothing has been installed on the task yet, so it can simply free itself.
    if (!nodes) {
        MemFree(v, __FILE__, __LINE__);
        task->exec = TaskFree;
        return;
    }
    task->userData.pointer = v;
    task->display = TateVineDisplay;
    task->destructor = TateVineFree;
    v->nodes = nodes;
    v->nodeCount = 17;
    w->mode = 1;
    v->catchTimer = 30;
    v->anchor = {w->position.x, w->position.y + (w->scale.y + 1.0f) * 285.0f + 210.0f, w->position.z};
    // The vine starts drawn back by rotation[0]. A catch makes this angle grow from negative
    // toward the other side.
    v->rope = -(w->rotation[0] & 0xFFFF);
    w->timer = 0;
}

// Poses the vine from the present angles, places the player on the new tip and then moves the
// swing on, so a step of the swing shows one update later. Winding moves before the pose and shows
// at once.
void TateVineUpdate(Task* task) {
    TaskWork* w = task->work;
    TateVineWork* v = TateVineWorkOf(task);
    if (task->setStatus && task->setStatus->state == 0) {
        task->exec = TaskFree;
        return;
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (!PlayerInSphere(&at, 4000.0f)) return;
    if (!FrozenPlayersMask) v->latch.latch = 0;
    const bool runs = VineRuns(v->latch);
    const int p = w->id;
    const float hanging = 210.0f + 285.0f * (w->scale.y + 1.0f);
    if (runs) {
        // scale.x is the arc in degrees that the vine swings before it winds. Starting at -45 with
        // an arc of 90, winding begins at +45.
        const std::int32_t base = -(w->rotation[0] & 0xFFFF) + Deg(w->scale.x);
        if (v->rope < base) {
            v->winding = 0;
        } else {
            // The held block below still adds to rope while the vine winds; setting it back to
            // base here sends all further motion into the winding.
            v->rope = base;
            const float a = Wound(v->winding);
            // Speed factor from 0.3 to 1.7 that depends on the total angle: 1.7 at a quarter turn
            // back, 1 hanging straight down and 0.3 at a quarter turn forward. The vine is fast
            // going down and slow going up.
            const float k = 1.0f + 0.7f * kwGetSine(static_cast<Angle>(-(base + v->winding)));
            const std::int32_t before = v->winding;
            v->winding += static_cast<std::int32_t>(UnitsPerDegree * 360.0f * v->speed * k / (Pi2 * (210.0f - a)));
            // The cosine turns from negative to positive as the winding passes 0xC000, so the
            // sound comes once, three quarters of the way round.
            if (v->catchTimer < 0 && kwGetCosine(static_cast<Angle>(before)) < 0.0f &&
                kwGetCosine(static_cast<Angle>(v->winding)) >= 0.0f)
                SeRequest(0, task, 1, 0);
        }
        // One and a half turns less rotation[2]: 0x8000 there leaves exactly one turn.
        const std::int32_t most = 0x18000 - w->rotation[2];
        if (v->winding > most) {
            v->winding = most;
            if (v->catchTimer < 0) {
                KwMatrix r = kwIdentityMatrix();
                kwRotateMatrixY(&r, static_cast<Angle>(w->rotation[1]));
                kwRotateMatrixZ(&r, static_cast<Angle>(v->rope + v->winding));
                // Down is where the vine points at angle zero. Turned by swing plus winding and
                // then by the yaw, it throws the player along the line the vine has reached.
                const KwVector down = {0.0f, -1.0f, 0.0f};
                KwVector dir = {};
                kwTransformVector(&down, &dir, &r);
                VineLetGo(p);
                VibRequest(p, 0, 15, 4);
                v->latch.done = 1;
                PlayerLaunchFacing(p, &dir, w->scale.z + v->speed);
                v->catchTimer = 0;
                // Cleared only after the launch has used it. The empty vine then starts its way
                // back from rest.
                v->speed = 0.0f;
            }
        }
        ++v->frames;
        const float k2 = 1.0f + 0.7f * kwGetSine(static_cast<Angle>(-(v->rope + v->winding)));
        // A slow sideways sway: 3 degrees of phase a frame make a cycle of 120 frames, and the
        // speed is its width in degrees, so an idle vine does not sway.
        const std::int32_t a1 = Deg(v->speed * kwGetSine(static_cast<Angle>(Deg(3.0f * static_cast<float>(v->frames))))) ;
        // Two bends in the swing plane: up to 5 degrees that depend on the total angle, and a lag
        // that grows with the speed.
        const std::int32_t a3 =
            static_cast<std::int32_t>(-5.0f * UnitsPerDegree * kwGetSine(static_cast<Angle>(v->rope + v->winding))) -
            static_cast<std::int32_t>(25.0f * 360.0f * UnitsPerDegree * v->speed * k2 / (Pi2 * hanging));
        TateVineBend(v->nodes, TolveryVineChain(17), v->winding, a1, v->rope, w->scale.y + 1.0f, a3);
        const VineTip tip = TateVineTip(task, v->nodes, 16);
        v->tip = tip.tip;
        v->tipAngleX = tip.angleX;
        v->tipAngleZ = tip.angleZ;
    }
    // The player stays fixed to the tip during a freeze too, but the swing moves on only when the
    // vine runs.
    if (v->catchTimer < 0) {
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, v->tip.x, v->tip.y, v->tip.z);
        kwRotateMatrixZ(&m, static_cast<Angle>(-v->tipAngleZ));
        kwRotateMatrixX(&m, static_cast<Angle>(v->tipAngleX + 0x8000));
        kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
        const KwVector hang = {-2.0f, -7.0f, 0.0f};
        KwVector out = {};
        kwTransformPoint(&m, &out, &hang, 0);
        PlayerSetPosition(p, out.x, out.y, out.z);
        if (TaskWork* pw = PlayerTaskWorks[p]) {
            pw->rotation[0] = v->tipAngleX + 0x8000;
            pw->rotation[1] = -w->rotation[1];
            pw->rotation[2] = -v->tipAngleZ;
        }
        if (runs) {
            const float k2 = 1.0f + 0.7f * kwGetSine(static_cast<Angle>(-(v->rope + v->winding)));
            // Uses the full hanging length as radius, so a longer vine swings more slowly at the
            // same speed.
            v->rope += static_cast<std::int32_t>(UnitsPerDegree * 360.0f * v->speed * k2 / (Pi2 * hanging));
        }
        const CharacterWork* cw = PlayerCharacterWorks[p];
        if ((cw && (cw->powerFlags & PlayerPowerDead)) || StageCleared) {
            VineLetGo(p);
            // No throw and no latch.done, so the vine can be used again.
            v->catchTimer = 0;
        }
    } else if (runs && v->winding > 0x4000) {
        // A wound vine is pulled back toward one full turn and unwinds.
        v->speed = 0.98f * v->speed - (static_cast<float>(v->rope + v->winding - 0x10000) / 65535.0f) * 0.5f;
    }
    if (v->catchTimer >= 0) {
        const std::int32_t found = PlayerWithinSquaredRadius(&v->tip, 100.0f);
        if (found >= 0) {
            if (v->catchTimer < 30) {
                v->catchTimer = 0;
            } else if (const PlayerVelocityView* pv = PlayerVelocityOf(PlayerVelocityWorks[found])) {
                const float s = std::sqrt(pv->velocity.x * pv->velocity.x + pv->velocity.y * pv->velocity.y +
                                          pv->velocity.z * pv->velocity.z);
                // A player at 4 gives 10; the result stays from 3 to 30.
                v->speed = std::clamp(s * 2.5f, 3.0f, 30.0f);
                w->id = static_cast<std::uint8_t>(found);
                SeRequest(0, task, 1, 0);
                PlayerForceAction(found, 9, 186);
                VibRequest(found, 2, 15, 2);
                v->latch.latch = FrozenPlayersMask;
                // Set after the held block has run, so the player is moved to the tip in the next
                // update.
                v->catchTimer = -1;
            }
        }
    }
    if (v->catchTimer >= 0 && !FrozenPlayersMask && v->catchTimer < 30) {
        // The pause counts up only outside a freeze; a vine that has thrown its player is removed
        // when it ends.
        if (++v->catchTimer >= 30 && v->latch.done) VineRetire(task);
    }
}

} // namespace

// KARAMI keeps its state in the same type but uses it differently: there rope is the outward tilt,
// here it is the swing angle.
TateVineWork* TateVineWorkOf(const Task* task) { return task ? static_cast<TateVineWork*>(task->userData.pointer) : nullptr; }

// Joints 0 to 2 share the swing angle, 3 to 11 take the winding and 12 to 16 trail. All of the
// winding turns about z, in the swing plane, where the entangling vine turns its joints about y.
void TateVineBend(KwObject* nodes, const KwObject* chain, std::int32_t winding, std::int32_t a1, std::int32_t rope,
                  float spacing, std::int32_t a3) {
    for (int i = 0; i < 3; ++i) {
        nodes[i].position.x = chain[i].position.x * spacing;
        nodes[i].angles[1] = 0;
        nodes[i].angles[2] = static_cast<Angle>(rope / 3);
    }
    // A joint holds at most 0x2AAA, about 60 degrees, so nine reach one and a half turns, the
    // largest winding allowed. A winding of 30000 fills two joints with 10922 and gives the third
    // 8156.
    const std::int32_t full = winding / 0x2AAA;
    for (int j = 0; j < 9; ++j) {
        KwObject& n = nodes[3 + j];
        n.angles[1] = 0;
        n.angles[2] = static_cast<Angle>(j < full ? 0x2AAA : (j == full ? winding % 0x2AAA : 0));
    }
    for (int i = 12; i < 17; ++i) {
        const bool last = i == 16;
        nodes[i].angles[1] = static_cast<Angle>(last ? a1 / 2 : a1);
        nodes[i].angles[2] = static_cast<Angle>(last ? a3 / 2 : a3);
    }
    for (int i = 0; i < 17; ++i) nodes[i].flags &= ~0x2u;
}

void ROLTUTAT(Task* task) {
    switch (task->work->mode) {
    case 0: TateVineStart(task); break;
    case 1: TateVineUpdate(task); break;
    default: task->work->mode = 0; break;
    }
    // Written after the dispatch, so a zero put there between two calls is still seen by the test
    // at the top of TateVineUpdate.
    if (task->setStatus) task->setStatus->state = 1;
}
