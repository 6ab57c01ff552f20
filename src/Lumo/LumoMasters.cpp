// The masters of the garden's areas: the three gardens, the lobby, the
// transporter, the entrance and the stadium. A master's first frame builds its
// area (land, placement, textures, lights, music, background, camera, the world
// task, the pets and carried objects, the machines and toys); then it runs the
// area's ambience; its end gives everything back.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/Entrance.h"
#include "src/Lumo/LumoSelect.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/StageModule/StageModule.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <cstring>

// The first is set from the card read of the other slot and asks for one AL_OtherGardenCheck,
// which clears it. The second becomes 1 only if that check accepts the garden.
std::int32_t OtherGardenLoaded = 0, OtherGardenPresent = 0;

namespace {

// Area textures in group 1: one program list per archive.
constexpr int AreaListEntries = 32;
KwTexName AreaListNames[8][AreaListEntries];
KwTexList AreaLists[8];
// Counts the lists in use and is also the index of the next one, so the order of the loads decides
// which number AL_AreaTexList answers to.
int AreaListsUsed = 0;

// The eight lists are a fixed pool, and a ninth request is ignored. The list is set up with its
// own name table before the archive is loaded into it.
void AreaTexLoad(const char* name) {
    if (AreaListsUsed >= 8) return;
    KwTexList& list = AreaLists[AreaListsUsed];
    list = {AreaListNames[AreaListsUsed], AreaListEntries};
    ++AreaListsUsed;
    AL_TexLoad(1, &list, name);
}

} // namespace

// The bound is the number in use, not eight, so a list left from an earlier area is not handed out
// after the release.
KwTexList* AL_AreaTexList(int n) { return n >= 0 && n < AreaListsUsed ? &AreaLists[n] : nullptr; }

