// A pet at play with the toys it has won: a toy hung on its hand or held, a
// book it reads in front of it, soap bubbles it blows that drift off and burst.
#include "src/Lumo/GardenItem.h"

#include "src/Lumo/PetMindInternal.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwSprite.h"
#include "src/Kwutil/KwMotion.h"
#include "src/main_gc/GameMemory.h"
#include "graphics/kw/KwDrawState.h"
#include "src/main_gc/DataDll.h"

using namespace petmind;

namespace {

// Byte offset in the pet's record of a 16-bit word of toys: a set bit n makes ToyPlays[n] a
// candidate in AL_ChoosePetToyPlay.
constexpr std::size_t ToyWord = 0x164;

KwObject* ToyModel(const char* name) { return DataDllLookupBasicObject(name); }

// A timed step: true when the counter was 0 or less before it counted down.
bool TimedOver(PetMindBlock* m) { return m->timer-- <= 0; }
bool MovedOn(Task* task) { return AL_MotionHeld(task) != 0; }
void EyesFour(Task* task) { AL_SetEye(task, -1, 4); }
void HalfEyesFour(Task* task) {
    if (PetRand() < 0.5f) EyesFour(task);
}

// Gives a reference to the pet's own scratch[1] word, so that BookCreate can store the book
// through it and AL_BhvReadBook can find it on later calls. BookDestructor compares the same word
// as an integer.
Task*& BookSlot(Task* pet) {
    static Task* none = nullptr;
    PetWork* w = AL_PetWorkOf(pet);
    return w ? reinterpret_cast<Task*&>(w->scratch[1]) : none;
}

// Sets up once in step 0 and counts down from that same call on. The motion is requested only
// once, so the timer alone decides how long the play lasts.
int TimedToy(Task* task, int row, int span, const char* model) {
    PetMindBlock* m = Mind(task);
    if (!m) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequest(task, row);
        EyesFour(task);
        AL_AttachModel(task, ToyModel(model), 11);
        // With PetRand between 0 and 1, a span of 201 gives 600 to 800. TimedOver tests before it
        // counts, so a timer of 600 ends the play on the 601st call.
        m->timer = 600 + static_cast<int>(PetRand() * static_cast<float>(span));
        m->step = 1;
    }
    return TimedOver(m) ? BehaviorDone : BehaviorGoOn;
}

} // namespace

int AL_BhvPlayToy0(Task* task) { return TimedToy(task, 330, 201, "object_al_toy_play0"); }
int AL_BhvPlayToy5(Task* task) { return TimedToy(task, 334, 201, "object_al_toy_play5"); }
int AL_BhvPlayToy6(Task* task) { return TimedToy(task, 331, 201, "object_al_toy_play6"); }
int AL_BhvPlayToy7(Task* task) { return TimedToy(task, 332, 301, "object_al_toy_play7"); }

// Runs without a timer: each time the motion has moved on, a draw decides whether to stop or to
// play another round.
int AL_BhvPlayToy4(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequest(task, 328);
        EyesFour(task);
        AL_AttachModel(task, ToyModel("object_al_toy_play4"), 4);
        m->step = 1;
        // Returning here leaves the first MovedOn test to the next call, after the motion has been
        // requested.
        return BehaviorGoOn;
    }
    if (!MovedOn(task)) return BehaviorGoOn;
    if (PetRand() < 0.2f) return BehaviorDone;
    // A fresh draw, separate from the one above: of all rounds 20% end the play, 48% go to 328 and
    // 32% to 329.
    AL_MotionRequest(task, PetRand() < 0.6f ? 328 : 329);
    return BehaviorGoOn;
}

