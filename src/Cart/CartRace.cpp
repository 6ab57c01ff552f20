// The referee "startGoalExec": the race clock and lap times, each kart's
// progress over the path's lines, the ranks and their voices, the finish and
// the records; the pre-start release, the time over, the closing vehicle of
// the story courses.
#include "src/Cart/Cart.h"

#include "platform/steam/Achievements.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/ResultTally.h"
#include "src/score/Score.h"

#include <cmath>

// Runs one race from a single per-frame step, startGoalExec, which advances the end-of-race
// counters and the clock, then each kart's progress, then ranks, rank voices and the finish test.
// The order matters: ranks read the progress just made, and the finish reads the laps. RaceOver
// and RaceGoal are the two ways a race stops; either one sets off RaceEndingFrames, which paces
// the ending until a StageEndRequest is raised. Smaller tasks feed the same globals: one clears
// KartPreStart, one times the time-over pause, and the closing vehicle sets RaceGoal.
std::int32_t RaceTimeLeft = 3600;
std::int32_t RaceFrames = 0;
RaceClock RaceClockNow = {};
// Indexed by player, then by lap; in story mode row 0 is indexed by KartTimeGates instead.
RaceClock LapTimes[2][3] = {};
std::uint32_t RaceFrameCounter = 0;
std::int32_t RaceGoal = 0;
std::int32_t RaceEndingFrames = 0;
std::int32_t RaceOver = 0;
std::int32_t RaceHudOff = 0;
std::int32_t RaceResultWindow = 0;
std::int32_t KartTimeGates = 0;

namespace {

KwVector WorkPosition(const Task* task) {
    const TaskWork* w = task->work;
    return {w->position.x, w->position.y, w->position.z};
}

// Variants 2 to 4 map to record courses 0 to 2; the others keep no record. The save is built last
// so that it follows the insertion of the new time.
void RaceRecords() {
    if (CartVariant < 2 || CartVariant > 4) return;
    const int course = CartVariant - 2;
    KartCourseNumber = course;
    KartCourseRecordInsert(RaceClockNow.minutes, RaceClockNow.seconds, RaceClockNow.hundredths);
    if (course == 2) AchievementRequest(10, 0);
    SaveGameBuild();
}

void RaceEndingStep() {
    ++RaceEndingFrames;
    ClockStopped = 1;
    if (RaceEndingFrames == 300) {
        RaceHudOff = 1;
        if (!(CartStory && MissionNumber == 1)) StageEndRequest = EndGameOver;
        return;
    }
    // While the result window is up, the count is set back to 199, so the next frame reaches 200
    // again and the ending waits here until the window closes.
    if (RaceEndingFrames == 200 && RaceResultWindow) {
        RaceEndingFrames = 199;
        return;
    }
    // Ranks are no longer updated once RaceOver is set, so this still reads the rank held at the
    // finish.
    if (RaceEndingFrames == 60) {
        const KartWork* k0 = KartWorkOf(CartKarts[0]);
        if (k0 && k0->rank == 1 && !TwoPlayerMode) RaceRecords();
    }
}

void RaceClockStep() {
    if (KartPreStart || RaceOver) return;
    // The cap keeps the frame count from overflowing in a race left running.
    if (RaceFrames < 268435456) ++RaceFrames;
    RaceClockNow = RaceClockOf(RaceFrames);
    if (!CartStory) {
        if (const KartWork* k = KartWorkOf(CartKarts[0])) {
            // The entry of the current lap is rewritten every frame and freezes when bestLap moves
            // on. Using bestLap rather than laps means that reversing over the line cannot reopen
            // a lap already timed.
            const int lap = k->bestLap;
            if (lap == 0) LapTimes[0][0] = RaceClockNow;
            else if (lap == 1) LapTimes[0][1] = ClockDiff(RaceClockNow, LapTimes[0][0]);
            else if (lap == 2) LapTimes[0][2] = ClockDiff(ClockDiff(RaceClockNow, LapTimes[0][0]), LapTimes[0][1]);
        }
        if (TwoPlayerMode)
            if (const KartWork* k = KartWorkOf(CartKarts[1]))
                if (k->bestLap >= 0 && k->bestLap < 3) LapTimes[1][k->bestLap] = RaceClockNow;
    } else if (KartTimeGates >= 0 && KartTimeGates < 3) {
        LapTimes[0][KartTimeGates] = RaceClockNow;
    }
}

void RaceFinish() {
    for (Task* kart : CartKarts) {
        if (!kart || RaceOver) break;
        KartWork* k = KartWorkOf(kart);
        if (k->laps <= 2) continue;
        if (!TwoPlayerMode) {
            // With one player, the first kart found with three laps ends the race, computer-driven
            // or not; with two, only a pad-driven kart does.
            RaceOver = 1;
        } else if (k->pad >= 0) {
            RaceOver = 1;
            CartResultCreate();
        }
        if (RaceOver && KartExParams[k->kind].goalVoice != -1) VoiceRequest(2, KartExParams[k->kind].goalVoice);
    }
}

struct TimeOverWork {
    std::int32_t timer;
};
void CartTimeOverExec(Task* task) {
    auto* t = static_cast<TimeOverWork*>(task->userData.pointer);
    if (!t) return;
    if (++t->timer > 180) {
        StageEndRequest = Lives[0] < 1 ? EndGameOver : EndMiss;
        TaskMarkFree(task);
    }
}
void CartTimeOverFree(Task* task) {
    if (task->userData.pointer) MemFree(task->userData.pointer, "cartStartGoal", 0);
    task->userData.pointer = nullptr;
}

void StartExec(Task* task) { TaskMarkFree(task); }
// Clearing the flag in the destructor starts the race when the task is released, not when it is
// created.
void StartFree(Task*) { KartPreStart = 0; }

} // namespace

