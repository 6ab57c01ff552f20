// The health centre: the doctor's menu of check-up, report and leaving. A
// check-up lays a copy of the carried pet on the examination table, names its
// first ailment, cures it (the pet's record keeps the cure) and shows the
// remedy turning in a small window; without a pet the carried item bounces on
// the table. The report shows the pet on three pages. The room goes back to the
// corridor in front of its door.
#include "src/Lumo/KinderHealth.h"

#include "src/Lumo/KinderMarket.h"
#include "src/Lumo/PetBody.h"
#include "src/Lumo/PetMind.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <cstring>

// Runs the health centre as one task whose work record holds the room's state. Each frame
// AlgKinderHeExec calls RoomStep, which advances the state machine, then the report keys, the
// message window and the menu input. State 1 is the hub: it waits for the talk to finish and opens
// the menu, and the check-up, report and item branches lead back to it. The remedy window is a
// child task with its own steps, which the room polls and frees. Drawing happens in the display
// callbacks, and Dest gives back what the room took.
HealthCentreWork* AL_KinderHealth = nullptr;

// ---- What the report reads ---------------------------------------------------------------------

int KinderHealthRemark(float r) {
    // A value of 0.5 gives pick 3 and message 117. The clamp keeps 1.0, which would give 6, within
    // 114 to 119.
    const int pick = static_cast<int>(r * 6.0f);
    return 114 + (pick < 0 ? 0 : pick > 5 ? 5 : pick);
}

// Ailment messages come in pairs, so mark 3 gives 126; CheckUp also queues the odd number that
// follows. 134 is the text for no ailment.
int KinderHealthLineMessage(const std::uint8_t* record) {
    const int m = AL_KinderFirstNegativeMarkOf(record, nullptr);
    return m >= 0 ? 120 + 2 * m : 134;
}

// Codes 14 to 16 do not follow the run: 13 gives 39, but 14, 15 and 16 give 41, 42 and 40. Any
// other code gives -1, which is no message number.
int KinderCharacterLineMessage(int code) {
    if (code >= 0 && code <= 13) return 26 + code;
    if (code == 14) return 41;
    if (code == 15) return 42;
    if (code == 16) return 40;
    return -1;
}

int KinderClassLineMessage(int characterClass) {
    return characterClass >= 0 && characterClass <= 2 ? 43 + 2 * characterClass : -1;
}

int KinderGradeLine(int p, std::int32_t* value) {
    if (value) *value = 0;
    if (p == 20) return 71;
    if (p >= 11 && p <= 19) {
        if (value) *value = p - 10;
        return 69;
    }
    if (p >= 1 && p <= 10) {
        if (value) *value = 11 - p;
        return 68;
    }
    return -1;
}

// The remainder of a negative number is negative in C++, hence the added 3: page 0 with step -1
// gives -1, then 2.
int KinderReportTurn(int page, int step) { return ((page + step) % 3 + 3) % 3; }

// Converts a width on screen to text units at the base size of 24: 300 at size 12 becomes 600. A
// size of zero or less would break the division, so the width is returned unchanged.
float KinderReportWrapWidth(float width, float size) { return size > 0.0f ? width / (size / 24.0f) : width; }

// The speed changes before the height, once per call. Dropped from height 1 at rest, the item
// reaches the table on the 14th call at a speed of about -0.14.
void KinderItemBounce(float* height, float* speed) {
    *speed -= 0.01f;
    *height += *speed;
    if (*height < 0.0f) {
        *height = 0.0f;
        // Half the landing speed is sent back upward, so -0.14 becomes 0.07 and each bounce is
        // lower.
        if (*speed < 0.0f) *speed = -0.5f * *speed;
    }
}

// ---- The treatment window ----------------------------------------------------------------------

