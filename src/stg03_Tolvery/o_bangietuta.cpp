// The bungee vine (BANGIETUTA): a 2600-unit vine that catches a player at its
// tip, rests, drops with it like a bungee rope, bounces, and once stretched
// springs back up and hands the player to the scripted jump. While free it
// swings as a two-axis pendulum.
#include "src/stg03_Tolvery/Stage03.h"
#include "src/stg03_Tolvery/TolveryInternal.h"

#include "graphics/kw/KwChunkDraw.h"

#include "graphics/kw/KwLibrary.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/misc/Misc.h"

#include <algorithm>
#include <cmath>

namespace {

using tolvery::Deg;
using tolvery::UnitsPerDegree;

// Scales the matrix's three axes (the node's scale before its turns).
void BangieScaleMatrix(KwMatrix* m, const KwVector& s) {
    // Multiplies the first three entries of each row and leaves the fourth, the translation,
    // alone.
    for (int r = 0; r < 3; ++r) {
        m->m[r * 4 + 0] *= s.x;
        m->m[r * 4 + 1] *= s.y;
        m->m[r * 4 + 2] *= s.z;
    }
}

bool BangieJumpHeld(int player) { return player >= 0 && player < 2 && (PadStates[player].held & PadA) != 0; }

void BangieVineDisplay(Task* task) { BangieVineDraw(task, TolveryTexList()); }

// Starting the catch timer at 120 makes the vine ready to catch at once, with no cooldown.
void BangieStart(Task* task) { BangieSetUp(task, TolveryVineChain(23), BangieVineDisplay, 120); }

// One frame of a vine that is set up. The sign of catchTimer holds the state: negative while a
// player hangs on, 0 to 119 while cooling down, 120 when ready. Positive speed lengthens the vine
// and negative speed draws it up.
void BangieRun(Task* task) {
    TaskWork* w = task->work;
    BangieWork* v = BangieWorkOf(task);
    if (task->setStatus && task->setStatus->state == 0) {
        task->exec = TaskFree;
        return;
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // With no player inside 4000 units nothing below runs, so length, swing and timers stand
    // still.
    if (!PlayerInSphere(&at, 4000.0f)) return;
    const bool held = v->catchTimer < 0;
    const int p = w->subMode;  // the holding player
    const bool runs = VineRuns(v->latch);
    // Byte +3: stretched; timer word: bottom hit.
    std::uint8_t& stretched = w->id;
    if (runs) {
        BangieSway(v);

        if (held) {
            if (v->speed < -2.0f) SeRequestTimed(4, task, 1, 0, 5);
            if (v->speed > 2.0f) SeRequestTimed(2, task, 1, 0, 5);
        }
        // holdFrames restarts at each catch, so the length stands still during the rest. A held
        // vine also loses its speed here, which cancels the pull added at the end of the previous
        // frame.
        if (v->holdFrames >= BangieRestFrames) v->length += v->speed;
        else if (held) v->speed = 0.0f;
        // A held vine on its way up moves at 4 units a frame or faster, so the weaker recoil
        // cannot stall.
        if (held && v->speed > -4.0f && v->speed < 0.0f) v->speed = -4.0f;
        if (w->timer == 0) {
            // Without the jump button the drop turns back at BangieTurnLength; holding it lets the
            // vine run on to BangieFullLength.
            const bool turnEarly = held && !BangieJumpHeld(p);
            if (turnEarly && v->length > BangieTurnLength && v->speed > 0.0f) {
                // The early turn keeps 30 percent of the speed: 10 down becomes 3 up, which the
                // minimum above raises to 4 on a later frame.
                v->speed = -std::fabs(v->speed) * 0.3f;
                stretched = 1;
                // The timer marks the bottom as reached, so the sound and the rumble come once;
                // later overshoots are just stopped at full length.
                w->timer = 1;
                SeRequest(3, task, 1, 0);
                VibRequest(p, 0, 18, 4);
            } else if (!turnEarly && v->length > BangieFullLength && v->speed > 0.0f) {
                v->length = BangieFullLength;
                v->speed = 0.0f;
                stretched = 1;
                w->timer = 1;
                SeRequest(3, task, 1, 0);
                if (held) VibRequest(p, 0, 18, 4);
            }
        } else if (v->length > BangieFullLength && v->speed > 0.0f) {
            v->length = BangieFullLength;
            v->speed = 0.0f;
        }
        if (!stretched) {
            // Upper end of the travel before the stretch: the vine is never shorter than its
            // starting length and bounces back at full speed.
            if (v->length < BangieFullLength - w->scale.x) {
                v->length = BangieFullLength - w->scale.x;
                v->speed = -v->speed;
            }
        } else if (v->length < 2450.0f - w->scale.z) {
            // After the stretch the vine may draw up further, to 2450 less scale.z. Bounces during
            // the cooldown lose 30 percent of their speed.
            v->length = 2450.0f - w->scale.z;
            v->speed = -v->speed;
            if (v->catchTimer > 0) v->speed *= 0.7f;
        }
        // Splits the missing length in two. Up to scale.z the whole vine is raised by drop; beyond
        // that a stretched vine takes up the rest as ripples through extra. With scale.z 100 and a
        // length 250 short of full, drop is 100 and extra 150.
        if (!stretched || v->length >= BangieFullLength - w->scale.z) {
            v->drop = BangieFullLength - v->length;
            v->extra = 0.0f;
        } else {
            v->drop = w->scale.z;
            v->extra = (BangieFullLength - w->scale.z) - v->length;
        }
        // Must follow the drop and extra above and come before the hold and the catch test, which
        // both read the tip it stores.
        BangieShape(task, v, TolveryVineChain(23));
    }
    if (v->catchTimer < 0) {
        // The player is kept at the tip even on frames when the vine itself does not run.
        BangieHold(task, v, p, {0.0f, -16.5f, -2.0f});
        if (runs) {
            const std::int32_t before = v->holdFrames++;
            if (before > BangieRestFrames) PlayerForceAction(p, 9, BangieJumpHeld(p) ? 188 : 187);
            // The rest ends with a push of 2 downward, and from the next frame the length follows
            // the speed.
            if (v->holdFrames == BangieRestFrames) v->speed = 2.0f;
        }
        if (runs) {
            const CharacterWork* cw = PlayerCharacterWorks[p];
            // The spring has drawn the vine up to where the ripples begin: the player is let go
            // into the jump, and the done mark lets the vine retire below. Speed is turned round
            // at 80 percent, so 5 up becomes 4 down.
            if (stretched && v->length <= BangieFullLength - w->scale.z) {
                VineLetGo(p);
                if (const TaskWork* pw = PlayerTaskWorks[p]) {
                    const KwVector from = {pw->position.x, pw->position.y, pw->position.z};
                    TavikJumpCreate(p, &from);
                }
                VibRequest(p, 0, 15, 4);
                v->latch.done = 1;
                v->catchTimer = 0;
                v->speed *= -0.8f;
            } else if ((cw && (cw->powerFlags & PlayerPowerDead)) || StageCleared) {
                VineLetGo(p);
                v->catchTimer = 0;
                v->speed *= -0.8f;
            }
            // The weight of the hanging player, added each running frame against the spring below.
            v->speed += 0.2f;
        }
    }
    // The spring pulls in proportion to length, ten times harder once stretched. At length 2500 it
    // takes 0.035 or 0.35 a frame; against the player's 0.2 that means a net fall of 0.165 before
    // the stretch and a net rise of 0.15 after it.
    if (runs) v->speed -= stretched ? v->length * 0.00014f : v->length * 0.1f * 0.00014f;
    if (v->catchTimer >= 0) {
        const std::int32_t found = PlayerWithinSquaredRadius(&v->tip, 400.0f);
        if (found >= 0) {
            // Touching the tip too early restarts the cooldown, so the player has to stay away for
            // the full 120 frames.
            if (v->catchTimer < 120) {
                v->catchTimer = 0;
            } else if (BangieCatchSway(task, v, found)) {
                v->catchTimer = -1;
                w->subMode = static_cast<std::uint8_t>(found);
                v->holdFrames = 0;
                PlayerForceAction(found, 9, 189);
                // Keeps the freeze mask of the moment of the catch; the first frame without a
                // freeze clears it.
                v->latch.latch = FrozenPlayersMask;
                VibRequest(found, 2, 15, 2);
            }
        }
    }
    if (!FrozenPlayersMask) {
        v->latch.latch = 0;
        if (v->catchTimer >= 0 && v->catchTimer < 120) ++v->catchTimer;
    }
    if (stretched && v->latch.done) VineRetire(task);
}

} // namespace

// Steps the two-axis pendulum: speed moves the angle, then the new angle pulls the speed back by
// 0.002 of itself, about 140 frames a swing. Damping of 1 percent acts only when the squared swing
// exceeds 0.2, so small swings keep going.
void BangieSway(BangieWork* v) {
    v->swingSpeedA = std::clamp(v->swingSpeedA, -0.2f, 0.2f);
    v->swingSpeedB = std::clamp(v->swingSpeedB, -0.2f, 0.2f);
    v->swingA += v->swingSpeedA;
    v->swingB += v->swingSpeedB;
    const bool wide = v->swingA * v->swingA + v->swingB * v->swingB > 0.2f;
    v->swingSpeedA = (wide ? 0.99f * v->swingSpeedA : v->swingSpeedA) - 0.002f * v->swingA;
    v->swingSpeedB = (wide ? 0.99f * v->swingSpeedB : v->swingSpeedB) - 0.002f * v->swingB;
    v->swingA = std::clamp(v->swingA, -5.0f, 5.0f);
    v->swingB = std::clamp(v->swingB, -5.0f, 5.0f);
}

void BangieShape(const Task* task, BangieWork* v, const KwObject* chain) {
    // The ripple peaks when extra is 150, as 150 * 0.6 is 90 degrees and gives the full 90. The
    // shortest stretched length allows an extra of BangieFullLength - 2450.
    const float amplitude = 90.0f * kwGetSine(static_cast<Angle>(Deg(v->extra * 0.6f)));
    BangieVineBend(v->nodes, chain, Deg(v->swingSpeedB * 14.0f), Deg(v->swingSpeedA * 14.0f), Deg(v->swingA * 0.3f),
                   Deg(v->swingB * 0.3f), amplitude, 1.0f);
    // The last node only turns the end back, so the tip is measured over the nodes before it.
    const VineTip tip = BangieVineTip(task, v->nodes, v->nodeCount - 1);
    v->tip = tip.tip;
    v->tipAngleX = tip.angleX;
    v->tipAngleZ = tip.angleZ;
}

// Turns the hang offset with the tip before adding it, so the player tilts around the grip. The
// same tip angles go into the player's rotation to keep body and vine aligned.
void BangieHold(const Task* task, const BangieWork* v, int player, const KwVector& hang) {
    const TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, v->tip.x, v->tip.y, v->tip.z);
    kwRotateMatrixZ(&m, static_cast<Angle>(-v->tipAngleZ));
    kwRotateMatrixX(&m, static_cast<Angle>(v->tipAngleX + 0x8000));
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    KwVector out = {};
    kwTransformPoint(&m, &out, &hang, 0);
    PlayerSetPosition(player, out.x, out.y, out.z);
    if (TaskWork* pw = PlayerTaskWorks[player]) {
        pw->rotation[0] = v->tipAngleX + 0x8000;
        pw->rotation[1] = 0x8000 - w->rotation[1];
        pw->rotation[2] = -v->tipAngleZ;
    }
}

