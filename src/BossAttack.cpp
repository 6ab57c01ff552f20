// The boss attack (screen 12) and its view, menu module bossAttack: the boss
// fights of the hero's or the dark side's story in a row, or of both and the
// last story once that is cleared, with the three best times of each course.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwChunkFile.h"
#include "platform/resource/PakTexture.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>

// State shared by the whole module. BossAttackScreenUpdate raises or lowers head.shown,
// bossAttackExec turns that into a fade and reports it in head.busy, and BossAttackDisplay draws
// from the cursor and the fade. The screen update waits on head.busy before it changes screens, so
// the exec task must keep running while the menu leaves.
BossAttackBlock BossAttackState = {};
// Fade level from 0 to 1. It is also the draw gate, since at exactly 0 the display returns early.
float BossAttackBrightness = 0.0f;
std::int32_t BossAttackRecord[BossAttackRecordWords] = {};
std::int32_t BossAttackIndex = 0;
KwTexAnim BossAttackFrames[BossAttackFrameCount] = {};

namespace {

// The help line under the courses: the hub's words for the boss attack.
constexpr int BossAttackHelpMessage = 79;

// The order matters: BossAttackFramesBuild refers to these entries by index, for example 8 for
// cleared rows, 9 for uncleared ones and 12 for the times' window.
KwTexName BossAttackNames[13] = {
    {"bossat_bg0", 0, nullptr},         {"bossat_bg1", 0, nullptr},          {"bossat_bg2", 0, nullptr},
    {"bossat_bg3", 0, nullptr},         {"bossat_bg4", 0, nullptr},          {"bossat_bg5", 0, nullptr},
    {"bossat_bg6", 0, nullptr},         {"bossat_bg7", 0, nullptr},          {"bossat_button_all", 0, nullptr},
    {"bossat_button_base", 0, nullptr}, {"bossat_csol", 0, nullptr},         {"bossat_title", 0, nullptr},
    {"bossat_window", 0, nullptr},
};
KwTexList BossAttackTexList = {BossAttackNames, 13};
TextureHolder* BossAttackTitlePicture = nullptr;
TextureHolder* BossAttackCoursePicture = nullptr;

// Frames: 0 the times' window, 1..3 the title strip (96 x 32 strips down its
// picture), 4..6 the rows of courses not cleared, 7..9 of cleared ones (40
// texels a row), 10 the backdrop, 11 and 12 the cursor.
void BossAttackFramesBuild() {
    auto frame = [](int index, std::int16_t w, std::int16_t h, std::int16_t texture) {
        BossAttackFrames[index] = {w, h, 0, 0, 0, 0, 16, 16, texture, 0};
    };
    auto texels = [](int index, std::int16_t u1, std::int16_t v1, std::int16_t u2, std::int16_t v2) {
        KwTexAnim& f = BossAttackFrames[index];
        f.tu1 = u1;
        f.tv1 = v1;
        f.tu2 = u2;
        f.tv2 = v2;
    };
    frame(0, 240, 150, 12);
    texels(0, 0, 0, 240, 150);
    for (int i = 1; i <= 3; ++i) {
        frame(i, 96, 32, 11);
        texels(i, 0, static_cast<std::int16_t>(32 * (i - 1)), 96, static_cast<std::int16_t>(32 * i));
    }
    // Both row sets use the same texel rectangles and differ only in texture. Rows are 36 texels
    // high on a pitch of 40, so i = 2 covers v 80 to 116.
    for (int i = 0; i < 3; ++i) {
        frame(4 + i, 240, 36, 9);
        frame(7 + i, 240, 36, 8);
        for (int row : {4 + i, 7 + i}) texels(row, 0, static_cast<std::int16_t>(40 * i), 240, static_cast<std::int16_t>(40 * i + 36));
    }
    frame(10, 640, 480, 0);
    frame(11, 252, 44, 10);
    frame(12, 24, 24, 10);
    MenuFramesCentre(BossAttackFrames, 0, BossAttackFrameCount - 1);
}

MenuFrameSet BossAttackFrameSet() { return {&BossAttackTexList, BossAttackFrames, BossAttackFrameCount}; }

void BossAttackListDraw(int frame, float scale, const float* position, std::uint32_t flags) {
    MenuFrameDraw(BossAttackFrameSet(), frame, position, scale, scale, 0, flags);
}

// Course 1 gives frame 8 when its story is cleared and frame 5 when it is not.
int BossAttackRowFrame(int course) {
    return (MenuStoryCleared(course) ? 7 : 4) + course;
}

} // namespace

