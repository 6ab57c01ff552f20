// The pet select menu's input: once per frame, while the menu waits for input,
// one of four functions by the menu's mode reads the pads, moves the shared
// cursor, flips garden pages, takes and drops pets (a pet brought on a handheld
// link joins by itself), plays the menu sounds and, when the choice is complete
// or abandoned, writes the result and ends the input state.
#include "src/Lumo/Lumo.h"

#include "src/main_gc/PadRecords.h"
#include "src/sound/SeSlot.h"

#include <cstring>

// Handles one frame of menu input on the shared menu work. AL_SelectMenuInput maps the menu kind
// to one of four functions; each moves a cursor over two rows of pets and a button row, row 2,
// then applies confirm and cancel at the place just reached. The single, duel and party functions
// hand over record pointers through LumoSelectChosen, while the swap function marks list places
// and leaves that array alone. Results travel through the work's result field and the manager
// task's mode, and the changed flags are raised beside each new page, choice or mark.
LumoSelectMenuWork* LumoSelectMenu = nullptr;
Task* LumoSelectMenuTask = nullptr;
std::uint8_t* LumoSelectChosen[8] = {};
std::int32_t LumoSelectPhase = 0;
std::int32_t LumoSelectChosenCount = 0;
// Only the single-player function waits for this to be nonzero; the other three start reading
// input as soon as the menu work exists.
std::uint8_t LumoSelectWindowReady = 0;
GardenPadRow AL_GardenPad[4] = {};
// One buffer for each player. A handheld pet's choice points here instead of into AL_PetList, and
// the same pointer can end up in LumoSelectChosen, so the storage is static and outlives the menu
// work. The next pet copied for that player overwrites it.
std::uint8_t LumoSelectLinkBuffers[4][2048];

