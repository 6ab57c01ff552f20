// The story select (menu module storyMain, screen 2): the three stories as
// columns with a header picture each and, once opened, a scrolling list of
// episodes; the hand-over to the story sequence (SetStorySequenceStep and its
// kin) and the story-summary screen (screen 5) that leaves for mode 12.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwChunkFile.h"
#include "platform/loading/Loading.h"
#include "platform/resource/PakTexture.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// What the screen asks for: StorySelectUpdate and its helpers set the flags here, storyMainExec
// eases StoryMainAnim towards them and reports back through head.busy, and storyMainDisplay draws
// the result.
StoryMainBlock StoryMainState = {};
StoryMainAnimValues StoryMainAnim = {};
// Empty until storyMainCreate calls StoryFramesBuild; the frame numbers used by the drawing code
// are positions in this table.
KwTexAnim StoryMainFrames[StoryMainFrameCount] = {};
float StorySummaryValues[4] = {};
// StoryStep as it was before the last SetStorySequenceStep, so that StoryStartScreen can put it
// back when B leaves the summary.
std::int32_t StoryKeptStep = 0;

// The step at which each episode begins, in list order.
const std::uint8_t StoryEpisodeSteps[3][15] = {
    {0, 3, 5, 9, 11, 13, 15, 17, 19, 21, 27, 29, 31, 34, 38},
    {0, 4, 6, 8, 10, 12, 14, 20, 23, 24, 27, 29, 32, 36, 38},
    {0, 1, 2, 4},
};