namespace kinder_health {

void Sound(int id) { SeRequest(id, nullptr, 0, 0); }

// Shared by the panel and its caption so that the text wraps at the panel's width.
float Wide() { return TextLanguage == 0 ? 256.0f : 384.0f; }

KwObject* RemedyModel(int ailment) {
    char name[40];
    std::snprintf(name, sizeof name, "object_al_kinder_remedy_%d", ailment);
    return DataDllLookupBasicObject(name);
}

// The panel is drawn from here, before the frame and the model, to fix their order. Flag 0x100
// enables the frame and 0x200 the model.
void TreatmentDisplay(Task* task) {
    TreatmentWork* t = KinderTreatmentOf(task);
    if (!t) return;
    if (t->panel && t->panelDisplay) t->panelDisplay(t->panel);
    if (t->flags & 0x100) {
        const KinderWindowDesc frame{224, 148, -9, 0xFF000000u, 192, 120, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr};
        const KinderFrameParams scale{t->frameScaleX, t->frameScaleY};
        KinderSetSpriteColor(0xFF000000u);
        KinderWindowDrawFrame(&scale, frame, 0.0f, -9.0f);
        // The sprite colour is global, so it is reset once the frame is drawn.
        KinderSpriteColour = 0;
    }
    if (!(t->flags & 0x200)) return;
    KwObject* model = RemedyModel(t->ailment);
    // Leaving here, before the light and the matrix stack are touched, keeps both balanced when
    // the model is missing.
    if (!model) return;
    LightSelect(10);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, 0.0f, 6.65f, 7.5f);
    // Remedies 0 to 2 keep a fixed tilt about Z and spin about Y and X; the others keep a fixed
    // tilt about X and spin about Z and Y. The order of the calls matters, since rotations do not
    // commute.
    if (t->ailment <= 2) {
        kwRotateMatrixZ(m, static_cast<Angle>(-0x1000));
        kwRotateMatrixY(m, static_cast<Angle>(t->spinY));
        kwRotateMatrixX(m, static_cast<Angle>(t->spinX));
    } else {
        kwRotateMatrixZ(m, static_cast<Angle>(t->spinX));
        kwRotateMatrixY(m, static_cast<Angle>(t->spinY));
        kwRotateMatrixX(m, static_cast<Angle>(-0x6000));
    }
    kwDrawBasicTree(model);
    kwPopMatrixStack();
    LightSelectForPlayer(0);
}

void TreatmentDest(Task* task) {
    delete KinderTreatmentOf(task);
    task->userData.pointer = nullptr;
}

} // namespace kinder_health

// Null covers no task, a dying task and a task without work, so callers need a single test.
TreatmentWork* KinderTreatmentOf(Task* task) {
    return task && !TaskIsDying(task) ? static_cast<TreatmentWork*>(task->userData.pointer) : nullptr;
}

// The ailment is clamped to 0 to 5 because it becomes part of a model name. The message table is
// borrowed: the room loads it and frees it.
Task* KinderTreatmentCreate(Task* parent, int ailment, const AL_MsgTable* file) {
    using namespace kinder_health;
    if (!parent) return nullptr;
    Task* task = TaskCreateChild(0, KinderTreatmentExec, parent);
    if (!task) return nullptr;
    auto* t = new TreatmentWork{};
    t->ailment = static_cast<std::uint8_t>(ailment < 0 ? 0 : ailment > 5 ? 5 : ailment);
    t->file = file;
    task->userData.pointer = t;
    task->display = TreatmentDisplay;
    task->destructor = TreatmentDest;
    return task;
}

