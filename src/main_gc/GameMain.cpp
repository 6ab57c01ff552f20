#include "src/main_gc/Game.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwPcModel.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/rendercore/RenderCore.h"
#include "platform/sound/StreamSoundSystem.h"
#include "graphics/kw/KwBackBuffer.h"
#include "platform/app/FrameTimer.h"
#include "platform/input/Controllers.h"
#include "platform/runix/base/FrameSplit.h"
#include "src/Camera/KeyTrack.h"
#include "src/Kwutil/KwCamera.h"
#include "src/Kwutil/KwController.h"
#include "src/Kwutil/KwMotion.h"
#include "src/Kwutil/KwScreen.h"
#include "src/Kwutil/KwTint.h"
#include "src/Text/Message.h"
#include "src/Text/MsgFile.h"
#include "src/Text/MsgerText.h"
#include "src/main_gc/DataDll.h"
#include "platform/steam/Achievements.h"
#include "platform/steam/Leaderboards.h"
#include "platform/steam/SteamClient.h"
#include "src/OBJECT/Object.h"
#include "graphics/kw/KwTexTable.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"
#include "src/card/Card.h"
#include "src/c_colli/Collision.h"
#include "src/score/Score.h"
#include "src/misc/MiniEvent.h"
#include "src/misc/Misc.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/sound/SoundHooks.h"
#include "src/land/Land.h"
#include "src/sound/Sound.h"

std::int32_t GameEndLatch = 0;
std::string ScreenshotRequestPath;
std::uint32_t PresentedFrameCount = 0;
std::uint32_t StageTintFrame = 0;
std::uint8_t TimelineOverride = 0;
void* GamePools[GamePoolCount] = {};
const std::uint32_t GamePoolSizes[GamePoolCount] = {49152, 81920, 24576, 262144, 1536, 2492, 49248};
void* EffectBuffer = nullptr;

namespace {

const char GameMainSource[] = "..\\..\\src\\main_gc.c";
const char GameMainEffectSource[] = "..\\..\\src\\effect2.c";
bool GameMainStarted = false;
// Bits 15 to 18 of a material attribute word: clamp V, clamp U, mirror V, mirror U.
constexpr std::uint32_t GameMainAddressBits = 0x00078000u;

void* GameMainPool(int index, const char* file, int line) {
    // The allocator stops the program with the file and line when the heap is exhausted.
    return MemCalloc(1, GamePoolSizes[index], file, line);
}

// Pools 1 and 2 are the library's two work buffers.
void GameMainHandWorkBuffers() {
    kwSetWorkBuffer1(GamePools[0]);
    kwSetWorkBuffer2(GamePools[1]);
}

} // namespace

bool GameStarted() { return GameMainStarted; }

void GameConnectLowerLayers() {
    WorldConnect();
    TaskHooks.drawFade = FadeQuadDraw;
    SoundGameStateHook = [] { return static_cast<int>(GameState); };
    TaskHooks.keepDebugRings = [] {
        Rings[0] = 999;
        CounterMirrorRecord.rings[0] = Rings[0];
    };
}

void GameStartupLighting() {
    kwSetClearColor(0, 0, 0);
    kwSetCullMode(0);
    kwSetAmbientColor(0.5f, 0.5f, 0.4f);
    // Light 0 shines along +y; the library places it its light distance away.
    kwSetLightVector(0, 0.0f, 1.0f, 0.0f);
    kwSetLightColor(0, 1.0f, 1.0f, 1.0f);
    kwLightTable().mask |= 1u;
    kwApplyLight(0);
}