// Alternates between a timed wait in motion 335 (step 1) and a single run of motion 336 (step 2).
// The play can end only when a wait runs out, with a chance of one in five.
int AL_BhvPlayToy1(Task* task) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = AL_PetWorkOf(task);
    if (!m || !pet) return BehaviorDone;
    switch (m->step) {
    case 0:
        AL_MotionRequest(task, 335);
        HalfEyesFour(task);
        pet->shape.held[1] = {ToyModel("object_al_toy_play1"), AL_GardenTexList("AL_TOY"), 0.0f, 1.0f};
        m->timer = 300 + static_cast<int>(PetRand() * 101.0f);
        m->step = 1;
        [[fallthrough]];
    case 1:
        if (!TimedOver(m)) break;
        if (PetRand() < 0.2f) return BehaviorDone;
        HalfEyesFour(task);
        AL_MotionRequest(task, 336);
        m->step = 2;
        break;
    default:
        if (!MovedOn(task)) break;
        AL_MotionRequest(task, 335);
        HalfEyesFour(task);
        m->timer = 380 + static_cast<int>(PetRand() * 181.0f);
        m->step = 1;
        break;
    }
    return BehaviorGoOn;
}

// The pet steers the book by writing its work->mode, which BookExecutor acts on: 2 turns a page, 4
// puts the book away. Steps 1 and 2 alternate between reading and turning.
int AL_BhvReadBook(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return BehaviorDone;
    switch (m->step) {
    case 0:
        ALO_ActivateSecondShape(task);
        AL_MotionRequest(task, 337);
        HalfEyesFour(task);
        m->timer = 300 + static_cast<int>(PetRand() * 101.0f);
        // The result is not needed here: a failed creation leaves the slot null, and step 1 finds
        // that when the timer runs out.
        BookCreate(task);
        m->step = 1;
        [[fallthrough]];
    case 1: {
        if (!TimedOver(m)) break;
        // Without a book there is nothing to read: the behaviour ends.
        Task* book = BookSlot(task);
        if (!book || !book->work) return BehaviorDone;
        if (PetRand() < 0.3f) {
            // The behaviour ends at once, while the book goes on by itself, shrinking and then
            // freeing its own task.
            book->work->mode = 4;
            return BehaviorDone;
        }
        book->work->mode = 2;
        AL_MotionRequest(task, 339);
        m->step = 2;
        break;
    }
    default:
        if (!MovedOn(task)) break;
        AL_MotionRequest(task, 338);
        m->timer = 120 + static_cast<int>(PetRand() * 181.0f);
        m->step = 1;
        break;
    }
    return BehaviorGoOn;
}

// Here the timer counts up, as the age of the current motion, unlike the countdowns of the other
// plays.
int AL_BhvBlowBubbles(Task* task) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = AL_PetWorkOf(task);
    if (!m || !pet) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequest(task, 326);
        EyesFour(task);
        AL_AttachModel(task, ToyModel("object_al_toy_wand"), 4);
        AL_AttachModel(task, ToyModel("object_al_toy_wand"), 11);
        m->timer = 0;
        m->step = 1;
    }
    const std::int32_t c = m->timer++;
    // c is the count before this call, so the first chance comes at c = 69, then at 79, 89 and so
    // on, each with a 40% draw.
    if (c > 60 && (c + 1) % 10 == 0 && PetRand() < 0.4f) {
        const float* p = pet->points.hand[1];
        const float* d = pet->points.frontDir;
        const float s = 0.2f + 0.1f * PetRand();
        const float r2 = PetRand(), r3 = PetRand();
        const float at[3] = {p[0] + 0.5f * d[0], p[1] + 0.5f * d[1] + 0.05f, p[2] + 0.5f * d[2]};
        // Forward speed is 0.2 to 0.3 along the pet's front, with a fixed 0.1 upwards and a random
        // 0 to 0.1 on x and z.
        const float v[3] = {s * d[0] + 0.1f * r2, s * d[1] + 0.1f, s * d[2] + 0.1f * r3};
        ALO_ShabonCreate(at, v);
    }
    if (MovedOn(task)) {
        if (PetRand() < 0.25f) return BehaviorDone;
        AL_MotionRequest(task, 326);
        // Restarting the count makes every new round wait for c = 69 again before a bubble can
        // appear.
        m->timer = 0;
    }
    return BehaviorGoOn;
}

