// The karts: the record, the creation of the field, the per-frame step with its
// state machine, the input ring, the ground sweep and move, falling off the
// course and coming back, and the reactions to cars, panels and the
// invincibility item.
#include "src/Cart/Cart.h"

#include "graphics/kw/KwTargetTex.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

// Creates the karts and steps each one once a frame in cartExecuter. A step saves the old
// position, lets the current state's function move the kart, then has KartSweepAndMove correct the
// move against the land and derive velocity from it, before the fall check and the collision
// register. Pad input passes through a ring, so DelayKeyExec has to run first each frame or the
// karts read older input. KartSpecialInfoLoad fills the tables below and must come before
// KartsCreate. pad marks a player's kart even after the race, while human drops to 0 once the
// course follower takes over.
KartParams KartParamRows[KartKindCount] = {};
KartSpecialInfo KartSpecial[8] = {};
KartExParam KartExParams[KartKindCount] = {};
std::int32_t KartDemoRunFlag = 0;
// While set, karts only settle on the ground and do not drive.
std::int32_t KartPreStart = 0;
std::int32_t KartBoosterReady[2] = {};
// Delay in frames between reading the pads and the karts seeing the result. It must not exceed the
// ring length, since DelayKeyExec corrects only one wrap.
std::int32_t KartInputDelay = 0;
std::int32_t KartInputWrite = 0;
std::int32_t KartInputRead = 0;

