// The entrance's menu manager: the race kind, then the pet (the selection
// menu), then the course and the level; the confirmed race fills the entrants,
// brings them up on the elevator and, on A, changes to the race area. Every
// window is a child of the manager and marks it busy while it animates; the
// manager moves on only after a frame in which nobody did.
#include "src/Lumo/Entrance.h"

#include "src/Lumo/LumoSelect.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"
#include "src/sound/Sound.h"

#include <algorithm>

namespace {

// Drives the entrance menus as one state machine in the task's mode: 1 to 4 choose the race kind,
// 5 to 13 the pet, 15 to 21 the course and level, and 22 waits for the start. The cursor, the row
// counts, the request and the busy mark live in the shared EntranceMenu, while the player's choice
// goes into RaceChoice. The list input functions turn presses into a course and level, limited by
// the race progress bytes. Backing out of the courses leads to the pet choice, and backing out of
// the pet to the race kinds.
constexpr const char* EntMenuSource = "EntranceMenu";
// Its address, not its value, is what the sound requests get as their owner.
const int EntMenuSoundOwner = 0;

// The same bits are used on two words: the directions are tested in the menu word, A and B in the
// pads' pressed word.
enum : std::uint32_t { EntKeyUp = 0x10, EntKeyDown = 0x20, EntKeyLeft = 0x40, EntKeyRight = 0x80, EntKeyA = 0x04, EntKeyB = 0x02 };

void EntCursorSound(int frames = 50) { SeRequestTimed(0x8000, &EntMenuSoundOwner, 1, 0, frames); }
void EntConfirmSound() { SeRequest(0x100E, &EntMenuSoundOwner, 0, 0); }
void EntCancelSound() { SeRequest(0x8013, &EntMenuSoundOwner, 0, 0); }

// The timer is left alone, so a state that counts frames has to reset it itself, as state 21 does
// for 22.
void EntSetState(TaskWork* t, std::uint8_t state) {
    t->mode = state;
    t->subMode = 0;
}

// The menu press word of the permitted ports (port 2 only with two players and
// outside the course lists).
std::uint32_t EntMenuWord(bool portOneOnly) {
    std::uint32_t word = MenuPressed[0];
    if (!portOneOnly && TwoPlayerMode) word |= MenuPressed[1];
    return word;
}
std::uint32_t EntPressedWord(bool portOneOnly) {
    std::uint32_t word = PadStates[0].pressed;
    if (!portOneOnly && TwoPlayerMode) word |= PadStates[1].pressed;
    return word;
}

void EntCourseNoteEntered(int course, int level) { AL_RaceSetLevelA(course, level); }

// The race starts: the area change of the race without its carried-item
// bookkeeping and without a sound.
void EntEntranceRaceStart() {
    // The elevator's gate starts the race with the same steps in ElevEntranceGateStart; keep the
    // two alike.
    SeStopAll();
    if (MusicWork) MusicWork->queuedState = 3;
    VoiceStopAll();
    CarryPetRecord = nullptr;
    AL_SaveDataFinish();
    if (GardenCurrentArea != AreaRace) {
        GardenPreviousArea = GardenCurrentArea;
        GardenNextArea = AreaRace;
    }
    StageEndRequest = EndRestartFade;
    ParticleFreeAll();
}

// The entrants of the race: slot 0 the chosen pet, or for the party race the
// four ports in slots 2..5.
void EntEntranceFillEntrants() {
    // The party race copies all eight slots, empty ones too, so nothing of an earlier choice
    // remains. The other kinds set only slot 0, and EntranceElevatorLoadPets fills slots 1 to 7
    // later.
    if (RaceChoice.kind == RaceParty) {
        for (int i = 0; i < 8; ++i) RaceChoice.entrants[i] = LumoSelectChosen[i];
    } else {
        RaceChoice.entrants[0] = LumoSelectChosen[0];
    }
}

// Gives the first course of a kind. The challenge, dark and hero kinds use this one course with a
// level grid; the beginner and party kinds start at 0.
void EntCoursesOfKind(std::int32_t kind, int* first) {
    *first = kind == RaceJewel ? 4 : kind == RaceChallenge ? 10 : kind == RaceDark ? 11 : kind == RaceHero ? 12 : 0;
}

} // namespace

// ---- Race progress --------------------------------------------------------------------------------

