// Graffiti: a pet that has learnt drawing in the classroom, or owns the crayon
// toy, draws a doodle on the ground in front of it. The doodle fades in, in
// three steps, while the pet keeps drawing next to it, and then stays.
#include "src/Lumo/GardenItem.h"

#include "src/Lumo/PetMindInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwSprite.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"

#include <cstdio>

using namespace petmind;

// Lets a pet draw on the ground and keeps the result there as a task of its own. AL_ChooseRakugaki
// picks a picture, starts the behaviour and leaves the picture number in the pet's spare word;
// AL_BhvRakugaki brings out the toy models, then sets a field of code 169 and the doodle down at
// one spot. After that the two meet only through collision: the doodle's executor looks for that
// field and raises its touch count, which the display turns into a colour. AL_RakugakiCount rises
// on creation, falls in the destructor and stops new choices at 100.
std::int32_t AL_RakugakiCount = 0;

namespace {

// Byte offsets into the pet record: 352 holds the learnt parts in bits 0 to 4, 0x164 is a 16-bit
// word whose bit 8 allows drawing, and 364 is the first of six signed values spaced 6 bytes apart
// (364, 370, up to 394).
constexpr std::size_t LessonThirty = 352, ToyWordAt = 0x164, DrawValues = 364;
constexpr int GraffitiPicture = 7; // the behaviour's spare word that keeps the picture

// A single sphere, so it is shape 0, the index ALO_RakugakiExecutor asks about.
const CollisionShape DoodleShape = {0,    ColliFormSphere, 0x70, 0x0C, 0x648000u, {0.0f, 1.0f, 0.0f}, 2.0f, 0.0f,
                                    0.0f, 0,               0,    0,    0};

// Sorts types 6 to 22 by their remainder: 6, 9, 12, 15, 18 and 21 give 1; 7, 10, 13, 16, 19 and 22
// give 2; the rest, such as 8 or 2, give 0.
int TypeSide(int type) {
    if (type >= 6 && type <= 22 && (type - 6) % 3 == 0) return 1;
    if (type >= 7 && type <= 22 && (type - 7) % 3 == 0) return 2;
    return 0;
}

void DoodleDestructor(Task*) { --AL_RakugakiCount; }

// The doodle: a flat 4 x 4 square just above the ground, its picture (entry
// picture + 1 of the object pictures) in the colour of its touch count, so it
// fades in as the drawing pet's field touches it.
void DoodleDisp(Task* task) {
    TaskWork* w = task->work;
    KwTexList* list = AL_GardenTexList("AL_OBJECT");
    if (!w || !list) return;
    const std::uint32_t colour = AL_RakugakiColour(w->id);
    // With no touches the colour is 0x00FFFFFF, whose alpha is zero, so a new doodle exists and
    // collides but is not drawn.
    if ((colour >> 24) == 0) return;
    const int entry = w->subMode + 1;
    if (entry < 1 || static_cast<std::uint32_t>(entry) >= list->count) return;
    kwSetTextureList(list);
    kwSelectContextTexture(list, entry);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetWorldMatrix(m, 0);
    kwSetShaderMode(1);
    kwApplyTextureBlendTranslucent();
    kwSetUnlitDrawState();
    // The 0.1 lift keeps the square out of the plane of the ground it lies on.
    const KwTexturedVertex strip[4] = {{-2.0f, 0.1f, 2.0f, 0.0f, 0.0f, colour},
                                       {-2.0f, 0.1f, -2.0f, 0.0f, 1.0f, colour},
                                       {2.0f, 0.1f, 2.0f, 1.0f, 0.0f, colour},
                                       {2.0f, 0.1f, -2.0f, 1.0f, 1.0f, colour}};
    kwDrawTexturedStrip(strip, 4);
    kwPopMatrixStack();
}

} // namespace

std::uint32_t AL_RakugakiColour(int touches) {
    // White throughout; only the alpha climbs, 0, 63, 175, 255. Counts outside 0 to 3 are held to
    // the nearest end.
    static constexpr std::uint32_t Colours[4] = {0x00FFFFFFu, 0x3FFFFFFFu, 0xAFFFFFFFu, 0xFFFFFFFFu};
    return Colours[touches < 0 ? 0 : touches > 3 ? 3 : touches];
}

int AL_RakugakiPictureOfPart(int part, int type) {
    // The -1 is never returned, because part 1 depends on the type and is answered before the
    // table is read. Results run from 9 to 15, clear of the 0 to 8 that
    // AL_RakugakiPictureFromRecord gives.
    static constexpr int Parts[5] = {9, -1, 13, 15, 14};
    if (part == 1) return TypeSide(type) == 1 ? 11 : TypeSide(type) == 2 ? 12 : 10;
    return part >= 0 && part < 5 ? Parts[part] : 9;
}

int AL_RakugakiPictureFromRecord(Task* pet) {
    const std::uint8_t* r = Record(pet);
    if (!r) return 6;
    int candidates[6], n = 0;
    for (int i = 0; i < 6; ++i)
        if (static_cast<std::int8_t>(r[DrawValues + 6 * i]) >= 50) candidates[n++] = i;
    // Taking a little off n keeps the index in range even for a draw of 1.0: with n = 3 the
    // product is 2.9999, which truncates to 2. When no value reaches 50, or in the remaining fifth
    // of cases, the type decides the picture.
    if (n >= 1 && PetRand() < 0.8f) return candidates[static_cast<int>(PetRand() * (static_cast<float>(n) - 0.0001f))];
    const int side = TypeSide(r[PetOff::Type]);
    return side == 1 ? 7 : side == 2 ? 8 : 6;
}

