// Three breakable stacking boxes on one skeleton: the cage that a missile of
// its link group (or an attribute-19 shot) breaks, the iron container that
// only upgraded attacks break (sometimes freeing an animal), and the pet
// container that gives the garden key the first time and animals after it.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

// Drives three box types through the sub-modes whole, breaking and broken, on top of the
// stacking-box helpers for falling, ground search and break timing. The cage has its own steps,
// triggered by a filled link or a shot; the two containers share ContainerExec, which takes their
// differences from a ContainerRules record. A hit zeroes the timer and switches to BoxBreaking,
// StackBoxBreakingStep reports the frame on which the pieces fly, and the broken state hands out
// any animal or key and ends the task. StageOnceFlags carries the pet rewards from one container
// to the next.
std::uint32_t CageBreakCount = 0;

namespace {

const char CageSourceFile[] = "Cage";

enum : std::uint8_t { BoxWhole = 0, BoxBreaking = 1, BoxBroken = 2 };
enum : std::uint32_t { PetKeyDone = 0x100, PetAnimalsFour = 0x100, PetAnimalOne = 0x200 };

CollisionShape CageShape = {0, ColliFormBox, 0x77, 0, 0, {0, 10, 0}, 10, 10, 10, 0, 0, 0, 0};
// Not const, because BoxMaskRule writes bit 0x4000 into it while the game runs.
CollisionShape IronShape = {0, ColliFormBox, 0x77, 0x04, 0x4400, {0, 10, 0}, 10, 10, 10, 0, 0, 0, 0};
const CollisionShape PetShape = {0, ColliFormBox, 0x77, 0x04, 0x4400, {0, 10, 0}, 10, 10, 10, 0, 0, 0, 0};

// Five owner keys: at most five cage thuds sound at once.
const char CageSoundKeys[5] = {};

float BoxFloor(Task* task, bool noFloor) {
    if (noFloor) return LandNoGround;
    const StackBoxWork* s = StackBoxWorkOf(task);
    return s && s->ground != LandNoGround ? s->ground : task->work->position.y;
}

void BoxDustPuffs(const KwVector& at) {
    for (int k = 0; k < 14; ++k) {
        const float distance = 3.0f * GimRandom() + 7.0f;
        const float speed = GimRandom() + 0.5f;
        DustPtclBurst(&at, distance, speed, 4.0f * GimRandom() + 2.5f);
    }
}

void BoxFragments(Task* task, float floor) {
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y + 10.0f, w->position.z};
    const KwVector scale = {10, 10, 10};
    for (int count : {16, 4, 4})
        for (int k = 0; k < count; ++k)
            EfCrash3DPiece(&at, 1, &scale, static_cast<Angle>(w->rotation[1]), 1.2f * GimRandom() + 0.7f, floor, nullptr,
                           nullptr, 0);
}

void BoxBreakSound(Task* task) {
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(0x1011, at, task, 1, 127, 80);
}

// The shared mask bit: set while the first player's upgrades would break the box.
bool BoxMaskRule(CollisionShape* shape, std::uint32_t upgrades) {
    const CharacterWork* cw = PlayerCharacterWorks[0];
    const std::uint32_t bits = cw ? cw->upgradeBits : 0;
    bool set = (bits & upgrades) != 0;
    // For the iron rule one bit of 0x8001000 is enough; otherwise bit 0x10 must come with 0x40000
    // or 0x8. Upgrades of 0x18 therefore pass, while 0x10 or 0x8 alone does not.
    if (upgrades == 0x8001000u) set = set || ((bits & 0x10) && (bits & 0x40008));
    if (set) shape->flags |= 0x4000;
    else shape->flags &= ~0x4000u;
    return set;
}
bool IronMaskRule(Task*) { return BoxMaskRule(&IronShape, 0x8001000u); }
bool PetMaskRule(Task* task) {
    CollisionShape* shape = task->work->collision ? task->work->collision->shapes : nullptr;
    return shape && BoxMaskRule(shape, 0x2000410u);
}

