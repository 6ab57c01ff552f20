// Losing a life: the fall-out watcher over the stage's kill zones, the kill of
// a player without health, the plain miss with its camera and voice, the miss
// task that ends the life (one player) or restarts the player (two players),
// the slowed fall, the fall-death sequence and the sinking tasks.
//
// Every task here names its player by number and looks it up each update: a
// player can be freed while they run (a mini event's hand-back ends it), and
// then the task ends instead of reading a freed record.
#include "src/player/PlayerInternal.h"
#include "src/player/PlayerMissInternal.h"

#include "platform/app/MetricsAgent.h"
#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"

#include <cmath>
#include <cstdio>
#include <string>

Task* KillZoneWatcherTask = nullptr;
const KillZoneRow* KillZoneTable = nullptr;

namespace {

constexpr std::uint32_t KillZoneCharacterMask = 0x00FFFFFFu;
constexpr std::uint32_t KillZoneFallDeath = 1u << 24;
constexpr std::uint32_t KillZoneSlowFall = 1u << 25;
constexpr std::uint32_t KillZoneAnyHeight = 1u << 26;
constexpr std::uint32_t KillZoneAboveAnyHeight = 1u << 27;
constexpr std::uint32_t KillZoneDrawOnly = 1u << 31;

// The watcher's work: the players whose miss task finished (bit p), the table.
struct KillZoneWork {
    std::uint8_t spare;
    std::uint8_t handled;
    std::uint8_t zero[2];
};
// A miss task's work: the player and its update counter.
struct MissWork {
    std::uint8_t player;
    std::uint8_t spare;
    std::uint16_t counter;
};
// The fall-death watcher's work.
struct FallDeathWork {
    std::uint8_t player;
    std::uint8_t spare;
    std::int16_t counter;
};
// The sinking tasks' work.
struct SinkWork {
    std::int8_t player;
    std::uint8_t spare[3];
    float startHeight;
};

template <class View>
View* MissView(Task* task) {
    return task && task->auxWork ? TaskWorkView<View>(task->auxWork) : nullptr;
}

bool StageHoldsDeadPlayers(int stage) {
    return stage == 21 || stage == 23 || stage == 45 || stage == 64 || stage == 67;
}

bool PlayerIsDead(int p) {
    const CharacterWork* cw = PlayerCharacterWorks[p];
    return cw && (cw->powerFlags & PlayerPowerDead);
}

void MissCameraVoice(int p, bool lock);

void MissLockGame() {
    PauseForbidden = 1;
    ClockStopped = 1;
}

// The task of a miss: a child of the watcher when there is one (its finish then
// marks the watcher), else a task of its own.
Task* MissTaskCreate(Task* parent, int player) {
    Task* task = parent ? TaskCreateChild(TaskWithAuxWork, GamePlayerMissed, parent)
                        : TaskCreateWithWork(0, "GamePlayerMissed", GamePlayerMissed, TaskWithAuxWork);
    if (!task) return nullptr;
    MissWork* w = MissView<MissWork>(task);
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    w->player = static_cast<std::uint8_t>(player);
    return task;
}

void MissStandingClear(int p) {
    if (p < 0 || p > 1) return;
    for (std::uint8_t& flag : TwoPlayerStanding[p].flags) flag = 0;
}

// The other player wins a battle in which this one fell.
void MissOtherWins(int p) { StageClear(PlayerFindOther(p)); }

bool WalkerBattle() { return PlayerCharacter[0] == 6 || PlayerCharacter[0] == 7; }

void KillZoneWatcherFree(Task*) {
    KillZoneWatcherTask = nullptr;
    KillZoneTable = nullptr;
}

// Whether the task (a child of the watcher) belongs to player p.
bool MissChildOf(const Task* task, int p) {
    return task && task->auxWork && reinterpret_cast<const std::uint8_t*>(task->auxWork)[0] == p;
}

// Usage metrics stay on this machine: the agent records only while the
// launcher's Analytics setting started it.
void KillZoneReport(const TaskWork* work) {
    MetricsAgent* agent = MetricsAgent::GetInstance();
    if (!agent || !agent->IsInitialized()) return;
    char text[96];
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", work->position.x, work->position.y, work->position.z);
    agent->RecordEvent("Player died", std::string("Player location=") + text);
}

void KillZoneCatch(Task* watcher, int p, const KillZoneRow& row, float hitHeight) {
    const TaskWork* work = PlayerTaskWorks[p];
    KillZoneReport(work);
    if (row.flags & KillZoneFallDeath) {
        if (PlayerIsDead(p) && StageHoldsDeadPlayers(static_cast<std::int16_t>(StageNumber))) {
            if (Task* sink = TaskCreateChild(TaskWithAuxWork, PlayerSinkDeadExec, watcher)) {
                SinkWork* s = MissView<SinkWork>(sink);
                s->player = static_cast<std::int8_t>(p);
                s->startHeight = hitHeight;
            }
        } else {
            StartPlayerFallDeath(watcher, p, hitHeight);
        }
    } else if (row.flags & KillZoneSlowFall) {
        PlayerSplash(p, {work->position.x, work->position.y, work->position.z});
        PlayerFallOutMissSlowed(watcher, p);
    } else {
        MissCameraVoice(p, MissTaskCreate(watcher, p) != nullptr);
    }
}

} // namespace