namespace {

// Keys are tested with a bitwise and, so one set bit of a mask is enough: SelKeyCancel reacts to
// 0x400 or 0x2, while SelKeyCancelMenu takes 0x2 alone.
enum : std::uint32_t {
    SelKeyUp = 0x10, SelKeyDown = 0x20, SelKeyLeft = 0x40, SelKeyRight = 0x80, SelKeyPageForward = 0x20000, SelKeyPageBack = 0x10000,
    SelKeyConfirm = 0x4, SelKeyCancel = 0x402, SelKeyCancelMenu = 0x2
};
enum : std::uint8_t { SelStepSwapStart = 7, SelStepClose = 12 };
enum : int { SelSeCursor = 0x8000, SelSeTake = 0x100E, SelSeDrop = 0x8013, SelSeMark = 0x1007, SelSeRefuse = 0x8009,
             SelSeLeave = 0x100A };
enum : int { SelFlagNothing = 0, SelFlagStart = 1, SelFlagCancel = 2 };

// Its address identifies the menu to the sound requests; the value is not read here.
const int SelectSoundOwner = 0;

void SelectSound(int id) { SeRequest(id, &SelectSoundOwner, 0, 0); }
void SelectCursorSound() { SeRequestTimed(SelSeCursor, &SelectSoundOwner, 1, 0, 50); }

// Hands control to another step of the manager task. The sub-step returns to 0 so the new step
// begins at its start; without a task or its work, nothing happens.
void SelectSetStep(std::uint8_t step) {
    if (!LumoSelectMenuTask || !LumoSelectMenuTask->work) return;
    LumoSelectMenuTask->work->mode = step;
    LumoSelectMenuTask->work->subMode = 0;
}

// Finds a list entry from 24 places a side, 8 a page and 4 a row. Masking the column folds 4..7 of
// the right window onto 0..3, so side 1, page 2, row 1, column 6 gives 24 + 8 + 4 + 2 = 38. Pages
// count from 1, and the button row (row 2) yields null, as does any other side, page or row out of
// range.
std::uint8_t* SelectEntry(int side, int page, int row, int column) {
    if (side < 0 || side > 1 || page < 1 || page > 3 || row < 0 || row > 1) return nullptr;
    return AL_PetList[24 * side + 8 * (page - 1) + 4 * row + (column & 3)];
}

int SelectSideOf(int column) { return column >= 4 ? 1 : 0; }

// The changed flag is raised for a null record too, so that a dropped pet is noticed as well as a
// taken one.
void SelectSetChoice(LumoSelectMenuWork* w, int player, std::uint8_t* record) {
    w->choice[player].record = record;
    w->choice[player].changed = 1;
}

// Page forward and back on one side's page.
void SelectPageFlip(LumoSelectMenuWork* w, int side, std::uint32_t menu) {
    std::int32_t& page = w->page[side];
    std::int32_t to = page;
    if (menu & SelKeyPageForward) {
        // Pages lie in the order 3, 1, 2, with page 1 in the middle. Leaving page 1 forward needs
        // save flag 0x10 and backward needs 0x40; the way back to page 1 is not tested. There is
        // no wrap: forward on page 2 and back on page 3 change nothing and make no sound.
        if (page == 1 && AL_SaveFlagTest(0x10)) to = 2;
        else if (page == 3) to = 1;
    } else if (menu & SelKeyPageBack) {
        if (page == 1 && AL_SaveFlagTest(0x40)) to = 3;
        else if (page == 2) to = 1;
    }
    if (to == page) return;
    page = to;
    w->pageChanged[side] = 1;
    SelectCursorSound();
}

// A pet a handheld brings on player i's slot becomes the player's choice; it
// is dropped when the slot empties.
void SelectHandheldSlot(LumoSelectMenuWork* w, int player) {
    std::uint8_t* buffer = LumoSelectLinkBuffers[player];
    const AL_LinkSlot* slot = AL_LinkManager ? &AL_LinkManager->slots[player] : nullptr;
    const bool present = slot && slot->linkState != 0 && slot->record[0] != 0xFF;
    // The buffer's address tells whether the handheld pet is already this player's choice, so the
    // copy is made once on joining and not every frame. If the player drops it or takes another
    // pet while the slot stays filled, the next frame brings it back.
    if (present && w->choice[player].record != buffer) {
        // Clearing the whole buffer first leaves no bytes of an earlier pet behind the
        // PetRecordUsed bytes copied next.
        std::memset(buffer, 0, sizeof LumoSelectLinkBuffers[player]);
        std::memcpy(buffer, slot->record, PetRecordUsed);
        SelectSetChoice(w, player, buffer);
    } else if (!present && w->choice[player].record == buffer) {
        SelectSetChoice(w, player, nullptr);
    }
}

// Stores the result before the step changes, so the closing step finds it in place. A sound of 0
// closes silently, for a caller that plays its own.
void SelectClose(LumoSelectMenuWork* w, std::int32_t result, int sound) {
    w->result = result;
    SelectSetStep(SelStepClose);
    if (sound) SelectSound(sound);
}

std::uint32_t SelectPressedOf(int port) { return port >= 0 && port < 2 ? PadStates[port].pressed : 0; }

} // namespace

// Fills rows 0 and 1 from the two pads; rows 2 and 3 start zeroed and are not touched here.
void AL_GardenPadRefresh() {
    for (int i = 0; i < 2; ++i) AL_GardenPad[i] = {PadStates[i].held, PadStates[i].pressed, MenuPressed[i]};
}

void AL_SelectMenuInputSingle() {
    LumoSelectMenuWork* w = LumoSelectMenu;
    if (!w || !LumoSelectWindowReady) return;
    // The active save picks which half of the pet list is browsed, yet the page is kept in
    // page[0], since this menu works with a single page number.
    const int side = AL_SaveActiveIndex();
    const std::uint32_t menu = MenuPressed[0];
    SelectPageFlip(w, 0, menu);
    if (menu & SelKeyUp) {
        if (w->row > 0) --w->row;
        SelectCursorSound();
    }
    if (menu & SelKeyDown) {
        // Moving down from row 1 lands on the button row, and a further press stays there. Column
        // 3 is set so that going up again returns to the last pet of row 1.
        if (++w->row >= 2) {
            w->row = 2;
            w->column = 3;
        }
        SelectCursorSound();
    }
    if (menu & SelKeyLeft) {
        if (w->column > 0) --w->column;
        SelectCursorSound();
    }
    if (menu & SelKeyRight) {
        if (w->column < 3) ++w->column;
        SelectCursorSound();
    }
    // The cursor has already moved, so a direction and confirm in the same frame act on the new
    // place. An empty place does nothing and leaves the menu open.
    if ((menu & SelKeyConfirm) && w->row < 2) {
        if (std::uint8_t* pet = SelectEntry(side, w->page[0], w->row, w->column)) {
            LumoSelectChosen[0] = pet;
            SelectClose(w, 4, SelSeTake);
        }
    } else if (((menu & SelKeyConfirm) && w->row == 2) || (menu & SelKeyCancelMenu)) {
        SelectClose(w, 3, SelSeDrop);
    }
}

