// The rolling vine (ROLTUTA): a short vine hanging from a point that circles a
// vertical axis. A caught player is carried around the axis while the vine
// swings out and back, then thrown along the circle. Also the catch test and
// tip helpers every vine of the forest shares.
#include "src/stg03_Tolvery/Stage03.h"
#include "src/stg03_Tolvery/TolveryInternal.h"

#include "graphics/kw/KwChunkDraw.h"

#include "graphics/kw/KwLibrary.h"
#include "src/c_colli/Collision.h"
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

void RolVineDisplay(Task* task) { RolVineDraw(task, TolveryTexList()); }

// RolVineSetUp and RolVineDraw take the chain, display and texture list as arguments, so a vine
// with other graphics can share them. The 30 makes the vine ready to catch at once.
void RolVineStart(Task* task) { RolVineSetUp(task, TolveryVineChain(8), RolVineDisplay, 30); }

// Order within a frame: move and pose, then either test for a catch or carry the held player. A
// player caught here is first placed on the tip in the next update.
void RolVineUpdate(Task* task) {
    TaskWork* w = task->work;
    RolVineWork* v = RolVineWorkOf(task);
    if (task->setStatus && task->setStatus->state == 0) {
        task->exec = TaskFree;
        return;
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (!PlayerInSphere(&at, 4000.0f)) return;
    if (!FrozenPlayersMask) v->latch.latch = 0;
    const bool runs = VineRuns(v->latch);
    if (runs) {
        if (v->catchTimer < 0) {
            // The sound starts after 30 running frames of holding, so a very short ride stays
            // silent.
            if (v->soundDelay < 30) ++v->soundDelay;
            else SeRequestTimed(1, task, 1, 120, 10);
        } else {
            v->soundDelay = 0;
        }
        // Degrees round the axis for this frame, without sign, so turned never runs backward. A
        // zero radius gives no step instead of a division by zero.
        float step = w->scale.x != 0.0f ? std::fabs(v->speed / (w->scale.x * Pi2) * 360.0f) : 0.0f;
        v->turned += step;
        float swing;
        if (v->turned < v->limit) {
            // The swing is one half sine laid over the whole ride: phase 0 to 100 up to the
            // release angle, then 100 to 180 up to the limit. With release 540 and limit 720,
            // turned 270 gives phase 50 and turned 630 gives 140. The widest swing comes at nine
            // tenths of the way to the release, and the vine is straight again at the limit.
            const float phase = v->turned < v->release
                                    ? (v->release > 0.0f ? v->turned / v->release * 100.0f : 100.0f)
                                    : 100.0f + (v->turned - v->release) / (v->limit - v->release) * 80.0f;
            swing = kwGetSine(static_cast<Angle>(Deg(phase))) * v->amplitude;
            v->swingChange = swing - v->swing;
        } else {
            // At the limit the vine stops turning, while speed and swingChange fade by 5% a frame,
            // so the trailing bend eases out instead of snapping straight.
            v->turned = v->limit;
            v->speed *= 0.95f;
            v->swingChange *= 0.95f;
            swing = 0.0f;
            step = 0.0f;
        }
        v->swing = swing;
        // turn is the yaw that is drawn and is kept between rides, whereas turned measures the
        // present ride alone.
        v->tilt = Deg(v->swing);
        v->turn += Deg(step);
        RolVineShape(task, v, TolveryVineChain(8));
    }
    if (v->catchTimer >= 0) {
        // Tested during a freeze as well, which is why a catch copies the mask into the latch
        // below.
        const std::int32_t p = PlayerWithinSquaredRadius(&v->tip, 100.0f);
        if (p >= 0) {
            if (v->catchTimer < 30) {
                // The pause starts over while a player is still at the tip.
                v->catchTimer = 0;
            } else {
                w->id = static_cast<std::uint8_t>(p);
                v->speed = RolVineCatchSpeed(p);
                PlayerForceAction(p, 9, 185);
                VibRequest(p, 2, 15, 2);
                v->catchTimer = -1;
                v->latch.latch = FrozenPlayersMask;
                // A new ride counts its angle from zero, although the vine starts from the yaw
                // where it last stopped.
                v->turned = 0.0f;
            }
        }
    } else if (runs) {
        const int p = w->id;
        // The player is placed before the release test, so a throw starts from this frame's tip.
        RolVineHold(task, v, p);
        // With a release angle the ride ends as soon as that angle is passed, while the speed is
        // still well above 0.5, so it throws. Without one, the vine turns to its limit and lets go
        // when the speed has faded below 0.1, from 3 after about 67 frames, and the player just
        // drops.
        const bool release = (v->release > 0.01f && v->turned > v->release) ||
                             (v->release < 0.01f && std::fabs(v->speed) < 0.1f);
        const CharacterWork* cw = PlayerCharacterWorks[p];
        if (release) {
            if (std::fabs(v->speed) > 0.5f) {
                // Throw strength is a tenth of the placement value plus the speed: rotation[2] of
                // 49 and speed 6 give 11.
                RolVineLaunch(task, v, p,
                              static_cast<float>(static_cast<std::int16_t>(w->rotation[2] + 1)) * 0.1f +
                                  std::fabs(v->speed));
                VibRequest(p, 0, 15, 4);
                v->latch.done = 1;
            } else {
                // A slow let-go throws nothing, but the rider is let go: the
                // hang pose has no way out of its own, so without the fall
                // action the player would hang in the air where the vine stopped.
                VineLetGo(p);
            }
            // Starts the pause. Since latch.done is set by a throw alone, only a thrown ride ends
            // in VineRetire.
            v->catchTimer = 0;
        } else if ((cw && (cw->powerFlags & PlayerPowerDead)) || StageCleared) {
            VineLetGo(p);
            v->catchTimer = 0;
        }
    }
    if (v->catchTimer >= 0 && !FrozenPlayersMask && v->catchTimer < 30) {
        if (++v->catchTimer >= 30 && v->latch.done) VineRetire(task);
    }
}

} // namespace