// Turns the player's velocity back by the vine's heading and uses its level part as the first
// swing speed. BangieSway then limits each axis to 0.2. Returns false, with the swing untouched,
// when the player has no velocity record.
bool BangieCatchSway(const Task* task, BangieWork* v, int player) {
    const PlayerVelocityView* pv = PlayerVelocityOf(PlayerVelocityWorks[player]);
    if (!pv) return false;
    KwMatrix r = kwIdentityMatrix();
    kwRotateMatrixY(&r, static_cast<Angle>(-task->work->rotation[1]));
    KwVector local = {};
    kwTransformVector(&pv->velocity, &local, &r);
    // A player caught standing still starts a tiny random sway.
    if (std::sqrt(local.x * local.x + local.z * local.z) < 0.0005f) {
        local.x = (static_cast<float>(GameRand()) / 32768.0f - 0.5f) * 0.001f;
        local.z = (static_cast<float>(GameRand()) / 32768.0f - 0.5f) * 0.001f;
    }
    v->swingSpeedA = local.x;
    v->swingSpeedB = local.z;
    return true;
}

// Allocates the record and its own copy of the 23 nodes. If either fails, the task is set to free
// itself and null is returned; destructor and userData are set only once both exist.
BangieWork* BangieSetUp(Task* task, const KwObject* chain, TaskFunc display, std::int32_t catchTimer) {
    TaskWork* w = task->work;
    auto* v = static_cast<BangieWork*>(MemCalloc(1, sizeof(BangieWork), __FILE__, __LINE__));
    KwObject* nodes = v ? VineChainCopy(chain, 23, __FILE__, __LINE__) : nullptr;
    if (!nodes) {
        MemFree(v, __FILE__, __LINE__);
        task->exec = TaskFree;
        return nullptr;
    }
    task->display = display;
    task->destructor = BangieVineFree;
    task->userData.pointer = v;
    v->nodes = nodes;
    v->nodeCount = 23;
    w->mode = 1;
    v->catchTimer = catchTimer;
    // The anchor is one full length above the placed position, and drop plus length starts out
    // equal to BangieFullLength.
    v->anchor = {w->position.x, w->position.y + BangieFullLength, w->position.z};
    v->drop = w->scale.x;
    v->length = BangieFullLength - w->scale.x;
    v->swingSpeedA = 0.001f;
    v->swingSpeedB = -0.001f;
    w->id = 0;
    w->timer = 0;
    if (task->setStatus) task->setStatus->state = 1;
    return v;
}

