// The end of childhood and of life: a grown child wraps itself in a cocoon and
// comes out as an adult of the type its growth axes and alignment pick; a pet
// whose life has run out wraps itself too and is either reborn as an egg on
// its own record (when it was liked and not stressed) or dies and frees its
// slot. Neither is interrupted by reactions. The cocoon is a child task of the
// pet that grows, fades in, waits for the outcome, fades out and shrinks.
#include "src/Lumo/PetMindInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "platform/steam/Achievements.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/DataDll.h"

#include <cstring>

using namespace petmind;

namespace {

// Garden tunables of the cocoon (frames) and of the type rules.
constexpr std::int32_t WrapTime = 200, CocoonTime = 1800, HoldTime = 900, OpenTime = 900, FinishTime = 100;
constexpr float AxisBand = 0.5f, AlignmentBand = 0.5f;
// Both limits are strict: rebirth takes a liking of at least 51 and a stress of at most 699.
constexpr std::int16_t RebirthLiking = 50;
constexpr std::uint16_t RebirthStressLimit = 700;
constexpr std::uint32_t HeroGardenFlag = 0x10, DarkGardenFlag = 0x40;

// A state change: the step, both timers cleared.
void Step(PetMindBlock* m, int step) {
    // Clearing the timer matters because Past counts up from whatever value it finds there.
    m->step = static_cast<std::uint16_t>(step);
    m->timer = m->timer2 = 0;
}
// A state that lasts more than n frames (the timer read before its increment).
bool Past(PetMindBlock* m, std::int32_t n) { return m->timer++ > n; }

// False while a move to another area is pending; the sounds and jingles here are held back then.
bool NoAreaChange() { return GardenCurrentArea == GardenNextArea; }

void Jingle(const char* name) {
    if (NoAreaChange()) JinglePlay(name);
}

std::uint16_t Stress(const std::uint8_t* record) { return PetEmotion(record, EmoStress); }

// The cocoon's fields in its TaskWork: mode the state, id the kind, scale x the
// size, y the opacity, z the opacity step.
struct CocoonView {
    TaskWork* w;
    // The accessors return references into the TaskWork, so whatever is written through them is
    // still there on the next frame.
    float& size() { return w->scale.x; }
    float& opacity() { return w->scale.y; }
    float& step() { return w->scale.z; }
};

void CocoonState(TaskWork* w, int state) {
    w->mode = static_cast<std::uint8_t>(state);
    w->subMode = 0;
}

} // namespace

// ---- The cocoon ------------------------------------------------------------------------------------

void AL_CocoonExec(Task* task) {
    // States 0 to 2 run on by themselves, state 3 waits in the default branch until AL_CocoonOpen
    // sets 4, and states 4 and 5 end with the task marking itself for freeing.
    TaskWork* w = task->work;
    if (!w) return;
    CocoonView c{w};
    // Copied every frame, so the cocoon stays on the pet if the pet moves.
    if (Task* parent = task->parent; parent && parent->work) w->position = parent->work->position;
    switch (w->mode) {
    case 0:
        c.opacity() = 0.1f;
        CocoonState(w, 1);
        [[fallthrough]];
    case 1:
        // Covers a fifth of the remaining distance per frame: 0.2, 0.36, 0.488 and so on. It
        // passes 0.99 after about 21 frames and is then set to exactly 1.
        c.size() += 0.2f * (1.0f - c.size());
        if (c.size() > 0.99f) {
            c.size() = 1.0f;
            CocoonState(w, 2);
            // 0.9 over 1800 frames is 0.0005 a frame, so the fade-in takes about as long as the
            // pet's own cocoon step.
            c.step() = (1.0f - 0.1f) / static_cast<float>(CocoonTime);
        }
        break;
    case 2:
        c.opacity() += c.step();
        if (c.opacity() > 1.0f) {
            c.opacity() = 1.0f;
            CocoonState(w, 3);
            // The fade-out step, -0.001 a frame, is prepared here because AL_CocoonOpen changes
            // only the state. Opening must therefore wait until state 3 is reached; the behaviours
            // see to that with HoldTime.
            c.step() = -(1.0f - 0.1f) / static_cast<float>(HoldTime);
        }
        if (NoAreaChange()) {
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAtTimed(0x101C, at, task, 1, -5, 60);
        }
        break;
    case 4:
        c.opacity() += c.step();
        // From 1 down to 0.1 takes about 900 frames, the length of OpenTime. The sound is
        // requested once, on the frame the state changes.
        if (c.opacity() < 0.1f) {
            if (NoAreaChange() && ALO_IsOnScreen(task, 4.0f, 4.0f, 2.0f)) {
                const float at[3] = {w->position.x, w->position.y, w->position.z};
                SeRequestAt(0x101D, at, task, 0, -5);
            }
            c.opacity() = 0.1f;
            CocoonState(w, 5);
        }
        break;
    case 5:
        // Loses a fifth per frame: from full size it drops below 0.1 after 11 frames.
        c.size() *= 0.8f;
        if (c.size() < 0.1f) task->exec = TaskMarkFree;
        break;
    default: break;
    }
}

