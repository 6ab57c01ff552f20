/*
 * Runs the outer flow of the game as a state machine: each GameModeStep call handles the mode
 * found in GameMode. Entry modes load a module or stage and switch to a matching running mode,
 * which polls for a result and picks the next mode from it. Where a module is meant to lead on,
 * the target was left beforehand in NextMode or ReturnMode. EmblemAwardCheck may divert a mode
 * already chosen, so callers set GameMode before calling it. A return of 1 asks the caller to end
 * the program.
 */
#include "src/main_gc/Game.h"

#include "graphics/kw/KwTexTable.h"
#include "platform/loading/Loading.h"
#include "platform/resource/PakTexture.h"
#include "src/card/Card.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

#include <cstdio>
#include <cstring>

std::int32_t GameMode = 0;
// Where ModeEmblem and ModeOtherPrint go when they finish, so it has to be set before either is
// entered.
std::int32_t ReturnMode = 0;
std::uint8_t TitleReturnRequest = 0;
std::uint8_t TitleSeen = 0;
std::uint8_t TitleEntryKind = 0;
std::int32_t AdvertiseCounter = 0;
// Nonzero makes ModeEnterFrontEndStep pass over AdvertiseCounter and load ADVERTISE directly.
std::int32_t AdvertiseSkip = 0;
std::int32_t DirectPlayRequest = 0;
std::int32_t OtherPrintKind = 0;
std::int32_t SaveBlockResetRequest = 0;
std::int32_t LoadingRearmRequest = 0;
std::uint8_t CardWarningByte = 0;
std::uint8_t FrontEndKind = 0;
std::uint8_t ProgressByte = 0;
std::uint8_t StageStartBytes[3] = {0, 0, 0};
std::uint8_t SoftResetPending = 0;

// While SaveStatus is 1 the request stays pending and a later call takes it, so it is delayed
// rather than lost. Taking it clears it, so one request gives a single 1.
std::int32_t SoftResetCheck() {
    if (!SoftResetPending || SaveStatus == 1) return 0;
    SoftResetPending = 0;
    return 1;
}