int AL_ChooseRakugaki(Task* pet) {
    const std::uint8_t* r = Record(pet);
    PetMindBlock* m = Mind(pet);
    // The limit is tested when a pet chooses, not when the doodle is created.
    if (!r || !m || AL_RakugakiCount >= 100) return 0;
    int parts[5], n = 0;
    for (int bit = 0; bit < 5; ++bit)
        if (r[LessonThirty] & (1u << bit)) parts[n++] = bit;
    // A pet with learnt parts takes this way half the time. Otherwise it falls through to the toy
    // test, so without the toy it may start nothing and return 0.
    if (n >= 1 && PetRand() < 0.5f) {
        const int part = parts[static_cast<int>(PetRand() * (static_cast<float>(n) - 0.00001f))];
        AL_SetBehavior(pet, AL_BhvRakugaki, -1);
        m->local[GraffitiPicture] = AL_RakugakiPictureOfPart(part, r[PetOff::Type]);
        return 1;
    }
    if (PetGet16(r, ToyWordAt) & (1u << 8)) {
        AL_SetBehavior(pet, AL_BhvRakugaki, -1);
        m->local[GraffitiPicture] = AL_RakugakiPictureFromRecord(pet);
        return 1;
    }
    return 0;
}

int AL_BhvRakugaki(Task* pet) {
    PetMindBlock* m = Mind(pet);
    TaskWork* w = pet->work;
    if (!m || !w) return BehaviorDone;
    switch (m->step) {
    case 0: {
        ALO_ActivateSecondShape(pet);
        AL_SetEye(pet, -1, 4);
        AL_MotionRequestOver(pet, 323, 20);
        const AL_AttachDesc first = {DataDllLookupBasicObject("object_al_toy_draw_a"), AL_GardenTexList("AL_TOY"),
                                     {0, 0, 0}, {0, 0, 0}};
        AL_AttachModelEx(pet, &first, 4);
        m->step = 1;
        [[fallthrough]];
    }
    case 1:
        // Also reached in the frame of step 0 through the fallthrough, so the swap to the second
        // model waits on the motion just requested.
        if (AL_MotionEnded(pet)) {
            const AL_AttachDesc second = {DataDllLookupBasicObject("object_al_toy_draw_b"),
                                          AL_GardenTexList("AL_TOY"), {0, 0, 0}, {0, 0, 0}};
            AL_AttachModelEx(pet, &second, 11);
            m->step = 2;
        }
        break;
    case 2:
        if (AL_MotionHeld(pet)) {
            // The heading is masked to 16 bits and turned into radians; 0x4000 is a quarter turn
            // and puts the spot 3 units along +x.
            const float h = static_cast<float>(w->rotation[1] & 0xFFFF) * (6.2831853f / 65536.0f);
            const float spot[3] = {w->position.x + 3.0f * std::sin(h), w->position.y,
                                   w->position.z + 3.0f * std::cos(h)};
            // Code 169 is the 0xA9 the doodle's executor searches for, and both use the same spot
            // so that they overlap. The 1800 passed here equals the behaviour's own timer below.
            AL_FieldCreateChild(pet, 169, 2.0f, spot, 1800);
            ALO_RakugakiCreate(spot, static_cast<std::uint8_t>(m->local[GraffitiPicture]), w->rotation[1]);
            AL_MotionRequestOver(pet, 325, 20);
            m->timer = 1800;
            m->step = 3;
        }
        break;
    default: {
        if (m->timer-- <= 0) return BehaviorDone;
        const std::int32_t c = m->timer2++;
        // A sound is tried every 120 frames with a 30 percent chance, and not while the current
        // and next areas differ.
        if (c % 120 == 0 && PetRand() < 0.3f && GardenCurrentArea == GardenNextArea) {
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAt(0x1026, at, nullptr, 0, 120);
        }
        break;
    }
    }
    return BehaviorGoOn;
}

void ALO_RakugakiExecutor(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    const std::uint16_t c = w->timer++;
    // With the field in place, the checks at 580, 1160 and 1740 take the count to 1, 2 and 3; a
    // check that finds no field leaves the doodle a step paler.
    if (c % 580 == 0) {
        if (w->id >= 3) {
            ColliResetHits(task);
            return;
        }
        if (ALO_GetHitTask(task, 0, 0xA9)) ++w->id;
    }
    // Registering must go on between checks, or there would be no hits to find. It stops after the
    // third touch or once the timer reaches 1800.
    if (w->id < 3 && w->timer < 1800) ColliRegister(task);
    else ColliResetHits(task);
}

Task* ALO_RakugakiCreate(const float position[3], std::uint8_t picture, std::int32_t heading) {
    Task* task = TaskCreateWithWork(2, "ALO_RakugakiExecutor", ALO_RakugakiExecutor, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        // Freed before the count is raised and the destructor is set, so a failed creation leaves
        // AL_RakugakiCount unchanged.
        TaskFree(task);
        return nullptr;
    }
    ++AL_RakugakiCount;
    TaskWork* w = task->work;
    ColliInit(task, &DoodleShape, 1, 5);
    w->position = {position[0], position[1], position[2]};
    std::int32_t angles[3] = {0, 0, 0};
    // The search starts 10 units above the point, so ground somewhat higher than the pet's feet is
    // found too. Without ground the doodle keeps the given height and lies level.
    const float ground = LandGroundHeight(position[0], position[1] + 10.0f, position[2], angles);
    if (ground > LandNoGround) {
        w->position.y = ground;
        w->rotation[0] = angles[0];
        w->rotation[2] = angles[2];
    }
    w->rotation[1] = heading;
    w->subMode = picture;
    task->display = DoodleDisp;
    task->destructor = DoodleDestructor;
    return task;
}