void AL_CocoonDisplay(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    auto* list = static_cast<KwObject* const*>(DataDllLookupAs("MayuObjectList", DataKind::ChunkObjectList, 3));
    // The list holds three models, so any id above 2 is refused before it is used as an index.
    if (!list || w->id > 2 || !list[w->id]) return;
    CocoonView c{w};
    // The draw state wants the distance from full opacity as a negative number: opacity 0.1
    // becomes -0.9. At full opacity the value is left as it was.
    if (c.opacity() < 1.0f) AL_DrawState.fade = c.opacity() - 1.0f;
    if (KwTexList* tex = AL_GardenTexList("AL_BODY")) kwSetTextureList(tex);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    const float s = c.size() * 1.4f;
    kwScaleCurrentMatrix(s, s, s);
    // Carried over the reset by hand, so that the reset cannot lose the value just set.
    const float fade = AL_DrawState.fade;
    AL_DrawStateReset();
    AL_DrawState.fade = fade;
    AL_DrawObjectSub(list[w->id]);
    kwSetCullMode(0);
    kwPopMatrixStack();
    // Cleared so that models drawn later do not inherit the cocoon's fade.
    AL_DrawState.fade = 0.0f;
}

void AL_CocoonDestruct(Task* task) {
    // The pointer is dropped only if it still names this task, so a different cocoon on the pet
    // would be left alone.
    if (PetWork* pet = AL_PetWorkOf(task->parent); pet && pet->cocoon == task) pet->cocoon = nullptr;
}

// Gives the pet one cocoon at most; a second request is ignored while the first exists. The kind
// picks the model: 0 for growing up, 1 for rebirth, 2 for death.
void AL_CocoonCreate(Task* task, int kind) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || pet->cocoon) return;
    Task* cocoon = TaskCreateChild(TaskWithWork, AL_CocoonExec, task);
    if (!cocoon || !cocoon->work) {
        if (cocoon) TaskFree(cocoon);
        return;
    }
    cocoon->name = "Cocoon";
    cocoon->display = AL_CocoonDisplay;
    cocoon->destructor = AL_CocoonDestruct;
    cocoon->work->id = static_cast<std::uint8_t>(kind);
    cocoon->work->position = pet->head.position;
    // Size 0, opacity 0.1 and no opacity step yet; the exec function grows the size from here.
    cocoon->work->scale = {0.0f, 0.1f, 0.0f};
    pet->cocoon = cocoon;
}

void AL_CocoonOpen(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (pet && pet->cocoon && pet->cocoon->work) CocoonState(pet->cocoon->work, 4);
}

// ---- The rules -------------------------------------------------------------------------------------

int AL_EvolveTypeOf(float a, float b, float alignment, std::uint32_t experience, int liking, int succeed) {
    // Picks a base type from the axes and adds 0, 1 or 2 for the alignment. With a = 1, b = 0.2
    // and alignment -0.7 the sum 1.2 is positive and a is larger, giving 17, then 19. Results run
    // from 5 to 22.
    int type = 5;
    if (a > -AxisBand && a < AxisBand && b > -AxisBand && b < AxisBand) {
        // All 21 low experience bits must be set; higher bits are masked off and have no say. If
        // any of the three conditions fails, the base stays 5.
        if ((experience & 0x1FFFFFu) == 0x1FFFFFu && liking > 80 && succeed >= 2) type = 20;
    } else if (a >= b) {
        // Which axis is larger and the sign of their sum split the plane along its diagonals into
        // four wedges. For a = 0.2 and b = -0.9 the sum is -0.7, which gives 8.
        type = a + b > 0.0f ? 17 : 8;
    } else {
        type = a + b <= 0.0f ? 14 : 11;
    }
    // The bases lie three apart, so the added 1 or 2 cannot run into the next base. AL_FaceInit
    // counts on this spacing when it gets the side back from the type.
    if (alignment >= AlignmentBand) {
        type += 1;
    } else if (alignment <= -AlignmentBand) {
        type += 2;
    }
    return type;
}

