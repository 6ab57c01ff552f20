// The karate flow: one task that runs a visit to the hall. It takes the player
// through the selections (tournament or versus, the pet, the course), sets up
// each bout (two fighters, the clock), watches the bout to its knock-out,
// ring-out or time-up, writes the result into the pets' karate records, plays
// the result's music and goes on to the next bout, back to the menus, to the
// champion's emblem or out of the hall. The other karate tasks read its record
// and raise its busy byte while they move.
#include "src/Lumo/Karate.h"
#include "src/Lumo/KarateScreens.h"
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoSelect.h"

#include "src/FrontEnd.h"
#include "src/StageModule/StageModule.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"
#include "platform/steam/Achievements.h"

#include <algorithm>
#include <cstring>

// Null while no flow task exists, so other tasks have to test it before use. It is owned by the
// flow task and deleted in KarateMainDestructor.
KarateMainWork* KarateMain = nullptr;
Task* KarateMainTask = nullptr;

// The pet selection menu in the karate screen's skin (frames 7, 8 and 6).
// While it runs the status is 0 and the cursor comes from the menu; once it
// has gone the status is its result, and a choice is copied into RaceChoice.
std::int32_t KaratePetSelect(std::int32_t kind, bool open, std::int32_t* row, std::int32_t* column) {
    // Opening replaces the frame numbers but keeps the texture list already in the skin.
    if (open) {
        LumoSelectSkinCurrent = {LumoSelectSkinCurrent.texList, 7, 8, 6};
        LumoSelectMenuManagerCreate(kind);
        if (row) *row = 0;
        if (column) *column = 0;
        return 0;
    }
    if (row) *row = LumoSelectMenu ? LumoSelectMenu->row : 0;
    if (column) *column = LumoSelectMenu ? LumoSelectMenu->column : 0;
    // Until the menu is gone and its phase is 3 (backed out) or 4 (chosen), the caller sees 0 and
    // keeps polling.
    if (LumoSelectMenu || (LumoSelectPhase != 3 && LumoSelectPhase != 4)) return 0;
    if (LumoSelectPhase == 4) {
        RaceChoice.entrants[0] = LumoSelectChosen[0];
        // Only kind 1 picks two pets. Clearing the second entrant keeps one from an earlier choice
        // from being taken over.
        RaceChoice.entrants[1] = kind == 1 ? LumoSelectChosen[1] : nullptr;
    }
    return LumoSelectPhase;
}