namespace {

KartInput KartInputRing[KartInputRingLength][2] = {};
const KartInput KartNoInput = {};

// The kart's own shape: a sphere of 10 (the cars' is 12).
const CollisionShape KartShape = {0x00, 0x00, 0x07, 0x21, 0x400, {0.0f, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, 0, 0, 0};

// Velocity and rotation rings of the human karts (60 frames).
constexpr int KartHistory = 60;
KwVector KartVelocityRing[2][KartHistory] = {};
Angle KartRotationRing[2][KartHistory] = {};
// The next slot to write, shared by both players' velocity and rotation rings; only kart 0
// advances it, near the end of its step.
std::int32_t KartHistoryIndex = 0;
std::int32_t KartSteerRing[2][KartHistory] = {};
std::int32_t KartSteerIndex[2] = {};

KwVector KartPosition(const Task* task) {
    const TaskWork* w = task->work;
    return {w->position.x, w->position.y, w->position.z};
}
void KartSetPosition(Task* task, const KwVector& p) { task->work->position = {p.x, p.y, p.z}; }

float HorizontalSpeed(const KwVector& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

KwVector TurnY(const KwVector& v, Angle a) { return CourseTurn(v, a); }

// The wall-hit voice of a story course.
int KartWallVoice() { return CartVariant == 0 ? 1671 : CartVariant == 1 ? 1291 : -1; }

// State functions only propose a position; this is where it becomes real. The sweep may change
// wanted, and velocity is then the distance actually covered from the position saved at the start
// of the frame, so a blocked move slows the kart by itself.
void KartSweepAndMove(KartWork* k) {
    Task* task = k->task;
    TaskWork* w = task->work;
    const KwVector before = {k->previous.position.x, k->previous.position.y, k->previous.position.z};
    k->sweep.previous = before;
    k->sweep.wanted = KartPosition(task);
    k->sweep.mask = 0;
    k->sweep.radius = 6.0f;
    k->grounded = LandSphereSweep(&k->sweep);
    if (!k->grounded) {
        ++k->airFrames;
    } else {
        // Landing effects need more than 30 airborne frames, so small bumps stay quiet; the count
        // has to be tested before it is cleared.
        if (k->airFrames > 30) {
            const KwVector at = k->sweep.wanted;
            DustPtclCreate(&at, &k->velocity, 3.0f);
            if (k->human) {
                SeRequest(26, task, 0, 0);
                VibRequest(k->playerSlot, 20, 0, 4);
            }
        }
        k->airFrames = 0;
    }
    KartSetPosition(task, k->sweep.wanted);
    k->velocity = {w->position.x - before.x, w->position.y - before.y, w->position.z - before.z};
    // A normal with |y| under 0.2 is a surface steeper than about 78 degrees, a wall. The kart
    // goes back to where it began the frame and is pushed off along the normal, while velocity
    // keeps the x and z just measured.
    if (k->pad >= 0 && k->grounded && std::fabs(k->sweep.normal.y) < 0.2f) {
        k->push = {k->sweep.normal.x * 3.0f, 0.0f, k->sweep.normal.z * 3.0f};
        k->velocity.y = 0.0f;
        KartSetPosition(task, before);
        SeRequest(18, task, 0, 0);
        VibRequest(k->playerSlot, 30, 0, 4);
        if (k->human && k->voiceCooldown == 0) {
            if (KartWallVoice() >= 0) VoiceRequest(2, KartWallVoice());
            if (CartStory && MissionNumber == 3) {
                k->state = KartStopped;
                TimeOverCreate();
            }
            k->voiceCooldown = 180;
        }
    }
    if (k->grounded) {
        Angle pitch = 0, roll = 0;
        LandSlopeAngles(&pitch, &roll);
        w->rotation[0] = StepAngleToward(pitch, 182, w->rotation[0]);
        w->rotation[2] = StepAngleToward(roll, 182, w->rotation[2]);
    }
    if (k->pad >= 0) {
        // The push comes after velocity is measured, and the next frame saves its start position
        // with the push in it, so pushing does not count as speed. Shrinking by a tenth each
        // frame, a push of 3 moves the kart about 30 units in all on open ground.
        w->position.x += k->push.x;
        w->position.y += k->push.y;
        w->position.z += k->push.z;
        k->push.x *= 0.9f;
        k->push.z *= 0.9f;
    }
    k->localVelocity = TurnY(k->velocity, -w->rotation[1]);
    if (k->pad >= 0 && k->pad < 2) {
        KartVelocityRing[k->pad][KartHistoryIndex] = k->velocity;
        KartRotationRing[k->pad][KartHistoryIndex] = w->rotation[1];
    }
    const float speed = std::sqrt(k->velocity.x * k->velocity.x + k->velocity.y * k->velocity.y +
                                  k->velocity.z * k->velocity.z);
    // Only the angle's low 16 bits turn the wheels: the sum never outgrows them.
    k->wheelAngle = static_cast<Angle>((k->wheelAngle + static_cast<Angle>(speed * 20.0f * 182.044f)) & 0xFFFF);
}

// The kart goes back onto lane `lane` of point `point`, `lift` above its last ground.
void KartPutBack(KartWork* k, int point, int lane, float lift) {
    const int n = CartCourse.pointCount;
    if (n <= 0) return;
    // Point numbers may come in negative: with 200 points, -2 becomes 198.
    point = ((point % n) + n) % n;
    TaskWork* w = k->task->work;
    w->position.x = CartCourse.points[point].lane[lane][0];
    w->position.z = CartCourse.points[point].lane[lane][1];
    w->position.y = k->lastGround.y + lift;
    k->previous.position = {w->position.x, w->position.y + 10.0f, w->position.z};
    // A hundredth of the speed is left, 12 becomes 0.12, so a driven kart resumes almost from rest
    // without losing its direction.
    k->velocity.x /= 100.0f;
    k->velocity.z /= 100.0f;
    k->velocity.y = 0.0f;
    k->driftAngle = 0;
    KartHeadingFromVelocity(k);
}

void KartFallCheck(KartWork* k) {
    TaskWork* w = k->task->work;
    if (k->grounded) k->lastGround = KartPosition(k->task);
    if (!(w->position.y < CartCourse.lowest)) return;
    if (CartStory) {
        if (Lives[0] < 1) {
            k->state = KartStopped;
            StageEndRequest = EndGameOver;
            return;
        }
        // A miss restarts the run; the runtime takes the life.
        StageEndRequest = EndMiss;
    } else {
        // 181 skips the holding branch below, so in a race the kart is put back in the same frame.
        k->fallTimer = 181;
    }
    if (k->pad < 0) {
        // A rival returns five points back and aims at the next: with 200 points and previousPoint
        // 3 it stands at 198 and targets 199.
        const int n = CartCourse.pointCount;
        const int back = k->previousPoint - 5;
        KartPutBack(k, back, k->previousLane, 170.0f);
        k->targetPoint = ((k->previousPoint - 4) % n + n) % n;
        k->previousPoint = (back % n + n) % n;
        return;
    }
    // Reached in the story: the first miss takes the timer from 0 to 1 and holds the kart for that
    // frame; later frames stop here and let it keep falling.
    if (k->fallTimer == 1) return;
    const int old = k->fallTimer++;
    if (old <= 180) {
        w->position = k->previous.position;
        std::memcpy(w->rotation, k->previous.rotation, sizeof w->rotation);
        return;
    }
    // Stepping back across the start line gives up a lap, so a fall cannot gain one: point 3 of
    // 200 becomes 198 with laps one lower.
    k->coursePoint -= 5;
    if (k->coursePoint < 0) {
        k->coursePoint += CartCourse.pointCount;
        --k->laps;
    }
    KartPutBack(k, k->coursePoint, 1, 150.0f);
    k->airPitch = 0;
    k->fallTimer = 0;
}

void KartReadInput(KartWork* k) {
    const KartInput& in = KartInputOf(k->playerSlot);
    k->accelerate = (in.held & 0x4u) ? 1 : 0;
    // Either of the two bits 0x400 and 0x2 brakes; after more than 10 airborne frames the brake is
    // ignored.
    k->brake = (in.held & 0x402u) ? 1 : 0;
    if (k->airFrames > 10) k->brake = 0;
}

void KartShadeNone(Task*) {}

} // namespace

void DelayKeyExec(Task*) {
    for (int p = 0; p < 2; ++p)
        KartInputRing[KartInputWrite][p] = {PadStates[p].held, PadStates[p].pressed, PadStates[p].stickX};
    // The frame just written is the reference, so a delay of 0 reads the current input; write slot
    // 1 with a delay of 3 gives -2, which becomes the second slot from the ring's end.
    KartInputRead = KartInputWrite - KartInputDelay;
    if (KartInputRead < 0) KartInputRead += KartInputRingLength;
    KartInputWrite = KartInputWrite + 1 >= KartInputRingLength ? 0 : KartInputWrite + 1;
}

const KartInput& KartInputOf(int slot) {
    if (slot < 0 || slot > 1 || KartInputRead < 0 || KartInputRead >= KartInputRingLength) return KartNoInput;
    return KartInputRing[KartInputRead][slot];
}

float KartSteerMean(int pad) {
    if (pad < 0 || pad > 1) return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < 10; ++i) {
        // Ten entries back from the newest smooth the stick: a jump from 0 to 60 counts as 6 on
        // its first frame and as 60 on the tenth. cartExecuter pushes this frame's value before
        // KartDrive asks.
        int at = KartSteerIndex[pad] - 1 - i;
        if (at < 0) at += KartHistory;
        sum += static_cast<float>(KartSteerRing[pad][at]);
    }
    return sum * 0.1f;
}

void KartSteerPush(int pad, std::int32_t value) {
    if (pad < 0 || pad > 1) return;
    KartSteerRing[pad][KartSteerIndex[pad]] = value;
    KartSteerIndex[pad] = (KartSteerIndex[pad] + 1) % KartHistory;
}

void KartRingsClear() {
    std::memset(KartSteerRing, 0, sizeof KartSteerRing);
    std::memset(KartSteerIndex, 0, sizeof KartSteerIndex);
    std::memset(KartVelocityRing, 0, sizeof KartVelocityRing);
    std::memset(KartRotationRing, 0, sizeof KartRotationRing);
    KartHistoryIndex = 0;
}

// The leans read the latest velocity against the mean of the last 30.
KwVector KartVelocityLean(int pad) {
    if (pad < 0 || pad > 1) return {0.0f, 0.0f, 0.0f};
    // KartHistoryIndex names the slot to be written next, so the latest entry is one behind. That
    // entry is part of the mean: a jump from 0 to 3 makes the mean 0.1 and the lean 2.9, and
    // steady motion gives 0.
    int latest = KartHistoryIndex - 1;
    if (latest < 0) latest += KartHistory;
    KwVector mean = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 30; ++i) {
        int at = latest - i;
        if (at < 0) at += KartHistory;
        mean.x += KartVelocityRing[pad][at].x / 30.0f;
        mean.y += KartVelocityRing[pad][at].y / 30.0f;
        mean.z += KartVelocityRing[pad][at].z / 30.0f;
    }
    const KwVector& v = KartVelocityRing[pad][latest];
    return {v.x - mean.x, v.y - mean.y, v.z - mean.z};
}