namespace {

// The order is fixed by the enum below, whose values index this table; move a name and its value
// together.
KwTexName StoryMainNames[16] = {
    {"story_csol", 0, nullptr},         {"story_dark_all", 0, nullptr},     {"story_hero_all", 0, nullptr},
    {"story_last_all", 0, nullptr},     {"story_select_bg0", 0, nullptr},   {"story_select_bg1", 0, nullptr},
    {"story_select_bg2", 0, nullptr},   {"story_select_bg3", 0, nullptr},   {"story_select_bg4", 0, nullptr},
    {"story_select_bg5", 0, nullptr},   {"story_select_bg6", 0, nullptr},   {"story_select_bg7", 0, nullptr},
    {"story_select_title", 0, nullptr}, {"story_select_yajirusi", 0, nullptr},
    {"story_sshot_dark", 0, nullptr},   {"story_sshot_hero", 0, nullptr},
};
enum : std::int16_t {
    StoryTexCursor = 0, StoryTexDark = 1, StoryTexHero = 2, StoryTexLast = 3, StoryTexTitle = 12, StoryTexArrow = 13,
    StoryTexShotDark = 14, StoryTexShotHero = 15,
};

// Owned here: storyMainLoad fills it for languages 2 to 5 and storyMainUnload deletes it. While it
// is null those languages show no title.
TextureHolder* StoryTitlePicture = nullptr;

// Also the limit for indexing StoryEpisodeSteps: the third row there has four real entries and the
// rest are zero fill.
const int StoryEpisodeCounts[3] = {15, 15, 4};
// Episode e of a column is frame first + e. The runs are adjacent: 7 + 15 = 22, 22 + 15 = 37, and
// 37 + 4 = 41 is already the arrow.
const int StoryFirstEpisodeFrame[3] = {7, 22, 37};
// Header positions by column: two-story layout, three-story layout, opened.
const float StoryHeaderPlaces[3][3][2] = {
    {{120, 90}, {60, 90}, {100, 90}},
    {{370, 90}, {420, 90}, {100, 90}},
    {{240, 90}, {240, 90}, {100, 90}},
};

// Stores the right and bottom edges as well as the size: frame 1, 95 by 75 at left 88, top 0, gets
// right 183 and bottom 75.
void StoryFrameSet(int frame, std::int16_t w, std::int16_t h, std::int16_t texture, std::int16_t left,
                   std::int16_t top) {
    StoryMainFrames[frame] = {w,     h, 0, 0, left, top, static_cast<std::int16_t>(left + w),
                              static_cast<std::int16_t>(top + h), texture, 0};
}

// Episode pictures: the first four in the header texture's right column, the
// rest in the screenshot texture, three to a row.
void StoryEpisodeFrames(int first, int count, std::int16_t header, std::int16_t shots) {
    // A negative shots means there is no screenshot texture, so every picture comes from the
    // header's column. Otherwise e = 14 gives k = 10, which is row 3, column 1: left 81, top 183.
    for (int e = 0; e < count; ++e) {
        if (e < 4 || shots < 0) {
            StoryFrameSet(first + e, 79, 60, header, 168, static_cast<std::int16_t>(61 * (e % 4)));
        } else {
            const int k = e - 4;
            StoryFrameSet(first + e, 79, 60, shots, static_cast<std::int16_t>(81 * (k % 3)),
                          static_cast<std::int16_t>(61 * (k / 3)));
        }
    }
}

// Frames 4 to 6 follow the column order (hero, dark, last), since the display draws header 4 +
// column. The starts 7, 22 and 37 must agree with StoryFirstEpisodeFrame.
void StoryFramesBuild() {
    StoryFrameSet(0, 87, 127, StoryTexCursor, 0, 0);
    StoryFrameSet(1, 95, 75, StoryTexCursor, 88, 0);
    StoryFrameSet(2, 106, 51, StoryTexCursor, 0, 128);
    StoryFrameSet(3, 141, 69, StoryTexCursor, 107, 128);
    StoryFrameSet(4, 159, 239, StoryTexHero, 0, 0);
    StoryFrameSet(5, 159, 239, StoryTexDark, 0, 0);
    StoryFrameSet(6, 159, 239, StoryTexLast, 0, 0);
    StoryEpisodeFrames(7, 15, StoryTexHero, StoryTexShotHero);
    StoryEpisodeFrames(22, 15, StoryTexDark, StoryTexShotDark);
    StoryEpisodeFrames(37, 4, StoryTexLast, -1);
    StoryFrameSet(41, 31, 31, StoryTexArrow, 0, 0);
    StoryFrameSet(42, 127, 32, StoryTexTitle, 0, 0);
    StoryFrameSet(43, 127, 32, StoryTexTitle, 128, 0);
    StoryFrameSet(44, 105, 32, StoryTexTitle, 0, 32);
}

// Spans the three episode runs together, 15 + 15 + 4 = 34 frames from 7 to 40; change it with
// StoryFirstEpisodeFrame and the counts.
bool StoryEpisodeFrame(int frame) { return frame >= 7 && frame <= 40; }

// The module's member of the sprite-draw family: episode pictures that would
// leave the list's window (y outside 35..285) are not drawn.
void StorySpriteDraw(int frame, float scale, const float* position, std::uint32_t flags) {
    // With the list unscrolled, rows 0 to 2 stand at y 100, 180 and 260 and pass, while row 3 at
    // 340 is dropped. Other frames, such as headers and arrows, are not clipped.
    if (StoryEpisodeFrame(frame) && (position[1] < 35.0f || position[1] > 285.0f)) return;
    MenuFrameDraw({&StoryMainTexList, StoryMainFrames, StoryMainFrameCount}, frame, position, scale, scale, 0, flags);
}

// Picks the second index of StoryHeaderPlaces. The opened test comes first because opening a
// column also hides the other headers, which would otherwise make the layout look like the
// two-story one.
int StoryLayout(const StoryColumnState& column) {
    if (column.opened) return 2;
    return StoryMainState.columns[2].headerShown ? 1 : 0;
}

// The title: additive blend while it is drawn.
void StoryTitleDraw() {
    const std::uint32_t blend = kwMaterialBlendWord;
    // Keeps the low 26 bits of the word and replaces the two three-bit blend fields at bits 29 and
    // 26.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | (4u << 29) | (1u << 26);
    // Languages 0 and 1 have the title as three frames, 42 to 44, drawn as a strip; the others use
    // the picture loaded by storyMainLoad.
    if (TextLanguage == 0 || TextLanguage == 1) {
        const float at[3] = {MenuScreenRatio() < 1.6f ? 120.0f : 100.0f, 50.0f, -100.0f};
        const MenuStrip strip = {StoryMainFrames, 42, 3, at, StorySpriteDraw};
        DrawSpriteStrip(&strip);
    } else if (StoryTitlePicture) {
        DrawScreenTexture(StoryTitlePicture, 59.0f, 35.0f, 468.1143f, 32.0f, 0.0f, 0.0f, 0.0f, 1.0f, 35.0f / 512.0f,
                          0xFFFFFFFFu);
    }
    // Only the low 26 bits come back from the saved word; the two blend fields become 4 and 5
    // whatever they held on entry.
    kwMaterialBlendWord = (blend & 0x03FFFFFFu) | (4u << 29) | (5u << 26);
}

// Uses the header's resting place, not its eased position. The opened layout is not considered
// here, because StorySelectAccept clears inputOn when it opens a column and the display then skips
// this call.
void StoryColumnCursorDraw() {
    const StoryMainBlock& s = StoryMainState;
    const int column = std::clamp<int>(s.column, 0, 2);
    const int layout = s.columns[2].headerShown ? 1 : 0;
    const float x = StoryHeaderPlaces[column][layout][0];
    const float y = StoryHeaderPlaces[column][layout][1];
    // One corner frame, 87 by 127, is drawn four times. The offsets step by its size (-6 + 87 =
    // 81, -6 + 127 = 121), so the four quarters meet around the 159 by 239 header.
    const struct {
        float dx, dy;
        std::uint32_t flags;
    } corners[4] = {{-6, -6, 0x20}, {81, -6, 0x24}, {-6, 121, 0x28}, {81, 121, 0x2C}};
    for (const auto& c : corners) {
        const float at[3] = {x + c.dx, y + c.dy, -9.0f};
        StorySpriteDraw(0, 1.0f, at, c.flags);
    }
    const float message[3] = {168.0f, 400.0f, -100.0f};
    MenuMessageDraw(74, message, 1.0f);
}

// The title's window is narrower than the picture's: y + 20 must lie in 115..285, so a row at y 80
// still shows its picture but no title.
void StoryEpisodeTitleDraw(int column, int episode, float x, float y) {
    if (y + 20.0f < 115.0f || y + 20.0f > 285.0f || episode >= StoryEpisodeCounts[column]) return;
    // The titles of the three stories follow each other in the main message file: 190 + 15 = 205
    // and 205 + 15 = 220. Column 1, episode 3 is message 208.
    static const int firstTitle[3] = {190, 205, 220};
    const int message = firstTitle[column] + episode;
    // Each line break in the text raises the start by 16.
    const float at[3] = {x + 90.0f, y + 20.0f - 16.0f * static_cast<float>(MenuMessageLineBreaks(message)), -1000.0f};
    MenuMessageDraw(message, at, 1.0f);
}

void StoryListDraw(int column) {
    const StoryColumnState& c = StoryMainState.columns[column];
    const StoryColumnAnim& a = StoryMainAnim.columns[column];
    // StoryMenuHide sets count to 0 while the list is still fading out, so the full episode count
    // stands in for it.
    const int count = c.count > 0 ? c.count : StoryEpisodeCounts[column];
    // Besides the three visible rows, one more is tried at each end so that a row scrolling in or
    // out can be seen. With 15 episodes, top 5 gives rows 4 to 8 and the last page, top 12, gives
    // 11 to 14.
    const int first = a.top == 0 ? 0 : a.top - 1;
    const int last = a.top == count - 3 ? a.top + 2 : a.top + 3;
    for (int e = first; e <= last && e < count; ++e) {
        // At rest scroll is top * 80, which puts the top row at y 100: for top 5, episode 5 is at
        // 100 + 400 - 400.
        const float y = 100.0f + 80.0f * static_cast<float>(e) - a.scroll;
        const float at[3] = {300.0f, y, -1000.0f};
        StorySpriteDraw(StoryFirstEpisodeFrame[column] + e, 1.0f, at, 0x22u);
        // Titles are held back until the list's fade stands at exactly 1.
        if (a.listAlpha == 1.0f) StoryEpisodeTitleDraw(column, e, 300.0f, y);
    }
    MenuScreenSetUp();
    if (!c.cursorShown) return;
    // The cursor follows the row within the window (0 to 2), not the episode number, so it stays
    // put while the list scrolls under it.
    const float cursor[3] = {292.0f, 100.0f + 80.0f * static_cast<float>(a.row) - 8.0f, -999.0f};
    StorySpriteDraw(1, 1.0f, cursor, 0x20u);
    const float message[3] = {168.0f, 400.0f, -100.0f};
    MenuMessageDraw(75, message, 1.0f);
    if (a.upArrow) {
        const float up[3] = {324.0f, 60.0f, -100.0f};
        StorySpriteDraw(41, 1.0f, up, 0x20u);
    }
    if (a.downArrow) {
        const float down[3] = {324.0f, 330.0f, -100.0f};
        StorySpriteDraw(41, 1.0f, down, 0x28u);
    }
}

// Story select, screen 2: the column under the cursor.
int StorySelectColumn() { return std::clamp<int>(StoryMainState.column, 0, 2); }

// The third story stands between the other two on screen (x 60, 240, 420), so moving right goes 0,
// 2, 1 when it is shown and 0, 1 when it is not. There is no wrap: at either end next stays the
// same and no sound plays.
void StorySelectColumnMove(int direction) {
    StoryMainBlock& s = StoryMainState;
    const bool last = s.columns[2].headerShown != 0;
    int next = s.column;
    if (direction > 0) {
        if (s.column == 0) next = last ? 2 : 1;
        else if (s.column == 2) next = 1;
    } else {
        if (s.column == 1) next = last ? 2 : 0;
        else if (s.column == 2) next = 0;
    }
    if (next == s.column) return;
    s.column = static_cast<std::int8_t>(next);
    MenuSound(MenuSeMove);
}

// A cleared story opens its episode list and stays on this screen; an uncleared one continues at
// its kept step by way of the summary, screen 5.
void StorySelectAccept() {
    StoryMainBlock& s = StoryMainState;
    const int c = StorySelectColumn();
    if (MenuStoryCleared(c)) {
        MenuVoicePlay(1);
        // Hides all headers before showing the chosen one again, so the others fade out while the
        // opened one slides to its list position. Sub-state 3 waits for the fades before the list
        // appears.
        for (StoryColumnState& column : s.columns) column.headerShown = 0;
        s.head.inputOn = 0;
        s.columns[c].headerShown = 1;
        s.columns[c].opened = 1;
        MenuSound(MenuSeAccept);
        MenuSubState = 3;
        return;
    }
    MenuSound(MenuSeAccept);
    StoryMenuHide();
    ScreenEffectState.head.shown = 0;
    s.columns[c].cursorShown = 0;
    for (float& value : StorySummaryValues) value = 0.0f;
    ArasujiReset();
    // Must come before StoryStartModulesActivate, which reads StoryStep and StorySequence to
    // choose the summary. Sequences count from 1, columns from 0.
    SetStorySequenceStep(MenuStoryKeptStep(c), c + 1);
    StoryStartModulesActivate();
    MenuScreenId = 5;
}

void StorySelectBack() {
    StoryMainBlock& s = StoryMainState;
    StoryMenuHide();
    ScreenEffectState.head.shown = 0;
    MenuSound(MenuSeBack);
    // The select screen can also be entered from the emblem screen; B then leads back to screen 15
    // instead of the main menu.
    if (s.returnToEmblems) {
        EmblemResultModulesActivate();
        MenuScreenId = 15;
        BossAttackState.returnByte = 0;
        return;
    }
    NowLoadingMode = 0;
    MainMenuModulesActivate();
    NowLoadingMode = 1;
    MenuScreenId = 1;
    NewMenuSetReturnState(0);
}

// Runs in sub-state 5. Input is dropped while head.busy is set, which includes a list that is
// still scrolling.
void StorySelectEpisodes() {
    StoryMainBlock& s = StoryMainState;
    const int c = StorySelectColumn();
    StoryColumnState& column = s.columns[c];
    const std::uint32_t pressed = MenuPressed[0];
    if (s.head.busy) return;
    if (pressed & PadUp) {
        if (column.cursor > 0) {
            --column.cursor;
            MenuSound(MenuSeMove);
        }
    } else if (pressed & PadDown) {
        if (column.cursor < column.count - 1) {
            ++column.cursor;
            MenuSound(MenuSeMove);
        }
    } else if (pressed & PadB) {
        // Closing the list undoes StorySelectAccept: the headers return, no column stays opened,
        // and sub-state 1 turns input back on once the fades are over.
        column.listShown = 0;
        column.listMoving = 0;
        column.cursorShown = 0;
        StoryColumnsReset();
        for (StoryColumnState& each : s.columns) each.opened = 0;
        MenuSubState = 1;
        MenuSound(MenuSeBack);
    } else if (pressed & MenuPressAccept) {
        MenuSound(MenuSeAccept);
        // The clamp keeps the index within the story's real entries, which matters most for the
        // third story with its four. Column 0 with the cursor at 3 starts at step 9 of sequence 1.
        const int episode = std::clamp<int>(column.cursor, 0, StoryEpisodeCounts[c] - 1);
        SetStorySequenceStep(StoryEpisodeSteps[c][episode], c + 1);
        StoryMenuHide();
        ScreenEffectState.head.shown = 0;
        column.cursorShown = 0;
        // Sub-state 7 waits for the fade-out and then leaves for the story directly, without the
        // summary screen.
        MenuSubState = 7;
    }
}

} // namespace

