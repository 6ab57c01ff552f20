// The twelve stone platforms round the Titanox: their land, their modes
// (rest, shake, sink, crack, gone, rise, rebuilt), the stamp rules, the
// queries of the boss states, the defeat-time resets and the broken pieces.
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <algorithm>
#include <cmath>

// Indexed by platform number. An entry is set only once its task has its work record, and the
// destructor clears it, so a non-null entry has a record. Null means the platform could not be
// created or is gone.
Task* TitanoxPlatforms[TitanoxPlatformCount] = {};

namespace {

constexpr const char* AshibaSource = "o_titanox_ashiba";

// Allocated zeroed and owned by the platform task through userData. The active field gates the
// near flag of both the platform and its child, and wobble holds the turn per unit of vertical
// shake for X, Y and Z.
struct TitanoxPlatformWork {
    KwVector shakeOffset, shakeVelocity;
    std::int32_t wobble[3];
    std::int32_t shakeCounter;
    float crackFrame;
    float whole;
    std::uint32_t active;
    MovableLandSlot* slot;
};

// The TaskWork's scale fields: target height, speed and damage state.
float& Target(TaskWork* w) { return w->scale.x; }
float& Speed(TaskWork* w) { return w->scale.y; }
// Damage, kept apart from the mode that drives movement: 0 untouched, 1 and 2 hit, 3 gone. Such
// small whole numbers survive storage in a float exactly.
std::int32_t State(const TaskWork* w) { return static_cast<std::int32_t>(w->scale.z); }
void SetState(TaskWork* w, std::int32_t s) { w->scale.z = static_cast<float>(s); }
// The rising speed the ExtraWork carries: the vertical displacement of the
// carry records, so that a player standing on a rising platform rises with it.
void Carry(Task* t, float speed) {
    for (int player = 0; player < 2; ++player)
        if (CarryRecord* c = CarryRecordFor(t, player)) c->displacement = {0.0f, speed, 0.0f};
}

// Only for platform tasks: a platform's child keeps a land slot in the same pointer, not a record.
TitanoxPlatformWork* WorkOf(Task* t) { return t ? static_cast<TitanoxPlatformWork*>(t->userData.pointer) : nullptr; }

// A number out of range gives null, just like an empty entry, so the hit and query functions need
// no range test of their own.
Task* Platform(int i) { return i >= 0 && i < TitanoxPlatformCount ? TitanoxPlatforms[i] : nullptr; }

// Without a first player the distance is 0, which the landing shake treats as closest and gives
// full strength.
float DistanceToPlayer(const TaskWork* w) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return 0.0f;
    const float dx = p->position.x - w->position.x, dy = p->position.y - w->position.y,
                dz = p->position.z - w->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void ShakeStart(TitanoxPlatformWork* pw) {
    pw->shakeOffset = {0.0f, 0.0f, 0.0f};
    pw->shakeVelocity = {0.1f, 1.0f, 0.2f};
    pw->wobble[0] = 64;
    pw->wobble[1] = 0;
    pw->wobble[2] = 32;
    pw->shakeCounter = 0;
}

// Sets or clears flag 0x100 anew on each call. An inactive platform loses it wherever the players
// are.
void NearFlag(Task* t, float radius, bool active) {
    const TaskVector& p = t->work->position;
    const KwVector at = {p.x, p.y, p.z};
    if (active && PlayerInSphere(&at, radius)) t->work->flags |= 0x100u;
    else t->work->flags &= static_cast<std::uint16_t>(~0x100u);
}

// Runs one frame of the current mode. A mode ends by writing its successor to subMode, which
// ObjectAshibaExec takes over on the next frame: a hit runs 1, 2, 3, 0, while 5 and 6 each return
// to 0. Modes 0 and 4 have no step and last until a hit, raise, break or restore asks for another.
void PlatformStep(Task* t, TitanoxPlatformWork* pw) {
    TaskWork* w = t->work;
    switch (w->mode) {
    case 1: {
        float* o = &pw->shakeOffset.x;
        float* v = &pw->shakeVelocity.x;
        // A damped spring on each axis. The offset moves first and the new offset then pulls the
        // speed back: in y, the start of 0 and 1.0 gives offset 1.0 and speed 0.9 - 1.99 = -1.09,
        // so the next offset is -0.09.
        for (int k = 0; k < 3; ++k) {
            o[k] += v[k];
            v[k] = v[k] * 0.9f - o[k] * 1.99f;
        }
        // The shake lasts 61 frames, then its values are cleared and the sinking begins.
        if (++pw->shakeCounter >= 61) {
            pw->shakeOffset = pw->shakeVelocity = {0.0f, 0.0f, 0.0f};
            pw->shakeCounter = 0;
            pw->crackFrame = 0.0f;
            // The second fight's bank has the settling thud one cue earlier.
            TitanoxSound(t, TitanoxCurrentWork && TitanoxCurrentWork->fight ? 10 : 11, 25);
            w->subMode = 2;
        }
        break;
    }
    case 2:
        // Falls with slight drag. Starting from speed 0, a drop of 15 takes 20 frames.
        Speed(w) = (Speed(w) - 0.08f) * 0.997f;
        w->position.y += Speed(w);
        if (pw->crackFrame <= 36.0f) pw->crackFrame += 1.0f;
        if (w->position.y <= Target(w)) {
            const float d = DistanceToPlayer(w);
            // A player standing on the platform's centre would divide by zero.
            CameraBlocks[0].shakeMode = 1;
            CameraBlocks[0].shakeTimer = 10;
            // The camera shake weakens with distance: 2 at 50 units, 0.25 at 400.
            CameraBlocks[0].shakeAmplitude = d > 1.0f ? 100.0f / d : 100.0f;
            pw->crackFrame = 36.0f;
            // The last step can overshoot, so the height is set to the target exactly. Later hits
            // measure their 15 units from here.
            w->position.y = Target(w);
            pw->shakeCounter = 0;
            w->subMode = 3;
        }
        break;
    case 3:
        // Counts from the 36 set at landing up to 59, so the cracked model shows for 23 more
        // frames before the platform comes to rest.
        if (pw->crackFrame < 59.0f) {
            pw->crackFrame += 1.0f;
        } else {
            w->subMode = 0;
            pw->shakeOffset.y = 0.0f;
            pw->shakeVelocity.y = 0.0f;
        }
        break;
    case 5:
        w->position.y += Speed(w);
        // The carry is renewed on each rising frame and must be zeroed on arrival, or a rider
        // would keep the upward displacement.
        Carry(t, Speed(w));
        if (w->position.y >= Target(w)) {
            w->position.y = Target(w);
            Carry(t, 0.0f);
            w->subMode = 0;
        }
        break;
    case 6:
        // A restored platform waits here undrawn until the stage is cleared and no result is
        // running.
        if (ResultRunning == 0 && StageCleared) {
            pw->whole = 1.0f;
            w->subMode = 0;
        }
        break;
    default: break;
    }
}

void ObjectAshibaExec(Task* t) {
    TitanoxPlatformWork* pw = WorkOf(t);
    TaskWork* w = t->work;
    if (!pw || !w) return;
    // The next mode lives in the sub-mode byte: 255 for none.
    if (w->subMode != 255) {
        w->mode = w->subMode;
        // Clearing the request makes it act once. If several requests arrive before this runs, the
        // last one written wins.
        w->subMode = 255;
    }
    PlatformStep(t, pw);
    // The land follows the base position without the shake offset, so the shaking is visible but
    // does not move the surface underfoot.
    if (pw->slot) pw->slot->node.position = {w->position.x, w->position.y, w->position.z};
    NearFlag(t, 97.0f, pw->active != 0);
}

// Keeps the smaller land at the parent's position and shares the parent's active field, but tests
// the players within 85 rather than 97.
void TitanoxPlatformChildExec(Task* t) {
    Task* parent = t->parent;
    TitanoxPlatformWork* pw = WorkOf(parent);
    if (!pw || !t->work || !parent->work) return;
    t->work->position = parent->work->position;
    auto* slot = static_cast<MovableLandSlot*>(t->userData.pointer);
    if (slot) slot->node.position = {t->work->position.x, t->work->position.y, t->work->position.z};
    NearFlag(t, 85.0f, pw->active != 0);
}

void TitanoxPlatformChildRelease(Task* t) {
    auto* slot = static_cast<MovableLandSlot*>(t->userData.pointer);
    LandObjectTaskRelease(t, slot);
    // The release clears only the local copy of the pointer, so the task's own must be cleared
    // here.
    t->userData.pointer = nullptr;
}

void TitanoxPlatformDisplay(Task* t) {
    TitanoxPlatformWork* pw = WorkOf(t);
    TaskWork* w = t->work;
    if (!pw || !w || w->mode == 4 || w->mode == 6) return;
    const bool even = w->id % 2 == 0;
    kwPushMatrixStack();
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    kwTranslateCurrentMatrixByVector(&at);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    if (w->mode == 1) {
        kwTranslateCurrentMatrixByVector(&pw->shakeOffset);
        const float y = pw->shakeOffset.y;
        // Angles count 65536 to a turn. A vertical offset of 1 gives 64 about X and 32 about Z,
        // well under half a degree, and the tilt reverses as the offset changes sign.
        const Angle z = static_cast<Angle>(pw->wobble[2] * y), yy = static_cast<Angle>(pw->wobble[1] * y),
                    x = static_cast<Angle>(pw->wobble[0] * y);
        if (z) kwRotateMatrixZOrCurrent(z, nullptr);
        if (yy) kwRotateMatrixYOrCurrent(yy, nullptr);
        if (x) kwRotateMatrixXOrCurrent(x, nullptr);
    }
    kwSetTextureList(TitanoxPlatformTexList(even));
    PointLightPick(&at, 87.0f);
    const KwAngles turn = {0, w->rotation[1], 0};
    PointLightApply(&at, &turn);
    // The cracked model belongs to modes 2 and 3 only; at rest, while shaking and while rising the
    // whole one is drawn.
    kwDrawGcModel(w->mode == 2 || w->mode == 3 ? TitanoxCrackModel(even) : TitanoxPlatformModel(even));
    PointLightEnd();
    kwPopMatrixStack();
}

void TitanoxPlatformDestroy(Task* t) {
    TitanoxPlatformWork* pw = WorkOf(t);
    if (pw) {
        // The slot pointer lives in the record, so the land is released before the record is
        // freed.
        LandObjectTaskRelease(t, pw->slot);
        MemFree(pw, AshibaSource, 3);
        t->userData.pointer = nullptr;
    }
    // With its entry cleared, the platform reads as state 3 and mode 255 in the queries below.
    for (Task*& p : TitanoxPlatforms)
        if (p == t) p = nullptr;
}

// Gives the owner its own copy of the node to move, while the model behind it stays shared. The
// node is filled in before it is registered. Null means there is no land, and callers store that
// and go on.
MovableLandSlot* LandCopy(Task* owner, const KwObject* model, const TaskWork* w, std::uint32_t flags) {
    if (!model) return nullptr;
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) return nullptr;
    slot->node = *model;
    slot->node.scale = {1.0f, 1.0f, 1.0f};
    slot->node.position = {w->position.x, w->position.y, w->position.z};
    slot->node.angles[0] = 0;
    slot->node.angles[1] = w->rotation[1];
    slot->node.angles[2] = 0;
    DynamicLandAdd(flags, &slot->node, owner);
    return slot;
}

