// The robot guards of stage 26 and the radar: two flying guards patrol one
// closed loop half a loop apart, sweeping a search beam ahead of them. A guard
// that catches player 1 in its beam widens it and watches; kept there for 150
// updates, or touched on its body, it raises the alarm and the alarm eyes come.
// When the eyes are gone it patrols on, blind for ten seconds. The radar tints
// the whole screen with a pulse whose colour and rate tell how near the
// nearest watching guard is, and beeps at that rate.
#include "src/stg26_Nestrun/Stage26Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwBackBuffer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

// One slot per guard index, null while no such guard exists. ObjectRobotCreate fills a slot and
// the destructor empties it; FogRaderCreate empties both, so the radar has to be created before
// the guards or it will not see them.
RobotWork* RobotTable[2] = {};
// Copies that outlast the guards, so a reader must test the matching RobotTable slot before
// trusting a position.
KwVector RobotPositions[2] = {};
// While this is 1 a patrolling guard goes over to waiting, and a waiting one does not return to
// patrol.
std::int32_t NestrunAlarm = 0;
std::int32_t NestrunLiveEyes = 0;
std::int32_t NestrunEyeSpotCount = 0;
std::uint32_t RadarColour = 0;
// Keeps its last value once the radar has gone quiet, so that the pulse under way can run out at
// its old rate.
float RadarSpeed = 0.0f;
std::int32_t RadarOn = 0;
Task* FogRaderTask = nullptr;

namespace {

const char RobotSource[] = "o_nr_robot";

// The search beam: two tubes ahead of the guard; the body child's sphere.
constexpr CollisionShape RobotBeamShapes[2] = {
    {0, ColliFormOrientedCylinder, 0x70, 0x0C, ColliShapeAltRotation, {0.0f, -9.92f, -35.0f}, 30.0f, 25.0f, 0.0f, 0,
     0x4000, 0, 0},
    {0, ColliFormOrientedCylinder, 0x70, 0x0C, ColliShapeAltRotation, {0.0f, -9.92f, -85.0f}, 50.0f, 25.0f, 0.0f, 0,
     0x4000, 0, 0}};
constexpr CollisionShape RobotBodyShape = {0, ColliFormSphere, 0x77, 0x0C, ColliShapeAltRotation, {0.0f, -10.0f, 0.0f},
                                           20.0f, 0.0f, 0.0f, 0, 0, 0, 0};
// Applied to both sizes of each tube: the nearer one goes from 30 and 25 to 210 and 175, the
// farther one from 50 and 25 to 350 and 175.
constexpr float BeamFactor = 7.0f;

// The patrol loop, data of the program: a closed ring round the base's middle
// yard at flying height.
struct PatrolLoop {
    float points[RobotPathPoints][3];
    StagePath path;
    PatrolLoop() {
        // The index is taken modulo 300, so point 300 is exactly point 0 and the ring closes
        // without a rounding gap. Point 0 lies at (0, 28, -80), point 75 a quarter round at about
        // (200, 28, -250).
        for (int i = 0; i < RobotPathPoints; ++i) {
            const float a = 6.2831853f * static_cast<float>(i % 300) / 300.0f;
            points[i][0] = 200.0f * std::sin(a);
            points[i][1] = 28.0f;
            points[i][2] = -250.0f + 170.0f * std::cos(a);
        }
        // The path points into this very object, so a copied PatrolLoop would still refer to the
        // first one's array. Loop() hands out a single static instance by reference.
        path = {0, RobotPathPoints, 1201.0f, points};
    }
};

// Unlinks before freeing. A node without a predecessor is the first one, so the head itself moves
// on; the caller must have read node->next beforehand if it still needs it.
void NodeFree(RobotTrailNode** head, RobotTrailNode* node) {
    if (node->previous) node->previous->next = node->next;
    else *head = node->next;
    if (node->next) node->next->previous = node->previous;
    MemFree(node, RobotSource, 1607);
}

// Stores the world position at birth, not a link to the guard, so the sprites stay behind as it
// flies on. Nodes go in at the front, newest first. If memory runs out, one puff is missing and
// nothing else changes.
void NodeAdd(RobotTrailNode** head, Task* owner, const KwMatrix& m, const KwVector& local, float scale) {
    auto* n = static_cast<RobotTrailNode*>(MemAlloc(sizeof(RobotTrailNode), RobotSource, 1575));
    if (!n) return;
    KwVector at{};
    kwTransformPoint(&m, &at, &local, 0);
    *n = {at.x, at.y, at.z, scale, 0, nullptr, *head, owner};
    if (*head) (*head)->previous = n;
    *head = n;
}

void NodesAge(RobotTrailNode** head, int life) {
    for (RobotTrailNode* n = *head; n;) {
        // Read before NodeFree, which may release the node the loop stands on.
        RobotTrailNode* next = n->next;
        if (++n->age >= life) NodeFree(head, n);
        n = next;
    }
}

void NodesFreeAll(RobotTrailNode** head) {
    while (*head) NodeFree(head, *head);
}

// Without a player the distance is 99999, beyond the ranges tested here, so a guard goes inactive.
// Very small squared distances count as 0.
float DistanceToPlayer(const TaskWork* w) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return 99999.0f;
    const float dx = w->position.x - p->position.x, dy = w->position.y - p->position.y,
                dz = w->position.z - p->position.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    return d2 < 0.025f ? 0.0f : std::sqrt(d2);
}

