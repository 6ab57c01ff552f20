// Search boxes of the treasure hunts and the pause hint. A player who reads a
// box gets the next hint about the current target; the box then floats up
// and is gone for good. A small manager task keeps every other box dimmed and
// unreadable for about five seconds after a reading, and once the third hint
// has been read all of them stay so. The hints read so far stay for the pause
// screen, whose hint task pages through them while the game is paused.
#include "src/OBJECT/StageHuntObjects.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/StageObjectsInternal.h"
#include "src/Text/MsgWindow.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

const char SearchBoxSourceFile[] = "o_searchbox";
const char SearchBoxNoText[] = "NoText";
constexpr int SearchBoxSunglasses = 6;  // the sub-mode of the sunglasses box
constexpr float SearchBoxReach = 50.0f;
constexpr float SearchBoxPushRadius = 12.0f;
// The timer starts at 1 and the manager ends when it passes this value, so it lasts 301 runs.
constexpr int SearchBoxManagerLife = 301;
constexpr int SearchBoxVanishFrames = 60;
constexpr int SearchBoxTurnStep = 0x200;
constexpr std::uint32_t PauseHintNext = 0x10000u;
constexpr std::uint32_t PauseHintBack = 0x20000u;

CollisionShape SearchBoxShape = {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 8.0f, 0, 0, 0, 0, 0, 0};

// The stand-in models: the body, the lid and the spinning part on top.
GcColourModel SearchBoxModels[3];
bool SearchBoxModelsBuilt = false;
// The models are built on the first request and shared by all boxes; brightness and fading come
// from the tint given at drawing time.
KwGcModel* SearchBoxModel(int i) {
    if (!SearchBoxModelsBuilt) {
        SearchBoxModelsBuilt = true;
        SearchBoxModels[0].Box(-5, 0, -5, 5, 8, 5, 0x805030FFu);
        SearchBoxModels[1].Box(-5.5f, 8, -5.5f, 5.5f, 10, 5.5f, 0xC09040FFu);
        SearchBoxModels[2].Box(-1.5f, 11, -1.5f, 1.5f, 14, 1.5f, 0xF0F040FFu);
    }
    return &SearchBoxModels[i].model;
}

bool SearchBoxIsSunglasses(const TaskWork* w) { return w->subMode == SearchBoxSunglasses; }

Angle SearchBoxTurnToward(Angle from, Angle to) {
    // The signed 16-bit difference picks the shorter way round. From 0xFF00 to 0x0300 it is
    // +0x400, cut to a step of +0x200. When the target is reached the angle comes back unchanged,
    // which mode 0 of SearchBoxExec uses to tell that the turn is done.
    const auto d = static_cast<std::int16_t>(to - from);
    return from + std::clamp<std::int32_t>(d, -SearchBoxTurnStep, SearchBoxTurnStep);
}

void SearchBoxFaceReader(const TaskWork* w, SearchBoxRecord* r) {
    const int reader = w->id;
    const TaskWork* pw = reader < PlayerArraySize ? PlayerTaskWorks[reader] : nullptr;
    if (pw) {
        const float dx = pw->position.x - w->position.x, dz = pw->position.z - w->position.z;
        // 10430.38 turns radians into angle units, 0x10000 to the full turn. A reader straight
        // along +x gives about 0x4000.
        const auto target = static_cast<Angle>(std::atan2(dx, dz) * 10430.38f);
        r->facing = SearchBoxTurnToward(r->facing, target);
    }
    // The phase moves only while a reader is being faced, so the box bobs during a reading and
    // otherwise keeps its last height. One swing takes about 85 frames.
    r->bobPhase += 0x300;
}

// Whether the box lies on the side of the player that counts as in front of it.
bool SearchBoxInFrontOf(const TaskWork* player, const TaskWork* box) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, -(0x8000 - player->rotation[1]));
    kwRotateMatrixX(&m, -player->rotation[0]);
    kwRotateMatrixZ(&m, -player->rotation[2]);
    const KwVector d = {box->position.x - player->position.x, box->position.y - player->position.y,
                        box->position.z - player->position.z};
    KwVector local;
    kwTransformPoint(&m, &local, &d, 1);
    // The box offset has been turned into the player's own frame, where the front is -x. For a
    // player with only a heading, 0x8000 means no turn, so a box at smaller x is in front; at
    // heading 0 it is one at larger x.
    return local.x < 0.0f;
}

