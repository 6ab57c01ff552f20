// The front end's short texts and their text pictures: a table per text
// language and prompt set, a cache of 32 pictures that live 120 frames after
// they were made, and pictures made for one use that live two frames.
#include "src/FrontEndInternal.h"

#include "src/main_gc/Game.h"
#include "src/OBJECT/Object.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The episode titles (190 to 223) and the lines of the story synopses (300
// on, two a summary: the row's own and its story's closing line).
const char* MenuStoryTexts(int n) {
    // Static, because callers get pointers into these buffers. The first row holds the titles and
    // the second the synopsis lines, both filled on the first call.
    static char texts[2][64][48];
    static bool made = false;
    if (!made) {
        static const char* const stories[3] = {"Hero story", "Dark story", "Last story"};
        for (int i = 0; i < 34; ++i) {
            const int story = i < 15 ? 0 : i < 30 ? 1 : 2;
            // Numbering restarts with each story: i = 15, text 205, becomes "Dark story 1", and i
            // = 33, text 223, becomes "Last story 4".
            const int episode = i - (story == 0 ? 0 : story == 1 ? 15 : 30) + 1;
            std::snprintf(texts[0][i], sizeof texts[0][i], "%s %d", stories[story], episode);
        }
        for (int i = 0; i < 49; ++i) {
            const int story = i < 24 ? 0 : i < 46 ? 1 : 2;
            // The stories have 24, 22 and 3 lines here, so i = 24, text 324, is part 1 of the dark
            // story.
            const int part = i - (story == 0 ? 0 : story == 1 ? 24 : 46) + 1;
            std::snprintf(texts[1][i], sizeof texts[1][i], "The %s so far, part %d.", story == 0 ? "hero story"
                          : story == 1 ? "dark story" : "last story", part);
        }
        made = true;
    }
    if (n >= 190 && n <= 223) return texts[0][n - 190];
    // The two-player characters' lines, four a character from 560 on: what
    // the character does best, then three lines about it.
    if (n >= 560 && n < 620) {
        static const char* const roles[15] = {"Runner", "Runner", "Walker", "Walker", "Hunter",
                                              "Hunter", "Runner", "Runner", "Hunter", "Hunter",
                                              "Walker", "Walker", "Guest",  "Guest",  "Guest"};
        static const char* const lines[3] = {"Fast on the ground.", "Strong in the air.", "Ready for a match."};
        const int character = (n - 560) / 4, line = (n - 560) % 4;
        return line == 0 ? roles[character] : lines[line - 1];
    }
    if (n >= 300 && n < 349) return texts[1][n - 300];
    switch (n) {
    case 350: return "The journey goes on.";
    case 351: return "The shadows gather.";
    case 352: return "The end draws near.";
    default: return "";
    }
}

