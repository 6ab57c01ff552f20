// A karate fighter: a task that owns a garden pet and fights with it. The pet's
// seven abilities become its fight parameters; it guards while its charge
// fills, steps in, strikes, dodges what misses, takes what hits, tires and sits
// down to rest (its player's cheers bring it back), can fall out of the ring or
// be knocked out, and poses when the bout is over.
#include "src/Lumo/Karate.h"
#include "src/Lumo/Lumo.h"

#include "src/c_colli/Collision.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// A draw of 0 to 32767 becomes 0 to just under 1, the range that the chances and damage spreads
// below are written for.
float FighterRand() { return static_cast<float>(GameRand()) * (1.0f / 32768.0f); }

// KarateLumoExec moves the two centres onto hitA and hitB before it registers the shapes, so the
// zero centres here are only the starting values.
const CollisionShape KarateFighterShapes[2] = {
    {0, ColliFormSphere, 0x70, 0x0C, ColliShapeAbsolute, {0.0f, 0.0f, 0.0f}, 1.4f, 0.0f, 15.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x14, 0x0C, ColliShapeAbsolute, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 15.0f, 0, 0, 0, 0},
};

// A task in neither slot gets the left fighter, so pass one of the two. The result is null while
// the other slot is empty.
Task* FighterOpponent(Task* task) {
    if (!KarateMain || !task) return nullptr;
    return KarateMain->fighter[0] == task ? KarateMain->fighter[1] : KarateMain->fighter[0];
}

bool FighterBoutState() { return KarateMainState() == KarateStateBout; }

// Clearing subMode makes the next state's handler begin at its entry step. The timer is left as it
// was, so a state that counts down has to load it itself.
void FighterSetState(Task* task, int state) {
    task->work->mode = static_cast<std::uint8_t>(state);
    task->work->subMode = 0;
}

bool FighterFinished(Task* task) { return (task->work->flags & FtActionDone) != 0; }

// The row goes into the action block before action 45 is requested. Without a block the row is
// dropped and the action is still requested.
void FighterPlayRow(Task* task, KarateLumoWork* w, int row) {
    if (w->action) w->action->currentRow = row;
    KarateLumoSetAction(task, 45);
}

// Reads the seven skill words. Outside the three listed areas they are tripled first, so 1000
// becomes 3000; an opponent's value is then scaled by about 0.95 to 1.05. Index 5, which becomes
// spirit, is left out of that scatter. The cap keeps a tripled 30000 (90000) at 65535 instead of
// letting it wrap in 16 bits.
void FighterAbility(const std::uint8_t* record, bool opponent, std::uint16_t out[7]) {
    const bool plain = GardenCurrentArea == AreaKarateInside || GardenCurrentArea == AreaKarate ||
                       GardenCurrentArea == AreaKinder;
    for (int i = 0; i < 7; ++i) {
        std::uint32_t v = PetGet16(record, PetOff::SkillPoints + 2 * static_cast<std::size_t>(i));
        if (!plain) v *= 3;
        if (opponent && i != 5) v = static_cast<std::uint32_t>(static_cast<float>(v) * (1.05f - 0.1f * FighterRand()));
        out[i] = static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 0xFFFF));
    }
}

// Words are stored low byte first, so the bytes 0x2C, 0x01 give 300. The last point word ends at
// byte 49, so the template must hold at least 50 bytes.
void FighterLookFromTemplate(const std::uint8_t* t, PetLook* look) {
    *look = {};
    look->type = t[0];
    look->eye = t[1];
    look->mouth = t[2];
    look->headBall = t[3];
    look->hat = t[4];
    look->ghost = t[5];
    look->accessory = t[6];
    look->colour = t[7];
    look->monotone = t[8];
    look->jewel = t[9];
    look->shiny = t[10];
    std::memcpy(look->parts, t + 11, PetPartSlots);
    auto s16 = [t](int at) { return static_cast<std::int16_t>(t[at] | t[at + 1] << 8); };
    look->axisA = s16(20);
    look->axisB = s16(22);
    look->alignment = s16(24);
    look->growth = s16(26);
    std::memcpy(look->name, t + 28, 8);
    for (int i = 0; i < 7; ++i) look->points[i] = static_cast<std::uint16_t>(t[36 + 2 * i] | t[37 + 2 * i] << 8);
}

} // namespace

// The destructor pointer serves as the type tag: a task of another kind gives null instead of a
// wrongly cast record. This also makes a null task a valid argument.
KarateLumoWork* KarateLumoWorkOf(Task* task) {
    return task && task->destructor == KarateLumoDestructor ? static_cast<KarateLumoWork*>(task->userData.pointer)
                                                            : nullptr;
}

