// The pet's motions and its garden physics: the main motion controller plays
// the rows of the pet motion table, two small behaviours bring a pet from a
// resting posture to its feet, and the land step keeps it on the ground by
// its land mode (the ordinary land, a race area's height grid, or the race
// track) and tells its move work the water level of its garden.
#include "src/Lumo/PetMindInternal.h"
#include "src/main_gc/DataDll.h"

#include <array>

using namespace petmind;

namespace {

// The program's own table: every row plays one still motion of 60 frames.
// Walking, idling and resting rows loop; the others stand at their end, so a
// behaviour waiting for a motion to play through goes on after a second.
KwMotion StillMotion = {nullptr, 60, 0, 0, 0};

bool LoopingRow(int row) {
    switch (row) {
    case 1: case 3: case 19: case 28: case 62: case 63: case 64: case 65: case 66: case 67: case 68: case 71:
    case 100: case 101: case 102: case 106: case 115: case 117: case 118: case 119: case 125: case 130:
    case 138: case 155: case 398: case 476: case 497: case 498: case 515: return true;
    default: return false;
    }
}

std::array<MotionTableRow, PetMotionRows> BuildTable() {
    std::array<MotionTableRow, PetMotionRows> rows{};
    for (int i = 0; i < PetMotionRows; ++i)
        rows[i] = {&StillMotion, static_cast<std::uint16_t>(LoopingRow(i) ? 0 : 3), 0, -1, -15, 0.0f, 59.0f, 1.0f};
    return rows;
}
const std::array<MotionTableRow, PetMotionRows> OwnTable = BuildTable();

MotionCtrl* Ctrl(Task* task) {
    PetMindBlock* m = Mind(task);
    return m && m->motion.table ? &m->motion : nullptr;
}

bool ValidRow(int row) { return row >= 0 && row < PetMotionRows; }

} // namespace

// The data library's table "al_motion_table"; without it (no library, or a
// table that does not decode) the program's own rows keep the behaviours
// running and the idle motion poses the body.
const MotionTableRow* AL_MotionTable() {
    const auto* rows = static_cast<const MotionTableRow*>(
        DataDllLookupAs("al_motion_table", DataKind::PetMotionRow, PetMotionRows, ShapeNodeCount));
    return rows ? rows : OwnTable.data();
}

void AL_MotionInit(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    InitMotionCtrl(&pet->mind.motion, AL_MotionTable(), PetMotionRows);
    pet->mind.motionSpeed = 0.0f;
    pet->shape.motion = {AL_IdleMotion(), 0.0f, nullptr, 0.0f, 0.0f, 0};
    AL_MotionPoseFromCtrl(pet);
}

void AL_MotionAdvance(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    float speed = 1.0f;
    if (MotionCtrl* ctrl = Ctrl(task)) {
        if (pet->mind.motionSpeed > 0.0f) ctrl->factor = pet->mind.motionSpeed;
        speed = ctrl->factor;
        UpdateMotionCtrl(ctrl);
        pet->mind.motionSpeed = 0.0f;
    }
    PetMotionState& m = pet->shape.motion;
    if (Ctrl(task) && pet->mind.motion.motion && pet->mind.motion.motion->nodeData) {
        AL_MotionPoseFromCtrl(pet);
        return;
    }
    m = {AL_IdleMotion(), m.motion == AL_IdleMotion() ? m.frame : 0.0f, nullptr, 0.0f, 0.0f, 0};
    m.frame += speed;
    if (m.frame >= static_cast<float>(m.motion->frameCount)) m.frame = 0.0f;
}

void AL_MotionRequest(Task* task, int row) {
    if (MotionCtrl* ctrl = Ctrl(task); ctrl && ValidRow(row)) RequestMotionCtrlChange(ctrl, row);
}

void AL_MotionRequestOver(Task* task, int row, int frames) {
    if (MotionCtrl* ctrl = Ctrl(task); ctrl && ValidRow(row))
        RequestMotionCtrlChangeOver(ctrl, row, static_cast<std::uint16_t>(frames));
}

int AL_MotionRow(Task* task) {
    const MotionCtrl* ctrl = Ctrl(task);
    return ctrl ? ctrl->currentRow : 0;
}

int AL_MotionEnded(Task* task) {
    const MotionCtrl* ctrl = Ctrl(task);
    return ctrl ? MotionCtrlTestEnd(ctrl) : 1;
}