// Null unless both tubes exist, so that BeamWiden never indexes past a shorter shape list.
CollisionShape* BeamShapes(Task* task) {
    CollisionRecord* rec = task->work ? task->work->collision : nullptr;
    return rec && rec->shapeCount >= 2 ? rec->shapes : nullptr;
}

// The beam widened for watching or back to its patrol size, once each way.
void BeamWiden(Task* task, RobotWork* r, bool widen) {
    // The guard's tracking flag is the record of the current size. Without this test a second
    // widening would take the 30 of the first tube to 1470, and a second narrowing would leave it
    // below its patrol size.
    if (r->tracking == (widen ? 1 : 0)) return;
    if (CollisionShape* s = BeamShapes(task)) {
        for (int i = 0; i < 2; ++i) {
            s[i].a = widen ? s[i].a * BeamFactor : s[i].a / BeamFactor;
            s[i].b = widen ? s[i].b * BeamFactor : s[i].b / BeamFactor;
        }
        // The radius of the whole record depends on the shapes just changed, so it has to be
        // worked out again.
        ColliCalcRadius(task);
    }
    r->tracking = widen ? 1 : 0;
}

void RecordFlagClear(Task* task) {
    if (task && task->work && task->work->collision) task->work->collision->flags &= ~ColliRecTouched;
}

// The cursor is shared, so it is reset before each query to search from the first hit. The hits
// come from an earlier registration, which is why callers look at r->registered as well.
Task* BeamHit(Task* task) {
    ColliHitCursorReset();
    return ColliGetPlayerHitTask(task);
}

// Only notes the wish: ObjectRobotExec changes the state at the start of its next update. A later
// request in the same update replaces an earlier one, and -1 means none.
void StateRequest(RobotWork* r, int state) { r->nextState = state; }

void Hum(Task* task) {
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    // The address plus 2 is only a key for the sound's owner. It differs from the plus 1 of the
    // alarm sound, so the two do not share an owner on the same guard.
    SeRequestAtTimed(2, at, reinterpret_cast<const char*>(task) + 2, 1, 50, 15);
}

// A blind guard, one not registered in the last update, or a hidden player ends the check at once.
// The beam is asked first and leads to tracking (2); only without a beam hit is the body asked,
// and a touch there goes straight to the alarm (3).
void Detect(Task* task, RobotWork* r) {
    if (r->cooldown != 0 || r->registered != 1 || NestrunPlayerHidden()) return;
    if (BeamHit(task)) {
        RecordFlagClear(task);
        StateRequest(r, 2);
    } else if (r->body) {
        ColliHitCursorReset();
        if (ColliGetPlayerHitTask(r->body)) {
            RecordFlagClear(r->body);
            StateRequest(r, 3);
        }
    }
}

// Moves the guard along the loop but drops the path's pitch and heading, since Watch turns it
// toward the player instead.
void Follow(Task* task, RobotWork* r, float s) {
    TaskWork* w = task->work;
    KwVector at = {w->position.x, w->position.y, w->position.z};
    Angle pitch = 0, heading = 0;
    RobotPathStep(RobotPatrolPath(), &r->pathPoint, &r->pathFraction, s, &at, &pitch, &heading);
    r->previous = {w->position.x, w->position.y, w->position.z};
    w->position = {at.x, at.y, at.z};
}

// Tracking and alarm: move along the loop toward the player, aim at them, let
// the roll settle.
void Watch(Task* task, RobotWork* r, bool towardPlayer) {
    TaskWork* w = task->work;
    // Within 35 units the guard holds its place. Otherwise it moves by +0.7 only when asked to
    // approach and the player is ahead on the segment; the alarm passes false and so keeps the
    // patrol's direction.
    if (DistanceToPlayer(w) > 35.0f) Follow(task, r, towardPlayer && RobotPlayerAhead(task) ? 0.7f : -0.7f);
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        Angle ty = 0, tx = 0;
        // The vector runs from the player to the guard because the guard's front is -z, where beam
        // and lamp sit. It starts from lamp height, 9.9187 below the guard, and ends 5 above the
        // player's position. The weights 1 and 10 favour the old angle, so the turn is gradual.
        VectorToAnglesYX(w->position.x - p->position.x, (w->position.y - 9.9187f) - (p->position.y + 5.0f),
                         w->position.z - p->position.z, &ty, &tx);
        w->rotation[0] = AngleInterpolate(tx, w->rotation[0], 1, 10);
        w->rotation[1] = AngleInterpolate(ty, w->rotation[1], 1, 10);
    }
    // A damped spring back to level: the roll pulls against itself and the speed loses 4 percent
    // per update. A roll of 1000 at rest gets a speed of -3 and stands at 997 after this update.
    r->rollSpeed = static_cast<std::int32_t>(static_cast<float>(r->rollSpeed) -
                                             (0.003f * static_cast<float>(w->rotation[2]) +
                                              0.04f * static_cast<float>(r->rollSpeed)));
    w->rotation[2] += r->rollSpeed;
}

