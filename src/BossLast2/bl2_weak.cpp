// The boss's weak point: the glowing spot that appears at one of the active
// player's places on the body, pulses while shown, takes the strike and
// fades; its sparks and the bursts of the boss's defeat.
#include "src/BossLast2/BossLast2Internal.h"

#include "src/texture/TexArchive.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs the weak point as a child task of the boss, driven by the mode in its work: 0 and 4 are
// hidden, 1 rises, 2 pulses, 3 fades and 5 plays the struck state. LastBoss2WeakShow, Hide and
// Reset change the mode from outside, and LastBoss2WeakExec carries it on each frame, places the
// spot on its body node, looks for a strike and registers the shape. A strike reaches the boss
// through the LB2WeakStruck flag, which the boss polls. The body nodes must be written before the
// spot is placed. The defeat functions are separate and spawn bursts around the body.
constexpr const char* WeakSource = "BossLast2\\bl2_weak";

// Player 1's places face +z (its side of the fight), player 2's face -z.
constexpr std::int8_t Player1Places[] = {0, 1, -1};
// The entries are row numbers of LastBoss2Locations, and -1 ends the list because PlaceCount has
// no other bound. The two lists share no row, so a place drawn for one player is never offered to
// the other.
constexpr std::int8_t Player2Places[] = {2, 3, -1};

const CollisionShape WeakShape = {0, ColliFormSphere, 0x70, 0x0C, ColliShapeAbsolute, {0, 0, 0}, 22.0f, 0, 0, 0, 0, 0, 0};

// The shape's levels: defence in bits 0-1, attack in bits 2-3.
void WeakLevels(Task* weak, int defence, int attack) {
    if (!weak->work || !weak->work->collision || weak->work->collision->shapeCount < 1) return;
    CollisionShape& s = weak->work->collision->shapes[0];
    // The upper four bits are kept. Defence 0 with attack 3 gives a low half of 12; defence 1 with
    // attack 0 gives 1.
    s.attack = static_cast<std::uint8_t>((s.attack & 0xF0) | (attack << 2) | defence);
}

// While the disabled flag is set, LastBoss2WeakExec does not register the weak point for collision
// at all.
void ShapeOn(Task* weak, bool on) {
    if (!weak->work || !weak->work->collision || weak->work->collision->shapeCount < 1) return;
    CollisionShape& s = weak->work->collision->shapes[0];
    if (on) s.flags &= ~static_cast<std::uint32_t>(ColliShapeDisabled);
    else s.flags |= ColliShapeDisabled;
}

// The mask folds any player number onto the two lists, both of which count 2.
int PlaceCount(int player) {
    const std::int8_t* list = LastBoss2PlayerLocations[player & 1];
    int n = 0;
    while (list[n] >= 0) ++n;
    return n;
}

// Adds the row's offset to the node along the world axes, with no turn applied: a node at (10, 20,
// 30) with row 0 gives (10, 80, 180). Position and shape centre get the same point, so the drawn
// spot and the strike area stay together.
void WeakPlace(Task* weak) {
    LastBoss2WeakWork* w = LastBoss2WeakWorkOf(weak);
    if (!w || !weak->work) return;
    const int row = std::clamp<int>(w->location, 0, LB2LocationCount - 1);
    const LastBoss2Location& l = LastBoss2Locations[row];
    // The slot names a tracked node; one outside the table takes the body's root.
    const int slot = l.slot >= 0 && l.slot < LB2TrackedNodes ? l.slot : 0;
    const KwVector* at = LastBoss2Node(slot);
    const KwVector p = {at->x + l.offset.x, at->y + l.offset.y, at->z + l.offset.z};
    weak->work->position = {p.x, p.y, p.z};
    if (weak->work->collision && weak->work->collision->shapeCount > 0) weak->work->collision->shapes[0].centre = p;
}