Angle KartAngleHistory(int screen) {
    if (screen < 0 || screen > 1) return 0;
    int at = KartHistoryIndex - 5;
    if (at < 0) at += KartHistory;
    return KartRotationRing[screen][at];
}

KartWork* KartWorkOf(const Task* task) {
    return task ? static_cast<KartWork*>(task->userData.pointer) : nullptr;
}

void KartSpecialInfoLoad() {
    std::memcpy(KartParamRows, KartParamsDefault, sizeof KartParamRows);
    std::memset(KartSpecial, 0, sizeof KartSpecial);
    if (auto* rows =
            static_cast<const KartSpecialInfo*>(DataDllLookupAs("specialInfo", DataKind::KartSpecialInfo, 8)))
        std::memcpy(KartSpecial, rows, sizeof KartSpecial);
    else
        RuntimeDiagnostic("Kart race: the data library holds no kart rows \"specialInfo\"; the karts are not drawn.\n");
    // The sound code skips negative cues and KartShadeDisplay skips a null shade model, so absent
    // library rows cost only sound and shade.
    for (KartExParam& row : KartExParams) row = {-1, -1, -1, -1, -1, nullptr};
    if (auto* rows =
            static_cast<const KartExParam*>(DataDllLookupAs("exParam", DataKind::KartExParam, KartKindCount)))
        std::memcpy(KartExParams, rows, sizeof KartExParams);
}