// A guard too close behind the other stays here without looking or humming until the gap has
// opened.
void ModeWait(Task* task, RobotWork* r) {
    if (!NestrunPlayRunning() || RobotTooCloseBehind(task)) return;
    if (StageCleared == 0) Detect(task, r);
    if (!NestrunStageFinished()) Hum(task);
    // The test for -1 keeps a request that Detect has just made; without it the return to patrol
    // would overwrite the sighting.
    if (NestrunAlarm == 0 && GameFreeze == 0 && r->nextState == -1) StateRequest(r, 1);
}

void ModePatrol(Task* task, RobotWork* r) {
    TaskWork* w = task->work;
    KwVector at = {w->position.x, w->position.y, w->position.z};
    // The step is negative, so the guard goes through the points in falling order. The heading is
    // that of rising order, and since the front is -z the guard still flies nose first.
    RobotPathStep(RobotPatrolPath(), &r->pathPoint, &r->pathFraction, -0.7f, &at, &r->pathPitch, &r->pathHeading);
    r->previous = {w->position.x, w->position.y, w->position.z};
    const Angle before = w->rotation[1];
    w->rotation[0] = AngleInterpolate(r->pathPitch, w->rotation[0], 5, 100);
    w->rotation[1] = AngleInterpolate(r->pathHeading, w->rotation[1], 25, 1000);
    // The 16-bit cast gives the short way round: from 0xFFF0 to 0x0010 the turn is 32, not -65504.
    const auto d = static_cast<std::int16_t>(w->rotation[1] - before);
    // The guard banks into its turns. The target roll is 24 times the turn of this update, and the
    // spring pulls toward it: a turn of 50 from level gives t = 1200 and adds 3.6 to the speed,
    // cut to 3 if it was 0.
    const auto t = static_cast<std::int32_t>(24.0f * static_cast<float>(d) - static_cast<float>(w->rotation[2]));
    r->rollSpeed = static_cast<std::int32_t>(static_cast<float>(r->rollSpeed) + 0.003f * static_cast<float>(t) -
                                             0.04f * static_cast<float>(r->rollSpeed));
    w->rotation[2] += r->rollSpeed;
    w->position = {at.x, at.y, at.z};
    // The blindness runs down only on patrol, so time spent waiting does not shorten it.
    if (r->cooldown > 0) --r->cooldown;
    if (NestrunAlarm == 0 && StageCleared == 0 && GameFreeze == 0 && !RobotTooCloseBehind(task)) {
        Detect(task, r);
        if (!NestrunStageFinished()) Hum(task);
    } else {
        StateRequest(r, 0);
    }
}

void ModeTrackInit(Task* task, RobotWork* r) {
    r->previous = {task->work->position.x, task->work->position.y, task->work->position.z};
    BeamWiden(task, r, true);
}

void ModeTrack(Task* task, RobotWork* r) {
    Watch(task, r, true);
    // Returns before the checks below, so that neither a lost player nor the 150th frame can
    // replace the request to wait.
    if (NestrunStageFinished()) {
        BeamWiden(task, r, false);
        StateRequest(r, 0);
        return;
    }
    // Without a registration in the last update a missing hit proves nothing, so only a registered
    // beam can lose the player. Hiding loses them in either case.
    const bool lost = (r->registered == 1 && !BeamHit(task)) || NestrunPlayerHidden();
    if (lost) {
        RecordFlagClear(task);
        BeamWiden(task, r, false);
        StateRequest(r, 1);
    }
    // The frame count restarts at 0 on entering the state. This test comes after the one for a
    // lost player, so on this update the alarm replaces a return to patrol.
    if (r->frames == 150) {
        BeamWiden(task, r, false);
        StateRequest(r, 3);
    }
    SeRequestOnTaskTimed(task, 4, 22, 15);
}

void ModeAlarmInit(Task* task, RobotWork*) {
    EyeSpotsFind();
    // At most four eyes come, however many spots EyeSpotsFind has counted; with fewer spots there
    // is one eye per spot.
    const int n = NestrunEyeSpotCount < 4 ? NestrunEyeSpotCount : 4;
    NestrunAlarm = 1;
    // Zeroed before the eyes are created, so that the count starts afresh with this alarm.
    NestrunLiveEyes = 0;
    const void* owner = reinterpret_cast<const char*>(task) + 1;
    SeRequest(5, owner, 1, 0);
    SeSetVolume(owner, -1, 25);
    for (int k = 0; k < n; ++k) ObjectEyeCreate(k);
}

void ModeAlarm(Task* task, RobotWork* r) {
    Watch(task, r, false);
    // This runs in the same update as ModeAlarmInit, so the eyes must be counted as they are
    // created. With no eye spots the alarm ends at once.
    if (NestrunLiveEyes == 0) {
        StateRequest(r, 1);
        NestrunAlarm = 0;
        r->cooldown = 600;
    }
}

// The body carries the sphere on a task of its own and takes over the guard's pose before
// registering. It registers only while the guard is active and play is running, as the beam does.
void RobotBodyExec(Task* task) {
    Task* parent = task->parent;
    if (!parent || !parent->work || !task->work) return;
    std::memcpy(task->work->rotation, parent->work->rotation, sizeof task->work->rotation);
    task->work->position = parent->work->position;
    const RobotWork* r = RobotWorkOf(parent);
    if (r && r->active && NestrunPlayRunning()) ColliRegister(task);
}

