#pragma once
// The game-mode machine: logo and card warnings, the front end, stage play, demo play,
// the story sequence, cut scenes, the ending, the emblem award and the other-print
// screen. GameModeStep runs once per frame from the per-frame function.
#include <cstdint>

struct KwTexList;

// Mode numbers.
enum : std::int32_t {
    ModeStart = 0,
    ModeAfterFirstWarnings = 1,
    ModeToFrontEnd = 2,
    ModeIdle3 = 3,
    ModeEnterStage = 4,
    ModeStagePlay = 5,
    ModeNextStage = 6,
    ModeEnterCutScene = 7,
    ModeCutScene = 8,
    ModeEnterDemo = 9,
    ModeDemoPlay = 10,
    ModeIdle11 = 11,
    ModeStory = 12,
    ModeEnterFrontEnd = 13,
    ModeFrontEnd = 14,
    ModeEnterEnding = 15,
    ModeEnding = 16,
    ModeEnterEmblem = 17,
    ModeEmblem = 18,
    ModeEnterFirstWarnings = 19,
    ModeFirstWarnings = 20,
    ModeEnterOtherPrint = 21,
    ModeOtherPrint = 22,
    ModeEnterSecondWarnings = 23,
    ModeSecondWarnings = 24,
    ModeAfterSecondWarnings = 25,
};

extern std::int32_t GameMode;
extern std::int32_t ReturnMode;
extern std::uint8_t TitleReturnRequest;
extern std::uint8_t TitleSeen;
extern std::uint8_t TitleEntryKind;
extern std::int32_t AdvertiseCounter;
extern std::int32_t AdvertiseSkip;
extern std::int32_t DirectPlayRequest;
extern std::int32_t OtherPrintKind;
extern std::int32_t SaveBlockResetRequest;
extern std::int32_t LoadingRearmRequest;
extern std::uint8_t CardWarningByte;
extern std::uint8_t FrontEndKind;       // the front-end kind byte of the globals
extern std::uint8_t ProgressByte;       // set to 0xFF by a save-block reset
extern std::uint8_t StageStartBytes[3]; // two cleared, the third set to 0xFF at stage entry

// A soft reset asked for; SoftResetCheck takes it (1) unless a save is being
// written, else 0.
extern std::uint8_t SoftResetPending;
std::int32_t SoftResetCheck();

// One step; 1 asks the per-frame function to end the program.
std::int32_t GameModeStep();
// The play texture lists every stage entry loads are the texture archives'
// (ModePlayTexList, src/texture/TexArchive.h).
// Mode cleanup: non-resident textures released, scene defaults reset.
void ModeCleanup();
void EmblemAwardCheck();
// The story-sequence block and the save data's progress flags zero-filled (new game).
void ProgressReset();
// The menu-button texture path for a text language.
void MenuButtonTexturePath(char* out, int size, int language, bool padPrompts);
// The menu-button picture: loaded once, the first time the front end is entered
// through the advertisement path (null until then, or while it cannot be read);
// deleted by the shut-down.
struct TextureHolder;
extern TextureHolder* MenuButtonTexture;
void MenuButtonTextureDestroy();