// Ability 2 feeds both speed and accuracy, while ability 3 raises power and lowers accuracy. With
// a[2] = 1000 and a[3] = 3000, speed is 2.5, power 4200 and accuracy 1000 + 500 - 1000 = 500.
// Stamina starts at 1000 for everyone, and endurance only slows its drain.
void KarateDeriveParameters(KarateLumoWork* w, const std::uint16_t a[7]) {
    w->defence = a[0] + 1000.0f;
    w->evasion = a[1] + 1000.0f;
    w->speed = (a[2] * 1.5f + 1000.0f) / 1000.0f;
    w->power = a[3] + 1200.0f;
    w->accuracy = a[2] * 0.5f + 1000.0f - a[3] / 3.0f;
    w->endurance = a[6];
    w->stamina = 1000.0f;
    w->hitPoints = a[4] + 1000.0f;
    w->maxHitPoints = a[4] + 1000.0f;
    w->spirit = a[5];
    w->charge = 0.0f;
}

// The source is a pet record when fromRecord is set and a KarateOpponentRow otherwise; a wrong
// flag would misread the memory. The record is borrowed: the fighter keeps the pointer, and its
// destructor does not free it.
Task* KarateLumoCreate(const void* source, const float position[3], std::int32_t facing, int side, int fromRecord) {
    if (!source) return nullptr;
    Task* task = TaskCreateWithWork(2, "KarateLumoExec", KarateLumoExec, TaskWithWork);
    if (!task) return nullptr;
    auto* w = new (std::nothrow) KarateLumoWork{};
    MoveWork* move = task->work ? MoveWorkAlloc(task) : nullptr;
    if (!w || !move) {
        // The destructor is not attached yet, so the work record has to be deleted by hand here.
        // From the next lines on, freeing the task releases it.
        delete w;
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = w;
    task->destructor = KarateLumoDestructor;
    move->gravity = -0.05f;
    move->groundBounce = 0.75f;
    move->groundFriction = 0.65f;
    task->work->position = {position[0], position[1], position[2]};
    task->work->rotation[1] = facing;
    w->side = static_cast<std::int16_t>(side);
    Task* pet = nullptr;
    if (fromRecord) {
        w->record = static_cast<std::uint8_t*>(const_cast<void*>(source));
        pet = CreateLumo(w->record, 0, nullptr, position, facing);
    } else {
        const auto* row = static_cast<const KarateOpponentRow*>(source);
        std::uint8_t bytes[KarateTemplateSize];
        KarateOpponentTemplate(*row, bytes);
        PetLook look;
        FighterLookFromTemplate(bytes, &look);
        // A missing name table gives an empty name, never a copy from nothing.
        std::int32_t length = 0;
        const char* name = KarateGetName(static_cast<std::int8_t>(row->nameIndex & 0xFF), &length);
        // The template's own name is wiped, and at most seven bytes are copied in, which leaves a
        // zero after the longest name.
        std::memset(look.name, 0, sizeof look.name);
        if (name) std::memcpy(look.name, name, static_cast<std::size_t>(std::min(length, 7)));
        pet = CreateLumo(nullptr, 1, &look, position, facing);
        // Must be set before FighterAbility is called below, because this flag is what selects the
        // opponent's scatter.
        w->flags |= FighterTemplate;
        w->specialKind = row->specialKind;
    }
    PetWork* pw = AL_PetWorkOf(pet);
    w->action = pw ? new (std::nothrow) KarateLumoActionBlock{} : nullptr;
    if (!pw || !w->action) {
        // The pet is not in w->pet yet, so the fighter's destructor would miss it and it is
        // released here. Setting exec to TaskFree frees a task when it is next run, not at once.
        if (pet) pet->exec = TaskFree;
        task->exec = TaskFree;
        return nullptr;
    }
    w->pet = pet;
    std::uint16_t a[7];
    FighterAbility(pw->record, (w->flags & FighterTemplate) != 0, a);
    KarateDeriveParameters(w, a);
    // The test uses the value after the area's tripling. For a player's child outside the plain
    // areas, a raw 49 gives 147 and makes a novice, while 50 gives 150 and does not.
    if (pw->record[PetOff::Type] == PetTypeChild && a[2] < 150) w->flags |= FighterNovice;
    // This flag takes the coin toss out of FighterStepIn, so such a fighter picks action 7 or 8
    // for its blow.
    if (pw->record[214] != 0) w->flags |= FighterKeen;
    pw->flags &= ~(0x8u | 0x2u | 0x10u | 0x20000u);
    KarateLumoActionInit(task);
    KarateLumoSetAction(task, w->spirit < 1000.0f ? 0 : w->spirit < 2000.0f ? 1 : 2);
    // These point into the pet's own work, so later reads see the pet's current points. They are
    // valid only as long as the pet is.
    w->hitA = pw->points.body;
    w->hitB = pw->points.headTop;
    if (ColliInit(task, KarateFighterShapes, 2, 0)) ColliSetRadius(task, 800.0f);
    return task;
}

// The pet task is told to free itself, while the action block and work record go at once. Clearing
// the pointer afterwards makes KarateLumoWorkOf return null for this task.
void KarateLumoDestructor(Task* task) {
    auto* w = static_cast<KarateLumoWork*>(task->userData.pointer);
    if (!w) return;
    if (w->pet) w->pet->exec = TaskFree;
    delete w->action;
    delete w;
    task->userData.pointer = nullptr;
}

// ---- Rules --------------------------------------------------------------------------------------------

float KarateHitChance(int defenderState, int defenderKind, float accuracy, float evasion) {
    // A resting or attacking defender cannot dodge. Otherwise q is accuracy's share of the sum:
    // with both at 1000 it is 0.5, giving 0.85, or 0.35 for kind 5. For the other kinds the chance
    // reaches the cap of 1 at q = 0.6.
    if (defenderState == FsRest || defenderState == FsAttack) return 1.0f;
    const float sum = evasion + accuracy;
    const float q = sum > 0.0f ? accuracy / sum : 0.0f;
    const float p = defenderKind == 5 ? 0.6f * q + 0.05f : 1.5f * q + 0.1f;
    return std::min(p, 1.0f);
}

// The strong blow needs both r1 below 0.1 and r2 above 0.9, about one in a hundred for even draws.
// With power 1200 and defence 1000 it deals 560, and an ordinary blow 120 to 320. The floor of 5%
// of full hit points keeps a high defence from stopping a blow outright; kind 6 has a floor of
// zero.
float KarateDamage(float power, float defence, float maxHitPoints, int defenderKind, float r1, float r2, float r3) {
    float damage = (r1 < 0.1f && r2 > 0.9f) ? power * 1.3f : power * (1.1f - 0.2f * r3);
    damage -= defence;
    const float floor = maxHitPoints * (defenderKind == 6 ? 0.0f : 0.05f);
    return std::max(damage, floor);
}

// Returns true for a knock-out, which needs hit points to drop below zero while the bout runs;
// landing exactly on zero is not one. Stamina loses a third of the damage, so 300 damage costs
// 100.
bool KarateTakeDamage(KarateLumoWork* w, float damage, bool boutRunning) {
    w->hitPoints -= damage;
    bool out = false;
    if (w->hitPoints < 0.0f) {
        w->hitPoints = 0.0f;
        out = boutRunning;
    }
    w->stamina = std::max(0.0f, w->stamina - damage / 3.0f);
    return out;
}

// The loss per frame. At endurance 0 a full 1000 lasts 1800 calls, and at endurance 1000 it lasts
// 3600.
float KarateStaminaDrain(float endurance) { return 1000.0f / ((endurance / 1000.0f) * 1800.0f + 1800.0f); }

// A missed attack costs less the keener the spirit; it never gives stamina back.
float KarateMissCost(float spirit) { return std::max(0.0f, 100.0f - spirit / 20.0f); }

// A press is latched in FtCheered and paid out when the counter reaches 5, so many presses in one
// 60-frame cycle count as one. Spirit 200 gives 160, and from about 334 upwards the gain stays at
// 200.
float KarateCheerStep(std::uint16_t* flags, bool pressed, int counter, float spirit) {
    if (pressed) *flags |= FtCheered;
    if (counter != 5 || !(*flags & FtCheered)) return 0.0f;
    *flags &= ~FtCheered;
    return std::min((spirit / 1000.0f) * 300.0f + 100.0f, 200.0f);
}

// Fighters stand at height 8 in the ring, so below 7 means fallen. One that is down is also out
// once its body passes 16 to the left or right.
bool KarateRingOutLost(bool down, float hitAx, float y) { return y < 7.0f || (down && std::fabs(hitAx) > 16.0f); }

// Returns the length from before the change. A zero vector has no direction and is left alone,
// which avoids a division by zero; a requested length of 0 also changes nothing.
float SetVectorLength(float v[3], float length) {
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f || n == 0.0f) return n;
    for (int i = 0; i < 3; ++i) v[i] *= length / n;
    return n;
}

