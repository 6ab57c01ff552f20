#pragma once
// The fortune teller's room (kindergarten room 8): she talks in the garden
// message window, offers names drawn from a list for the pet the player
// carries, and on request opens a name-entry screen; the chosen name goes into
// the pet's record.
#include "src/Lumo/Kinder.h"

#include <cstdint>
#include <string>

// ---- Name entry ------------------------------------------------------------------------------------

inline constexpr int KinderNameRows = 15, KinderNameColumns = 16, KinderNameMax = 7;
inline constexpr std::uint8_t KinderNameBlank = 95;
// Name-font codes of the grid; 239 and 240 are the modifier keys.
extern const std::uint8_t KinderNameGrid[KinderNameRows][KinderNameColumns];

struct KinderNameEntry {
    char name[8];
    std::uint8_t open;
    std::uint8_t result; // 0 running, 1 a name was given, 2 cancelled or empty
    std::int8_t caret, length;
    std::uint16_t sideRow;    // 0 caret buttons, 1 END, 2 CANCEL
    std::uint16_t gridRow;    // 0..14
    std::uint16_t gridColumn; // 0..15 the grid, 16 and 17 the side buttons
    std::uint16_t cursorBlink, caretBlink;
};
// Opens the entry on the record's present name (bytes 18 to 24; null: empty).
void AL_KinderFoNameEntryOpen(KinderNameEntry* entry, const std::uint8_t* record);
// The character a modifier key (239 or 240) makes of c; c itself when it has no such form.
std::uint8_t AL_KinderFoModified(std::uint8_t c, std::uint8_t modifier);
// One frame of input on an open entry (menu word: 0x10 up, 0x20 down, 0x40 left,
// 0x80 right; pressed: 0x04 confirm, 0x02 back). Returns the sound to play, or 0.
int AL_KinderFoNameInput(KinderNameEntry* entry, std::uint32_t menu, std::uint32_t pressed);

// ---- Texts ---------------------------------------------------------------------------------------

// The template with its first "%s" replaced by the insert; every other byte,
// '%' included, is copied as it stands (a template is never a format).
std::string AL_KinderFillOne(const char* templ, const char* token, const std::string& insert);
// The name as message text: its name-font bytes turned into display codes and
// back, set in the name colour (colour code 1) and back to colour 0.
std::string AL_KinderFoNameText(const char* name, int language);
// The language of the name list: Japanese for Japanese, English for all others.
int AL_KinderFoNameListLanguage(int language);

// ---- The room ------------------------------------------------------------------------------------

struct KinderFortuneRoom {
    Task* task;
    std::uint32_t step; // 0..20
    std::uint8_t textureFrame;
    // The fortune teller: two motions mixed while blending.
    std::uint8_t blending, motion, previousMotion;
    std::uint16_t direction; // 0 forward, 1 back
    float blend, frame, previousFrame;
    Task* pet;
    AL_MsgTable* file;
    AL_MsgTable* names;
    std::uint32_t nameCount;
    std::uint8_t answered;
    std::uint8_t answer; // 0 yes, 1 no, 0xFF before the first frame of a question
    Task* yes;
    Task* no;
    Task* yesLabel;
    Task* noLabel;
    std::uint8_t windowOpen;
    AL_MsgWin* window;
    KinderNameEntry entry;
    float cameraDepth, cameraSpeed;
    std::int32_t cameraLevel; // -1: none taken
    std::uint32_t nameColour; // the colour code 1 held before the room
};

// Step 1's talk by what the player carries: messages in order, -1 for a page
// wait; returns the step that follows. `group` is the pet's type group.
inline constexpr int KinderFoScriptMax = 12;
int AL_KinderFoGreeting(bool pet, int group, bool named, int* script, int* count);
// The teller's motion after one frame, for the room's step.
void AL_KinderFoFigureStep(KinderFortuneRoom* room, float r);
// The camera's depth after one frame of easing toward the step's depth.
void AL_KinderFoCameraEase(KinderFortuneRoom* room);
// A room record on its own (tests and the room task): window made, files loaded.
KinderFortuneRoom* AL_KinderFoRoomCreate(Task* task);
void AL_KinderFoRoomFree(KinderFortuneRoom* room);
// One frame of the room's step machine and its inputs.
void AlgKinderFoStep(KinderFortuneRoom* room);
// The name into record bytes 18 to 24 and the naming achievement.
void AL_KinderFoApplyName(KinderFortuneRoom* room);
extern KinderFortuneRoom* AL_KinderFortune;
void AlgKinderFoDest(Task* task);
void AlgKinderFoDisp(Task* task);
void AlgKinderFoDisp2D(Task* task);