// Mode 1: offers the reading to players in reach; the first who took it (or
// any player while a window is open) stops the look-round.
void SearchBoxWait(Task* task, SearchBoxRecord* r) {
    TaskWork* w = task->work;
    int k = 0;
    for (int p = 0; p < 2; ++p) {
        CharacterWork* cw = PlayerCharacterWorks[p];
        if (!cw) break;
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const float dx = pw->position.x - w->position.x, dy = pw->position.y - w->position.y,
                    dz = pw->position.z - w->position.z;
        // Squared distances save the root. The limit itself is out of reach: an offset of 30, 0,
        // 40 gives 2500 and is passed over.
        if (dx * dx + dy * dy + dz * dz >= SearchBoxReach * SearchBoxReach) continue;
        if (SearchBoxIsSunglasses(w) && !SunglassesWorn(p)) continue;
        // Tested before the facing check, so a player who took the icon need not still face the
        // box. An open window also ends the loop, which keeps icons from being offered, but the
        // check after the loop then refuses the reading.
        if (cw->takenIcon == SearchBoxReadCode || EfMsgWndCurrent) {
            k = p + 1;
            break;
        }
        if (SearchBoxInFrontOf(pw, w)) cw->actionIcon = SearchBoxReadCode;
    }
    if (SearchBoxBusy() != 0 || !k || EfMsgWndCurrent || r->window) return;
    // k is the player index plus one, so that 0 can mean nobody. Clearing the taken icon keeps the
    // same press from being answered by another box as well.
    PlayerCharacterWorks[k - 1]->takenIcon = 0;
    w->id = static_cast<std::uint8_t>(k - 1);
    w->mode = 2;
}

void SearchBoxOpen(Task* task, SearchBoxRecord* r) {
    TaskWork* w = task->work;
    const HuntManagerWork* hunt = CurrentHunt;
    // The slot and LastHintRead are worked out from the hint level as it stands before
    // HuntHintNext is called; keep that order. At level 1 the text goes to slot 1 and slot 2 is
    // cleared. PauseHintDisplay counts texts up to the first null, so nothing stale may remain
    // behind the new one.
    const int slot = hunt ? std::clamp<int>(hunt->hintLevel, 0, 2) : 2;
    LastHintRead = hunt && hunt->hintLevel >= 2 ? 1 : 0;
    const char* hint = HuntHintNext();
    const char* text = hint ? hint : SearchBoxNoText;
    r->open = 1.0f;
    w->mode = 3;
    PauseHintTexts[slot] = text;
    for (int s = slot + 1; s < 3; ++s) PauseHintTexts[s] = nullptr;
    // The window is given the address of r->window, and mode 3 waits for that pointer to become
    // null before the box leaves.
    EfMsgWnd0CreateEx(1, text, 120, TextLanguage, &r->window, 0);
    SeRequest(0x8013, task, 0, 0);
}

// The sunglasses box is solid only to players who see it.
void SearchBoxPushOut(const TaskWork* w) {
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw || !SunglassesWorn(p)) continue;
        const float dx = pw->position.x - w->position.x, dy = pw->position.y - w->position.y,
                    dz = pw->position.z - w->position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // At almost no distance there is no direction to push in and the division would blow up,
        // so the player is left alone. Otherwise the offset is stretched to the full radius: a
        // player 6 units away gets s = 2 and ends up 12 units away.
        if (d <= 0.01f || d >= SearchBoxPushRadius) continue;
        const float s = SearchBoxPushRadius / d;
        PlayerSetPosition(p, w->position.x + dx * s, w->position.y + dy * s, w->position.z + dz * s);
    }
}

