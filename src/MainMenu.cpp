// The main-menu hub (screen 1): the top list, the single-player, extras and
// options lists on newMenu's pages, the quit dialog, and the ways into the
// other screens and the platform's pages. Entries that are still locked, or
// whose platform page the shell did not give, answer with the refused sound.
#include "src/FrontEndInternal.h"

#include "platform/loading/Loading.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"

namespace {

// Runs the hub as a state machine on MenuSubState, which MainMenuUpdate reads on each call. A list
// has an opening state, which waits until the menu is no longer busy and then gives the page its
// highlight, and a second state that reads the pad. Accepting an entry closes or hides what is on
// show and sets a leaving state, which prepares the next screen and hands over by writing
// MenuScreenId. Cursors, highlights and lock bytes live in NewMenuState's pages;
// MainMenuEntriesSet fills the locks that the cursor moves and the accept checks rely on.
constexpr std::uint32_t MainMenuBonusFrames = 1080000u;
// Message numbers by cursor position, for the single-player list here and the extras list below.
const std::int16_t MainMenuSingleCaptions[4] = {13, 15, 17, 79};
const std::int16_t MainMenuExtrasCaptions[4] = {19, 20, 21, 30};

NewMenuPageState& MainMenuPage(int page) { return NewMenuState.pages[page]; }

void MainMenuCaption(int message) {
    const float at[3] = {0.0f, 400.0f, -12.0f};
    MenuMessageDraw(message, at, 1.0f);
}

void MainMenuTitleHide() {
    AlphaTitleState.head.shown = 0;
    AlphaTitleState.head.inputOn = 0;
}

// Both the menu and the title must have come to rest; most ways out of the single-player list wait
// for this.
bool MainMenuSettled() { return !NewMenuState.head.busy && !AlphaTitleState.head.busy; }

// The threshold is 1080000 frames, which is 5 hours at 60 frames a second.
bool MainMenuBonusUnlocked() { return SaveBlockLive.totalPlayTime >= MainMenuBonusFrames; }

// A shell without the pauseActive hook counts as not paused.
bool MainMenuPlatformPaused() { return MenuPlatform.pauseActive && MenuPlatform.pauseActive(); }

// The cursor is left as it is, so a list opens again on the entry where it was closed.
void MainMenuListClose(int page) {
    MainMenuPage(page).shown = 0;
    MainMenuPage(page).highlight = 0;
}

// Top list, slot 5 empty and stepped over.
void MainMenuTopMove(NewMenuPageState& top, int step) {
    int cursor = top.cursor + step;
    // Down from 4 lands on 5 and goes on to 6; up from 6 lands on 5 and goes on to 4.
    if (cursor == 5) cursor += step;
    // The list does not wrap: a step past either end changes nothing and makes no sound.
    if (cursor < 0 || cursor > 6) return;
    top.cursor = static_cast<std::int8_t>(cursor);
    MenuSound(MenuSeMove);
}

void MainMenuTopAccept(NewMenuPageState& top) {
    switch (top.cursor) {
    case 0:
        MenuSound(MenuSeAccept);
        MainMenuListClose(NewMenuPageTop);
        // With fewer than two open entries there is nothing to choose, so the list is skipped and
        // state 5 leaves straight for entry 0, which MainMenuEntriesSet keeps open.
        if (MainMenuSingleEnabledCount() >= 2) {
            MainMenuPage(NewMenuPageSingle).shown = 1;
            MenuSubState = 3;
        } else {
            MainMenuPage(NewMenuPageSingle).cursor = 0;
            MenuSubState = 5;
        }
        break;
    case 1:
        if (!PadPortConnected[1]) {
            MenuSound(MenuSeRefused);
            break;
        }
        MenuSound(MenuSeAccept);
        NewMenuHide();
        MainMenuTitleHide();
        MenuSubState = 14;
        break;
    case 2:
        // Tested here because state 23 calls this hook without a test of its own.
        if (!MenuPlatform.leaderboardUpdate) {
            MenuSound(MenuSeRefused);
            break;
        }
        MenuSound(MenuSeAccept);
        // While the platform reports a pause, the top list stays open and the sub state does not
        // change.
        if (MainMenuPlatformPaused()) {
            MenuPlatform.pauseBegin();
        } else {
            MainMenuListClose(NewMenuPageTop);
            MenuSubState = 23;
        }
        break;
    case 3:
        if (!MenuPlatform.achievementsOverlay) {
            MenuSound(MenuSeRefused);
            break;
        }
        // The overlay comes up over the hub, so the list stays open and the top list goes on
        // reading the pad.
        if (MainMenuPlatformPaused()) MenuPlatform.pauseBegin();
        else MenuPlatform.achievementsOverlay();
        MenuSound(MenuSeAccept);
        break;
    case 4:
        MenuSound(MenuSeAccept);
        MainMenuListClose(NewMenuPageTop);
        MainMenuPage(NewMenuPageOptions).shown = 1;
        MenuSubState = 15;
        break;
    case 6:
        MenuSound(MenuSeAccept);
        // The dialog starts on No, so a second quick accept does not quit.
        PauseYes = 0;
        MenuSubState = 17;
        break;
    default: break;
    }
}

void MainMenuTopList() {
    NewMenuPageState& top = MainMenuPage(NewMenuPageTop);
    const std::uint32_t pressed = MenuPressed[0];
    NowLoadingMode = 1;
    MainMenuCaption(top.cursor);
    // One direction or button is handled per update, with up first, then down, accept and back.
    if (pressed & PadUp) {
        MainMenuTopMove(top, -1);
    } else if (pressed & PadDown) {
        MainMenuTopMove(top, 1);
    } else if (pressed & MenuPressAccept) {
        MainMenuTopAccept(top);
    } else if (pressed & PadB) {
        MenuSound(MenuSeBack);
        NewMenuHide();
        TitleScreenEnter();
        MenuScreenId = 0;
    }
}

// Back from a list to the top list.
void MainMenuBackToTop(int page) {
    MainMenuListClose(page);
    MainMenuPage(NewMenuPageTop).shown = 1;
    // State 1, not 2: the top page lost its highlight when it was closed, and state 1 gives it
    // back once the menu is no longer busy.
    MenuSubState = 1;
    MenuSound(MenuSeBack);
}

void MainMenuSingleList() {
    NewMenuPageState& single = MainMenuPage(NewMenuPageSingle);
    const std::uint32_t pressed = MenuPressed[0];
    // The mask keeps the index inside the four captions.
    MainMenuCaption(MainMenuSingleCaptions[single.cursor & 3]);
    if (pressed & PadRight) {
        NewMenuCursorNext(&single, 4);
    } else if (pressed & PadLeft) {
        NewMenuCursorPrev(&single);
    } else if (pressed & PadB) {
        MainMenuBackToTop(NewMenuPageSingle);
    } else if (pressed & MenuPressAccept) {
        // Stage select and kart need their unlocks.
        if (!MainMenuSingleEnabled(single.cursor)) {
            MenuSound(MenuSeRefused);
            return;
        }
        MenuSound(MenuSeAccept);
        NewMenuHide();
        // For entry 0 the title is left to MainMenuSingleLeave, which hides it in the same step
        // that changes the screen.
        if (single.cursor != 0) MainMenuTitleHide();
        // The kart screen reached from this list is the one-player one.
        if (single.cursor == 2) KartRaceState.twoPlayer = 0;
        MenuSubState = 5;
    }
}

void MainMenuSingleLeave() {
    switch (MainMenuPage(NewMenuPageSingle).cursor) {
    case 0:
        // The menu and title are hidden here too, because with a single open entry the top list
        // comes straight to state 5 without hiding either.
        NewMenuHide();
        MainMenuTitleHide();
        MainMenuModulesLoad();
        // Entered from the hub, the story select's back leads to the hub
        // again, whatever an earlier visit from the emblem results left.
        StoryMainState.returnToEmblems = 0;
        MenuScreenId = 2;
        break;
    case 1:
        // Leaving the function keeps state 5, so the test is repeated on each update until the
        // pictures have settled. Entries 2 and 3 wait in the same way; entry 0 goes at once.
        if (!MainMenuSettled()) break;
        StageSelectModulesActivate();
        MenuScreenId = 3;
        break;
    case 2:
        if (!MainMenuSettled()) break;
        KartRaceState.returnByte = 0;
        KartModulesActivate();
        MenuScreenId = 10;
        break;
    case 3:
        if (!MainMenuSettled()) break;
        BossAttackState.returnByte = 0;
        BossAttackModulesActivate();
        MenuScreenId = 12;
        break;
    default: break;
    }
}

void MainMenuExtrasList() {
    NewMenuPageState& extras = MainMenuPage(NewMenuPageExtras);
    const std::uint32_t pressed = MenuPressed[0];
    MainMenuCaption(MainMenuExtrasCaptions[extras.cursor & 3]);
    if (pressed & PadRight) {
        NewMenuCursorNext(&extras, 4);
    } else if (pressed & PadLeft) {
        NewMenuCursorPrev(&extras);
    } else if (pressed & PadB) {
        // Back leads to the options list, since this list is opened from the first entry there.
        MainMenuListClose(NewMenuPageExtras);
        MainMenuPage(NewMenuPageOptions).shown = 1;
        MenuSubState = 15;
        MenuSound(MenuSeBack);
    } else if (pressed & MenuPressAccept) {
        NewMenuHide();
        MainMenuTitleHide();
        MenuSound(MenuSeAccept);
        MenuSubState = 11;
    }
}

void MainMenuExtrasLeave() {
    // State 11 stays set, so this is tried again on each update until the menu is no longer busy.
    if (NewMenuState.head.busy) return;
    // The cursor can only be 2 or 3 here, as MainMenuEntriesSet locks 0 and 1 and lifts the cursor
    // to 2; the other branch therefore serves entry 3.
    if (MainMenuPage(NewMenuPageExtras).cursor == 2) {
        EmblemResultModulesActivate();
        MenuScreenId = 15;
    } else {
        SoundTestModulesActivate();
        MenuScreenId = 8;
        ScreenEffectLoadBackdrop(4);
    }
}

void MainMenuOptionsMove(NewMenuPageState& options, int step) {
    int cursor = options.cursor + step;
    if (cursor < 0 || cursor > 5) return;
    // Until the bonus is unlocked, entry 1 is stepped over: down from 0 goes to 2, and up from 2
    // goes to 0.
    if (cursor == 1 && !MainMenuBonusUnlocked()) cursor += step;
    if (cursor < 0) return;
    options.cursor = static_cast<std::int8_t>(cursor);
    MenuSound(MenuSeMove);
}

// The platform page of an options entry, or null when the shell gave none.
const MenuPageHooks* MainMenuOptionPage(int entry) {
    // Entries 1, 2 and 3 map to pages 1, 2 and 0. Any other entry keeps -1 and gives null before
    // the page table is touched.
    int page = -1;
    if (entry == 1) page = 1;
    if (entry == 2) page = 2;
    if (entry == 3) page = 0;
    return page >= 0 && MenuPages[page].open ? &MenuPages[page] : nullptr;
}

void MainMenuOptionsAccept(NewMenuPageState& options) {
    const int entry = options.cursor;
    // Entries 0 and 4 need nothing from the shell, the others need their hook. The later states
    // call open and creditsOpen without a test, so an entry without its hook has to be refused
    // here.
    const bool available = entry == 0 || entry == 4 || (entry == 5 && MenuPlatform.creditsOpen) || MainMenuOptionPage(entry);
    if (!available) {
        MenuSound(MenuSeRefused);
        return;
    }
    MenuSound(MenuSeAccept);
    MainMenuListClose(NewMenuPageOptions);
    switch (entry) {
    case 0:
        MainMenuPage(NewMenuPageExtras).shown = 1;
        MenuSubState = 9;
        break;
    case 5:
        // NewMenuHide is not called for the credits: only the list, the title and the button
        // prompts go, while the menu head keeps its shown flag.
        MainMenuTitleHide();
        ButtonPromptsOn = 0;
        MenuSubState = 20;
        break;
    default:
        NewMenuHide();
        MainMenuTitleHide();
        // Entry 1 goes to state 26, 2 to 27 and 4 to 12; only entry 3 is left for 19.
        MenuSubState = entry == 1 ? 26 : entry == 2 ? 27 : entry == 4 ? 12 : 19;
        break;
    }
}

void MainMenuOptionsList() {
    NewMenuPageState& options = MainMenuPage(NewMenuPageOptions);
    const std::uint32_t pressed = MenuPressed[0];
    // The six options captions are numbered in a row, 7 to 12.
    MainMenuCaption(7 + options.cursor);
    if (pressed & PadUp) {
        MainMenuOptionsMove(options, -1);
    } else if (pressed & PadDown) {
        MainMenuOptionsMove(options, 1);
    } else if (pressed & PadB) {
        MainMenuBackToTop(NewMenuPageOptions);
    } else if (pressed & MenuPressAccept) {
        MainMenuOptionsAccept(options);
    }
}

void MainMenuQuitDialog() {
    const std::uint32_t pressed = MenuPressed[0];
    PauseQuitQuestion = 1;
    MessageBoxDrawYesNo(PauseConfirmText(TextLanguage, 4), static_cast<int>(PauseYes));
    // Left always picks Yes and right always No, whichever was set before.
    if (pressed & PadLeft) {
        MenuSound(MenuSeMove);
        PauseYes = 1;
    } else if (pressed & PadRight) {
        MenuSound(MenuSeMove);
        PauseYes = 0;
    } else if ((pressed & MenuPressAccept) && PauseYes) {
        // Accept on Yes has to be tested before the branch below, which takes any accept: there,
        // accept on No and the back button both close the dialog.
        MenuSound(MenuSeAccept);
        MenuSubState = 18;
    } else if (pressed & (MenuPressAccept | PadB)) {
        MenuSound(MenuSeBack);
        PauseQuitQuestion = 0;
        // Straight to state 2, because the top page kept its shown flag and highlight under the
        // dialog.
        MenuSubState = 2;
    }
}

// A platform page opened once the hub's pictures have gone.
void MainMenuPageOpen(int page, int screen) {
    // Called on each update while its state lasts; once the menu is no longer busy it opens the
    // page and changes the screen in one go.
    if (NewMenuState.head.busy) return;
    MenuPages[page].open();
    MenuScreenId = screen;
    if (page == 0) ScreenEffectLoadBackdrop(3);
}

void MainMenuCredits() {
    switch (MenuSubState) {
    case 20:
        if (NewMenuState.head.busy) return;
        MenuPlatform.creditsOpen();
        MenuSubState = 21;
        break;
    case 21:
        if (MenuPlatform.creditsDraw) MenuPlatform.creditsDraw();
        // Without an update hook the credits end after a single pass; with one they last until it
        // returns 1.
        if (!MenuPlatform.creditsUpdate || MenuPlatform.creditsUpdate() == 1) MenuSubState = 22;
        break;
    case 22:
        if (MenuPlatform.creditsClose) MenuPlatform.creditsClose();
        // The title and the hub's modules are set up again before the options page is shown, and
        // state 15 then waits for it as after any other opening.
        TitleScreenEnter();
        MainMenuModulesActivate();
        MainMenuPage(NewMenuPageOptions).shown = 1;
        NewMenuState.head.shown = 1;
        MenuSubState = 15;
        break;
    default: break;
    }
}

} // namespace