// ---- Broken pieces -----------------------------------------------------------------------

struct AshibaPiece {
    KwGcModel* model;
    KwTexList* texList;
    std::uint32_t alive;
    KwVector position;
    std::int32_t rotation[3];
    KwVector velocity;
    std::int32_t spin[3];
    std::int32_t age, life;
    float fadeStart;
    std::uint32_t smoke;
};

float Fraction() { return static_cast<float>(GameRand()) / 32768.0f; }

AshibaPiece* PiecesOf(Task* t) { return t ? static_cast<AshibaPiece*>(t->userData.pointer) : nullptr; }

// Moves the live pieces and ends the task once none is left, or at once if it has no piece array.
void AshibaBrokenPartsExec(Task* t) {
    AshibaPiece* pieces = PiecesOf(t);
    if (!pieces || !t->work) {
        TaskMarkFree(t);
        return;
    }
    int live = 0;
    for (int k = 0; k < TitanoxPieceCount; ++k) {
        AshibaPiece& p = pieces[k];
        if (!p.alive) continue;
        p.position.x += p.velocity.x;
        p.position.y += p.velocity.y;
        p.position.z += p.velocity.z;
        for (int a = 0; a < 3; ++a) p.rotation[a] += p.spin[a];
        p.velocity.x *= 0.997f;
        p.velocity.z *= 0.997f;
        // The pieces start with no speed and drop straight down. From a height of 199 one passes 0
        // after about 74 frames, before its 90 frames of life run out.
        p.velocity.y = (p.velocity.y - 0.08f) * 0.997f;
        // Spin loses five percent a frame and is cut toward zero, 1024 becoming 972, so it finally
        // stops at 0.
        for (int& s : p.spin) s = static_cast<std::int32_t>(static_cast<float>(s) * 0.95f);
        if (p.smoke && Fraction() < 0.1f) SpawnRandomDirParticleAlt(&p.position, &p.velocity, 0.0f, Fraction() * 0.2f + 9.0f);
        if (++p.age >= p.life || p.position.y < 0.0f) {
            p.alive = 0;
            continue;
        }
        ++live;
    }
    t->work->id = static_cast<std::uint8_t>(live);
    if (live == 0) TaskMarkFree(t);
}

