// Stage 11's security shutters (SHELTV drops its panel, SHELTH slides it) and
// large shutters (LSHELTV, LSHELTH) with the camera cut the first large one
// plays. A shutter drops halfway when a player comes near, waits, slams shut
// with dust and a bounce, then grows four locks the player breaks from the
// front; the fourth blows the panel out. Large shutters close all together
// and only a missile's blast, through the object link table, opens them.
#include "src/stg11_Stockane/Stage11.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// Drives four kinds of shutter through one set of modes: 0 waits open, 1 falls to half and pauses,
// 2 slams, 3 is shut and 4 has lost its panel. The security pair runs in ShelExec, where child
// lock tasks set bits in the shutter's subMode until the panel blows out. The large pair runs in
// LShelExec, which shares the alarm below and takes its damage from a point delivered through the
// object link table. Both sizes keep an SkShutter record whose open height feeds the drawing and
// the panel's collision shape. A shutter's destructor stores the mode in the set status, and the
// init functions rebuild the panel from it.
std::uint32_t LargeShutterAlarm = 0;
// Holds the large shutter that started the camera cut, not the camera task. While it is set no
// other cut begins, and that shutter's destructor clears it.
Task* ShutterCameraHandle = nullptr;

// World coordinates of one fixed place, so the cut shows the same view whichever shutter starts
// it. The first value is the length in frames.
const ShutterCameraRow StockaneShutterCamera = {
    160, {5985.0f, -1391.0f, -1232.0f}, {5362.0f, -1404.0f, -1232.0f}, {6305.0f, -1460.0f, -1232.0f},
    {6305.0f, -1306.0f, -1232.0f}};