std::int8_t AL_RaceKindState(int kind) {
    // A kind outside 0 to 5 reads as 0, which AL_EntranceKindCount does not count as shown.
    return kind >= 0 && kind < 6 ? static_cast<std::int8_t>(AL_RaceWorking[kind]) : 0;
}
std::int8_t AL_RaceLevelEntered(int course) {
    return course >= 0 && course < RaceCourses ? static_cast<std::int8_t>(AL_RaceWorking[RaceLevelA + static_cast<std::size_t>(course)])
                                               : -1;
}
// The value -1 works as "no level won": the lists open levels up to one above this, which then
// leaves just level 0.
std::int8_t AL_RaceLevelWon(int course) {
    return course >= 0 && course < RaceCourses ? static_cast<std::int8_t>(AL_RaceWorking[RaceLevelB + static_cast<std::size_t>(course)])
                                               : -1;
}

// Asks for level 2 or higher won on each of courses 0 to 3 before anything opens. A kind is raised
// only from 0, so one that state 20 has marked 3 keeps its mark when the entrance is visited
// again.
void AL_EntranceUnlock() {
    bool beginnerDone = true;
    for (int course = 0; course <= 3; ++course) beginnerDone = beginnerDone && AL_RaceLevelWon(course) >= 2;
    if (!beginnerDone) return;
    for (int kind : {1, 2})
        if (AL_RaceWorking[kind] == 0) AL_RaceWorking[kind] = 2;
    if (AL_SaveFlagTest(0x30) && AL_SaveFlagTest(0xC0))
        for (int kind : {3, 4})
            if (AL_RaceWorking[kind] == 0) AL_RaceWorking[kind] = 2;
}

// The result is also the index of the exit row in the race-kind menu, one past the last kind. A
// two-player entry has its single kind whatever the progress.
std::int32_t AL_EntranceKindCount(std::int32_t entryKind) {
    if (entryKind == 1) return 1;
    std::int32_t n = 0;
    for (int kind = 0; kind <= 4; ++kind) {
        const std::int8_t s = AL_RaceKindState(kind);
        if (s >= 1 && s <= 3) ++n;
    }
    return n;
}

int AL_EntranceGridLevels(std::int32_t kind) {
    if (kind == RaceChallenge) return AL_RaceLevelWon(10) >= 7 ? 12 : 8;
    return 4;
}

// The index right after the level rows of four: 8 levels give 2, 12 give 3 and 4 give 1. It has to
// change together with AL_EntranceGridLevels.
int AL_EntranceGridBackRow(std::int32_t kind) {
    if (kind == RaceChallenge) return AL_RaceLevelWon(10) >= 7 ? 3 : 2;
    return 1;
}

// With level 1 won and level 2 entered, levels 0 and 1 give 0, level 2 gives 1 and level 3 gives
// 3. Had only level 1 been entered, level 2 would give 2.
int AL_EntranceLevelMark(int level, int won, int entered) {
    if (level <= won) return 0;
    if (level == won + 1) return entered == won ? 2 : 1;
    return 3;
}

// ---- The course lists' input ----------------------------------------------------------------------

void AL_EntranceColumnListInput(EntranceMenuWork* w, std::uint32_t menu) {
    if (menu & EntKeyLeft) {
        if (w->column > 0) --w->column;
        EntCursorSound();
    }
    if (menu & EntKeyRight) {
        if (w->column < w->levelCount - 1) ++w->column;
        EntCursorSound();
    }
    if (menu & EntKeyUp) {
        // Rows wrap at both ends, unlike the columns. The lower limit of 0 covers an empty list,
        // where rowCount - 1 would be negative.
        w->row = w->row > 0 ? w->row - 1 : std::max(w->rowCount - 1, 0);
        EntCursorSound();
    }
    if (menu & EntKeyDown) {
        w->row = w->row < w->rowCount - 1 ? w->row + 1 : 0;
        EntCursorSound();
    }
    // State 15 sets backRow to rowCount, so a cursor within the list always updates the choice,
    // and in an empty list row 0 is the back row and RaceChoice stays as it was.
    if (w->row != w->backRow) {
        const int course = RaceChoice.kind == RaceJewel ? w->row + 4 : w->row;
        RaceChoice.course = course;
        // The level goes no further than one above the course's highest won level.
        w->column = std::min(w->column, AL_RaceLevelWon(course) + 1);
        // Taken after the limit above, which a change of row can tighten: with column 2 and
        // highest won level 0 on the new course, the column becomes 1 and so does the level.
        RaceChoice.level = w->column;
    }
}