void TitanoxBrokenPartsDisplay(Task* t) {
    AshibaPiece* pieces = PiecesOf(t);
    if (!pieces) return;
    for (int k = 0; k < TitanoxPieceCount; ++k) {
        const AshibaPiece& p = pieces[k];
        if (!p.alive || !p.model) continue;
        kwPushMatrixStack();
        kwTranslateCurrentMatrixByVector(&p.position);
        if (p.rotation[2]) kwRotateMatrixZOrCurrent(static_cast<Angle>(p.rotation[2]), nullptr);
        if (p.rotation[1]) kwRotateMatrixYOrCurrent(static_cast<Angle>(p.rotation[1]), nullptr);
        if (p.rotation[0]) kwRotateMatrixXOrCurrent(static_cast<Angle>(p.rotation[0]), nullptr);
        kwSetTextureList(p.texList);
        kwDrawGcModel(p.model);
        kwPopMatrixStack();
    }
}

void TitanoxBrokenPartsFree(Task* t) {
    if (AshibaPiece* pieces = PiecesOf(t)) MemFree(pieces, AshibaSource, 4);
    t->userData.pointer = nullptr;
}

} // namespace

// Twelve equal steps do not divide 65536 evenly, so each group of three uses 5462, 5461, 5461,
// making exactly 16384, a quarter turn. Platform 3 is at 16384, and twelve steps close the circle.
std::int32_t TitanoxPlatformAngle(int i) {
    std::int32_t a = 0;
    for (int k = 0; k < i; ++k) a += k % 3 == 0 ? 5462 : 5461;
    return a;
}

