// The dark garden's radio: a pet's touch switches it on, it plays one of four
// tracks over the garden music, goes on to the next track when touched again,
// pulses while it plays and goes off a minute after its last change.
#include "src/Lumo/GardenItem.h"

#include "src/Lumo/Lumo.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwChunkDraw.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameRand.h"

// Runs the radio as a small state machine kept in the task's work mode: 0 waits, 1 picks a track,
// 3 to 6 play one and 2 stops the jingle. The executor's first block can change the mode, and the
// later blocks of the same call already act on the new one. The display reads the pulse angle the
// executor leaves in rotation[0], and the destructor gives up the shared pointer set at creation.
Task* AL_CurrentRadio = nullptr;

namespace {

const CollisionShape RadioShape = {0, ColliFormSphere, 0x77, 0x0C, 0x8000u, {0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, 0.0f,
                                   0, 0, 0, 0};
const char* const RadioTracks[4] = {"lumo_g_radicase1.adx", "lumo_g_radicase2.adx", "lumo_g_radicase3.adx",
                                    "lumo_g_radicase4.adx"};

bool RadioTouched(Task* task, int code) {
    ColliHitCursorReset();
    return ColliFindHitByCode(task, code) != nullptr;
}

// Takes modes 3 to 6 only, since mode - 3 indexes the four tracks: mode 5 plays RadioTracks[2].
// Clearing the timer gives the new track its full run.
void RadioPlay(TaskWork* w, int mode) {
    w->mode = static_cast<std::uint8_t>(mode);
    JinglePlay(RadioTracks[mode - 3]);
    w->timer = 0;
}

void RadioDisp(Task* task) {
    TaskWork* w = task->work;
    if (!w || !ALO_IsOnScreen(task, 3.0f, 3.0f, 1.0f)) return;
    KwObject* model = DataDllLookupBasicObject("object_al_toy_radicase");
    if (!model) return;
    if (KwTexList* list = AL_GardenTexList("AL_TOY")) kwSetTextureList(list);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y - 1.5f, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // Width and height move against each other: at a sine of 1 the radio is 1.05 wide and 0.95
    // tall, at angle 0 it has its plain size.
    const float s = 1.0f + 0.05f * kwGetSine(static_cast<Angle>(w->rotation[0]));
    kwScaleCurrentMatrix(s, 2.0f - s, 1.0f);
    kwDrawBasicTree(model);
    kwPopMatrixStack();
}

void RadioDestructor(Task* task) {
    ALW_Unregister(task);
    // A later radio may have taken over the pointer, so it is cleared only while it still names
    // this task.
    if (AL_CurrentRadio == task) AL_CurrentRadio = nullptr;
}

} // namespace

void ALO_RadicaseExecutor(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode == 1) {
        // Each track gets a quarter of the range: a GameRand of 20000 gives 0.61 and so mode 5.
        const float r = static_cast<float>(GameRand()) / 32768.0f;
        RadioPlay(w, r < 0.25f ? 3 : r < 0.5f ? 4 : r < 0.75f ? 5 : 6);
    } else if (w->mode >= 3 && w->mode <= 6) {
        if (RadioTouched(task, 0xB1)) RadioPlay(w, w->mode == 6 ? 3 : w->mode + 1);
    } else if (w->mode == 2) {
        BgmJingleCancel();
        w->mode = 0;
        w->timer = 0;
    }
    if (w->mode >= 3 && w->mode <= 6) {
        // The old count is compared, so the stop is set on the 3602nd pass, counting the one that
        // started the track, and carried out on the next call.
        if (w->timer++ > 3600) w->mode = 2;
        w->rotation[0] = static_cast<Angle>(w->rotation[0] + 0xC00);
    }
    if (w->mode == 0) {
        if (RadioTouched(task, 0xAF)) {
            w->mode = 1;
            w->timer = 0;
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            AL_FieldCreate(202, at, 25.5f, 3600);
        }
        w->rotation[0] = StepAngleToward(0, 0xC00, static_cast<Angle>(w->rotation[0]));
    }
    ColliRegister(task);
}

Task* ALO_RadicaseCreate(const float position[3]) {
    Task* task = TaskCreateWithWork(4, "ALO_RadicaseExecutor", ALO_RadicaseExecutor, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    if (!task->work || !task->extraWork) {
        TaskFree(task);
        return nullptr;
    }
    AL_CurrentRadio = task;
    ColliInit(task, &RadioShape, 1, 4);
    ALW_Register(task, ALW_Toy, 3, 0);
    TaskWork* w = task->work;
    if (position) w->position = {position[0], position[1], position[2]};
    w->rotation[1] = 0x1000;
    task->display = RadioDisp;
    task->destructor = RadioDestructor;
    return task;
}