namespace {

// Arms the loading picture for the next loads; with a reset the next load turns to
// the next tips page instead of keeping the one shown last.
void ModeLoadingPictureArm(bool resetChoice) {
    LoadingTipsShown = 1;
    if (resetChoice) TipsTimer = 0;
}


// Both choices end in ModeEnterFrontEnd, the second one step later by way of ModeToFrontEnd.
// Clearing TitleSeen makes that entry go straight to ADVERTISE. TitleReturnRequest stays set here;
// the ModeFrontEnd branch for result 1 clears it.
void ModeTitleChoice() {
    if (TitleReturnRequest) {
        GameMode = ModeEnterFrontEnd;
        TitleSeen = 0;
    } else {
        GameMode = ModeToFrontEnd;
    }
}

// Flags for going back to the front end after a result of -2. TitleEntryKind stays 1 until
// ModeEnterFrontEndStep has called the ADVERTISE module's start function, and drops to 0 right
// after it.
void ModeTitlePath() {
    TitleSeen = 0;
    TitleEntryKind = 1;
    AdvertiseSkip = 0;
}

// Module exit: unload, then cleanup; DiscWarnClear (when asked) before the cleanup.
void ModeModuleExit(bool discWarnClear) {
    ModuleUnload();
    if (discWarnClear) DiscWarnClear();
    ModeCleanup();
}

// Load and start happen in the same step; exec first runs on the following one. GameMode is
// written last, so it wins over a value set by the start function. With no module record the mode
// changes all the same, and ModeModuleResult then reports it finished.
void ModeEnterModule(int mode, const char* name, std::int32_t next) {
    ModuleLoad(mode, name);
    if (CurrentModuleRecord && CurrentModuleRecord->start) CurrentModuleRecord->start();
    GameMode = next;
}

// The running module's per-frame result; a module that is not built finishes at once.
std::int32_t ModeModuleResult() {
    if (!CurrentModuleRecord || !CurrentModuleRecord->exec) return 1;
    const std::int32_t r = CurrentModuleRecord->exec();
    // Other values count as still running: an exec that returns 5 gives 0 here.
    return (r == 1 || r == -1 || r == -2) ? r : 0;
}

// A normal entry clears ChainContinue, so the stage does not begin as part of a chain; a demo
// leaves the chain flag alone and forces mission 0. These values are in place before StageInit
// runs.
void ModeStageEntry(bool demo) {
    ModeLoadingPictureArm(!demo);
    ModeTexturesLoad(ModePlayTextures);
    StageStartBytes[0] = 0;
    StageStartBytes[1] = 0;
    StageStartBytes[2] = 0xFF;
    if (demo) {
        MissionNumber = 0;
    } else {
        ChainContinue = 0;
    }
    StageInit();
}

// Picks what follows a result of 1, in order of priority: a running chain, a taken key or
// two-player match, the story, and last the front end.
void ModeStageCleared() {
    StageExit();
    if (ChainContinue) {
        GameMode = ModeNextStage;
        // StateNextModuleStep has moved StageNumber on before it returns 1, so this is the stage
        // about to be entered, not the one just cleared.
        const int stage = static_cast<std::int16_t>(StageNumber);
        // Each of these stages has a fixed character, found at stage - 34: stage 36 takes index 2,
        // character 6. A character from stage select goes first, but for one stage, since writing
        // -2 marks it as used and the next section falls back to the table.
        if (stage >= 34 && stage <= 38) {
            if (StageSelectFlag == 1 && StageSelectCharacter != -2) {
                PlayerCharacter[0] = StageSelectCharacter;
                StageSelectCharacter = -2;
            } else {
                static const std::int32_t chainCharacters[5] = {0, 7, 6, 5, 4};
                PlayerCharacter[0] = chainCharacters[stage - 34];
            }
        }
    } else if (LumoKeyTaken || TwoPlayerMode) {
        GameMode = ModeNextStage;
    } else if (StorySequence != 0) {
        GameMode = ModeStory;
    } else {
        GameMode = ModeToFrontEnd;
        TitleSeen = 0;
    }
    ModeCleanup();
    // Has to come after GameMode is chosen, because it may keep that mode in ReturnMode and put
    // the emblem screen in front of it.
    EmblemAwardCheck();
}

// Returns 0 whatever the result, so leaving a stage does not end the program. After -1, a
// TitleEntryKind of 2 survives and any other value becomes 1.
std::int32_t ModeStagePlayStep() {
    const std::int32_t r = GameStateStep();
    if (r == -2) {
        StageExit();
        GameMode = ModeToFrontEnd;
        DiscWarnClear();
        ModeCleanup();
        ModeTitlePath();
    } else if (r == -1) {
        StageExit();
        GameMode = ModeToFrontEnd;
        ModeCleanup();
        if (TitleEntryKind != 2) TitleEntryKind = 1;
        EmblemAwardCheck();
        TitleSeen = 0;
    } else if (r == 1) {
        ModeStageCleared();
    }
    return 0;
}

// Here -2 does end the program, and DemoMode is left set. Other nonzero results clear DemoMode
// after StageExit and ModeCleanup have run.
std::int32_t ModeDemoPlayStep() {
    const std::int32_t r = GameStateStep();
    if (r == 0) return 0;
    StageExit();
    GameMode = ModeToFrontEnd;
    if (r == -2) {
        DiscWarnClear();
        ModeCleanup();
        return 1;
    }
    ModeCleanup();
    DemoMode = 0;
    TitleEntryKind = 0;
    return 0;
}

// With TitleSeen set and AdvertiseSkip 0, the counter puts the print screen before every third
// pass: at 0 the print screen is entered, at 1 and 2 ADVERTISE is loaded, and at 3 the print
// screen comes again.
void ModeEnterFrontEndStep() {
    if (SaveBlockResetRequest) {
        SaveBlockResetRequest = 0;
        SaveBlockReset();
        ProgressByte = 0xFF;
    }
    if (TitleSeen && AdvertiseSkip == 0) {
        if (AdvertiseCounter % 3 == 0) {
            TitleSeen = 1;
            // A direct play request skips the print screen. The mode stays ModeEnterFrontEnd, and
            // the raised counter (3 becomes 4, and 4 % 3 is 1) takes the next step past this
            // branch.
            if (DirectPlayRequest == 1) {
                GameMode = ModeEnterFrontEnd;
                NextMode = ModeEnterStage;
            } else {
                GameMode = ModeEnterOtherPrint;
                NextMode = ModeEnterFrontEnd;
            }
            ++AdvertiseCounter;
            DirectPlayRequest = 0;
            ReturnMode = ModeEnterFrontEnd;
            OtherPrintKind = 1;
            TitleEntryKind = 0;
            return;
        }
        if (LoadingRearmRequest) {
            LoadingRearmRequest = 0;
            ModeLoadingPictureArm(true);
        }
        // A picture once loaded is kept, so a later change of language or prompts does not replace
        // it until MenuButtonTextureDestroy has run. While the pointer is null, each pass tries
        // the load again.
        if (!MenuButtonTexture) {
            char path[64];
            MenuButtonTexturePath(path, sizeof path, TextLanguage, KeyboardPrompts != 0);
            MenuButtonTexture = TextureLoadByPath(path);
        }
        ++AdvertiseCounter;
    }
    StoryReset();
    ModeEnterModule(ModuleFixedArea, "ADVERTISE", ModeFrontEnd);
    // Set once the start function has run; the next entry then goes through the counter above.
    TitleSeen = 1;
    TitleEntryKind = 0;
}

// Acts on the result of the module that belongs to the current mode; 0 leaves everything as it is.
// The module is unloaded before the next mode is written.
std::int32_t ModeModuleStep() {
    // A missing record also yields result 1, which looks like a normal finish. This flag tells the
    // two apart.
    const bool built = CurrentModuleRecord != nullptr;
    const std::int32_t r = ModeModuleResult();
    if (r == 0) return 0;
    switch (GameMode) {
    case ModeCutScene:
        // A cut scene that is not built has played: its story moves on as the
        // cut-scene player would move it, instead of asking for it again.
        if (!built && StorySequence != 0) StoryAdvance();
        if (r == -2) {
            ModeModuleExit(false);
            GameMode = ModeToFrontEnd;
            if (DemoMode == 1) return 1;
            ModeTitlePath();
        } else {
            LoadingTipsShown = 0;
            ModeModuleExit(false);
            GameMode = static_cast<std::int32_t>(NextMode);
            if (FrontEndKind != 6 && StorySequence == 3) EmblemAwardCheck();
            TitleSeen = 0;
        }
        break;
    case ModeFrontEnd:
        if (r == -2) {
            ModeModuleExit(true);
            GameMode = ModeToFrontEnd;
            TitleEntryKind = 1;
            AdvertiseSkip = 0;
        } else if (r == 1) {
            ModeModuleExit(true);
            if (TitleReturnRequest) {
                TitleReturnRequest = 0;
                GameMode = ModeEnterFrontEnd;
            } else {
                GameMode = static_cast<std::int32_t>(NextMode);
            }
        }
        break;
    case ModeEnding:
        if (r == -2) {
            ModeModuleExit(true);
            GameMode = ModeToFrontEnd;
            ModeTitlePath();
        } else {
            ModeModuleExit(false);
            GameMode = static_cast<std::int32_t>(NextMode);
            EmblemAwardCheck();
            // Written after EmblemAwardCheck, which may have cleared TitleSeen. With the counter
            // at 0, the next front-end entry takes the print-screen branch first.
            TitleSeen = 1;
            AdvertiseSkip = 0;
            AdvertiseCounter = 0;
        }
        break;
    case ModeEmblem:
        if (r == -2) {
            DiscWarnClear();
            ModeModuleExit(false);
            GameMode = ModeToFrontEnd;
            ModeTitlePath();
        } else {
            ModeModuleExit(false);
            // The mode that EmblemAwardCheck set aside when it inserted the award.
            GameMode = ReturnMode;
        }
        break;
    case ModeFirstWarnings:
    case ModeSecondWarnings:
        if (r == -2) {
            ModeModuleExit(true);
            CardWarningByte = 0;
            return 1;
        }
        ModeModuleExit(false);
        // Both warning modes run the same MCWARN module, so the old GameMode is what tells their
        // successors apart.
        GameMode = GameMode == ModeFirstWarnings ? ModeAfterFirstWarnings : ModeAfterSecondWarnings;
        CardWarningByte = 0;
        break;
    case ModeOtherPrint:
        ModeModuleExit(true);
        if (r == -2) {
            GameMode = ModeToFrontEnd;
            return 1;
        }
        GameMode = ReturnMode;
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

void ModeCleanup() {
    // The HUD's life-icon lists give their textures back before the tables go.
    huddraw::HudTexturesRelease();
    kwResetTextureTables();
    SceneDefaultsReset();
    MemGiveBackAfterRelease();
}

// May replace the mode the caller has just set. With FrontEndKind 6 emblems are not compared, and
// a two-player match goes to the print screen instead. Otherwise a count that differs from
// EmblemCountShown inserts the emblem screen: from ModeStory (12), ReturnMode becomes 12 and
// GameMode 17.
void EmblemAwardCheck() {
    if (FrontEndKind == 6) {
        if (TwoPlayerMode) {
            ReturnMode = ModeEnterFrontEnd;
            GameMode = ModeEnterOtherPrint;
            OtherPrintKind = 2;
            TitleSeen = 0;
        }
        return;
    }
    // The difference in counts is left standing here, so a later call can still show the award.
    if (StorySequence == 15) return;
    if (SaveBlockLive.emblemCount != EmblemCountShown) {
        ReturnMode = GameMode;
        GameMode = ModeEnterEmblem;
    }
}

void ProgressReset() {
    std::memset(PersistentState, 0, sizeof PersistentState);
    std::memset(EventFlags, 0, sizeof EventFlags);
}

TextureHolder* MenuButtonTexture = nullptr;

void MenuButtonTextureDestroy() {
    TextureHolderDelete(MenuButtonTexture);
    MenuButtonTexture = nullptr;
}

// The language number fills both places: language 2 with padPrompts gives
// \VKC\menuButton2\menu_button_2.png, and without it the folder is menuButtonK2. A path that does
// not fit in size is cut but still ends in a null.
void MenuButtonTexturePath(char* out, int size, int language, bool padPrompts) {
    std::snprintf(out, static_cast<std::size_t>(size),
                  padPrompts ? "\\VKC\\menuButton%d\\menu_button_%d.png" : "\\VKC\\menuButtonK%d\\menu_button_%d.png",
                  language, language);
}

// Moves GameMode off ModeStart before the first step, so the StageModeEnter call made there has to
// be made here.
void GameEnterStageAtStartup(int stage, int character) {
    // What the first mode step and a front end choosing a stage would have set.
    StageModeEnter();
    SetStageNumber(static_cast<std::uint16_t>(stage));
    SetPlayer1Character(character);
    DemoMode = 0;
    NextMode = 0;
    StoryReset();
    GameMode = ModeEnterStage;
}

// A mode set during a call is handled by the next one. From a cold start the calls see 0, 2 and
// 13, and then 14 while the front end runs.
std::int32_t GameModeStep() {
    switch (GameMode) {
    case ModeStart:
        StageModeEnter();
        ModeTitleChoice();
        return 0;
    case ModeAfterFirstWarnings:
    case ModeAfterSecondWarnings:
        ModeTitleChoice();
        return 0;
    case ModeToFrontEnd:
        GameMode = ModeEnterFrontEnd;
        return 0;
    case ModeEnterStage:
        ModeStageEntry(false);
        GameMode = ModeStagePlay;
        return 0;
    case ModeStagePlay:
        return ModeStagePlayStep();
    // Unlike ModeEnterStage, this leaves ChainContinue as it is, so a chain set up by
    // StateNextModuleStep is still on when StageInit runs. The tips page is kept too.
    case ModeNextStage:
        ModeLoadingPictureArm(false);
        ModeTexturesLoad(ModePlayTextures);
        StageInit();
        GameMode = ModeStagePlay;
        return 0;
    case ModeEnterCutScene:
        ModeEnterModule(ModuleAllocated, "EVENT", ModeCutScene);
        return 0;
    case ModeEnterDemo:
        ModeStageEntry(true);
        GameMode = ModeDemoPlay;
        return 0;
    case ModeDemoPlay:
        return ModeDemoPlayStep();
    case ModeStory:
        StorySequenceStep();
        return 0;
    case ModeEnterFrontEnd:
        ModeEnterFrontEndStep();
        return 0;
    case ModeEnterEnding:
        ModeEnterModule(ModuleFixedArea, "ENDING", ModeEnding);
        return 0;
    case ModeEnterEmblem:
        ModeEnterModule(ModuleFixedArea, "EMBLEMGET", ModeEmblem);
        return 0;
    case ModeEnterFirstWarnings:
        ModeEnterModule(ModuleFixedArea, "MCWARN", ModeFirstWarnings);
        return 0;
    case ModeEnterOtherPrint:
        ModeEnterModule(ModuleFixedArea, "OTHERPRINT", ModeOtherPrint);
        return 0;
    case ModeEnterSecondWarnings:
        ModeEnterModule(ModuleFixedArea, "MCWARN", ModeSecondWarnings);
        return 0;
    case ModeCutScene:
    case ModeFrontEnd:
    case ModeEnding:
    case ModeEmblem:
    case ModeFirstWarnings:
    case ModeOtherPrint:
    case ModeSecondWarnings:
        return ModeModuleStep();
    default:
        return 0; // 3, 11 idle; above 25 nothing
    }
}