// The texts the menus show by number. A leading tab (code 9) or code 7 centres
// a text on the screen.
const char* MenuTextsEnglish(int n) {
    switch (n) {
    case 0: return "\tSingle player mode.";
    case 1: return "\t2P versus mode.";
    case 2: return "\tView Leaderboards.";
    case 3: return "\tView Achievements.";
    case 4: return "\tView help or set options.";
    case 6: return "\tQuit game.";
    case 7: return "\tView extra game contents.";
    case 8: return "\tBonus video.";
    case 9: return "\tView description of how to play.";
    case 10: return "\tView Control Mapping.";
    case 11: return "\tConfigure game settings.";
    case 12: return "\tView credits.";
    case 13: return "\tPlay along with the story.";
    case 15: return "\tPlay the stages you cleared.";
    case 17: return "\tThis is the Kart racing game.";
    case 19: return "\tDisplay or update world ranking data.";
    case 20: return "\tKibbito will explain the game.";
    case 21: return "\tDisplay the list of emblems collected.";
    case 23: return "\tSelect a Memory Card.";
    case 25: return "\tSelect a file.";
    case 27: return "\tLoad a file.";
    case 28: return "\tDo you want to delete this file?";
    case 30: return "\tListen to BGM.";
    case 40: return "\tClear the 2P battle record.";
    case 41: return "\tLoad, save or delete a file.";
    case 42: return "\tTurn the controller vibration on or off.";
    case 43: return "\tChoose stereo or mono sound.";
    case 44: return "\tChoose the language of the voices.";
    case 45: return "\tChoose the theme of the menus.";
    case 48: return "Select a music category to listen to.";
    case 74: return "Select a story.";
    case 75: return "Start any scene you like.";
    case 76: return "\tSelect a stage.";
    case 77: return "\tSelect a mission.";
    case 78: return "\tSelect a character.";
    case 79: return "\tPlay boss stages in each Story.";
    case 85: return "Select a driver.";
    case 86: return "Select a course.";
    case 164: return "\tYou can now select scenes\nfrom the Hero story.";
    case 165: return "\tNow select time attack\nboss stages in the Hero story.";
    case 166: return "\tYou can now select scenes\nfrom the Dark story.";
    case 167: return "\tNow select time attack\nboss stages in the Dark story.";
    case 168: return "\tAll time attack boss stages\nare now available.";
    case 169: return "\tMini game: Kart racing with 3\ncourses is now available.";
    case 170: return "\tMini game: Kart racing 2P\nversus is now available.";
    case 679: return "\tYou've cleared all Tavik missions!\nA new car is now available\nfor Tavik's Kart race!";
    case 680: return "\tYou've cleared all Rusko missions!\nA new car is now available\nfor Rusko' Kart race!";
    case 681: return "\tYou've cleared all Grumbols missions!\nA new car is now available\nfor Grumbols' Kart race!";
    case 682: return "\tYou've cleared all Noctel missions!\nA new car is now available\nfor Noctel's Kart race!";
    case 683: return "\tYou've cleared all Vorbex missions!\nA new car is now available\nfor Vorbex's Kart race!";
    case 684: return "\tYou've cleared all Zirra missions!\nA new car is now available\nfor Zirra's Kart race!";
    case 685: return "\tYou've cleared all Tavik\nmissions with Rank \"A.\"";
    case 686: return "\tNew Tavik costume is now\navailable for the 2P versus mode.  ";
    case 687: return "\tYou've cleared all Rusko\nmissions with Rank \"A.\"";
    case 688: return "\tNew Rusko costume is now\navailable for the 2P versus mode.  ";
    case 689: return "\tYou've cleared all Grumbols\nmissions with Rank \"A.\"";
    case 690: return "\tNew Grumbols costume is now\navailable for the 2P versus mode.  ";
    case 691: return "\tYou've cleared all Noctel\nmissions with Rank \"A.\"";
    case 692: return "\tNew Noctel costume is now\navailable for the 2P versus mode.  ";
    case 693: return "\tYou've cleared all Vorbex\nmissions with Rank \"A.\"";
    case 694: return "\tNew Vorbex costume is now\navailable for the 2P versus mode.  ";
    case 695: return "\tYou've cleared all Zirra\nmissions with Rank \"A.\"";
    case 696: return "\tNew Zirra costume is now\navailable for the 2P versus mode.  ";
    case 697: return "\tCongratulations!\nYou've collected all of the emblems.\nA secret stage is unlocked.";
    case 699: return "\tNew 2P Battle Stages\nLevel 4 have been unlocked!";
    case 760: return "\tShow a test picture for five seconds.";
    case 761: return "\tIf the picture flickers or tears,";
    case 762: return "\tchoose the other display rate.";
    case 763: return "\tRun the game at 50 Hz.";
    case 764: return "\tFor televisions of the 50 Hz standard.";
    case 765: return "\tRun the game at 60 Hz.";
    case 766: return "\tFor televisions of the 60 Hz standard.";
    case 705: return "\tMaximum number of files exceeded.";
    case 707: return "\tThis file is defective. Do you want to format?";
    default:
        // A null here means the number is not a sound test description. The story texts come last
        // and answer an unknown number with an empty string, so this function does not return
        // null.
        if (const char* description = SoundTestDescriptionText(n)) return description;
        return MenuStoryTexts(n);
    }
}