KwTexList StoryMainTexList = {StoryMainNames, 16};

// Clearing the state also clears head.loaded, so the next storyMainLoad really loads. The task's
// end callback unloads the textures.
void storyMainCreate() {
    MenuBlockClear(StoryMainState);
    StoryMainAnim = {};
    MenuTaskCreate("storyMainExec", storyMainExec, storyMainDisplay, [](Task*) { storyMainUnload(); });
    StoryFramesBuild();
    // Has to follow StoryFramesBuild, which writes whole frame records and would undo the centring
    // of the title frames.
    MenuFramesCentre(StoryMainFrames, 42, 44);
}

void storyMainLoad() {
    if (StoryMainState.head.loaded) return;
    TexArchiveLoad("storyMain", &StoryMainTexList);
    if (TextLanguage >= 2 && TextLanguage <= 5) {
        char path[40];
        std::snprintf(path, sizeof path, "VKC\\titlemenu\\title_%d.dds", TextLanguage);
        // Frees a picture left from before, so that the holder is not lost when the pointer is
        // overwritten.
        TextureHolderDelete(StoryTitlePicture);
        StoryTitlePicture = TextureLoadByPath(path);
    }
    StoryMainState.head.loaded = 1;
}

void storyMainUnload() {
    if (!StoryMainState.head.loaded) return;
    TextureHolderDelete(StoryTitlePicture);
    StoryTitlePicture = nullptr;
    kwReleaseTextureList(&StoryMainTexList);
    // With loaded at 0 the display returns at once, so the released textures are not drawn, and a
    // later storyMainLoad can load again.
    StoryMainState.head.loaded = 0;
}