namespace {

constexpr const char* SkShelSource = "o_sk_shelt";
// Kept in the set status next to the mode, and given priority over it when a security shutter is
// set up again.
constexpr std::uint16_t SetStatusFlagBroken = SetStatusObject4;

// Stored in objectClass. The odd values are the sideways kinds, as Sideways tests.
enum : std::uint8_t { ShelV = 0, ShelH = 1, LShelV = 2, LShelH = 3 };

constexpr CollisionShape SkBox(std::uint8_t code, std::uint32_t bits, float x, float y, float z, float a, float b,
                               float c) {
    return {code, ColliFormBox, 0x77, 0, bits, {x, y, z}, a, b, c, 0, 0, 0, 0};
}

// Sill, panel, two posts, lintel.
constexpr CollisionShape SheltVShapes[5] = {
    SkBox(12, 0x800000u, 0, -7, 0, 35, 5.5f, 10), SkBox(12, 0x800000u, 0, 25, 0, 35, 33, 5),
    SkBox(12, 0x800000u, 37, 25, 0, 5, 30, 10),   SkBox(12, 0x800000u, -37, 25, 0, 5, 30, 10),
    SkBox(12, 0x800000u, 0, 57, 0, 35, 7.5f, 10)};
constexpr CollisionShape SheltHShapes[5] = {SkBox(0, 0, 0, -7, 0, 35, 5.5f, 10), SkBox(0, 0, 0, 25, 0, 35, 30, 5),
                                            SkBox(0, 0, 37, 25, 0, 5, 30, 10), SkBox(0, 0, -37, 25, 0, 5, 30, 10),
                                            SkBox(0, 0, 0, 57, 0, 35, 7.5f, 10)};
constexpr CollisionShape LSheltHShapes[5] = {
    SkBox(12, 0x800000u, 0, -7, 0, 35, 5.5f, 10), SkBox(12, 0x800000u, 0, 25, 0, 35, 30, 5),
    SkBox(12, 0x800000u, 37, 25, 0, 5, 30, 10),   SkBox(12, 0x800000u, -37, 25, 0, 5, 30, 10),
    SkBox(12, 0x800000u, 0, 57, 0, 35, 7.5f, 10)};
constexpr CollisionShape LockShape = {0x0C, ColliFormSphere, 0x77, 0, 0x800000u | ColliShapeDamageable,
                                      {0, 0, 0}, 3, 0, 0, 0, 0, 0, 0};

// The index is the lock's id, its bit in subMode and the index into LockLamps, so the two tables
// must keep the same order: upper then lower at negative x, then the same at positive x.
constexpr KwVector LockPoints[4] = {{-16.5f, 44.75f, 4.0f}, {-16.5f, 3.25f, 4.0f}, {16.5f, 44.75f, 4.0f},
                                    {16.5f, 3.25f, 4.0f}};
constexpr KwVector LockLamps[4] = {{-8, 40.3f, 5.05f}, {-8, 7.5f, 5.05f}, {8, 40.3f, 5.05f}, {8, 7.5f, 5.05f}};

// The record of a shutter of either size: its panel, the barrier child it
// holds in modes 2 and 3, and the locks made so far (a lock that could not be
// made is tried again on later updates).
struct SkShutter {
    // The panel has to stay ahead of the link: LargeShutterWorkOf hands this record out as a
    // LargeShutterWork and asserts that the link lies at the same offset in both.
    StockaneShutterWork panel;
    // Its address is given to the object link table. When it is not null, LShelExec reads it as
    // the place of a blast.
    const KwVector* link;
    Task* barrier;
    // One bit for each lock id. A bit stays set after its lock is broken, so LocksGrow does not
    // make that lock twice.
    std::uint8_t locksMade;
};

// A lock's pop-out offset, a float of its own record.
struct LockView {
    float popOut;
};

void SkShelDestruct(Task* task);
void SkLShelDestruct(Task* task);

// Tells a shutter by its destructor, so a task of another type, or a shutter still being set up,
// gives null.
SkShutter* ShutterOf(const Task* task) {
    if (!task || (task->destructor != SkShelDestruct && task->destructor != SkLShelDestruct)) return nullptr;
    return reinterpret_cast<SkShutter*>(task->auxWork);
}

bool Sideways(const TaskWork* w) { return w->objectClass == ShelH || w->objectClass == LShelH; }
// The first rotation word is packed data, not an angle: the low byte is a group or link id, bit
// 0x100 reverses the panel and the top four bits give the kind.
bool Reversed(const TaskWork* w) { return (w->rotation[0] & 0x100) != 0; }

// The panel's offset in the frame for an open height.
KwVector PanelOffset(const TaskWork* w, float open) {
    // An open height of 20 moves a sideways panel to x -20, or to x 20 when reversed.
    if (Sideways(w)) return {Reversed(w) ? open : -open, 0.0f, 0.0f};
    return {0.0f, Reversed(w) ? -open : open, 0.0f};
}

// Keeps shape 1, the panel, level with the drawn one. The upright case adds the table's resting
// centre of 25, so an open height of 50 puts the centre at 75; the sideways case rests at 0.
void PanelShape(Task* task, float open) {
    CollisionRecord* r = task->work->collision;
    if (!r || r->shapeCount < 2) return;
    const KwVector o = PanelOffset(task->work, open);
    if (Sideways(task->work)) r->shapes[1].centre.x = o.x;
    else r->shapes[1].centre.y = 25.0f + o.y;
}

void ShutterSound(Task* task, int id) { SeRequest(id, task->work, 1, 0); }

void SoundAt(Task* task, int id) {
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(id, at, w, 1, 60);
}

void SillDust(const TaskWork* w) {
    KwVector at = StockaneAt(w);
    // A sideways panel meets a post and not the sill, so the dust starts at the panel's middle
    // height.
    if (Sideways(w)) at.y += 25.0f;
    const Angle angles[3] = {0, StockaneFacing(w), 0};
    DustPtclBoxRingFast(&at, 30.0f, 5.0f, angles, 6.0f, 1.0f, 0.5f);
}

void PanelThrow(const TaskWork* w, KwGcModel* model) {
    const KwVector at = StockaneAt(w);
    const Angle angles[3] = {0, StockaneFacing(w), 0};
    // The speed is given in the shutter's frame, upwards and towards -z. Locks can be hit from the
    // +z side, so the panel flies away from the player who broke them.
    const KwVector v = StockaneTurned({0, 0, 0}, StockaneFacing(w), {0.0f, 1.5f, -3.0f});
    const std::int32_t spins[3] = {-9, 0, 0};
    EfCrash3DModelPiece(&at, angles, w->position.y, &v, spins, model, StockaneTexList(), 0xF30u | EfCrashGcModel);
}

// The bounce of a shut panel.
void Bounce(StockaneShutterWork& p) {
    // A spring that pulls towards shut. The speed is worked out before the clamp, and the size of
    // that speed becomes the rebound. From rest with 0.5 the panel opens to 0.5, 0.78, 0.74 and
    // 0.40, would then pass zero, and starts up again at about 0.43.
    p.open += p.velocity;
    p.velocity = p.velocity * 0.96f - p.open * 0.4f;
    if (p.open < 0.0f) {
        p.open = 0.0f;
        p.velocity = std::fabs(p.velocity);
    }
}

// Looks the pointer up among the parent's children and reads through it after a match, so a
// pointer to a child that has gone is harmless to pass in. Siblings form a ring, hence the stop
// when the next one is the head.
bool ChildAlive(const Task* parent, const Task* child) {
    if (!child) return false;
    Task* head = parent->child;
    for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
        if (c == child) return !TaskIsDying(c);
    return false;
}

// Keeps the blocking box in step with the mode: made when modes 2 or 3 need it, made again if it
// has died, and freed in the others.
void Barrier(Task* task, SkShutter* s) {
    TaskWork* w = task->work;
    const bool wanted = w->mode == 2 || w->mode == 3;
    const bool alive = ChildAlive(task, s->barrier);
    if (wanted && !alive) {
        // The box stands a quarter turn away from the shutter's facing, as 0x4000 is a fourth of
        // 65536.
        const std::int32_t angles[3] = {0, static_cast<std::int32_t>(StockaneFacing(w)) - 0x4000, 0};
        const float box[3] = {130.0f, 100.0f, 1.0f};
        s->barrier = ComObjColliBoxChildCreate(task, angles, box);
    } else if (!wanted) {
        if (alive) s->barrier->exec = TaskFree;
        s->barrier = nullptr;
    }
}

// The frame: sill, posts and lintel, each a unit box scaled to its shape.
void FrameDraw(StockaneModelId piece) {
    // Leaves out index 1, the moving panel. The other four entries are the same in the three shape
    // tables, so this one table can serve every kind of shutter.
    for (int i : {0, 2, 3, 4}) {
        const CollisionShape& b = SheltVShapes[i];
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), b.centre.x, b.centre.y, b.centre.z);
        kwScaleCurrentMatrix(b.a, b.b, b.c);
        EpDrawModel(StockaneModel(piece));
        kwPopMatrixStack();
    }
}