// A human kart first or last for 15 frames running hears its lead or last-place
// voice, once the race is past frame 700 and its last rank voice 300 frames ago.
void RankVoices() {
    if (KartPreStart || RaceOver) return;
    for (Task* kart : CartKarts) {
        if (!kart) break;
        KartWork* k = KartWorkOf(kart);
        ++k->sinceRankVoice;
        if (!k->human) continue;
        const KartExParam& row = KartExParams[k->kind];
        const int voice = k->rank == 1 ? row.leadVoice : k->rank == 6 ? row.lastVoice : -1;
        int frames = 0;
        if (k->rank == 1) frames = ++k->leadFrames;
        else k->leadFrames = 0;
        if (k->rank == 6) frames = ++k->lastFrames;
        else k->lastFrames = 0;
        // The test is for exactly 15, so a streak gets one chance: if the other limits fail on
        // that frame, the kart must lose the place and regain it before it can be heard.
        if (frames == 15 && RaceFrameCounter > 700 && k->sinceRankVoice > 300) {
            if (voice != -1) VoiceRequest(2, voice);
            k->sinceRankVoice = 0;
        }
    }
}

void StartGoalCreate() {
    RaceTimeLeft = 3600;
    RaceFrames = 0;
    RaceClockNow = {};
    // Minutes of -1 mark a lap that has no time yet.
    for (auto& player : LapTimes)
        for (RaceClock& lap : player) lap = {-1, 0, 0};
    RaceFrameCounter = 0;
    RaceGoal = 0;
    RaceEndingFrames = 0;
    KartTimeGates = 0;
    TaskCreate(2, startGoalExec, "startGoalExec");
}

int LeadingLaps() {
    int most = 0;
    for (Task* kart : CartKarts)
        if (const KartWork* k = KartWorkOf(kart))
            if (k->laps > most) most = k->laps;
    return most;
}

// Tests the kart's movement since its previous position against the path lines ahead, nearest
// first, and takes at most one crossing a call. Human karts search 9 lines ahead and the others 3;
// only humans can also lose progress.
void KartProgress(KartWork* k) {
    const int n = CartCourse.pointCount;
    if (n <= 0) return;
    const KwVector from = {k->previous.position.x, k->previous.position.y, k->previous.position.z};
    const KwVector to = WorkPosition(k->task);
    const int forward = k->human ? 9 : 3;
    int p = k->coursePoint;
    const auto line = [n](int at) -> const CoursePathPoint& { return CartCourse.points[((at % n) + n) % n]; };
    bool moved = false;
    for (int step = 1; step <= forward && !moved; ++step) {
        if (!KartLineCrossed(line(p + step), from, to)) continue;
        p += step;
        if (p >= n) {
            ++k->laps;
            p -= n;
        }
        moved = true;
    }
    if (!moved && k->human) {
        for (int step = 1; step <= 2 && !moved; ++step) {
            if (!KartLineCrossed(line(p - step), from, to)) continue;
            p -= step + 1;
            if (p < 0) {
                if (CartStory) {
                    // Story mode stops at the first point, so no lap is ever taken away there.
                    p = 0;
                } else {
                    p += n;
                    --k->laps;
                }
            }
            moved = true;
        }
    }
    k->coursePoint = p;
    if (k->laps > k->bestLap) k->bestLap = k->laps;
}

void RaceRanks() {
    const int n = CartCourse.pointCount;
    std::int32_t scores[6];
    std::int32_t order[6];
    int count = 0;
    for (Task* kart : CartKarts) {
        if (!kart) break;
        const KartWork* k = KartWorkOf(kart);
        const int p = n > 0 ? ((k->coursePoint % n) + n) % n : 0;
        const KwVector at = WorkPosition(kart);
        scores[count++] = n > 0 ? RankScore(k->laps, p, CartCourse.points[p], CartCourse.points[(p + 1) % n], at.x, at.z)
                                : 0;
    }
    RankSort(scores, count, order);
    // The last entry of the sorted order gets rank 1: with six karts, index 0 becomes sixth and
    // index 5 first.
    for (int i = 0; i < count; ++i) KartWorkOf(CartKarts[order[i]])->rank = count - i;
}