// Keeps a window of three rows over the list, with top + row equal to the cursor after a one-step
// move. Moving from 2 to 3 with top 0, row 2 would make row 3, so row stays 2 and top becomes 1,
// for a scroll target of 80. The first and last episodes set the window directly.
void StoryListFollow(StoryColumnState& column, StoryColumnAnim& anim) {
    const int cursor = column.cursor;
    const int count = column.count;
    if (cursor == 0) {
        anim.top = 0;
        anim.row = 0;
    } else if (cursor == count - 1 && count != 2) {
        anim.top = count - 3;
        anim.row = 2;
    } else if (cursor < anim.top + anim.row) {
        if (--anim.row < 0) {
            anim.row = 0;
            --anim.top;
        }
    } else if (cursor > anim.top + anim.row) {
        if (++anim.row > 2) {
            anim.row = 2;
            ++anim.top;
        }
    }
    // Sets listMoving but does not clear it, so a list fade already reported by storyMainExec is
    // kept.
    if (ApproachValue(&anim.scroll, static_cast<float>(anim.top * 80), 100.0f)) column.listMoving = 1;
    anim.upArrow = anim.top != 0 ? 1 : 0;
    anim.downArrow = anim.top < count - 3 ? 1 : 0;
}

// Turns the requested flags into eased values once per call and gathers what still moves into
// head.busy, on which the sub-states of StorySelectUpdate wait.
void storyMainExec(Task*) {
    StoryMainBlock& s = StoryMainState;
    StoryMainAnimValues& a = StoryMainAnim;
    // Hiding the screen drops the headers, and the next loop then drops the list of each hidden
    // header. In this order, clearing head.shown alone fades everything out from the same call.
    if (!s.head.shown) {
        s.titleShown = 0;
        for (StoryColumnState& column : s.columns) column.headerShown = 0;
    }
    for (StoryColumnState& column : s.columns)
        if (!column.headerShown) column.listShown = 0;
    // Steps of 1/30 make a full fade last about thirty calls.
    s.titleMoving = ApproachValue(&a.titleAlpha, s.titleShown ? 1.0f : 0.0f, 1.0f / 30.0f);
    std::int32_t busy = s.titleMoving;
    for (int c = 0; c < 3; ++c) {
        StoryColumnState& column = s.columns[c];
        StoryColumnAnim& anim = a.columns[c];
        column.headerMoving = ApproachValue(&anim.headerAlpha, column.headerShown ? 1.0f : 0.0f, 1.0f / 30.0f);
        const float* target = StoryHeaderPlaces[c][StoryLayout(column)];
        // A step of a tenth of the remaining distance slows the header as it arrives: from x 370
        // to 100 it moves 27, then 24.3. This sliding is not counted in busy.
        ApproachValue(&anim.x, target[0], std::fabs(target[0] - anim.x) * 0.1f);
        ApproachValue(&anim.y, target[1], std::fabs(target[1] - anim.y) * 0.1f);
        anim.depth = -500.0f - static_cast<float>(c);
        column.listMoving = ApproachValue(&anim.listAlpha, column.listShown ? 1.0f : 0.0f, 1.0f / 30.0f);
        // Comes after listMoving is assigned above, because that assignment would wipe out the
        // scroll's own report.
        StoryListFollow(column, anim);
        busy |= column.headerMoving | column.listMoving;
    }
    s.head.busy = busy ? 1 : 0;
}