// Steps run 0, 1, 2 and then 4, which only signals that the window is finished; the room frees the
// task. While PauseOwner is set, the timer and the spin both stand still.
void KinderTreatmentExec(Task* task) {
    using namespace kinder_health;
    TreatmentWork* t = KinderTreatmentOf(task);
    if (!t || PauseOwner != 0) return;
    switch (t->step) {
    case 0: {
        const float wide = Wide();
        // Both layouts are centred on 320, the caption's x: 192 plus half of 256, or 128 plus half
        // of 384.
        const KinderWindowDesc panel{TextLanguage == 0 ? 192.0f : 128.0f, 136, -10, 0xFFFFFFFFu, wide, 176, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, nullptr};
        t->panel = ALO_KinderPanelCreate(task, 0, &panel);
        if (t->panel) {
            // The panel's own display is replaced by an empty one, otherwise it would be drawn a
            // second time outside TreatmentDisplay's order.
            t->panelDisplay = t->panel->display;
            t->panel->display = EmptyFunc;
        }
        t->step = 1;
        break;
    }
    case 1:
        if (!(t->flags & 0x100)) {
            t->frameScaleX = t->frameScaleY = 0.3f;
            t->flags |= 0x100;
        } else {
            // Each scale is set to exactly 1 once it gets there, which the equality test below
            // depends on. From 0.3 the width needs 9 further frames and the height 18.
            t->frameScaleX = t->frameScaleX + 0.08f >= 1.0f ? 1.0f : t->frameScaleX + 0.08f;
            t->frameScaleY = t->frameScaleY + 0.04f >= 1.0f ? 1.0f : t->frameScaleY + 0.04f;
        }
        if (t->frameScaleX == 1.0f && t->frameScaleY == 1.0f) {
            t->flags |= 0x200;
            KinderTextDesc d{};
            d.flags = 14;
            d.colour = d.litColour = 0xFF000000u;
            d.x = 320.0f;
            d.y = 290.0f;
            d.depth = -9.0f;
            d.scale = 0.9f;
            d.maxWidth = Wide();
            d.text = AL_MsgTableText(t->file, 113);
            // Without the text there is no caption, but the timer still starts, so the window
            // closes as usual.
            if (d.text) t->caption = AL_KinderPMessageCreate(task, &d);
            t->timer = 180;
            t->step = 2;
        }
        break;
    case 2:
        if (--t->timer <= 0 || ((KinderPressed() | MenuPressed[0]) & 0x406)) t->step = 4;
        break;
    default: break;
    }
    // The spin also advances while the frame is still growing, so the model is already turned when
    // it first appears.
    t->spinX += 256;
    t->spinY += 512;
}

// ---- The room ----------------------------------------------------------------------------------

namespace kinder_health {

using W = HealthCentreWork;

W* WorkOf(Task* task) { return static_cast<W*>(task->userData.pointer); }

const char* Message(const W* w, int n) { return AL_MsgTableText(w->file, n); }
// A message without text queues nothing, and the states that wait for an empty queue simply move
// on.
void Queue(W* w, int n) {
    if (const char* t = Message(w, n)) AL_MsgWinAddStr(w->window, t, TextLanguage == 0);
}
bool QueueEmpty(const W* w) { return !w->window || w->window->queueCount == 0; }

// Takes the pointer by reference and clears it, so a second call does nothing. A task already
// dying is not freed again.
void FreeTask(Task*& t) {
    if (t && !TaskIsDying(t)) TaskFree(t);
    t = nullptr;
}

std::uint8_t* PetRecord(const W* w) { return w->pet && !TaskIsDying(w->pet) ? AL_PetRecordOf(w->pet) : nullptr; }

// -1 means no usable pet, but it also passes a `!= 0` test, so callers check for the pet first.
int Group(const W* w) { return w->pet && !TaskIsDying(w->pet) ? AL_PetTypeGroup(w->pet) : -1; }

// A still copy of the carried pet that does not act on its own.
Task* PetCopy(const W* w, const float at[3], std::int32_t heading) {
    std::uint8_t* r = PetRecord(w);
    if (!r) return nullptr;
    Task* copy = CreateLumo(r, 1, nullptr, at, heading);
    if (PetWork* p = AL_PetWorkOf(copy)) p->flags = (p->flags & ~(0x2u | 0x8u | 0x10u | 0x20000u)) | 0x2000u | PetFlagDraw;
    return copy;
}

void FreeCopy(Task*& copy) {
    if (copy && !TaskIsDying(copy)) {
        // Only a record the copy owns is wiped; without that condition a record belonging to
        // someone else could be zeroed.
        if (PetWork* p = AL_PetWorkOf(copy); p && p->ownsRecord && p->record) std::memset(p->record, 0, PetRecordUsed);
        TaskFree(copy);
    }
    copy = nullptr;
}

// The copy is made once and stays on the table until the room closes, so later check-ups reuse it.
void ExamTable(W* w) {
    if (w->examPet) return;
    const float at[3] = {0.344f, 3.285f, -2.165f};
    w->examPet = PetCopy(w, at, 0xEE39);
    if (w->examPet && Group(w) != 0) AL_MotionRequestOver(w->examPet, 47, 1);
}

void OpenMenu(W* w) {
    w->menuDone = 0;
    w->menuChoice = -1;
    const KinderWindowDesc frame{400, 112, -20, 0xFF14BADEu, 208, 150, 3, 5, 0xFF3252C4u, 1.0f, 0, 0, 0, 0, 0, nullptr};
    w->menuWindow = ALO_KinderWindowCreate(w->task, &frame);
    // The first two texts are stored in the opposite order to the rows: row 0, the check-up, shows
    // message 1 and row 1, the report, shows message 0.
    static constexpr int Labels[3] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        // Rows are 42 apart, at 128, 170 and 212. Each label sits at the button's centre: 16 below
        // its top and 88 right of its left edge.
        const KinderWindowDesc b{416, 128.0f + 42.0f * i, -4.8f, 0xFF1599B3u, 176, 32, 1, 0, 0, 0, 0, 0, 0, 0,
                                 0xFF3252C4u, reinterpret_cast<const std::uint8_t*>(&w->menuChoice)};
        w->buttons[i] = ALO_KinderButtonCreate(w->task, static_cast<std::uint8_t>(i), &b);
        KinderTextDesc t{};
        t.flags = 15;
        t.value = static_cast<std::uint8_t>(i);
        t.colour = 0xFF000000u;
        t.litColour = 0xFFFFFFFFu;
        // Buttons and labels are given the address of `menuChoice`, so the work record must stay
        // in place while they exist.
        t.watched = reinterpret_cast<const std::uint8_t*>(&w->menuChoice);
        t.x = 504.0f;
        t.y = 144.0f + 42.0f * i;
        t.depth = -4.7f;
        t.scale = 1.0f;
        t.maxWidth = 160.0f;
        t.text = Message(w, Labels[i]);
        if (!t.text) t.text = "";
        w->labels[i] = AL_KinderPMessageCreate(w->task, &t);
    }
}