// Creates each platform on its own: one that fails leaves its entry as it was and the loop goes
// on. The position and turn must be set before LandCopy, which reads them.
void TitanoxPlatformsCreate() {
    for (int i = 0; i < TitanoxPlatformCount; ++i) {
        Task* t = TaskCreateWithWork(2, "ObjectAshibaExec", ObjectAshibaExec, TaskWithWork | TaskWithExtraWork);
        if (!t) continue;
        auto* pw = static_cast<TitanoxPlatformWork*>(MemCalloc(1, sizeof(TitanoxPlatformWork), AshibaSource, 1));
        if (!pw) {
            TaskFree(t);
            continue;
        }
        t->userData.pointer = pw;
        t->display = TitanoxPlatformDisplay;
        t->destructor = TitanoxPlatformDestroy;
        TaskWork* w = t->work;
        w->id = static_cast<std::uint8_t>(i);
        const Angle a = TitanoxPlatformAngle(i);
        // Platform 0 stands at (0, 200, 210) and platform 3 at (210, 200, 0).
        w->position = {kwGetSine(a) * TitanoxPlatformRing, TitanoxPlatformTop, kwGetCosine(a) * TitanoxPlatformRing};
        w->rotation[1] = a;
        Target(w) = TitanoxPlatformTop;
        Speed(w) = 0.0f;
        SetState(w, 0);
        w->mode = 0;
        w->subMode = 255;
        pw->active = 1;
        pw->whole = 1.0f;
        TitanoxPlatforms[i] = t;
        pw->slot = LandCopy(t, TitanoxPlatformLand(), w, 0x28000001u);
        Task* child = TaskCreateChild(TaskWithWork, TitanoxPlatformChildExec, t);
        if (child) {
            child->work->position = w->position;
            child->destructor = TitanoxPlatformChildRelease;
            child->userData.pointer = LandCopy(child, TitanoxPlatformChildLand(), w, 0x28400001u);
        }
    }
}