void SearchBoxSetUp(Task* task, bool sunglasses) {
    TaskWork* w = task->work;
    if (MissionNumber == 1 || MissionNumber == 2) {
        ObjectDeletePermanent(task);
        return;
    }
    if (ObjectRangeCheckDefault(task)) return;
    SearchBoxRecord* r = StageRecordMake<SearchBoxRecord>(task, SearchBoxSourceFile);
    if (!r) return;  // tried again next frame
    task->display = SearchBoxDisplay;
    task->displaySorted = SearchBoxLateDisplay;
    // Until this line the task keeps its init function, so a failed range check or a missing
    // record just means another try. From here on SearchBoxExec can expect its record.
    task->exec = SearchBoxExec;
    task->destructor = SearchBoxDestruct;
    w->mode = 0;
    w->subMode = sunglasses ? SearchBoxSunglasses : 0;
    w->timer = 0;
    PauseHintStart();
    // Only the plain box gets a collision shape. The sunglasses box has none and relies on
    // SearchBoxPushOut.
    if (!sunglasses && !w->collision && ColliInitShared(task, &SearchBoxShape, 1, 4)) ColliSetRadius(task, 8.0f);
    r->fade = 1.0f;
    r->open = 0.0f;
    r->facing = w->rotation[1];
    // The ground starts at the box's own height, which SearchBoxExec reads as not searched out
    // yet.
    r->ground = {w->position.x, w->position.y, w->position.z};
    r->bobPhase = 0;
    r->bob = 0.0f;
    r->window = nullptr;
}

bool SearchBoxShownHere(const TaskWork* w) {
    return !SearchBoxIsSunglasses(w) || SunglassesOnScreen();
}

void SearchBoxDrawParts(const TaskWork* w, const SearchBoxRecord* r, std::uint32_t tint) {
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + r->bob, w->position.z);
    kwRotateMatrixY(m, r->facing);
    const auto a = static_cast<std::uint32_t>(std::min(static_cast<int>(r->open * 255.0f), 255));
    // The lid lights up as the box opens.
    GcModelDrawTint(SearchBoxModel(1), (tint & 0xFF000000u) | (0x404040u + a * 0x010101u / 2));
    GcModelDrawTint(SearchBoxModel(0), tint);
    // This turn comes after the lid and the body are drawn, so it moves only the top part.
    kwRotateMatrixY(m, r->spin);
    GcModelDrawTint(SearchBoxModel(2), tint);
    kwPopMatrixStack();
}

// The pause hint's window (kept in the task's owner word).
Task** PauseHintWindowSlot(Task* task) { return reinterpret_cast<Task**>(&task->userData.pointer); }

void PauseHintOpen(Task* task, const char* text) {
    EfMsgWnd0CreateEx(0, text, 0, TextLanguage, PauseHintWindowSlot(task), 0);
}

} // namespace

Task* SearchBoxManager = nullptr;
std::int32_t LastHintRead = 0;
const char* PauseHintTexts[3] = {nullptr, nullptr, nullptr};
Task* PauseHintTask = nullptr;

SearchBoxRecord* SearchBoxRecordOf(Task* task) { return StageRecordOf<SearchBoxRecord>(task); }

// A manager that is still running is used again and its timer set back to 1, so a new reading
// starts the full wait over. The destructor clears the global pointer, so the next call after it
// has ended makes a new task.
void SearchBoxManStart() {
    if (!SearchBoxManager) {
        Task* task = TaskCreateWithWork(3, "SearchBoxManExec", SearchBoxManExec, TaskWithWork);
        if (!task) return;
        if (!task->work) {
            TaskFree(task);
            return;
        }
        task->destructor = [](Task*) { SearchBoxManager = nullptr; };
        SearchBoxManager = task;
    }
    SearchBoxManager->work->timer = 1;
}

void SearchBoxManExec(Task* task) {
    if (++task->work->timer > SearchBoxManagerLife) TaskMarkFree(task);
}

// Nonzero means that boxes may not be read. The timer of a live manager starts at 1 because 0
// would count as free. After the last hint the answer stays 1 without a manager, for as long as
// the current hunt is at level 2 or more.
std::int32_t SearchBoxBusy() {
    if (SearchBoxManager && SearchBoxManager->work && SearchBoxManager->work->timer != 0)
        return SearchBoxManager->work->timer;
    if (LastHintRead && CurrentHunt && CurrentHunt->hintLevel >= 2) return 1;
    return 0;
}