// Gives the task its work block and node copy, which RolVineFree releases. Returns null when
// memory runs out; the task is then already set to free itself. The zeroed block starts the vine
// at rest.
RolVineWork* RolVineSetUp(Task* task, const KwObject* chain, TaskFunc display, std::int32_t catchTimer) {
    TaskWork* w = task->work;
    auto* v = static_cast<RolVineWork*>(MemCalloc(1, sizeof(RolVineWork), __FILE__, __LINE__));
    KwObject* nodes = v ? VineChainCopy(chain, 8, __FILE__, __LINE__) : nullptr;
    if (!nodes) {
        MemFree(v, __FILE__, __LINE__);
        task->exec = TaskFree;
        return nullptr;
    }
    v->nodes = nodes;
    v->nodeCount = 8;
    task->userData.pointer = v;
    task->display = display;
    task->destructor = RolVineFree;
    w->mode = 1;
    v->catchTimer = catchTimer;
    v->release = w->scale.z * 360.0f;
    // The next whole turn above the release angle: 540 gives 720, and 360 also gives 720. For a
    // release of zero or more, the limit is thus larger, and the swing phase never divides by
    // zero.
    v->limit = static_cast<float>(static_cast<std::uint32_t>(static_cast<std::int32_t>(v->release / 360.0f)) + 1u) * 360.0f;
    // Read as a signed angle, in degrees: 0x2000 gives 45 and 0xE000 gives -45.
    v->amplitude = static_cast<float>(static_cast<std::int16_t>(w->rotation[0])) / 32768.0f * 180.0f;
    const float len = (w->scale.y + 1.0f) * 100.0f;
    const auto rx = static_cast<Angle>(w->rotation[0]);
    // Works back from the placement point: going scale.x out and then len along a line leaning by
    // rotation[0] leads from the anchor to that point. The yaw is left out of this.
    v->anchor = {w->position.x - (len * kwGetSine(rx) + w->scale.x), w->position.y + len * kwGetCosine(rx),
                 w->position.z};
    // RolVineUpdate frees the task when it finds state 0, so the state must be set before the
    // first update.
    if (task->setStatus) task->setStatus->state = 1;
    return v;
}