// The vector runs from a to b. It is built in a local first, so out may be the same array as a or
// b, or null when only the distance is wanted.
float KarateVectorBetween(const float a[3], const float b[3], float out[3]) {
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    if (out) std::memcpy(out, d, sizeof d);
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

namespace {
bool FighterPositions(float l[3], float r[3]) {
    if (!KarateMain || !KarateMain->fighter[0] || !KarateMain->fighter[1]) return false;
    const TaskVector& a = KarateMain->fighter[0]->work->position;
    const TaskVector& b = KarateMain->fighter[1]->work->position;
    l[0] = a.x, l[1] = a.y, l[2] = a.z;
    r[0] = b.x, r[1] = b.y, r[2] = b.z;
    return true;
}
} // namespace

// Zero also stands for a missing fighter, so it does not prove by itself that two fighters are
// touching.
float KarateFighterDistance() {
    float l[3], r[3];
    return FighterPositions(l, r) ? KarateVectorBetween(l, r, nullptr) : 0.0f;
}

// The offset points from the left fighter to the right one.
float KarateFighterOffset(float out[3]) {
    float l[3], r[3];
    if (!FighterPositions(l, r)) {
        out[0] = out[1] = out[2] = 0.0f;
        return 0.0f;
    }
    return KarateVectorBetween(l, r, out);
}

void KarateFighterMidpoint(float out[3]) {
    float l[3], r[3];
    if (!FighterPositions(l, r)) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    for (int i = 0; i < 3; ++i) out[i] = (l[i] + r[i]) * 0.5f;
}

// ---- A sound played twice -------------------------------------------------------------------------

namespace {
// The sound number rides in rotation[0]. A timer of 0 means nothing is pending; when it counts
// down to 0 the sound plays again and the task frees itself.
void KarateSeRepeatExec(Task* task) {
    TaskWork* w = task->work;
    if (w->timer) {
        if (--w->timer == 0) {
            SeRequest(static_cast<int>(w->rotation[0]), task, 0, 0);
            task->exec = TaskFree;
        }
    }
}
} // namespace

// Plays the sound at once and again after interval frames. An interval of 0 or less becomes 1,
// since a timer of 0 would leave the task idle for good.
Task* KarateSeRepeatCreate(Task* parent, int sound, int interval) {
    Task* task = TaskCreateChild(TaskWithWork, KarateSeRepeatExec, parent);
    if (!task || !task->work) return task;
    SeRequest(sound, task, 0, 0);
    task->work->rotation[0] = sound;
    task->work->timer = static_cast<std::uint16_t>(interval > 0 ? interval : 1);
    return task;
}

// ---- The fighter's frame ----------------------------------------------------------------------------

namespace {

// Rolled on the attacker's behalf, with the outcome left on the defender: FtReach says an attack
// came within 5 units, and FtHits says whether it will land. The defender's FighterHitReaction
// acts on both. Out of reach, the defender's flags are not touched.
bool FighterHitCheck(Task* defender, float accuracy) {
    KarateLumoWork* d = KarateLumoWorkOf(defender);
    if (!d || !FighterBoutState() || KarateFighterDistance() > 5.0f) return false;
    defender->work->flags |= FtReach;
    const float p = KarateHitChance(defender->work->mode, d->specialKind, accuracy, d->evasion);
    const bool hit = FighterRand() <= p;
    if (hit)
        defender->work->flags |= FtHits;
    else
        defender->work->flags &= ~FtHits;
    return hit;
}

// The defender's half of a blow. A miss starts the dodge at once, but a hit waits for FtBlow,
// which the attacker raises at its moment of impact. Being struck or dodging also clears FtMyHit,
// so an interrupted attack cannot count later. In other states, such as FsEvade or FsDamaged, the
// marks are dropped, so blows do not stack.
void FighterHitReaction(Task* task) {
    TaskWork* t = task->work;
    if (!(t->flags & FtReach)) return;
    const int s = t->mode;
    if (s != FsGuard && s != FsStepIn && s != FsAttack && s != FsRest) {
        t->flags &= ~(FtReach | FtHits | FtBlow);
        return;
    }
    if (t->flags & FtHits) {
        if (!(t->flags & FtBlow)) return;
        t->flags &= ~(FtReach | FtHits | FtMyHit | FtBlow);
        FighterSetState(task, FsDamaged);
    } else {
        t->flags &= ~(FtReach | FtHits | FtMyHit | FtBlow);
        FighterSetState(task, FsEvade);
    }
}

// Runs once a frame during the bout. The drain applies in rest too, so recovery comes only from
// the cheers, and those count only while the resting action shows ActImpact.
void FighterStamina(Task* task, KarateLumoWork* w) {
    TaskWork* t = task->work;
    const int s = t->mode;
    if (s == FsWait || s == FsLost || s == FsWon) return;
    w->stamina -= KarateStaminaDrain(w->endurance);
    const int counter = t->id;
    if (s == FsRest && w->action && (w->action->flags & ActImpact) && KarateMain) {
        if (!KarateMain->versus) {
            if (w->side == 0) {
                const bool pressed = (MenuPressed[0] & 0x4u) != 0;
                if (pressed) {
                    const float r = FighterRand();
                    KarateSeRepeatCreate(task, r < 0.25f ? 0x4011 : r < 0.5f ? 0x4009 : r < 0.75f ? 0x4012 : 0x4008, 20);
                }
                const float gain = KarateCheerStep(&t->flags, pressed, counter, w->spirit);
                if (gain > 0.0f) {
                    KarateSeRepeatCreate(task, FighterRand() < 0.5f ? 0x4007 : 0x4010, 8);
                    w->stamina += gain;
                }
            } else if (counter == 30) {
                w->stamina += std::min(((w->spirit / 1000.0f) * 300.0f + 100.0f) * (0.6f + 0.4f * FighterRand()), 200.0f);
            }
        } else {
            const bool pressed = (AL_GardenPad[w->side & 1].pressed & 0x4u) != 0;
            if (pressed) KarateSeRepeatCreate(task, w->side == 0 ? 0x4011 : 0x4012, 20);
            const float gain = KarateCheerStep(&t->flags, pressed, counter, w->spirit);
            if (gain > 0.0f) {
                KarateSeRepeatCreate(task, w->side == 0 ? 0x4007 : 0x4010, 8);
                w->stamina += gain;
            }
        }
    }
    if (w->stamina > 1000.0f) w->stamina = 1000.0f;
    // The drain has already been taken, so a fighter whose stamina was clamped to exactly 0 by a
    // blow also ends up here and is marked exhausted unless a cheer lifts it.
    if (w->stamina < 0.0f) {
        w->stamina = 0.0f;
        t->flags |= FtExhausted;
    }
    // Once per cycle a guarding fighter below half stamina may give up early. At stamina 100 the
    // chance is 400 / 2000 = 0.2 for the one in the lead and 0.1 otherwise.
    if (s == FsGuard && counter == 0 && w->stamina < 500.0f) {
        const float p = (500.0f - w->stamina) / (KarateLeadingFighter() == w->side ? 2000.0f : 4000.0f);
        if (FighterRand() > 1.0f - p) t->flags |= FtExhausted;
    }
    // Other states keep the flag and finish first; the fighter sits down when it is next in guard.
    // FighterDamaged clears the flag.
    if ((t->flags & FtExhausted) && s == FsGuard) FighterSetState(task, FsRest);
}

// Stops judging once the flow has reached the result state, so the posed fighters are left alone.
void FighterRingOut(Task* task, KarateLumoWork* w) {
    if (KarateMainState() >= KarateStateResult) return;
    MoveWork* m = MoveWorkOf(task);
    TaskWork* t = task->work;
    const bool down = (w->flags & FighterDown) != 0;
    const float ax = w->hitA ? w->hitA[0] : t->position.x;
    if (down && std::fabs(ax) > 15.8f && m) {
        if (t->position.y > 7.0f) {
            // Adding 0x8000 turns the heading half round. A downed fighter hanging over the edge
            // is pushed backwards, and the return puts off the verdict until it has dropped to
            // height 7.
            const std::int32_t back = t->rotation[1] + 0x8000;
            m->acceleration.x += 0.04f * kwGetSine(back);
            m->acceleration.z += 0.04f * kwGetCosine(back);
            return;
        }
        if (t->position.y < 0.05f) {
            for (float* v : {&m->velocity.x, &m->velocity.y, &m->velocity.z})
                if (*v > 0.05f) *v = *v * 0.5f <= 0.05f ? 0.0f : *v * 0.5f;
        }
    }
    if (KarateMain && KarateMain->boutPhase == 2 && KarateRingOutLost(down, ax, t->position.y)) {
        // Busy value 2 tells FlowBout that the bout is over, and FtLost tells KarateJudgeWinner
        // who lost. Both are needed.
        KarateMain->busy = 2;
        t->flags |= FtLost;
        w->flags |= FighterOut;
    }
}

// A novice test comes before the special kinds. The novice is marked FighterDown from the start,
// which later changes its dodge, its hit reaction and the ring-out test.
void FighterWaitStart(Task* task, KarateLumoWork* w) {
    if (task->work->subMode == 0) {
        task->work->subMode = 1;
        if (w->flags & FighterNovice) {
            KarateLumoSetAction(task, 36);
            w->flags |= FighterDown;
        } else if (w->specialKind == 1) {
            FighterPlayRow(task, w, 43);
        } else if (w->specialKind == 2) {
            FighterPlayRow(task, w, 47);
        } else if (w->specialKind == 3) {
            FighterPlayRow(task, w, 46);
        } else if (w->specialKind == 4) {
            KarateLumoSetAction(task, 1);
        } else {
            KarateLumoSetAction(task, w->spirit < 300.0f ? 0 : w->spirit < 500.0f ? 1 : 2);
        }
    }
    // Signal 4 comes from FlowRoundCall and is gone at the flow's next run, so it has to be looked
    // at on each frame.
    if (KarateMain && KarateMain->signal == 4) FighterSetState(task, FsGuard);
}

void FighterFaceOpponent(Task* task) {
    Task* o = FighterOpponent(task);
    MoveWork* m = MoveWorkOf(task);
    if (!o || !m) return;
    m->target = {o->work->position.x, o->work->position.y, o->work->position.z};
    MoveTurnToTarget(task, 0x100);
}

// Charge grows by 0.7 to 0.85 times speed per frame. At speed 1 the 400 needed below power 1600
// takes about 516 frames, at speed 2.5 about 206. Stronger fighters need only 348.
void FighterGuard(Task* task, KarateLumoWork* w) {
    FighterFaceOpponent(task);
    if (task->work->subMode == 0) {
        task->work->subMode = 1;
        if (w->flags & FighterNovice) {
            KarateLumoSetAction(task, 36);
            w->flags |= FighterDown;
        } else {
            KarateLumoSetAction(task, w->spirit >= 500.0f ? 2 : 1);
        }
    }
    w->charge += (0.7f + 0.15f * FighterRand()) * w->speed;
    if ((w->power >= 1600.0f && w->charge >= 348.0f) || (w->power < 1600.0f && w->charge >= 400.0f))
        FighterSetState(task, FsStepIn);
}

// The first frame only requests the approach and returns, so its end is not tested until the next
// frame. The blow's action is chosen here as the approach ends, which is why FighterAttack
// requests none.
void FighterStepIn(Task* task, KarateLumoWork* w) {
    FighterFaceOpponent(task);
    if (task->work->subMode == 0) {
        task->work->subMode = 1;
        KarateLumoSetAction(task, (w->flags & FighterNovice) ? 37 : 3);
        return;
    }
    if (!FighterFinished(task)) return;
    const bool strong = w->power > 1600.0f;
    if ((w->flags & FighterKeen) || FighterRand() < 0.5f)
        KarateLumoSetAction(task, strong ? 8 : 7);
    else
        KarateLumoSetAction(task, strong ? 5 : 4);
    FighterSetState(task, FsAttack);
}

// Here subMode follows the blow: 0 until the hit window opens and the hit is rolled, 1 until the
// impact, 2 afterwards. Rolling early gives the defender time to start its dodge before the
// impact.
void FighterAttack(Task* task, KarateLumoWork* w) {
    TaskWork* t = task->work;
    Task* o = FighterOpponent(task);
    if (t->subMode == 0 && (w->action->flags & ActHitWindow)) {
        if (FighterHitCheck(o, w->accuracy))
            t->flags |= FtMyHit;
        else
            t->flags &= ~FtMyHit;
        t->subMode = 1;
    }
    if (t->subMode <= 1 && (w->action->flags & ActImpact)) {
        w->charge = 0.0f;
        // Passes the blow over. The damage itself is worked out by the defender in FighterDamaged.
        if ((t->flags & FtMyHit) && o) o->work->flags |= FtBlow;
        t->subMode = 2;
    }
    if (!FighterFinished(task)) return;
    // A hit gives back 50 stamina. A miss costs KarateMissCost: 100 at spirit 0, 50 at spirit 1000
    // and nothing from 2000.
    if (t->flags & FtMyHit) {
        w->stamina = std::min(w->stamina + 50.0f, 1000.0f);
        t->flags &= ~FtMyHit;
    } else {
        w->stamina = std::max(0.0f, w->stamina - KarateMissCost(w->spirit));
    }
    w->charge = 0.0f;
    FighterSetState(task, FsGuard);
}

// The charge is left as it was, so a dodge delays the next step-in without losing what was
// gathered.
void FighterEvade(Task* task, KarateLumoWork* w) {
    MoveWork* m = MoveWorkOf(task);
    if (task->work->subMode == 0) {
        task->work->subMode = 1;
        KarateLumoSetAction(task, (w->flags & FighterDown) ? 38 : 12);
    }
    if (m) {
        if (m->velocity.x != 0.0f) {
            m->velocity.x *= 0.2f;
            if (m->velocity.x < 0.05f) m->velocity.x = 0.0f;
        }
        if (m->velocity.z != 0.0f) {
            m->velocity.z *= 0.2f;
            if (m->velocity.z < 0.05f) m->velocity.z *= 0.2f;
        }
    }
    if (!FighterFinished(task)) return;
    if (m) m->velocity.x = m->velocity.z = 0.0f;
    // Height 8 is where the fighters are placed at the start of a bout, so the dodge ends back on
    // the ring's level.
    task->work->position.y = 8.0f;
    FighterSetState(task, FsGuard);
}

// The whole blow is settled on the first frame; subMode 1 then keeps it from being counted again
// while the reaction plays.
void FighterDamaged(Task* task, KarateLumoWork* w) {
    TaskWork* t = task->work;
    Task* attacker = FighterOpponent(task);
    KarateLumoWork* a = KarateLumoWorkOf(attacker);
    if (t->subMode == 0) {
        t->flags &= ~FtCheered;
        const float power = a ? a->power : 0.0f;
        const float r1 = FighterRand(), r2 = FighterRand(), r3 = FighterRand();
        const float damage = KarateDamage(power, w->defence, w->maxHitPoints, w->specialKind, r1, r2, r3);
        const bool running = KarateMain && KarateMain->boutPhase == 2;
        // True implies that running was true, and therefore that KarateMain is not null, so it is
        // used without another test.
        if (KarateTakeDamage(w, damage, running)) {
            KarateMain->busy = 2;
            t->flags |= FtLost;
        }
        int action = damage < 300.0f ? 9 : damage < 700.0f ? 10 : 11;
        // Moves 9 to 11 up to 29 to 31 for a fighter hit while down or exhausted. Both marks are
        // cleared only after this choice has read them.
        if ((t->flags & FtExhausted) || (w->flags & FighterDown)) action += 20;
        w->flags &= ~FighterDown;
        KarateLumoSetAction(task, action);
        if (attacker) {
            // Heights are set to zero so the direction from the attacker lies flat. If both stand
            // on the same spot it stays zero.
            const float from[3] = {attacker->work->position.x, 0.0f, attacker->work->position.z};
            const float to[3] = {t->position.x, 0.0f, t->position.z};
            KarateVectorBetween(from, to, w->action->direction);
            SetVectorLength(w->action->direction, 1.0f);
        }
        const int row = a && a->action ? a->action->currentRow : 0;
        SeRequest(row == 4 || row == 5 ? 0 : 2, task, 0, 0);
        t->flags &= ~FtExhausted;
        t->subMode = 1;
        return;
    }
    // Charge still grows during the reaction, at about half the guard's rate, so a fighter hit
    // late in its guard can step in as soon as it recovers.
    w->charge += (0.8f + 0.1f * FighterRand()) * w->speed * 0.5f;
    if (!FighterFinished(task)) return;
    if (w->power < 1600.0f)
        FighterSetState(task, w->charge >= 400.0f ? FsStepIn : FsGuard);
    else if (w->stamina == 0.0f)
        FighterSetState(task, FsRest);
    else
        FighterSetState(task, w->charge >= 348.0f ? FsStepIn : FsGuard);
}

// Sits down, waits 60 to 119 frames, then plays one resting action until cheers lift stamina above
// 980. A cheer gives at most 200, so from empty at least five are needed.
void FighterRest(Task* task, KarateLumoWork* w) {
    TaskWork* t = task->work;
    if (t->subMode == 0) {
        KarateLumoSetAction(task, 20);
        t->timer = static_cast<std::uint16_t>((FighterRand() + 1.0f) * 60.0f);
        w->charge = 0.0f;
        t->subMode = 1;
        return;
    }
    if (t->subMode == 1) {
        if (t->timer && --t->timer) return;
        // The order of the tests sets the odds. A novice leaves the chain at 0.6, so it gets
        // action 21 in 60% of cases and does not get 23 or 27; for the others 28 comes up 40% of
        // the time.
        const float r = FighterRand();
        int action;
        if (w->specialKind == 1) action = 25;
        else if (r < 0.2f) action = 21;
        else if (r < 0.4f) action = 28;
        else if (r < 0.5f) action = 24;
        else if (r < 0.6f) action = 26;
        else if (w->flags & FighterNovice) action = 21;
        else if (r < 0.7f) action = 23;
        else if (r < 0.8f) action = 27;
        else action = 28;
        KarateLumoSetAction(task, action);
        t->subMode = 2;
    }
    if (t->subMode == 2 && w->action) {
        switch (w->action->requested) {
        case 21: SeRequestIfIdle(0x6008, task, 160); break;
        case 22: SeRequestIfIdle(0x602F, task, 160); break;
        case 26: SeRequestIfIdle(0x603C, task, 160); break;
        case 25: SeRequestIfIdle(0x6018, task, 160); break;
        case 23: SeRequestIfIdle(0x6084, task, 160); break;
        case 24: SeRequestIfIdle(0x6077, task, 180); break;
        default: break;
        }
    }
    if (w->stamina > 980.0f) {
        SeStopById(0x6008);
        w->charge = 0.0f;
        // FtExhausted must go before the return to guard, or FighterStamina would send the fighter
        // straight back to rest.
        t->flags &= ~(FtCheered | FtExhausted);
        FighterSetState(task, FsGuard);
    }
}

// An ordinary winner just holds its pose here. Signal 8 marks a won course; the wait of 204 frames
// equals the one in FlowChampion before its sign appears.
void FighterCelebrate(Task* task, KarateLumoWork* w) {
    TaskWork* t = task->work;
    if (t->subMode == 0) {
        if (KarateMain && KarateMain->signal == 8) {
            t->timer = 204;
            t->subMode = 1;
        }
        return;
    }
    if (t->subMode == 1 && t->timer && --t->timer == 0) {
        KarateLumoSetAction(task, (w->flags & FighterNovice) ? 42 : 41);
        t->subMode = 2;
    }
}

} // namespace

// The state handler runs first, then blows and stamina, then the action, movement and landing, and
// the ring-out test last, on the moved position. A state set by a blow therefore starts its
// handler on the next frame.
void KarateLumoExec(Task* task) {
    KarateLumoWork* w = KarateLumoWorkOf(task);
    if (!w || !w->pet || !w->action) return;
    TaskWork* t = task->work;
    switch (t->mode) {
    case 0: FighterSetState(task, FsWait); break;
    case FsWait: FighterWaitStart(task, w); break;
    case FsGuard: FighterGuard(task, w); break;
    case FsStepIn: FighterStepIn(task, w); break;
    case FsAttack: FighterAttack(task, w); break;
    case FsEvade: FighterEvade(task, w); break;
    case FsDamaged: FighterDamaged(task, w); break;
    case FsRest: FighterRest(task, w); break;
    case FsWon: FighterCelebrate(task, w); break;
    default: break;
    }
    if (PetWork* pw = AL_PetWorkOf(w->pet)) {
        pw->head.position = t->position;
        std::memcpy(pw->head.rotation, t->rotation, sizeof t->rotation);
    }
    if (FighterBoutState()) {
        FighterHitReaction(task);
        FighterStamina(task, w);
    }
    KarateLumoActionStep(task);
    MoveWorkStep(task);
    MoveLandCollide(task);
    FighterRingOut(task, w);
    // Counts 0 to 59 and wraps. The cheer at 5, the opponent's recovery at 30 and the early
    // give-up at 0 all hang on this cycle.
    t->id = static_cast<std::uint8_t>(t->id >= 59 ? 0 : t->id + 1);
    // The two shapes sit on the pet's body points (world places).
    if (CollisionRecord* c = t->collision; c && c->shapeCount >= 2 && w->hitA && w->hitB) {
        c->shapes[0].centre = {w->hitA[0], w->hitA[1], w->hitA[2]};
        c->shapes[1].centre = {w->hitB[0], w->hitB[1], w->hitB[2]};
        ColliRegister(task);
    }
}

// Called by FlowResult once the winner is known. Position and facing are also written straight to
// the pet, so it does not wait for the next copy in KarateLumoExec. In a draw both fighters get
// FsWon and action 44, with no voice.
void KarateLumoResultPose(Task* task, const float position[3]) {
    KarateLumoWork* w = KarateLumoWorkOf(task);
    if (!w || !KarateMain) return;
    TaskWork* t = task->work;
    t->flags &= ~FtCheered;
    AL_EmotionMarkUpdate(w->pet, 0);
    t->position = {position[0], position[1], position[2]};
    t->rotation[1] = 0;
    if (PetWork* pw = AL_PetWorkOf(w->pet)) {
        pw->head.position = t->position;
        pw->head.rotation[1] = 0;
    }
    if (MoveWork* m = MoveWorkOf(task)) m->velocity = {0.0f, 0.0f, 0.0f};
    const int winner = KarateMain->winner;
    if (winner == 2) {
        KarateLumoSetAction(task, 44);
        FighterSetState(task, FsWon);
        return;
    }
    if (winner == w->side) {
        // FtLost is brought into line with the verdict on both sides, since a bout ended by the
        // clock is decided without it.
        t->flags &= ~FtLost;
        FighterSetState(task, FsWon);
        if (w->specialKind == 3) FighterPlayRow(task, w, 45);
        else if (w->specialKind == 1) FighterPlayRow(task, w, 50);
        else if (w->specialKind == 2) FighterPlayRow(task, w, 47);
        else if (w->specialKind == 4) FighterPlayRow(task, w, 52);
        else if (w->flags & FighterNovice) KarateLumoSetAction(task, 15);
        else KarateLumoSetAction(task, FighterRand() >= 0.5f ? 14 : 13);
    } else {
        t->flags |= FtLost;
        FighterSetState(task, FsLost);
        if (w->specialKind == 1) {
            FighterPlayRow(task, w, 44);
            AL_SetEye(w->pet, -1, 10);
            AL_SetMouth(w->pet, -1, 10);
        } else if (w->specialKind == 2) {
            FighterPlayRow(task, w, 49);
            AL_SetEye(w->pet, -1, 7);
            AL_SetMouth(w->pet, -1, 2);
        } else {
            KarateLumoSetAction(task, FighterRand() >= 0.5f ? 17 : 16);
        }
    }
    const int sound = winner == w->side ? 0x6033 : 0x6001;
    SeRequestTimed(sound, task, 0, 0, 120);
    SeSetPan(task, sound, w->side == 0 ? -64 : 64);
}

// Kind 1 speaks without a new pose, while 2, 3 and 4 also play a row. For the rest, spirit above
// 500, above 300 or lower picks a set of three voices, drawn at 30, 30 and 40%.
void KarateLumoIntroVoice(int side) {
    if (!KarateMain) return;
    Task* task = KarateMain->fighter[side & 1];
    KarateLumoWork* w = KarateLumoWorkOf(task);
    if (!w) return;
    int voice;
    const float r = FighterRand();
    switch (w->specialKind) {
    case 3: FighterPlayRow(task, w, 45); voice = 0x608D; break;
    case 1: voice = 0x6035; break;
    case 2: FighterPlayRow(task, w, 48); voice = 0x6089; break;
    case 4: FighterPlayRow(task, w, 51); voice = 0x6079; break;
    default:
        if (w->spirit > 500.0f) voice = r < 0.3f ? 0x6066 : r < 0.6f ? 0x6050 : 0x6036;
        else if (w->spirit > 300.0f) voice = r < 0.3f ? 0x6047 : r < 0.6f ? 0x604C : 0x6004;
        else voice = r < 0.3f ? 0x600E : r < 0.6f ? 0x600F : 0x604D;
    }
    SeRequest(voice, task, 0, 0);
}