void AL_SelectMenuInputDuel() {
    LumoSelectMenuWork* w = LumoSelectMenu;
    if (!w) return;
    // Both players steer one cursor through these local copies, player 1 continuing from where
    // player 0 left it. The work is updated once after the loop, which also limits the move sound
    // to one per frame.
    std::int32_t column = w->column, row = w->row;
    int flag = SelFlagNothing;
    for (int player = 0; player < 2; ++player) {
        SelectHandheldSlot(w, player);
        const std::uint32_t menu = MenuPressed[player], pressed = SelectPressedOf(player);
        const int side = SelectSideOf(column);
        if (row < 2) SelectPageFlip(w, side, menu);
        bool sideways = true;
        if (menu & SelKeyUp) {
            if (row > 0) --row;
        }
        if (menu & SelKeyDown) {
            if (++row >= 2) {
                row = 2;
                column = 1;
                sideways = false;
            }
        }
        if (sideways && row < 2) {
            if ((menu & SelKeyLeft) && column > 0) --column;
            if ((menu & SelKeyRight) && column < 7) ++column;
        }
        // Choices are written to the work inside the loop, so player 1 already sees what player 0
        // took in this frame and cannot take the same record.
        std::uint8_t* const mine = w->choice[player].record;
        std::uint8_t* const theirs = w->choice[1 - player].record;
        if (pressed & SelKeyConfirm) {
            if (row < 2) {
                std::uint8_t* pet = SelectEntry(SelectSideOf(column), w->page[SelectSideOf(column)], row, column);
                if (pet && pet != mine && pet != theirs) {
                    SelectSetChoice(w, player, pet);
                    // A pick while the other player holds a pet completes the pair and starts at
                    // once; the take sound then comes from SelectClose, not from here.
                    if (theirs) flag = SelFlagStart;
                    else SelectSound(SelSeTake);
                }
            } else {
                flag = SelFlagCancel;
            }
        }
        if (pressed & SelKeyCancel) {
            // Cancel works in stages: it drops the player's own pet, then sends the cursor to the
            // button, and leaves the menu only when pressed there. The choice is read again
            // because the confirm above may have changed it.
            if (w->choice[player].record) {
                SelectSetChoice(w, player, nullptr);
                SelectSound(SelSeDrop);
            } else if (row == 2 && column == 1) {
                flag = SelFlagCancel;
            } else {
                row = 2;
                column = 1;
                SelectCursorSound();
            }
        }
    }
    if (column != w->column || row != w->row) {
        w->column = column;
        w->row = row;
        SelectSound(SelSeCursor);
    }
    if (flag == SelFlagStart) {
        // All eight slots are cleared first so that no pet from an earlier menu stays in the slots
        // this kind does not fill.
        for (std::uint8_t*& chosen : LumoSelectChosen) chosen = nullptr;
        LumoSelectChosen[0] = w->choice[0].record;
        LumoSelectChosen[1] = w->choice[1].record;
        SelectClose(w, 4, SelSeTake);
    } else if (flag == SelFlagCancel) {
        for (std::uint8_t*& chosen : LumoSelectChosen) chosen = nullptr;
        SelectClose(w, 3, SelSeDrop);
    }
}

