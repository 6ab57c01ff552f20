// The sliding stone steps on the Titanox's body: three on body part 0 that
// the player climbs toward the head. A step slides into the body while the
// player stands on it near the centre, rests there and slides out again;
// the weaker the boss, the faster it slides in.
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

// Runs each step as a child task of the boss that cycles through four modes: slide out, wait out,
// slide in, wait in. TitanoxStairCreate fills the step's record from its StairRows entry and
// registers its land. TitanoxStairExec then works out depth and side, and the display and
// TitanoxStairsUpdate turn that pair into the same offset, so the picture and land of a body step
// move together. TitanoxStairDestroy gives back land and record and clears the pointers to the
// task.
Task* TitanoxStairTasks[3] = {};

namespace {

constexpr const char* StairSource = "titanox_stairs";
KwMatrix TitanoxStairMatrix[3], TitanoxStairMatrixLast[3];

// The extended depth must lie below the retracted one, because StairExtend stops at depth <=
// extended and StairRetract at depth >= retracted.
struct StairRow {
    std::int32_t stairClass;
    float carry, extended, retracted, side;
    const char* land;
    const char* display;
    const char* texList;
    const char* glow;  // the head steps' target glow (null: none)
    std::int32_t part;
};
// Rows 0-2 the body's steps on part 0; rows 3-5 the head's on part 1, each
// with a small glowing target.
constexpr StairRow StairRows[TitanoxStairRows] = {
    {27, 190.0f, -40.0f, -10.0f, 0.0f, "object_kihon2_cl_stairs3_cl_stairs3", "object_kihon2_stairs3_stairs3",
     "texlist_kihon2_stairs3", nullptr, 0},
    {28, 158.8005f, -70.0f, 0.0f, 0.0f, "object_kihon2_cl_stairs4_cl_stairs4", "object_kihon2_stairs4_stairs4",
     "texlist_kihon2_stairs4", nullptr, 0},
    {29, 149.9043f, -100.0f, 0.0f, 0.0f, "object_kihon2_cl_stairs5_cl_stairs5", "object_kihon2_stairs5_stairs5",
     "texlist_kihon2_stairs5", nullptr, 0},
    {30, 210.0f, -23.0f, 0.0f, -10.0f, "object_kihon2_cl_stairs0_cl_stairs0", "object_kihon2_stairs0_stairs0",
     "texlist_kihon2_stairs0", "object_kihon2_stairs0__stairs0_", 1},
    {31, 210.0f, -24.0f, -5.0f, 0.0f, "object_kihon2_cl_stairs1_cl_stairs1", "object_kihon2_stairs1_stairs1",
     "texlist_kihon2_stairs1", "object_kihon2_stairs1__stairs1_", 1},
    {32, 210.0f, -12.5f, 0.0f, 5.0f, "object_kihon2_cl_stairs2_cl_stairs2", "object_kihon2_stairs2_stairs2",
     "texlist_kihon2_stairs2", "object_kihon2_stairs2__stairs2_", 1},
};

TitanoxStairWork* StairOf(Task* t) { return t ? static_cast<TitanoxStairWork*>(t->userData.pointer) : nullptr; }
// Without a boss record the health reads as 0, which keeps StairExtend from moving the step.
float BossHealth() { return TitanoxCurrentWork ? TitanoxCurrentWork->health : 0.0f; }
bool BossCameraClose() { return TitanoxCurrentWork && TitanoxCurrentWork->cameraMode == 6; }

// Player 1 stands on land of this step's class.
bool PlayerOnStep(const TitanoxStairWork* s) {
    const TaskWork* p = PlayerTaskWorks[0];
    const CharacterWork* cw = PlayerCharacterWorks[0];
    // Each row has its own class number, so the class of the object underfoot tells this step from
    // the others.
    if (!p || !cw || !(p->flags & PlayerStatusGround) || !cw->groundObject || !cw->groundObject->work) return false;
    return cw->groundObject->work->objectClass == s->stairClass;
}

void StairExtend(TitanoxStairWork* s) {
    if (BossHealth() <= 0.0f) return;
    // Camera mode 6 only pauses the slide; the limit test below still runs.
    if (!BossCameraClose()) {
        // A fixed share of the full extension per frame: row 0 moves -40 * 0.005 = -0.2, so the
        // way from -10 to -40 takes about 150 frames.
        s->depth += s->extendedDepth * s->extendRate;
        s->side += s->extendedSide * s->extendRate;
    }
    if (s->depth <= s->extendedDepth) {
        s->depth = s->extendedDepth;
        s->side = s->extendedSide;
        s->requestedMode = 1;
    }
}

void StairWaitOut(TitanoxStairWork* s) {
    if (TitanoxPlayerNear() && PlayerOnStep(s)) s->requestedMode = 2;
}

void StairRetract(Task* t, TitanoxStairWork* s) {
    SeSustainOnTask(t, 7, 15);
    if (!BossCameraClose()) {
        // For row 0, health 4 gives -0.0005 * 4 + 0.004 = 0.002, or 0.08 units a frame; health 0
        // gives 0.004, or 0.16. The extended depth is negative, so subtracting its share moves
        // depth up toward the retracted one.
        const float speed = s->retractFactor * BossHealth() + s->retractBase;
        s->depth -= s->extendedDepth * speed;
        s->side -= s->extendedSide * speed;
    }
    if (s->depth >= s->retractedDepth) {
        s->depth = s->retractedDepth;
        // Leaves side at the same fraction of its full value as depth, without dividing by zero.
        // Row 3 ends at 0 / -23 * -10 = 0.
        s->side = s->extendedDepth != 0.0f ? s->retractedDepth / s->extendedDepth * s->extendedSide : 0.0f;
        s->requestedMode = 3;
    }
}

void StairWaitIn(TitanoxStairWork* s) {
    // The timer starts from 0 in this mode, so the step rests for more than 180 frames even if the
    // player leaves at once.
    if (!TitanoxPlayerNear() && s->timer > 180) s->requestedMode = 0;
}

void TitanoxStairDisplay(Task* t) {
    TitanoxStairWork* s = StairOf(t);
    if (!s || s->index < 0 || s->index >= TitanoxStairRows) return;
    const StairRow& row = StairRows[s->index];
    KwGcModel* model = DataDllLookupGcModel(row.display);
    KwGcModel* glow = s->glow && !s->glowOff && row.glow ? DataDllLookupGcModel(row.glow) : nullptr;
    if (!model && !glow) return;
    kwPushMatrixStack();
    KwMatrix* top = kwGetCurrentMatrix();
    // The part's matrix goes on first, so that the offset below is taken in the part's own space.
    if (top) kwMultiplyMatrix(top, top, &TitanoxPartMatrix[s->part]);
    const KwVector offset = {s->side, 0.0f, s->depth};
    kwTranslateCurrentMatrixByVector(&offset);
    if (KwTexList* list = DataDllLookupTexList(row.texList)) kwSetTextureList(list);
    if (model) kwDrawGcModel(model);
    // The target's glow only while it is lit.
    if (glow) kwDrawGcModel(glow);
    kwPopMatrixStack();
}

} // namespace

