/*
 * Runs the stage title card as one main task with decoration children. StageNameDisplayStart picks
 * and loads the textures, then creates the tasks; each is a small state machine that steps its own
 * work fields, while its display function draws from them. All of them draw from three shared
 * texture lists, which the main task releases, so its timing must outlast the children that use
 * them. Part way through, the main task posts StageEndRequest and then plays its exit without
 * further signals.
 */
#include "src/misc/Misc.h"

#include "src/Text/MissionText.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwWholeScreen.h"
#include "graphics/kw/KwBackBuffer.h"
#include "platform/loading/Loading.h"
#include "src/misc/DressingDraw.h"
#include "src/score/Score.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/Sound.h"
#include "src/task/Task.h"

#include <cmath>
#include <cstdio>

Task* TitleCardTask = nullptr;
KwTexList* TitleCardList = nullptr;
namespace {
KwTexName TitleMissionEntries1[TitleMissionListCapacity] = {};
KwTexName TitleMissionEntries2[TitleMissionListCapacity] = {};
} // namespace
// Both lists point at fixed storage of their own and start empty; StageNameDisplayStart passes the
// array capacity to the loader as the limit.
KwTexList TitleMissionList1 = {TitleMissionEntries1, 0};
KwTexList TitleMissionList2 = {TitleMissionEntries2, 0};

namespace {

using dressdraw::AtlasRect;
using dressdraw::kWholeTexture;

constexpr std::uint32_t TitleWhite = 0xFFFFFFFFu;
constexpr float TitleChildDepth = 0.9992f;

// Moves value toward target by step; true once it stands there.
bool TitleStep(float& value, float target, float step) {
    // A step that would pass the target lands exactly on it, which is what makes the equality test
    // below reliable. Going from 705 to 191 by 32, the value reaches 193 after 16 steps and the
    // 17th gives 191, not 161. The step must be positive.
    if (value < target) {
        value = value + step > target ? target : value + step;
    } else if (value > target) {
        value = value - step < target ? target : value - step;
    }
    return value == target;
}

// A width that is not set yet counts as 640, giving 1 and avoiding a division by zero in
// TitleBandX; a width of 1280 gives 2.
float TitleWidthScale() { return (ScreenWidth > 0.0f ? ScreenWidth : 640.0f) / 640.0f; }
float TitleAspectK() { return dressdraw::AspectK(); }
// The left band's resting x (the right and zoom bands stand there too).
float TitleBandX() { return (129 - (TitleAspectK() - 1) * 191) / TitleWidthScale(); }

// Line edges of the main work: A left/right in position.x/.y, B in scale.x/.y.
void TitleCardDisplay(Task* task) {
    TaskWork* w = task->work;
    if (OverlayVisible) {
        const KwWholeScreen full(TwoPlayerMode != 0);
        dressdraw::Picture("title.lineA", TitleCardList, 0, AtlasRect(0, 0, 255, 94), w->position.x, 188, w->position.y,
                           236, TitleWhite, 0.9993f, true);
        dressdraw::Picture("title.lineB", TitleCardList, 0, AtlasRect(0, 96, 255, 184), w->scale.x, 236, w->scale.y,
                           281, TitleWhite, 0.9993f, true);
    }
    // The finished card is kept as the still picture that loads show; the garden
    // takes it again while its card stands.
    if (w->mode == 2 && w->timer >= 64) kwCaptureScreen();
    if (static_cast<std::int16_t>(StageNumber) == 90 && w->mode == 3 && w->timer >= 3 && w->timer <= 8)
        kwCaptureScreen();
}

void TitleCardExec(Task* task) {
    PauseForbidden = 1;
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        // Both lines start beyond the right edge at 640. Line B starts 64 units further out than
        // line A, so at 32 per call it settles two calls later.
        w->position.x = 641, w->position.y = 896;
        w->scale.x = 705, w->scale.y = 960;
        task->displayTop = TitleCardDisplay;
        w->mode = 1;
        break;
    case 1:
        TitleStep(w->position.x, 191, 32);
        TitleStep(w->position.y, 447, 32);
        TitleStep(w->scale.y, 447, 32);
        // Only B's left edge is tested because it has the longest way: 514 units take 17 calls,
        // and the other three edges have arrived by then.
        if (TitleStep(w->scale.x, 191, 32)) {
            w->mode = 2;
            w->timer = 0;
        }
        break;
    case 2:
        ++w->timer;
        // The counter passes 65 once, so the mission text is shown once. The viewport is saved and
        // restored around it so that drawing after it continues with the earlier one.
        if (w->timer == 65) {
            SaveViewport();
            MissionTextShow();
            RestoreViewport();
        }
        // This is the main task's 110th call. The zoom band, the longest user of the second
        // mission list, takes about 108 calls, so the list can go now; keep that order when
        // changing either timing. The request is posted here, while the name still stands, so the
        // state machine need not wait for the exit.
        if (w->timer == 92) {
            w->mode = 3;
            w->timer = 0;
            dressdraw::FixedListRelease(&TitleMissionList2);
            StageEndRequest = EndTitleCardDone;
        }
        break;
    case 3:
        // The name stands for 62 more calls before it leaves.
        if (++w->timer >= 62) {
            w->mode = 4;
            w->timer = 0;
        }
        break;
    case 4:
        // Line A leaves first: six calls of 32 bring its edges from 191 and 447 to -1 and 255,
        // while line B stays put.
        TitleStep(w->position.x, -256, 32);
        TitleStep(w->position.y, 0, 32);
        if (++w->timer >= 6) {
            w->mode = 5;
            w->timer = 0;
        }
        break;
    case 5: {
        TitleStep(w->position.x, -512, 64);
        TitleStep(w->position.y, -256, 64);
        TitleStep(w->scale.y, -128 * TitleWidthScale(), 32);
        // Line B's left edge decides the end of this state. At width scale 1 it needs 14 calls, by
        // which time B's right edge has reached -1, and line A, moving at 64, finished after 8.
        if (TitleStep(w->scale.x, -256 * TitleWidthScale(), 32)) {
            w->mode = 6;
            w->timer = 0;
        }
        break;
    }
    default:
        // Nothing of the name is left in view, but the task lives on for 69 calls, which keeps the
        // texture lists loaded for decorations still on their way out.
        if (++w->timer >= 69) TaskFree(task);
        break;
    }
}

