// The two-player battle screen (screen 16): a second pad joins, the players
// pick a battle kind, their characters, a stage and its rules (or a random
// battle, a garden contest or the two-player kart race), and the choice is
// handed over to play. battleA and battleB draw what this screen writes.
#include "src/FrontEndInternal.h"

#include "platform/input/Controllers.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"

#include <algorithm>

// Runs the battle setup as a state machine over MenuSubState, one step per BattleScreenUpdate
// call: 0 and 1 open the view, 13 to 15 join the second pad, 2 picks the kind, 3 and 4 the
// characters, 5 and 8 to 10 the stage and rules, and 6, 7, 11 and 12 leave. The handlers write
// what is to be shown into the battleA and battleB blocks and wait on busy flags where a fade or
// slide must finish first. This block holds what lasts between steps: cursors, ready flags,
// counters and the last slots.
BattleScreenValues BattleScreen = {};

// Slots 0 to 5 hold entries that BattleEntrySet leaves as they are; slots 6 to 11 hold ones it
// turns into a base character with the extra flag. Slot 8, for instance, is entry 15, which plays
// as character 4.
const std::int8_t BattleSlotEntries[BattleSlotCount] = {0, 1, 6, 7, 4, 5, 8, 12, 15, 16, 13, 14};
// A cursor is an index into a row here, not a slot. Rows are packed from the left and padded with
// -1, which BattleCursorMove takes as the end. In kind 2, cursor 3 means slot 5.
const std::int8_t BattleKindSlots[BattleKindCount][BattleSlotCount] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {6, 0, 1, 7, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 8, 9, 5, -1, -1, -1, -1, -1, -1, -1, -1},
    {2, 10, 11, 3, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1},
};