int AL_MotionHeld(Task* task) {
    const MotionCtrl* ctrl = Ctrl(task);
    return ctrl ? MotionCtrlTestFlag8(ctrl) : 1;
}

int AL_Posture(Task* task) {
    const int row = AL_MotionRow(task);
    return row >= 0 && row <= 3 ? row : 0;
}

namespace {

// The change-over of a posture behaviour by the current row: {row, frames}, row -1 finishes.
int Posture(Task* task, const int (&rows)[4][2]) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        const int now = AL_MotionRow(task);
        if (now < 0 || now > 3 || rows[now][0] < 0) return BehaviorDone;
        AL_MotionRequestOver(task, rows[now][0], rows[now][1]);
        m->step = 1;
        return BehaviorGoOn;
    }
    return AL_MotionEnded(task) ? BehaviorDone : BehaviorGoOn;
}

} // namespace

int AL_BehaviorPostureA(Task* task) {
    static constexpr int Rows[4][2] = {{-1, 0}, {48, 40}, {38, 40}, {38, 35}};
    return Posture(task, Rows);
}

int AL_BehaviorPostureB(Task* task) {
    static constexpr int Rows[4][2] = {{47, 40}, {-1, 0}, {42, 40}, {42, 35}};
    return Posture(task, Rows);
}

// ---- Land step ---------------------------------------------------------------------------------------

const std::uint16_t* AL_HeightGrid = nullptr;
std::int32_t AL_HeightGridSamples = 0;

// The samples at i, i + 1 and i + 2 with i = trunc(u) + trunc(v): a point far
// along both axes would read past the grid, so the index is held inside it.
float AL_HeightGridFloor(const std::uint16_t* grid, int samples, float x, float z) {
    if (!grid || samples < 3) return -100.0f;
    const float u = std::clamp(x, -200.0f, 200.0f) + 200.0f, v = std::clamp(z, -200.0f, 200.0f) + 200.0f;
    const int i = std::clamp(static_cast<int>(u) + static_cast<int>(v), 0, samples - 3);
    const auto height = [grid](int n) { return static_cast<float>(grid[n] & 0x3FFF) * 0.04f - 100.0f; };
    const float h0 = height(i), h1 = height(i + 1), h2 = height(i + 2);
    const float fu = u - std::floor(u), fv = v - std::floor(v);
    const float a = h0 + fu * (h1 - h0), b = h1 + fu * (h2 - h1);
    return a + fv * (b - a);
}

void AL_LandStep(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    MoveWork* move = MoveWorkOf(task);
    if (!pet || !move || (move->flags & MoveStopped)) return;
    move->flags &= 0xA0FF;
    switch (pet->landMode) {
    case 1: {
        const float floor = AL_HeightGridFloor(AL_HeightGrid, AL_HeightGridSamples, pet->head.position.x,
                                               pet->head.position.z);
        if (pet->head.position.y < floor) {
            pet->head.flags |= 0x1;
            move->velocity.x *= move->groundFriction;
            move->velocity.z *= move->groundFriction;
            move->flags |= MoveOnGround;
            pet->head.position.y = floor;
            return;
        }
        break;
    }
    case 2:
        if (pet->flags & 0x80u) MoveLandCollide(task);
        AL_RaceTrackStep(task);
        break;
    default: MoveLandCollide(task); break;
    }
    switch (GardenCurrentArea) {
    case AreaNeut: move->waterHeight = -2.0f; break;
    case AreaHero: move->waterHeight = -1.5f; break;
    case AreaDark: move->waterHeight = -1.0f; break;
    default: break;
    }
}

int AL_TvViewPoint(float out[3]) {
    for (int n = 0; n < ALW_Counts[ALW_Toy]; ++n) {
        ALW_Entry* e = ALW_GetEntry(ALW_Toy, n);
        if (!e || e->kind != 2 || !e->task || !e->task->work) continue;
        const TaskWork* w = e->task->work;
        const float r1 = PetRand(), r2 = PetRand();
        const float distance = 10.0f + 3.0f * r1;
        const std::int32_t angle = w->rotation[1] + 0x8000 + static_cast<std::int32_t>((80.0f * r2 - 40.0f) * 182.04444f);
        const float a = static_cast<float>(angle & 0xFFFF) * (6.2831853f / 65536.0f);
        out[0] = w->position.x + std::sin(a) * distance;
        out[1] = w->position.y;
        out[2] = w->position.z + std::cos(a) * distance;
        return 1;
    }
    return 0;
}