// The chosen count doubles as a state flag here: it is kept at 0 or above, as
// a drop below 0 would make it read as "one chosen" when it reached 1 again.
void AL_SelectMenuInputParty() {
    LumoSelectMenuWork* w = LumoSelectMenu;
    if (!w) return;
    AL_GardenPadRefresh();
    std::int32_t column = w->column, row = w->row;
    int flag = SelFlagNothing;
    for (int player = 0; player < 4; ++player) {
        SelectHandheldSlot(w, player);
        const std::uint32_t menu = AL_GardenPad[player].menu, pressed = AL_GardenPad[player].pressed;
        const int side = SelectSideOf(column);
        if (row < 2) SelectPageFlip(w, side, menu);
        if ((menu & SelKeyUp) && row > 0) --row;
        if (menu & SelKeyDown) {
            if (++row >= 2) {
                row = 2;
                // The button row has two places, 3 to leave and 4 to start, and the cursor drops
                // to the one on its own side: from column 6 it goes to 4, from column 1 to 3.
                column = column <= 3 ? 3 : 4;
            }
        }
        if (menu & SelKeyLeft) {
            if (column > 0) --column;
            if (row == 2) column = 3;
        }
        if (menu & SelKeyRight) {
            if (column < 7) ++column;
            if (row == 2) column = 4;
        }
        if (pressed & SelKeyConfirm) {
            // With two pets counted, a confirm from any player starts, wherever the cursor is. The
            // count falls to 0 here, and the branch below relies on that to recognise a start made
            // in this same frame.
            if (LumoSelectChosenCount == 2) {
                LumoSelectChosenCount = 0;
                flag = SelFlagStart;
            } else if (row == 2) {
                flag = column == 4 ? SelFlagStart : SelFlagCancel;
            } else if (AL_LinkPorts[player].state != 3) {
                std::uint8_t* pet = SelectEntry(SelectSideOf(column), w->page[SelectSideOf(column)], row, column);
                bool taken = false;
                // The player's own choice is included, so confirming again on a pet already held
                // does nothing.
                for (const LumoSelectChoice& c : w->choice) taken = taken || (pet && c.record == pet);
                if (pet && !taken) {
                    if (!w->choice[player].record) {
                        // Counted only when the player had no pet; exchanging one pet for another
                        // leaves the count as it is.
                        ++LumoSelectChosenCount;
                    } else if (LumoSelectChosenCount == 0 && flag == SelFlagStart) {
                        // An earlier player's confirm asked to start in this frame, but this
                        // player has just changed pets. The count goes back to 2 and the start is
                        // withdrawn, so a further confirm is needed.
                        LumoSelectChosenCount = 2;
                        flag = SelFlagNothing;
                    }
                    SelectSetChoice(w, player, pet);
                    SelectSound(SelSeTake);
                }
            }
        }
        if (pressed & SelKeyCancel) {
            // Tested before the drop below lowers the count. With one pet counted, the first
            // cancel only drops it and the next one leaves; in the other order the first press
            // would do both.
            if (LumoSelectChosenCount == 0) flag = SelFlagCancel;
            if (w->choice[player].record) {
                SelectSetChoice(w, player, nullptr);
                SelectSound(SelSeDrop);
                // A handheld pet joins without raising the count, so a drop can come while it is
                // already 0.
                if (LumoSelectChosenCount > 0) --LumoSelectChosenCount;
            }
        }
    }
    if (column != w->column || row != w->row) {
        w->column = column;
        w->row = row;
        SelectSound(SelSeCursor);
    }
    if (flag == SelFlagCancel) {
        for (std::uint8_t*& chosen : LumoSelectChosen) chosen = nullptr;
        SelectClose(w, 3, SelSeDrop);
    } else if (flag == SelFlagStart) {
        int chosen = 0;
        // Counts the records afresh instead of using LumoSelectChosenCount, which leaves out
        // handheld pets and may just have been reset. With fewer than two the menu stays open,
        // though the take sound still plays.
        for (const LumoSelectChoice& c : w->choice) chosen += c.record != nullptr;
        if (chosen >= 2) {
            LumoSelectChosen[0] = LumoSelectChosen[1] = LumoSelectChosen[6] = LumoSelectChosen[7] = nullptr;
            for (int i = 0; i < 4; ++i) LumoSelectChosen[2 + i] = w->choice[i].record;
            SelectClose(w, 4, 0);
        }
        SelectSound(SelSeTake);
    }
}