// The second fight's platforms are the first fight's, with its module's copies
// of the same models.
void TitanoxEPlatformsCreate() { TitanoxPlatformsCreate(); }

// Here the first hit shakes and sinks the platform, and the second breaks an even one. An odd one
// ignores every hit after the first.
void TitanoxEPlatformHit(int i) {
    Task* t = Platform(i);
    TitanoxPlatformWork* pw = WorkOf(t);
    if (!pw) return;
    TaskWork* w = t->work;
    if (State(w) == 0) {
        SetState(w, 1);
        Target(w) = w->position.y - 15.0f;
        Speed(w) = 0.0f;
        ShakeStart(pw);
        w->subMode = 1;
    } else if (State(w) == 1 && i % 2 == 0) {
        TitanoxPlatformBreak(i);
    }
}

// Platforms 2 and 10 begin as gone. The mode is written directly instead of requested, so they are
// hidden at once and no pieces burst from them. Call it after the platforms are created.
void TitanoxPlatformsStartState() {
    for (int i : {2, 10}) {
        Task* t = Platform(i);
        if (!t) continue;
        WorkOf(t)->active = 0;
        SetState(t->work, 3);
        t->work->mode = 4;
    }
}

void TitanoxPlatformHit(int i) {
    Task* t = Platform(i);
    TitanoxPlatformWork* pw = WorkOf(t);
    if (!pw) return;
    TaskWork* w = t->work;
    if (State(w) >= 3) return;
    // Measured from the current height, so hits add up: 200 to 185, then 170.
    Target(w) = w->position.y - 15.0f;
    Speed(w) = 0.0f;
    SetState(w, State(w) + 1);
    if (State(w) == 3) {
        if (i % 2 == 0) {
            TitanoxPlatformBreak(i);
            return;
        }
        // Put back to 2, so an odd platform never counts as gone. If it is still sinking, the
        // target set next stops it where it is.
        SetState(w, 2);
        // An odd platform stays cracked: no further sinking.
        Target(w) = w->position.y;
        return;
    }
    ShakeStart(pw);
    w->subMode = 1;
}

void TitanoxPlatformBreak(int i) {
    if (i % 2 != 0) return;
    Task* t = Platform(i);
    TitanoxPlatformWork* pw = WorkOf(t);
    if (!pw) return;
    // The pieces take their place and turn from the platform as it stands. Clearing active then
    // drops the near flags, and mode 4 hides the platform from its next frame.
    TitanoxBrokenPartsCreate(t);
    pw->active = 0;
    pw->whole = 0.0f;
    SetState(t->work, 3);
    t->work->subMode = 4;
}

// A missing platform counts as gone, so the minimum queries pass over it.
std::int32_t TitanoxPlatformState(int i) {
    const Task* t = Platform(i);
    return t && t->work ? State(t->work) : 3;
}

std::int32_t TitanoxPlatformMode(int i) {
    const Task* t = Platform(i);
    return t && t->work ? t->work->mode : 255;
}

std::int32_t TitanoxPlatformNeighbourMinState(int i) {
    std::int32_t m = 3;
    // The remainder is wrapped twice because i - 1 can be negative: for i = 0, -1 becomes 11. The
    // result is 3 only when all three platforms are gone.
    for (int k = -1; k <= 1; ++k) m = std::min(m, TitanoxPlatformState(((i + k) % 12 + 12) % 12));
    return m;
}