namespace {

// The release has to come before the counter goes back to 0, because the next AreaTexLoad
// overwrites the list headers from the start of the pool.
void AreaTexRelease() {
    AL_TexRelease(1);
    AreaListsUsed = 0;
}

// Held from AreaPlacementStart to AreaPlacementEnd, which frees it.
SetFile* AreaPlacement = nullptr;

void AreaLandStart(const char* landTable) {
    // A null name means an area without land. A name that is not found is reported, and the area
    // goes on without land.
    if (!landTable) return;
    LandTable* table = DataDllLookupLandTable(landTable);
    if (!table) {
        RuntimeDiagnostic("Garden: the data library holds no \"%s\"; the area has no land.\n", landTable);
        return;
    }
    LandManagerInit(table);
}

void AreaPlacementStart(const char* setFile, const ObjectList* list) {
    AreaPlacement = AL_LoadSetFile(setFile);
    // If the placement file cannot be had, no set objects are started.
    if (AreaPlacement) SetObjectInit(list, AreaPlacement);
}

void AreaPlacementEnd() {
    // The set objects were started from the file, so they are ended before it is freed.
    SetObjectKill();
    if (AreaPlacement) SetFileFree(AreaPlacement);
    AreaPlacement = nullptr;
}

constexpr LightEntry FillLight = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.0f, 0.4f, 0.6f, 0.5f};
constexpr LightEntry GardenLight = {{0.1f, -0.9f, 0.3f}, 1.0f, 0.6f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry LobbyLight = {{0.1f, -0.8f, 0.4f}, 0.9f, 0.4f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry MenuAreaLight = {{0.1f, -0.9f, -0.3f}, 0.9f, 0.45f, 1.0f, 1.0f, 1.0f};

// A null light file is allowed; of the areas here only the neutral garden names one.
void AreaLights(const LightEntry& main, const char* lightFile) {
    StageLightsStart(main, FillLight, lightFile);
    LightSelectForPlayer(0);
}

// The camera reference vector: every master but the lobby's points it up.
void AreaReferenceVector() { SetGlobalDirection(0.0f, 1.0f, 0.0f); }

// The track name must be set before BgmPlay starts it. The queued state 2 replaces the 3 that
// AL_ChangeStage leaves when an area is left.
void AreaMusic(const char* name) {
    StageMusicVolumeStart();
    if (MusicWork) MusicWork->queuedState = 2;
    BgmSetName(name);
    BgmPlay();
}

void AreaStopSound() {
    SeStopAll();
    if (MusicWork && MusicWork->player) StreamStop(0);
    VoiceStopAll();
}

// One row holds what differs between the three gardens; GardenMaster does the rest alike. The
// machine position is also the basis of the start points in AL_PlayerStartPoint.
struct GardenTable {
    const char* name;
    const char* land;
    const char* setFile;
    const char* textures;
    const char* music;
    std::uint32_t background[3];
    const char* lightFile;
    float machine[3];
    std::int32_t machineHeading;
};

// The rows must stay in the order of the area numbers, since GardenMaster picks row garden - 1:
// the neutral garden is area 1 and row 0.
constexpr GardenTable GardenTables[3] = {
    {"LumoStgNeut", "objLandTableNeut", "set_lumo_neut.bin", "AL_NEUT_OBJ_TEX", "lumo_g_bgm_n.adx", {0, 0, 0},
     "stg13_light.bin", {72.0f, 10.0f, 28.0f}, 0x6000},
    {"LumoStgHero", "objLandTableHero", "set_lumo_hero.bin", "AL_HERO_OBJ_TEX", "lumo_g_bgm_h.adx",
     {0xBBBBFFu, 0xFF3333FFu, 0x3333FFu}, nullptr, {135.0f, 0.0f, 133.0f}, 0x616C},
    {"LumoStgDark", "objLandTableDark", "set_lumo_dark.bin", "AL_DARK_OBJ_TEX", "lumo_g_bgm_d.adx",
     {0xBBBBFFu, 0xFF3333FFu, 0x3333FFu}, nullptr, {-116.0f, 3.5f, -113.0f}, 0xE000},
};

// Scales a draw of 0 to 32767 to a value from 0 to just under 1; a draw of 16384 gives 0.5.
float Rand01() { return GameRand() * (1.0f / 32768.0f); }
// True while no change to another area is pending. The timed and random sounds ask this first, so
// none is started once the garden is about to be left.
bool Stable() { return GardenCurrentArea == GardenNextArea || GardenNextArea == AreaNone; }

// The toys owned are bits in the saved garden, and each garden tests only its own. With 0x09 set,
// the neutral garden gets the ball (0x08) and the TV (0x01) but no box (0x04), and the other two
// get none.
void GardenToys(int garden) {
    static constexpr float still[3] = {0.0f, 0.0f, 0.0f};
    const std::uint32_t toys = GardenGet32(AL_SaveGetActive() + GardenOff::EventBits);
    auto has = [toys](std::uint32_t bit) { return (toys & bit) != 0; };
    if (garden == AreaNeut) {
        if (has(0x08)) {
            const float at[3] = {-8.0f, 5.0f, -46.0f};
            ALO_BallCreate(at, still);
        }
        if (has(0x01)) {
            const float at[3] = {30.0f, 1.5f, -83.0f};
            ALO_TVCreate(at);
        }
        if (has(0x04)) {
            const float at[3] = {9.0f, 0.0f, -116.0f};
            ALO_BoxCreate(at);
        }
    } else if (garden == AreaHero) {
        if (has(0x10)) {
            const float at[3] = {60.0f, 0.0f, 40.0f};
            ALO_BallCreate(at, still);
        }
        if (has(0x40)) {
            const float at[3] = {-82.0f, 0.0f, 35.0f};
            ALO_HorseCreate(at);
        }
    } else {
        if (has(0x20)) {
            const float at[3] = {40.0f, 5.0f, -63.0f};
            ALO_BallCreate(at, still);
        }
        if (has(0x02)) {
            const float at[3] = {-30.0f, 1.5f, 9.0f};
            ALO_RadicaseCreate(at);
        }
    }
}

// The neutral garden's display only makes its stage texture list current.
void GardenDisplayNeut(Task*) {
    if (KwTexList* list = DataDllLookupTexList("texlist_al_stg_neut_tex")) kwSetTextureList(list);
}

// The hero garden's sky: the dome and the two cloud layers turn a little every frame.
struct HeroSky {
    const char* name;
    // Added to the part's angle once per frame: in 60 frames the dome turns by 60 units, the front
    // clouds by 240 and the back clouds by 120.
    std::int32_t step;
};
constexpr HeroSky HeroSkyParts[3] = {{"object_ghero_nk_skydome_skydome", 1},
                                     {"object_ghero_nk_kumofront_kumofront", 4},
                                     {"object_ghero_nk_kumoback_kumoback", 2}};

KwObject* HeroSkyObjects[3] = {};

// The sky's parts are entries of the hero garden's land, whose entries hold
// basic-model trees: looked up as such, they are the very trees the land
// draws, so that their turn shows.
void HeroSkyFind() {
    // A part that is not found stays null and HeroSkyTurn passes over it.
    for (int i = 0; i < 3; ++i) HeroSkyObjects[i] = DataDllLookupBasicObject(HeroSkyParts[i].name);
}

void HeroSkyTurn() {
    for (int i = 0; i < 3; ++i)
        if (HeroSkyObjects[i]) HeroSkyObjects[i]->angles[1] += HeroSkyParts[i].step;
}

void GardenEnd(Task*) {
    AreaStopSound();
    AreaTexRelease();
    AreaPlacementEnd();
    StageLandEnd();
}

// A timed sound at a random spot around (cx, cz).
void GardenTimedSpot(float cx, float cz, int id) {
    // Each offset runs from -75 to just under 75. Around (25, -75), as in the neutral garden, x
    // falls between -50 and 100 and z between -150 and 0. The time passed on is between 120 and
    // 419.
    const float at[3] = {(Rand01() - 0.5f) * 150.0f + cx, 0.0f, (Rand01() - 0.5f) * 150.0f + cz};
    if (Stable()) SeRequestAtTimed(id, at, nullptr, 0, 0, static_cast<int>(120.0f + Rand01() * 300.0f));
}

// The timer counts frames, and the remainder tests below turn it into regular chances for a sound.
// At timer 0 all of them pass, leaving only the random draw to decide.
void GardenExec(Task* task) {
    TaskWork* work = task->work;
    if (work->mode == 0) work->mode = 1;
    const int timer = work->timer;
    switch (GardenCurrentArea) {
    case AreaNeut: {
        static const float loopAt[3] = {-100.0f, 0.0f, -100.0f};
        // Asked again every frame with a short time, so the sound is no longer renewed once a
        // change is pending.
        if (Stable()) SeRequestAtTimed(0x6001, loopAt, task, 0, 10, 2);
        if (timer % 900 == 0 && Rand01() < 0.4f) GardenTimedSpot(25.0f, -75.0f, 0x6003);
        break;
    }
    case AreaHero: {
        if (timer % 900 == 0 && Rand01() < 0.4f) GardenTimedSpot(0.0f, 0.0f, 0x6003);
        if (timer % 60 == 0 && Rand01() < 0.1f) GardenTimedSpot(0.0f, 0.0f, 0x6003);
        // Each row is a period in frames, a sound number added to 0x6000, and a chance in percent.
        // The first row gives sound 0x6005 a 10 percent chance every 120 frames, the last gives
        // 0x6004 only 3 percent.
        static const int periods[5][3] = {{120, 5, 10}, {150, 6, 10}, {100, 7, 10}, {180, 8, 10}, {120, 4, 3}};
        for (const auto& p : periods)
            if (timer % p[0] == 0 && Rand01() < p[2] / 100.0f && Stable()) SeRequest(0x6000 + p[1], nullptr, 0, 0);
        HeroSkyTurn();
        break;
    }
    case AreaDark: {
        // Here a row is only period and sound number, and the chance is 10 percent for each:
        // 0x6003 is drawn for every 200 frames.
        static const int periods[6][2] = {{200, 3}, {220, 4}, {250, 6}, {180, 8}, {160, 9}, {230, 7}};
        for (const auto& p : periods)
            if (timer % p[0] == 0 && Rand01() < 0.1f && Stable()) SeRequest(0x6000 + p[1], nullptr, 0, 0);
        break;
    }
    default: break;
    }
    ++work->timer;
}

// The garden must be 1, 2 or 3, because it indexes the table directly. The function runs as the
// task's first frame and hands the following ones to GardenExec by replacing the exec.
void GardenMaster(Task* task, int garden) {
    const GardenTable& t = GardenTables[garden - 1];
    AL_DebugPrint("%s Constructor\n", t.name);
    task->exec = GardenExec;
    task->display = garden == AreaNeut ? GardenDisplayNeut : nullptr;
    task->destructor = GardenEnd;
    AreaLandStart(t.land);
    AreaPlacementStart(t.setFile, garden == AreaNeut   ? &AL_NeutObjectList
                                  : garden == AreaHero ? &AL_HeroObjectList
                                                       : &AL_DarkObjectList);
    AreaTexLoad(t.textures);
    // The water takes the list loaded last, which is the garden's own texture list from the line
    // above, or null if none was loaded.
    AL_GardenWaterStart(garden, AreaListsUsed > 0 ? &AreaLists[AreaListsUsed - 1] : nullptr);
    AreaReferenceVector();
    AreaLights(GardenLight, t.lightFile);
    AreaMusic(t.music);
    kwSetBackgroundColor(t.background[0], t.background[1], t.background[2]);
    AL_AreaViewAngles(AreaViewAngleWide, AreaViewAngleTarget);
    ALCAM_CameraManagerCreate();
    AL_NormalCameraCreate();
    if (garden == AreaHero) {
        // GardenExec turns the sky through the pointers found here, so the lookup has to be done
        // before its first run.
        HeroSkyFind();
        ALW_ControlCreate();
        AL_MinimalCreateManagerCreate();
    } else {
        AL_MinimalCreateManagerCreate();
        ALW_ControlCreate();
    }
    AL_GardenPopulate();
    AL_SaveRestoreGarden();
    // What AL_ChangeStage recorded as carried is put back after the garden's own pets and objects
    // are in place.
    AL_CarryLumoRestore();
    AL_CarryObjectRestore();
    // The first visit to the neutral garden changes the lobby: flag 0x04 moves AL_LobbyVariant
    // from 0 to 1 and makes AL_LobbyMaster build the kinder gate.
    if (garden == AreaNeut) AL_SaveFlagSet(0x02 | 0x04);
    ALO_OdekakeMachineCreate(t.machine, t.machineHeading);
    GardenToys(garden);
}

// The warning windows and the font are given back in the reverse of the order in which LobbyExec
// set them up.
void LobbyEnd(Task*) {
    FExecRelease();
    AL_MsgWarnRelease();
    AL_MsgFontRelease();
    AreaStopSound();
    AL_MsgRelease();
    AreaTexRelease();
    StageLandEnd();
}

void LobbyExec(Task* task) {
    TaskWork* work = task->work;
    // Runs once: leaving mode 0 keeps the font, the warnings and the menu from being created again
    // on later frames. The font and warnings are set up before the menu.
    if (work->mode == 0) {
        work->mode = 4;
        AL_MsgFontInit();
        AL_MsgWarnInit();
        AL_LobbyMenuCreate();
    }
    ++work->timer;
}

// Shared by the transporter and the stadium. Pausing is forbidden anew on each frame, since state
// 7 of LumoMainExec allows it, and player 1 is held at one heading with no tilt.
void MenuAreaExec(Task* task) {
    TaskWork* work = task->work;
    PauseForbidden = 1;
    if (work->mode == 0) work->mode = 1;
    if (work->mode == 1 && PlayerTaskWorks[0]) {
        PlayerTaskWorks[0]->rotation[1] = -0x4000;
        PlayerTaskWorks[0]->rotation[0] = PlayerTaskWorks[0]->rotation[2] = 0;
    }
    // The check clears this flag itself, so it runs once for each successful read.
    if (OtherGardenLoaded) AL_OtherGardenCheck();
    ++work->timer;
}

// The common part of the three menu areas' ends. It does not touch the placement, as those areas
// load no set file.
void MenuAreaEnd(Task*) {
    AreaStopSound();
    AreaTexRelease();
    StageLandEnd();
}

// The stadium's end gives back its message file and its use of the font.
void StadiumEnd(Task* task) {
    AL_MsgFontRelease();
    AL_MsgRelease();
    MenuAreaEnd(task);
    // Undoes the suspension made by AL_StadiumMaster.
    PlayerResumeTaskFuncs();
}

// The transporter's end gives back its uses of the warning windows and the font
// and its message file.
void OdekakeEnd(Task* task) {
    AL_MsgWarnRelease();
    AL_MsgFontRelease();
    AL_MsgRelease();
    MenuAreaEnd(task);
}

// The entrance's end gives back its message file, its use of the font and
// the intro camera's level.
void EntranceEnd(Task* task) {
    // The plates and the selection skin point at the area's texture lists, so they are cleared
    // before MenuAreaEnd releases those lists.
    AL_EntPlateArtSet(nullptr, nullptr);
    LumoSelectSkinCurrent = {};
    AL_MsgFontRelease();
    AL_MsgRelease();
    MenuAreaEnd(task);
    AL_EntranceCameraRelease();
}

// The entrance's sky stands far off: it follows the camera at 0.7 of its moves.
void EntranceDisplay(Task*) {
    if (KwTexList* list = DataDllLookupTexList("texlist_al_stg_entrance_tex")) kwSetTextureList(list);
    auto* sky = static_cast<KwObject*>(DataDllLookupAs("object_entrance_nc_sky_nc_sky", DataKind::GcObject));
    // A screen number out of range falls back to block 0, so the view array is not read past its
    // ends.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    // Both ways out come before or at the push, so the pop at the end matches a push that
    // succeeded.
    if (!sky || !view) return;
    if (!kwPushMatrixStack()) return;
    // With the camera at (100, 10, 50) the sky is drawn at (70, 87, -185). The camera gains only
    // 0.3 of its move on the sky, which makes it seem distant.
    const KwVector at = {view->pos.x * 0.7f, view->pos.y * 0.7f + 80.0f, view->pos.z * 0.7f - 220.0f};
    kwTranslateCurrentMatrixByVector(&at);
    kwDrawGcObject(sky);
    kwPopMatrixStack();
}

// Player 1's pose request: action 9 holds the pose of the motion row given.
void EntrancePlayerPose(std::uint32_t row) {
    if (TaskWork* player = PlayerTaskWorks[0]) player->flags |= PlayerStatusForced;
    PlayerForceAction(0, PlayerForceRevive, row);
}

// Mode 1 waits a few frames with the player turned to the counter, mode 2 walks him there, and
// once he has arrived the same mode just holds his heading.
void EntranceExec(Task* task) {
    TaskWork* work = task->work;
    PauseForbidden = 1;
    TaskWork* player = PlayerTaskWorks[0];
    if (work->mode == 0) work->mode = 1;
    if (work->mode == 1 && player) {
        player->rotation[1] = -0x4000;
        player->rotation[0] = player->rotation[2] = 0;
        if (work->timer > 2) {
            PlayerSetPosition(0, 0.0f, 0.0f, 110.0f);
            // The walk-in plays the walk at the pace of the 0.52 steps below.
            if (CharacterWork* character = PlayerCharacterWorks[0]) character->motionSpeed = 0.364f;
            work->mode = 2;
        }
    } else if (work->mode == 2 && player) {
        // From 110 the walk takes 270 steps of 0.52: after 269 the player is at about -29.88,
        // still above -30, and the next step ends it near -30.4.
        if (player->position.z > -30.0f) {
            PlayerSetPosition(0, player->position.x, player->position.y, player->position.z - 0.52f);
        } else {
            // At the counter: the standing pose, facing it. Asked once (the
            // sub-mode marks it): a request every frame restarts the pose.
            if (work->subMode == 0) EntrancePlayerPose(0);
            work->subMode = 1;
            player->rotation[1] = -0x4000;
        }
    }
    if (OtherGardenLoaded) AL_OtherGardenCheck();
    ++work->timer;
}

} // namespace

// The result indexes both name tables in AL_LobbyMaster, so the numbers and the order there must
// agree. Flag 0x04 matters only while neither the hero nor the dark garden is open: 0x04 with 0x10
// still gives 2.
int AL_LobbyVariant() {
    const bool hero = AL_SaveFlagTest(0x10), dark = AL_SaveFlagTest(0x40);
    if (hero && dark) return 4;
    if (hero) return 2;
    if (dark) return 3;
    return AL_SaveFlagTest(0x04) ? 1 : 0;
}

void AL_NeutGardenMaster(Task* task) { GardenMaster(task, AreaNeut); }
void AL_HeroGardenMaster(Task* task) { GardenMaster(task, AreaHero); }
void AL_DarkGardenMaster(Task* task) { GardenMaster(task, AreaDark); }

void AL_LobbyMaster(Task* task) {
    static constexpr const char* modules[5] = {"LumoStgLobby000", "LumoStgLobby00K", "LumoStgLobbyH0K",
                                               "LumoStgLobby0DK", "LumoStgLobbyHDK"};
    static constexpr const char* lands[5] = {"objLandTableLobby000", "objLandTableLobby00k", "objLandTableLobbyh0k",
                                             "objLandTableLobby0dk", "objLandTableLobbyhdk"};
    const int variant = AL_LobbyVariant();
    // The module and the land are chosen by the same variant, so the two match.
    AL_AreaModuleLoad(modules[variant], 2);
    AreaLandStart(lands[variant]);
    AreaTexLoad("AL_LOBBY_OBJ_TEX");
    AreaLights(LobbyLight, nullptr);
    AreaMusic("lumo_hall.adx");
    kwSetBackgroundColor(0xFF000000u, 0xFF000000u, 0xFF000000u);
    AL_AreaViewAngles(AreaViewAngleWide, AreaViewAngleTarget);
    ALCAM_CameraManagerCreate();
    AL_NormalCameraCreate();
    ALW_ControlCreate();
    task->exec = LobbyExec;
    task->display = nullptr;
    task->destructor = LobbyEnd;
    AL_CarryLumoRestore();
    AL_CarryObjectRestore();
    static constexpr float exitAt[3] = {0.0f, 0.0f, 0.0f};
    static constexpr float neutGate[3] = {99.0f, 0.03f, 99.0f};
    static constexpr float heroGate[3] = {0.9f, 51.02f, -121.0f};
    static constexpr float darkGate[3] = {1.1f, -51.0f, 122.0f};
    static constexpr float kinderGate[3] = {-104.0f, 0.03f, -104.0f};
    ALO_LobbyExitCreate(exitAt);
    ALO_LobbyGateNeutCreate(neutGate);
    // These are the flags AL_LobbyVariant reads, so the gates built fit the lobby that was loaded.
    if (AL_SaveFlagTest(0x10)) ALO_LobbyGateHeroCreate(heroGate);
    if (AL_SaveFlagTest(0x40)) ALO_LobbyGateDarkCreate(darkGate);
    if (AL_SaveFlagTest(0x04)) ALO_LobbyGateKinderCreate(kinderGate);
}

void AL_OdekakeStage(Task* task) {
    StreamStop(0);
    AreaTexLoad(TextLanguage == 0 ? "AL_TEX_ODEKAKE_MENU_JP" : "AL_TEX_ODEKAKE_MENU_EN");
    AreaReferenceVector();
    AreaLights(MenuAreaLight, nullptr);
    AreaMusic("lumo_r_e.ADX");
    ALW_ControlCreate();
    task->exec = MenuAreaExec;
    task->display = EmptyFunc;
    task->destructor = OdekakeEnd;
    PlayerSuspendTaskFuncs();
    AL_MsgLoad("msgLumoOdekake");
    AL_MsgFontInit();
    AL_MsgWarnInit();
    ALCAM_CameraManagerCreate();
    ALCAM_FixedCameraWork.head.position = {0.0f, 0.0f, 0.0f};
    ALCAM_FixedCameraWork.lookAt = {0.0f, 0.0f, -1.0f};
    // Forgets the result of an earlier visit before the other slot is read. MenuAreaExec then has
    // the copy checked and sets this again only if it is accepted.
    OtherGardenPresent = 0;
    OtherGardenLoaded = AL_SaveCardReadSlot(AL_SaveGetOther());
    // Whichever garden comes next puts the player back at its machine.
    OdekakeReturnFlag = 1;
    AL_OdekakeMenuMasterCreate();
}

void AL_EntranceMaster(Task* task) {
    StreamStop(0);
    AreaLandStart("objLandTableEntrance");
    AreaTexLoad("AL_ENTRANCE_OBJ");
    AreaTexLoad("AL_ENT_RIVAL_TEX");
    AreaTexLoad("AL_RACE_MAP_TEX");
    // Both branches load the same three kinds of archive in the same order, so their lists get
    // indexes 3, 4 and 5 in any of these languages.
    if (TextLanguage == 0) {
        AreaTexLoad("AL_TEX_ENT_COMMON_JP");
        AreaTexLoad("AL_ENT_CHAR_J_TEX");
        AreaTexLoad("AL_ENT_TITLE_J_TEX");
    } else if (TextLanguage <= 5) {
        AreaTexLoad("AL_TEX_ENT_COMMON_EN");
        AreaTexLoad("AL_ENT_CHAR_E_TEX");
        AreaTexLoad("AL_ENT_TITLE_E_TEX");
    }
    // The menu's plates and, in the entrance's skin, the pet selection.
    AL_EntPlateArtSet(AL_AreaTexList(4), AL_AreaTexList(5));
    LumoSelectSkinCurrent = {AL_AreaTexList(3), 3, 2, 4};
    AreaReferenceVector();
    AreaLights(MenuAreaLight, nullptr);
    AreaMusic("c_btl_cv.adx");
    kwSetBackgroundColor(0xBBBBFFu, 0xFF3333FFu, 0x3333FFu);
    AL_AreaViewAngles(AreaViewAngleEntrance, AreaViewAngleTarget);
    ALW_ControlCreate();
    AL_EntrancePiecesCreate();
    task->exec = EntranceExec;
    task->display = EntranceDisplay;
    task->destructor = EntranceEnd;
    AL_CarryLumoRestore();
    task->work->id = 0x10;
    if (TaskWork* player = PlayerTaskWorks[0]) {
        // The walk-in pose (motion row 6) until the counter is reached.
        EntrancePlayerPose(6);
        player->rotation[1] = -0x4000;
        // The heading is kept in two places, so the velocity work is turned together with the
        // player.
        if (Task* p = PlayerTasks[0]; p && p->velocityWork) PlayerVelocityOf(p->velocityWork)->angles[1] = -0x4000;
    }
    AL_EntranceCameraInstall();
    AL_MsgLoad("msgLumoEntrance");
    AL_MsgFontInit();
    AL_NoctelTexCreate();
    // The four slots are emptied only at the first entrance visit after LumoMainProlog, so later
    // visits keep what the slots hold.
    if (AL_LinkManager && !AL_LinkManagerReset) {
        for (int port = 0; port < 4; ++port) AL_LinkManagerClearSlot(port);
        AL_LinkManagerReset = 1;
    }
    OtherGardenPresent = 0;
    OtherGardenLoaded = AL_SaveCardReadSlot(AL_SaveGetOther());
}

void AL_StadiumMaster(Task* task) {
    StreamStop(0);
    AreaLandStart("objLandTableStadium");
    AreaTexLoad("AL_TEX_STADIUM_OBJ");
    AreaTexLoad(TextLanguage == 0 ? "al_tex_cave_menu_jp" : "al_tex_cave_menu_en");
    AreaReferenceVector();
    AreaLights(MenuAreaLight, nullptr);
    AreaMusic("lumo_l_m.adx");
    ALW_ControlCreate();
    task->exec = MenuAreaExec;
    task->display = EmptyFunc;
    task->destructor = StadiumEnd;
    CaveKibbitoCreate(0.0f, 0.0f, 3.0f);
    AL_CaveMenuMasterCreate();
    ALCAM_CameraManagerCreate();
    ALCAM_FixedCameraWork.head.position = {0.0f, 5.0f, 28.0f};
    ALCAM_FixedCameraWork.lookAt = {0.0f, 5.0f, 0.0f};
    AL_MsgLoad("msgLumoStadium");
    AL_MsgFontInit();
    PlayerSuspendTaskFuncs();
    // The player is not wanted in this menu. He is suspended and put far from the fixed camera,
    // which looks from z 28 towards the origin.
    PlayerSetPosition(0, 1000.0f, -1000.0f, 1000.0f);
}

// Sets the angle and its target together. A screen number out of range falls back to block 0.
void AL_AreaViewAngles(std::uint32_t angle, std::uint32_t target) {
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    CameraBlocks[screen].fov = angle;
    CameraBlocks[screen].fovTarget = target;
}

void AL_OtherGardenCheck() {
    // The two slots are 0 and 1, so the other one is 1 minus the active: 0 gives 1 and 1 gives 0.
    const int other = 1 - AL_SaveActiveIndex();
    std::uint8_t* copy = GardenBuffers[other].bytes;
    AL_DebugPrint("another: loading done.\n");
    bool accept = false;
    if (AL_SaveCheckChecksum(copy)) {
        AL_DebugPrint("another: crc ok.\n");
        // Eight equal id bytes mean the other card holds the same garden as the current one, and
        // it is refused although its checksum is right.
        if (std::memcmp(copy + GardenOff::GardenId, AL_SaveGetGardenId(), 8) == 0) {
            AL_DebugPrint("another: garden id same as of current.\n");
        } else {
            AL_DebugPrint("another: garden id ok.\n");
            accept = true;
        }
    } else {
        AL_DebugPrint("another: crc ng.\n");
    }
    // Cleared whatever the outcome, so the menu areas' exec functions do not repeat the check.
    OtherGardenLoaded = 0;
    if (accept) {
        OtherGardenPresent = 1;
    } else {
        // A refused copy is wiped from the buffer. The other slot is unmounted in both cases,
        // since an accepted garden is used from the buffer.
        std::memset(copy, 0, GardenBlockSize);
    }
    AL_DebugPrint("Unmount slot %1d\n", other);
    AL_CardUnmount(other);
}