const char* TitanoxStairDisplayName(int row) {
    return row >= 0 && row < TitanoxStairRows ? StairRows[row].display : nullptr;
}

Task* TitanoxStairCreate(Task* boss, int rowIndex) {
    if (!boss || rowIndex < 0 || rowIndex >= TitanoxStairRows) return nullptr;
    const StairRow& row = StairRows[rowIndex];
    Task* t = TaskCreateChild(TaskWithWork | TaskWithExtraWork, TitanoxStairExec, boss);
    if (!t) return nullptr;
    // The record comes zeroed: timer, slot and glowOff rely on that and are not set here.
    auto* s = static_cast<TitanoxStairWork*>(MemCalloc(1, sizeof(TitanoxStairWork), StairSource, 1));
    if (!s) {
        TaskMarkFree(t);
        return nullptr;
    }
    t->userData.pointer = s;
    t->display = TitanoxStairDisplay;
    t->destructor = TitanoxStairDestroy;
    s->index = rowIndex;
    s->part = row.part;
    s->glow = row.glow ? 1 : 0;
    s->retractFactor = -0.0005f;
    s->retractBase = 0.004f;
    s->extendRate = 0.005f;
    // The step starts fully out with no change pending; -1 stands for no request.
    s->mode = 1;
    s->requestedMode = -1;
    s->stairClass = row.stairClass;
    // PlayerOnStep compares this number, so a class must fit in 8 bits, as 27 to 32 do.
    t->work->objectClass = static_cast<std::uint8_t>(row.stairClass);
    s->depth = s->extendedDepth = row.extended;
    s->retractedDepth = row.retracted;
    s->side = s->extendedSide = row.side;
    s->carryRadius = row.carry;
    // A step whose land model the data library lacks carries nobody.
    const KwObject* land = DataDllLookupBasicObject(row.land);
    if (!land) {
        RuntimeDiagnostic("Titanox: the data library holds no \"%s\"; the step has no land.\n", row.land);
        return t;
    }
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) return t;
    // A copy, so that the changes below leave the library's object as it is.
    slot->node = *land;
    slot->node.flags &= ~3u;
    slot->node.scale = {1.0f, 1.0f, 1.0f};
    slot->node.position = {0.0f, 0.0f, 0.0f};
    for (auto& a : slot->node.angles) a = 0;
    s->slot = slot;
    DynamicLandAdd(0x18000001u | TitanoxSizeFlags(row.carry), &slot->node, t);
    return t;
}