int MainMenuSingleEnabledCount() {
    int enabled = 0;
    for (int i = 0; i < 4; ++i) enabled += MainMenuSingleEnabled(i) ? 1 : 0;
    return enabled;
}

bool MainMenuSingleEnabled(int entry) {
    // The range is tested before the byte is read. In these bytes 0 means open and anything else
    // locked.
    return entry >= 0 && entry < 4 && MainMenuPage(NewMenuPageSingle).bytes[entry] == 0;
}

void MainMenuEntriesSet() {
    NewMenuBlock& s = NewMenuState;
    s.language = TextLanguage != 0 ? 1 : 0;
    s.variant = s.language;
    std::int8_t* single = s.pages[NewMenuPageSingle].bytes;
    single[0] = 0;
    // Either of the two flags opens the entry; the byte is 1, locked, only when both are clear.
    // Entries 2 and 3 follow the same rule.
    single[1] = (ProgressFlagByte(ProgressStageSelectA) || ProgressFlagByte(ProgressStageSelectB)) ? 0 : 1;
    single[2] = (ProgressFlagByte(ProgressKartA) || ProgressFlagByte(ProgressKartB)) ? 0 : 1;
    single[3] = (MenuStoryCleared(0) || MenuStoryCleared(1)) ? 0 : 1;
    std::int8_t* extras = s.pages[NewMenuPageExtras].bytes;
    extras[0] = extras[1] = 1;
    extras[2] = extras[3] = 0;
    // Entries 0 and 1 were just locked, so a cursor resting on one is moved to the first open
    // entry.
    if (s.pages[NewMenuPageExtras].cursor < 2) s.pages[NewMenuPageExtras].cursor = 2;
}