void Hum(Task* weak, int volume) {
    const KwVector p = LastBoss2WeakPosition(weak);
    LB2SoundAt(weak, 5, p, std::clamp(volume, -128, 127));
}

// The callers have already tested the record, so it is not tested again. The old place must be
// saved before it is overwritten.
void TakeLocation(Task* weak, int player, int location) {
    LastBoss2WeakWork* w = LastBoss2WeakWorkOf(weak);
    w->previous = w->location;
    w->player = static_cast<std::int8_t>(player);
    w->location = static_cast<std::int8_t>(location);
}

void Sparks(Task* weak) {
    const KwVector p = LastBoss2WeakPosition(weak);
    for (int i = 0; i < 10; ++i) {
        // 0.6283 is a tenth of a turn in radians, so ten sparks go round the circle. The first
        // five, from 0 to about 144 degrees, start at radius 6 and the rest at 12; they fly
        // outward in the x-y plane.
        const float a = static_cast<float>(i) * 0.6283f;
        const float r = i < 5 ? 6.0f : 12.0f;
        const KwVector at = {p.x + r * std::cos(a), p.y + r * std::sin(a), p.z};
        const KwVector v = {std::cos(a) * 0.8f, std::sin(a) * 0.8f, 0.0f};
        BombPtclCreate(&at, &v, 0.5f + LB2Random() * 0.5f);
    }
}

// The player shape's low two bits must exceed the weak point's bits 2-3. With the weak point at 0,
// a player shape of 1 or more strikes; at 3 nothing can, since two bits hold no more than 3.
void CheckHit(Task* weak) {
    TaskWork* t = weak->work;
    if (!t || (t->flags & LB2WeakStruck) || !t->collision) return;
    CollisionHit* hit = ColliFindPlayerHit(weak);
    if (!hit || !hit->other || !hit->other->work || !hit->other->work->collision) return;
    const CollisionRecord* other = hit->other->work->collision;
    if (hit->otherShape < 0 || hit->otherShape >= other->shapeCount) return;
    const int defence = other->shapes[hit->otherShape].attack & 3;
    const int attack = (t->collision->shapes[0].attack >> 2) & 3;
    if (defence <= attack) return;
    const TaskWork* p = hit->other->work;
    const KwVector away = {p->position.x - t->position.x, 0.0f, p->position.z - t->position.z};
    BossLast2PushPlayer(&away, 10.0f);
    // Level 3 turns further strikes away while mode 5 plays, even after the boss has taken the
    // struck flag off, so one blow is not counted twice.
    WeakLevels(weak, 0, 3);
    Sparks(weak);
    t->flags |= LB2WeakStruck;
    t->timer = 90;
    SeRequest(0, nullptr, 0, 127);
    t->mode = 5;
}

void WeakDisplay(Task* weak) {
    const LastBoss2WeakWork* w = LastBoss2WeakWorkOf(weak);
    const TaskWork* t = weak->work;
    if (!w || !t || w->intensity <= 0.0f) return;
    const KwVector p = {t->position.x, t->position.y, t->position.z};
    // The clamp comes before the conversion so that the alpha fits its eight bits: an intensity of
    // 0.5 gives 127, shifted above the colour's 24 bits.
    const auto a = static_cast<std::uint32_t>(std::clamp(w->intensity, 0.0f, 1.0f) * 255.0f);
    kwSetTextureList(LB2EffectTexList());
    kwSetTextureIndex(0);
    SpriteRenderStateSet(1);
    SpriteBillboardDraw(&p, 0.0f, 24.0f * t->scale.x, 24.0f * t->scale.y, 0, (a << 24) | 0xFF4040u, 0);
}

void WeakDestroy(Task*) {}

} // namespace