void AL_EntranceGridInput(EntranceMenuWork* w, std::uint32_t menu) {
    int first = 0;
    EntCoursesOfKind(RaceChoice.kind, &first);
    // The levels open to the cursor: every won level and the next, within the
    // grid shown; full rows of four, then a partial row of the rest.
    const int count = std::max(1, std::min(AL_RaceLevelWon(first) + 2, AL_EntranceGridLevels(RaceChoice.kind)));
    // With level 4 won in a grid of 8, count is 6: one full row and a rest of 2, so lastRow is 1
    // and its last column is 1. With nothing won, count is 1 and the cursor stays on level 0.
    const int full = count / 4, rest = count % 4;
    const int lastRow = rest > 0 ? full : full - 1;
    const auto rowEnd = [&](int row) { return row < full ? 3 : rest - 1; };
    if (menu & EntKeyLeft) {
        if (w->column > 0) --w->column;
        EntCursorSound();
    }
    if (menu & EntKeyRight) {
        if (w->column < rowEnd(w->row)) ++w->column;
        EntCursorSound();
    }
    if (menu & EntKeyUp) {
        if (w->row > 0) --w->row;
        EntCursorSound();
    }
    if (menu & EntKeyDown) {
        if (w->row < lastRow) {
            // The partial row is entered only where it has a level below the cursor: with 6 open
            // levels, column 1 moves down to level 5, while column 3 stays in the first row.
            if (w->row + 1 < full || w->column <= rest - 1) ++w->row;
        } else {
            w->row = 0; // past the last row lies the back row, which wraps to the top
        }
        EntCursorSound();
    }
    // Brings the column back inside the current row before the level is computed, so that row * 4
    // + column names an open level.
    w->column = std::clamp(w->column, 0, std::max(rowEnd(w->row), 0));
    RaceChoice.course = first;
    RaceChoice.level = w->row * 4 + w->column;
}

void AL_EntrancePartyListInput(EntranceMenuWork* w, std::uint32_t menu) {
    const std::int32_t counts[2] = {w->leftCount, w->rightCount};
    const auto exists = [&](int column, int row) { return row < counts[column]; };
    if (menu & EntKeyLeft) {
        // A side is taken if it has the cursor's row, or if the other side lacks that row as well.
        // With 4 courses on the left and 2 on the right, pressing right on row 3 therefore stays
        // on the left.
        if (exists(0, w->row) || !exists(1, w->row)) w->column = 0;
        if (counts[0] == 0) w->column = 1;
        EntCursorSound(5);
    }
    if (menu & EntKeyRight) {
        if (exists(1, w->row) || !exists(0, w->row)) w->column = 1;
        if (counts[1] == 0) w->column = 0;
        EntCursorSound(5);
    }
    // Read after the sideways move, so the row limits below belong to the column the cursor is in
    // now.
    const std::int32_t count = counts[w->column & 1];
    if (menu & EntKeyUp) {
        if (count > 0 && w->row > 0) w->row = std::min(w->row - 1, count - 1);
        EntCursorSound(w->column == 0 ? 5 : 50);
    }
    if (menu & EntKeyDown) {
        if (count > 0) w->row = std::min(w->row + 1, count - 1);
        EntCursorSound(w->column == 0 ? 5 : 50);
    }
    if (count > 0) w->row = std::min(w->row, count - 1);
    // The right column's courses follow the left's four: its row 2 is course 6. Levels play no
    // part in this list.
    RaceChoice.course = w->column == 0 ? w->row : w->row + 4;
    RaceChoice.level = 0;
}

// ---- The manager ----------------------------------------------------------------------------------

void AL_EntranceMenuManagerCreate() {
    // A manager that already exists is kept. The shared pointer is set only when both the work and
    // the task exist, so a failure leaves nothing half made behind.
    if (EntranceMenu) return;
    auto* work = static_cast<EntranceMenuWork*>(MemCalloc(1, sizeof(EntranceMenuWork), EntMenuSource, 1));
    if (!work) return;
    Task* task = TaskCreateWithWork(2, "AL_EntranceMenuManagerExecutor", AL_EntranceMenuManagerExecutor, TaskWithWork);
    if (!task || !task->work) {
        if (task) TaskFree(task);
        MemFree(work, EntMenuSource, 2);
        return;
    }
    task->destructor = AL_EntranceMenuManagerDestructor;
    task->display = EmptyFunc;
    work->manager = task;
    EntranceMenu = work;
    // The unlock comes before the count, so kinds opened by the last race are already among the
    // rows shown.
    AL_EntranceUnlock();
    work->kindCount = AL_EntranceKindCount(GardenEntrySelector);
}