void CloseMenu(W* w) {
    // Clearing the window pointer also turns MenuInput off. `menuChoice` is left alone because
    // state 2 still has to read it.
    FreeTask(w->menuWindow);
    for (int i = 0; i < 3; ++i) {
        FreeTask(w->buttons[i]);
        FreeTask(w->labels[i]);
    }
}

// The choice stops at both ends instead of wrapping. Movement comes before confirm, so both in one
// frame select the new row.
void MenuInput(W* w) {
    if (w->menuDone || !w->menuWindow) return;
    if (w->menuChoice < 0) w->menuChoice = 0;
    const std::uint32_t menu = MenuPressed[0], pressed = KinderPressed() | menu;
    if ((menu & 0x10) && w->menuChoice > 0) {
        --w->menuChoice;
        Sound(0x8000);
    } else if ((menu & 0x20) && w->menuChoice < 2) {
        ++w->menuChoice;
        Sound(0x8000);
    }
    if (pressed & 0x04) {
        Sound(0x1007);
        w->menuDone = 1;
    } else if (pressed & 0x402) {
        Sound(0x100A);
        // Back first moves to the leaving row; only a second press, already on that row, accepts
        // it.
        if (w->menuChoice == 2) w->menuDone = 1;
        else w->menuChoice = 2;
    }
    if (w->menuDone) CloseMenu(w);
}

// The report's copy of the pet draws only in the report: its displays (installed
// by the pet's own first step) are kept here and taken off the task.
void TakeReportDisplay(W* w) {
    Task* pet = w->reportPet;
    if (!pet || TaskIsDying(pet)) return;
    // This runs again on every report frame, so the test for EmptyFunc keeps the saved display
    // from being overwritten by the empty one.
    if (pet->display && pet->display != EmptyFunc) {
        w->reportDisplay = pet->display;
        pet->display = EmptyFunc;
    }
    if (pet->displayLate) {
        w->reportDisplayLate = pet->displayLate;
        pet->displayLate = nullptr;
    }
}

void OpenReport(W* w) {
    w->reportOpen = 1;
    w->reportPage = 0;
    w->reportCounter = 0;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    w->reportPet = PetCopy(w, origin, 0);
    // The copy may not have its displays yet, as its first step installs them; ReportKeys
    // therefore repeats this call each frame.
    TakeReportDisplay(w);
}