// One cache slot. A number of -1 marks it free; otherwise the picture belongs to the keepMessage
// task that was started for it, if that task could be made.
struct MenuCachedPicture {
    std::int32_t number;
    EfMsgTex* picture;
};
MenuCachedPicture MenuMessageCache[MenuMessageCacheSize] = {};
bool MenuMessageCacheReady = false;

// Zeroed slots would carry number 0, which is a real text, and none would count as free. Both
// readers of the cache therefore call this first, and the flag stops later calls from wiping live
// entries.
void MenuMessageCacheInit() {
    if (MenuMessageCacheReady) return;
    for (MenuCachedPicture& entry : MenuMessageCache) entry = {-1, nullptr};
    MenuMessageCacheReady = true;
}

bool MenuTextCentred(const char* text) { return text && (text[0] == 7 || text[0] == 9); }

// Counts the life down in the work's mode byte. A life of 2 becomes 1 on the first run and 0 on
// the second, which frees the task. The byte is read as signed, so a life should stay within 1 to
// 127.
void keepMessageExec(Task* task) {
    auto life = static_cast<std::int8_t>(task->work->mode);
    task->work->mode = static_cast<std::uint8_t>(--life);
    if (life <= 0) TaskFree(task);
}

// Releases the picture and then empties its cache slot, so that MenuMessageDraw makes a new
// picture instead of drawing a freed one. Entry 0xFF lies outside the cache and touches no slot,
// which requires the cache size to stay at 255 or less.
void keepMessageDestroy(Task* task) {
    EfMsgTexFree(static_cast<EfMsgTex*>(task->userData.pointer));
    task->userData.pointer = nullptr;
    const std::uint8_t entry = task->work ? task->work->id : 0xFF;
    if (entry < MenuMessageCacheSize) MenuMessageCache[entry] = {-1, nullptr};
}

// A task that frees the picture after `life` frames (and empties its cache entry,
// 0xFF none). False when it could not be made.
bool MenuMessageKeep(EfMsgTex* picture, int life, std::uint8_t entry) {
    Task* task = TaskCreateWithWork(2, "keepMessage", keepMessageExec, TaskWithWork);
    if (!task || !task->work) {
        // The destructor is not set yet, so the picture is still the caller's after a false
        // return. After a true return it belongs to the task.
        if (task) TaskFree(task);
        return false;
    }
    task->work->mode = static_cast<std::uint8_t>(life);
    task->work->id = entry;
    task->userData.pointer = picture;
    task->destructor = keepMessageDestroy;
    return true;
}

// Takes x apart from position because the callers work out centring themselves; position[0] is not
// read here.
void MenuPictureDraw(const char* what, EfMsgTex* picture, float x, const float* position,
                     std::uint32_t colour) {
    EfMsgTexDrawAs(what, picture, x, position[1], colour, position[2]);
}

// A picture made for this call only, drawn and let go two frames later; `around`
// centres it on the caller's x.
void MenuTextOnce(const char* what, const char* text, const float* position, bool around, std::uint32_t colour) {
    EfMsgTex* picture = EfMsgTexCreate(text ? text : "", TextLanguage);
    if (!picture) return;
    const float half = static_cast<float>(picture->boxWidth) / 2.0f;
    // The screen is taken as 640 wide. A box 200 wide starts at 220 when the text opens with a
    // centring code, which takes precedence over `around`; with `around` and position[0] at 400 it
    // starts at 300.
    const float x = MenuTextCentred(text) ? 320.0f - half : around ? position[0] - half : position[0];
    MenuPictureDraw(what, picture, x, position, colour);
    // On success the task owns the picture; without a task it has to be freed here or it would
    // leak.
    if (!MenuMessageKeep(picture, 2, 0xFF)) EfMsgTexFree(picture);
}

} // namespace