// Side 0 changes nothing and returns 0. Otherwise the side's flag is set first and then both are
// tested, so the call that completes the pair returns 1, and so does each later one while both
// flags stay set.
int AL_EvolveOpenSide(int side) {
    if (side == 0) return 0;
    AL_SaveFlagSet(side == 1 ? HeroGardenFlag : DarkGardenFlag);
    // Both sides' gardens open: the achievement of having raised both.
    return AL_SaveFlagTest(HeroGardenFlag) && AL_SaveFlagTest(DarkGardenFlag) ? 1 : 0;
}

int AL_EvolveType(Task* task) {
    std::uint8_t* r = Record(task);
    if (!r) return 0;
    const float alignment = PetGetF(r, PetOff::AlignmentValue);
    // Must be worked out before the axes are cleared below. The liking is read as a signed number,
    // so a negative one cannot pass for a large one.
    const int type = AL_EvolveTypeOf(PetGetF(r, PetOff::AxisA), PetGetF(r, PetOff::AxisB), alignment,
                                     GardenGet32(r + PetOff::Experience), static_cast<std::int16_t>(PetGet16(r, PetOff::Liking)),
                                     PetGet16(r, PetOff::Succeed));
    // The same limits as in AL_EvolveTypeOf, so the garden opened and the jingle played agree with
    // the type chosen.
    const bool hero = alignment >= AlignmentBand, dark = alignment <= -AlignmentBand;
    if (AL_EvolveOpenSide(hero ? 1 : dark ? 2 : 0)) AchievementRequest(7, 1);
    if (hero || dark) Jingle(hero ? "lumo_g_born_h2.adx" : "lumo_g_born_d2.adx");
    // Growth and both axes start again from zero for the adult; the alignment value is left
    // standing.
    PetPutF(r, PetOff::Growth, 0.0f);
    PetPutF(r, PetOff::AxisA, 0.0f);
    PetPutF(r, PetOff::AxisB, 0.0f);
    r[PetOff::Type] = static_cast<std::uint8_t>(type);
    AL_GradeRaiseByType(r, r + PetOff::Genes);
    return type;
}

int AL_CanReincarnate(Task* task) {
    const std::uint8_t* r = Record(task);
    if (!r) return 0;
    return static_cast<std::int16_t>(PetGet16(r, PetOff::Liking)) > RebirthLiking && Stress(r) < RebirthStressLimit
               ? 1
               : 0;
}

// The dying pet's record becomes a reborn egg: a record the pet owned goes to
// the egg, so that freeing the pet task leaves the egg's record alone.
void AL_Reincarnate(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    std::uint8_t* r = pet->record;
    // Counted before the record is turned into that of an egg. AL_EvolveTypeOf later asks for at
    // least 2 here for its type 20.
    PetPut16(r, PetOff::Succeed, static_cast<std::uint16_t>(PetGet16(r, PetOff::Succeed) + 1));
    AL_RecordRebirth(r, r + PetOff::Genes);
    // The pet leaves the register before the egg is created on the same record, although its task
    // goes on running for the rest of AL_BehaviorDeath.
    ALW_Unregister(task);
    const float at[3] = {pet->head.position.x, pet->head.position.y, pet->head.position.z};
    Task* egg = AL_CreateEgg(nullptr, r, 0, at, 2);
    // Ownership moves only if the egg's work exists; otherwise the pet remains the owner. At no
    // point do both hold the flag.
    if (EggWork* e = AL_EggWorkOf(egg); e && pet->ownsRecord) {
        e->ownsRecord = 1;
        pet->ownsRecord = 0;
    }
}

// ---- The behaviours --------------------------------------------------------------------------------