// ---- Locks ----------------------------------------------------------------------------------------------

void LockExec(Task* lock);
void LockDisplay(Task* lock);

// The panel's offset is added before the turn into the world, so the locks ride along with a
// bouncing panel.
KwVector LockWorld(const Task* shutter, int id) {
    const TaskWork* pw = shutter->work;
    const SkShutter* s = ShutterOf(shutter);
    const KwVector o = PanelOffset(pw, s ? s->panel.open : 0.0f);
    const KwVector& p = LockPoints[id & 3];
    return StockaneFramePoint(pw, {p.x + o.x, p.y + o.y, p.z + o.z});
}

void LockInit(Task* lock) {
    TaskWork* w = lock->work;
    Task* parent = lock->parent;
    // Gives up before a destructor or a shape is installed, so nothing half built has to be
    // undone.
    if (!w || !lock->auxWork || !parent || !parent->work) {
        lock->exec = TaskFree;
        return;
    }
    lock->exec = LockExec;
    lock->display = LockDisplay;
    lock->destructor = EnemyWorkRelease;
    w->position = parent->work->position;
    for (int i = 0; i < 3; ++i) w->rotation[i] = parent->work->rotation[i];
    // LockExec takes 1.2 off on each update, so a lock needs about five updates to slide into
    // place.
    TaskWorkView<LockView>(lock->auxWork)->popOut = 6.0f;
    ColliInit(lock, &LockShape, 1, 2);
    EnemyWorkInit(lock);
}

void LockExec(Task* lock) {
    TaskWork* w = lock->work;
    Task* parent = lock->parent;
    if (!parent || !parent->work) {
        lock->exec = TaskFree;
        return;
    }
    const KwVector at = LockWorld(parent, w->id);
    w->position = {at.x, at.y, at.z};
    // Tells LockDisplay that the position is now the lock's own. Before the first update it is
    // still the copy of the shutter's position made in LockInit.
    w->subMode = 1;
    float& popOut = TaskWorkView<LockView>(lock->auxWork)->popOut;
    popOut = std::max(0.0f, popOut - 1.2f);
    // A hit counts once the lock has finished sliding in.
    if (popOut == 0.0f && (w->flags & 0x0004)) {
        // The four ids fill bits 1, 2, 4 and 8; ShelExec blows the panel out when they add up to
        // 15.
        parent->work->subMode |= static_cast<std::uint8_t>(1u << (w->id & 3));
        const KwVector puff = StockaneTurned(at, StockaneFacing(w), {0.0f, -1.5f, 4.0f});
        const KwVector drift = StockaneTurned({0, 0, 0}, StockaneFacing(w), {0.0f, 0.0f, 0.3f});
        DustPtclCreate(&puff, &drift, 6.0f);
        FlashManagerCreate(puff.x, puff.y, puff.z, 20.0f, 3);
        lock->exec = TaskFree;
        return;
    }
    // Only from the front: the nearest player's place in the shutter's frame.
    const TaskWork* pw = PlayerTaskWorks[PlayerNearest(&at)];
    if (!pw) return;
    const float dx = pw->position.x - parent->work->position.x, dz = pw->position.z - parent->work->position.z;
    // Turns the offset back by the shutter's facing. At facing 0 the result is dz, and at 0x4000
    // it is dx.
    const Angle f = StockaneFacing(parent->work);
    // The local z of a point turned by the facing about y.
    const float localZ = dx * kwGetSine(f) + dz * kwGetCosine(f);
    // With the nearest player behind the shutter the lock is not registered for collision on this
    // update, so it cannot be struck through the panel.
    if (localZ > 0.0f) ColliRegister(lock);
}