namespace {
// Indexed by toy bit, so the order must match the bits of the record's toy word. A null entry is a
// bit without a play, which the chooser skips.
const PetBehavior ToyPlays[12] = {AL_BhvPlayToy0, AL_BhvPlayToy1, AL_BhvReadBook, nullptr,
                                  AL_BhvPlayToy4, AL_BhvPlayToy5, AL_BhvPlayToy6, AL_BhvPlayToy7,
                                  nullptr,        AL_BhvBlowBubbles, nullptr,     nullptr};
} // namespace

PetBehavior AL_PetToyPlayOf(int bit) { return bit >= 0 && bit < 12 ? ToyPlays[bit] : nullptr; }

// Gathers the plays of the toys won and picks one with equal chances. Returns 1 if a behaviour was
// set, 0 without a record or a playable toy.
int AL_ChoosePetToyPlay(Task* task) {
    const std::uint8_t* r = Record(task);
    if (!r) return 0;
    const std::uint16_t toys = PetGet16(r, ToyWord);
    PetBehavior found[12];
    int n = 0;
    for (int bit = 0; bit < 12; ++bit)
        if ((toys & (1u << bit)) && ToyPlays[bit]) found[n++] = ToyPlays[bit];
    if (n < 1) return 0;
    // Taking 0.0001 off keeps the index below n even if PetRand gives exactly 1: with n = 3,
    // 2.9999 is cut to 2.
    AL_SetBehavior(task, found[static_cast<int>(PetRand() * (static_cast<float>(n) - 0.0001f))], -1);
    return 1;
}

// ---- Soap bubbles -----------------------------------------------------------------------------

namespace {

KwTexAnim BubbleFrame = {8, 8, 4, 4, 0, 0, 255, 255, 0, 0};

void ShabonDisp(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    KwSprite sprite{};
    sprite.scaleX = sprite.scaleY = 0.2f;
    sprite.texList = AL_GardenTexList("AL_TOY");
    sprite.anim = &BubbleFrame;
    const std::uint32_t blend = kwMaterialBlendWord;
    // Replaces the top six bits and keeps the lower 26: 0x94123456 would become 0x84123456. The
    // word is global, so the saved value is put back after drawing.
    kwMaterialBlendWord = (blend & 0x03FFFFFFu) | 0x84000000u;
    AL_SetSpriteColor(1.0f, 1.0f, 1.0f, 1.0f);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwDrawSprite3D(0, &sprite, 0x30);
    kwPopMatrixStack();
    AL_SetSpriteColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwMaterialBlendWord = blend;
}

} // namespace

void ALO_ShabonExecutor(Task* task) {
    TaskWork* w = task->work;
    MoveWork* move = MoveWorkOf(task);
    if (!w || !move) return;
    KwVector& v = move->velocity;
    // Drag applies only above a speed of 0.05, so it slows a bubble to no less than 0.045 and
    // leaves it drifting.
    if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > 0.05f) {
        v.x *= 0.9f;
        v.y *= 0.9f;
        v.z *= 0.9f;
    }
    if (w->timer++ > 1800) {
        // Nothing is freed in this call; the task's next run enters TaskFree instead.
        task->exec = TaskFree;
        return;
    }
    // rotation[1] is the phase of the bobbing, not a drawn angle. Each call moves the bubble by
    // -0.01 to 0.03, and 256 calls make a full wave with a net rise of about 2.56.
    w->position.y += 0.01f + 0.02f * kwGetSine(static_cast<Angle>(w->rotation[1]));
    w->rotation[1] = static_cast<Angle>(w->rotation[1] + 256);
    MoveWorkStep(task);
}