// Also handles a card that is ended early: before mode 3 the second mission list has not been
// released by the main task, so it is released here. An early end posts no StageEndRequest.
void TitleCardDestroy(Task* task) {
    // Released at most once: the list remembers whether it holds textures.
    if (task->work && task->work->mode < 3) dressdraw::FixedListRelease(&TitleMissionList2);
    // The mission text goes first because its window draws from the first mission list, released
    // next.
    MissionTextFree();
    dressdraw::FixedListRelease(&TitleMissionList1);
    dressdraw::ListFree(TitleCardList);
    PauseForbidden = 0;
    if (static_cast<std::int16_t>(StageNumber) == 90) {
        NowLoadingMode = 1;
        LoadingTipsShown = 0;
        TipsTimer = 0;
    }
    // The pointer is cleared only if it still names this task, so a card started since then keeps
    // its own.
    if (TitleCardTask == task) TitleCardTask = nullptr;
}

// ---- decoration children: state in mode, counter in timer, floats in position/scale ----
void TitleChildLeftBandDisplay(Task* task) {
    if (!OverlayVisible) return;
    const float x = task->work->position.x;
    for (int i = 0; i < 15; ++i)
        dressdraw::Picture("title.leftband.tile", TitleCardList, 0, AtlasRect(188, 192, 218, 250), x, 32.0f * i,
                           x + 32, 32.0f * (i + 1), TitleWhite, TitleChildDepth, true);
    dressdraw::Picture("title.leftband.strip", TitleCardList, 0, AtlasRect(221, 192, 251, 250), x - 160, 0, x, 480,
                       TitleWhite, TitleChildDepth, true);
}
void TitleChildLeftBand(Task* task) {
    TaskWork* w = task->work;
    const float k = TitleAspectK();
    switch (w->mode) {
    case 0:
        task->displayTop = TitleChildLeftBandDisplay;
        // The resting place is worked out again on each call, so the band follows a change of
        // screen width or aspect while it moves in.
        TitleStep(w->position.x, TitleBandX(), 16);
        if (std::fabs(w->position.x - TitleBandX()) < 0.1f) w->mode = 1;
        break;
    case 1:
        if (++w->timer >= 152) w->mode = 2;
        break;
    default:
        TitleStep(w->position.x, -320 * (k - 1), 8);
        if (std::fabs(w->position.x + 320 * (k - 1)) < 0.1f) TaskFree(task);
        break;
    }
}