void LockDisplay(Task* lock) {
    const TaskWork* w = lock->work;
    if (w->subMode != 1 || !lock->auxWork) return;
    const float popOut = TaskWorkView<LockView>(lock->auxWork)->popOut;
    kwSetTextureList(StockaneTexList());
    KwMatrix* m = StockanePush(w->position.x, w->position.y, w->position.z, StockaneFacing(w));
    // The height of 30 lies between the two rows at 44.75 and 3.25, so upper locks slide in from
    // above and lower ones from below.
    const bool upper = LockPoints[w->id & 3].y > 30.0f;
    kwTranslateMatrix(m, 0.0f, upper ? popOut : -popOut, 0.0f);
    EpDrawModel(StockaneModel(SkShelLock));
    kwPopMatrixStack();
}

// The locks appear 6 updates apart once the panel has shut.
void LocksGrow(Task* task, SkShutter* s) {
    TaskWork* w = task->work;
    // Holding the timer at 1000 also ends the repeated attempts to make a missing lock.
    if (w->timer >= 1000) return;
    for (int id = 0; id < 4; ++id) {
        // Lock 0 is due at timer 0, lock 1 at 6, lock 2 at 12 and lock 3 at 18. Locks already made
        // or already broken are passed over.
        if (w->timer < id * 6 || (s->locksMade & (1u << id)) || (w->subMode & (1u << id))) continue;
        Task* lock = TaskCreateChild(TaskWithWork | TaskWithAuxWork, LockInit, task);
        // The bit in locksMade is left clear here, which is what brings the next attempt.
        if (!lock) continue;
        if (lock->work) lock->work->id = static_cast<std::uint8_t>(id);
        s->locksMade |= static_cast<std::uint8_t>(1u << id);
    }
    ++w->timer;
}

// ---- Security shutters -------------------------------------------------------------------------------

void ShelBlowOut(Task* task) {
    // Ends the shutter's working life: throws the panel, scores, and tells the shutter manager
    // which group was opened.
    TaskWork* w = task->work;
    const bool h = w->objectClass == ShelH;
    PanelThrow(w, StockaneModel(SkShelPanel));
    ScoreAdd(ShutterScore);
    SoundAt(task, 0x1022);
    SoundAt(task, 0x1011);
    w->mode = 4;
    const int group = ShutterGroup(w);
    // The group's bit is tested before it is set, so the voice line plays for the first shutter of
    // a group and not for later ones.
    if (task->setStatus && ShutManTest(group + 1) == 0) {
        ShutManSet(group + 1);
        VoiceRequest(0, StockaneGroupVoice + group);
    }
    w->subMode |= 0x80;
    // Sideways shutters stop here, because the alarm bits belong to the upright kind.
    if (h || !task->setStatus) return;
    const int kind = ShutterKind(w);
    if (kind == 2) SeStopByOwner(w);
    // Bit 0 stands for no alarm change, which is what kind 0 returns.
    if (const int bit = ShutterAlarmBit(kind, group)) ShutManSet(bit);
}

