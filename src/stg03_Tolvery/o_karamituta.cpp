// The entangling vine (KARAMI): a vine hanging from a point that circles a
// trunk. A caught player is carried round the trunk, the vine tilting outward;
// at the carrying limit the vine winds round the trunk for a quarter turn,
// throws the player off and swings back. A placement bit mirrors it.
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

using tolvery::Pi2;
using tolvery::UnitsPerDegree;

// Bit 0x8000 of rotation[2] is the mirror flag. The low 15 bits of the same field hold the largest
// tilt, which is why KaramiUpdate masks with 0x7FFF.
bool KaramiMirrored(const TaskWork* w) { return (w->rotation[2] & 0x8000) != 0; }
// The stored carry runs from 0 up to the limit in both versions and gets its sign here, where it
// becomes a yaw. The limit tests therefore need no mirrored case.
std::int32_t KaramiCarry(const TaskWork* w, std::int32_t psi) { return KaramiMirrored(w) ? -psi : psi; }

void KaramiVineDisplay(Task* task) {
    const TateVineWork* v = TateVineWorkOf(task);
    if (!v || !v->nodes) return;
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (!PlayerInSphere(&at, 4000.0f)) return;
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // These transforms must stay in step with KaramiVineTip, or a caught player drifts off the
    // drawn vine. The closing quarter turn of -0x4000 stands the chain, which is laid out along x,
    // upright.
    kwTranslateMatrix(m, v->anchor.x, v->anchor.y, v->anchor.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixY(m, static_cast<Angle>(KaramiCarry(w, v->carry)));
    kwTranslateMatrix(m, w->scale.x, 0.0f, 0.0f);
    kwRotateMatrixZ(m, static_cast<Angle>(-0x4000));
    TolveryDrawChain(v->nodes);
    kwPopMatrixStack();
}

// The work block owns the nodes, so they go first, while the block can still be read. With the
// pointer cleared, TateVineWorkOf gives null from then on.
void KaramiVineFree(Task* task) {
    if (auto* v = TateVineWorkOf(task)) {
        MemFree(v->nodes, __FILE__, __LINE__);
        MemFree(v, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

// Repeats the placement of KaramiVineDisplay on a matrix of its own, then walks the first count
// joints. The caller passes 16 of the 17 nodes, so the tip is the last joint but one. psi is the
// unmirrored carry.
VineTip KaramiVineTip(const Task* task, const KwObject* nodes, int count, float radius, std::int32_t psi) {
    const TateVineWork* v = TateVineWorkOf(task);
    const TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, v->anchor.x, v->anchor.y, v->anchor.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixY(&m, static_cast<Angle>(KaramiCarry(w, psi)));
    kwTranslateMatrix(&m, radius, 0.0f, 0.0f);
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

void KaramiStart(Task* task) {
    TaskWork* w = task->work;
    auto* v = static_cast<TateVineWork*>(MemCalloc(1, sizeof(TateVineWork), __FILE__, __LINE__));
    KwObject* nodes = v ? TolveryVineCopy(17, __FILE__, __LINE__) : nullptr;
    // If either allocation fails, the task is handed to TaskFree before the display, destructor
    // and work pointer are installed, so none of them meets a half-built vine.
    if (!nodes) {
        MemFree(v, __FILE__, __LINE__);
        task->exec = TaskFree;
        return;
    }
    task->userData.pointer = v;
    task->display = KaramiVineDisplay;
    task->destructor = KaramiVineFree;
    v->nodes = nodes;
    v->nodeCount = 17;
    w->mode = 1;
    // catchTimer doubles as the state: below 0 a player is held, 0 to 29 is the pause after a
    // let-go, and 30 means ready to catch.
    v->catchTimer = 30;
    // The anchor lies above the placement by the full hanging length. Only the 285 part stretches:
    // scale.y 0 gives 495, scale.y 0.5 gives 637.5.
    v->anchor = {w->position.x, w->position.y + (w->scale.y + 1.0f) * 285.0f + 210.0f, w->position.z};
    w->timer = 0;
}

void KaramiUpdate(Task* task) {
    TaskWork* w = task->work;
    TateVineWork* v = TateVineWorkOf(task);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // Out of range the whole update stands still, the catch timer included.
    if (!PlayerInSphere(&at, 4000.0f)) return;
    // The latch lets a vine caught during a freeze keep moving. It is dropped once the mask is
    // clear, so that the next freeze stops the vine again.
    if (!FrozenPlayersMask) v->latch.latch = 0;
    const bool runs = VineRuns(v->latch);
    const int p = w->id;
    const float r = 210.0f + 285.0f * (w->scale.y + 1.0f);
    const std::int32_t limit = w->rotation[0] & 0xFFFF;
    if (runs) {
        // The old angles are kept because the bend further down depends on how far the vine moved
        // in this frame.
        const std::int32_t psi0 = v->carry, phi0 = v->winding;
        // Carrying and winding are two stages of one motion: winding moves only with the carry at
        // its limit. Speed is a distance along the arc, so the same speed turns the vine faster as
        // winding shortens the free length. A quarter turn of winding takes up about 23.6 of the
        // 210.
        if (v->carry >= limit) {
            const float a = std::fabs(static_cast<float>(v->winding) / 65535.0f * 94.2478f);
            v->winding += static_cast<std::int32_t>(UnitsPerDegree * 360.0f * v->speed / (Pi2 * (210.0f - a)));
            if (v->catchTimer < 0 && kwGetCosine(static_cast<Angle>(phi0)) < 0.0f &&
                kwGetCosine(static_cast<Angle>(v->winding)) >= 0.0f)
                SeRequest(0, task, 1, 0);
            if (v->winding >= 0x4000) {
                v->speed = -3.0f;
                v->winding = 0x4000;
                if (v->catchTimer < 0) {
                    // Mostly outward with a slight rise: after scaling to length one this is about
                    // (0.958, 0.287, 0). The yaw of the carried vine then turns it into the world.
                    KwVector d = {1.0f, 0.3f, 0.0f};
                    const float len = std::sqrt(d.x * d.x + d.y * d.y);
                    d = {d.x / len, d.y / len, 0.0f};
                    KwMatrix rot = kwIdentityMatrix();
                    kwRotateMatrixY(&rot, static_cast<Angle>(w->rotation[1] + KaramiCarry(w, v->carry)));
                    KwVector dir = {};
                    kwTransformVector(&d, &dir, &rot);
                    VineLetGo(p);
                    VibRequest(p, 0, 15, 4);
                    v->latch.done = 1;
                    PlayerLaunchFacing(p, &dir, w->scale.z + v->speed);
                    // Leaving the held state here keeps the block below from pinning the thrown
                    // player to the tip again in the same frame.
                    v->catchTimer = 0;
                }
            } else if (v->winding < 0) {
                // Fully unwound on the way back. The negative speed takes the carry below the
                // limit, which hands the motion back to the carrying stage; left at the limit, the
                // vine would stay in this branch.
                v->winding = 0;
                v->carry += static_cast<std::int32_t>(UnitsPerDegree * 360.0f * v->speed / (Pi2 * r));
            }
        }
        if (v->carry < limit) {
            v->carry += static_cast<std::int32_t>(UnitsPerDegree * 360.0f * v->speed / (Pi2 * r));
            v->carry = std::min(v->carry, limit);
            v->winding = 0;
            // Back at the start: the swing ends here, and the speed stays zero until the next
            // catch.
            if (v->carry < 0) {
                v->carry = 0;
                v->winding = 0;
                v->speed = 0.0f;
            }
        }
        // Sum of the carry and winding steps of this frame, in degrees: 182 units more give about
        // 1.
        v->change = static_cast<float>(v->carry - psi0 - phi0 + v->winding) / 16384.0f * 90.0f;
        // Without a carrying limit the ratio has no value: the vine stays untilted.
        const float ratio = limit > 0 ? static_cast<float>(v->carry) / static_cast<float>(limit) : 0.0f;
        // The tilt follows a quarter sine over the carry, rising fast and then levelling out. With
        // a largest tilt of 0x2000, half the carry already gives 5792 of 8192.
        v->rope = static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(static_cast<std::int32_t>(ratio * 16384.0f))) *
                                            static_cast<float>(w->rotation[2] & 0x7FFF));
        const float a2w = std::fabs(static_cast<float>(v->winding) / 65535.0f * 94.2478f);
        // Both bends have the opposite sign to the motion, so the lower joints trail behind. a1
        // follows the speed, a2 the angle really covered in this frame.
        const auto a1 = static_cast<std::int32_t>(-2.0f * 360.0f * UnitsPerDegree * v->speed / (Pi2 * (210.0f - a2w)));
        const auto a2 = static_cast<std::int32_t>(-25.0f * 360.0f * UnitsPerDegree * v->change / (Pi2 * r));
        // The nodes must be posed before the tip is measured; holding and catching below both use
        // the stored tip.
        KaramiVineBend(v->nodes, TolveryVineChain(17), v->winding, v->rope, a1, a2, w->scale.y + 1.0f, KaramiMirrored(w));
        const VineTip tip = KaramiVineTip(task, v->nodes, 16, w->scale.x, v->carry);
        v->tip = tip.tip;
        v->tipAngleX = tip.angleX;
        v->tipAngleZ = tip.angleZ;
    }
    // Runs during a freeze too, and then keeps the player on the last tip.
    if (v->catchTimer < 0) {
        const std::int32_t s = KaramiCarry(w, v->carry);
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, v->tip.x, v->tip.y, v->tip.z);
        kwRotateMatrixZ(&m, static_cast<Angle>(-v->tipAngleZ));
        kwRotateMatrixX(&m, static_cast<Angle>(v->tipAngleX + 0x8000));
        kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1] + s));
        const KwVector hang = {-2.0f, -7.0f, 0.0f};
        KwVector out = {};
        kwTransformPoint(&m, &out, &hang, 0);
        PlayerSetPosition(p, out.x, out.y, out.z);
        if (TaskWork* pw = PlayerTaskWorks[p]) {
            pw->rotation[0] = v->tipAngleX + 0x8000;
            pw->rotation[1] = -s - w->rotation[1];
            pw->rotation[2] = -v->tipAngleZ;
        }
        const CharacterWork* cw = PlayerCharacterWorks[p];
        // A let-go without a throw leaves latch.done unset, so the vine stays and can catch again.
        if ((cw && (cw->powerFlags & PlayerPowerDead)) || StageCleared) {
            VineLetGo(p);
            v->catchTimer = 0;
        }
    }
    if (v->catchTimer >= 0) {
        const std::int32_t found = PlayerWithinSquaredRadius(&v->tip, 100.0f);
        if (found >= 0) {
            // A player still near the tip restarts the pause, so a thrown player must get clear
            // before the vine is ready again.
            if (v->catchTimer < 30) {
                v->catchTimer = 0;
            } else if (const PlayerVelocityView* pv = PlayerVelocityOf(PlayerVelocityWorks[found])) {
                const float sp = std::sqrt(pv->velocity.x * pv->velocity.x + pv->velocity.y * pv->velocity.y +
                                           pv->velocity.z * pv->velocity.z);
                // A player at 6 gives 15; a standing one still gets 4, and from 12 upward it stays
                // at 30.
                v->speed = std::clamp(sp * 2.5f, 4.0f, 30.0f);
                w->id = static_cast<std::uint8_t>(found);
                SeRequest(0, task, 1, 0);
                PlayerForceAction(found, 9, 185);
                v->catchTimer = -1;
                v->latch.latch = FrozenPlayersMask;
                VibRequest(found, 2, 15, 2);
            }
        }
    }
    if (v->catchTimer >= 0 && !FrozenPlayersMask && v->catchTimer < 30) {
        // After a throw the vine retires at the end of the pause, which gives it 30 counts to
        // swing back.
        if (++v->catchTimer >= 30 && v->latch.done) VineRetire(task);
    }
}

} // namespace