// The third course is hidden, not greyed, until MenuStoryCleared(2) holds. The cursor's downward
// limit in BossAttackScreenUpdate tests the same condition, so the two must change together.
int BossAttackRowCount() { return MenuStoryCleared(2) ? 3 : 2; }

// Only the frames and the task are set up here. Nothing is drawn until BossAttackLoad has also
// run, and the task's last callback releases the textures through BossAttackUnload.
void BossAttackCreate() {
    MenuBlockClear(BossAttackState);
    BossAttackBrightness = 0.0f;
    BossAttackFramesBuild();
    MenuTaskCreate("bossAttackExec", bossAttackExec, BossAttackDisplay, [](Task*) { BossAttackUnload(); });
}

void BossAttackLoad() {
    if (BossAttackState.head.loaded) return;
    TexArchiveLoad("bossAttack", &BossAttackTexList);
    MenuLanguagePictureLoad(BossAttackTitlePicture, "VKC\\titlemenu\\title_%d.dds");
    MenuLanguagePictureLoad(BossAttackCoursePicture, "VKC\\bossattack_0%d\\bossattack_0%d.dds");
    BossAttackState.head.loaded = 1;
}

void BossAttackUnload() {
    // The loaded flag lets the task's callback and a direct call both come here without releasing
    // the textures twice.
    if (!BossAttackState.head.loaded) return;
    kwReleaseTextureList(&BossAttackTexList);
    TextureHolderDelete(BossAttackTitlePicture);
    TextureHolderDelete(BossAttackCoursePicture);
    BossAttackTitlePicture = BossAttackCoursePicture = nullptr;
    BossAttackState.head.loaded = 0;
}

void bossAttackExec(Task*) {
    BossAttackBlock& b = BossAttackState;
    // At 1/30 a run, a full fade takes about 30 runs of this task.
    b.head.busy = ApproachValue(&BossAttackBrightness, b.head.shown ? 1.0f : 0.0f, 1.0f / 30.0f);
}

void BossAttackDisplay(Task*) {
    const BossAttackBlock& b = BossAttackState;
    const float a = BossAttackBrightness;
    if (!b.head.loaded || a == 0.0f) return;
    const MenuMaterialScope saved;
    MenuMaterialScope::Set(a);
    // Languages 0 and 1 build the title from frames 1 to 3; the others use one strip cut from the
    // loaded picture, if there is one. A 4:3 screen (1.33) puts the frames at x 120, a 16:9 one
    // (1.78) at 200.
    if (TextLanguage <= 1) {
        const float at[3] = {MenuScreenRatio() < 1.6f ? 120.0f : 200.0f, 50.0f, -10.0f};
        const MenuStrip strip = {BossAttackFrames, 1, 3, at, BossAttackListDraw};
        DrawSpriteStrip(&strip);
    } else if (BossAttackTitlePicture) {
        // A screen quad's depth runs 0 (near) to 1: where the title's frames stand (-10).
        MenuQuadQueue(BossAttackTitlePicture, 59.0f, 35.0f, 468.0f, 32.0f, 1.0f / 9.0f, 0.0f, 0.137f, 1.0f, 0.205f,
                      0xFFFFFF00u | static_cast<std::uint32_t>(a * 255.0f));
    }
    // The clamp keeps the index inside the three saved series read below.
    const int course = std::clamp<int>(b.cursor, 0, 2);
    std::int32_t rows[3][2];
    // Both entries of a pair hold the same frame, so a row's picture depends only on whether its
    // course is cleared.
    for (int i = 0; i < 3; ++i) rows[i][0] = rows[i][1] = BossAttackRowFrame(i);
    std::int32_t top = 0;
    std::int32_t row = course;
    const MenuListDef list = {rows, BossAttackRowCount(), 11, -1, 0, {150.0f, 150.0f, -12.0f}, {0.0f, 50.0f, 0.0f},
                              BossAttackListDraw, 0, nullptr, {}, 0.0f, 0.0f, 0};
    const MenuListWindow window = {&top, &row, course, 3};
    DrawMenuList(&list, &window, 1.1f);
    const float frameAt[3] = {450.0f, 260.0f, -11.0f};
    BossAttackListDraw(0, 1.0f, frameAt, 0x22u);
    const StageRecord& record = SaveBlockLive.bossSeries[course];
    // The three times stand 37 units apart, at y 252, 289 and 326.
    for (int i = 0; i < 3; ++i) {
        const StageRecordEntry& e = record.best[0][i];
        const std::int8_t time[3] = {static_cast<std::int8_t>(e.minutes), static_cast<std::int8_t>(e.seconds),
                                     static_cast<std::int8_t>(e.hundredths)};
        const float at[3] = {424.0f, 252.0f + 37.0f * static_cast<float>(i), -13.0f};
        ShareTimeDraw(at, time, 0.75f);
    }
    if (record.grade[0]) {
        const float at[3] = {533.0f, 205.0f, -13.0f};
        ShareGlyphDraw(at, 13, 1.0f);
    }
    // The message is not given the fade level, so it waits for the end of the fade: 29/30 is about
    // 0.967 and still too low, so it appears with the last step.
    if (a > 0.98f) {
        const float at[3] = {0.0f, 400.0f, -12.0f};
        MenuMessageDraw(BossAttackHelpMessage, at, 1.0f);
    }
}