// The breaking frames of the two containers: the stack above drops on the
// second, the fragments fly on the fourth.
void ContainerBreakStep(Task* task, bool noFloor, bool (*maskRule)(Task*)) {
    if (StackBoxBreakingStep(task)) {
        BoxFragments(task, BoxFloor(task, noFloor));
        task->work->subMode = BoxBroken;
    }
    // While the box breaks it registers its collision only if the first player's upgrades would
    // not break it; the rule also refreshes the shape's mask bit.
    if (!maskRule(task)) ColliRegister(task);
}

// A player's attack breaks a container: sound, dust, score.
void ContainerBreak(Task* task) {
    TaskWork* w = task->work;
    BoxBreakSound(task);
    BoxDustPuffs({w->position.x, w->position.y + 10.0f, w->position.z});
    w->timer = 0;
    w->subMode = BoxBreaking;
    ScoreAdd(20);
}

bool IronBreakTest(Task* task) {
    // Hits are tried from last to first until one comes from a player's attack that can break
    // iron.
    for (int i = ColliHitCount(task) - 1; i >= 0; --i) {
        const CollisionHit* hit = ColliGetHit(task, i);
        Task* other = hit ? hit->other : nullptr;
        if (!other || !PlayerAttackHit(task, other) || !PlayerCanBreakIron(other)) continue;
        ContainerBreak(task);
        const int p = PlayerIndexOfTask(other);
        const CharacterWork* cw = p >= 0 && p < PlayerArraySize ? PlayerCharacterWorks[p] : nullptr;
        if (other->work && other->work->objectClass == 1 && cw) {
            const int id = cw->characterId, action = other->work->mode;
            // Character 0 keeps its speed except in action 69, characters 4 and 5 except in action
            // 78; other characters are stopped dead by the break.
            const bool keeps = (id == 0 && action != 69) || ((id == 4 || id == 5) && action != 78);
            if (!keeps) PlayerSetVelocity(p, 0, 0, 0);
        }
        return true;
    }
    return false;
}

// Unlike IronBreakTest this looks only at the last collider on record, not at the whole hit list,
// and stops the player whatever the character.
bool PetBreakTest(Task* task) {
    const CollisionRecord* rec = task->work->collision;
    if (!rec || !ColliWasHit(task) || !rec->lastOther || !rec->lastOther->owner) return false;
    Task* other = rec->lastOther->owner;
    if (!PlayerAttackHit(task, other)) return false;
    ContainerBreak(task);
    if (const int p = PlayerIndexOfTask(other); p != -1) PlayerSetVelocity(p, 0, 0, 0);
    return true;
}

void IronBrokenEnd(Task* task) {
    TaskWork* w = task->work;
    // The high digit of id is the chance and the low one picks the animal group: 0x52 gives group
    // 2 in 5 of 100 cases, 0xA1 gives group 1 without a roll, and a high digit of 0 gives none.
    const int h = w->id >> 4;
    SetStatus* status = task->setStatus;
    if (h != 0 && status && !(status->flags & SetStatusKeepRestart)) {
        if (h >= 10 || GimRandom() < 0.01f * static_cast<float>(h))
            MinimalPopOut((w->id & 15) % 3, w->position.x, w->position.y + 10.0f, w->position.z);
        // Set even when the roll fails, so the same entry does not roll again.
        status->flags |= SetStatusKeepRestart;
    }
    ObjectDeletePermanent(task);
}

void PetBrokenEnd(Task* task) {
    TaskWork* w = task->work;
    SetStatus* status = task->setStatus;
    const TaskVector& p = w->position;
    if (status && !(status->flags & (SetStatusObject4 | SetStatusKeepRestart))) {
        // One reward per container: the key as long as it is not held, then once the four animals,
        // then once the single one, then nothing.
        if (!LumoKeyHeld()) {
            const KwVector at = {p.x, p.y, p.z};
            ObjectLumoKeyCreate(&at, BoxFloor(task, false), 2.5f);
        } else if (!(StageOnceFlags & PetAnimalsFour)) {
            StageOnceFlags |= PetAnimalsFour;
            const int groups[4] = {2, 1, 2, 1};
            for (int i = 0; i < 4; ++i) {
                // 0x4000 is a quarter turn, so the four stand on a ring of radius 10, the two of
                // group 2 opposite each other along z and the two of group 1 along x.
                const float a = GimRadians(i * 0x4000);
                MinimalPopOutUncounted(groups[i], p.x + 10.0f * std::sin(a), p.y + 10.0f, p.z + 10.0f * std::cos(a));
            }
        } else if (!(StageOnceFlags & PetAnimalOne)) {
            StageOnceFlags |= PetAnimalOne;
            MinimalPopOutUncounted(0, p.x, p.y + 10.0f, p.z);
        }
    }
    if (status) {
        status->flags |= SetStatusObject4 | SetStatusKeepRestart;
        GimStatusRetire(status);
    }
    task->exec = TaskFree;
}