// ---- The fall-out watcher -------------------------------------------------------------------

int CreateKillPlayerFallingDownStageP(const KillZoneRow* table) {
    Task* task = TaskCreateWithWork(0, "KillPlayerFallingDownStageP", KillPlayerFallingDownStageP, TaskWithAuxWork);
    if (!task) return 0;
    if (!task->auxWork) {
        TaskFree(task);
        return 0;
    }
    task->destructor = KillZoneWatcherFree;
    KillZoneWatcherTask = task;
    KillZoneTable = table;
    return 1;
}

void KillPlayerFallingDownStageP(Task* task) {
    if (StageCleared) return;
    KillZoneWork* w = MissView<KillZoneWork>(task);
    if (!w) return;
    const KillZoneRow* table = KillZoneTable;
    if (!table || !table->model) return;
    const int stage = static_cast<std::int16_t>(StageNumber);
    for (int p = 0; p < 2; ++p) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << p);
        const TaskWork* work = PlayerTaskWorks[p];
        const bool deadSkipped = PlayerIsDead(p) && !StageHoldsDeadPlayers(stage);
        const bool missRunning = MissChildOf(task->child, p) || (task->child && MissChildOf(task->child->next, p) &&
                                                                 task->child->next != task->child);
        if (!work || deadSkipped || missRunning || (w->handled & bit)) {
            // A finished miss pauses the test for one update.
            w->handled &= static_cast<std::uint8_t>(~bit);
            continue;
        }
        const std::uint32_t characterBit = 1u << (PlayerCharacter[p] & 31);
        for (const KillZoneRow* row = table; row->model; ++row) {
            if (row->flags & KillZoneDrawOnly) continue;
            if (!(row->flags & KillZoneCharacterMask & characterBit)) continue;
            LandRayDownQuery q = {};
            q.point = {work->position.x, work->position.y, work->position.z};
            LandEntryRayDown(&q, row->model);
            const bool below = q.below.hit && (row->flags & KillZoneAnyHeight);
            const bool above = q.above.hit && ((row->flags & (KillZoneAnyHeight | KillZoneAboveAnyHeight)) ||
                                               std::fabs(q.above.coordinate - work->position.y) <= 30.0f);
            if (!below && !above) continue;
            KillZoneCatch(task, p, *row, below ? q.below.coordinate : q.above.coordinate);
            work = PlayerTaskWorks[p];
            if (!work) break;
        }
    }
}

// ---- Kill and miss ---------------------------------------------------------------------------