void GameInit() {
    GameConnectLowerLayers();
    kwInitLibraryDefaults();
    GameMemoryInstall();

    const std::uint32_t w = static_cast<std::uint32_t>(ScreenWidth > 0 ? ScreenWidth : 640.0f);
    const std::uint32_t h = static_cast<std::uint32_t>(ScreenHeight > 0 ? ScreenHeight : 480.0f);
    const std::uint32_t s = ((w + 15) & ~15u) * h * 2;
    kwSetLoadingPictureLanguage(TextLanguage);
    kwStartGraphicsLibrary(s, 2 * s);
    // The library's records are made by its first viewport set-up only; a start after
    // an earlier shut-down in the same run makes them again.
    if (!kwGraphicsLibraryStarted()) kwInitGraphicsLibrary();

    GamePools[0] = GameMainPool(0, GameMainSource, 2091);
    GamePools[1] = GameMainPool(1, GameMainSource, 2092);
    GameMainHandWorkBuffers();
    kwInitMaterialDefaults();
    GamePools[2] = GameMainPool(2, GameMainSource, 2098);
    GamePools[3] = GameMainPool(3, GameMainSource, 2103);
    GamePools[4] = GameMainPool(4, GameMainSource, 2111);
    // Pool 3 is the motion code's morph work buffer, pool 4 the shared vertex
    // buffer of chunk-model drawing, pool 5 the matrix stack (reset to identity).
    kwSetMorphBuffer(GamePools[2], GamePoolSizes[2]);
    kwSetChunkVertexStorage(GamePools[3], GamePoolSizes[3]);
    kwInitMatrixStack(GamePools[4], GamePoolSizes[4]);

    for (int port = 0; port < PadPortCount; ++port) {
        if (KwControllerRecord* record = kwGetControllerRecord(port * 6)) record->info = PadExtension[port];
    }
    PcPadRead();

    GamePools[5] = GameMainPool(5, GameMainSource, 2119);
    kwSetStateBlock(GamePools[5], GamePoolSizes[5]);

    LogicUpdateCount = 1;
    LogicUpdateIndex = 0;
    GameMode = 0;

    SoundInit();
    SoundMonoApply();
    MessageBuffersInit();
    if (!EffectBuffer) {
        EffectBuffer = MemCalloc(1, GamePoolSizes[6], GameMainEffectSource, 283);
        GamePools[6] = EffectBuffer;
    }
    CountersInit();
    SceneDefaultsReset();

    PadStateRefreshLite(); // publishes the four port-record pointers
    KeyTrackTablesBuild();
    GameStartupLighting();
    MiniEventReset();
}

void GameStartup() {
    GameInit();
    GameMainStarted = true;
    ReadErrorInstall();
    GameMode = 0;
    // The HUD switches start on: a run that ended inside the garden, which
    // turns them off until it ends, leaves no hidden HUD to the next start.
    HudVisible = HudLivesShown = HudRingsShown = OverlayVisible = 1;
    EfMsgFontLoad();
    // The first entry of the front end starts from a cleared progress block.
    SaveBlockResetRequest = 1;
}

int GameMainFrame() {
    int result = 0;
    FrameFlagBlock::GetInstance();
    if (VKCWAchievement* achievements = VKCWAchievement::GetInstance()) achievements->RunFrame();
    if (VKCLB* boards = VKCLB::GetInstance()) boards->UploadStep();
    kwReadControllers();
    StreamSoundSystem::Serve();
    SeUpdate();
    kwBeginFrame();
    kwClearFrame();
    if (!TavikSteamClient::HoldsGame()) {
        if (GameModeStep() == 1 && GameEndLatch == 0) {
            GameEndLatch = 1;
            result = 1;
        }
    }
    if (TavikSteamClient* client = TavikSteamClient::GetInstance()) client->RunFrame();
    GameFrameCount += static_cast<std::uint32_t>(LogicUpdateCount);
    CounterMirrorAdvance(LogicUpdateCount);
    // A headless run's picture of its last frame is taken by this frame's
    // present; without a device that has pixels the request stays unanswered.
    if (!ScreenshotRequestPath.empty() && Runix::RenderCore::RequestScreenshot(ScreenshotRequestPath))
        ScreenshotRequestPath.clear();
    {
        const Runix::Base::FrameDrawSpan drawing;
        kwEndFrame();
    }
    ++PresentedFrameCount;
    MemDeferredRelease(0);
    if (GameMode == ModeCutScene) {
        kwApplyEventTint();
    } else if (GameMode == ModeEnterDemo) {
        kwSetScreenBrightness(1.0f);
        StageTintFrame = 0;
    } else if (GameMode == ModeDemoPlay) {
        kwApplyStageTint(static_cast<float>(StageTintFrame), static_cast<std::int16_t>(StageNumber),
                         PlayerCharacter[0], PlayerCharacter[1]);
        ++StageTintFrame;
    } else if (TimelineOverride == 1) {
        kwApplyMiniEventTint();
    } else {
        kwSetScreenBrightness(1.0f);
    }
    return result;
}

