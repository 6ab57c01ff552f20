#pragma once
// The front end's own shared state: the module functions, the state blocks of
// the modules built here, the menu tasks' create functions and the hand-over
// values the screens write. Private to the front end's files (and its tests).
#include "src/FrontEnd.h"

#include <cstdint>

struct KwTexList;
struct ModuleRecord;

// ---- the front-end module --------------------------------------------------------------------
extern ModuleRecord AdvertiseRecord;
void AdvertiseSelect();
void AdvertiseInit();
void AdvertiseFree();
std::int32_t AdvertiseExec();
void FrontEndInit();
std::int32_t FrontEndDispatch();
void FrontEndResume();
void MenuStateSave();
void MenuStateRestore();
void MenuStateResetAll();
void MenuOverlayTaskCreate();
void MenuOverlayDraw(Task* task);
// The two drawing calls the menu queues end in: kwDrawSprite2D and
// DrawScreenTexture, unless a test installed recorders (null restores them).
using MenuSpriteRenderFunction = void (*)(int frame, const KwSprite* sprite, float depth, std::uint32_t flags);
using MenuQuadRenderFunction = void (*)(TextureHolder* texture, float x, float y, float width, float height,
                                        float depth, float s0, float t0, float s1, float t1, std::uint32_t colour);
void MenuSetRenderFunctions(MenuSpriteRenderFunction sprite, MenuQuadRenderFunction quad);
// Empties the sprite queue and the quad ring without drawing them.
void MenuSpriteFlushDiscard();
// Registers "OTHERPRINT", "TITLE" and "MCWARN".
void OtherPrintRegister();
extern Task* MenuOverlayTask;
// Words of state block `row` (0..21) and their count.
std::int32_t* MenuBlockWords(int row);
int MenuBlockWordCount(int row);
extern const int MenuStateBlockSizes[MenuStateBlockCount];

// The front-end flag byte (cleared every frame, set when the front end ends)
// and the draw flag byte that every screen module clears.
extern std::uint8_t FrontEndFlagByte;
extern std::uint8_t FrontEndDrawFlag;
// The storage-warning code (cleared by the title and the front end's start and end).
extern std::uint8_t StorageWarningCode;

// Attract sequence: the row to play next (0..7), and the flag that makes the
// next FrontEndInit restore the progress kept before the demo.
extern std::int32_t AttractIndex;
extern std::uint8_t AfterDemoFlag;
struct AttractRow {
    std::int32_t stage, variant, character1, character2;
};
extern const AttractRow AttractTable[8];
// The two rule bytes of a two-player battle.
extern std::uint8_t BattleRules[2];

// ---- screens ---------------------------------------------------------------------------------
std::int32_t TitleScreenUpdate();
// The set functions of the screens the front end comes back to.
void StageSelectModulesActivate();
void KartModulesActivate();
void BossAttackModulesActivate();
void EmblemResultModulesActivate();
void SoundTestModulesActivate();
// Story sequence 4 (the opening) started from the front end: next mode 12.
void StartStorySequenceFour();

// ---- menu tasks (created once by FrontEndInit, in this order) -----------------------------------
void AlphaTitleCreate();
void ScreenEffectCreate();
void FadeManagerCreate();
void AdvShareDataCreate();
// A task for a module whose pictures come with a later screen: it runs and
// draws nothing (mainMenu, twoPVS, download, tutorial, rvxTitle and the menus
// not built yet).
void MenuIdleTaskCreate(int row, const char* name);

// ---- alphaTitle -----------------------------------------------------------------------------------
struct AlphaTitleBlock {
    MenuBlockHead head;
    std::int32_t blink;
    std::int32_t kill;
};
extern AlphaTitleBlock AlphaTitleState;
struct AlphaTitleDrift {
    std::int32_t active;
    std::int32_t frame;
    float x, y, z;
    float dx, dy, dz;
    float scale;
};
inline constexpr int AlphaTitleDriftCount = 64;
struct AlphaTitleValues {
    float titleAlpha;
    std::int32_t introRunning;
    std::int32_t introFrame;
    std::int32_t rotation;
    float flashAlpha;
    float logoScale;
    std::int32_t slide1, slide2;
    AlphaTitleDrift drift[AlphaTitleDriftCount];
};
extern AlphaTitleValues AlphaTitle;
inline constexpr int AlphaTitleIntroFrames = 150;
// Frames of the module's table.
inline constexpr int AlphaTitleFramePrompt = 6;
inline constexpr int AlphaTitleFrameInputOn = 7;
inline constexpr int AlphaTitleFrameLogo = 8;
inline constexpr int AlphaTitleFrameCount = 12;
extern KwTexList AlphaTitleTexList;
extern KwTexAnim AlphaTitleFrames[AlphaTitleFrameCount];
extern TextureHolder* AlphaTitlePictures[2];
void AlphaTitleLoad();
void AlphaTitleUnload();
void alphaTitleExec(Task* task);
void AlphaTitleDisplay(Task* task);
void AlphaTitleIntroStart();
void AlphaTitleSpriteDraw(int frame, const float* position, std::uint32_t flags);
void AlphaTitleSpriteDrawScaled(int frame, const float* position, float scale);

// ---- advShareData ------------------------------------------------------------------------------
extern MenuBlockHead AdvShareDataState;
void AdvShareDataLoad();
void AdvShareDataUnload();
inline constexpr int AdvShareGlyphCount = 14;

// ---- backdrop, fade manager ---------------------------------------------------------------------
void ScreenEffectReset();
void ScreenEffectLoad();
void ScreenEffectUnload();
void FadeManagerLoad();
void FadeManagerUnload();
void fadeManagerExec(Task* task);
void FadeManagerDraw(Task* task);
// The whole display with the 4:3 perspective of 70 degrees that the screen
// modules place their screen sprites through (no camera runs here to set one).
void MenuScreenSetUp();
// The aspect value of the backdrop: (width / 640) / (height / 480).
float MenuScreenAspect();
// width / height of the screen (the title picture's measure).
float MenuScreenRatio();

// ---- messages ------------------------------------------------------------------------------------
inline constexpr int MenuMessageCacheSize = 32;

// ---- maker-logo screen -----------------------------------------------------------------------------
struct VektLogoWork {
    std::uint8_t state;
    std::uint8_t frame;
};
extern std::uint32_t OtherPrintDone;
extern float VektLogoFade;
extern std::int32_t VektLogoTimer;
extern Task* VektLogoTask;
void OtherPrintSelect();
void OtherPrintInit();
void OtherPrintFree();
std::int32_t OtherPrintExec();
void VektLogoStart();
void execVektlogo(Task* task);
void VektLogoDraw(Task* task);
void VektLogoEnd(Task* task);