namespace {

constexpr std::uint32_t PadConfirm = 0x4, PadBack = 0x2, PadUp = 0x10, PadDown = 0x20;

float FlowRand() { return static_cast<float>(GameRand()) * (1.0f / 32768.0f); }

// The garden reads its menus from the menu press word, buttons included.
std::uint32_t FlowPressed() { return MenuPressed[0]; }
std::uint32_t FlowMenuPress() { return MenuPressed[0]; }

void FlowSe(int id) { SeRequest(id, nullptr, 0, 0); }

void FlowMusic(const char* name) {
    StageMusicVolumeStart();
    if (MusicWork) MusicWork->queuedState = 2;
    BgmSetName(name);
    BgmPlay();
}

// Clears the step and the timer together, so a state's handler starts at step 0 with nothing left
// from the state before.
void FlowSetState(TaskWork* w, int state) {
    w->mode = static_cast<std::uint8_t>(state);
    w->subMode = 0;
    w->timer = 0;
}

// The ring's box: one shape centred above the ring.
const CollisionShape KarateRingShape = {0, ColliFormBox, 0, 0, 0, {0.0f, 0.0f, 17.72f}, 15.0f, 7.0f, 15.0f, 0, 0, 0, 0};

// The caption panel of a selection screen: its second caption and where its first one starts.
void FlowPanel(Task* task, int caption, float offset) {
    Task* panel = KarateElementCreate(task, KarateMenuPanelExec, KarateMenuPanelDisp);
    if (!panel) return;
    auto* v = KarateViewOf<KarateSlideView>(panel);
    v->head.id = static_cast<std::uint8_t>(caption);
    v->offset = offset;
}

// Runs on the first entry and again when FlowNextBout goes back to the menus. The shade is
// remembered so that FlowCloseMenus can tell it to fade.
void FlowStart(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    k->shade = KarateElementCreate(task, KarateMenuShadeExec, KarateMenuShadeDisp);
    KarateElementCreate(task, KarateMenuBandExec, KarateMenuBandDisp);
    KarateElementCreate(task, KarateMenuFadeExec, nullptr);
    if (w->flags & KarateFromFrontEnd) {
        k->versus = 1;
        FlowSetState(w, KarateStateVersusSelect);
    } else {
        // The flag has done its work by leading back here. Left set, it would send the player to
        // the menus after a won bout instead of on to the next opponent.
        w->flags &= ~KarateBackToMenus;
        FlowSetState(w, KarateStateTopMenu);
    }
    FlowMusic("c_btl_sl.adx");
}

// Waits while busy is raised, both before building the menu and before reading the buttons. The
// cursor value -1 stands for the way out.
void FlowTopMenu(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    if (w->subMode == 0) {
        if (k->busy) return;
        KarateTickerCreate(task);
        FlowPanel(task, 0, 81.0f);
        KarateMenuListCreate(task, 0);
        k->cursor = 0;
        w->subMode = 1;
        return;
    }
    if (k->busy) return;
    KarateTickerQueueMessage(0);
    const std::uint32_t menu = FlowMenuPress(), pressed = FlowPressed();
    if (menu & PadUp) {
        if (k->cursor != 0) k->cursor = 0;
        KarateTickerSetMessage(1);
        FlowSe(0x8000);
    } else if (menu & PadDown) {
        k->cursor = -1;
        KarateTickerSetMessage(4);
        FlowSe(0x8000);
    }
    if (pressed & PadConfirm) {
        if (k->cursor < 0) {
            FlowSetState(w, KarateStateLeave);
            return;
        }
        k->versus = k->cursor != 0;
        k->signal = 1;
        KarateTickerSetMessage(-1);
        FlowSe(0x100E);
        FlowSetState(w, k->versus ? KarateStateVersusSelect : KarateStatePetSelect);
    } else if (pressed & PadBack) {
        // The first press of back moves the cursor to the way out, and a second one leaves.
        if (k->cursor < 0) {
            FlowSetState(w, KarateStateLeave);
        } else {
            k->cursor = -1;
            KarateTickerSetMessage(4);
        }
    }
}

// Serves both the single and the versus selection. Step 0 shows the panel, step 1 opens the menu,
// step 2 lets 20 frames pass, and after that the menu is polled each frame until it reports 3 or
// 4.
void FlowPetSelect(Task* task, KarateMainWork* k, bool versus) {
    TaskWork* w = task->work;
    std::int32_t row = 0, column = 0;
    switch (w->subMode) {
    case 0:
        if (k->busy) return;
        FlowPanel(task, 1, 81.0f);
        k->pet[0] = k->pet[1] = nullptr;
        k->cursor = 0;
        w->flags &= ~KarateCursorOnBack;
        w->subMode = 1;
        return;
    case 1:
        if (k->busy) return;
        KaratePetSelect(versus ? 1 : 0, true, &row, &column);
        if (versus && (w->flags & KarateFromFrontEnd)) KarateExitPlateCreate(task);
        w->timer = 20;
        w->subMode = 2;
        return;
    case 2:
        if (w->timer && --w->timer) return;
        w->subMode = 3;
        [[fallthrough]];
    default: break;
    }
    KarateTickerQueueMessage(versus ? 12 : 21);
    const std::int32_t status = KaratePetSelect(versus ? 1 : 0, false, &row, &column);
    if (status == 3 || status == 4) KarateTickerSetMessage(-1);
    if (row >= 2 && column <= 3)
        w->flags |= KarateCursorOnBack;
    else
        w->flags &= ~KarateCursorOnBack;
    if (status == 4) {
        k->pet[0] = RaceChoice.entrants[0];
        k->signal = 1;
        FlowSe(0x100E);
        if (versus) {
            k->pet[1] = RaceChoice.entrants[1];
            FlowSetState(w, KarateStateConfirm);
        } else {
            // The rank is noted once, at the choice. KarateRecordResult compares the course with
            // this value, so a promotion during the tournament does not change which wins count.
            k->petRank = k->pet[0] ? k->pet[0][KarateRecordOff::Rank] : 0;
            // Progress is stored as course * 5 + round, so 15 means the fifth win on course 2, and
            // that opens course 3.
            if (k->pet[0] && k->pet[0][KarateRecordOff::BestProgress] >= 15)
                w->flags |= KarateCourse3Open;
            else
                w->flags &= ~KarateCourse3Open;
            FlowSetState(w, KarateStateCourseMenu);
        }
    } else if (status == 3) {
        k->signal = 2;
        FlowSe(0x8013);
        // A versus visit begun from the front end skipped the top menu, so backing out leaves the
        // hall.
        FlowSetState(w, versus && (w->flags & KarateFromFrontEnd) ? KarateStateLeave : KarateStateTopMenu);
    }
}

// The cursor runs from 0 to 2, or to 3 when the last course is open; a negative value is the way
// back.
void FlowCourseMenu(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    if (w->subMode == 0) {
        if (k->busy) return;
        FlowPanel(task, 2, 90.0f);
        KarateMenuListCreate(task, 1);
        k->cursor = 0;
        w->subMode = 1;
        return;
    }
    if (k->busy) return;
    KarateTickerQueueMessage(16);
    const bool open3 = (w->flags & KarateCourse3Open) != 0;
    const std::uint32_t menu = FlowMenuPress(), pressed = FlowPressed();
    if (menu & PadUp) {
        // From the way back, up lands on the last course that is open.
        if (k->cursor < 0)
            k->cursor = open3 ? 3 : 2;
        else if (k->cursor > 0)
            --k->cursor;
        FlowSe(0x8000);
    } else if (menu & PadDown) {
        if (k->cursor >= 0 && (k->cursor < 2 || (k->cursor == 2 && open3))) ++k->cursor;
        FlowSe(0x8000);
    }
    if (pressed & PadConfirm) {
        FlowSe(0x100E);
        if (k->cursor < 0) {
            k->signal = 2;
            FlowSetState(w, KarateStateTopMenu);
            return;
        }
        k->course = k->cursor;
        k->signal = 1;
        // Stays on through the confirm state; FlowCloseMenus switches it off.
        AL_ButtonPromptFlag = 1;
        FlowSetState(w, KarateStateConfirm);
    } else if (pressed & PadBack) {
        k->signal = 2;
        KarateTickerSetMessage(-1);
        FlowSe(0x8013);
        FlowSetState(w, KarateStatePetSelect);
    }
}

void FlowConfirm(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    if (w->subMode == 0) {
        KarateTickerSetMessage(27);
        w->subMode = 1;
        return;
    }
    if (k->busy) return;
    // The bout starts on the button (a versus bout at once), or by itself once
    // the ticker's last message has gone by.
    const bool go = k->versus || (FlowPressed() & PadConfirm);
    if (go) FlowSe(0x100E);
    if (go || KarateTickerPassedLast()) {
        k->signal = 3;
        KarateTickerSetMessage(-1);
        FlowSetState(w, KarateStateCloseMenus);
    }
}

// Waits for the menu elements, sends the shade away, lets two frames pass, and then starts the
// first round.
void FlowCloseMenus(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    switch (w->subMode) {
    case 0:
    case 1:
        if (k->busy) return;
        // The shade fades out; it may have gone already, so only a child still
        // running the shade's exec is told.
        for (Task* c = task->child; k->shade && c; c = c->next) {
            if (c == k->shade && c->exec == KarateMenuShadeExec) c->work->mode = 4;
            // The children form a ring, so the walk has to stop when it is about to come back to
            // the first one.
            if (c->next == task->child) break;
        }
        k->shade = nullptr;
        w->timer = 2;
        w->subMode = 2;
        return;
    case 2:
        if (--w->timer) return;
        w->subMode = 3;
        return;
    default:
        if (k->busy) return;
        // The round is reset only here. FlowNextBout goes straight to the setup after a won bout
        // and so keeps the count.
        k->round = 0;
        if (MusicWork) MusicWork->queuedState = 3;
        AL_ButtonPromptFlag = 0;
        FlowSetState(w, KarateStateBoutSetup);
    }
}

// Stores addresses inside the fighters' records, so the gauges and KarateLeadingFighter see live
// values. FlowNextBout must clear them when it frees the fighters.
void FlowTakeGauges(KarateMainWork* k) {
    for (int s = 0; s < 2; ++s) {
        KarateLumoWork* f = KarateLumoWorkOf(k->fighter[s]);
        k->hitPoints[s] = f ? &f->hitPoints : nullptr;
        k->stamina[s] = f ? &f->stamina : nullptr;
    }
}

// One timer of 470 frames paces the setup. The gauges and the clock appear when it reaches 300,
// 170 frames in, and the round call follows once it has run out and nothing is busy.
void FlowBoutSetup(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    switch (w->subMode) {
    case 0: {
        w->timer = 470;
        // The fighters stand 5 units to either side of the middle at height 8, and the headings
        // 0x4000 and -0x4000 turn them to face each other.
        const float left[3] = {-5.0f, 8.0f, 19.0f}, right[3] = {5.0f, 8.0f, 19.0f};
        k->fighter[0] = KarateLumoCreate(k->pet[0], left, 0x4000, 0, 1);
        if (k->versus) {
            k->fighter[1] = KarateLumoCreate(k->pet[1], right, -0x4000, 1, 1);
        } else {
            const int row = KarateOpponentChoice(k->course, k->round, FlowRand());
            k->fighter[1] = KarateLumoCreate(&KarateOpponentTable[row], right, -0x4000, 1, 0);
        }
        // Has to follow both creations and come before the gauges are made, because those are
        // handed the pointers set here.
        FlowTakeGauges(k);
        // -1 means undecided, as 0, 1 and 2 stand for left, right and draw.
        k->winner = -1;
        w->subMode = 1;
        return;
    }
    case 1:
        if (w->timer) --w->timer;
        if (w->timer > 300) return;
        KarateElementCreate(task, KarateHudFrameExec, KarateHudFrameDisp);
        for (int s = 0; s < 2; ++s) {
            const KarateLumoWork* f = KarateLumoWorkOf(k->fighter[s]);
            KarateNamePlateCreate(task, s, f ? f->pet : nullptr);
        }
        if (!k->versus) KarateProgressCreate(task);
        for (int s = 0; s < 2; ++s) KarateUpperGaugeCreate(task, s, k->hitPoints[s]);
        for (int s = 0; s < 2; ++s) KarateLowerGaugeCreate(task, s, k->stamina[s]);
        // The clock is made early but does not count until signal 4.
        k->clock = KarateClockCreate(task);
        KarateElementCreate(task, KarateTimerExec, KarateTimerDisp);
        FlowMusic("c_btl_gm.adx");
        w->subMode = 2;
        return;
    case 2:
        if (w->timer) --w->timer;
        if (w->timer) return;
        w->subMode = 3;
        return;
    default:
        if (!k->busy) FlowSetState(w, KarateStateRoundCall);
    }
}

void FlowRoundCall(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    if (w->subMode == 0) {
        KarateRoundSignCreate(task, k->round);
        w->subMode = 1;
        return;
    }
    if (k->busy) return;
    // Signal 4 releases both fighters from FsWait and starts the clock together.
    k->signal = 4;
    FlowSetState(w, KarateStateBout);
}

// The phase is stored first because KarateJudgeWinner reads it: 3 looks at the loser's flag, 4
// compares hit points.
void FlowDecide(Task* task, KarateMainWork* k, std::uint8_t phase) {
    k->boutPhase = phase;
    k->winner = static_cast<std::int8_t>(KarateJudgeWinner());
    // Counted before the result is recorded, so the first win on course 0 is stored as progress 1.
    // Round stops at 5, which FlowResult takes as the course being won.
    if (!k->versus && k->winner == 0 && k->round < 5) ++k->round;
    // The knock-out or ring-out sign, or the time-up sign, grows in.
    if (Task* sign = KarateElementCreate(task, KarateResultSignExec, KarateResultSignDisp)) {
        auto* v = KarateViewOf<KarateScaleFadeView>(sign);
        v->head.id = phase == 3 ? 29 : 31;
        v->scaleX = 1.2f;
        v->fade = 0.0f;
    }
    StreamStop(1);
}

// The exact busy values 2 (a fighter has lost) and 3 (time is up) end the bout; other values are
// ignored while it runs.
void FlowBout(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    switch (w->subMode) {
    case 0:
        KarateStartSignCreate(task);
        // Phase 2 opens the bout for verdicts: knock-outs, ring-outs and the clock's time-up are
        // reported only while it lasts.
        k->boutPhase = 2;
        w->subMode = 1;
        return;
    case 1:
        if (k->busy == 2) {
            FlowDecide(task, k, 3);
            w->timer = 8;
            w->subMode = 2;
        } else if (k->busy == 3) {
            FlowDecide(task, k, 4);
            w->timer = 8;
            SeRequest(4, nullptr, 0, 127);
            w->subMode = 2;
        }
        return;
    default:
        if (w->timer) {
            // Comes eight frames after the decision. A time-up has already played this sound once,
            // so it is heard twice there.
            if (--w->timer == 0) SeRequest(4, nullptr, 0, 127);
            return;
        }
        if (k->busy) return;
        k->signal = 5;
        FlowSetState(w, KarateStateResult);
    }
}

void FlowRecordResultNow(KarateMainWork* k) {
    // Called from the first step of FlowResult, so a bout is counted once. Round already includes
    // a win just gained, and petRank is the rank noted at the selection.
    KarateRecordResult(k->pet[0], k->pet[1], k->versus != 0, k->course, k->round, k->winner, k->petRank);
    // A visiting garden's pet keeps its counts: its copy is written back to its
    // own file when the hall is left.
    AL_OtherGardenTouched(k->pet[0]);
    AL_OtherGardenTouched(k->pet[1]);
}

// Records and poses on the first step, pauses for ten frames, then waits for the music before
// choosing where to go.
void FlowResult(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    switch (w->subMode) {
    case 0: {
        FlowRecordResultNow(k);
        const float left[3] = {-7.0f, 8.0f, 19.0f}, right[3] = {7.0f, 8.0f, 19.0f};
        KarateLumoResultPose(k->fighter[0], left);
        KarateLumoResultPose(k->fighter[1], right);
        KarateCameraResultView(k->camera);
        if (k->winner == 2) {
            const float middle[3] = {320.0f, 200.0f, 0.0f};
            KarateOutcomeLabelCreate(task, 2, middle, 1.0f);
        } else {
            // The left pet's label, then the opposite one for the right.
            const float y = k->versus ? 180.0f : 150.0f;
            const float at[2][3] = {{160.0f, y, 0.0f}, {480.0f, y, 0.0f}};
            KarateOutcomeLabelCreate(task, k->winner == 0 ? 0 : 1, at[0], 1.0f);
            // The tournament opponent's label is drawn slightly smaller than the player's.
            KarateOutcomeLabelCreate(task, k->winner == 0 ? 1 : 0, at[1], k->versus ? 1.0f : 0.9f);
        }
        if (k->winner == 2 || k->versus)
            FlowMusic("c_btl_dr.adx");
        else
            FlowMusic(k->winner == 0 ? "c_btl_wn.adx" : "c_btl_ls.adx");
        w->timer = 10;
        w->subMode = 1;
        return;
    }
    case 1:
        if (--w->timer) return;
        w->timer = 600;
        w->subMode = 2;
        return;
    default: {
        if (w->timer) --w->timer;
        const int status = BgmStatus();
        // Status 5 or 0 counts as the music having finished. The 600-frame timer bounds the wait
        // if neither comes.
        if (status != 5 && status != 0 && w->timer) return;
        // FlowDecide has already raised round, so 5 here means that the fifth bout of the course
        // was won.
        if (!k->versus && k->winner == 0 && k->round >= 5) {
            // The winning fighter's FighterCelebrate waits for this signal before it counts down
            // to its final action.
            k->signal = 8;
            if (k->course == 3) {
                AchievementRequest(14, 1);
                KarateTopCourseMark() = 1;
            }
            FlowSetState(w, KarateStateChampion);
            return;
        }
        // A tournament win leaves the flags alone, which leads to the next opponent. A loss or a
        // draw, like a versus bout begun in the garden, asks for the menus.
        if (!k->versus && k->winner == 0) {
            FlowSe(0x1032);
        } else if (!k->versus || !(w->flags & KarateFromFrontEnd)) {
            w->flags |= KarateBackToMenus;
            FlowSe(0x1032);
        } else {
            FlowSe(0x1032);
        }
        FlowSetState(w, KarateStateNextBout);
    }
    }
}

// The screen is faded to white before anything is taken down, and the fighters go only ten frames
// after signal 7.
void FlowNextBout(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    switch (w->subMode) {
    case 0:
        w->subMode = 1;
        return;
    case 1:
        if (!FadeToColorStep(255, 255, 255, 255)) return;
        k->signal = 7;
        w->timer = 10;
        w->subMode = 2;
        return;
    default:
        if (--w->timer) return;
        FadeColor &= 0x00FFFFFFu;
        // The tasks free themselves when next run, but the slots are emptied at once so that
        // nobody reaches a dying fighter through KarateMain.
        for (Task*& f : k->fighter) {
            if (f) f->exec = TaskFree;
            f = nullptr;
        }
        // Only the second pet is dropped. The player's own is still needed when the next bout is
        // set up without a new selection.
        k->pet[1] = nullptr;
        for (int s = 0; s < 2; ++s) k->hitPoints[s] = k->stamina[s] = nullptr;
        // A clock that has stopped does not start again, so FlowBoutSetup makes a new one for the
        // next bout.
        if (k->clock) k->clock->exec = TaskFree;
        k->clock = nullptr;
        k->boutPhase = 0;
        BgmStop();
        FlowSetState(w, (w->flags & (KarateFromFrontEnd | KarateBackToMenus)) ? KarateStateStart : KarateStateBoutSetup);
    }
}

// Waits 204 frames, shows the champion's sign, waits for the music to end or 600 frames, and then
// hands out the emblem.
void FlowChampion(Task* task, KarateMainWork* k) {
    TaskWork* w = task->work;
    switch (w->subMode) {
    case 0:
        w->timer = 204;
        FlowMusic("c_btl_ch.adx");
        k->signal = 8;
        w->subMode = 1;
        return;
    case 1:
        if (w->timer && --w->timer) return;
        KarateChampionSignCreate(task);
        w->timer = 600;
        w->subMode = 2;
        return;
    case 2: {
        if (w->timer) --w->timer;
        const int status = BgmStatus();
        if (status != 5 && status != 0 && w->timer) return;
        std::uint8_t& emblem = KarateEmblemByte(k->course);
        // A course whose emblem is already held gives nothing new, so the flow leaves at once.
        // Otherwise the byte is set before EmblemCount is called.
        if (emblem) {
            FlowSetState(w, KarateStateLeave);
            return;
        }
        emblem = 1;
        EmblemCount();
        PauseForbidden = 1;
        CreateGetEmblem();
        k->signal = 9;
        w->subMode = 3;
        return;
    }
    default:
        // Renewed on each frame while the award is showing and lifted once EmblemAwardBusy has
        // cleared.
        PauseForbidden = 1;
        if (EmblemAwardBusy) return;
        PauseForbidden = 0;
        FlowSetState(w, KarateStateLeave);
    }
}

// Ends in a state with no handler in KarateMainExec, so the stage change is requested just once.
void FlowLeave(Task* task) {
    PauseForbidden = 0;
    if (task->work->flags & KarateFromFrontEnd)
        AL_ExitGarden();
    else
        AL_ChangeStage(AreaNeut);
    FlowSetState(task->work, KarateStateLeft);
}

} // namespace