void ShelExec(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    SkShutter* s = ShutterOf(task);
    if (!s) return;
    StockaneShutterWork& p = s->panel;
    const KwVector at = StockaneAt(w);
    switch (w->mode) {
    case 0:
        // The scale fields hold settings, not sizes: z widens the trigger radius, x is the speed
        // of the first fall and y the speed of the slam.
        if (PlayerInSphere(&at, w->scale.z + ShutterTrigger)) {
            w->mode = 1;
            w->timer = 0;
            ShutterSound(task, 8);
            // The opening voice belongs to sideways shutters of group 0 and is kept to one playing
            // by its manager bit.
            if (w->objectClass == ShelH && ShutterGroup(w) == 0 && task->setStatus && ShutManTest(ShutBitVoice) == 0) {
                ShutManSet(ShutBitVoice);
                VoiceRequest(0, StockaneOpeningVoice);
            }
        }
        break;
    case 1:
        // The added 0.05 keeps the panel moving even when the placed speed is 0.
        p.open -= w->scale.x + 0.05f;
        if (p.open <= ShutterHalf) {
            // Putting the height back to half brings the next update into this branch again, so
            // the timer counts the pause. A pause setting of 0 still holds for one update, since
            // the timer is raised before the test.
            p.open = ShutterHalf;
            ++w->timer;
            if (w->timer > (w->rotation[2] & 0xFFFF)) {
                ShutterSound(task, 9);
                w->mode = 2;
            }
        }
        break;
    case 2:
        SeRequestTimed(11, w, 1, 0, 20);
        p.open -= w->scale.y + 0.05f;
        if (p.open <= 0.0f) {
            p.open = 0.0f;
            w->mode = 3;
            w->timer = 0;
            SillDust(w);
            // Gives Bounce its first push; without it the panel would lie still at height 0.
            p.velocity += 0.5f;
        }
        break;
    case 3:
        Bounce(p);
        // The mask keeps to the four lock bits, as ShelBlowOut uses 0x80 in the same byte.
        if ((w->subMode & 15) == 15) ShelBlowOut(task);
        else LocksGrow(task, s);
        break;
    default:
        break;
    }
    Barrier(task, s);
    // The shape is moved before it is registered, so collision uses this update's height. A blown
    // shutter registers nothing, its frame included.
    PanelShape(task, p.open);
    if (w->mode != 4) ColliRegister(task);
}

// The panel stands between the camera and the player of the screen drawn.
bool HidesPlayer(const TaskWork* w) {
    // Without a hook, or with a screen number outside 0 and 1, the first player is used.
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    const TaskWork* pw = PlayerTaskWorks[screen >= 0 && screen < 2 ? screen : 0];
    if (!pw) return false;
    // Reads the current matrix as the view, so it must be called before the shutter's own matrix
    // is pushed.
    const KwMatrix* view = kwGetCurrentMatrix();
    KwVector a = {}, b = {};
    const KwVector shutter = StockaneAt(w), player = {pw->position.x, pw->position.y, pw->position.z};
    kwTransformPoint(view, &a, &shutter, 0);
    kwTransformPoint(view, &b, &player, 0);
    // Depth grows along -z in view space.
    return -a.z < -b.z;
}

void ShelDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SkShutter* s = ShutterOf(task);
    if (!s) return;
    kwSetTextureList(StockaneTexList());
    // Worked out ahead of StockanePush, while the view matrix is still current.
    const bool hides = w->mode != 4 && HidesPlayer(w) && DemoMode == 0;
    KwMatrix* m = StockanePush(w->position.x, w->position.y, w->position.z, StockaneFacing(w));
    FrameDraw(SkShelFrame);
    const KwVector o = PanelOffset(w, s->panel.open);
    // Follows the frame's drawing, so the panel, its warning sign and its lamps move while the
    // frame stays put.
    kwTranslateMatrix(m, o.x, o.y, o.z);
    if (w->mode != 4) {
        if (hides) {
            // The alpha of 0x65, about 40 percent, lets the player show through, and the sign and
            // lamps are left out.
            EpDrawModelColor(StockaneModel(SkShelPanel), 0x65FFFFFFu);
        } else {
            EpDrawModel(StockaneModel(SkShelPanel));
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 24.0f, 5.05f);
            EpDrawModel(StockaneModel(SkShelWarn));
            kwPopMatrixStack();
            const bool blink = GameFrameCount % 60 < 30;
            for (int i = 0; i < 4; ++i) {
                // A lamp blinks while the shutter is shut and its own lock is unbroken: 30 frames
                // lit, then 30 grey.
                const bool lit = blink && w->mode == 3 && !(w->subMode & (1u << i));
                kwPushMatrixStack();
                kwTranslateMatrix(kwGetCurrentMatrix(), LockLamps[i].x, LockLamps[i].y, LockLamps[i].z);
                EpDrawModelColor(StockaneModel(SkShelLamp), lit ? 0xFFFFFFFFu : 0xFF808080u);
                kwPopMatrixStack();
            }
        }
    }
    kwPopMatrixStack();
}

