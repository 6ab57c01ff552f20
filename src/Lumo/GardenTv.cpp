// The garden's television and ball. A pet's touch switches the television on;
// it shows one of three programmes (or static), changes channel when touched
// again and goes off by itself a minute after its last change. The ball rolls
// when pushed, floats in the pond, is carried by the player and chewed by pets.
#include "src/Lumo/GardenItem.h"

#include "src/Lumo/Lumo.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"

#include <cmath>
#include <cstdio>

// Runs two toys as separate tasks, each a state machine over its work's mode. The television's odd
// modes start a picture sequence and the even mode after each plays it; ALO_TVExecutor handles
// touches and the switch-off timer, and TvDisp draws the picture number that TvShow left behind.
// ALO_BallExec calls the routine of the ball's mode (rest, roll, carried, held), and BallEnter
// clears subMode so that the next routine sets up its shapes once. The ball's BallRoll block holds
// its spin, orientation and last position.
Task* AL_CurrentTV = nullptr;
Task* AL_CurrentBall = nullptr;
std::int32_t AL_BallInWater = 0, AL_BallFast = 0;

namespace {

float TvRand() { return static_cast<float>(GameRand()) / 32768.0f; }

const CollisionShape TvShape = {0, ColliFormSphere, 0x77, 0x0C, 0x8000u, {0.0f, 1.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0};

// A list of picture numbers, how many of the five places are used, and the frames one picture
// stays. Switching on takes 4 pictures of 6 frames, so 24 frames.
struct TvSequence {
    std::int8_t pictures[5];
    std::int8_t count;
    std::int16_t frames;
};
enum : int { SeqOn, SeqOff, SeqStatic, SeqSports, SeqCartoon, SeqDrama };
constexpr TvSequence TvSequences[6] = {
    {{15, 14, 13, 12}, 4, 6}, {{12, 13, 14, 15}, 4, 6}, {{16, 17}, 2, 3},
    {{1, 2, 3, 4, 5}, 5, 10}, {{6, 7, 8}, 3, 14},       {{9, 10, 11}, 3, 152},
};

// Running modes and their sequences: 6 static, 8 sports, 10 cartoon, 12 drama.
int TvSequenceOfMode(int mode) {
    switch (mode) {
    case 5: case 6: return SeqStatic;
    case 7: case 8: return SeqSports;
    case 9: case 10: return SeqCartoon;
    case 11: case 12: return SeqDrama;
    case 1: case 2: return SeqOn;
    default: return SeqOff;
    }
}

// Reuses two rotation fields that are not angles here: rotation[0] is the index in the sequence,
// rotation[2] the number of the screen model. rotation[1] alone is the heading.
void TvShow(TaskWork* w, int sequence, int index) {
    w->rotation[0] = index;
    w->rotation[2] = TvSequences[sequence].pictures[index];
}

void TvDisp(Task* task) {
    TaskWork* w = task->work;
    if (!w || !ALO_IsOnScreen(task, 3.0f, 3.0f, 1.0f)) return;
    KwObject* body = DataDllLookupBasicObject("object_al_toy_tv");
    char name[40];
    std::snprintf(name, sizeof name, "object_al_toy_tv_screen_%02d", static_cast<int>(w->rotation[2]));
    KwObject* screen = DataDllLookupBasicObject(name);
    if (KwTexList* list = AL_GardenTexList("AL_TOY")) kwSetTextureList(list);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y - 1.5f, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (body) kwDrawBasicTree(body);
    if (screen) kwDrawBasicTree(screen);
    kwPopMatrixStack();
}

void TvDestructor(Task* task) {
    // Cleared just when it still points at this task, so that removing an old television does not
    // hide a newer one.
    if (AL_CurrentTV == task) AL_CurrentTV = nullptr;
    ALW_Unregister(task);
}

bool Touched(Task* task, int code) {
    ColliHitCursorReset();
    return ColliFindHitByCode(task, code) != nullptr;
}

} // namespace

int AL_TvPicture(Task* tv) { return tv && tv->work ? tv->work->rotation[2] : 0; }

void ALO_TVExecutor(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // The mode as it was when the frame began. The cases change w->mode, and the last check
    // compares the two.
    const int mode = w->mode;
    if (mode == 0) {
        if (Touched(task, 0xAF)) {
            w->mode = 1;
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            AL_FieldCreate(201, at, 25.5f, 3600);
        }
    } else {
        // The running picture steps; the programmes change on a touch of code 0xB1.
        const int sequence = TvSequenceOfMode(mode);
        const TvSequence& s = TvSequences[sequence];
        switch (mode) {
        case 1: case 3: case 5: case 7: case 9: case 11:
            TvShow(w, sequence, 0);
            w->id = 0;
            w->mode = static_cast<std::uint8_t>(mode + 1);
            break;
        case 2: case 4:
            if (++w->id < s.frames) break;
            w->id = 0;
            if (w->rotation[0] + 1 < s.count) {
                TvShow(w, sequence, w->rotation[0] + 1);
                break;
            }
            // The switch-off sequence ends on picture 15, the one ALO_TVCreate starts with, so the
            // idle screen looks the same either way.
            if (mode == 4) {
                w->mode = 0;
                break;
            }
            {
                const float r = TvRand();
                // Three in ten each for sports, cartoon and drama, and the last tenth for static,
                // which plays no jingle.
                if (r < 0.3f) {
                    w->mode = 7;
                    JinglePlay("lumo_g_tv_sports.adx");
                } else if (r < 0.6f) {
                    w->mode = 9;
                    JinglePlay("lumo_g_tv_cartoon.adx");
                } else if (r < 0.9f) {
                    w->mode = 11;
                    JinglePlay("lumo_g_tv_drama.adx");
                } else {
                    w->mode = 5;
                }
            }
            break;
        default: // 6, 8, 10, 12
            if (Touched(task, 0xB1)) {
                // Sports leads to cartoon, cartoon to drama and drama to sports; static joins at
                // cartoon. The timer starts over, so a touch gives another 3600 frames.
                w->mode = static_cast<std::uint8_t>(mode == 10 ? 11 : mode == 12 ? 7 : 9);
                w->timer = 0;
                break;
            }
            if (++w->id < s.frames) break;
            w->id = 0;
            // Drama picks its pictures at random and may repeat one. The factor 2.9 keeps the
            // index at 0 to 2, within its three pictures.
            if (mode == 12) TvShow(w, sequence, static_cast<int>(TvRand() * 2.9f));
            else TvShow(w, sequence, (w->rotation[0] + 1) % s.count);
            break;
        }
        // Mode 3 set here is handled by the next test in the same frame: it shows the first
        // switch-off picture, cancels the jingle and goes on to mode 4. The time counted includes
        // the switching-on pictures.
        if (w->mode != 3 && w->mode != 4 && w->mode != 0 && ++w->timer > 3600) w->mode = 3;
        if (w->mode == 3 && mode != 3) {
            TvShow(w, SeqOff, 0);
            w->id = 0;
            BgmJingleCancel();
            w->mode = 4;
            w->timer = 0;
        }
    }
    ColliRegister(task);
}

Task* ALO_TVCreate(const float position[3]) {
    Task* task = TaskCreateWithWork(4, "ALO_TVExecutor", ALO_TVExecutor, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    if (!task->work || !task->extraWork) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    if (position) w->position = {position[0], position[1], position[2]};
    w->rotation[1] = 0x8000;
    w->rotation[2] = 15;
    ColliInit(task, &TvShape, 1, 4);
    task->display = TvDisp;
    task->destructor = TvDestructor;
    ALW_Register(task, ALW_Toy, 2, 0);
    AL_CurrentTV = task;
    return task;
}

// ---- The ball ---------------------------------------------------------------------------------

namespace {

const char BallSource[] = "Lumo\\al_toy\\alo_ball";
// Chewing takes one off after 181 messages of code 2, so a new ball lasts 12 x 181 = 2172 of them.
constexpr std::uint8_t BallWear = 12;

const CollisionShape BallShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0x00, 0x2400u, {0.0f, 1.5f, 0.0f}, 15.0f, 3.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x06, 0x0C, 0x0000u, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0xA0, ColliFormCylinder, 0x70, 0x0C, 0x0000u, {0.0f, -2.0f, 0.0f}, 5.2f, 6.0f, 0.0f, 0, 0, 0, 0},
};

BallRoll* RollOf(Task* task) {
    return task && task->userData.pointer ? static_cast<BallRoll*>(task->userData.pointer) : nullptr;
}

void BallShapesOn(Task* task, bool s0, bool s1, bool s2) {
    const bool on[3] = {s0, s1, s2};
    for (int n = 0; n < 3; ++n) {
        if (on[n]) ColliShapeEnable(task, n);
        else ColliShapeDisable(task, n);
    }
}

// True on a mode's first frame, because BallEnter sets subMode to 0 and this raises it. Changing
// the mode without BallEnter could skip the setup.
bool BallFirst(TaskWork* w) {
    if (w->subMode) return false;
    w->subMode = 1;
    return true;
}
void BallEnter(TaskWork* w, int mode) {
    w->mode = static_cast<std::uint8_t>(mode);
    w->subMode = 0;
}
bool Carried(const TaskWork* w) { return (w->flags & 0x8000u) != 0; }
std::int32_t PlayerOneHeading() {
    const TaskWork* p = PlayerTaskWorkAt(0);
    return p ? p->rotation[1] : 0;
}

void BallDisp(Task* task) {
    TaskWork* w = task->work;
    BallRoll* roll = RollOf(task);
    if (!w || !roll || !ALO_IsOnScreen(task, 2.0f, 2.0f, 0.0f)) return;
    static const char* const Models[3] = {"object_al_toy_ball_neut", "object_al_toy_ball_hero",
                                          "object_al_toy_ball_dark"};
    const int garden = GardenCurrentArea >= AreaNeut && GardenCurrentArea <= AreaDark ? GardenCurrentArea - 1 : 0;
    KwObject* model = DataDllLookupBasicObject(Models[garden]);
    if (!model) model = DataDllLookupBasicObject(Models[0]);
    if (!model) return;
    if (garden != 0)
        if (KwTexList* list = AL_GardenTexList("AL_TOY")) kwSetTextureList(list);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + (Carried(w) ? 0.4f : 0.0f), w->position.z);
    // The ball's turn is kept as a matrix and not as angles, since it is added up about a new axis
    // as the rolling direction changes.
    kwMultiplyMatrix(m, m, &roll->orientation);
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= ALO_CrownShadeBits(task);
    kwDrawBasicTree(model);
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

void BallDestructor(Task* task) {
    if (AL_CurrentBall == task) AL_CurrentBall = nullptr;
    ALW_Unregister(task);
    // ALO_BallCreate allocated this block by hand, so it is freed by hand; clearing the pointer
    // makes RollOf return null from here on.
    if (BallRoll* roll = RollOf(task)) {
        MemFree(roll, BallSource, 2);
        task->userData.pointer = nullptr;
    }
}

} // namespace