void KartsCreate(int story) {
    for (Task*& kart : CartKarts) kart = nullptr;
    CartHumans[0] = CartHumans[1] = nullptr;
    KartDemoRunFlag = story ? 1 : 0;
    KartPreStart = story ? 0 : 1;
    const int count = story ? 1 : 6;
    const int humans = TwoPlayerMode ? 2 : 1;
    bool taken[KartKindCount] = {};
    for (int k = 0; k < count; ++k) {
        KartStartDesc d{};
        if (CartVariant == 0) {
            d.kind = 0;
        } else if (CartVariant == 1) {
            d.kind = 1;
        } else if (k < humans) {
            d.kind = KartKindOfCharacter(PlayerCharacter[k]);
            taken[d.kind] = true;
        } else {
            d.kind = 2;
            // Rivals take the lowest free kind: a player in kind 4 leaves 2, 3, 5, 6 and 7 for the
            // other five.
            for (int kind = 2; kind <= 7; ++kind)
                if (!taken[kind]) {
                    d.kind = kind;
                    break;
                }
            taken[d.kind] = true;
        }
        d.index = k;
        // Two columns, 40 units further back per kart: k = 3 starts at x -50, z -220. With two
        // players the second starts level with the first.
        d.x = (k % 2 == 0) ? 30.0f : -50.0f;
        d.y = 6.0f;
        d.z = -100.0f - 40.0f * static_cast<float>(k);
        if (TwoPlayerMode && k < 2) d.z = -100.0f;
        d.human = k < humans ? 1 : 0;
        Task* task = KartCreate(d);
        CartKarts[k] = task;
        if (d.human && task) CartHumans[k] = task;
    }
    KartRingsClear();
}

Task* KartCreate(const KartStartDesc& desc) {
    Task* task = TaskCreate(2, cartExecuter, "cartExecuter");
    if (!task) return nullptr;
    task->work = TaskAllocData1();
    auto* k = static_cast<KartWork*>(MemAlloc(sizeof(KartWork), "cartCar", 652));
    // Either allocation may have failed, and KartFree is not yet set as destructor, so the record
    // is freed by hand.
    if (!task->work || !k) {
        if (k) MemFree(k, "cartCar", 652);
        TaskFree(task);
        return nullptr;
    }
    std::memset(task->work, 0, sizeof *task->work);
    std::memset(k, 0, sizeof *k);
    // KartReset finds the record through this pointer, so it has to be set before the reset.
    task->userData.pointer = k;
    task->display = KartDraw;
    task->displayShade = KartShadeNone;
    task->destructor = KartFree;
    k->task = task;
    k->human = desc.human;
    if (k->human) {
        // The library makes every render target 512 square whatever is asked.
        Runix::RenderCore::Texture* shade = kwCreateTexture(128, 128, 2, 0);
        k->shade = {shade, 0, 0, 1, 1, 0, -1};
        task->displayShade = KartShadeDisplay;
    }
    k->kind = desc.kind < 0 || desc.kind >= KartKindCount ? 2 : desc.kind;
    k->index = desc.index;
    k->startPosition = {desc.x, desc.y, desc.z};
    k->startRotation[0] = desc.rx;
    k->startRotation[1] = desc.ry;
    k->startRotation[2] = desc.rz;
    KartReset(task);
    PlayerTaskWorks[0] = task->work;
    ColliInit(task, &KartShape, 1, 3);
    return task;
}