// The row number is the place number kept in the location field. Rows 0 and 1 reach out to +z and
// rows 2 and 3 to -z, as the player lists expect, so reordering rows means changing the lists too.
const LastBoss2Location LastBoss2Locations[LB2LocationCount] = {
    {0, {0, 0, 0}, {0.0f, 60.0f, 150.0f}},
    {2, {0, 0x4000, 0}, {40.0f, 30.0f, 140.0f}},
    {0, {0, 0x8000, 0}, {0.0f, 60.0f, -150.0f}},
    {2, {0, 0xC000, 0}, {-40.0f, 30.0f, -140.0f}},
};
const std::int8_t* LastBoss2PlayerLocations[2] = {Player1Places, Player2Places};

// Valid for tasks made by LastBoss2WeakCreate, which stores this record in auxWork through the
// opposite cast.
LastBoss2WeakWork* LastBoss2WeakWorkOf(Task* weak) {
    return weak ? reinterpret_cast<LastBoss2WeakWork*>(weak->auxWork) : nullptr;
}

KwVector LastBoss2WeakPosition(Task* weak) {
    if (!weak || !weak->work) return {0.0f, 0.0f, 0.0f};
    return {weak->work->position.x, weak->work->position.y, weak->work->position.z};
}

// If the same player would get the place they already have, a second draw is made among the
// others. For player 0 with previous 0 and a first draw of 0, k is 0, entry 0 is skipped and place
// 1 is taken.
int LastBoss2WeakPickLocation(int player, int previous, bool samePlayer) {
    const std::int8_t* list = LastBoss2PlayerLocations[player & 1];
    const int n = PlaceCount(player);
    if (n <= 0) return 0;
    // With one place there is nothing else to choose: take it.
    if (n == 1) return list[0];
    int pick = list[GameRand() % n];
    if (samePlayer && pick == previous) {
        // Another of the list, chosen at random among the rest.
        int k = GameRand() % (n - 1);
        for (int i = 0; i < n; ++i) {
            if (list[i] == previous) continue;
            if (k-- == 0) {
                pick = list[i];
                break;
            }
        }
    }
    return pick;
}

Task* LastBoss2WeakCreate(Task* boss, int player) {
    Task* weak = TaskCreateChild(TaskWithWork, LastBoss2WeakExec, boss);
    if (!weak) return nullptr;
    auto* w = static_cast<LastBoss2WeakWork*>(MemCalloc(1, sizeof(LastBoss2WeakWork), WeakSource, 150));
    // The record is not attached to the task yet, so it has to be freed by hand before the task
    // goes.
    if (!w || !weak->work) {
        if (w) MemFree(w, WeakSource, 152);
        TaskFree(weak);
        return nullptr;
    }
    weak->auxWork = reinterpret_cast<AuxWork*>(w);
    weak->display = WeakDisplay;
    weak->destructor = WeakDestroy;
    weak->name = "LastBoss2WeakExec";
    weak->work->scale = {1.0f, 0.0f, 1.0f};
    w->player = static_cast<std::int8_t>(player & 1);
    w->location = LastBoss2PlayerLocations[player & 1][0];
    // The record starts zeroed, and 0 is a real player and a real place, so -1 is written to mean
    // none. Phase -1 is the bottom of the rise.
    w->previous = -1;
    w->pendingPlayer = -1;
    w->phase = -1.0f;
    if (ColliInit(weak, &WeakShape, 1, 3)) ColliSetRadius(weak, 200.0f);
    ShapeOn(weak, false);
    // Reads the body nodes, so the boss must have tracked them before it creates this task.
    WeakPlace(weak);
    return weak;
}