// What tells the two containers apart.
struct ContainerRules {
    // On true it has already moved the box to BoxBreaking, so ContainerExec leaves at once.
    bool (*breakTest)(Task*);
    bool (*maskRule)(Task*);
    void (*brokenEnd)(Task*);
    // Passed on to BoxFloor, which then answers LandNoGround for the fragments.
    bool noFloor;
};

void ContainerExec(Task* task, CollisionShape* shape, const ContainerRules& rules) {
    TaskWork* w = task->work;
    StackBoxFallStep(task, shape);
    switch (w->subMode) {
    case BoxWhole:
        if (rules.breakTest(task)) return;
        ++w->timer;
        StackBoxFindGround(task);
        // Must run before ColliRegister so the shape goes in with the current mask bit; the result
        // is ignored because a whole box registers either way.
        rules.maskRule(task);
        ColliRegister(task);
        break;
    case BoxBreaking: ContainerBreakStep(task, rules.noFloor, rules.maskRule); break;
    default: rules.brokenEnd(task); break;
    }
}

void CageBreakingStep(Task* task) {
    TaskWork* w = task->work;
    CageWork* c = CageWorkOf(task);
    // The timer stays 0 during the delay, and the cage remains registered for collision until its
    // turn comes.
    if (w->timer == 0 && c->breakDelay > 0) {
        --c->breakDelay;
        ColliRegister(task);
        return;
    }
    if (StackBoxBreakingStep(task)) {
        // 0 gives fragments that land on the floor, 1 fragments without a floor, 2 dust alone; a
        // stored 5 counts as 2.
        const int k = (w->rotation[0] & 0xF) % 3;
        if (k != 2) BoxFragments(task, BoxFloor(task, k == 1));
        BoxDustPuffs({w->position.x, w->position.y + 10.0f, w->position.z});
        w->subMode = BoxBroken;
    }
    ColliRegister(task);
}

void CageWholeStep(Task* task) {
    TaskWork* w = task->work;
    CageWork* c = CageWorkOf(task);
    ColliHitCursorReset();
    const CollisionHit* shot = ColliFindHitByCode(task, 19);
    const bool shotHit = shot && shot->other && !TaskIsDying(shot->other);
    if (!c->link && !shotHit) {
        ++w->timer;
        StackBoxFindGround(task);
        ColliRegister(task);
        return;
    }
    if (c->link) {
        // One update of delay per unit beyond 18: a link position 48 units away gives 30, anything
        // within 18 gives 0. The distance is read before ObjLinkRemove takes the link out of its
        // group.
        const float dx = c->link->x - w->position.x, dy = c->link->y - w->position.y, dz = c->link->z - w->position.z;
        // The blast travels out from the missile: farther cages break later.
        c->breakDelay = static_cast<std::int32_t>(std::fmax(std::sqrt(dx * dx + dy * dy + dz * dz) - 18.0f, 0.0f));
    } else {
        c->breakDelay = 1;
    }
    ObjLinkRemove(&c->link);
    // CageBreakingStep counts the delay down only while the timer is 0, and the whole cage has
    // been counting it up.
    w->timer = 0;
    w->subMode = BoxBreaking;
    // The running count picks the sound keys in turn, so the sixth cage uses the first one's key
    // again.
    const std::uint32_t n = CageBreakCount++;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(0x1011, at, &CageSoundKeys[n % 5], 1, 112, 60);
    ScoreAdd(20);
    ColliRegister(task);
}