int AL_BehaviorEvolve(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return BehaviorDone;
    switch (m->step) {
    case 0: {
        ALO_ActivateSecondShape(task);
        AL_ClearHoldable(task);
        const int row = AL_MotionRow(task);
        if (row == 0) AL_MotionRequestOver(task, 47, 15);
        else if (row == 2) AL_MotionRequestOver(task, 42, 15);
        else if (row == 3) AL_MotionRequestOver(task, 42, 35);
        else AL_MotionRequestOver(task, 62, 15);
        Step(m, 1);
        [[fallthrough]];
    }
    case 1:
        // The timer is read before it is raised, so with 200 the test first succeeds when it reads
        // 201. The first reading falls on the same frame as step 0 because of the fall-through.
        if (Past(m, WrapTime)) {
            Step(m, 2);
            AL_CocoonCreate(task, 0);
        }
        break;
    case 2:
        if (Past(m, CocoonTime)) {
            // The record gets its new type first and the shape is changed to match, at a time when
            // the cocoon has nearly finished fading in.
            AL_ShapeChangeType(task, AL_EvolveType(task));
            Step(m, 3);
        }
        break;
    case 3:
        if (Past(m, HoldTime)) {
            Step(m, 4);
            AL_CocoonOpen(task);
            const int type = Record(task)[PetOff::Type];
            // Types 20 to 22 are tested first, so they get their own jingle whatever the side
            // tests would say. A type that passes none of the tests opens in silence.
            if (type >= 20 && type <= 22) Jingle("lumo_g_born_c.adx");
            else if (AL_IsHeroType(task)) Jingle("lumo_g_born_h.adx");
            else if (AL_IsDarkType(task)) Jingle("lumo_g_born_d.adx");
        }
        break;
    case 4:
        if (Past(m, OpenTime)) Step(m, 5);
        break;
    case 5:
        if (Past(m, FinishTime)) {
            ALO_DeactivateSecondShape(task);
            AL_SetHoldable(task);
            return BehaviorDone;
        }
        break;
    default: break;
    }
    return BehaviorGoOn;
}

// Does not report itself done: it ends with the pet being erased in step 4 or its task marked for
// freeing in step 6.
int AL_BehaviorDeath(Task* task) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = AL_PetWorkOf(task);
    if (!m || !pet) return BehaviorGoOn;
    switch (m->step) {
    case 0: {
        ALO_ActivateSecondShape(task);
        AL_ClearHoldable(task);
        Face(task, 3, 4);
        AL_SetEmotionMark(task, 5, 300);
        const int row = AL_MotionRow(task);
        if (row == 0) AL_MotionRequestOver(task, 47, 15);
        else if (row == 1) AL_MotionRequestOver(task, 62, 15);
        else if (row == 2) AL_MotionRequestOver(task, 42, 15);
        else if (row == 3) AL_MotionRequestOver(task, 62, 45);
        Step(m, 1);
        [[fallthrough]];
    }
    case 1:
        if (Past(m, WrapTime)) {
            Step(m, 2);
            // Decides only which cocoon is shown. The outcome is asked again when the cocoon time
            // is over, and that second answer counts.
            AL_CocoonCreate(task, AL_CanReincarnate(task) ? 1 : 2);
        }
        break;
    case 2:
        if (Past(m, CocoonTime)) {
            pet->flags &= ~(0x200u | 0x100000u | 0x80000u);
            if (AL_CanReincarnate(task)) {
                AL_Reincarnate(task);
                // Goes past steps 3 and 4, because AL_LumoErase in step 4 is meant for the pet
                // that really dies.
                Step(m, 5);
            } else {
                Jingle("lumo_g_dead.adx");
                Step(m, 3);
            }
        }
        break;
    case 3:
        if (Past(m, HoldTime)) {
            Step(m, 4);
            AL_CocoonOpen(task);
        }
        break;
    case 4:
        // The 30 extra frames leave time for the cocoon's 11 frames of shrinking after its
        // fade-out.
        if (Past(m, OpenTime + 30)) AL_LumoErase(task);
        break;
    case 5:
        if (Past(m, HoldTime)) {
            Step(m, 6);
            AL_CocoonOpen(task);
        }
        break;
    case 6:
        // Only the task goes here, since the record now lives on in the egg.
        if (Past(m, OpenTime + 30)) task->exec = TaskMarkFree;
        break;
    default: break;
    }
    return BehaviorGoOn;
}