void KartReset(Task* task) {
    KartWork* k = KartWorkOf(task);
    if (!k) return;
    TaskWork* w = task->work;
    std::memcpy(w->rotation, k->startRotation, sizeof w->rotation);
    w->position = {k->startPosition.x, k->startPosition.y, k->startPosition.z};
    // Land may carry the kart's own task only while this flag is set.
    w->flags |= 0x100u;
    const int row = k->kind < 8 ? k->kind : 0;
    k->model = KartSpecial[row].model;
    k->farModel = KartSpecial[row].farModel;
    k->texList = KartSpecial[row].texList;
    k->detail = KartSpecial[row].detail;
    k->state = 0;
    k->velocity = k->localVelocity = k->push = k->slide = {0.0f, 0.0f, 0.0f};
    k->driftAngle = k->spinSpeed = 0;
    k->pitchLean = k->rollLean = k->airPitch = 0;
    k->phase = k->driftSide = 0;
    k->coursePoint = k->laps = k->bestLap = 0;
    k->ringCount = k->boostFrames = 0;
    k->airFrames = k->voiceCooldown = k->fallTimer = 0;
    k->rank = k->index + 1;
    k->playerSlot = k->index;
    // A pad of -1 marks a rival. Later tests use pad rather than human where a finished player's
    // kart is still told apart from rivals.
    k->pad = k->human ? k->index : -1;
    k->lastGround = k->startPosition;
    k->previous = *w;
    if (!k->human) {
        k->state = KartFollowing;
        k->targetPoint = k->index + 1;
        k->previousPoint = k->index;
        k->targetLane = k->previousLane = 1;
        // The inverse of the conversion at the end of CourseFollow: start heading 0 becomes course
        // angle -0x4000.
        k->courseHeading = k->startRotation[1] - 0x4000;
    }
}

void KartFree(Task* task) {
    for (Task*& kart : CartKarts)
        if (kart == task) kart = nullptr;
    for (Task*& kart : CartHumans)
        if (kart == task) kart = nullptr;
    // Another kart's work may be registered here by now, so it is cleared only if it is this
    // kart's own.
    if (PlayerTaskWorks[0] == task->work) PlayerTaskWorks[0] = nullptr;
    if (auto* k = KartWorkOf(task)) {
        kwReleaseRenderTarget(k->shade.texture);
        k->shade.texture = nullptr;
    }
    if (task->userData.pointer) MemFree(task->userData.pointer, "cartCar", 717);
    task->userData.pointer = nullptr;
}

bool KartIsKart(const Task* task) {
    // Empty table slots are null, so a null task would otherwise match one.
    if (!task) return false;
    for (Task* kart : CartKarts)
        if (kart == task) return true;
    return false;
}