// The anchor, heading and quarter turn here must match BangieVineTip, or the player would hang
// beside the drawn vine. The quarter turn points the chain's x axis downward.
void BangieVineDraw(const Task* task, KwTexList* texList) {
    const BangieWork* v = BangieWorkOf(task);
    if (!v || !v->nodes) return;
    const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
    if (!PlayerInSphere(&at, 4000.0f)) return;
    kwSetTextureList(texList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, v->anchor.x, v->anchor.y + v->drop, v->anchor.z);
    kwRotateMatrixY(m, static_cast<Angle>(task->work->rotation[1]));
    kwRotateMatrixZ(m, static_cast<Angle>(-0x4000));
    TolveryDrawChain(v->nodes);
    kwPopMatrixStack();
}

void BangieVineFree(Task* task) {
    if (auto* v = BangieWorkOf(task)) {
        MemFree(v->nodes, __FILE__, __LINE__);
        MemFree(v, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

BangieWork* BangieWorkOf(const Task* task) { return task ? static_cast<BangieWork*>(task->userData.pointer) : nullptr; }

// Poses the 23 nodes: three at the root share a3 and a4, nineteen carry the swing bend and the
// ripple, and the last turns back part of it. Offsets are read from the untouched chain, so
// calling this every frame does not compound the spacing.
void BangieVineBend(KwObject* nodes, const KwObject* chain, std::int32_t a1, std::int32_t a2, std::int32_t a3,
                    std::int32_t a4, float amplitude, float spacing) {
    for (int i = 0; i < 3; ++i) {
        nodes[i].flags &= ~0x2u;
        nodes[i].position.x = chain[i].position.x * spacing;
        nodes[i].angles[2] = static_cast<Angle>(a3 / 3);
        nodes[i].angles[1] = static_cast<Angle>(a4 / 3);
    }
    std::int32_t sum = 0;
    for (int k = 0; k < 19; ++k) {
        const auto phase = static_cast<Angle>((0x2000 * k) & 0xFFFF);
        // The ripple repeats every 8 nodes, and this envelope falls from a quarter turn almost to
        // zero, so it fades toward the tip.
        const auto envelope = static_cast<Angle>((0x4000 - 0x35E * k) & 0xFFFF);
        const auto d = static_cast<std::int32_t>(-UnitsPerDegree * amplitude * kwGetSine(phase) * kwGetSine(envelope));
        // After each node sum equals a1 - d, so e is just the change since the node before. With
        // a1 at 100 and no ripple, e is 100 for the first node and 0 for the rest.
        const std::int32_t e = a1 - d - sum;
        sum += e;
        KwObject& n = nodes[3 + k];
        n.angles[1] = static_cast<Angle>(a1 + e);
        n.angles[2] = static_cast<Angle>(a2);
        n.angles[0] = 0;
        n.flags &= ~0x2u;
    }
    KwObject& end = nodes[22];
    end.angles[0] = 0;
    // Uses three times the truncated third, exactly what the root nodes added: for 100 that is 99,
    // not 100.
    end.angles[1] = static_cast<Angle>(-(3 * (a4 / 3) + sum));
    end.angles[2] = static_cast<Angle>(-3 * (a3 / 3));
}

// Walks the chain with each node inside the frame of the one before: move, scale, then turn about
// Z, Y and X. The task must already hold its record, and drop must be up to date.
VineTip BangieVineTip(const Task* task, const KwObject* nodes, int count) {
    const BangieWork* v = BangieWorkOf(task);
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, v->anchor.x, v->anchor.y + v->drop, v->anchor.z);
    kwRotateMatrixY(&m, static_cast<Angle>(task->work->rotation[1]));
    kwRotateMatrixZ(&m, static_cast<Angle>(-0x4000));
    const KwObject* last = nullptr;
    for (int i = 0; i < count; ++i) {
        const KwObject& n = nodes[i];
        kwTranslateMatrix(&m, n.position.x, n.position.y, n.position.z);
        BangieScaleMatrix(&m, n.scale);
        kwRotateMatrixZ(&m, n.angles[2]);
        kwRotateMatrixY(&m, n.angles[1]);
        kwRotateMatrixX(&m, n.angles[0]);
        last = &n;
    }
    return VineTipFromMatrix(m, last);
}

// Mode 0 sets the vine up and BangieSetUp moves it to 1 on success; an unknown mode goes back to
// 0.
void BANGIETUTA(Task* task) {
    switch (task->work->mode) {
    case 0: BangieStart(task); break;
    case 1: BangieRun(task); break;
    default: task->work->mode = 0; break;
    }
}