void ReportKeys(W* w) {
    if (!w->reportOpen) return;
    ++w->reportCounter;
    TakeReportDisplay(w);
    // The copy stands at its place on the profile page, so its own step poses it there.
    if (PetWork* p = w->reportPet && !TaskIsDying(w->reportPet) ? AL_PetWorkOf(w->reportPet) : nullptr) {
        const float screen[3] = {548.0f, 232.0f, -26.0f};
        float at[3];
        // The place is given in screen coordinates and converted on every frame, then written to
        // the copy's head.
        AL_ScreenPosTo3D(screen, at);
        p->head.position = {at[0], at[1], at[2]};
        p->head.rotation[1] = 0xE000;
    }
    const std::uint32_t menu = MenuPressed[0], pressed = KinderPressed();
    // Pages wrap in both directions, and confirm turns forward just like right. Only back closes
    // the report.
    if ((menu & 0x40) || (pressed & 0x20000)) {
        w->reportPage = static_cast<std::int8_t>(KinderReportTurn(w->reportPage, -1));
        Sound(0x8000);
    } else if ((menu & 0x80) || (pressed & 0x10000) || (pressed & 0x04)) {
        w->reportPage = static_cast<std::int8_t>(KinderReportTurn(w->reportPage, 1));
        Sound(0x8000);
    } else if (pressed & 0x402) {
        // The copy lives only as long as the report is open. Clearing `reportOpen` is what lets
        // state 4 return to the menu.
        FreeCopy(w->reportPet);
        w->reportOpen = 0;
        Sound(0x100A);
    }
}

// Does all its work in one frame and then sets state 1 or 6. It must not repeat within a visit,
// since every call takes a mark from the pet's record.
void CheckUp(W* w) {
    // The copy is created before the mark is taken, so on the first check-up it is made from the
    // record as the pet came in.
    ExamTable(w);
    Queue(w, KinderHealthRemark(static_cast<float>(GameRand()) / 32768.0f));
    AL_MsgWinWait(w->window);
    const int m = AL_KinderTakeNegativeMarkOf(PetRecord(w));
    w->ailment = m;
    if (m < 0) {
        Queue(w, 134);
        w->state = 1;
        return;
    }
    // Ailment 2 queues 124 and 125, each followed by a page wait, and state 6 then opens the
    // remedy window for the same number.
    Queue(w, 120 + 2 * m);
    AL_MsgWinWait(w->window);
    Queue(w, 121 + 2 * m);
    AL_MsgWinWait(w->window);
    w->state = 6;
}

void Entry(W* w) {
    ItemIconSwitch = 0;
    if (LandTable* land = DataDllLookupLandTable("objLandTableKinderHe")) LandManagerInitLit(land);
    else RuntimeDiagnostic("Kindergarten: the data library holds no \"objLandTableKinderHe\"; the health centre has no land.\n");
    AL_KinderSetCamera(0.0f, 6.0f, 16.0f);
    // The camera function goes one level above the current top, within 1 to 15. If that fails, -1
    // tells Dest there is no level to release.
    w->cameraLevel = CameraTopLevel(0) + 1;
    if (w->cameraLevel < 1 || w->cameraLevel > 15 || !CameraSetUserFunc(0, w->cameraLevel, AL_KinderCameraFunc))
        w->cameraLevel = -1;
    LightEntry light = {{0.1f, -0.7f, -0.7f}, 1.0f, 0.6f, 1.0f, 1.0f, 1.0f};
    LightSetEntry(10, &light);
    light.ambient = 0.75f;
    // Entry 11 is the same light as 10 except for its ambient part; the remedy model is drawn with
    // 10.
    LightSetEntry(11, &light);
    AL_SuspendPlayerOnce();
    if (TaskWork* player = PlayerTaskWorks[0]) player->position.y = 100.0f;
    w->file = AL_MsgFileLoad(TextLanguage, "MsgAlKinderHe");
    if (!w->file) RuntimeDiagnostic("Kindergarten: \"MsgAlKinderHe\" is missing; the health centre shows no texts.\n");
    // The pet is looked up once for the whole visit, so later uses test again whether its task is
    // dying.
    w->pet = AlgKinder.carriedPet && !TaskIsDying(AlgKinder.carriedPet) ? AlgKinder.carriedPet : nullptr;
    // Picked at random once per visit, not per report, so the value stays the same however often
    // the report is opened.
    w->character = w->pet ? AL_KinderPickParamCodeOf(AL_PetRecordOf(w->pet), [] {
        return static_cast<float>(GameRand()) / 32768.0f;
    })
                          : -1;
    w->reportOpen = 0;
    w->window = new AL_MsgWin{};
    AL_MsgWinInit(w->window);
    w->window->x = 64.0f;
    w->window->y = 373.0f;
    w->window->depth = -5.8f;
    w->window->width = 512.0f;
    w->window->height = 52.0f;
    AL_MsgWinShow(w->window);
    // No menu exists yet, so it counts as done and MenuInput stays idle until OpenMenu.
    w->menuDone = 1;
    AL_KinderTitleIndex = 1;
    AL_KinderTitleColour = 0x3252C4FFu;
    if (Task* doctor = TaskCreateChild(TaskWithWork, ALO_KinderHangyoHeExecutor, w->task); doctor && doctor->work) {
        doctor->work->mode = 0;
        doctor->work->position = {-5.75f, 0.0f, -2.5f};
        doctor->work->rotation[1] = 0x11C7;
    }
    w->windowShown = 1;
    Queue(w, 107);
    AL_MsgWinWait(w->window);
    Queue(w, 108);
    w->state = 1;
}