int GameRunFrame() { return GameMainFrame(); }

void GameShutdown() {
    // The save tasks no longer run once the loop has ended: every delayed write still
    // waiting is written now, so quitting never drops a save.
    SaveFileFlushPending();
    if (SaveStatus == 1) SaveStatus = 0;
    // Every task still running (the front end's, a stage's) ends here, while the
    // services its end uses are still up; the pools go below, and a later
    // start-up in the same run begins from empty task lists.
    TaskFreeAll();
    // The collision lists would still name the freed tasks to whoever reads the
    // last pass before the next start's first one.
    ColliStageInit();
    // A module ended by quitting the program never ran its end: the hooks it
    // installed go with it, so the next start-up's modules find their slots empty.
    StageHooks = {};
    if (StageSubsystems.huntLookRestore) StageSubsystems.huntLookRestore();
    // Quitting inside two-player play skips the results, which end the
    // two-player choice: the next start-up begins as one player, unsplit.
    TwoPlayerMode = TwoPlayerKind = SplitScreen = 0;
    // They also clear the match's bout wins: the next match starts from none.
    TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
    // So do the stage's hint and messenger texts: the next start-up's stage
    // loads its own only into empty tables.
    MsgerTextFree();
    HintTextsFree();
    MemDeferredRelease(1);
    DataDllRelease();
    MenuButtonTextureDestroy();
    // A screen still open (the save-data screen, a pause) holds the pause and
    // message-box pictures; they go before the texture tables.
    PauseTextsFree();
    EfMsgFontFree();
    // The HUD's life icons too: a list still marked loaded would keep pointing
    // into the emptied tables, and a later start-up would show another
    // texture (or none) as the lives icon.
    huddraw::HudTexturesRelease();
    kwResetTextureTables();
    if (!GameMainStarted) return;

    SoundShutdown();
    // The next music task start loads the voice archive again.
    BgmTaskEnd();
    VoiceLanguageReset();
    MessageBuffersFree();
    if (EffectBuffer) {
        MemFree(EffectBuffer, GameMainEffectSource, 288);
        EffectBuffer = nullptr;
        GamePools[6] = nullptr;
    }
    // The final release lets go of the work areas before their pools are freed.
    kwShutdownGraphicsLibrary();
    kwSetMorphBuffer(nullptr, 0);
    for (int i = 0; i < 6; ++i) {
        if (GamePools[i]) MemFree(GamePools[i], GameMainSource, 2191 + i);
        GamePools[i] = nullptr;
    }
    GameMainStarted = false;
}

void SceneDefaultsReset() {
    KwScreenValues screen = kwScreenValues();
    screen.centreX = 320.0f;
    screen.centreY = 240.0f;
    screen.width = 640.0f;
    screen.height = 480.0f;
    kwSetScreenParameters(&screen);
    kwSetFieldOfView(12743);
    KwCamera camera;
    kwInitCamera(&camera);
    camera.farClip = -60000.0f;
    kwSetViewFromCamera(&camera);
    GameMainHandWorkBuffers();
    kwSetClearColor(0, 0, 0);
    // Texture addressing back to repeat: the clamp and mirror bits of the current material.
    kwCurrentTextureContext->attributes &= ~GameMainAddressBits;
    kwSetClipDistances(-3.0f, -3000.0f);
    kwSetLightVector(0, 0.0f, 0.0f, 1.0f);
    kwSetAmbientColor(0.3f, 0.3f, 0.3f);
    kwSetLightColor(0, 0.1f, 0.1f, 0.1f);
    kwFogSettings().colour = 0x0000FFFFu;
    kwFogSettings().enable = 1;
    kwRefreshFog();
    GameRandSeed(GameRandModeSeed);
}