void RolVineDraw(const Task* task, KwTexList* texList) {
    const RolVineWork* v = RolVineWorkOf(task);
    if (!v || !v->nodes) return;
    const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
    if (!PlayerInSphere(&at, 4000.0f)) return;
    kwSetTextureList(texList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Same placement as RolVineTip; the two must be changed together.
    kwTranslateMatrix(m, v->anchor.x, v->anchor.y, v->anchor.z);
    kwRotateMatrixY(m, static_cast<Angle>(task->work->rotation[1]));
    kwRotateMatrixY(m, static_cast<Angle>(v->turn));
    kwTranslateMatrix(m, task->work->scale.x, 0.0f, 0.0f);
    kwRotateMatrixZ(m, static_cast<Angle>(-0x4000));
    TolveryDrawChain(v->nodes);
    kwPopMatrixStack();
}

void RolVineFree(Task* task) {
    if (auto* v = RolVineWorkOf(task)) {
        MemFree(v->nodes, __FILE__, __LINE__);
        MemFree(v, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

// A freeze stops the vines, apart from one whose latch was set by a catch during that freeze.
bool VineRuns(const VineLatch& v) { return !FrozenPlayersMask || v.latch; }

void VineUpright(int player) {
    // A rope holds its rider head down in x and z (the rope's half turns);
    // the same stance upright is the half turn about y, with the small
    // lean kept: (0x8000 - x, y + 0x8000, z - 0x8000).
    TaskWork* pw = player >= 0 && player < 2 ? PlayerTaskWorks[player] : nullptr;
    if (!pw) return;
    // Leaning a quarter turn or more from head down means the player is not in the rope pose and
    // is left alone. A second call therefore changes nothing: x 0x8100 becomes -0x100, whose lean
    // then falls outside the range.
    const auto lean = static_cast<std::int16_t>(static_cast<std::uint16_t>(pw->rotation[0] - 0x8000));
    if (lean <= -0x4000 || lean >= 0x4000) return;
    pw->rotation[0] = static_cast<Angle>(0x8000 - pw->rotation[0]);
    pw->rotation[1] = static_cast<Angle>(pw->rotation[1] + 0x8000);
    pw->rotation[2] = static_cast<Angle>(pw->rotation[2] - 0x8000);
}

// The angles are turned first, while they still hold the pose the vine wrote.
void VineLetGo(int player) {
    VineUpright(player);
    PlayerForceAction(player, 15, 0);
}

void VineRetire(Task* task) {
    if (task->setStatus) ObjectDeletePermanent(task);
    task->exec = TaskFree;
}

// The limit is a squared distance, so 100 means 10 units. The distance is taken from the player's
// collision shape 0, not from the task position. If both players are near, the lower index wins;
// -1 means neither.
std::int32_t PlayerWithinSquaredRadius(const KwVector* point, float squaredRadius) {
    for (int p = 0; p < 2; ++p) {
        const TaskWork* w = PlayerTaskWorks[p];
        if (!w) continue;
        KwVector c = {};
        ColliShapeWorldPos(w, 0, &c);
        const float dx = c.x - point->x, dy = c.y - point->y, dz = c.z - point->z;
        if (dx * dx + dy * dy + dz * dz < squaredRadius) return p;
    }
    return -1;
}

// The tip is the centre of the last joint's model, or the joint's origin when there is no model of
// that form. The angles come from the direction of the joint's x axis, along which the chain runs.
VineTip VineTipFromMatrix(const KwMatrix& m, const KwObject* last) {
    VineTip t = {};
    KwVector centre = {0.0f, 0.0f, 0.0f};
    if (last && last->model && last->form == KwModelForm::ChunkOrGc) centre = static_cast<const KwGcModel*>(last->model)->centre;
    kwTransformPoint(&m, &t.tip, &centre, 0);
    const KwVector x = {1.0f, 0.0f, 0.0f};
    KwVector d = {};
    kwTransformVector(&x, &d, &m);
    constexpr double UnitsPerRadian = 10430.38;
    // An axis pointing straight down gives a half turn, about 0x8000 of either sign.
    t.angleZ = static_cast<std::int32_t>(std::atan2(d.x, d.y) * UnitsPerRadian);
    // The root is never negative, so angleX stays within a quarter turn either way. The max guards
    // against rounding that takes d.z just past 1.
    t.angleX = static_cast<std::int32_t>(std::atan2(d.z, std::sqrt(std::max(0.0f, 1.0f - d.z * d.z))) * UnitsPerRadian);
    return t;
}

// The first joint takes the whole tilt, the others take the trailing bends and the last one half
// of them. Spacing is applied to the unchanged chain, so repeated calls do not stretch the vine.
void RolVineBend(KwObject* nodes, const KwObject* chain, int count, std::int32_t a1, std::int32_t a2, std::int32_t a3,
                 float spacing) {
    for (int i = 0; i < count; ++i) {
        KwObject& n = nodes[i];
        const bool last = i == count - 1;
        n.angles[1] = static_cast<Angle>(i == 0 ? 0 : (last ? a1 / 2 : a1));
        n.angles[2] = static_cast<Angle>(i == 0 ? a2 : (last ? a3 / 2 : a3));
        n.flags &= ~0x2u;
        n.position.x = chain[i].position.x * spacing;
    }
}

// Needs the anchor already set in the work block. RolVineShape passes one joint less than the
// chain has, so the player hangs just above its end.
VineTip RolVineTip(const Task* task, const KwObject* nodes, int count, float radius, std::int32_t turn) {
    const RolVineWork* v = RolVineWorkOf(task);
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, v->anchor.x, v->anchor.y, v->anchor.z);
    kwRotateMatrixY(&m, static_cast<Angle>(task->work->rotation[1]));
    kwRotateMatrixY(&m, static_cast<Angle>(turn));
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

void RolVineShape(Task* task, RolVineWork* v, const KwObject* chain) {
    const TaskWork* w = task->work;
    // A zero radius stands still: no carrying step from it.
    const std::int32_t a1 = w->scale.x != 0.0f ? Deg(-2.0f * v->speed / (Pi2 * w->scale.x) * 360.0f) : 0;
    const float length = w->scale.y + 1.0f;
    // The bend against the swing follows the change of swing in this frame; a length of zero gives
    // no bend.
    const std::int32_t a3 = length != 0.0f ? Deg(-25.0f * 360.0f * v->swingChange / (Pi2 * 100.0f * length)) : 0;
    RolVineBend(v->nodes, chain, v->nodeCount, a1, v->tilt, a3, w->scale.y + 1.0f);
    const VineTip tip = RolVineTip(task, v->nodes, v->nodeCount - 1, w->scale.x, v->turn);
    v->tip = tip.tip;
    v->tipAngleX = tip.angleX;
    v->tipAngleZ = tip.angleZ;
}

// Without velocity data the player still gets the lowest speed, 3. Faster players are held to 10.
float RolVineCatchSpeed(int player) {
    const PlayerVelocityView* pv = PlayerVelocityOf(PlayerVelocityWorks[player]);
    const float speed = pv ? std::sqrt(pv->velocity.x * pv->velocity.x + pv->velocity.y * pv->velocity.y +
                                       pv->velocity.z * pv->velocity.z)
                           : 0.0f;
    return std::clamp(speed, 3.0f, 10.0f);
}

void RolVineHold(const Task* task, const RolVineWork* v, int player) {
    const TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, v->tip.x, v->tip.y, v->tip.z);
    kwRotateMatrixZ(&m, static_cast<Angle>(-v->tipAngleZ));
    kwRotateMatrixX(&m, static_cast<Angle>(v->tipAngleX + 0x8000));
    kwRotateMatrixY(&m, static_cast<Angle>(v->turn + w->rotation[1]));
    // The hang point sits below and behind the tip in the tip's frame; the
    // rider's own angles follow the rope without offsets.
    const KwVector hang = {-2.0f, -7.0f, 0.0f};
    KwVector out = {};
    kwTransformPoint(&m, &out, &hang, 0);
    PlayerSetPosition(player, out.x, out.y, out.z);
    if (TaskWork* pw = PlayerTaskWorks[player]) {
        // The half turn puts the player head down, and VineUpright looks for exactly this form at
        // the let-go.
        pw->rotation[0] = v->tipAngleX + 0x8000;
        pw->rotation[1] = -(v->turn + w->rotation[1]);
        pw->rotation[2] = -v->tipAngleZ;
    }
}

void RolVineLaunch(const Task* task, const RolVineWork* v, int player, float factor) {
    // In the vine's frame x points out from the axis and z lies along the circle. The fixed 1
    // gives the rise and keeps the length above zero. Speed 6 without swing gives about (0, 0.16,
    // -0.99); speed 3 rises more steeply, at 0.32.
    KwVector d = {-v->swingChange, 1.0f, -v->speed};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d = {d.x / len, d.y / len, d.z / len};
    KwMatrix r = kwIdentityMatrix();
    kwRotateMatrixY(&r, static_cast<Angle>(v->turn + task->work->rotation[1]));
    KwVector dir = {};
    kwTransformVector(&d, &dir, &r);
    // The let-go comes before the launch, as in the other two vines.
    VineLetGo(player);
    PlayerLaunchFacing(player, &dir, factor);
}

RolVineWork* RolVineWorkOf(const Task* task) { return task ? static_cast<RolVineWork*>(task->userData.pointer) : nullptr; }

void ROLTUTA(Task* task) {
    switch (task->work->mode) {
    case 0: RolVineStart(task); break;
    case 1: RolVineUpdate(task); break;
    default: task->work->mode = 0; break;
    }
}