// Returns null, leaving no task behind, if either the task's work or its MoveWork cannot be had.
Task* ALO_ShabonCreate(const float position[3], const float velocity[3]) {
    Task* task = TaskCreateWithWork(4, "ALO_ShabonExecutor", ALO_ShabonExecutor, TaskWithWork);
    if (!task) return nullptr;
    MoveWork* move = task->work ? MoveWorkAlloc(task) : nullptr;
    if (!move) {
        TaskFree(task);
        return nullptr;
    }
    task->display = ShabonDisp;
    if (position) task->work->position = {position[0], position[1], position[2]};
    if (velocity) move->velocity = {velocity[0], velocity[1], velocity[2]};
    move->gravity = 0.0f;
    // Scales the draw to a full turn of 65536 units, so 0.25 gives 16384. The random phase keeps
    // bubbles from bobbing in step.
    task->work->rotation[1] = static_cast<std::int32_t>(PetRand() * 360.0f * 182.04444f);
    return task;
}

// ---- The book ---------------------------------------------------------------------------------

namespace {

void BookDisp(Task* task) {
    TaskWork* w = task->work;
    // The book's scale fields are not three axes: y is the size used for all of them, and x is the
    // page frame.
    if (!w || w->scale.y < 0.01f) return;
    KwObject* book = ToyModel("object_al_toy_book");
    if (!book) return;
    if (KwTexList* list = AL_GardenTexList("AL_TOY")) kwSetTextureList(list);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwScaleCurrentMatrix(w->scale.y, w->scale.y, w->scale.y);
    // The covers open with the page frame: 15 lies open, 23 a turned page.
    kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>((w->scale.x - 15.0f) * 0x400));
    kwDrawBasicTree(book);
    kwPopMatrixStack();
}

// The pet's book slot forgets a book that has gone.
void BookDestructor(Task* task) {
    for (int n = 0; n < ALW_Limit[ALW_Pet]; ++n) {
        Task* pet = ALW_GetTask(ALW_Pet, n);
        // Only a slot still holding this very book is cleared. When BookCreate has already stored
        // a newer one, the old book's late end must not wipe it.
        if (PetWork* w = pet ? AL_PetWorkOf(pet) : nullptr; w && w->scratch[1] == reinterpret_cast<std::intptr_t>(task))
            w->scratch[1] = 0;
    }
}

} // namespace

// Mode 0 grows the book and passes to 1, the open rest; mode 2 turns a page and returns to 1; mode
// 4 shrinks the book and frees it.
void BookExecutor(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    switch (w->mode) {
    case 0:
        w->scale.y += 0.1f;
        if (w->scale.y > 1.0f) {
            w->scale.y = 1.0f;
            w->mode = 1;
        }
        break;
    // Also ends a page turn, by setting the frame from 23 back to 15 for the next one.
    case 1: w->scale.x = 15.0f; break;
    case 2:
        // From 15 to 23 at 0.15 a call, a turn takes 54 calls.
        w->scale.x += 0.15f;
        if (w->scale.x > 23.0f) {
            w->scale.x = 23.0f;
            w->mode = 1;
        }
        break;
    case 4:
        w->scale.y -= 0.1f;
        if (w->scale.y < 0.0f) {
            w->scale.y = 0.0f;
            task->exec = TaskFree;
        }
        break;
    default: break;
    }
}

// Keeps one book per pet: an earlier one is marked for freeing and its slot cleared before the new
// task is made, so a failure leaves the slot null.
Task* BookCreate(Task* pet) {
    Task*& slot = BookSlot(pet);
    if (slot) {
        slot->exec = TaskMarkFree;
        slot = nullptr;
    }
    Task* task = TaskCreateWithWork(2, "BookExecutor", BookExecutor, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    slot = task;
    // Place and heading are copied once; BookExecutor does not follow the pet afterwards.
    task->work->position = pet->work->position;
    task->work->rotation[1] = pet->work->rotation[1];
    task->work->scale = {0.0f, 0.0f, 0.0f};
    task->display = BookDisp;
    task->destructor = BookDestructor;
    return task;
}