namespace {

// Kinds 4 and 5 use 555 and 554, so the message can't be computed from the kind.
const std::int16_t BattleKindMessages[BattleKindCount] = {550, 551, 552, 553, 555, 554, 556};
const std::int16_t BattleSlotVoices[BattleSlotCount] = {1585, 1576, 1695, 1692, 1322, 1323,
                                                        2683, 2714, 2724, 2688, 2699, 2710};
// Random battles: the characters of each kind (speed, hunt, shoot).
const std::int8_t BattleRandomEntries[3][4] = {{0, 1, 8, 12}, {4, 5, 15, 16}, {6, 7, 13, 14}};
// Draws of a random battle before it takes the first allowed cell.
constexpr int BattleRandomDraws = 64;

BattleAState& A() { return BattleAStateBlock; }
BattleBState& B() { return BattleBStateBlock; }

int BattleKind() { return std::clamp<int>(A().battleKind, 0, BattleKindCount - 1); }

// The slot under a player's cursor, -1 none.
int BattleSlotOf(int player) {
    // A cursor of -1 and a padded cell both come out as -1, so callers need only one test.
    const int index = BattleScreen.cursor[player];
    if (index < 0 || index >= BattleSlotCount) return -1;
    return BattleKindSlots[BattleKind()][index];
}

// battleADisplay draws this message until another number replaces it; a negative one draws
// nothing.
void BattleHelp(std::int32_t message) { A().message = message; }

bool BattleGardenContestOpen(int contest) { return SaveBlockLive.gardenFlags[contest] != 0; }
bool BattleKartOpen() { return SaveBlockLive.stages[60].grade[0] != 0 && SaveBlockLive.stages[61].grade[0] != 0; }

// A character entry becomes the player's character: extra characters play as
// their base character with the extra flag set.
void BattleEntrySet(int player, int entry, int costume) {
    // Entry 13 gives character 6 with the flag 1 and costume 0. Entry 6 gives the same character
    // with the flag 0 and the costume passed in, so the flag is what tells the two apart.
    static const struct {
        int entry, base;
    } extras[] = {{8, 0}, {12, 1}, {13, 6}, {14, 7}, {15, 4}, {16, 5}};
    int character = entry & 0x7F;
    int extra = 0;
    for (const auto& e : extras)
        if (entry == e.entry) {
            character = e.base;
            extra = 1;
        }
    CharacterVariant[player] = static_cast<std::uint8_t>(extra);
    CharacterCostume[player] = static_cast<std::uint8_t>(extra ? 0 : costume);
    if (player == 0) SetPlayer1Character(character);
    else PlayerCharacter[1] = character;
}

// The random battle does the same work in BattleRandomSetup and BattleLeaveForKind, so a change
// here may be needed there too.
void BattleHandOverCommon() {
    StoryReset();
    DemoMode = 0;
    NextMode = ModeEnterStage;
}

// Both pads drive the list. Directions are tested first, so an accept in the same update as a move
// is ignored. The ends at kinds 0 and 6 do not wrap, though the move sound still plays there.
void BattleKindList() {
    BattleAState& a = A();
    const std::uint32_t pressed = MenuPressed[0] | MenuPressed[1];
    BattleHelp(BattleKindMessages[BattleKind()]);
    if (pressed & PadRight) {
        a.battleKind = static_cast<std::int8_t>(std::min(6, a.battleKind + 1));
        MenuSound(MenuSeMove);
    } else if (pressed & PadLeft) {
        a.battleKind = static_cast<std::int8_t>(std::max(0, a.battleKind - 1));
        MenuSound(MenuSeMove);
    } else if (pressed & PadB) {
        MenuSound(MenuSeBack);
        BattleScreenHide();
        MenuSubState = 6;
    } else if (pressed & MenuPressAccept) {
        const int kind = BattleKind();
        // A closed kind can be highlighted but not entered; BattleMusicStart fills these flags.
        if (!a.kindOpen[kind]) {
            MenuSound(MenuSeRefused);
            return;
        }
        MenuSound(MenuSeAccept);
        switch (kind) {
        case 0:
            BattleScreenHide();
            MenuSubState = 7;
            break;
        case 1:
        case 2:
        case 3:
            // The cursors start on the kind's two base characters. Kind 1's row is 6, 0, 1, 7, so
            // cursors 1 and 2 give slots 0 and 1. Kinds 2 and 3 have theirs at the ends of the
            // four, hence cursors 0 and 3.
            BattleScreen.cursor[0] = kind == 1 ? 1 : 0;
            BattleScreen.cursor[1] = kind == 1 ? 2 : 3;
            BattleScreen.ready[0] = BattleScreen.ready[1] = 0;
            // Hiding the kind list also lets the players' tags draw, and cameraRunning starts the
            // camera along the kind's path.
            a.kindPanelShown = 0;
            a.labelsShown = 1;
            a.cameraRunning = 1;
            MenuSubState = 3;
            break;
        case 4:
        case 5: MenuSubState = 7; break;
        default:
            BattleScreenHide();
            MenuSubState = 12;
            break;
        }
    }
}

// Each player acts through its own pad. A ready player's cursor and costume are locked until B
// clears the flag. Going back to the kind list takes a B while neither is ready; with the other
// player ready, it only plays the sound.
void BattleCharacters() {
    BattleAState& a = A();
    BattleCursorsToSlots();
    BattleSlotsRefresh();
    BattleHelp(557);
    for (int player = 0; player < 2; ++player) {
        const std::uint32_t pressed = MenuPressed[player];
        if (!BattleScreen.ready[player]) {
            if (pressed & PadRight) {
                BattleCursorMove(player, 1);
            } else if (pressed & PadLeft) {
                BattleCursorMove(player, -1);
            } else if (pressed & PadUp) {
                const int slot = BattleSlotOf(player);
                // The costume belongs to the slot, not to the player, so it stays chosen when the
                // cursor moves on. Only slots 0 to 5 are marked available.
                if (slot >= 0 && a.characters[slot].costumeAvailable) {
                    a.characters[slot].costumeChosen ^= 1;
                    MenuSound(MenuSeMove);
                }
            } else if (pressed & MenuPressAccept) {
                BattleScreen.ready[player] = 1;
                MenuSound(MenuSeAccept);
                BattleCharacterVoice(player);
            }
        }
        if (pressed & PadB) {
            MenuSound(MenuSeBack);
            if (BattleScreen.ready[player]) {
                BattleScreen.ready[player] = 0;
            } else if (!BattleScreen.ready[0] && !BattleScreen.ready[1]) {
                a.kindPanelShown = 1;
                a.labelsShown = 0;
                a.cameraRunning = 0;
                MenuSubState = 2;
                return;
            }
        }
    }
    // Published a second time so that the view gets this update's moves and not those of the one
    // before.
    BattleCursorsToSlots();
    if (BattleScreen.ready[0] && BattleScreen.ready[1]) {
        // State 4 counts from here, so its pause starts over each time both become ready.
        BattleScreen.readyCounter = 0;
        MenuSubState = 4;
    }
}

// Runs before the input is read, so the text belongs to the cursor the update started with. Column
// 0 has a message per row, 632 for row 2, while the stage columns share 628.
void BattleStageHelp() {
    const BattleBState& b = B();
    if (b.onRulesLine) BattleHelp(634);
    else if (!BattleStageAllowed(b.levelRow, b.column)) BattleHelp(629);
    else BattleHelp(b.column == 0 ? 630 + b.levelRow : 628);
}

// Column 0 is the random choice and exists in each row; columns 1 to 3 are table cells 0 to 2.
// Rows 0 and 3 have no third cell, so column 3 is missing there.
bool BattleCellExists(int row, int column) {
    if (column == 0) return true;
    return BattleBCell(BattleKind(), row, column - 1) >= 0;
}

void BattleStageGrid() {
    BattleBState& b = B();
    const std::uint32_t pressed = MenuPressed[0] | MenuPressed[1];
    BattleStageHelp();
    // A move to a shorter row can leave the cursor past its end. One step back is enough because
    // rows have two or three cells: column 3 of row 1 becomes column 2 in row 0.
    const auto columnFits = [&b] {
        if (!BattleCellExists(b.levelRow, b.column)) b.column = static_cast<std::int8_t>(b.column - 1);
    };
    if (pressed & PadB) {
        MenuSound(MenuSeBack);
        // The scene and label flags must be set again because battleAExec clears them while its
        // view is hidden. State 9 then waits for battleB to slide out.
        b.head.shown = 0;
        A().head.shown = 1;
        A().sceneShown = 1;
        A().labelsShown = 1;
        MenuSubState = 9;
    } else if (pressed & PadUp) {
        if (b.onRulesLine) return;
        MenuSound(MenuSeMove);
        // The rules line lies above row 0. The column is kept while the cursor is on it, so moving
        // down returns to the same cell.
        if (b.levelRow == 0) {
            b.onRulesLine = 1;
        } else {
            --b.levelRow;
            columnFits();
        }
    } else if (pressed & PadDown) {
        MenuSound(MenuSeMove);
        if (b.onRulesLine) {
            b.onRulesLine = 0;
            b.levelRow = 0;
        } else if (b.levelRow < 3) {
            ++b.levelRow;
        }
        columnFits();
    } else if (pressed & PadLeft) {
        if (b.onRulesLine || b.column <= 0) return;
        b.column = static_cast<std::int8_t>(b.column - 1);
        MenuSound(MenuSeMove);
    } else if (pressed & PadRight) {
        if (b.onRulesLine || b.column >= 3 || !BattleCellExists(b.levelRow, b.column + 1)) return;
        b.column = static_cast<std::int8_t>(b.column + 1);
        MenuSound(MenuSeMove);
    } else if (pressed & MenuPressAccept) {
        if (b.onRulesLine) {
            MenuSound(MenuSeAccept);
            b.rulesPanelShown = 1;
            b.ruleCursor = 0;
            b.done = 0;
            MenuSubState = 10;
        } else if (BattleStageAllowed(b.levelRow, b.column)) {
            MenuSound(MenuSeStart);
            // Records the slots and saves the menu state before BattleStart changes the globals.
            // Reason 10 makes BattleScreenResume reopen the stage select.
            BattleScreenLeave(10);
            FadeManagerState.head.shown = 1;
            MenuSubState = 11;
        } else {
            MenuSound(MenuSeRefused);
        }
    }
}

// Below the four rules comes the done line, kept as a separate flag while ruleCursor stays at 3,
// so going up from it lands on rule 3. B closes the panel from any line, accept only from done,
// and the rules stay as set either way.
void BattleRulesPanel() {
    BattleBState& b = B();
    const std::uint32_t pressed = MenuPressed[0] | MenuPressed[1];
    BattleHelp(b.done ? 635 : 636 + b.ruleCursor);
    if ((pressed & PadB) || ((pressed & MenuPressAccept) && b.done)) {
        MenuSound(MenuSeBack);
        b.rulesPanelShown = 0;
        MenuSubState = 8;
        return;
    }
    if (pressed & PadUp) {
        if (b.done) b.done = 0;
        else if (b.ruleCursor > 0) --b.ruleCursor;
        MenuSound(MenuSeMove);
    } else if (pressed & PadDown) {
        if (b.ruleCursor < 3) ++b.ruleCursor;
        else b.done = 1;
        MenuSound(MenuSeMove);
    } else if ((pressed & (PadLeft | PadRight)) && !b.done) {
        std::int8_t& rule = b.rules[b.ruleCursor];
        // Rule 1 refines rule 0's ring count; it is fixed while rule 0 is on.
        if (b.ruleCursor == 1 && b.rules[0]) return;
        // Left sets and right clears, so repeating a direction changes nothing; with both pressed,
        // left wins.
        rule = (pressed & PadLeft) ? 1 : 0;
        MenuSound(MenuSeMove);
    }
}

// The rule bytes of the runtime from the four toggles.
void BattleRulesApply() {
    // Rule 0 wins over rule 1: the first byte is 0 when rule 0 is set, else 2 with rule 1 set and
    // 1 without. The second byte is the inverse of rule 2. Rule 3 is left to BattleStart, which
    // turns it into TwoPlayerMode.
    const BattleBState& b = B();
    BattleRules[0] = static_cast<std::uint8_t>(b.rules[0] ? 0 : (b.rules[1] ? 2 : 1));
    BattleRules[1] = static_cast<std::uint8_t>(b.rules[2] ? 0 : 1);
}

// Returns 0 while the fade runs, and state 11 calls it again on the next update. The 1 goes out
// through BattleScreenUpdate once all the globals are set.
std::int32_t BattleStart() {
    if (FadeManagerState.head.busy) return 0;
    BattleBState& b = B();
    const int kind = BattleKind();
    BattleCharacterSet(1, BattleSlotOf(1));
    BattleCharacterSet(0, BattleSlotOf(0));
    int column = b.column;
    if (column == 0) {
        // A random stage of the row: the next allowed cell from a random column.
        const int first = static_cast<int>((FrontEndFrameCounter & 127u) % 3u) + 1;
        // Searches the row round from the start column. A counter of 5 starts at column 3; in row
        // 0 that cell is missing, so the next try wraps to column 1.
        column = -1;
        for (int i = 0; i < 3 && column < 0; ++i) {
            const int c = (first - 1 + i) % 3 + 1;
            if (BattleCellExists(b.levelRow, c) && BattleStageAllowed(b.levelRow, c)) column = c;
        }
        if (column < 0) {
            MenuSound(MenuSeRefused);
            MenuSubState = 8;
            return 0;
        }
    }
    SetStageNumber(static_cast<std::uint16_t>(BattleBCell(kind, b.levelRow, column - 1)));
    BattleChoiceMemoCheck();
    SplitScreen = kind != 3 ? 1 : 0;
    TwoPlayerKind = static_cast<std::uint8_t>(b.levelRow + 1);
    BattleRulesApply();
    TwoPlayerMode = b.rules[3] ? 2 : 1;
    BattleHandOverCommon();
    return 1;
}

// Serves kinds 0, 4 and 5 from state 7, returning 0 until battleA has come to rest.
std::int32_t BattleLeaveForKind() {
    if (A().head.busy) return 0;
    const int kind = BattleKind();
    if (kind == 4 || kind == 5) {
        BattleScreenLeave(9);
        StoryReset();
        GardenContest = static_cast<std::uint8_t>(kind == 4 ? 1 : 2);
        // Kept before stage 90 takes its place.
        PrevStageNumber = StageNumber;
        SetStageNumber(90);
        NextMode = ModeEnterStage;
        SetPlayer1Character(0);
        TwoPlayerMode = 0;
        SplitScreen = 0;
        DemoMode = 0;
        return 1;
    }
    if (!BattleRandomSetup()) {
        MenuSound(MenuSeRefused);
        // Sets state 0, so the hidden screen opens again.
        BattleMusicStart();
        return 0;
    }
    BattleScreenLeave(9);
    NextMode = ModeEnterStage;
    return 1;
}

// battleB shown at the stage select (its cursor as it stands), battleA hidden.
void BattleStageSelectShow() {
    // State 5 clears the stage cursor before calling this; BattleScreenResume does not.
    // cameraRunning stays set, so the camera is still at the end of its path when the players come
    // back.
    A().head.shown = 0;
    BattleBState& b = B();
    b.head.shown = 1;
    b.stagePanelShown = 1;
    b.rulesLineShown = 1;
    b.rulesPanelShown = 0;
    b.rowCount = 4;
    MenuSubState = 8;
}

void BattleBackToHub() {
    if (A().head.busy) return;
    // With this at 0, the next visit goes through the join pages again.
    BattleScreen.secondPad = 0;
    PlayerPortCount = 0;
    TwoPlayerMode = 0;
    MainMenuModulesActivate();
    NewMenuSetReturnState(3);
    MenuScreenId = 1;
}

} // namespace