void storyMainDisplay(Task*) {
    const StoryMainBlock& s = StoryMainState;
    const StoryMainAnimValues& a = StoryMainAnim;
    if (!s.head.loaded) return;
    const MenuMaterialScope saved;
    if (a.titleAlpha != 0.0f) {
        MenuMaterialScope::Set(a.titleAlpha);
        StoryTitleDraw();
    }
    MenuMaterialScope::Set(1.0f);
    if (s.head.inputOn) StoryColumnCursorDraw();
    for (int c = 0; c < 3; ++c) {
        const StoryColumnAnim& anim = a.columns[c];
        if (anim.headerAlpha != 0.0f) {
            MenuMaterialScope::Set(anim.headerAlpha);
            const float at[3] = {anim.x, anim.y, anim.depth};
            // Frames 4, 5 and 6 are the headers of columns 0, 1 and 2.
            StorySpriteDraw(4 + c, 1.0f, at, 0x22u);
            // A cleared story carries a mark below its header, at 270 from the top of a picture
            // 239 high.
            if (MenuStoryCleared(c)) {
                const float glyph[3] = {anim.x + 78.0f, anim.y + 270.0f, anim.depth + 1.0f};
                ShareGlyphDraw(glyph, 13, 1.2f);
            }
        }
        if (anim.listAlpha != 0.0f) {
            MenuMaterialScope::Set(anim.listAlpha);
            StoryListDraw(c);
        }
    }
}