// The depth change per frame, by the same formula as in StairRetract; the two have to be changed
// together.
float TitanoxStairRetractSpeed(const TitanoxStairWork& w, float health) {
    return -w.extendedDepth * (w.retractFactor * health + w.retractBase);
}

void TitanoxStairsCreate(Task* boss) {
    for (int i = 0; i < 3; ++i) TitanoxStairTasks[i] = TitanoxStairCreate(boss, i);
}

void TitanoxStairExec(Task* t) {
    TitanoxStairWork* s = StairOf(t);
    if (!s) return;
    // A mode requested in one call takes effect here in the next, and the timer restarts with it.
    if (s->requestedMode >= 0) {
        s->mode = s->requestedMode;
        s->requestedMode = -1;
        s->timer = 0;
    }
    switch (s->mode) {
    case 0: StairExtend(s); break;
    case 1: StairWaitOut(s); break;
    case 2: StairRetract(t, s); break;
    case 3: StairWaitIn(s); break;
    default: break;
    }
    ++s->timer;
}

void TitanoxStairDestroy(Task* t) {
    TitanoxStairWork* s = StairOf(t);
    if (!s) return;
    // The slot pointer lives in the record, so the land has to be released before the record is
    // freed.
    LandObjectTaskRelease(t, s->slot);
    MemFree(s, StairSource, 2);
    t->userData.pointer = nullptr;
    // Rows 3-5 share this destructor, so both arrays are searched. An entry left behind would make
    // TitanoxStairsUpdate read a task that is gone.
    for (Task*& step : TitanoxStairTasks)
        if (step == t) step = nullptr;
    for (Task*& piece : TitanoxHeadPieces)
        if (piece == t) piece = nullptr;
}

// Needs the body part's matrix on top of the stack on entry: unlike TitanoxStairDisplay, it adds
// only the step's offset.
void TitanoxStairsUpdate() {
    for (int i = 0; i < 3; ++i) {
        Task* t = TitanoxStairTasks[i];
        TitanoxStairWork* s = StairOf(t);
        if (!s) continue;
        kwPushMatrixStack();
        const KwVector offset = {s->side, 0.0f, s->depth};
        kwTranslateCurrentMatrixByVector(&offset);
        TitanoxLandPartUpdate(t, s->slot, &TitanoxStairMatrix[i], &TitanoxStairMatrixLast[i], s->carryRadius);
        kwPopMatrixStack();
    }
}