Task* KarateMainCreate() {
    Task* task = TaskCreateWithWork(2, "KarateMainExec", KarateMainExec, TaskWithWork);
    if (!task) return nullptr;
    auto* k = new (std::nothrow) KarateMainWork{};
    // The destructor is not attached yet, so the record is deleted by hand; delete accepts null.
    if (!task->work || !k) {
        delete k;
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = k;
    task->destructor = KarateMainDestructor;
    // Both globals are set before the drummers, judge and camera are created, so those can already
    // find the flow.
    KarateMain = k;
    KarateMainTask = task;
    k->winner = -1;
    task->work->mode = 0;
    KarateDrummerMgrCreate();
    KarateJudgeCreate(task);
    if (ColliInit(task, &KarateRingShape, 1, 4)) ColliSetRadius(task, 800.0f);
    k->camera = KarateCameraCreate();
    // Standing in AreaKarate marks a visit from the front end, which goes straight to the versus
    // selection and leaves through AL_ExitGarden.
    if (GardenCurrentArea == AreaKarate)
        task->work->flags |= KarateFromFrontEnd;
    else
        task->work->flags &= ~KarateFromFrontEnd;
    return task;
}

// The children go first, while the record they read still exists. The camera and the fighters are
// not among those freed there, so each is told to free itself. The globals are cleared only if
// they still point to this flow.
void KarateMainDestructor(Task* task) {
    TaskFreeChildren(task);
    auto* k = static_cast<KarateMainWork*>(task->userData.pointer);
    if (k && k->camera) k->camera->exec = TaskFree;
    for (int s = 0; k && s < 2; ++s)
        if (k->fighter[s]) k->fighter[s]->exec = TaskFree;
    if (KarateMain == k) KarateMain = nullptr;
    if (KarateMainTask == task) KarateMainTask = nullptr;
    delete k;
    task->userData.pointer = nullptr;
}

// Gives 0 when no flow is running, so FighterBoutState can be asked at any time.
int KarateMainState() { return KarateMainTask && KarateMainTask->work ? KarateMainTask->work->mode : 0; }

// The signal is cleared before the state runs and busy after it. A signal thus lasts until the
// flow's next run, and busy gathers what other tasks raise between two runs. A task that wants the
// flow to wait must raise busy again on each frame.
void KarateMainExec(Task* task) {
    auto* k = static_cast<KarateMainWork*>(task->userData.pointer);
    if (!k) return;
    k->signal = 0;
    switch (task->work->mode) {
    case 0: FlowSetState(task->work, KarateStateStart); break;
    case KarateStateStart: FlowStart(task, k); break;
    case KarateStateTopMenu: FlowTopMenu(task, k); break;
    case KarateStatePetSelect: FlowPetSelect(task, k, false); break;
    case KarateStateCourseMenu: FlowCourseMenu(task, k); break;
    case KarateStateVersusSelect: FlowPetSelect(task, k, true); break;
    case KarateStateConfirm: FlowConfirm(task, k); break;
    case KarateStateCloseMenus: FlowCloseMenus(task, k); break;
    case KarateStateBoutSetup: FlowBoutSetup(task, k); break;
    case KarateStateRoundCall: FlowRoundCall(task, k); break;
    case KarateStateBout: FlowBout(task, k); break;
    case KarateStateResult: FlowResult(task, k); break;
    case KarateStateNextBout: FlowNextBout(task, k); break;
    case KarateStateChampion: FlowChampion(task, k); break;
    case KarateStateLeave: FlowLeave(task); break;
    default: break;
    }
    ColliRegister(task);
    k->busy = 0;
}

// ---- Decisions and records -------------------------------------------------------------------------

int KarateLeadingOf(const float* leftHp, float leftMax, const float* rightHp, float rightMax) {
    // Compares whole percentages of each fighter's own maximum, not raw points: 900 of 1000 (90)
    // leads 1500 of 2000 (75). Fractions are cut off, so 50.1% and 50.9% are level and give 2.
    // Missing data gives -1.
    if (!leftHp || !rightHp || leftMax <= 0.0f || rightMax <= 0.0f) return -1;
    const int l = static_cast<int>(*leftHp * 100.0f / leftMax);
    const int r = static_cast<int>(*rightHp * 100.0f / rightMax);
    if (l == r) return 2;
    return l > r ? 0 : 1;
}

int KarateLeadingFighter() {
    if (!KarateMain) return -1;
    const KarateLumoWork* l = KarateLumoWorkOf(KarateMain->fighter[0]);
    const KarateLumoWork* r = KarateLumoWorkOf(KarateMain->fighter[1]);
    return KarateLeadingOf(KarateMain->hitPoints[0], l ? l->maxHitPoints : 0.0f, KarateMain->hitPoints[1],
                           r ? r->maxHitPoints : 0.0f);
}

// In phase 3 the left fighter's FtLost decides, and without it the left one wins. Otherwise the
// hit points decide, and both a tie and missing data (-1) become a draw.
int KarateJudgeWinner() {
    if (!KarateMain) return 2;
    if (KarateMain->boutPhase == 3) {
        Task* left = KarateMain->fighter[0];
        return left && left->work && (left->work->flags & FtLost) ? 1 : 0;
    }
    const int leading = KarateLeadingFighter();
    return leading == 0 || leading == 1 ? leading : 2;
}

namespace {

// Stops at 9999 instead of going on.
void FlowCount(std::uint8_t* record, std::size_t at) {
    const std::uint16_t v = PetGet16(record, at);
    if (v < 9999) PetPut16(record, at, static_cast<std::uint16_t>(v + 1));
}

} // namespace

// A tournament bout is written to the left record alone. Versus bouts add to the counts of both
// pets but leave rank and progress as they are. A null record is skipped.
void KarateRecordResult(std::uint8_t* left, std::uint8_t* right, bool versus, int course, int round, int winner,
                        int petRank) {
    using namespace KarateRecordOff;
    if (!versus) {
        if (!left) return;
        FlowCount(left, Fought);
        if (winner == 2) {
            FlowCount(left, Drawn);
        } else if (winner == 0) {
            FlowCount(left, Won);
            // Only wins on the course that matches the pet's rank lead to promotion. A pet of rank
            // 1 with four such wins goes to rank 2 at the fifth, and its count returns to 0. From
            // rank 3 it becomes 4 and the count stays at 5.
            if (petRank == course) {
                std::uint8_t& wins = left[WinsAtRank];
                if (wins < 5) ++wins;
                if (wins >= 5) {
                    if (left[Rank] >= 3) {
                        left[Rank] = 4;
                        wins = 5;
                    } else {
                        ++left[Rank];
                        wins = 0;
                    }
                }
            }
            // Round already includes this win, so the second win on course 1 gives 1 * 5 + 2 = 7.
            // A lower value does not overwrite the best.
            const int progress = course * 5 + round;
            if (progress > left[BestProgress]) left[BestProgress] = static_cast<std::uint8_t>(progress);
        } else {
            FlowCount(left, Lost);
        }
        return;
    }
    std::uint8_t* sides[2] = {left, right};
    for (int s = 0; s < 2; ++s) {
        if (!sides[s]) continue;
        FlowCount(sides[s], Fought);
        if (winner == 2)
            FlowCount(sides[s], Drawn);
        else
            FlowCount(sides[s], winner == s ? Won : Lost);
    }
}

// ---- The clock (its frame counter rides in its timer word) ------------------------------------------

Task* KarateClockCreate(Task* parent) {
    Task* task = TaskCreateChild(TaskWithWork, KarateClockExec, parent);
    if (!task) return nullptr;
    // Set here as well as counted down in KarateClockExec, so a new bout begins with the full 90
    // seconds.
    if (KarateMain) KarateMain->secondsLeft = 90;
    if (task->work) task->work->timer = 0;
    return task;
}

// Idles until signal 4, then takes one second off for every 60 frames, so a full bout lasts 5400
// counted frames. It stops for good on a knock-out or ring-out, or at zero.
void KarateClockExec(Task* task) {
    TaskWork* w = task->work;
    KarateMainWork* k = KarateMain;
    if (!w || !k) return;
    switch (w->mode) {
    case 0: w->mode = 1; break;
    case 1:
        if (k->signal == 4) w->mode = 2;
        break;
    case 2:
        if (k->boutPhase == 3) {
            w->mode = 3;
            break;
        }
        if (++w->timer >= 60) {
            w->timer = 0;
            if (k->secondsLeft) --k->secondsLeft;
            if (k->secondsLeft == 0) {
                // Reported only while the bout is undecided. FlowBout turns this value into phase
                // 4, the decision by hit points.
                if (k->boutPhase == 2) k->busy = 3;
                w->mode = 3;
            }
        }
        break;
    default: break;
    }
}