// Gives an empty string for numbers out of range, so callers can use the result without a null
// test.
const char* FrontEndText(int n) {
    if (n < 0 || n >= FrontEndTextCount) return "";
    // Every text language and both prompt sets share the texts of this table.
    return MenuTextsEnglish(n);
}

// Makes a new picture on each call, outside the cache and without a keepMessage task, so releasing
// it is up to the caller. The result can be null, as it can for the other users of EfMsgTexCreate.
EfMsgTex* MenuMessagePicture(int n) { return EfMsgTexCreate(FrontEndText(n), TextLanguage); }

void OptionsCaptionDraw(int n, float scale) {
    const float at[3] = {0.0f, 400.0f, -12.0f};
    MenuMessageDraw(n, at, scale);
}

// Counts breaks, not lines: text 164 has one break and so takes two lines, while an empty text
// gives 0.
int MenuMessageLineBreaks(int n) {
    const char* text = FrontEndText(n);
    return static_cast<int>(std::count(text, text + std::strlen(text), '\n'));
}

// Draws from the cache when the text is there, and otherwise makes the picture, stores it if a
// slot is free and hands it to a task. A picture that cannot be made draws nothing and leaves the
// cache as it was.
void MenuMessageDraw(int n, const float* position, float scale) {
    MenuMessageCacheInit();
    const char* text = FrontEndText(n);
    int entry = -1;
    for (int i = 0; i < MenuMessageCacheSize; ++i)
        if (MenuMessageCache[i].number == n) entry = i;
    EfMsgTex* picture = entry >= 0 ? MenuMessageCache[entry].picture : nullptr;
    const bool made = !picture;
    if (made) {
        picture = EfMsgTexCreate(text, TextLanguage);
        if (!picture) return;
        // The lookup is over; from here entry means the free slot to fill, and it stays -1 when
        // the cache is full.
        entry = -1;
        for (int i = 0; i < MenuMessageCacheSize && entry < 0; ++i)
            if (MenuMessageCache[i].number == -1) entry = i;
        if (entry >= 0) MenuMessageCache[entry] = {n, picture};
    }
    const float x =
        MenuTextCentred(text) ? 320.0f - scale * static_cast<float>(picture->boxWidth) / 2.0f : position[0];
    MenuPictureDraw("menu.message", picture, x, position, 0xFFFFFFFFu);
    // A cached picture already has its task. Drawing it again does not prolong its life, so a text
    // shown for longer is remade after its 120 frames run out.
    if (!made) return;
    if (entry >= 0) {
        // Without its task the cache keeps the picture.
        MenuMessageKeep(picture, 120, static_cast<std::uint8_t>(entry));
    } else if (!MenuMessageKeep(picture, 2, 0xFF)) {
        // The cache is full: a picture nobody keeps is let go at once.
        EfMsgTexFree(picture);
    }
}

// Text 77 opens with a tab, so it is centred on the screen and position[0] has no effect.
void MenuCaptionDraw(const float* position) {
    MenuTextOnce("menu.caption", FrontEndText(77), position, false, 0x800000FFu);
}

// position[0] is the left edge unless the text opens with a centring code. Each call makes its own
// picture, even for the same text.
void MenuTextDraw(const char* text, const float* position) {
    MenuTextOnce("menu.text", text, position, false, 0xFFFFFFFFu);
}

void MenuTextDrawAround(const char* text, const float* position) {
    MenuTextOnce("menu.text", text, position, true, 0xFFFFFFFFu);
}

// Gives the number of the text held in a slot, or -1 for a free slot as well as for an index
// outside the cache.
std::int32_t MenuMessageCached(int entry) {
    MenuMessageCacheInit();
    return entry >= 0 && entry < MenuMessageCacheSize ? MenuMessageCache[entry].number : -1;
}
