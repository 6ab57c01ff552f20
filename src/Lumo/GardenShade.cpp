// The garden's drop shades: one task per area collects, every frame, the disc
// shades its pets and objects ask for, renders them as grey discs into a square
// target seen from straight above and hands the target to the frame's point
// lights as a projected texture, so whatever is drawn near the centre (which
// follows the camera, 30 units ahead) gets the shades on it.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwPcModel.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

const char ShadeSource[] = "Lumo\\al_draw";

// The record is hung on the task's userData, and ShadeListOf reads it back there. Each row of
// shades holds x, z and a size factor; no height is kept, because the target is drawn from
// straight above.
struct ShadeList {
    std::uint32_t targetSize;
    float rangeBase, viewScale;
    std::uint32_t follow;
    float followDistance;
    std::uint32_t count;
    float shades[AL_ShadeCapacity][3];
    TopViewTexture target;
    PcModel* disc;
};

// AL_NoctelTexAdd and AL_NoctelTexCount reach the list through this pointer, so their callers need
// no task handle. While it is null, adding does nothing.
Task* ShadeTask = nullptr;
KwTexName ShadeTexName[1] = {{"kyotu32_marukage", 0, nullptr}};
KwTexList ShadeTexList = {ShadeTexName, 1};

ShadeList* ShadeListOf(Task* task) {
    return task ? static_cast<ShadeList*>(task->userData.pointer) : nullptr;
}

void AL_NoctelTexDisp(Task* task) {
    ShadeList* list = ShadeListOf(task);
    // With no shades there is neither a render nor a light, so an empty frame costs nothing here.
    if (!list || list->count == 0 || !list->target.target || !task->work) return;
    const KwVector centre{task->work->position.x, task->work->position.y, task->work->position.z};
    TopViewTexRenderBegin(&list->target, list->viewScale, 1.0f, 0.0f, &centre);
    kwSetTextureList(&ShadeTexList);
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const float* s = list->shades[i];
        kwPushMatrixStack();
        // The disc lies at the height of the centre, and the stored size is multiplied by 5: a
        // shade of size 2 draws at scale 10.
        kwDrawPcModel(s[0], centre.y, s[1], 0, 0, 0, 5.0f * s[2], 5.0f * s[2], 5.0f * s[2], list->disc, 0);
        kwPopMatrixStack();
    }
    TopViewTexRenderEnd();
    // With the initial rangeBase of 30 the light's range is 60. The light is added after the
    // render has ended, because it projects the finished target.
    PointLightAdd(&centre, 2, list->rangeBase + 30.0f, &list->target.light, 0, &list->target.projection);
}

void AL_NoctelTexFree(Task* task) {
    ShadeList* list = ShadeListOf(task);
    if (list) {
        kwReleasePcModel(list->disc);
        TopViewTexRelease(&list->target);
        MemFree(list, ShadeSource, 1038);
        task->userData.pointer = nullptr;
    }
    // The shared pointer and the texture list are given up only by the task that holds them, so
    // freeing another task leaves them alone.
    if (ShadeTask == task) {
        TexListRelease(&ShadeTexList);
        ShadeTask = nullptr;
    }
}

void AL_ExecNoctelTex(Task* task) {
    ShadeList* list = ShadeListOf(task);
    if (!list || !task->work) return;
    // The list starts empty on each run, so shades must be added after this task's exec and before
    // its display; earlier ones are lost.
    list->count = 0;
    const CameraView* view = CameraViews[0];
    if (list->follow && view) {
        // The low 16 bits of the angle are one full turn: 0x4000 gives a quarter turn, which puts
        // the centre at pos.x - 30 with z unchanged.
        const float yaw = static_cast<float>(view->ang[1] & 0xFFFFu) * (6.2831853f / 65536.0f);
        task->work->position.x = view->pos.x - std::sin(yaw) * list->followDistance;
        task->work->position.y = 0.0f;
        task->work->position.z = view->pos.z - std::cos(yaw) * list->followDistance;
    }
}

void AL_NoctelTexInit(Task* task) {
    auto* list = static_cast<ShadeList*>(MemCalloc(1, sizeof(ShadeList), ShadeSource, 984));
    if (!list) return;
    list->targetSize = 480;
    list->rangeBase = 30.0f;
    list->viewScale = 1.5f;
    list->follow = 1;
    list->followDistance = 30.0f;
    for (auto& s : list->shades) s[2] = 5.0f;
    TopViewTexCreate(&list->target, list->targetSize);
    list->disc = PcModelCreateDisc();
    task->userData.pointer = list;
    task->work->position = {0.0f, 0.0f, 0.0f};
    task->displayShade = AL_NoctelTexDisp;
    task->destructor = AL_NoctelTexFree;
}

} // namespace

void AL_NoctelTexCreate() {
    Task* task = TaskCreateWithWork(2, "AL_ExecNoctelTex", AL_ExecNoctelTex, TaskWithWork);
    if (!task) return;
    if (!task->work) {
        TaskFree(task);
        return;
    }
    ShadeTask = task;
    TexArchiveLoad("al_mm_kage", &ShadeTexList);
    AL_NoctelTexInit(task);
}

void AL_NoctelTexAdd(const float position[3], float size) {
    ShadeList* list = ShadeListOf(ShadeTask);
    // Shades beyond the capacity are dropped without a sign to the caller.
    if (!list || list->count >= AL_ShadeCapacity) return;
    float* s = list->shades[list->count++];
    s[0] = position[0];
    s[1] = position[2];
    s[2] = size;
}

int AL_NoctelTexCount() {
    const ShadeList* list = ShadeListOf(ShadeTask);
    // -1 means there is no list, while 0 means a list without shades.
    return list ? static_cast<int>(list->count) : -1;
}