// The open flags are worked out from the save on each call, so progress made since the last visit
// shows up.
void BattleMusicStart() {
    static const int rows[] = {11, 17, 19, 21};
    MenuModuleSetActivate(rows, 4);
    BgmPlayIfNew("btl_sel.adx");
    MenuSubState = 0;
    BattleScreen.ready[0] = BattleScreen.ready[1] = 0;
    BattleAState& a = A();
    for (int kind = 0; kind < 4; ++kind) a.kindOpen[kind] = 1;
    a.kindOpen[4] = BattleGardenContestOpen(0) ? 1 : 0;
    a.kindOpen[5] = BattleGardenContestOpen(1) ? 1 : 0;
    a.kindOpen[6] = BattleKartOpen() ? 1 : 0;
    for (int slot = 0; slot < 6; ++slot) a.characters[slot].costumeAvailable = 1;
    CharacterCostume[0] = CharacterCostume[1] = 0;
    ButtonPromptsOn = 1;
}

void BattleScreenResume(std::int32_t reason) {
    MenuStateRestore();
    BattleMusicStart();
    MenuScreenId = 16;
    MenuSubState = 0;
    if (reason != 10) return;
    BattleScreen.secondPad = 2;
    BattleScreen.ready[0] = BattleScreen.ready[1] = 0;
    // The memo holds slots and a cursor is a row index, so the row is searched. In kind 3, slot 11
    // is found at index 2; a slot the row lacks leaves the cursor at -1.
    BattleScreen.cursor[0] = BattleScreen.cursor[1] = -1;
    const int kind = BattleKind();
    for (int player = 0; player < 2; ++player)
        for (int index = 0; index < BattleSlotCount; ++index)
            if (BattleKindSlots[kind][index] == BattleScreen.lastSlots[player] && BattleKindSlots[kind][index] >= 0)
                BattleScreen.cursor[player] = index;
    BattleStageSelectShow();
}