// Number of joints that share the quarter turn of winding: the steeper the tilt, the fewer. The
// result is from 1 to 9, so the division in KaramiVineBend is never by zero.
int KaramiJointCount(std::int32_t tilt) {
    const float s = std::fabs(kwGetSine(static_cast<Angle>(tilt)));
    // At no tilt the formula has no value; its limit there is nine joints.
    if (s < 1e-6f) return 9;
    // For a tilt of 0x400 the sine is about 0.098, n comes to 3.1 and three joints are used.
    const float n = 1.0f + 3.14159265f / (15.0f * s);
    return n >= 9.0f ? 9 : std::max(1, static_cast<int>(n));
}

// Poses the chain in three parts: joints 0 to 2 share the tilt, 3 to 11 wind round the trunk, 12
// to 16 trail. Positions are scaled from the unchanged chain, so the spacing does not build up
// from frame to frame.
void KaramiVineBend(KwObject* nodes, const KwObject* chain, std::int32_t winding, std::int32_t tilt, std::int32_t a1,
                    std::int32_t a2, float spacing, bool mirror) {
    for (int i = 0; i < 3; ++i) {
        nodes[i].position.x = chain[i].position.x * spacing;
        nodes[i].angles[1] = 0;
        nodes[i].angles[2] = static_cast<Angle>(tilt / 3);
    }
    const int n = KaramiJointCount(tilt);
    std::int32_t step = 0x4000 / n;
    // Joints are filled one after another. With three joints the step is 5461, so a winding of
    // 8000 gives 5461 to the first and 2539 to the second. The winding must not be negative.
    const std::int32_t q = winding / step;
    std::int32_t rest = winding % step;
    // Mirrored only after the split, since q has to count joints upward from zero.
    if (mirror) {
        step = -step;
        rest = -rest;
    }
    for (int j = 0; j < 9; ++j) {
        KwObject& node = nodes[3 + j];
        node.angles[1] = static_cast<Angle>(j < q ? step : (j == q ? rest : 0));
        node.angles[2] = 0;
    }
    const std::int32_t y = mirror ? -a1 : a1;
    for (int i = 12; i < 17; ++i) {
        const bool last = i == 16;
        nodes[i].angles[1] = static_cast<Angle>(last ? y / 2 : y);
        nodes[i].angles[2] = static_cast<Angle>(last ? a2 / 2 : a2);
    }
    for (int i = 0; i < 17; ++i) nodes[i].flags &= ~0x2u;
}

void KARAMI(Task* task) {
    if (task->setStatus) task->setStatus->state = 1;
    switch (task->work->mode) {
    case 0: KaramiStart(task); break;
    case 1: KaramiUpdate(task); break;
    default: task->work->mode = 0; break;
    }
}