void StateStep(W* w) {
    switch (w->state) {
    case 0: Entry(w); break;
    case 1:
        // The menu waits until everything queued has been said, whichever branch led back here.
        if (QueueEmpty(w)) {
            OpenMenu(w);
            w->state = 2;
        }
        break;
    case 2:
        if (!w->menuDone) break;
        // A pet takes precedence over a carried object. Pets of group 0 go to state 8, which lays
        // them on the table with message 110 but looks for no ailment; with nothing carried,
        // message 109 follows.
        if (w->menuChoice == 0) {
            if (w->pet) {
                w->state = Group(w) != 0 ? 5 : 8;
            } else if (CarryObjectCategory >= 0) {
                w->state = 9;
            } else {
                Queue(w, 109);
                w->state = 1;
            }
        } else if (w->menuChoice == 1) {
            // The report needs a pet outside group 0; otherwise the answer is the same message
            // 109.
            if (w->pet && Group(w) != 0) {
                Queue(w, 132);
                AL_MsgWinWait(w->window);
                w->state = 3;
            } else {
                Queue(w, 109);
                w->state = 1;
            }
        } else {
            Queue(w, 112);
            AL_MsgWinWaitEnd(w->window);
            AL_MsgWinHide(w->window);
            w->state = 10;
        }
        break;
    case 3:
        if (QueueEmpty(w)) {
            OpenReport(w);
            w->state = 4;
        }
        break;
    case 4:
        if (!w->reportOpen) w->state = 1;
        break;
    case 5: CheckUp(w); break;
    case 6:
        if (QueueEmpty(w)) {
            w->treatment = KinderTreatmentCreate(w->task, w->ailment, w->file);
            w->state = 7;
        }
        break;
    case 7: {
        TreatmentWork* t = KinderTreatmentOf(w->treatment);
        // A missing task counts as finished too, so a remedy window that could not be created does
        // not hold the room in this state.
        if (!t || t->step == 4) {
            FreeTask(w->treatment);
            w->state = 1;
        }
        break;
    }
    case 8:
        ExamTable(w);
        Queue(w, 110);
        AL_MsgWinWait(w->window);
        w->state = 1;
        break;
    case 9:
        // The bounce starts only on the first examination; choosing it again repeats the message
        // without dropping the item anew.
        if (!w->itemShown) {
            w->itemShown = 1;
            w->bounceHeight = 1.0f;
            w->bounceSpeed = 0.0f;
            w->animalFrame = 0.0f;
        }
        Queue(w, 111);
        AL_MsgWinWait(w->window);
        w->state = 1;
        break;
    case 10:
        if (QueueEmpty(w)) {
            // The room change is requested once; state 11 has no case and only waits for the room
            // to be closed.
            AlgKinderRequestRoom(1, 5);
            w->state = 11;
        }
        break;
    default: break;
    }
}