void PauseHintStart() {
    // Each box calls this during its set-up. Only the call that makes the task clears the texts,
    // so a box set up later does not wipe hints already read.
    if (PauseHintTask) return;
    Task* task = TaskCreateWithWork(2, "PauseHintExec", PauseHintExec, TaskWithWork);
    if (!task) return;
    task->display = PauseHintDisplay;
    task->destructor = PauseHintDestruct;
    PauseHintTask = task;
    // A new stage's hints: the texts of the one before lay in its hint file.
    for (const char*& t : PauseHintTexts) t = nullptr;
}

// All the paging is done in PauseHintDisplay; this only closes the window it opened. If no other
// window is open, the next display pass starts again from the first page.
void PauseHintExec(Task* task) {
    Task** window = PauseHintWindowSlot(task);
    if (*window) TaskFree(*window);
    *window = nullptr;
}

void PauseHintDestruct(Task* task) {
    Task** window = PauseHintWindowSlot(task);
    if (*window) TaskFree(*window);
    *window = nullptr;
    if (PauseHintTask == task) PauseHintTask = nullptr;
}

// A press jumps to the first frame of the page before or after, since PauseHintDisplay changes the
// window only on a multiple of the page length. In page 1, next gives twice PauseHintPageFrames.
// Holding either button stops the clock, holding both also ignores presses, and with neither the
// timer runs on.
std::uint16_t PauseHintPageStep(std::uint16_t timer, std::uint32_t held, std::uint32_t pressed) {
    const int page = timer / PauseHintPageFrames;
    if ((held & PauseHintNext) && (held & PauseHintBack)) return timer;
    if (pressed & PauseHintBack) return static_cast<std::uint16_t>((page - 1) * PauseHintPageFrames);
    if (pressed & PauseHintNext) return static_cast<std::uint16_t>((page + 1) * PauseHintPageFrames);
    if (!(held & (PauseHintNext | PauseHintBack))) return static_cast<std::uint16_t>(timer + 1);
    return timer;
}

void PauseHintDisplay(Task* task) {
    // Limited to the first screen, so that the timer steps once a frame and not once for each
    // screen drawn.
    if (GameState != 17 || CameraCurrentScreen != 0 || !task->work) return;
    if ((PadStates[0].held & 0x200u) && (PadStates[0].held & 0x400u)) return;
    if (!CurrentHunt || CurrentHunt->hintLevel <= 0) return;
    TaskWork* w = task->work;
    Task** window = PauseHintWindowSlot(task);
    // With no window at all the timer restarts at 0, a multiple of the page length, so the first
    // page opens in this same pass.
    if (!EfMsgWndCurrent && !*window) w->timer = 0;
    // A window belonging to something else is left alone; only our own may be replaced.
    if (w->timer % PauseHintPageFrames == 0 && (!EfMsgWndCurrent || EfMsgWndCurrent == *window)) {
        int n = 0;
        while (n < 3 && PauseHintTexts[n]) ++n;
        if (n == 1) {
            // A single hint has no page to turn to, so its window is opened once and not rebuilt
            // at each page start.
            if (!EfMsgWndCurrent && !*window) PauseHintOpen(task, PauseHintTexts[0]);
        } else if (n > 1) {
            if (*window) TaskFree(*window);
            *window = nullptr;
            // Pages wrap around the texts held: with two of them, page 3 shows text 1.
            PauseHintOpen(task, PauseHintTexts[(w->timer / PauseHintPageFrames) % n]);
        }
    }
    // Only the pad of the player who paused turns pages. If PauseOwner is neither 1 nor 2, the
    // pages change by time alone.
    const int pad = PauseOwner == 1 ? 0 : PauseOwner == 2 ? 1 : -1;
    if (pad < 0) {
        ++w->timer;
        return;
    }
    w->timer = PauseHintPageStep(w->timer, PadStates[pad].held, PadStates[pad].pressed);
}

void SearchBoxInit(Task* task) { SearchBoxSetUp(task, false); }
void SgSearchBoxInit(Task* task) { SearchBoxSetUp(task, true); }

