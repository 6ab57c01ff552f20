#pragma once
// The pet selection menu: one manager task over the selection work
// (`LumoSelectMenuWork`, which its windows know as `LumoSelectWork`), one or
// two windows of eight still pets a page, and beside them the parameter window
// (one-player kinds) or two entry ports (two-player kinds). The input itself is
// the garden core's (AL_SelectMenuInput*); the caller watches the status word.
//
// Kinds: 0 karate one player, 1 karate two players, 2 race one player, 3 race
// two players, 4 two windows.
// Status word (`LumoSelectPhase`): 0 just created, 1 selecting, 2 finished (the
// windows close), then the result: 3 cancelled or 4 chosen once the manager has
// gone. The chosen pets are in `LumoSelectChosen` (slot 0 the one-player pet;
// slots 2..5 the party ports).
#include "src/Lumo/Lumo.h"

#include <cstdint>

struct KwTexList;

// The pictures of the selection: a texture list and the texture numbers of the
// window, the parameter window and the entry ports. The area master or the
// karate flow sets it before it opens the menu.
struct LumoSelectSkin {
    KwTexList* texList;
    std::int32_t window, param, port;
};
extern LumoSelectSkin LumoSelectSkinCurrent;

// Opens the menu of a kind (0..4). A second call while a menu exists opens no
// second menu and no second set of windows; it only restarts the status word.
void LumoSelectMenuManagerCreate(std::int32_t kind);
void LumoSelectMenuManager(Task* task);
void LumoSelectMenuManagerDestructor(Task* task);
// Marks the menu busy (windows and ports animating) when a menu exists.
void LumoSelectMenuSetBusy();
// The race kind the candidate lists of kinds 2 and 3 follow (set by the entrance).
extern std::int32_t LumoSelectRaceKind;
// The candidate-list mode of a menu kind (race kind 3 and 4 leave out the other side's pets).
int LumoSelectListMode(std::int32_t kind, std::int32_t raceKind);

Task* LumoSelectWindowCreate(int side, int x, int y);
Task* EntryPortCreate(float x, float y, int port);
Task* AL_LumoParamWindowCreate(int x, int y);
extern Task* LumoSelectWindowTask;
extern Task* AL_LumoParamWindowTask;

// The still pets the menus show in their windows (the selection, the
// parameter window, the entry ports and the entrance's information window): a
// pet model of a record at a world point, with the given work flags cleared
// (0x8, 0x2, 0x10 and 0x80000 make it still). The main pass leaves it out: the
// window draws it with AL_MenuPetDraw once its own frame is down, since the
// frame's translucent pieces would otherwise be laid over it.
Task* AL_MenuPetCreate(std::uint8_t* record, const float at[3], std::int32_t heading, std::uint32_t clear);
void AL_MenuPetDraw(Task* pet);

// The parameter window's kind pictures of a pet kind byte: the small badge
// (0..2, -1 none) and the kind emblem picture (-1 none).
int AL_LumoParamBadge(int kind);
int AL_LumoParamEmblem(int kind);