// The state machine runs before the window, so newly queued messages are handled in the same
// frame. The menu comes last, so state 2 sees a choice one frame later.
void RoomStep(W* w) {
    StateStep(w);
    ReportKeys(w);
    if (w->windowShown && w->window) AL_MsgWinExec(w->window);
    MenuInput(w);
    if (w->itemShown) {
        KinderItemBounce(&w->bounceHeight, &w->bounceSpeed);
        const ItemRef item = KinderMarketCarried();
        // Only indices 0 to 20 of this kind are animated. The frame grows by 0.07 and restarts at
        // 0 once it passes 3, about every 43 frames.
        if (item.kind == ALW_Minimal && item.index < 21) {
            w->animalFrame += 0.07f;
            if (w->animalFrame > 3.0f) w->animalFrame = 0.0f;
        }
    }
}

// The carried item on the examination table.
void ItemView(Task* task) {
    const W* w = WorkOf(task);
    if (!w || !w->itemShown) return;
    const ItemRef item = KinderMarketCarried();
    float dy = 0.0f, scale = 1.0f;
    switch (item.kind) {
    case ALW_Minimal:
        if (item.index > 20) scale = 1.2f, dy = 1.4f;
        break;
    case ItemKindFruit: dy = 1.3f; break;
    case ItemKindSeed: scale = 1.5f; break;
    case ItemKindHat: dy = item.index < 16 && KinderHatTurned(item.index) ? 2.8f : 0.0f; break;
    // Other kinds leave before the matrix push, which keeps the stack balanced.
    default: return;
    }
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // This is the spot where the pet copy lies, raised by the bounce. The offset per kind is
    // applied before rotation and scale, so neither alters it.
    kwTranslateMatrix(m, 0.344f, 3.285f + w->bounceHeight, -2.165f);
    kwTranslateMatrix(m, 0.0f, dy, 0.0f);
    // The index test comes first so that KinderHatTurned is asked only about hats 0 to 15.
    if (item.kind == ItemKindHat && item.index < 16 && KinderHatTurned(item.index)) kwRotateMatrixX(m, 0x8000);
    if (scale != 1.0f) kwScaleCurrentMatrix(scale, scale, scale);
    KinderDrawItemModel(item);
    kwPopMatrixStack();
}

void Overlay(Task* task) {
    W* w = WorkOf(task);
    if (!w) return;
    AL_KinderDrawTitleBar();
    if (w->windowShown && w->window && w->window->visible) {
        const float left = KinderVisibleLeft();
        // The strip is symmetric about the 640-wide screen: a left edge of -100 would put the
        // right edge at 740.
        DrawColorRect2D(0x00000080u, left, 640.0f - left, 368.0f, 438.0f, -1.0f);
        AL_MsgWinDraw(w->window);
    }
    // The report is drawn last, so it comes after the title bar and the message window.
    if (w->reportOpen) KinderHealthDrawReport(w);
}

// The pet copies are freed explicitly, whereas the menu and remedy tasks were created as children
// of the room's task. The window's contents must be freed before the window itself.
void Dest(Task* task) {
    W* w = WorkOf(task);
    if (w) {
        FreeCopy(w->examPet);
        FreeCopy(w->reportPet);
        if (w->window) {
            AL_MsgWinFree(w->window);
            delete w->window;
        }
        AL_MsgFileFree(w->file);
        if (w->cameraLevel > 0) CameraReleaseMode(0, w->cameraLevel);
        delete w;
    }
    if (AL_KinderHealth == w) AL_KinderHealth = nullptr;
    task->userData.pointer = nullptr;
    if (LandManagerTask) LandManagerKill();
}

} // namespace kinder_health

void AlgKinderHeExec(Task* task) {
    using namespace kinder_health;
    W* w = WorkOf(task);
    if (!w) {
        w = new W{};
        w->task = task;
        // 0 is a valid character, ailment and menu row, so -1 has to stand for none.
        w->character = w->ailment = -1;
        w->menuChoice = -1;
        task->userData.pointer = w;
        task->display = ItemView;
        task->destructor = Dest;
        task->displayLate = Overlay;
        AL_KinderHealth = w;
    }
    // The first call goes straight on to here, and the zeroed state makes it run Entry in that
    // same frame.
    RoomStep(w);
}