void ObjectRobotDisplay(Task* task) {
    RobotWork* r = RobotWorkOf(task);
    if (!r || !r->active || !r->matrix) return;
    NestrunModelSet& m = NestrunModels();
    kwPushMatrixStack();
    KwMatrix* cur = kwGetCurrentMatrix();
    kwMultiplyMatrix(cur, cur, r->matrix);
    // The guard's model is turned half round against its pose matrix; the lamp is drawn without
    // this turn.
    kwRotateMatrixY(cur, 0x8000);
    kwSetTextureList(NestrunObjectTexList());
    kwWalkObjectTree(&m.guardRoot, kwDrawChunkModel);
    kwPopMatrixStack();
}

void ObjectRobotDisplayLamp(Task* task) {
    RobotWork* r = RobotWorkOf(task);
    if (!r || !r->active || !r->matrix) return;
    NestrunModelSet& m = NestrunModels();
    kwPushMatrixStack();
    KwMatrix* cur = kwGetCurrentMatrix();
    kwMultiplyMatrix(cur, cur, r->matrix);
    // Red while it can see, green while blind.
    CnkModelDrawTint(r->seeing ? 0xFFFF4C4Cu : 0xFF4CFF4Cu, &m.guardLamp.model);
    kwPopMatrixStack();
    // The sprites are drawn without fog. The old setting is put back at the end, and each change
    // is followed by a refresh.
    KwFogSettings& fog = kwFogSettings();
    const std::int8_t fogWas = fog.enable;
    fog.enable = 0;
    kwRefreshFog();
    SpriteRenderStateSet(1);
    for (const RobotTrailNode* n = r->flares; n; n = n->next) {
        const float c = kwGetCosine(static_cast<Angle>(n->age * 1024));
        // Maps the cosine from 1 down to 0.7071 onto 1 down to 0. A flare turns 1024 units per
        // update and would reach 45 degrees, and so 0, at age 8, when it is freed. At age 4, k is
        // about 0.74 and v is 106.
        const float k = (c - 0.7071f) / 0.2929f;
        if (k <= 0.0f) continue;
        const auto v = static_cast<std::uint32_t>(k * 192.0f * 0.75f) & 0xFFu;
        const KwVector at = {n->x, n->y + 2.5f, n->z};
        SpriteBillboardDraw(&at, 0.0f, c * 5.0f, c * 5.0f, 0, v << 24 | v << 16 | v << 8 | v, 0);
    }
    for (const RobotTrailNode* n = r->burners; n; n = n->next) {
        // The burners use the same curve stretched over 30 updates: age 15 gives k about 0.74 and
        // an alpha of 141. Their colour stays white and only the alpha and the size shrink, while
        // all four bytes of a flare fade together.
        const float c = kwGetCosine(static_cast<Angle>(static_cast<std::int32_t>(n->age / 30.0f * 8192.0f)));
        const float k = (c - 0.7071f) / 0.2929f;
        if (k <= 0.0f) continue;
        const auto a = static_cast<std::uint32_t>(255.0f * k * 0.75f) & 0xFFu;
        const KwVector at = {n->x, n->y, n->z};
        const float size = n->scale * 5.5f * k;
        SpriteBillboardDraw(&at, 0.0f, size, size, 0, a << 24 | 0xFFFFFFu, 0);
    }
    fog.enable = fogWas;
    kwRefreshFog();
}

void ObjectRobotDestructor(Task* task) {
    // RobotWorkOf answers only while exec is still ObjectRobotExec, so the guard's exec must not
    // be swapped before this runs, or its records would not be released.
    RobotWork* r = RobotWorkOf(task);
    if (!r) return;
    // The beam keeps no widening past the guard.
    BeamWiden(task, r, false);
    // Word 0 is the kind that ObjectRobotCreate set to 1; zeroing it gives the area up without
    // freeing it here.
    if (r->cameraArea) r->cameraArea->words[0] = 0;
    NodesFreeAll(&r->flares);
    NodesFreeAll(&r->burners);
    // The slot is emptied only if it still holds this guard, so one created later under the same
    // index keeps its entry.
    if (r->index >= 0 && r->index < 2 && RobotTable[r->index] == r) RobotTable[r->index] = nullptr;
    if (r->matrix) MemFree(r->matrix, RobotSource, 841);
    MemFree(r, RobotSource, 845);
    task->userData.pointer = nullptr;
}

const PatrolLoop& Loop() {
    static const PatrolLoop loop;
    return loop;
}

} // namespace

const StagePath* RobotPatrolPath() { return &Loop().path; }

bool NestrunPlayRunning() { return PlayActive && StageCleared != 1 && FrozenPlayersMask == 0 && MiniEventRunning != 1; }

bool NestrunStageFinished() { return StageEndRequest != 0; }

// The exec test makes sure the user pointer is really a RobotWork before the cast; any other task,
// or null, gives null.
RobotWork* RobotWorkOf(Task* task) {
    return task && task->exec == ObjectRobotExec ? static_cast<RobotWork*>(task->userData.pointer) : nullptr;
}

