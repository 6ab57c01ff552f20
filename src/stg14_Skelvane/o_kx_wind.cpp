// Stage 14's wind areas: invisible boxes that catch a falling player and hold
// him in the wind action for a few frames, lifting him.
#include "src/stg14_Skelvane/Stage14.h"

#include "graphics/kw/KwMatrix.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <cmath>

int WindAreaContains(const TaskWork* area, const float* point) {
    if (!area || !point) return 0;
    // Into the area's frame: less its origin, turned back by its heading.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(-area->rotation[1]));
    kwTranslateMatrix(&m, -area->position.x, -area->position.y, -area->position.z);
    const KwVector in = {point[0], point[1], point[2]};
    KwVector p;
    kwTransformPoint(&m, &p, &in, 0);
    // Strict faces; a NaN fails every test.
    if (!(std::fabs(p.x) < area->scale.x) || !(std::fabs(p.z) < area->scale.z)) return 0;
    if (area->subMode == 0) return p.y < 0.0f ? 1 : 0;
    return std::fabs(p.y) < area->scale.y ? 1 : 0;
}

namespace {

void WindSetUp(Task* task, std::uint8_t kind) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = KxWindExec;
    task->destructor = EmptyFunc;
    task->work->subMode = kind;
}

// The gust counter of each player: player 1's in the timer word, player 2's in the id byte.
int GustOf(const TaskWork* w, int player) { return player == 0 ? w->timer : w->id; }
void GustSet(TaskWork* w, int player, int n) {
    if (player == 0) w->timer = static_cast<std::uint16_t>(n);
    else w->id = static_cast<std::uint8_t>(n);
}

void Blow(TaskWork* w, int player) {
    const TaskWork* pw = PlayerTaskWorks[player];
    VelocityWork* vw = PlayerVelocityWorks[player];
    if (!pw || !vw) return;
    const float at[3] = {pw->position.x, pw->position.y, pw->position.z};
    // A player rising faster than 1.0 is not caught.
    if (WindAreaContains(w, at) && !(PlayerVelocityOf(vw)->velocity.y > 1.0f)) {
        if (GustOf(w, player) == 0) VibRequest(player, 38, 1, 2);
        GustSet(w, player, WindGustFrames);
    }
    if (const int n = GustOf(w, player); n != 0) {
        const KwVector push = {0.0f, 0.4f, 0.0f};
        PlayerWindAction(player, &push);
        GustSet(w, player, n - 1);
    }
}

} // namespace

void KxWind(Task* task) { WindSetUp(task, 0); }
void KxWind2(Task* task) { WindSetUp(task, 1); }

void KxWindExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    for (int p = 0; p < 2; ++p)
        if (!(GameFreeze & (1u << p))) Blow(w, p);
}