void SearchBoxExec(Task* task) {
    TaskWork* w = task->work;
    SearchBoxRecord* r = SearchBoxRecordOf(task);
    if (!w || !r) return;
    // A box that has begun to vanish skips the range check, so it finishes its rise and is deleted
    // for good wherever the player goes.
    if (w->timer == 0 && ObjectRangeCheckDefault(task)) return;
    // Looked up on every fourth frame while the ground still has the box's starting height. Until
    // ground is found no shadow is drawn.
    if ((GameFrameCount & 3) == 0 && r->ground.y == w->position.y) {
        const float h = LandGroundHeight(w->position.x, w->position.y, w->position.z, nullptr);
        if (h != LandNoGround) {
            r->ground = {w->position.x, h, w->position.z};
            r->groundFound = true;
        }
    }
    // Taken from the global frame count, so the tops of all boxes turn in step, once in 128
    // frames.
    r->spin = static_cast<Angle>(GameFrameCount * 0x200u);
    r->bob = kwGetSine(r->bobPhase) * 0.7f;
    switch (w->mode) {
    case 0: {
        if (r->open > 0.0f) r->open = std::max(r->open - 0.05f, 0.0f);
        const Angle next = SearchBoxTurnToward(r->facing, w->rotation[1]);
        if (next == r->facing) w->mode = 1;
        r->facing = next;
        break;
    }
    case 1: SearchBoxWait(task, r); break;
    case 2:
        r->open += 0.05f;
        // The lid needs about 20 frames to open; SearchBoxOpen then sets it to exactly 1 and goes
        // to mode 3.
        if (r->open >= 1.0f) SearchBoxOpen(task, r);
        SearchBoxFaceReader(w, r);
        break;
    case 3:
        // The window has closed. The wait for the other boxes starts now, not when the hint was
        // opened, and a timer above 0 begins the rise below.
        if (!r->window) {
            w->mode = 0;
            SearchBoxManStart();
            w->timer = 1;
        } else {
            SearchBoxFaceReader(w, r);
        }
        break;
    default: break;
    }
    // The box whose window is open stays bright while the others dim. The clamps matter: the two
    // display functions compare fade with exactly 1.0, so it has to land on that value.
    if (!r->window && SearchBoxBusy() != 0) {
        if (r->fade > 0.4f) r->fade = std::max(r->fade - 0.09f, 0.4f);
    } else if (r->fade < 1.0f) {
        r->fade = std::min(r->fade + 0.09f, 1.0f);
    }
    if (w->timer > 0) {
        // The count goes from 1 to 2 in the frame the window closes, so the box rises 59 units
        // before it is deleted. The return keeps the code below from using a deleted object.
        if (++w->timer > SearchBoxVanishFrames) {
            ObjectDeletePermanent(task);
            return;
        }
        w->position.y += 1.0f;
        r->facing += 0x111;
    }
    if (SearchBoxIsSunglasses(w))
        SearchBoxPushOut(w);
    else
        ColliRegister(task);
}

void SearchBoxDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SearchBoxRecord* r = SearchBoxRecordOf(task);
    // A box at full brightness is drawn here and a dimmed one in SearchBoxLateDisplay, so it is
    // never drawn twice in a pass.
    if (!w || !r || !SearchBoxShownHere(w) || r->fade != 1.0f) return;
    SearchBoxDrawParts(w, r, 0xFFFFFFFFu);
}

void SearchBoxLateDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SearchBoxRecord* r = SearchBoxRecordOf(task);
    if (!w || !r || !SearchBoxShownHere(w)) return;
    if (r->fade != 1.0f) {
        // The fade becomes the alpha byte: at the lowest value of 0.4 it is 102, so the tint is
        // 0x66FFFFFF.
        const auto fa = static_cast<std::uint32_t>(std::min(static_cast<int>(r->fade * 255.0f), 255));
        SearchBoxDrawParts(w, r, (fa << 24) | 0x00FFFFFFu);
    }
    if (r->groundFound && kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        // The shadow uses the stored ground, so it stays down while the box floats up. The lift of
        // 0.2 keeps it from flickering against the land.
        kwTranslateMatrix(m, r->ground.x, r->ground.y + 0.2f, r->ground.z);
        kwScaleCurrentMatrix(3.0f, 1.0f, 3.0f);
        MarukageDraw();
        kwPopMatrixStack();
    }
}

void SearchBoxDestruct(Task* task) {
    // The window must go before the record, because it was given the address of a field inside it.
    if (SearchBoxRecord* r = SearchBoxRecordOf(task); r && r->window) {
        TaskFree(r->window);
        r->window = nullptr;
    }
    StageRecordFree(task, SearchBoxSourceFile);
}