void AL_EntranceMenuManagerDestructor(Task* task) {
    // The child windows go first, while the shared work still exists. The work is freed only by
    // the manager that owns it.
    TaskFreeChildren(task);
    if (EntranceMenu && EntranceMenu->manager == task) {
        MemFree(EntranceMenu, EntMenuSource, 3);
        EntranceMenu = nullptr;
    }
}

void AL_EntranceMenuManagerExecutor(Task* task) {
    EntranceMenuWork* w = EntranceMenu;
    TaskWork* t = task->work;
    if (!w || !t) return;
    // Kept before any input is read, so a change of the cursor in this frame can be told from its
    // last position.
    w->previousColumn = w->column;
    w->previousRow = w->row;
    // Reading the mark also clears it, so a window that is still moving has to set it again each
    // frame. States that start an animation set busy themselves, which makes the first check fail
    // and gives the windows a frame to report.
    const auto idle = [w] {
        if (w->busy) {
            w->busy = 0;
            return false;
        }
        return true;
    };
    switch (t->mode) {
    case 0:
        // The bar and the backdrop are made once; going back leads to state 1 or 5, never to this
        // one.
        EntranceMessageBarCreate(task);
        EntranceBackdropCreate(task);
        EntSetState(t, 1);
        break;
    case 1:
        w->level = 0;
        w->column = w->row = 0;
        AL_EntPlateCreateLeft(task);
        RaceSelectMenuCreate(task);
        AL_PetListBuild(0);
        w->busy = 1;
        EntSetState(t, 2);
        break;
    case 2:
        if (idle()) EntSetState(t, 3);
        break;
    case 3: {
        const std::uint32_t menu = EntMenuWord(false), pressed = EntPressedWord(false);
        // Rows 0 to kindCount - 1 are race kinds and the next is the exit: with one kind, row 1
        // leaves.
        const std::int32_t exitRow = w->kindCount;
        if (menu & EntKeyUp) {
            w->row = w->row > 0 ? w->row - 1 : exitRow;
            EntCursorSound();
        }
        if (menu & EntKeyDown) {
            w->row = w->row < exitRow ? w->row + 1 : 0;
            EntCursorSound();
        }
        bool leave = false;
        if (pressed & EntKeyA) {
            if (w->row == exitRow) {
                leave = true;
            } else {
                w->request = 1;
                w->busy = 1;
                EntConfirmSound();
                EntSetState(t, 4);
            }
        } else if (pressed & EntKeyB) {
            if (w->row == exitRow) {
                leave = true;
            } else {
                // The first B only moves the cursor to the exit row; a second B there leaves.
                w->row = exitRow;
                EntCursorSound();
            }
        }
        if (leave) {
            // The task is not freed inside its own executor: TaskFree becomes the function of its
            // next run, so the work stays valid for the rest of this call.
            task->exec = TaskFree;
            if (GardenEntrySelector == 1) {
                StageEndRequest = EndCleared;
            } else {
                AL_ChangeStage(AreaNeut);
                EntCancelSound();
            }
        }
        break;
    }
    case 4:
        if (!idle()) break;
        // The request is withdrawn only once the windows are idle, before the next ones are
        // created, so that those do not start with an old request.
        w->request = 0;
        EntSetState(t, 5);
        break;
    case 5:
        w->level = 1;
        EntranceDestination = static_cast<std::int8_t>(std::clamp(RaceChoice.kind, 0, 5));
        AL_EntPlateCreateLeft(task);
        AL_EntPlateCreateRight(task, 20);
        LumoSelectRaceKind = RaceChoice.kind;
        LumoSelectMenuManagerCreate(RaceChoice.kind == RaceParty ? 3 : 2);
        AL_PetListBuild(RaceChoice.kind == RaceDark ? 1 : RaceChoice.kind == RaceHero ? 2 : 0);
        EntranceMessageBarSet(27);
        EntSetState(t, 12);
        break;
    case 12:
        if (LumoSelectPhase != 2) break;
        // Result 3 of the selection menu is the way back and gives request 2; other results, or a
        // menu that is gone, give 1.
        w->request = LumoSelectMenu && LumoSelectMenu->result == 3 ? 2 : 1;
        w->busy = 1;
        EntSetState(t, 13);
        break;
    case 13:
        if (!idle()) break;
        // In any other phase the state stays and looks again next frame. Phase 3 returns to the
        // race kinds, phase 4 goes on with the chosen pets.
        if (LumoSelectPhase == 3) {
            w->request = 0;
            EntSetState(t, 1);
        } else if (LumoSelectPhase == 4) {
            w->request = 0;
            EntEntranceFillEntrants();
            EntSetState(t, 15);
        }
        break;
    case 15: {
        w->level = 2;
        w->column = w->row = 0;
        AL_EntPlateCreateRight(task, 30);
        RaceChoice.level = 0;
        const std::int32_t kind = RaceChoice.kind;
        // Comes before the back row is worked out, because rowCount, leftCount and rightCount are
        // read below and the manager does not set them itself.
        CourseListCreate(task, kind);
        if (kind == RaceBeginner || kind == RaceJewel) {
            w->levelCount = kind == RaceBeginner ? 3 : 5;
            RaceChoice.course = kind == RaceBeginner ? 0 : 4;
            w->backRow = w->rowCount;
        } else if (kind == RaceParty) {
            RaceChoice.course = 0;
            w->backRow = std::max(w->leftCount, w->rightCount);
        } else {
            int first = 0;
            EntCoursesOfKind(kind, &first);
            RaceChoice.course = first;
            w->backRow = AL_EntranceGridBackRow(kind);
        }
        InfoWindowCreate(task);
        w->busy = 1;
        EntSetState(t, 16);
        break;
    }
    case 16:
        if (!idle()) break;
        // The first test relies on the beginner and jewel kinds having the lowest numbers. Each
        // state number picks one of the three input functions below.
        EntSetState(t, RaceChoice.kind <= RaceJewel ? 18 : RaceChoice.kind == RaceParty ? 17 : 19);
        break;
    case 17:
    case 18:
    case 19: {
        const bool portOne = t->mode != 17;
        const std::uint32_t menu = EntMenuWord(portOne), pressed = EntPressedWord(portOne);
        // The input runs before the A test, so a press of A confirms the cursor as it stands after
        // this frame's move.
        if (t->mode == 17) AL_EntrancePartyListInput(w, menu);
        else if (t->mode == 18) AL_EntranceColumnListInput(w, menu);
        else AL_EntranceGridInput(w, menu);
        if (pressed & EntKeyA) {
            w->busy = 1;
            w->request = 1;
            EntConfirmSound();
            // Records the level as entered even if the race is not finished, which
            // AL_EntranceLevelMark uses to tell a tried level from an untried one.
            if (t->mode != 17) EntCourseNoteEntered(RaceChoice.course, RaceChoice.level);
            EntSetState(t, 20);
        } else if (pressed & EntKeyB) {
            w->request = 2;
            w->busy = 1;
            EntCancelSound();
            EntSetState(t, 20);
        }
        break;
    }
    case 20:
        w->busy = 1;
        // Both A and B pass through here. The mark 3 still counts as shown in AL_EntranceKindCount
        // and is left alone by the unlock.
        if (RaceChoice.kind >= 0 && RaceChoice.kind < 6) AL_RaceWorking[RaceChoice.kind] = 3;
        EntSetState(t, 21);
        break;
    case 21:
        if (!idle()) break;
        if (w->request == 1) {
            AL_ButtonPromptFlag = 1;
            // The pets are made before the lift moves, as they are placed for its lowered
            // position. If nobody presses A afterwards, the elevator and gate reach the race by
            // themselves after roughly 1250 frames.
            EntranceElevatorLoadPets();
            EntranceElevatorStart();
            w->request = 4;
            EntranceMessageBarSetPair(53);
            t->timer = 0;
            EntSetState(t, 22);
        } else {
            w->request = 0;
            // Going back from the courses restarts the pet choice and keeps the race kind.
            EntSetState(t, 5);
        }
        break;
    case 22:
        // The first frames ignore every press, so that the confirming A does not start the race too.
        if (t->timer <= EntranceStartLock) {
            // The count starts at 0 and 30 is included, so 31 frames pass before the 32nd looks at
            // A.
            ++t->timer;
            break;
        }
        if (EntPressedWord(false) & EntKeyA) {
            EntEntranceRaceStart();
            // State 23 has no case of its own, so the manager does nothing more and the start is
            // not repeated while the stage ends.
            EntSetState(t, 23);
        }
        break;
    default: break;
    }
}