std::int32_t TitanoxPlatformsMinState() {
    std::int32_t m = 3;
    for (int i = 0; i < TitanoxPlatformCount; ++i) m = std::min(m, TitanoxPlatformState(i));
    return m;
}

void TitanoxPlatformsRaise() {
    for (Task* t : TitanoxPlatforms) {
        if (!t || !t->work) continue;
        TaskWork* w = t->work;
        if (State(w) != 1 && State(w) != 2) continue;
        Target(w) = TitanoxPlatformTop;
        // Spreads the climb over 240 frames: 0.0625 a frame from 185, 0.125 from 170. The state
        // returns to 0 at once, so a hit during the climb counts as a first hit.
        Speed(w) = (TitanoxPlatformTop - w->position.y) / 240.0f;
        SetState(w, 0);
        w->subMode = 5;
    }
}

// Brings back only platforms in state 3, which TitanoxPlatformsRaise skips. They are put at full
// height without a climb and count as untouched while mode 6 still keeps them undrawn.
void TitanoxPlatformsRestore() {
    for (Task* t : TitanoxPlatforms) {
        TitanoxPlatformWork* pw = WorkOf(t);
        if (!pw || State(t->work) != 3) continue;
        TaskWork* w = t->work;
        w->position.y = TitanoxPlatformTop;
        Speed(w) = 0.0f;
        SetState(w, 0);
        pw->whole = 0.0f;
        pw->active = 1;
        w->subMode = 6;
    }
}

Task* TitanoxBrokenPartsCreate(Task* platform) {
    if (!platform || !platform->work) return nullptr;
    Task* t = TaskCreateWithWork(2, "AshibaBrokenPartsExec", AshibaBrokenPartsExec, TaskWithWork);
    if (!t) return nullptr;
    auto* pieces = static_cast<AshibaPiece*>(MemCalloc(TitanoxPieceCount, sizeof(AshibaPiece), AshibaSource, 2));
    if (!pieces) {
        TaskMarkFree(t);
        // Without memory the caller still gets a task, but one already marked to end and holding
        // no pieces.
        return t;
    }
    t->userData.pointer = pieces;
    t->display = TitanoxBrokenPartsDisplay;
    t->destructor = TitanoxBrokenPartsFree;
    const TaskWork* pw = platform->work;
    const Angle theta = static_cast<Angle>(pw->rotation[1]);
    const float c = kwGetCosine(theta), s = kwGetSine(theta);
    int count = 0;
    for (int k = 0; k < TitanoxPieceCount; ++k) {
        const KwVector& o = TitanoxPieceOffsets[k];
        AshibaPiece& p = pieces[k];
        // Turns the offset about Y with the platform. At a quarter turn c is 0 and s is 1, so (52,
        // -18, 17) lands at x + 17, y - 18, z - 52.
        p.position = {pw->position.x + o.x * c + o.z * s, pw->position.y + o.y, pw->position.z + o.z * c - o.x * s};
        p.rotation[1] = theta;
        p.model = TitanoxPieceModel();
        p.texList = TitanoxPieceTexList();
        for (int& spin : p.spin) {
            const float r = Fraction();
            // About 0.9 to 1.1 times 1024, near 5.6 degrees a frame, with either sign equally
            // likely on each axis.
            spin = static_cast<std::int32_t>((r * 0.2f + 0.9f) * 1024.0f);
            if (Fraction() >= 0.5f) spin = -spin;
        }
        p.life = 90;
        p.alive = 1;
        p.smoke = 1;
        if (Fraction() < 0.1f) {
            const KwVector v = {0.0f, (Fraction() * 0.4f + 0.8f) * 10.0f * 0.01f, 0.0f};
            SpawnRandomDirParticleAlt(&p.position, &v, 0.0f, (Fraction() * 0.2f + 0.9f) * 20.0f);
        }
        ++count;
    }
    t->work->id = static_cast<std::uint8_t>(count);
    return t;
}