// Shows the list that belongs to the way back and sets its opening state, which waits and then
// adds the highlight. A number without a case only shows the menu head.
void NewMenuSetReturnState(std::int32_t entry) {
    NewMenuState.head.shown = 1;
    switch (entry) {
    case 0:
        // The same limit as in MainMenuTopAccept: a list with a single open entry is not shown,
        // and the top list takes its place.
        if (MainMenuSingleEnabledCount() < 2) {
            MainMenuPage(NewMenuPageTop).shown = 1;
            MenuSubState = 1;
        } else {
            MainMenuPage(NewMenuPageSingle).shown = 1;
            MenuSubState = 3;
        }
        break;
    case 2:
        MainMenuPage(NewMenuPageExtras).shown = 1;
        MenuSubState = 9;
        break;
    case 3:
        MainMenuPage(NewMenuPageTop).shown = 1;
        MenuSubState = 1;
        break;
    case 4:
        MainMenuPage(NewMenuPageOptions).shown = 1;
        MenuSubState = 15;
        break;
    default: break;
    }
}

void NewMenuCursorNext(NewMenuPageState* list, int count) {
    // Looks for the next open entry to the right. With bytes 0, 1, 0, 1 the cursor goes from 0 to
    // 2; from 2 it finds nothing and stays, without a sound.
    for (int i = list->cursor + 1; i < count; ++i) {
        if (list->bytes[i]) continue;
        list->cursor = static_cast<std::int8_t>(i);
        MenuSound(MenuSeMove);
        return;
    }
}