// The mode decides what happens. From 2 the new place waits in the pending fields while the spot
// fades at the old one, and mode 3 then swaps it in. From a hidden mode the place is taken at once
// and the rise begins. As the record starts on the first place of its player's list, the first
// showing to that player picks the second.
void LastBoss2WeakShow(Task* weak, int player) {
    LastBoss2WeakWork* w = LastBoss2WeakWorkOf(weak);
    if (!w || !weak->work) return;
    TaskWork* t = weak->work;
    const int location = LastBoss2WeakPickLocation(player, w->location, player == w->player);
    t->flags &= static_cast<std::uint16_t>(~LB2WeakStruck);
    if (t->mode == 2) {
        w->pendingPlayer = static_cast<std::int8_t>(player);
        w->pendingLocation = static_cast<std::int8_t>(location);
        t->mode = 3;
    } else if (t->mode == 3) {
        TakeLocation(weak, player, location);
    } else {
        TakeLocation(weak, player, location);
        ShapeOn(weak, true);
        t->scale.x = t->scale.z = 1.0f;
        BossLast2CameraAdjust();
        t->mode = 1;
    }
    t->subMode = 0;
    // From hidden, attack level 3 turns strikes away while the spot rises; mode 1 lowers it to 0
    // when it ends.
    WeakLevels(weak, 0, 3);
}

// The fade starts from whatever phase the spot has reached. If that is already -1, the next run of
// mode 3 completes at once.
void LastBoss2WeakHide(Task* weak) {
    if (!weak || !weak->work) return;
    weak->work->mode = 3;
    WeakLevels(weak, 0, 0);
    weak->work->flags &= static_cast<std::uint16_t>(~LB2WeakStruck);
}

// Unlike LastBoss2WeakHide this plays no fade: mode 0 makes the task return early, so placing, hum
// and registration stop, with phase and intensity left as they stand.
void LastBoss2WeakReset(Task* weak) {
    if (!weak || !weak->work) return;
    weak->work->flags &= static_cast<std::uint16_t>(~LB2WeakStruck);
    WeakLevels(weak, 0, 0);
    weak->work->mode = 0;
}