void BattleScreenLeave(std::int32_t reason) {
    BattleScreen.lastSlots[0] = BattleSlotOf(0);
    BattleScreen.lastSlots[1] = BattleSlotOf(1);
    MenuStateSave();
    MenuReturnReason = reason;
}

void BattleScreenHide() {
    A().head.shown = 0;
    B().head.shown = 0;
    ButtonPromptsOn = 0;
}

// Every cell of the table is allowed: all of its content is in the game.
bool BattleStageAllowed(int row, int column) { return row >= 0 && row < 4 && column >= 0 && column <= 3; }

// Clears all the flags before marking the kind's row, so no character of the last kind stays on
// offer. battleA picks the light and the label fade by this flag.
void BattleSlotsRefresh() {
    BattleAState& a = A();
    for (BattleACharacter& c : a.characters) c.offered = 0;
    for (std::int8_t slot : BattleKindSlots[BattleKind()])
        if (slot >= 0) a.characters[slot].offered = 1;
}

// Two players can't share a cell, so the step jumps over the other's cursor: with cursors 1 and 2
// in kind 1, right takes player 0 to 3. If the jump leaves the row, the move is refused and the
// cursor stays.
bool BattleCursorMove(int player, int step) {
    const int other = BattleScreen.cursor[1 - player];
    int index = BattleScreen.cursor[player] + step;
    if (index == other) index += step;
    if (index < 0 || index >= BattleSlotCount || BattleKindSlots[BattleKind()][index] < 0) {
        MenuSound(MenuSeRefused);
        return false;
    }
    BattleScreen.cursor[player] = index;
    MenuSound(MenuSeMove);
    return true;
}