void AL_SelectMenuInputSwap() {
    LumoSelectMenuWork* w = LumoSelectMenu;
    if (!w) return;
    constexpr std::int32_t ButtonRow = 2, Middle = 4, Leave = 3;
    const std::uint32_t menu = MenuPressed[0], pressed = SelectPressedOf(0);
    const int side = SelectSideOf(w->column);
    std::int32_t column = w->column, row = w->row;
    if (row < 2) SelectPageFlip(w, side, menu);
    // On the button row, column 4 is the middle button and every other column counts as the leave
    // button.
    const bool onMiddle = row == ButtonRow && column == Middle, onLeave = row == ButtonRow && !onMiddle;
    if (menu & (SelKeyUp | SelKeyDown | SelKeyLeft | SelKeyRight)) SelectCursorSound();
    if (onLeave) {
        if (menu & SelKeyUp) column = Middle;
    } else if (onMiddle) {
        if (menu & SelKeyUp) {
            row = 1;
            column = 3;
        } else if (menu & SelKeyDown) {
            column = Leave;
        } else if (menu & SelKeyLeft) {
            row = 0;
            column = 3;
        } else if (menu & SelKeyRight) {
            row = 0;
            column = 4;
        }
    } else {
        if (menu & SelKeyUp) {
            if (row == 1) row = 0;
        } else if (menu & SelKeyDown) {
            if (row == 0) {
                row = 1;
            } else {
                row = ButtonRow;
                column = Leave;
            }
        } else if (menu & SelKeyLeft) {
            // The middle button lies between the two windows: right from column 3 or left from
            // column 4 stops on it, and a further press goes on to row 0 of the other side.
            if (column == 4) {
                row = ButtonRow;
                column = Middle;
            } else if (column > 0) {
                --column;
            }
        } else if (menu & SelKeyRight) {
            if (column == 3) {
                row = ButtonRow;
                column = Middle;
            } else if (column < 7) {
                ++column;
            }
        }
    }
    bool start = false, leave = false;
    const bool atMiddle = row == ButtonRow && column == Middle, atLeave = row == ButtonRow && !atMiddle;
    if (pressed & SelKeyConfirm) {
        if (!atMiddle && !atLeave) {
            const int place = 8 * (w->page[side] - 1) + 4 * row + (column & 3);
            const std::uint8_t* pet = SelectEntry(side, w->page[side], row, column);
            // A pet can be marked only if its presence byte is negative as a signed value, 0x80 to
            // 0xFF. An empty place has no record to test and may be marked too, which lets a pet
            // be paired with a free place.
            if (pet && static_cast<std::int8_t>(pet[PetOff::Presence]) >= 0) {
                SelectSound(SelSeRefuse);
            } else {
                // Stored as place plus 1, so that 0 means no mark. Page 2, row 1, column 6 is
                // place 8 + 4 + 2 = 14, stored as 15.
                w->mark[side] = 1 + place;
                w->markChanged[side] = 1;
                SelectSound(SelSeMark);
            }
        } else if (atMiddle) {
            // Reverses the place sum: 14 gives page 1 + 14 / 8 = 2, row (14 / 4) % 2 = 1 and
            // column 14 % 4 = 2.
            const auto marked = [w](int s) {
                const int place = w->mark[s] - 1;
                return SelectEntry(s, 1 + place / 8, (place / 4) % 2, place % 4);
            };
            // Both marks are tested first, because an unset one would give place -1 to the lookup.
            // At least one marked place must hold a pet; two empty ones are refused.
            if (w->mark[0] && w->mark[1] && (marked(0) || marked(1))) {
                start = true;
                SelectSound(SelSeMark);
            } else {
                SelectSound(SelSeRefuse);
            }
        } else {
            leave = true;
        }
    } else if (pressed & SelKeyCancel) {
        if (atLeave) {
            leave = true;
        } else {
            row = ButtonRow;
            column = Leave;
            SelectCursorSound();
        }
    }
    if (leave) SelectSound(SelSeLeave);
    // Without the other garden the cursor is put back on the leave button every frame. This comes
    // after the keys are handled, so a leave made in this frame still counts.
    if (!OtherGardenPresent) {
        row = ButtonRow;
        column = Leave;
    }
    w->column = column;
    w->row = row;
    if (start) {
        w->result = 4;
        // The swap sets the status word itself and goes to its own step instead of the closing
        // one; the other input functions write only the result.
        LumoSelectPhase = 4;
        SelectSetStep(SelStepSwapStart);
    } else if (leave) {
        w->result = 3;
        SelectSetStep(SelStepClose);
    }
}

// Kinds 0 and 2, the one-player menus, share a function. An unknown kind gives null, so the caller
// must test the pointer before calling it.
void (*AL_SelectMenuInput(std::int32_t mode))() {
    switch (mode) {
    case 0:
    case 2: return AL_SelectMenuInputSingle;
    case 1: return AL_SelectMenuInputDuel;
    case 3: return AL_SelectMenuInputParty;
    case 4: return AL_SelectMenuInputSwap;
    default: return nullptr;
    }
}