void PlayerKill(int p) {
    if (p < 0 || p >= PlayerArraySize) return;
    CharacterWork* cw = PlayerCharacterWorks[p];
    if (!cw || cw->health > 0.0f) return;
    const int other = p ^ 1;
    if (!TwoPlayerMode && PlayerCharacterWorks[other] && PlayerIsDead(other)) {
        cw->health = 0.01f;  // the player survives this hit
        return;
    }
    PlayerForceAction(p, 37, 0);
    cw->powerFlags |= PlayerPowerDead;
    // Locked only with a miss pending: without its task nothing would unlock the game.
    if (MissTaskCreate(nullptr, p) && (!TwoPlayerMode || WalkerBattle())) MissLockGame();
}

void PlayerFallOutMiss(int p) {
    if (p < 0 || p >= PlayerArraySize) return;
    if (!PlayerCharacterWorks[p] || PlayerIsDead(p)) return;
    MissCameraVoice(p, MissTaskCreate(KillZoneWatcherTask, p) != nullptr);
}

void PlayerMissCameraVoice(int p) { MissCameraVoice(p, true); }

namespace {

void MissCameraVoice(int p, bool lock) {
    if (p < 0 || p >= PlayerArraySize) return;
    const int level = CameraTopLevel(p) + 1;
    if (level < 16) CameraSetMode(p, level, 11);
    CameraSetAdjust(p, CameraTopLevel(p), 0);
    const CharacterWork* cw = PlayerCharacterWorks[p];
    const int kind = cw ? cw->modelKind : -1;
    static const struct {
        std::int8_t kind;
        bool forced;
        std::int16_t voice;
    } rows[] = {{0, false, 0x623}, {1, false, 0x620}, {2, false, 0x68F}, {3, false, 0x68E},
                {4, true, 0x518},  {5, true, 0x519},  {6, true, 0x68F},  {7, true, 0x68E},
                {8, false, 0xA6A}, {15, true, -1},    {16, true, -1}};
    for (const auto& r : rows) {
        if (r.kind != kind) continue;
        if (r.forced) PlayerForceAction(p, 15, 0);
        if (r.voice >= 0) VoiceRequest(2, r.voice);
    }
    // The pause lock and the clock stop wait for the miss that ends them: a
    // miss whose task could not be had must not leave the game locked.
    if (!TwoPlayerMode && lock) MissLockGame();
    MissStandingClear(p);
}

} // namespace

void PlayerMissRestart2P(int p) {
    PlayerResetAfterMiss(p);
    PlayerSetStartPos(p);
    RingsAdd(p, static_cast<std::int16_t>(-Rings[p & 1]));
    CameraRestart(p);
    // The stock of special attacks starts again from nothing, as the rings do.
    for (std::uint8_t& level : SpecialAttackLevel[p & 1]) level = 0;
    SpecialAttackNotice[p & 1] = 0;
}

void GamePlayerMissed(Task* task) {
    MissWork* w = MissView<MissWork>(task);
    if (!w) return;
    const int p = w->player;
    MissStandingClear(p);
    const TaskWork* work = PlayerTaskWorkAt(p);
    if (!work || !PlayerCharacterWorks[p] || StageCleared || work->mode == 54) {
        TaskMarkFree(task);
        return;
    }
    if (w->counter++ <= 120) return;
    const int other = p ^ 1;
    if (!TwoPlayerMode && PlayerCharacterWorks[other] && PlayerIsDead(other)) {
        TaskMarkFree(task);
        return;
    }
    PlayerCharacterWorks[p]->powerFlags |= PlayerPowerDead;
    if (!TwoPlayerMode) {
        if (work->objectClass == 3) MissOtherWins(p);
        else StageEndRequest = 2;
    } else if (WalkerBattle()) {
        MissOtherWins(p);
    } else if (!StageCleared) {
        PlayerMissRestart2P(p);
        PlayerMiss2PStanding(p);
    }
    if (task->parent && task->parent == KillZoneWatcherTask) {
        if (KillZoneWork* kw = MissView<KillZoneWork>(task->parent)) kw->handled |= static_cast<std::uint8_t>(1u << p);
    }
    TaskMarkFree(task);
}