void NewMenuCursorPrev(NewMenuPageState* list) {
    // The same search to the left, ending at 0. In the extras list a cursor on 2 stays there, as 0
    // and 1 are locked.
    for (int i = list->cursor - 1; i >= 0; --i) {
        if (list->bytes[i]) continue;
        list->cursor = static_cast<std::int8_t>(i);
        MenuSound(MenuSeMove);
        return;
    }
}

// Only the head and the prompts are switched off; the pages keep their own shown flags, which
// MainMenuListClose clears.
void NewMenuHide() {
    NewMenuState.head.shown = 0;
    NewMenuState.head.inputOn = 0;
    ButtonPromptsOn = 0;
}

std::int32_t MainMenuUpdate() {
    NewMenuBlock& s = NewMenuState;
    // Read afresh on each call, so plugging in or pulling out the second pad shows at once.
    s.secondPadMissing = PadPortConnected[1] ? 0 : 1;
    switch (MenuSubState) {
    case 0:
        if (MenuPlatform.leaderboardClientPrepare) MenuPlatform.leaderboardClientPrepare();
        s.head.shown = 1;
        s.head.inputOn = 1;
        MainMenuPage(NewMenuPageTop).shown = 1;
        MenuSubState = 1;
        break;
    case 1:
        // The pad is not read until the menu is no longer busy, so presses made during the opening
        // do not move the cursor.
        if (s.head.busy) break;
        MainMenuPage(NewMenuPageTop).highlight = 1;
        MenuSubState = 2;
        break;
    case 2: MainMenuTopList(); break;
    case 3:
        if (s.head.busy) break;
        MainMenuPage(NewMenuPageSingle).highlight = 1;
        MenuSubState = 4;
        break;
    case 4: MainMenuSingleList(); break;
    case 5: MainMenuSingleLeave(); break;
    case 9:
        if (s.head.busy) break;
        MainMenuPage(NewMenuPageExtras).highlight = 1;
        MenuSubState = 10;
        break;
    case 10: MainMenuExtrasList(); break;
    case 11: MainMenuExtrasLeave(); break;
    case 12:
        if (s.head.busy) break;
        OptionsModulesActivate();
        MenuScreenId = 6;
        ScreenEffectLoadBackdrop(2);
        break;
    case 14:
        if (s.head.busy) break;
        BattleMusicStart();
        MenuScreenId = 16;
        break;
    case 15:
        if (s.head.busy) break;
        MainMenuPage(NewMenuPageOptions).highlight = 1;
        MenuSubState = 16;
        break;
    case 16: MainMenuOptionsList(); break;
    case 17: MainMenuQuitDialog(); break;
    case 18:
        // Nothing leads out of state 18, so the hook is called again on each update for as long as
        // the program runs.
        if (MenuPlatform.quit) MenuPlatform.quit();
        break;
    case 19: MainMenuPageOpen(0, 21); break;
    case 20:
    case 21:
    case 22: MainMenuCredits(); break;
    case 23:
        if (s.head.busy) break;
        // A result of 1 ends the leaderboard and brings the top list back; until then the page is
        // drawn after each update.
        if (MenuPlatform.leaderboardUpdate() == 1) {
            MainMenuPage(NewMenuPageTop).shown = 1;
            MainMenuPage(NewMenuPageTop).highlight = 1;
            MenuSubState = 1;
        } else if (MenuPlatform.leaderboardDraw) {
            MenuPlatform.leaderboardDraw();
        }
        break;
    case 26: MainMenuPageOpen(1, 22); break;
    case 27: MainMenuPageOpen(2, 23); break;
    default: break;
    }
    return 0;
}