void BattleCursorsToSlots() {
    BattleAState& a = A();
    for (int player = 0; player < 2; ++player) {
        a.playerCursor[player] = static_cast<std::int8_t>(BattleSlotOf(player));
        a.playerState[player] = static_cast<std::int8_t>(BattleScreen.ready[player] ? 1 : 0);
        const int slot = BattleSlotOf(player);
        a.playerCostume[player] = slot >= 0 ? a.characters[slot].costumeChosen : 0;
    }
}

void BattleCharacterSet(int player, int slot) {
    if (slot < 0 || slot >= BattleSlotCount) return;
    BattleEntrySet(player, BattleSlotEntries[slot], A().characters[slot].costumeChosen);
}

void BattleChoiceMemoCheck() {
    if (BattleSlotOf(0) != BattleScreen.lastSlots[0] || BattleSlotOf(1) != BattleScreen.lastSlots[1])
        PreviousWinnerModelKind = -1;
}

// The original drew until it found a cell it liked, without a bound: the draws
// here are bounded and fall back on the first allowed cell of the table.
bool BattleRandomSetup() {
    GameRandSeed(FrontEndFrameCounter);
    int kind = -1, row = -1, column = -1;
    // k counts from 0 and the table's categories from 1. The three refused stages are the first
    // cells of row 3, so in that row only the second can come up, and only if MenuStoryCleared
    // accepts it.
    auto acceptable = [](int k, int r, int c) {
        const std::int32_t stage = BattleBCell(k + 1, r, c);
        if (stage < 0 || stage == 30 || stage == 56 || stage == 59) return false;
        return r != 3 || MenuStoryCleared(c);
    };
    for (int draw = 0; draw < BattleRandomDraws && kind < 0; ++draw) {
        const int k = GameRand() % 3;
        const int r = GameRand() % 4;
        // Row 0 also has two cells, but a draw of its third gets -1 and is thrown away by
        // acceptable.
        const int c = r == 3 ? GameRand() % 2 : GameRand() % 3;
        if (acceptable(k, r, c)) kind = k, row = r, column = c;
    }
    for (int k = 0; k < 3 && kind < 0; ++k)
        for (int r = 0; r < 4 && kind < 0; ++r)
            for (int c = 0; c < 3 && kind < 0; ++c)
                if (acceptable(k, r, c)) kind = k, row = r, column = c;
    if (kind < 0) return false;
    const int first = GameRand() % 4;
    // Lies one to three places after the first, so the entries differ: first 3 and a draw of 2
    // give (3 + 1 + 2) % 4 = 2. They can still share a base character, as entries 0 and 8 do.
    const int second = (first + 1 + GameRand() % 3) % 4;
    BattleEntrySet(1, BattleRandomEntries[kind][second], 0);
    BattleEntrySet(0, BattleRandomEntries[kind][first], 0);
    SetStageNumber(static_cast<std::uint16_t>(BattleBCell(kind + 1, row, column)));
    SplitScreen = kind != 2 ? 1 : 0;
    TwoPlayerKind = 2;
    TwoPlayerMode = 2;
    StoryReset();
    DemoMode = 0;
    return true;
}