void LastBoss2WeakExec(Task* weak) {
    LastBoss2WeakWork* w = LastBoss2WeakWorkOf(weak);
    TaskWork* t = weak->work;
    if (!w || !t || LB2Frozen()) return;
    switch (t->mode) {
    case 0:
    // The hidden modes return before the strike check and ColliRegister; the modes that break go
    // on to both.
    case 4: return;
    case 1:
        // From phase -1 the rise takes about 50 frames. The height grows from flat with the
        // intensity, and the hum climbs to 70: at phase -0.5 it is 10.
        w->intensity = std::min(1.0f, w->intensity + 0.02f);
        w->phase += 0.02f;
        t->scale.y = w->intensity;
        WeakPlace(weak);
        Hum(weak, static_cast<int>(std::min(70.0f, 70.0f + 120.0f * w->phase)));
        if (w->phase > 0.0f) {
            t->timer = 0;
            w->intensity = 1.0f;
            t->scale = {1.0f, 1.0f, 1.0f};
            w->pulse[0] = 0;
            w->pulse[1] = 0x4000;
            w->pulse[2] = 0;
            WeakLevels(weak, 1, 0);
            t->mode = 2;
        }
        break;
    case 2: {
        // A turn is 65536, so steps of 1024 repeat every 64 frames and swing the phase between
        // -0.1 and 0.1. A fade begun from here therefore lasts about 45 to 55 frames.
        t->rotation[0] = (t->rotation[0] + 1024) & 0xFFFF;
        w->phase = 0.1f * kwGetSine(t->rotation[0]);
        // Random steps, here 192 to 288, keep the axes from pulsing in a fixed pattern. Height
        // swings by about 0.076, width and depth by 0.01.
        w->pulse[0] = (w->pulse[0] + 192 + GameRand() % 97) & 0xFFFF;
        w->pulse[1] = (w->pulse[1] + 352 + GameRand() % 321) & 0xFFFF;
        w->pulse[2] = (w->pulse[2] + 160 + GameRand() % 145) & 0xFFFF;
        const float k = 0.075f + 0.025f * kwGetSine(288 + GameRand() % 289);
        t->scale = {1.0f + 0.01f * kwGetSine(w->pulse[0]), 1.0f + k * kwGetSine(w->pulse[1]),
                    1.0f + 0.01f * kwGetCosine(w->pulse[2])};
        WeakPlace(weak);
        Hum(weak, 70);
        break;
    }
    case 3:
        w->intensity = std::max(0.0f, w->intensity - 0.02f);
        w->phase -= 0.02f;
        WeakPlace(weak);
        Hum(weak, static_cast<int>(std::min(60.0f, 60.0f + 120.0f * w->phase)));
        if (w->phase <= -1.0f) {
            w->phase = -1.0f;
            w->intensity = 0.0f;
            t->scale.x = t->scale.z = 1.0f;
            // A pending player means a move was asked for, so the spot rises again at the new
            // place instead of hiding. The field is then cleared so the next fade does not repeat
            // the move.
            if (w->pendingPlayer < 0) {
                ShapeOn(weak, false);
                t->mode = 4;
            } else {
                TakeLocation(weak, w->pendingPlayer, w->pendingLocation);
                w->pendingPlayer = -1;
                ShapeOn(weak, true);
                BossLast2CameraAdjust();
                t->mode = 1;
            }
            WeakLevels(weak, 1, 0);
            t->flags &= static_cast<std::uint16_t>(~LB2WeakStruck);
        }
        break;
    case 5: {
        t->rotation[0] = (t->rotation[0] + 1024) & 0xFFFF;
        w->phase = 0.15f * kwGetSine(t->rotation[0]);
        Hum(weak, static_cast<int>(std::min(70.0f, 70.0f - 120.0f * w->phase)));
        w->pulse[0] = (w->pulse[0] + 896 + GameRand() % 1537) & 0xFFFF;
        w->pulse[1] = (w->pulse[1] + 1600 + GameRand() % 2049) & 0xFFFF;
        w->pulse[2] = (w->pulse[2] + 512 + GameRand() % 833) & 0xFFFF;
        // The height falls evenly with the timer: 1.0 at 90, about 0.65 at 45 and about 0.3 at 0.
        t->scale = {1.0f + 0.1f * kwGetSine(w->pulse[0]), 1.0f - (90.0f - t->timer) * 0.00777f,
                    1.0f + 0.1f * kwGetCosine(w->pulse[2])};
        if (t->timer > 0) {
            --t->timer;
        } else {
            // The phase is computed afresh from the sine each frame, so this 0.02 does not add up.
            // The fade waits until the sine is below about 0.47, a delay of some 22 frames at
            // most.
            w->phase -= 0.02f;
            if (w->phase < 0.05f) t->mode = 3;
        }
        WeakPlace(weak);
        break;
    }
    default: return;
    }
    CheckHit(weak);
    if (t->collision && !(t->collision->shapes[0].flags & ColliShapeDisabled)) ColliRegister(weak);
}

void LastBoss2DefeatBlast(Task* boss) {
    (void)boss;
    const int entry = GameRand() % LB2TrackedNodes;
    const KwVector* at = LastBoss2Node(entry);
    const KwVector still = {0.0f, 0.3f, 0.0f};
    BombPtclCreate(at, &still, 2.0f + LB2Random() * 2.0f);
}

void LastBoss2DefeatFlash() {
    // Elements 3, 7 and 11 are the matrix's translation, so the bursts scatter about the boss's
    // position and not its nodes. A random value of 0.5 leaves an axis at the centre; 0.75 moves x
    // by 50.
    const KwVector c = {LastBoss2BossMatrix.m[3], LastBoss2BossMatrix.m[7], LastBoss2BossMatrix.m[11]};
    for (int i = 0; i < 3; ++i) {
        const KwVector at = {c.x + (LB2Random() - 0.5f) * 200.0f, c.y + (LB2Random() - 0.5f) * 150.0f,
                             c.z + (LB2Random() - 0.5f) * 200.0f};
        const KwVector still = {0.0f, 0.2f, 0.0f};
        BombPtclCreate(&at, &still, 1.5f + LB2Random() * 3.0f);
    }
}