void TitleChildRightBandDisplay(Task* task) {
    if (!OverlayVisible) return;
    const TaskWork* w = task->work;
    // scale.x serves as opacity from 0 to 1 and becomes the top byte of the colour: 0.5 gives 127,
    // or 0x7F.
    const auto alpha = static_cast<std::uint32_t>(w->scale.x * 255) << 24;
    dressdraw::Picture("title.rightband", &TitleMissionList2, 0, kWholeTexture, w->position.x - 64, w->position.y,
                       w->position.x, w->position.y + 1024, alpha | 0xFFFFFF, 0.52f, true);
}
void TitleChildRightBand(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == 0) {
        task->displayTop = TitleChildRightBandDisplay;
        w->position.x = TitleBandX();
        w->scale.x = 1.0f;
        w->mode = 1;
    }
    TitleStep(w->position.y, -512, 8);
    // The fade waits for the 51st call because the second operand is not evaluated before then; it
    // then takes about 20 calls while the picture goes on scrolling upwards.
    if (++w->timer > 50 && TitleStep(w->scale.x, 0, 0.05f)) TaskFree(task);
}

void TitleChildZoomBandDisplay(Task* task) {
    if (!OverlayVisible) return;
    const float s = task->work->scale.x;
    // Opacity follows from the zoom: scale 2 is invisible, 1.5 half visible and 1 opaque. The
    // clamp keeps the later cast to unsigned within 0 to 255.
    float a = 2 - s;
    a = a < 0 ? 0 : a > 1 ? 1 : a;
    const float x = TitleBandX();
    // The right edge stays at the band's x, so a larger scale grows the picture to the left and
    // downwards.
    dressdraw::Picture("title.zoomband", &TitleMissionList2, 0, kWholeTexture, x - 64 * s, 0, x, 1024 * s,
                       (static_cast<std::uint32_t>(a * 255) << 24) | 0xFFFFFF, TitleChildDepth, true);
}
void TitleChildZoomBand(Task* task) {
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        task->displayTop = TitleChildZoomBandDisplay;
        w->scale.x = 2.0f;
        w->mode = 1;
        [[fallthrough]];
    case 1:
        if (TitleStep(w->scale.x, 1.0f, 0.04f)) w->mode = 2;
        break;
    case 2:
        if (++w->timer >= 42) w->mode = 3;
        break;
    default:
        // The target of 20 only gives the direction. The task ends at scale 2, where the opacity
        // has dropped to 0.
        TitleStep(w->scale.x, 20.0f, 0.025f);
        if (w->scale.x >= 2.0f) TaskFree(task);
        break;
    }
}