void BattleCharacterVoice(int player) {
    const int slot = BattleSlotOf(player);
    if (slot >= 0) VoicePlay(BattleSlotVoices[slot]);
}

std::int32_t BattleScreenUpdate() {
    BattleAState& a = A();
    switch (MenuSubState) {
    case 0:
        a.head.shown = 1;
        a.panelShown = 1;
        a.sceneShown = 1;
        a.kindPanelShown = 1;
        a.labelsShown = 0;
        a.cameraRunning = 0;
        a.joinPage = 0;
        for (BattleACharacter& c : a.characters) c.offered = 0, c.costumeChosen = 0;
        MenuSubState = 1;
        MenuVoicePlay(5);
        break;
    case 1:
        if (a.head.busy) break;
        // A second pad that has already joined skips the join pages.
        MenuSubState = BattleScreen.secondPad == 2 ? 2 : 13;
        break;
    case 13:
        a.joinPage = 1;
        BattleHelp(708);
        ++BattleScreen.joinCounter;
        if (BattleScreen.joinCounter >= 30) BattleScreen.joinCounter = 0;
        if (MenuPressed[1] & PadStart) {
            MenuSound(MenuSeAccept);
            BattleScreen.secondPad = 2;
            PlayerPortCount = 2;
            TwoPlayerMode = 1;
            BattleScreen.confirmed[0] = BattleScreen.confirmed[1] = 0;
            MenuSubState = 14;
        } else if (MenuPressed[0] & PadB) {
            MenuSound(MenuSeBack);
            BattleScreenHide();
            MenuSubState = 6;
        }
        break;
    case 14:
        a.joinPage = 2;
        BattleHelp(709);
        for (int pad = 0; pad < 2; ++pad) {
            const std::uint32_t pressed = MenuPressed[pad];
            if (pressed & MenuPressAccept) {
                if (!BattleScreen.confirmed[pad]) MenuSound(MenuSeAccept);
                BattleScreen.confirmed[pad] = 1;
            } else if (pressed & PadB) {
                MenuSound(MenuSeBack);
                if (BattleScreen.confirmed[pad]) {
                    BattleScreen.confirmed[pad] = 0;
                } else {
                    BattleScreen.secondPad = 0;
                    PlayerPortCount = 0;
                    MenuSubState = 13;
                    return 0;
                }
            }
        }
        a.joinForm = static_cast<std::int8_t>(BattleScreen.confirmed[1]);
        if (BattleScreen.confirmed[0] && BattleScreen.confirmed[1]) {
            BattleScreen.joinCounter = 0;
            MenuSubState = 15;
        }
        break;
    case 15:
        if (++BattleScreen.joinCounter >= 30) {
            a.joinPage = 0;
            MenuSubState = 2;
        }
        break;
    case 2: BattleKindList(); break;
    case 3: BattleCharacters(); break;
    case 4:
        // Both chose: their choice is seen and heard before the stages.
        if (MenuPressed[0] & PadB || MenuPressed[1] & PadB) {
            MenuSubState = 3;
            // Passes the same press on, so the player's ready flag is cleared. Without this call
            // both would stay ready and the next update would return to state 4.
            BattleCharacters();
            break;
        }
        if (++BattleScreen.readyCounter >= 180) MenuSubState = 5;
        break;
    case 5: {
        BattleBState& b = B();
        b.levelRow = 0;
        b.column = 0;
        b.onRulesLine = 0;
        BattleStageSelectShow();
        MenuVoicePlay(6);
        break;
    }
    case 8: BattleStageGrid(); break;
    case 9:
        if (B().head.busy) break;
        // The cursors are kept, but both players must confirm again.
        BattleScreen.ready[0] = BattleScreen.ready[1] = 0;
        MenuSubState = 3;
        break;
    case 10: BattleRulesPanel(); break;
    case 11: return BattleStart();
    case 7: return BattleLeaveForKind();
    case 12:
        if (a.head.busy) break;
        // The two-player kart race: the kart screen's form with a panel per
        // player, which comes back here.
        KartModulesActivate();
        KartRaceState.returnByte = 2;
        KartRaceState.twoPlayer = 1;
        MenuScreenId = 10;
        break;
    case 6: BattleBackToHub(); break;
    default: break;
    }
    return 0;
}