void PlayerMiss2PStanding(int p) {
    if (p < 0 || p > 1) return;
    const CharacterWork* cw = PlayerCharacterWorks[p];
    if (!cw) return;
    TwoPlayerStandingRecord& r = TwoPlayerStanding[p];
    int flag = -1;
    if (cw->characterId == 0 || cw->characterId == 1) {
        const TaskWork* a = PlayerTaskWorks[0];
        const TaskWork* b = PlayerTaskWorks[1];
        if (!a || !b) return;
        const float dx = a->position.x - b->position.x, dy = a->position.y - b->position.y,
                    dz = a->position.z - b->position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        flag = d >= 2500.0f ? 2 : d < 1000.0f ? 0 : 1;
    } else if ((cw->characterId == 4 || cw->characterId == 5) && CurrentHunt) {
        const int own = HuntFoundBy(p), others = HuntFoundBy(p ^ 1);
        flag = own == 0 && others >= 1 ? 2 : own >= 1 && others == 0 ? 0 : 1;
    }
    if (flag < 0) return;
    for (std::uint8_t& f : r.flags) f = 0;
    r.flags[flag] = 1;
    r.timer = 60;
}

// ---- The slowed fall, the fall death and sinking ------------------------------------------------

void PlayerSlowFallExec(Task* task) {
    const MissWork* w = MissView<MissWork>(task);
    if (!w) return;
    const int p = w->player;
    TaskWork* work = PlayerTaskWorkAt(p);
    CharacterWork* cw = PlayerCharacterWorks[p];
    Task* player = PlayerTaskAt(p);
    if (!work || !cw || !player || !player->velocityWork) return;
    if (PlayerIsDead(p)) {
        TaskMarkFree(task);
        return;
    }
    PlayerVelocityView* view = PlayerVelocityOf(player->velocityWork);
    KwVector v = view->velocity;
    CalcVectorWorldToLocal(work, &v);
    float force = 0.0f;
    if (v.y < -3.0f) {
        v.y = -2.0f;
    } else if (v.y < -0.2f) {
        v.y *= 0.95f;
        force = -0.8f * cw->physics.weight;
    } else if (v.y < 0.0f) {
        force = -0.8f * cw->physics.weight;
    } else {
        return;
    }
    CalcVectorLocalToWorld(work, &v);
    view->velocity = v;
    view->push = VecScale(Gravity.direction, force);
}

void PlayerFallOutMissSlowed(Task* parent, int p) {
    Task* miss = MissTaskCreate(parent, p);
    MissCameraVoice(p, miss != nullptr);
    if (!miss) return;
    if (Task* slow = TaskCreateChild(TaskWithAuxWork, PlayerSlowFallExec, miss)) {
        if (MissWork* w = MissView<MissWork>(slow)) w->player = static_cast<std::uint8_t>(p);
    }
}

void StartPlayerFallDeath(Task* parent, int p, float height) {
    if (Task* watch = parent ? TaskCreateChild(TaskWithAuxWork, PlayerFallDeathWatch, parent) : nullptr) {
        if (FallDeathWork* w = MissView<FallDeathWork>(watch)) w->player = static_cast<std::uint8_t>(p);
        if (Task* sink = TaskCreateChild(TaskWithAuxWork, PlayerSinkExec, watch)) {
            if (SinkWork* s = MissView<SinkWork>(sink)) {
                s->player = static_cast<std::int8_t>(p);
                s->startHeight = height;
            }
        }
    }
    if (PlayerTaskWorks[p]) PlayerForceAction(p, 28, 0);
}