// The third story appears only when the first two are both cleared. The counts are filled in again
// because StoryMenuHide zeroes them, and with a count of 0 the episode cursor could not move down.
void StoryColumnsReset() {
    StoryMainBlock& s = StoryMainState;
    s.columns[0].headerShown = 1;
    s.columns[1].headerShown = 1;
    s.columns[2].headerShown = (MenuStoryCleared(0) && MenuStoryCleared(1)) ? 1 : 0;
    for (int c = 0; c < 3; ++c) s.columns[c].count = static_cast<std::int8_t>(StoryEpisodeCounts[c]);
}

// Clears only the requests; storyMainExec does the fading and drops title and headers once it sees
// head.shown at 0. The opened flag stays, so an opened header keeps its place while it fades.
void StoryMenuHide() {
    StoryMainBlock& s = StoryMainState;
    s.head.shown = 0;
    s.head.inputOn = 0;
    for (StoryColumnState& column : s.columns) {
        column.listShown = 0;
        column.count = 0;
    }
    ButtonPromptsOn = 0;
}

void SetStorySequenceStep(int step, int sequence) {
    // Must precede the write to StoryStep below, or the old step would be lost for the way back.
    StoryKeptStep = StoryStep;
    StorySequence = static_cast<std::uint8_t>(sequence);
    StoryStepAdvanced = 1;
    MissionNumber = 0;
    StoryStep = static_cast<std::uint8_t>(step);
    // One step behind the new one, for example 8 for step 9. Step 0 stays 0, as -1 would become
    // 255 in the byte.
    StoryLastStep = static_cast<std::uint8_t>(step > 0 ? step - 1 : step);
}

void StartStorySequence(int sequence) {
    StoryStart(sequence);
    MissionNumber = 0;
    NextMode = ModeStory;
}