// Runs the screen as steps held in MenuSubState: 0 show, 1 wait for the fade, 2 take input, 3
// leave, 4 start the course. It returns 1 only when a course has been started, otherwise 0.
std::int32_t BossAttackScreenUpdate() {
    BossAttackBlock& b = BossAttackState;
    const std::uint32_t pressed = MenuPressed[0];
    switch (MenuSubState) {
    case 0:
        b.head.shown = 1;
        MenuSubState = 1;
        break;
    case 1:
        // head.busy reflects the new head.shown only after bossAttackExec has run, which is why
        // showing and waiting are separate steps.
        if (!b.head.busy) MenuSubState = 2;
        break;
    case 2:
        // The buttons are tested in a fixed order, so B wins over a direction or accept pressed at
        // the same time.
        if (pressed & PadB) {
            b.head.shown = 0;
            b.head.inputOn = 0;
            ButtonPromptsOn = 0;
            // With returnByte set, the screen effect stays up, because step 3 then goes to screen
            // 15 instead of the main menu.
            if (!b.returnByte) ScreenEffectState.head.shown = 0;
            MenuSubState = 3;
            MenuSound(MenuSeBack);
        } else if (pressed & PadUp) {
            if (b.cursor > 0) {
                --b.cursor;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & PadDown) {
            if (b.cursor == 0 || (b.cursor == 1 && MenuStoryCleared(2))) {
                ++b.cursor;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & MenuPressAccept) {
            // An uncleared course can be selected but not started; the break leaves the step at 2,
            // so input goes on.
            if (!MenuStoryCleared(b.cursor)) {
                MenuSound(MenuSeRefused);
                break;
            }
            MenuSound(MenuSeAccept);
            MenuReturnReason = 5;
            // The menu state is saved before the flags below take the screen down.
            MenuStateSave();
            b.head.shown = 0;
            b.head.inputOn = 0;
            ScreenEffectState.head.shown = 0;
            ButtonPromptsOn = 0;
            std::fill(std::begin(BossAttackRecord), std::end(BossAttackRecord), 0);
            BossAttackIndex = 0;
            // This must follow the fill, which would wipe it.
            if (b.cursor == 1) BossAttackRecord[4] = 8;
            MenuSubState = 4;
        }
        break;
    case 3:
        if (b.head.busy) break;
        if (b.returnByte) {
            EmblemResultModulesActivate();
            MenuScreenId = 15;
        } else {
            MainMenuModulesActivate();
            NewMenuSetReturnState(0);
            MenuScreenId = 1;
        }
        break;
    case 4:
        if (b.head.busy) break;
        SplitScreen = 0;
        TwoPlayerMode = 0;
        DemoMode = 0;
        MissionNumber = 0;
        // Courses 0, 1 and 2 start sequences 12, 13 and 14. The mode globals are reset first, so
        // nothing from an earlier game mode carries over in them.
        StartStorySequence(std::clamp<int>(b.cursor, 0, 2) + 12);
        return 1;
    default: break;
    }
    return 0;
}
