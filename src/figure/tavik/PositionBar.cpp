// The two-player race's position bar: each runner's progress from player 0's
// start toward the stage's goal, drawn as its icon on a bar at the foot of
// the screen, the leader on top. The same goal table serves the catch-up
// rating and the countdown's winner (through the player face's course hook).
#include "src/figure/tavik/TavikInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwViewport.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/figure/tavik/TwoPlayerShared.h"
#include "src/main_gc/Game.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

struct PosBarGoalRow {
    std::int32_t stage;
    float goal[3];
};

// The last row (stage 91) ends the table with the origin as goal.
constexpr PosBarGoalRow PosBarGoals[] = {
    {14, {-9970.0f, -6973.0f, -18440.0f}}, {4, {9135.0f, -3120.0f, -5058.0f}},
    {13, {7660.0f, -14415.0f, 6180.0f}},   {52, {-1540.0f, -6030.0f, 9056.0f}},
    {54, {13385.0f, -35250.0f, 10050.0f}}, {3, {10936.0f, -1850.0f, 11060.0f}},
    {57, {4913.0f, 0.0f, -10317.0f}},      {6, {-1343.7f, -4928.0f, 10098.0f}},
    {30, {2531.0f, -20915.0f, 11260.0f}},  {40, {4380.0f, -4970.0f, 10531.0f}},
    {91, {0.0f, 0.0f, 0.0f}},
};
static_assert(std::size(PosBarGoals) == 11);

// The work of PosBar2PMan.
struct PosBarWork {
    float progress[2];
    float total;   // from player 0's start to the goal; negative until the start is known
    float inverse; // 1 / total, 0 when the start lies on the goal
};

Task* PosBarInstance = nullptr;

PosBarWork* PosBarOf(Task* task) { return task && task->auxWork ? TaskWorkView<PosBarWork>(task->auxWork) : nullptr; }

float PosBarDistance(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Measures player 0's start against the goal once player 0 is there.
void PosBarMeasure(PosBarWork& w) {
    float start[3], goal[3];
    std::int32_t rotation[3];
    if (!PlayerStartPosGet(0, start, rotation)) return;
    PosBarGoalGet(goal);
    w.total = PosBarDistance(start, goal);
    w.inverse = w.total > 0.0f ? 1.0f / w.total : 0.0f;
}

void PosBarStrip(float x0, float y0, float x1, float y1, float depth, std::uint32_t colour) {
    const KwColorVertex strip[4] = {
        {x0, y0, -depth, colour}, {x0, y1, -depth, colour}, {x1, y0, -depth, colour}, {x1, y1, -depth, colour}};
    kwDrawPolygon2D(0, 4, strip);
}

void PosBarIcon(int player, float progress) {
    const CharacterWork* cw = PlayerCharacterWorks[player];
    if (!cw) return;
    const int kind = cw->modelKind;
    // A race has only the speed family's four; any other kind shows the lead's icon.
    const int icon = kind == TavikKindRival || kind == TavikKindPink || kind == TavikKindMetal ? kind : TavikKindLead;
    kwSetTextureList(huddraw::HudLifeIconList(icon));
    kwSetTextureIndex(0);
    const float x = 320.0f * progress;
    constexpr float z = -0.9989f;
    const KwTexturedVertex quad[4] = {
        {176.0f + x, 404.0f, z, 0.0f, 0.0f, 0xFFFFFFFFu},
        {176.0f + x, 436.0f, z, 0.0f, 1.0f, 0xFFFFFFFFu},
        {144.0f + x, 404.0f, z, 1.0f, 0.0f, 0xFFFFFFFFu},
        {144.0f + x, 436.0f, z, 1.0f, 1.0f, 0xFFFFFFFFu},
    };
    kwDrawTexturedQuad2D(quad, 1);
}

bool TavikRaceCourse(int player, float start[3], float goal[3]) {
    std::int32_t rotation[3];
    if (!PlayerStartPosGet(player, start, rotation)) return false;
    PosBarGoalGet(goal);
    return true;
}

} // namespace

void PosBarGoalGet(float position[3]) {
    if (!position) return;
    position[0] = position[1] = position[2] = 0.0f;
    for (const PosBarGoalRow& row : PosBarGoals) {
        if (row.stage == TavikStage()) {
            for (int i = 0; i < 3; ++i) position[i] = row.goal[i];
            return;
        }
    }
}

void PosBar2PStart() {
    if (PosBarInstance) return;
    Task* task = TaskCreateWithWork(0, "PosBar2PMan", PosBar2PMan, TaskWithAuxWork);
    if (task && !task->auxWork) {
        TaskFree(task);
        task = nullptr;
    }
    PosBarInstance = task;
    if (!task) return;
    task->displayLate = PosBar2PDisplay;
    task->destructor = PosBar2PEnd;
    PosBarWork& w = *PosBarOf(task);
    w = {{0.0f, 0.0f}, -1.0f, 0.0f};
    PosBarMeasure(w);
}

void PosBar2PMan(Task* task) {
    PosBarWork* w = PosBarOf(task);
    if (!w) return;
    if (w->total < 0.0f) PosBarMeasure(*w);
    if (w->total < 0.0f) return;
    float goal[3];
    PosBarGoalGet(goal);
    for (int p = 0; p < 2; ++p) {
        const TaskWork* work = PlayerTaskWorks[p];
        if (!work) continue;
        const float at[3] = {work->position.x, work->position.y, work->position.z};
        const float remaining = std::max(0.0f, w->total - PosBarDistance(at, goal));
        w->progress[p] = remaining * w->inverse;
    }
}

void PosBar2PDisplay(Task* task) {
    const PosBarWork* w = PosBarOf(task);
    if (!w || TwoPlayerPoseShown() || StageCleared || !HudVisible || (GameState != 16 && GameState != 17)) return;
    const bool split = SplitScreen != 0;
    if (split) {
        SaveViewport();
        ResetViewport();
    }
    PosBarStrip(159.0f, 415.0f, 481.0f, 425.0f, 0.9987f, 0xFFC0C0C0u);
    PosBarStrip(160.0f, 416.0f, 480.0f, 424.0f, 0.9988f, 0xFFC0C040u);
    // The leader last, so its icon lies on top (player 0 on a tie).
    const int first = w->progress[1] <= w->progress[0] ? 1 : 0;
    PosBarIcon(first, w->progress[first]);
    PosBarIcon(first ^ 1, w->progress[first ^ 1]);
    if (split) RestoreViewport();
}

void PosBar2PEnd(Task* task) {
    if (PosBarInstance == task) PosBarInstance = nullptr;
}

float PosBarProgress(int player) {
    const PosBarWork* w = PosBarOf(PosBarInstance);
    return w && (player == 0 || player == 1) ? w->progress[player] : 0.0f;
}

Task* PosBarRunning() { return PosBarInstance; }

void TwoPlayerRaceConnect() { PlayerHooks.raceCourse = TavikRaceCourse; }