// At step 0 no summary is chosen and no module set is activated; StoryStartScreen then goes
// straight to its sub-state 5. MenuSubState is reset either way so that screen 5 begins at its
// first state.
void StoryStartModulesActivate() {
    if (StoryStep != 0) {
        const int column = std::clamp<int>(StorySequence - 1, 0, 2);
        ArasujiChoose(column, StoryStep);
        static const int rows[] = {MenuRowStoryMain, MenuRowArasuji, MenuRowScreenEffect, MenuRowAdvShareData};
        MenuModuleSetActivate(rows, 4);
    }
    MenuSubState = 0;
}

// Screen 5, driven by MenuSubState: 0 starts, 1 waits for the summary to appear, 2 takes input, 3
// goes back to the story select, 4 and 5 leave for the story. It returns 1 only on leaving, with
// NextMode set.
std::int32_t StoryStartScreen() {
    ArasujiBlock& summary = ArasujiState;
    const std::uint32_t pressed = MenuPressed[0];
    switch (MenuSubState) {
    case 0:
        summary.head.shown = 1;
        if (StoryStep == 0) {
            summary.head.shown = 0;
            summary.head.inputOn = 0;
            MenuSubState = 5;
        } else {
            BgmSetName("advsng_2.adx");
            BgmPlay();
            MenuSubState = 1;
        }
        break;
    case 1:
        if (summary.head.busy) break;
        summary.head.inputOn = 1;
        MenuSubState = 2;
        break;
    case 2:
        if (pressed & PadB) {
            summary.head.shown = summary.head.inputOn = 0;
            FadeManagerState.head.shown = 1;
            MenuSubState = 3;
        } else if ((pressed & MenuPressAccept) || summary.done) {
            summary.head.shown = summary.head.inputOn = 0;
            FadeManagerState.head.shown = 1;
            MenuSubState = 4;
        }
        break;
    case 3:
        // The menu modules are loaded only after the fade manager has finished, and its shown flag
        // is cleared after the load.
        if (FadeManagerState.head.busy) break;
        summary.head.shown = summary.head.inputOn = 0;
        MainMenuModulesLoad();
        FadeManagerState.head.shown = 0;
        MenuSubState = 0;
        MenuScreenId = 2;
        VoiceStopAll();
        // Takes back the step set by SetStorySequenceStep, since the player returned without
        // starting the story.
        StoryStep = static_cast<std::uint8_t>(StoryKeptStep);
        break;
    case 4:
        if (FadeManagerState.head.busy) break;
        NextMode = ModeStory;
        return 1;
    case 5:
        // Reached without a summary, so the story select may still be fading out; its busy flag is
        // awaited along with the fade manager's.
        if (FadeManagerState.head.busy || StoryMainState.head.busy) break;
        NextMode = ModeStory;
        return 1;
    default: break;
    }
    return 0;
}

// Screen 2, driven by MenuSubState: 0 shows the headers, 1 waits, 2 chooses a column, 3 and 4
// bring in the episode list, 5 chooses an episode and 7 leaves. It returns 1 only from 7; an
// uncleared story leaves through StorySelectAccept by changing the screen instead.
std::int32_t StorySelectUpdate() {
    StoryMainBlock& s = StoryMainState;
    const std::uint32_t pressed = MenuPressed[0];
    const int c = StorySelectColumn();
    switch (MenuSubState) {
    case 0:
        s.head.shown = 1;
        s.titleShown = 1;
        StoryColumnsReset();
        BgmSetName("advsng_2.adx");
        BgmPlay();
        MenuVoicePlay(0);
        MenuSubState = 1;
        break;
    case 1:
        if (s.head.busy) break;
        s.head.inputOn = 1;
        MenuSubState = 2;
        break;
    case 2:
        if (pressed & PadRight) StorySelectColumnMove(1);
        else if (pressed & PadLeft) StorySelectColumnMove(-1);
        else if (pressed & MenuPressAccept) StorySelectAccept();
        else if (pressed & PadB) StorySelectBack();
        break;
    case 3:
        if (s.head.busy) break;
        s.columns[c].listShown = 1;
        s.columns[c].listMoving = 1;
        MenuSubState = 4;
        break;
    case 4:
        if (s.head.busy) break;
        // The list cursor appears only after the list has faded in, and sub-state 5 starts taking
        // input with it.
        s.columns[c].cursorShown = 1;
        MenuSubState = 5;
        break;
    case 5: StorySelectEpisodes(); break;
    case 7:
        if (s.head.busy) break;
        NextMode = ModeStory;
        return 1;
    default: break;
    }
    return 0;
}