// Moves a place on a closed path by the signed distance s and reports position and direction
// there. A distance of 0 only reads the place. Null outputs are skipped, and a path that does not
// qualify leaves all arguments as they were.
void RobotPathStep(const StagePath* path, std::int32_t* point, float* fraction, float s, KwVector* position,
                   Angle* pitch, Angle* heading) {
    if (!path || path->flags != 0 || !path->points || path->count < 3 || !point || !fraction) return;
    // The last point repeats the first, so 301 points make 300 segments.
    const int n = path->count - 1;
    const auto p = path->points;
    const auto length = [&](int i0, int i1) {
        const float dx = p[i1][0] - p[i0][0], dy = p[i1][1] - p[i0][1], dz = p[i1][2] - p[i0][2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        return d2 < 0.025f ? 0.0f : std::sqrt(d2);
    };
    // The double modulo also brings negative points into range: with 300 segments, -1 becomes 299.
    int pt = ((*point % n) + n) % n;
    float fr = *fraction < 0.0f ? 0.0f : (*fraction > 1.0f ? 1.0f : *fraction);
    int i0 = pt, i1 = (pt + 1) % n;
    float l = 0.0f;
    // At most one lap: a loop of coincident points would never use up the distance.
    if (s > 0.0f) {
        float r = 0.0f;
        for (int lap = 0;; ++lap) {
            i0 = pt % n;
            i1 = (pt + 1) % n;
            l = length(i0, i1);
            // What is left of this segment. On one 4 long at fraction 0.25 that is 3: a step of 2
            // ends at 1 - (3 - 2) / 4 = 0.75, while a step of 5 uses up the 3 and goes on with 2
            // from the start of the next segment.
            r = l - l * fr;
            if (r < 0.0f) r = 0.0f;
            if (l > 0.0f && s <= r) break;
            if (lap >= n) {
                s = r;
                break;
            }
            s -= r;
            fr = 0.0f;
            pt = (i0 + 1) % n;
        }
        fr = l > 0.0f ? 1.0f - (r - s) / l : 0.0f;
    } else {
        // Backwards, d is the way already covered on the segment: 4 long at fraction 0.75 gives 3,
        // and a step of -2 ends at (3 - 2) / 4 = 0.25. A longer step goes on from the end of the
        // previous segment.
        float d = 0.0f;
        for (int lap = 0;; ++lap) {
            i0 = pt % n;
            i1 = (pt + 1) % n;
            l = length(i0, i1);
            d = l * fr;
            if (l - d < 0.0f) d = l;
            if (l > 0.0f && -s <= d) break;
            if (lap >= n) {
                // After a full lap the rest of the distance is cut to what this segment offers, so
                // the loop ends at its start.
                s = -d;
                break;
            }
            s += d;
            fr = 1.0f;
            pt = i0 - 1;
            if (pt < 0) pt = n - 1;
        }
        fr = l > 0.0f ? (d + s) / l : 0.0f;
    }
    if (fr > 1.0f) fr = 1.0f;
    if (fr < 0.0f) fr = 0.0f;
    *point = i0;
    *fraction = fr;
    const int i2 = (i0 + 2) % n;
    if (position)
        *position = {p[i0][0] * (1.0f - fr) + p[i1][0] * fr, p[i0][1] * (1.0f - fr) + p[i1][1] * fr,
                     p[i0][2] * (1.0f - fr) + p[i1][2] * fr};
    Angle y1 = 0, x1 = 0, y2 = 0, x2 = 0;
    VectorToAnglesYX(p[i1][0] - p[i0][0], p[i1][1] - p[i0][1], p[i1][2] - p[i0][2], &y1, &x1);
    VectorToAnglesYX(p[i2][0] - p[i1][0], p[i2][1] - p[i1][1], p[i2][2] - p[i1][2], &y2, &x2);
    // The direction is blended from this segment and the next by the fraction: 0.25 gives weights
    // 1024 and 3072. At the end of a segment the next one's direction is reached in full, so the
    // heading does not jump at a corner.
    const auto wa = static_cast<std::int32_t>(fr * 4096.0f);
    if (pitch) *pitch = AngleInterpolate(x2, x1, wa, 4096 - wa);
    if (heading) *heading = AngleInterpolate(y2, y1, wa, 4096 - wa);
}

// Each row gives a value of the screen mask and the zones that count as visible from it. Both are
// compared whole, not bit by bit, so a mask with two bits set matches no row and nothing is
// visible.
int RobotZoneVisible(std::uint32_t screen, std::uint32_t zone) {
    struct Row {
        std::uint32_t screen, visible[3];
    };
    static constexpr Row Rows[] = {
        {0x2u, {0x2u, 0x4000000u, 0x8000000u}},
        {0x4u, {0x4u, 0x20000000u, 0x10000000u}},
        {0x8u, {0x8u, 0x8000000u, 0x20000000u}},
        {0x200000u, {0x200000u, 0x2000000u, 0x1000000u}},
        {0x1000000u, {0x1000000u, 0x200000u, 0x4000000u}},
        {0x2000000u, {0x2000000u, 0x10000000u, 0x200000u}},
        {0x4000000u, {0x4000000u, 0x1000000u, 0x2u}},
        {0x8000000u, {0x8000000u, 0x2u, 0x8u}},
        {0x10000000u, {0x10000000u, 0x4u, 0x2000000u}},
        {0x20000000u, {0x20000000u, 0x8u, 0x4u}},
        {0x40000000u, {0x8u, 0x8u, 0x8u}},
    };
    for (const Row& row : Rows)
        if (row.screen == screen) return zone == row.visible[0] || zone == row.visible[1] || zone == row.visible[2];
    return 0;
}

// Patrols run toward falling points, so the guard with the higher number is the one behind. With
// 301 points it waits while the gap is below 149: at 148 it waits, and the other, seeing a gap of
// 153, flies on. The modulo keeps the gap right across point 0.
int RobotSpacingWait(std::int32_t mine, std::int32_t other) {
    const int n = RobotPathPoints;
    const int gap = (((mine - other) % n) + n) % n;
    return gap < n / 2 - 1 ? 1 : 0;
}

// An inactive guard is neither drawn nor registered for collision, but its state machine and its
// flight go on.
int RobotActiveCheck(Task* guard) {
    const TaskWork* w = guard ? guard->work : nullptr;
    if (!w || DistanceToPlayer(w) > 600.0f) return 0;
    return RobotZoneVisible(LandBlockMask[0], NestrunZoneOf(w->position.x, w->position.y, w->position.z));
}

int RobotTooCloseBehind(Task* guard) {
    const RobotWork* r = RobotWorkOf(guard);
    if (!r) return 0;
    // Without the other guard there is no one to keep spacing from.
    const RobotWork* other = RobotTable[r->index ^ 1];
    if (!other) return 0;
    return RobotSpacingWait(r->pathPoint, other->pathPoint);
}

int RobotPlayerAhead(Task* guard) {
    const RobotWork* r = RobotWorkOf(guard);
    const TaskWork* pl = PlayerTaskWorks[0];
    const StagePath* path = RobotPatrolPath();
    if (!r || !pl || path->flags != 0) return 0;
    const int i0 = r->pathPoint % 300, i1 = (i0 + 1) % 300;
    const float dx = path->points[i1][0] - path->points[i0][0], dz = path->points[i1][2] - path->points[i0][2];
    const float vx = pl->position.x - path->points[i0][0], vz = pl->position.z - path->points[i0][2];
    // Projects the player onto the guard's segment, seen from above. On a segment 4 long with the
    // player 3 along it, dot is 12 and len2 is 16, so the player is at 0.75 and a guard at 0.5 has
    // them ahead. Values above 1 count as ahead too.
    const float dot = dx * vx + dz * vz;
    const float len2 = dx * dx + dz * dz;
    return dot > 0.0f && len2 > 0.0f && r->pathFraction < dot / len2 ? 1 : 0;
}

void RobotGuardsCreate() {
    ObjectRobotCreate(0);
    ObjectRobotCreate(1);
    NestrunEyeSpotCount = 0;
    NestrunAlarm = 0;
}

Task* ObjectRobotCreate(int index) {
    if (index < 0 || index > 1) return nullptr;
    Task* task = TaskCreateWithWork(2, "ObjectRobotExec", ObjectRobotExec, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    // Each allocation is tried only if the one before succeeded, so a null matrix below stands for
    // a failure of any of them. The destructor is not installed yet, so the work block has to be
    // freed by hand on that way out.
    Task* body = task->work && task->extraWork ? TaskCreateChild(TaskWithWork, RobotBodyExec, task) : nullptr;
    auto* r = body && body->work ? static_cast<RobotWork*>(MemAlloc(sizeof(RobotWork), RobotSource, 790)) : nullptr;
    auto* matrix = r ? static_cast<KwMatrix*>(MemAlloc(sizeof(KwMatrix), RobotSource, 787)) : nullptr;
    if (!matrix) {
        // Nothing runs on a guard without its records: the task goes at once.
        if (r) MemFree(r, RobotSource, 845);
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    *r = RobotWork{};
    r->index = index;
    r->nextState = -1;
    r->matrix = matrix;
    r->body = body;
    // Guard 0 starts at point 120 and guard 1 at 270 (150.5 + 120, cut), half a loop apart. That
    // is the spacing RobotSpacingWait then keeps.
    r->pathPoint = static_cast<std::int32_t>(301.0f * 0.5f * static_cast<float>(index) + 120.0f) % RobotPathPoints;
    KwVector at{};
    // A step of 0 leaves the guard where it is and only fills in its position and angles.
    RobotPathStep(RobotPatrolPath(), &r->pathPoint, &r->pathFraction, 0.0f, &at, &r->pathPitch, &r->pathHeading);
    w->position = {at.x, at.y, at.z};
    w->rotation[0] = r->pathPitch;
    w->rotation[1] = r->pathHeading;
    r->home = at;
    r->previous = at;
    std::memcpy(r->homeRotation, w->rotation, sizeof r->homeRotation);
    *matrix = kwIdentityMatrix();
    kwTranslateMatrix(matrix, at.x, at.y, at.z);
    kwRotateMatrixY(matrix, w->rotation[1]);
    kwRotateMatrixX(matrix, w->rotation[0]);
    task->userData.pointer = r;
    r->active = RobotActiveCheck(task);
    RobotTable[index] = r;
    task->display = ObjectRobotDisplay;
    task->displayLate = ObjectRobotDisplayLamp;
    task->destructor = ObjectRobotDestructor;
    // The beam belongs to the guard's task and the sphere to the child's, which lets Detect tell a
    // sighting from a touch.
    ColliInit(task, RobotBeamShapes, 2, 4);
    ColliInit(body, &RobotBodyShape, 1, 4);
    body->work->position = w->position;
    // Kind 1 (a sphere) round the guard, that the camera keeps out of; the
    // word the guard never set is cleared.
    const float words[10] = {0.0f, at.x, at.y, at.z, 0.0f, 0.0f, 0.0f, 22.5f, 0.0f, 506.25f};
    std::uint32_t raw[10];
    // The bits are copied as they are, because the area takes raw words: a cast would turn 22.5
    // into 22. Word 0 is then overwritten with an integer kind. The last word, 506.25, is the
    // square of 22.5.
    std::memcpy(raw, words, sizeof raw);
    raw[0] = 1;
    raw[4] = raw[5] = raw[6] = 0;
    r->cameraArea = CameraAddCollisionArea(raw);
    r->state = 1;
    r->frames = 0;
    RobotPositions[index] = at;
    return task;
}

void ObjectRobotExec(Task* task) {
    RobotWork* r = RobotWorkOf(task);
    TaskWork* w = task->work;
    if (!r || !w) {
        TaskFree(task);
        return;
    }
    r->active = RobotActiveCheck(task);
    // A state change is carried out first, so the new state's setup and its first step fall in the
    // same update with frames at 0.
    if (r->nextState != -1) {
        // Whatever ends tracking gives the beam back its patrol size.
        if (r->nextState != 2) BeamWiden(task, r, false);
        r->state = r->nextState;
        r->nextState = -1;
        r->frames = 0;
        if (r->state == 2) ModeTrackInit(task, r);
        else if (r->state == 3) ModeAlarmInit(task, r);
    }
    switch (r->state) {
    case 0: ModeWait(task, r); break;
    case 1: ModePatrol(task, r); break;
    case 2: ModeTrack(task, r); break;
    default: ModeAlarm(task, r); break;
    }
    ++r->frames;
    r->seeing = r->cooldown == 0 ? 1 : 0;
    // Built after the mode has moved the guard, so drawing and the new trail nodes use this
    // update's pose.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, w->rotation[1]);
    kwRotateMatrixX(&m, w->rotation[0]);
    kwRotateMatrixZ(&m, w->rotation[2]);
    *r->matrix = m;
    // Trail nodes are added on odd clock counts only, and the flare only while the guard can see.
    if ((ClockFrameCount & 1u) && r->active) {
        if (r->seeing) NodeAdd(&r->flares, task, m, {0.0f, -9.9187f, -19.4185f}, 1.0f);
        NodeAdd(&r->burners, task, m, {4.7461f, -6.1f, 11.4836f}, 0.9f + 0.2f * NestrunRandom());
        NodeAdd(&r->burners, task, m, {-4.7461f, -6.1f, 11.4836f}, 0.9f + 0.2f * NestrunRandom());
    }
    if (NestrunPlayRunning()) {
        // Registration comes after the mode, so the hits and this flag are what the mode reads in
        // the next update. A guard that was not registered cannot detect anyone then.
        r->registered = r->active && ColliRegister(task) ? 1 : 0;
        if (r->cameraArea) r->cameraArea->SetV(4, {w->position.x, w->position.y, w->position.z});  // the area's centre
    } else {
        r->registered = 0;
        r->nextState = 0;
        // A stop of play ends any watching at once.
        BeamWiden(task, r, false);
    }
    // The trails age even while play is stopped. New nodes are aged in the update that makes them,
    // so a flare is first drawn at age 1.
    NodesAge(&r->flares, 8);
    NodesAge(&r->burners, 24);
    RobotPositions[r->index] = {w->position.x, w->position.y, w->position.z};
}

// ---- The radar ---------------------------------------------------------------------------------

RadarChoice RadarChoose(bool chase, bool alarm, float nearest, bool finished, int mission) {
    // The order of the tests ranks the cases: a finished stage silences everything, then tracking
    // or alarm overrides both distance and mission. Otherwise 300 is quiet, 299 gives the slow
    // pulse and 149 the fast one.
    if (finished || (!chase && !alarm && (mission == 4 || nearest >= 300.0f))) return {true, 0, 0.0f};
    if (chase || alarm) return {false, 0xA02010u, 2.0f};
    if (nearest < 150.0f) return {false, 0x10A020u, 2.0f};
    return {false, 0x10A020u, 1.0f};
}

// The level swings between 0 and 60, held at both ends, and falling remembers the direction. At
// speed 2 it takes 30 updates up and 30 down. Reaching exactly 0 matters, since FogRaderExec waits
// for that to switch off.
void RadarPulseStep(std::int32_t* level, std::int32_t* falling, float speed) {
    if (!*falling) {
        *level = static_cast<std::int32_t>(static_cast<float>(*level) + speed);
        if (*level >= 60) {
            *level = 60;
            *falling = 1;
        }
    } else if (static_cast<float>(*level) <= speed) {
        *level = 0;
        *falling = 0;
    } else {
        *level = static_cast<std::int32_t>(static_cast<float>(*level) - speed);
    }
}

// Updates between two beeps: speed 2 gives 30, speed 1 gives 60, half a full pulse each time. A
// speed of 0 gives 0, which the caller must test before using it as a divisor.
int RadarBeepPeriod(float speed) {
    const float s = std::fabs(speed);
    if (s <= 0.0f) return 0;
    return static_cast<int>(2.0f / s * 30.0f);
}

// All four bytes grow with the level, up to a third at 60: the colour 0xA02010 then becomes alpha
// 84 with 53, 10 and 5.
std::uint32_t RadarTint(std::uint32_t colour, std::int32_t level) {
    const float a = static_cast<float>(level) / 60.0f * 0.333f;
    const auto c = [&](int shift) {
        return static_cast<std::uint32_t>(static_cast<float>((colour >> shift) & 0xFFu) * a) & 0xFFu;
    };
    return (static_cast<std::uint32_t>(255.0f * a) & 0xFFu) << 24 | c(16) << 16 | c(8) << 8 | c(0);
}

namespace {

void RadarGone(Task* task) {
    // Only the radar that is still the current one clears the pointer, so a newer one keeps its
    // entry.
    if (FogRaderTask == task) FogRaderTask = nullptr;
    RadarOn = 0;
    RadarColour = 0;
}

} // namespace

void FogRaderCreate() {
    Task* task = TaskCreateWithWork(3, "FogRaderExec", FogRaderExec, TaskWithWork);
    if (!task) return;
    if (!task->work) {
        TaskFree(task);
        return;
    }
    RobotTable[0] = RobotTable[1] = nullptr;
    task->work->timer = 0;
    task->work->subMode = 0;
    RadarOn = 0;
    RadarColour = 0;
    RadarSpeed = 0.0f;
    task->displayLate = FogRaderDisplay;
    task->destructor = RadarGone;
    FogRaderTask = task;
}

void FogRaderExec(Task* task) {
    TaskWork* w = task->work;
    bool chase = false, alarm = false;
    for (const RobotWork* r : RobotTable) {
        if (!r) continue;
        chase = chase || r->state == 2;
        alarm = alarm || r->state == 3;
    }
    float nearest = 99999.0f;
    float distance[2] = {99999.0f, 99999.0f};
    const TaskWork* p = PlayerTaskWorks[0];
    for (int g = 0; g < 2; ++g) {
        const RobotWork* r = RobotTable[g];
        // A guard that is not there does not watch.
        if (!r || !p) continue;
        const float dx = RobotPositions[g].x - p->position.x, dy = RobotPositions[g].y - p->position.y,
                    dz = RobotPositions[g].z - p->position.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Kept for inactive guards too, since the beep below picks its place from these distances;
        // only active ones count for nearest.
        distance[g] = d2 < 0.025f ? 0.0f : std::sqrt(d2);
        if (r->active && distance[g] < nearest) nearest = distance[g];
        // With a single blind guard 80 away, nearest becomes 150, so RadarChoose picks the slow
        // pulse instead of the fast one.
        if (r->cooldown != 0 && nearest < 150.0f) nearest = 150.0f;
    }
    const RadarChoice choice = RadarChoose(chase, alarm, nearest, NestrunStageFinished(), MissionNumber);
    std::int32_t level = w->timer, falling = w->subMode;
    // When the radar goes quiet, a pulse under way is finished with its old colour and speed. The
    // tint goes off only once the level is back at 0, so it never cuts out at half brightness.
    if (choice.quiet) {
        if (level == 0) {
            RadarColour = 0;
            RadarOn = 0;
            return;
        }
        if (!RadarOn) return;
    } else {
        RadarOn = 1;
        RadarColour = choice.colour;
        RadarSpeed = choice.speed;
    }
    RadarPulseStep(&level, &falling, RadarSpeed);
    w->timer = static_cast<std::uint16_t>(level);
    w->subMode = static_cast<std::uint8_t>(falling);
    const int period = RadarBeepPeriod(RadarSpeed);
    if (period > 0 && ClockFrameCount % static_cast<std::uint32_t>(period) == 0 && !NestrunStageFinished()) {
        // The beep comes from the nearer guard, and from guard 1 if both are equally far. A hidden
        // player hears it at 66 instead of 100.
        const int g = distance[0] < distance[1] ? 0 : 1;
        const float at[3] = {RobotPositions[g].x, RobotPositions[g].y, RobotPositions[g].z};
        const int volume = NestrunPlayerHidden() ? static_cast<int>(100.0f * 2.0f / 3.0f) : 100;
        SeRequestAtTimed(3, at, reinterpret_cast<const char*>(task) + 3, 1, volume, 30);
    }
}

void FogRaderDisplay(Task* task) {
    if (!RadarOn) return;
    const std::uint32_t tint = RadarTint(RadarColour, task->work->timer);
    // The virtual screen is 640 x 480; a wider screen shows more on both sides.
    const float aspect = ScreenHeight > 0.0f ? (ScreenWidth / 640.0f) / (ScreenHeight / 480.0f) : 1.0f;
    // The extra width on each side in virtual units: a 1280 x 720 screen has an aspect of 1.333,
    // so the quad reaches about 107 past both edges. A screen narrower than 4:3 adds nothing.
    const float wide = aspect > 1.0f ? (aspect - 1.0f) * 320.0f : 0.0f;
    const KwColorVertex quad[4] = {{-wide, 0.0f, 1.0f, tint},
                                   {640.0f + wide, 0.0f, 1.0f, tint},
                                   {-wide, 480.0f, 1.0f, tint},
                                   {640.0f + wide, 480.0f, 1.0f, tint}};
    kwSetAlphaBlend(1, 4, 5);
    kwDrawPolygon2D(1, 4, quad);
}