namespace {
float CameraDistanceSq(int screen, const KwVector& p) {
    const CameraView* view = screen >= 0 && screen < CameraBlockCount ? CameraViews[screen] : nullptr;
    if (!view) return 0.0f;
    const float dx = view->pos.x - p.x, dy = view->pos.y - p.y, dz = view->pos.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

bool KartTooFarFromCamera(const KwVector& position) {
    return CameraDistanceSq(CameraCurrentScreen, position) >= 4000000.0f;
}

bool KartTooFarFromPlayers(const KwVector& position) {
    // In a two-player race, too far means at least 2,000 units from both players' views, not just
    // from one.
    if (CameraDistanceSq(0, position) < 4000000.0f) return false;
    if (TwoPlayerMode && CameraDistanceSq(1, position) < 4000000.0f) return false;
    return true;
}

int KartCoursePart(const KartWork* k) {
    if (!k || CartCourse.pointCount <= 0) return 0;
    int p = k->coursePoint % CartCourse.pointCount;
    if (p < 0) p += CartCourse.pointCount;
    return CartCourse.pointPart[p];
}

int KartInTunnel(const Task* task) {
    const KartWork* k = KartWorkOf(task);
    if (!k || CartCourse.partCount <= 0) return 0;
    const bool inside = CourseKindIsTunnel(CartCourse.parts[KartCoursePart(k)].kind);
    // Asking also switches the sound echo, so the kart asked about last decides it.
    SeEchoSet(inside);
    return inside ? 1 : 0;
}

int LeadKartInTunnel() { return KartInTunnel(CartKarts[0]); }

void KartHitByCar(Task* task, const KwVector& car) {
    KartWork* k = KartWorkOf(task);
    if (!k) return;
    SeRequest(18, task, 0, 0);
    const KwVector p = KartPosition(task);
    // A tenth of the offset, but the decay in KartSweepAndMove sums to ten times the first push: a
    // car 12 units away pushes 1.2 now and about 12 in all.
    k->push = {(p.x - car.x) * 0.1f, 0.0f, (p.z - car.z) * 0.1f};
    k->velocity = {k->velocity.x * 0.8f, k->velocity.y * 0.8f, k->velocity.z * 0.8f};
    VibRequest(k->playerSlot, 30, 0, 5);
    if (CartStory && MissionNumber == 2 && k->kind <= 1) StageEndRequest = Lives[0] < 1 ? EndGameOver : EndMiss;
}

void KartDash(Task* task, const KwVector& velocity) {
    KartWork* k = KartWorkOf(task);
    if (!k) return;
    if (k->human) {
        // Leaves any drift or spin. Setting velocity is enough to launch the kart, as KartDrive
        // takes its speed from it and its direction from the heading set here.
        k->state = KartDriving;
        k->driftAngle = 0;
        k->velocity = velocity;
        KartHeadingFromVelocity(k);
        return;
    }
    k->courseSpeed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    const Angle target = AngleFromUnits(std::atan2(velocity.z, velocity.x) * kKwAnglePerRadian);
    k->courseHeading = StepAngleToward(target, 0x4000, k->courseHeading);
}

void KartTakeInvincible(Task* task) {
    KartWork* k = KartWorkOf(task);
    if (!k) return;
    k->invincible = 1;
    // cartExecuter counts these down and clears invincible at 0; a second item starts the full
    // count again.
    k->invincibleFrames = 1260;
    JinglePlay("invncibl.adx");
}

void KartFinishDrive(Task* task) {
    KartWork* k = KartWorkOf(task);
    const int n = CartCourse.pointCount;
    if (!k || n <= 0) return;
    k->state = KartFollowing;
    k->targetPoint = (k->coursePoint + 2) % n;
    k->previousPoint = (k->coursePoint + 1) % n;
    k->targetLane = k->previousLane = 1;
    const float v = std::sqrt(k->velocity.x * k->velocity.x + k->velocity.y * k->velocity.y +
                              k->velocity.z * k->velocity.z);
    k->courseSpeed = v > 0.0f ? v : 0.1f;
    k->driftAngle = 0;
    // Makes this a one-time handover, since cartExecuter calls it only while human is set. pad
    // stays as it was.
    k->human = 0;
    const CoursePathPoint& t = CartCourse.points[((k->targetPoint % n) + n) % n];
    const TaskWork* w = task->work;
    k->courseHeading = AngleFromUnits(std::atan2(t.lane[1][1] - w->position.z, t.lane[1][0] - w->position.x) *
                                      kKwAnglePerRadian);
}

void cartExecuter(Task* task) {
    KartWork* k = KartWorkOf(task);
    if (!k) return;
    TaskWork* w = task->work;
    // Taken before anything moves the kart, as the sweep, the velocity and the fall check all
    // measure from it.
    k->previous = *w;
    k->flags = 0;
    if (k->pad >= 0) KartSteerPush(k->pad, static_cast<std::int32_t>(KartInputOf(k->playerSlot).stickX * 0.5f));
    if (KartDemoRunFlag) {
        k->state = KartDemoRun;
    } else if (KartPreStart) {
        KartSweepAndMove(k);
        KartFallCheck(k);
        ColliRegister(task);
        return;
    }
    k->params = KartParamRows[k->kind];
    const float length = std::sqrt(k->velocity.x * k->velocity.x + k->velocity.y * k->velocity.y +
                                   k->velocity.z * k->velocity.z);
    // Scales the whole vector and so keeps the direction: 25 against a limit of 20 is multiplied
    // by 0.8. speedBefore is taken afterwards, so the cap is not mistaken for a crash.
    if (length > 0.0f && length > k->params.speedLimit) {
        const float s = k->params.speedLimit / length;
        k->velocity = {k->velocity.x * s, k->velocity.y * s, k->velocity.z * s};
    }
    const float speedBefore = HorizontalSpeed(k->velocity);
    switch (k->state) {
    case KartDriving:
    case KartDriftEnding:
    case KartDriftStarting:
    case KartDrifting:
        KartReadInput(k);
        if (k->pad >= 0) KartBoost(k);
        if (k->state == KartDriving) KartDrive(k);
        else if (k->state == KartDriftEnding) KartDriftEnd(k);
        else if (k->state == KartDriftStarting) {
            k->flags |= KartFlagDrift;
            KartDriftStart(k);
        } else {
            k->flags |= KartFlagDrift;
            KartDrift(k);
        }
        KartEngineSound(k);
        KartSweepAndMove(k);
        KartCrashCheck(k, speedBefore);
        KartFallCheck(k);
        break;
    case KartSpinning:
        k->flags |= KartFlagSpin;
        KartReadInput(k);
        // No crash check follows in this state, so a spinning kart that hits something does not
        // start its spin again.
        KartSpin(k);
        KartEngineSound(k);
        KartSweepAndMove(k);
        KartFallCheck(k);
        break;
    case KartFollowing:
        CourseFollow(k);
        KartEngineSound(k);
        KartSweepAndMove(k);
        KartFallCheck(k);
        break;
    case KartGoalRun:
        w->rotation[0] = 0;
        w->rotation[1] = -0x4000;
        w->rotation[2] = 0;
        w->position.x += 7.0f;
        k->driftAngle = 0;
        k->boostFrames = 0;
        KartEngineSound(k);
        KartSweepAndMove(k);
        break;
    case KartDemoRun:
        w->position.z -= 10.0f;
        w->position.y -= k->params.gravity;
        k->driftAngle = 0;
        k->boostFrames = 0;
        if (++k->runFrames > 120) {
            // Both have to change: with the flag still set, the next frame would force the demo
            // run again. At 10 units a frame over 121 frames the run asks for 1210 units.
            KartDemoRunFlag = 0;
            k->state = KartDriving;
        }
        KartEngineSound(k);
        KartSweepAndMove(k);
        break;
    default:
        break;
    }
    // Advances once a frame through kart 0, after its sweep has written the current slot; the
    // readers rely on that by looking one behind.
    if (k->pad >= 0 && k->pad < 2 && k->index == 0) KartHistoryIndex = (KartHistoryIndex + 1) % KartHistory;
    if (k->voiceCooldown > 0) --k->voiceCooldown;
    if (k->invincibleFrames > 0 && --k->invincibleFrames == 0) k->invincible = 0;
    if (CartStory) {
        const int n = CartCourse.pointCount;
        if (MissionNumber == 1 && Rings[0] >= 100 && k->state != KartStopped && !RaceOver) {
            k->state = KartStopped;
            RaceOver = 1;
        }
        if (RaceTimeLeft >= 1) {
            if (n > 0 && k->coursePoint > n - 20) {
                if (MissionNumber == 1) {
                    w->position = {30.0f, 6.0f, -50.0f};
                    w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
                    const float v = HorizontalSpeed(k->velocity);
                    k->velocity = {0.0f, 0.0f, v};
                    k->coursePoint = 0;
                } else {
                    // Repeats the last stretch: stepping back to n - 25 keeps the kart out of the
                    // end zone, which begins above n - 20, until it has driven on.
                    k->coursePoint = n - 25;
                    w->position.x -= 3200.0f;
                    if (!k->closingVehicle) ClosingVehicleCreate(task);
                }
            }
        } else if (k->state != KartStopped) {
            k->state = KartStopped;
            TimeOverCreate();
        }
    }
    if (RaceOver) {
        if (k->laps > 3) k->laps = 3;
        if (k->bestLap > 3) k->bestLap = 3;
        if (k->human) {
            KartFinishDrive(task);
            ColliRegister(task);
            return;
        }
    } else if (RaceGoal && k->state != KartGoalRun && CartStory) {
        k->state = KartGoalRun;
    }
    // Registers the final position, so it stays last; the early exits for the pre-start and the
    // race end do the same before they return.
    ColliRegister(task);
}