void BoxDraw(const TaskWork* w, GimGc model, GimTex list, bool lights) {
    GimTexSet(list);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwAngles angles = {0, static_cast<Angle>(w->rotation[1]), 0};
    SetDrawControlFlags(0x2400);
    if (lights) {
        PointLightPick(&at, 14.1421f);
        PointLightApply(&at, &angles);
    }
    kwDrawGcModel(GimGcModel(model));
    if (lights) PointLightEnd();
    ClearDrawControlFlags(0x2400);
    kwPopMatrixStack();
}

} // namespace

CageWork* CageWorkOf(Task* cage) { return StageRecordOf<CageWork>(cage); }

void ObjectCage(Task* task) {
    if (!task->work) return;
    // The record comes first and is freed by hand if the start fails, since CageDestruct is not
    // installed until later.
    CageWork* c = StageRecordMake<CageWork>(task, CageSourceFile);
    if (!c) return;
    if (!StackBoxStart(task, CageExec, &CageShape)) {
        StageRecordFree(task, CageSourceFile);
        return;
    }
    GimmickModelsBuild();
    TaskWork* w = task->work;
    task->display = CageDisplay;
    task->destructor = CageDestruct;
    w->rotation[0] &= 0xF;
    w->rotation[2] &= 0x1F;
    // Must be null before it joins the group, because CageWholeStep takes a set link as the signal
    // to break.
    c->link = nullptr;
    ObjLinkAdd(w->rotation[2], &c->link);
}

void ObjectIronContainer(Task* task) {
    if (!StackBoxStart(task, IronContainerExec, &IronShape)) return;
    GimmickModelsBuild();
    task->display = IronContainerDisplay;
    // IronBrokenEnd reads the animal chance and group from this byte.
    task->work->id = static_cast<std::uint8_t>(task->work->rotation[2] & 0xFF);
}

void ObjectPetContainer(Task* task) {
    if (!StackBoxStart(task, PetContainerExec, &CageShape)) return;
    GimmickModelsBuild();
    // The pet container owns its shape: its mask bit follows its own rule.
    ColliFree(task);
    ColliInit(task, &PetShape, 1, 4);
    task->display = PetContainerDisplay;
    task->work->rotation[0] = task->work->rotation[2] = 0;
}

void CageExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // A cage that has begun to break skips the range check and runs to its end.
    if (w->subMode == BoxWhole && ObjectRangeCheckDefault(task)) return;
    StackBoxFallStep(task, &CageShape);
    switch (w->subMode) {
    case BoxWhole: CageWholeStep(task); break;
    case BoxBreaking: CageBreakingStep(task); break;
    default:
        GimStatusRetire(task->setStatus);
        task->exec = TaskFree;
        break;
    }
}

void IronContainerExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    ContainerExec(task, &IronShape, {IronBreakTest, IronMaskRule, IronBrokenEnd, (w->rotation[0] & 1) != 0});
}

void PetContainerExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->subMode == BoxWhole && ObjectRangeCheckDefault(task)) return;
    // PetMaskRule changes this same shape; CageShape stands in only when the box has no collision.
    CollisionShape* shape = w->collision ? w->collision->shapes : &CageShape;
    ContainerExec(task, shape, {PetBreakTest, PetMaskRule, PetBrokenEnd, false});
}

void CageDisplay(Task* task) {
    if (!task->work) return;
    if (LampNoFog) EffFogSwitch(false);
    BoxDraw(task->work, GimGc::Cage, GimTex::Cage, false);
    if (LampNoFog) EffFogSwitch(true);
}
void IronContainerDisplay(Task* task) {
    if (task->work) BoxDraw(task->work, GimGc::IronContainer, GimTex::IronContainer, true);
}
void PetContainerDisplay(Task* task) {
    if (task->work) BoxDraw(task->work, GimGc::PetContainer, GimTex::PetContainer, false);
}

void CageDestruct(Task* task) {
    // The link registered with the group lies inside the record, so it has to leave the group
    // before the record is freed.
    if (CageWork* c = CageWorkOf(task)) ObjLinkRemove(&c->link);
    ComObjStackUnregister(task);
    StageRecordFree(task, CageSourceFile);
}