void SkShelDestruct(Task* task) {
    const TaskWork* w = task->work;
    if (task->setStatus && w) {
        task->setStatus->state = w->mode;
        // The flag marks a broken shutter apart from the stored mode, and ShelInit reads it before
        // the shutter is even in range.
        if (w->mode == 4) task->setStatus->flags |= SetStatusFlagBroken;
    }
    if (task->auxWork) MemFree(task->auxWork, SkShelSource, 1);
    task->auxWork = nullptr;
}

// Gives the shutter an open panel at rest. On failure the task is set to free itself and the
// caller must leave at once.
SkShutter* ShutterAlloc(Task* task, std::uint8_t kind) {
    auto* s = static_cast<SkShutter*>(MemCalloc(1, sizeof(SkShutter), SkShelSource, 1));
    if (!s) {
        task->exec = TaskFree;
        return nullptr;
    }
    s->panel = {StockaneShutterOpen, 0.0f};
    task->auxWork = reinterpret_cast<AuxWork*>(s);
    task->work->objectClass = kind;
    return s;
}

void ShelInit(Task* task, std::uint8_t kind) {
    TaskWork* w = task->work;
    w->objectClass = kind;
    ShutManCreate();
    const int group = ShutterGroup(w);
    // Done ahead of the range check, so the manager learns of a broken shutter even when the task
    // goes no further.
    if (task->setStatus && (task->setStatus->flags & SetStatusFlagBroken)) {
        ShutManSet(group + 1);
        if (kind == ShelV) {
            const int k = ShutterKind(w);
            if (const int bit = ShutterAlarmBit(k, group)) ShutManSet(bit);
        }
    }
    if (StockaneOutOfRange(task)) return;
    SkShutter* s = ShutterAlloc(task, kind);
    if (!s) return;
    task->exec = ShelExec;
    task->display = ShelDisplay;
    task->destructor = SkShelDestruct;
    ColliInit(task, kind == ShelV ? SheltVShapes : SheltHShapes, 5, 4);
    if (task->setStatus) {
        // The mode is kept but the lock bits are not, so a shutter restored in mode 3 grows its
        // locks again.
        w->mode = task->setStatus->state;
        if (task->setStatus->flags & SetStatusFlagBroken) w->mode = 4;
        // Mode 1 is not listed, so such a shutter starts its fall again from fully open.
        if (w->mode == 2) s->panel.open = ShutterHalf;
        if (w->mode >= 3) s->panel.open = 0.0f;
    }
    PanelShape(task, s->panel.open);
}

// ---- Large shutters ------------------------------------------------------------------------------------

void LShelCameraStart(Task* task) {
    // The cut belongs to upright large shutters and is refused while an earlier starter still
    // holds the handle.
    if (ShutterCameraHandle || task->work->objectClass != LShelV) return;
    Task* camera = TaskCreateChild(TaskWithWork, SkShutterCameraInit, task);
    // Here subMode is the player whose view is taken, read by SkShutterCameraInit.
    if (camera && camera->work) camera->work->subMode = 0;
    ShutterCameraHandle = task;
}

// Lists the shutter under its plain id when shut and under the id with the top bit set otherwise:
// id 3 becomes 3 or 0x80000003. The old entry is removed first, so the link is not left under
// both.
void LShelRelink(TaskWork* w, SkShutter* s, bool shut) {
    ObjLinkRemove(&s->link);
    const std::int32_t id = w->rotation[0] & 0xFF;
    ObjLinkAdd(shut ? id : static_cast<std::int32_t>(static_cast<std::uint32_t>(id) | 0x80000000u), &s->link);
}