void startGoalExec(Task*) {
    CartHumans[0] = CartKarts[0] && KartWorkOf(CartKarts[0])->pad >= 0 ? CartKarts[0] : nullptr;
    CartHumans[1] = CartKarts[1] && KartWorkOf(CartKarts[1])->pad >= 0 ? CartKarts[1] : nullptr;
    ++RaceFrameCounter;
    if (RaceGoal) {
        ++RaceEndingFrames;
        ClockStopped = 1;
        if (RaceEndingFrames == 300) {
            RaceHudOff = 1;
            StageEndRequest = EndCleared;
        }
    } else if (!RaceOver) {
        if (!KartPreStart) --RaceTimeLeft;
    } else {
        RaceEndingStep();
    }
    RaceClockStep();
    for (Task* kart : CartKarts) {
        if (!kart) break;
        KartProgress(KartWorkOf(kart));
    }
    // Progress goes on after the finish, but ranks and voices stay as they were.
    if (RaceOver) return;
    RaceRanks();
    RankVoices();
    RaceFinish();
}

void StartRelease() {
    // If no task can be made, the flag is cleared at once, so the race still starts.
    if (Task* task = TaskCreate(2, StartExec, "startExec")) task->destructor = StartFree;
    else KartPreStart = 0;
}

void TimeOverCreate() {
    Task* task = TaskCreate(2, CartTimeOverExec, "CartTimeOverExec");
    if (!task) return;
    auto* t = static_cast<TimeOverWork*>(MemAlloc(sizeof(TimeOverWork), "cartStartGoal", 0));
    if (!t) {
        TaskFree(task);
        return;
    }
    // The stage ends when the count passes 180, so starting at 120 shortens the wait to 61 frames
    // when time was still left.
    t->timer = RaceTimeLeft > 0 ? 120 : 0;
    if (RaceTimeLeft <= 0) VoiceRequest(2, CartVariant == 0 ? 1798 : 1805);
    task->userData.pointer = t;
    task->destructor = CartTimeOverFree;
}

namespace {
struct ClosingWork {
    Task* kart;
    float offset;
};
void CartLimousineExec(Task* task) {
    auto* c = static_cast<ClosingWork*>(task->userData.pointer);
    if (!c || !c->kart || !KartWorkOf(c->kart) || RaceTimeLeft < 1) return;
    const KartWork* k = KartWorkOf(c->kart);
    TaskWork* w = task->work;
    if (RaceGoal) {
        w->position.x = c->kart->work->position.x + 100.0f;
        return;
    }
    // The gap holds at a kart speed of 7 along x and shrinks above it: at 17 it loses 10 a frame,
    // so from 2000 it falls below 100 on frame 191. The 4000 cap keeps a slow kart within reach.
    c->offset += 7.0f - k->velocity.x;
    if (c->offset > 4000.0f) c->offset = 4000.0f;
    if (c->offset < 100.0f && !RaceGoal) {
        VoiceRequest(2, CartVariant == 0 ? 1793 : 1800);
        RaceGoal = 1;
    }
    w->position.x = c->kart->work->position.x + c->offset;
}
void CartLimousineFree(Task* task) {
    auto* c = static_cast<ClosingWork*>(task->userData.pointer);
    // Clears the kart's pointer back to this task, which would otherwise outlive it.
    if (c && c->kart)
        if (KartWork* k = KartWorkOf(c->kart)) k->closingVehicle = nullptr;
    if (c) MemFree(c, "cartStartGoal", 0);
    task->userData.pointer = nullptr;
}
} // namespace

void ClosingVehicleCreate(Task* kart) {
    KartWork* k = KartWorkOf(kart);
    if (!k || CartCourse.pointCount <= 0) return;
    Task* task = TaskCreateWithWork(2, "CartLimousineExec", CartLimousineExec, TaskWithWork);
    auto* c = static_cast<ClosingWork*>(MemAlloc(sizeof(ClosingWork), "cartStartGoal", 0));
    // Both allocations are tried before the check, so whichever one succeeded is released here.
    if (!task || !task->work || !c) {
        if (c) MemFree(c, "cartStartGoal", 0);
        if (task) TaskFree(task);
        return;
    }
    c->kart = kart;
    c->offset = 2000.0f;
    const int p = ((k->coursePoint % CartCourse.pointCount) + CartCourse.pointCount) % CartCourse.pointCount;
    // Height and z are set once from the start; later frames move only x.
    task->work->position = {CartCourse.points[p].lane[2][0] + c->offset,
                            kart->work->position.y + (CartVariant == 1 ? 100.0f : 0.0f),
                            CartCourse.points[p].lane[2][1]};
    task->userData.pointer = c;
    task->destructor = CartLimousineFree;
    k->closingVehicle = task;
}