void TitleChildEmblemDisplay(Task* task) {
    if (!OverlayVisible) return;
    const TaskWork* w = task->work;
    // Half the side length: at scale 1 the emblem is 256 units square, centred on 394, 256.
    const float h = 128 * w->scale.y;
    // The square turned by the angle about its centre, corners in strip order.
    const float radians = static_cast<float>(w->rotation[0]) * (6.2831853f / 65536.0f);
    const float sn = std::sin(radians), cs = std::cos(radians);
    const float dx[4] = {-h, -h, h, h}, dy[4] = {-h, h, -h, h};
    float xy[8];
    for (int i = 0; i < 4; ++i) {
        xy[2 * i] = 394 + cs * dx[i] - sn * dy[i];
        xy[2 * i + 1] = 256 + sn * dx[i] + cs * dy[i];
    }
    dressdraw::PictureCorners("title.emblem", &TitleMissionList2, 0, kWholeTexture, xy,
                              (static_cast<std::uint32_t>(w->scale.z * 255) << 24) | 0xFFFFFF, TitleChildDepth, true);
}
void TitleChildEmblem(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == 0) {
        task->displayTop = TitleChildEmblemDisplay;
        w->rotation[0] = -0x4000;
        w->scale.y = 5.0f;
        w->scale.z = 0.0f;
        w->mode = 1;
    }
    // Turns towards 0 and stops there: 16384 units at 384 per call take 43 calls. Shrinking from 5
    // to 1 and fading in run alongside, and the slower fade-in, about 50 calls, decides when the
    // fade-out begins.
    w->rotation[0] = w->rotation[0] + 0x180 >= 0 ? 0 : w->rotation[0] + 0x180;
    TitleStep(w->scale.y, 1.0f, 0.1f);
    if (w->mode == 1) {
        if (TitleStep(w->scale.z, 1.0f, 0.02f)) w->mode = 2;
    } else if (TitleStep(w->scale.z, 0.0f, 0.1f)) {
        TaskFree(task);
    }
}

void TitleChildSlideDisplay(Task* task) {
    if (!OverlayVisible) return;
    const float x = task->work->position.x;
    dressdraw::Picture("title.slide", &TitleMissionList1, 4, kWholeTexture, x, 166, x + 128, 294, TitleWhite,
                       TitleChildDepth, true);
}
void TitleChildSlide(Task* task) {
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        task->displayTop = TitleChildSlideDisplay;
        w->position.x = -128;
        w->mode = 1;
        [[fallthrough]];
    case 1:
        // The counter is cleared on leaving because state 3 uses it again for its own wait of 107
        // calls.
        if (++w->timer >= 9) w->mode = 2, w->timer = 0;
        break;
    case 2:
        if (TitleStep(w->position.x, 346, 64)) w->mode = 3;
        break;
    case 3:
        if (++w->timer >= 107) w->mode = 4;
        break;
    default:
        if (TitleStep(w->position.x, 640, 36)) TaskFree(task);
        break;
    }
}

void TitleChildPlateDisplay(Task* task) {
    if (!OverlayVisible) return;
    const float x = task->work->position.x;
    dressdraw::Picture("title.plate", TitleCardList, 0, AtlasRect(1, 192, 181, 246), x, 139, x + 180, 166, TitleWhite,
                       TitleChildDepth, true);
}
void TitleChildPlate(Task* task) {
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        task->displayTop = TitleChildPlateDisplay;
        w->position.x = -180;
        w->mode = 1;
        [[fallthrough]];
    case 1:
        TitleStep(w->position.x, 191, 24);
        // The plate stops on its right edge, not on the target of 191: steps of 24 from -180 reach
        // 180 on the 15th call, where the edge at 360 has passed 349. It rests there for 114
        // calls.
        if (w->position.x + 180 >= 349) w->mode = 2;
        break;
    case 2:
        if (++w->timer >= 114) w->mode = 3;
        break;
    default:
        if (TitleStep(w->position.x, -180, 32)) TaskFree(task);
        break;
    }
}

} // namespace