void LShelExec(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    SkShutter* s = ShutterOf(task);
    if (!s) return;
    StockaneShutterWork& p = s->panel;
    const KwVector at = StockaneAt(w);
    if (s->link) {
        const float dx = s->link->x - at.x, dy = s->link->y - at.y, dz = s->link->z - at.z;
        // A farther blast takes longer to arrive: at a distance of 300 with a random 5 the
        // countdown is 35 updates.
        w->id = LargeShutterCountdown(std::sqrt(dx * dx + dy * dy + dz * dz), StockaneRandom() * 10.0f);
    }
    if (w->id != 0) {
        --w->id;
        // For large shutters subMode means hit by a blast, not a set of lock bits.
        if (w->id == 0) w->subMode = 1;
    }
    switch (w->mode) {
    case 0:
        // The alarm is shared, so the first large shutter to be triggered brings down the others
        // on their next update in this mode.
        if (w->subMode || LargeShutterAlarm || PlayerInSphere(&at, w->scale.z + ShutterTrigger)) {
            LargeShutterAlarm = 1;
            w->mode = 1;
            w->timer = 0;
            if (!w->subMode) ShutterSound(task, 8);
            LShelCameraStart(task);
        }
        break;
    case 1:
        p.open -= w->scale.x + 0.05f;
        // A hit cuts the fall short, but the next test lifts the height back to half and the pause
        // still runs. The shutter then passes through mode 2 to mode 3, where the panel is thrown.
        if (w->subMode) p.open = 0.0f;
        if (p.open <= ShutterHalf) {
            p.open = ShutterHalf;
            ++w->timer;
            if (w->timer > (w->rotation[2] & 0xFFFF)) {
                ShutterSound(task, 9);
                w->mode = 2;
            }
        }
        break;
    case 2:
        SeRequestTimed(11, w, 1, 0, 20);
        p.open -= w->scale.y + 0.05f;
        if (w->subMode) p.open = 0.0f;
        if (p.open <= 0.0f) {
            p.open = 0.0f;
            w->mode = 3;
            w->timer = 0;
            // From here the link is listed under the plain id, the key of a shut shutter.
            LShelRelink(w, s, true);
            SillDust(w);
            p.velocity += 0.5f;
        }
        break;
    case 3:
        Bounce(p);
        // A large shutter has no locks; the hit alone throws the panel, also when it arrived
        // before the shutter had closed.
        if (w->subMode) {
            PanelThrow(w, StockaneModel(SkLShelPanel));
            w->mode = 4;
            ScoreAdd(ShutterScore);
            SoundAt(task, 0x1022);
            SoundAt(task, 0x1011);
        }
        break;
    default:
        break;
    }
    PanelShape(task, p.open);
    if (w->mode != 4) ColliRegister(task);
}

void LShelDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SkShutter* s = ShutterOf(task);
    if (!s) return;
    kwSetTextureList(StockaneTexList());
    KwMatrix* m = StockanePush(w->position.x, w->position.y, w->position.z, StockaneFacing(w));
    FrameDraw(SkLShelFrame);
    const KwVector o = PanelOffset(w, s->panel.open);
    kwTranslateMatrix(m, o.x, o.y, o.z);
    if (w->mode != 4) EpDrawModel(StockaneModel(SkLShelPanel));
    kwPopMatrixStack();
}

void SkLShelDestruct(Task* task) {
    if (ShutterCameraHandle == task) ShutterCameraHandle = nullptr;
    // The table holds an address inside the record, so the entry must go before the memory is
    // freed.
    if (SkShutter* s = ShutterOf(task)) ObjLinkRemove(&s->link);
    if (task->setStatus && task->work) task->setStatus->state = task->work->mode;
    if (task->auxWork) MemFree(task->auxWork, SkShelSource, 2);
    task->auxWork = nullptr;
}

void LShelInit(Task* task, std::uint8_t kind) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    SkShutter* s = ShutterAlloc(task, kind);
    if (!s) return;
    task->exec = LShelExec;
    task->display = LShelDisplay;
    task->destructor = SkLShelDestruct;
    // Setting up a large shutter clears the alarm for the whole group; those already falling carry
    // on, as mode 1 does not read it.
    LargeShutterAlarm = 0;
    ColliInit(task, kind == LShelV ? SheltVShapes : LSheltHShapes, 5, 4);
    if (task->setStatus) {
        w->mode = task->setStatus->state;
        if (w->mode == 2) s->panel.open = ShutterHalf;
        if (w->mode >= 3) s->panel.open = 0.0f;
    }
    // Mode 3 alone counts as shut. A shutter restored in mode 4 is listed under the other key.
    LShelRelink(w, s, w->mode == 3);
    PanelShape(task, s->panel.open);
}

// ---- The shutter camera ----------------------------------------------------------------------------------