void PlayerFallDeathCameraVoice(int p) {
    if (p < 0 || p >= PlayerArraySize) return;
    const int level = CameraTopLevel(p) + 1;
    if (level < 16) CameraSetMode(p, level, 11);
    CameraSetAdjust(p, CameraTopLevel(p), 0);
    CharacterWork* cw = PlayerCharacterWorks[p];
    static const struct {
        std::int8_t kind;
        std::int16_t row;
        bool forced;
        std::int16_t voice;
    } rows[] = {{0, 199, false, 1571}, {1, 199, false, 1568}, {2, -1, false, 1679}, {3, -1, false, 1678},
                {4, -1, true, 1304},   {5, -1, true, 1305},   {6, 189, false, 1679}, {7, 138, false, 1678},
                {8, -1, false, 2666},  {12, 199, false, -1},  {15, -1, true, -1},    {16, -1, true, -1}};
    for (const auto& r : rows) {
        if (!cw || r.kind != cw->modelKind) continue;
        if (r.row >= 0) cw->motion.requestedRow = static_cast<std::uint16_t>(r.row);
        if (r.forced) PlayerForceAction(p, 15, 0);
        if (r.voice >= 0) VoiceRequest(2, r.voice);
    }
    if (!TwoPlayerMode) MissLockGame();
}

void PlayerFallDeathWatch(Task* task) {
    FallDeathWork* w = MissView<FallDeathWork>(task);
    if (!w) return;
    const int p = w->player;
    const TaskWork* work = PlayerTaskWorkAt(p);
    CharacterWork* cw = PlayerCharacterWorks[p];
    // The watch starts in the update that forces the death fall, before the
    // family has taken it: it waits while that request is pending.
    if (work && !StageCleared && (work->flags & PlayerStatusForced) && work->subMode == 28) return;
    // A death fall that is interrupted (the action leaves 56/57) keeps the life.
    if (StageCleared || !work || !cw || (work->mode != 56 && work->mode != 57)) {
        TaskMarkFree(task);
        return;
    }
    const int n = w->counter++;
    if (n < 121) {
        if (w->counter == 60) PlayerFallDeathCameraVoice(p);
        return;
    }
    cw->powerFlags |= PlayerPowerDead;
    if (!TwoPlayerMode) {
        if (work->objectClass == 3) MissOtherWins(p);
        else StageEndRequest = 2;
    } else if (WalkerBattle()) {
        MissOtherWins(p);
    } else {
        PlayerMissRestart2P(p);
    }
    if (task->parent == KillZoneWatcherTask) {
        if (KillZoneWork* kw = MissView<KillZoneWork>(task->parent)) kw->handled = static_cast<std::uint8_t>(1u << p);
    }
    TaskMarkFree(task);
}

namespace {

// The sinking step shared by both tasks: x and z (and y unless held) follow gravity.
void SinkStep(const SinkWork* s, bool holdHeight) {
    const int p = s->player;
    TaskWork* work = PlayerTaskWorkAt(p);
    if (!work) return;
    float y = work->position.y;
    if (holdHeight) {
        KwVector back;
        KwAngles rotation;
        if (PlayerGetHistory(p, 1, &back, &rotation)) y = back.y;
    }
    const float f = y + 10.0f > s->startHeight ? 0.25f : 0.07f;
    const KwVector g = Gravity.direction;
    KwVector next = {work->position.x + f * g.x, holdHeight ? y : work->position.y + f * g.y, work->position.z + f * g.z};
    const CharacterWork* cw = PlayerCharacterWorks[p];
    if (static_cast<std::int16_t>(StageNumber) == 21 && cw && cw->wallNormal.z >= 0.0f) next.z += 0.5f;
    PlayerSetPosition(p, next.x, next.y, next.z);
}

} // namespace

void PlayerSinkExec(Task* task) {
    const SinkWork* s = MissView<SinkWork>(task);
    if (!s || s->player < 0 || s->player >= PlayerArraySize || !PlayerCharacterWorks[s->player]) return;
    if (PlayerIsDead(s->player)) {
        TaskMarkFree(task);
        return;
    }
    SinkStep(s, false);
}

void PlayerSinkDeadExec(Task* task) {
    const SinkWork* s = MissView<SinkWork>(task);
    if (!s || s->player < 0 || s->player >= PlayerArraySize || !PlayerCharacterWorks[s->player]) return;
    if (!PlayerIsDead(s->player)) {
        TaskMarkFree(task);
        return;
    }
    SinkStep(s, true);
}
