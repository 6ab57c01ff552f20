// The villain's loader, destructor, link table and collision shapes.
#include "src/figure/vorbex/VorbexInternal.h"

#include "src/a_window/ActionWindow.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

namespace {

// His own rows; the others play as every character's on foot do.
constexpr MotionLinkRow VorbexRowOf(int row) {
    const auto r = static_cast<std::int16_t>(row);
    switch (row) {
    case 0: return {90, VorbexBodyModel, 3, 0, 0, 0.0625f, 0.1f};
    case 6: return {91, VorbexBodyModel, 11, 6, 0, 0.25f, 2.2f};
    case 24: return {119, VorbexBodyModel, 4, 25, 0, 0.25f, 0.4f};
    case 70: return {100, VorbexBodyModel, 3, 70, 0, 1.0f, 0.2f};
    case 79: return {159, VorbexBodyModel, 4, 0, 0, 0.25f, 0.3f};
    case 162: case 163: return {r, VorbexBodyModel, 9, 0, 0, 0.25f, 0.5f};
    default: return OnFootLinkRow(row, VorbexBodyModel);
    }
}

constexpr std::array<MotionLinkRow, VorbexLinkRows> VorbexBuildLinks() {
    std::array<MotionLinkRow, VorbexLinkRows> rows{};
    for (int r = 0; r < VorbexLinkRows; ++r) rows[r] = VorbexRowOf(r);
    return rows;
}

// Body, body centre, head, the punch (right hand) and the kick (first foot).
const CollisionShape VorbexShapes[5] = {
    {0, ColliFormBody, 0x07, 0xE0, 0x420, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.78f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0xE0, 0x420, {0.0f, 0.0f, 0.0f}, 3.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0xE0, 0x420, {0.0f, 0.0f, 0.0f}, 1.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0xE5, 0x420, {0.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0xE5, 0x420, {0.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

void VorbexLoadFail(Task* task, const char* what) {
    RuntimeDiagnostic("vorbex: the load stops: %s\n", what);
    TaskFree(task);
}

} // namespace

const std::array<MotionLinkRow, VorbexLinkRows> VorbexLinks = VorbexBuildLinks();

namespace vorbex {

void VorbexLoad(int slot) {
    if (slot < 0 || slot >= PlayerArraySize) return;
    Task* task = TaskCreateWithWork(1, "Vorbex", Vorbex, TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    if (!task) return;
    auto* vw = static_cast<VorbexWork*>(MemCalloc(1, sizeof(VorbexWork), VorbexSourceFile, 120));
    if (!vw) return VorbexLoadFail(task, "no family record");
    // Once the player records exist, the destructor releases what the load made.
    const PlayerFamilyLoad load{slot, 3, 3, VorbexDestruct, VorbexLinks.data(), VorbexLinkRows, VorbexShapes, 5, 0};
    if (const char* missing = PlayerLoadFamilyRecord(task, vw, load)) return VorbexLoadFail(task, missing);

    OnFootLoadFiles(vw, vw->characterId, &vw->modelTextures, &vw->modelFile, &vw->motionFile, "VORBTEX",
                    "VORBMDL.PRS", "VORBMTN.PRS");
    CreateActionWindow(slot);
    task->display = VorbexDisplay;
    task->displayShade = VorbexShadePass;
}

} // namespace vorbex

void VorbexDestruct(Task* task) {
    VorbexWork* vw = VorbexWorkOf(task);
    if (!vw) return;
    OnFootRelease(task, vw, &vw->modelTextures, &vw->modelFile, &vw->motionFile, VorbexSourceFile);
}

void VorbexConnect() { PlayerHooks.loaders[3] = vorbex::VorbexLoad; }
