// The wind volumes (WIND, WIND2): invisible boxes that push a player who is in
// them and not already rising fast upward for a few updates; the pad
// vibrates when a push starts. WIND is a column open downward under a ceiling
// 20 units above its point; WIND2 a closed box.
#include "src/stg03_Tolvery/Stage03.h"

#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/misc/Misc.h"

#include <cmath>

namespace {

constexpr KwVector WindPush = {0.0f, 0.4f, 0.0f};
constexpr std::uint16_t WindPushFrames = 9;
constexpr float WindCeiling = 20.0f;
constexpr float WindRisingLimit = 1.0f;

void WindExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        // An absent player has no push of its own to run.
        if (!pw) continue;
        std::uint16_t timer = p == 0 ? w->timer : w->id;
        const PlayerVelocityView* pv = PlayerVelocityOf(PlayerVelocityWorks[p]);
        const KwVector at = {pw->position.x, pw->position.y, pw->position.z};
        if (WindBoxTest(w, at) && pv && pv->velocity.y <= WindRisingLimit) {
            if (timer == 0) VibRequest(p, 1, 38, 2);
            timer = WindPushFrames;
        }
        if (timer != 0) {
            PlayerWindAction(p, &WindPush);
            --timer;
        }
        if (p == 0) w->timer = timer;
        else w->id = static_cast<std::uint8_t>(timer);
    }
}

void WindStart(Task* task, std::uint8_t kind) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = WindExec;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->work->subMode = kind;
}

} // namespace

int WindBoxTest(const TaskWork* w, const KwVector& point) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(-w->rotation[1]));
    kwTranslateMatrix(&m, -w->position.x, -w->position.y, -w->position.z);
    KwVector l = {};
    kwTransformPoint(&m, &l, &point, 0);
    const bool across = std::fabs(l.x) < w->scale.x && std::fabs(l.z) < w->scale.z;
    if (w->subMode == 0) return across && l.y < WindCeiling ? 1 : 0;
    return across && std::fabs(l.y) < w->scale.y ? 1 : 0;
}

void WIND(Task* task) { WindStart(task, 0); }
void WIND2(Task* task) { WindStart(task, 1); }