void ALO_BallRest(Task* task) {
    TaskWork* w = task->work;
    if (BallFirst(w)) BallShapesOn(task, true, true, false);
    if (Carried(w)) BallEnter(w, 2);
    else if (w->collision && (w->collision->flags & ColliRecTouched)) BallEnter(w, 1);
}

void ALO_BallRoll(Task* task) {
    TaskWork* w = task->work;
    MoveWork* move = MoveWorkOf(task);
    BallRoll* roll = RollOf(task);
    if (!move || !roll) return;
    if (BallFirst(w)) BallShapesOn(task, true, true, false);
    // Pushed: at most one unit of speed a frame from a push.
    if (w->collision && (w->collision->flags & ColliRecMoved)) {
        // previous was stored after the ball's own step, so the difference is what moved it since
        // then, not its own speed. A length under 0.01 is not divided by, which avoids blowing up
        // a tiny direction.
        float d[3] = {w->position.x - roll->previous[0], w->position.y - roll->previous[1],
                      w->position.z - roll->previous[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float n[3] = {length < 0.01f ? d[0] : d[0] / length, length < 0.01f ? d[1] : d[1] / length,
                            length < 0.01f ? d[2] : d[2] / length};
        const float along = move->velocity.x * n[0] + move->velocity.y * n[1] + move->velocity.z * n[2];
        const float pushed = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
        if (along < pushed) {
            // Adds what the ball lacks of the push's speed, and a tenth more: a push of 0.5
            // against 0.1 along it gives 0.44. A hit of code 0x81 makes that 1.276, cut to 1, and
            // adds 0.28 upwards outside the limit.
            float k = (pushed - along) * 1.1f;
            if (ALO_GetHitTask(task, 1, 0x81)) {
                k *= 2.9f;
                move->velocity.y += 0.28f;
            }
            if (k > 1.0f) k = 1.0f;
            move->velocity.x += k * n[0];
            move->velocity.y += k * n[1];
            move->velocity.z += k * n[2];
        }
    }
    const float water = move->waterHeight;
    // With a radius of 1.5 the ball touches water from 1.5 above the surface. Lift grows evenly
    // from 0 there to twice gravity when it is fully under; with the centre level with the surface
    // it equals gravity. Gravity is negative, hence the minus signs.
    if (w->position.y < water + 1.5f) {
        if (w->position.y <= water - 1.5f) move->acceleration.y += -2.0f * move->gravity;
        else move->acceleration.y += -move->gravity * (water - w->position.y + 1.5f) * (2.0f / 3.0f);
        move->velocity.x *= 0.975f;
        move->velocity.z *= 0.975f;
        move->velocity.y *= 0.93f;
        roll->step = static_cast<std::int32_t>(static_cast<float>(roll->step) * 0.96f);
        AL_BallInWater = 1;
    }
    MoveWorkStep(task);
    roll->previous[0] = w->position.x;
    roll->previous[1] = w->position.y;
    roll->previous[2] = w->position.z;
    if (!(move->flags & MoveStopped)) {
        // Cleared before the queries so that the test below sees this frame's ground contact.
        w->flags &= static_cast<std::uint16_t>(~1u);
        move->contact = 0;
        MoveLandQuery(task);
        MoveHitGround(task);
        MoveHitWall(task);
    }
    if (w->flags & 1u) {
        move->velocity.x *= 0.99f;
        move->velocity.z *= 0.99f;
        const float v = std::sqrt(move->velocity.x * move->velocity.x + move->velocity.z * move->velocity.z);
        if (std::sqrt(v * v + move->velocity.y * move->velocity.y) <= 0.0001f) {
            roll->step = 0;
        } else {
            // axis = velocity x up
            float ax = -move->velocity.z, az = move->velocity.x;
            const float l = std::sqrt(ax * ax + az * az);
            roll->axis[0] = l > 0.0f ? ax / l : 0.0f;
            roll->axis[1] = l > 0.0f ? 0.0f : 1.0f;
            roll->axis[2] = l > 0.0f ? az / l : 0.0f;
            // Rolling without slipping: speed divided by radius, in units of 65536 to the turn. A
            // speed of 0.3 gives 0.2 radians, or 2086. Off the ground the step is not worked out
            // anew, so the ball keeps its spin.
            roll->step = static_cast<std::int32_t>(v * roll->inverseRadius * 65536.0f / 6.2831853f);
        }
    }
    if (roll->step) {
        KwMatrix turn;
        const KwVector axis{roll->axis[0], roll->axis[1], roll->axis[2]};
        kwMakeAxisRotationMatrix(&axis, &turn, static_cast<float>(roll->step) * (6.2831853f / 65536.0f));
        kwMultiplyMatrix(&turn, &roll->orientation, &roll->orientation);
    }
    if (Carried(w)) {
        roll->step = 0;
        BallEnter(w, 2);
    }
}

void ALO_BallCarried(Task* task) {
    TaskWork* w = task->work;
    BallRoll* roll = RollOf(task);
    if (!roll) return;
    if (BallFirst(w)) {
        BallShapesOn(task, false, false, true);
        // The sum makes the ball's heading run against the player's: 0x1000 with the player at
        // 0x2000 gives 0x3000, and when the player turns to 0x2800 the ball's becomes 0x0800. In
        // the first frame it comes out unchanged.
        roll->holdHeading = w->rotation[1] + PlayerOneHeading();
        ALW_Unlink(task);
    }
    w->rotation[1] = roll->holdHeading - PlayerOneHeading();
    if (Carried(w)) return;
    if (MoveWork* move = MoveWorkOf(task)) {
        move->velocity.x *= 0.4f;
        move->velocity.y *= 0.7f;
        move->velocity.z *= 0.4f;
        move->acceleration = {0.0f, 0.0f, 0.0f};
    }
    // The way it was carried must not look like a push in the first frame of rolling.
    roll->previous[0] = w->position.x;
    roll->previous[1] = w->position.y;
    roll->previous[2] = w->position.z;
    BallEnter(w, 1);
}

void ALO_BallHeld(Task* task) {
    TaskWork* w = task->work;
    if (BallFirst(w)) {
        BallShapesOn(task, false, false, false);
        w->timer = 0;
    }
    const std::uint16_t message = ALW_TakeMessage(task);
    if (message == 2 && ++w->timer >= 181) {
        w->timer = 0;
        // Worn out by chewing: it tells its pet and goes.
        if (w->id > 0) --w->id;
        if (w->id == 0) {
            ALW_Entry* self = ALW_EntryOf(task);
            // The link is checked from both sides, so a pet that has meanwhile paired with
            // something else gets no message.
            if (self && self->partner && self->partner->partner == self) self->partner->message = 4;
            task->exec = TaskFree;
            return;
        }
    }
    if (message == 3 || !ALO_FollowHolder(task)) BallEnter(w, 1);
}

void ALO_BallExec(Task* task) {
    TaskWork* w = task->work;
    MoveWork* move = MoveWorkOf(task);
    if (!w || !move) return;
    // ALO_BallRoll sets this to 1 again while the ball is in water; in the other modes it stays 0.
    AL_BallInWater = 0;
    static void (*const Modes[4])(Task*) = {ALO_BallRest, ALO_BallRoll, ALO_BallCarried, ALO_BallHeld};
    Modes[w->mode < 4 ? w->mode : 0](task);
    // A worn-out ball was handed to TaskFree by its mode, so it must not be registered for
    // collision again.
    if (task->exec == TaskFree) return;
    if (w->mode == 1) {
        const KwVector& v = move->velocity;
        AL_BallFast = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > 0.4f ? 1 : 0;
    }
    ColliRegister(task);
}

// Runs as the task's first frame, then hands over to ALO_BallExec. Until then the ball has no
// shapes, display or destructor of its own, and AL_CurrentBall does not name it.
void ALO_Ball(Task* task) {
    TaskWork* w = task->work;
    ColliInit(task, BallShapes, 3, 5);
    ObjectSetHoldClass(w, 10);
    task->exec = ALO_BallExec;
    task->display = BallDisp;
    task->destructor = BallDestructor;
    BallEnter(w, 1);
    ALW_Register(task, ALW_Toy, 4, 0);
    AL_CurrentBall = task;
}

Task* ALO_BallCreate(const float position[3], const float velocity[3]) {
    if (!position || !velocity) return nullptr;
    Task* task = TaskCreateWithWork(2, "ALO_Ball", ALO_Ball, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    auto* roll = task->work && task->extraWork
                     ? static_cast<BallRoll*>(MemCalloc(1, sizeof(BallRoll), BallSource, 1))
                     : nullptr;
    MoveWork* move = roll ? MoveWorkAlloc(task) : nullptr;
    // Either allocation may have failed. The roll block must be freed here, since neither the
    // destructor nor userData.pointer is set yet.
    if (!move) {
        if (roll) MemFree(roll, BallSource, 1);
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = roll;
    // One over 1.5, the radius that the water and rolling sums in ALO_BallRoll use.
    roll->inverseRadius = 2.0f / 3.0f;
    roll->axis[1] = 1.0f;
    roll->orientation = kwIdentityMatrix();
    TaskWork* w = task->work;
    w->position = {position[0], position[1], position[2]};
    w->id = BallWear;
    move->velocity = {velocity[0], velocity[1], velocity[2]};
    move->gravity = -0.05f;
    move->ownerValue0 = 1.0f;
    move->bottomOffset = -2.5f;
    move->probeHeight = 1.5f;
    move->groundBounce = 0.85f;
    move->groundFriction = 0.99f;
    for (int i = 0; i < 3; ++i) roll->previous[i] = position[i];
    AL_BallInWater = 0;
    return task;
}