void ShutterCameraFunc(CameraBlock*, CameraEntry* entry) {
    const ShutterCameraRow& r = StockaneShutterCamera;
    // The share of the move completed: frame 80 of 160 gives 0.5, which puts the eye and the
    // target halfway along their paths.
    const float t = static_cast<float>(entry->frames) / static_cast<float>(r.frames);
    const auto lerp = [t](const KwVector& a, const KwVector& b) {
        return KwVector{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    };
    CameraWorking.calc = 0;
    CameraWorking.collide = 1;
    CameraWorking.manualAllowed = 0;
    CameraWorking.pos = lerp(r.eyeFrom, r.eyeTo);
    CameraWorking.target = lerp(r.targetFrom, r.targetTo);
}

// A player number other than 0 or 1 applies the value to both players.
void ShutterControl(int player, std::uint8_t value) {
    if (player == 0 || player == 1) PlayerControl[player] = value;
    else PlayerControl[0] = PlayerControl[1] = value;
}

void ShutterCameraExec(Task* task) {
    TaskWork* w = task->work;
    if (w->timer == 0) {
        task->exec = TaskFree;
        return;
    }
    --w->timer;
}

void ShutterCameraDestruct(Task* task) {
    const TaskWork* w = task->work;
    if (!w) return;
    // The camera level is not released while the task levels are being freed, but control goes
    // back to the player either way.
    if (!TaskLevelsFreeing) CameraReleaseMode(w->subMode, w->id);
    ShutterControl(w->subMode, 1);
}

} // namespace

// A first rotation word of 0x5107 has a top digit of 5, which gives kind 2, and a low byte of 7,
// which gives group 2 in the function below.
int ShutterKind(const TaskWork* w) { return ((w->rotation[0] >> 12) & 0xF) % 3; }
int ShutterGroup(const TaskWork* w) { return (w->rotation[0] & 0xFF) % 5; }

// Groups 0 and 1 form zone A and the rest zone B. Kind 1 switches the zone on, kind 2 switches it
// off, and kind 0 gives 0, which callers take as nothing to set.
int ShutterAlarmBit(int kind, int group) {
    const bool zoneA = group < 2;
    if (kind == 1) return zoneA ? ShutBitZoneAOn : ShutBitZoneBOn;
    if (kind == 2) return zoneA ? ShutBitZoneAOff : ShutBitZoneBOff;
    return 0;
}

StockaneShutterWork* StockaneShutterOf(const Task* task) {
    SkShutter* s = ShutterOf(task);
    return s ? &s->panel : nullptr;
}

// Accepts large shutters alone, since the security kind has a different destructor.
LargeShutterWork* LargeShutterWorkOf(const Task* task) {
    static_assert(offsetof(SkShutter, link) == offsetof(LargeShutterWork, link));
    return task && task->destructor == SkLShelDestruct ? reinterpret_cast<LargeShutterWork*>(task->auxWork)
                                                        : nullptr;
}

// A lock is known by its exec, so one that has been broken and is waiting to be freed gives null.
float* ShutterLockPopOut(Task* lock) {
    if (!lock || !lock->auxWork || (lock->exec != LockInit && lock->exec != LockExec)) return nullptr;
    return &TaskWorkView<LockView>(lock->auxWork)->popOut;
}

// Turns a distance into updates, held between 1 and 254 to fit the byte it is stored in. A
// distance of 5000 would give 500 or more and is cut to 254.
std::uint8_t LargeShutterCountdown(float distance, float random) {
    // A blast right at the shutter still counts: at least one update to run
    // (a countdown of 0 would never set the hit).
    const float c = std::min(distance / 10.0f + random, 254.0f);
    return static_cast<std::uint8_t>(std::max(1.0f, c));
}

void SkSheltVInit(Task* task) { ShelInit(task, ShelV); }
void SkSheltHInit(Task* task) { ShelInit(task, ShelH); }
void SkLSheltVInit(Task* task) { LShelInit(task, LShelV); }
void SkLSheltHInit(Task* task) { LShelInit(task, LShelH); }

void SkShutterCameraInit(Task* task) {
    TaskWork* w = task->work;
    if (!w) {
        task->exec = TaskFree;
        return;
    }
    const int player = w->subMode;
    // A player who has already lost control is left alone, so the cut does not take over from
    // whatever holds the control.
    if (PlayerControl[player & 1] == 0) {
        task->exec = TaskFree;
        return;
    }
    // One level above the player's present top, and it has to lie between 0 and 15.
    const int level = CameraTopLevel(player) + 1;
    if (level < 0 || level >= 16 || !CameraSetUserFunc(player, level, ShutterCameraFunc)) {
        task->exec = TaskFree;
        return;
    }
    // Kept for the destructor, which releases this same level.
    w->id = static_cast<std::uint8_t>(level);
    CameraSetAdjust(player, level, 0);
    task->exec = ShutterCameraExec;
    // Installed after the checks above, so a camera that failed to start does not hand back a
    // control it had not taken.
    task->destructor = ShutterCameraDestruct;
    // One update more than the move's length, so the countdown does not run out before the 160
    // frames have passed.
    w->timer = static_cast<std::uint16_t>(StockaneShutterCamera.frames + 1);
    ShutterControl(player, 0);
}