std::string TitleCardDigits(int stage, int character) {
    // One stage has two title archives, chosen by the character: character 5 gets "71", the others
    // "70".
    if (stage == 70) return character == 5 ? "71" : "70";
    const bool own = (stage >= 3 && stage <= 14) || stage == 16 || stage == 17 || stage == 18 ||
                     (stage >= 21 && stage <= 28) || stage == 30 || stage == 31 || stage == 32 || stage == 36 ||
                     stage == 40 || stage == 43 || stage == 44 || stage == 47 || stage == 49 || stage == 50 ||
                     stage == 51 || stage == 52 || stage == 54 || stage == 90;
    // An empty result tells StageNameDisplayStart to skip the card. Listed stages are padded to
    // two digits, so 3 gives "03".
    if (!own) return {};
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", stage);
    return digits;
}

const char* TitleCardCharacterCode(int stage, int character, bool twoPlayer) {
    // Two-player games group the characters into three codes, so this test must come first:
    // character 1 gives "TK" here but "OC" alone.
    if (twoPlayer) {
        if (character == 2 || character == 3 || character == 6 || character == 7) return "RS";
        if (character == 4 || character == 5) return "GB";
        return "TK";
    }
    switch (character) {
    case 0: return "TK";
    case 1: return "OC";
    case 2:
    // Characters 2 and 6 normally use "RS", but on stage 36 they take "TK".
    case 6: return stage == 36 ? "TK" : "RS";
    case 3:
    case 7: return "VX";
    case 4: return "GB";
    case 5: return "ZR";
    default: return "TK";
    }
}

int StageNameDisplayStart() {
    // Cleared on the assumption that the card will run; each exit that returns 0 sets it back to
    // 1.
    NowLoadingMode = 0;
    const int stage = static_cast<std::int16_t>(StageNumber);
    const std::string digits = TitleCardDigits(stage, PlayerCharacter[0]);
    if (digits.empty()) {
        NowLoadingMode = 1;
        kwCreateScreenCopyTexture();
        return 0;
    }
    TitleCardList = dressdraw::ListFromArchive(("stg_title" + digits).c_str());
    if (!TitleCardList) {
        NowLoadingMode = 1;
        return 0;
    }
    Task* task = TaskCreateWithWork(0, "StageNameDisplayExecutor", TitleCardExec, TaskWithWork);
    if (!task) {
        // The destructor is not attached yet, so the title list has to be freed by hand here.
        dressdraw::ListFree(TitleCardList);
        NowLoadingMode = 1;
        return 0;
    }
    TitleCardTask = task;
    task->destructor = TitleCardDestroy;
    SeRequest(0x8019, nullptr, 0, 0);
    // The code selects a pair of archives: character 4 loads "MISSIONTEX_GB" and "MISSIONTEX_GB2".
    // Both are requested before the children that draw from them are created.
    const std::string code = TitleCardCharacterCode(stage, PlayerCharacter[0], TwoPlayerMode != 0);
    dressdraw::FixedListLoad(("MISSIONTEX_" + code).c_str(), &TitleMissionList1, TitleMissionListCapacity);
    dressdraw::FixedListLoad(("MISSIONTEX_" + code + "2").c_str(), &TitleMissionList2, TitleMissionListCapacity);
    // With two players only the plate accompanies the name; the other five decorations are left
    // out.
    if (!TwoPlayerMode) {
        TaskCreateChild(TaskWithWork, TitleChildEmblem, task);
        TaskCreateChild(TaskWithWork, TitleChildSlide, task);
        TaskCreateChild(TaskWithWork, TitleChildLeftBand, task);
        TaskCreateChild(TaskWithWork, TitleChildZoomBand, task);
        TaskCreateChild(TaskWithWork, TitleChildRightBand, task);
    }
    TaskCreateChild(TaskWithWork, TitleChildPlate, task);
    MissionTextLoad();
    return 1;
}
