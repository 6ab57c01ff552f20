// Stage 42's module: start, end, per-frame work and the course drawn around the
// camera.
#include "src/stg42_tavikvsnoctel2/Stage42.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Kwutil/KwScreen.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/boss/RivalBattle.h"
#include "src/figure/tavik/Tavik.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SoundBank.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/task/Task.h"

#include <cmath>

// Starts and ends the duel stage and makes a short set of data serve an endless run. Stage42Start
// brings in the opponent and loads the stage's files, and Stage42End undoes it. In between,
// Stage42Exec watches player 1 for a fall and moves spent placements ahead, while Stage42BgDisplay
// lays one tile repeatedly around the camera. The placements depend on player 1's x, the scenery
// on the camera of the screen being drawn.
ModuleRecord Stage42Record = {{'S', 'T', 'G', '4', '2', ' ', ' ', ' '}, 0, Stage42Start, Stage42End, Stage42Exec};

namespace {

// Placements name a row by its index, so the order is part of the data format and new rows belong
// at the end. The count is repeated in Stage42ObjectList. Distances are squared: 640000 is 800
// units and 1000000 is 1000.
constexpr ObjectListRow Stage42Rows[27] = {
    {TaskWithWork, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {TaskWithWork, 2, 0x0000, 0.0f, MODMOD, "MODMOD"},
    {TaskWithWork, 2, 0x0001, 640000.0f, Ring, "RING"},
    {TaskWithWork, 2, 0x0001, 640000.0f, RingLineInit, "RINGLINE"},
    {TaskWithWork, 2, 0x0001, 640000.0f, RingCircleInit, "RINGCIRC"},
    {TaskWithWork, 2, 0x0000, 0.0f, ItemBoxExec, "ITEMBOX"},
    {TaskWithWork, 2, 0x0000, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {TaskWithWork, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {TaskWithWork, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {TaskWithWork, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {TaskWithWork, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {TaskWithWork, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {TaskWithWork, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {TaskWithWork | TaskWithVelocityWork, 2, 0x0000, 0.0f, ObjectSkullObj, "PSKULL"},
    {TaskWithWork, 2, 0x0000, 0.0f, SearchBoxExec, "SCHBOX"},
    {TaskWithWork, 2, 0x0000, 0.0f, ObjectHintBox, "HINTBOX"},
    {TaskWithWork, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {TaskWithWork, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {TaskWithWork, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {TaskWithWork, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {TaskWithWork, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {TaskWithWork, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {TaskWithWork | TaskWithVelocityWork, 2, 0x0000, 0.0f, RangeCheckOnlyObject, "MSGER"},
    {TaskWithWork, 2, 0x0005, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {TaskWithWork | TaskWithExtraWork, 2, 0x0003, 1000000.0f, ObjectTN2Dodai, "DODAI"},
    {TaskWithWork, 2, 0x0002, 0.0f, ObjectTN2DodaiGen, "DODAIGEN"},
    {TaskWithWork, 2, 0x0001, 1000000.0f, ObjectTN2FireBall, "FIREBALL"},
};

// The archives and the lists they load into.
TexListEntry Stage42ObjEntries[64] = {};
// Room for 64 textures, empty until the archive of the same row in the table below is loaded.
TexList Stage42ObjList = {{Stage42ObjEntries, 64}};
TexListEntry Stage42BgEntries[64] = {};
TexList Stage42BgList = {{Stage42BgEntries, 64}};
const TexArchivePair Stage42ObjArchives[] = {{"objtex_stg42", &Stage42ObjList},
                                             {"efftex_common", &EffectCommonTexList},
                                             {"objtex_common", &ObjectCommonTexList},
                                             {"boss_pwguage_tex", &BossPowerGuageTexList},
                                             {nullptr, nullptr}};
const TexArchivePair Stage42BgArchives[] = {{"bgtex42", &Stage42BgList}, {nullptr, nullptr}};

// Falling is judged by the per-frame function: the zone table is empty.
const KillZoneRow Stage42Zones[1] = {{0, nullptr}};

// The duel bank's descriptors: the stage's few effects on cue sheet 5.
const SeDescriptor Stage42SeRows[9] = {{5, 0, 1, 0, 0}, {5, 1, 1, 0, 0}, {5, 2, 1, 0, 0}, {5, 3, 1, 0, 0}, {5, 4, 1, 0, 0},
                                       {5, 5, 1, 0, 0}, {5, 6, 1, 0, 0}, {5, 7, 1, 0, 0}, {5, 8, 1, 0, 0}};
// The 9 has to agree with the number of descriptors above.
const SeTable Stage42SeTable = {9, Stage42SeRows};

// The course scenery, data of the program: one tile, the sky, the cloud layer and
// the two turning spheres.
struct Stage42Scenery {
    GcColourModel tile, sky, cloud, sphere[2];
    // These are the centres of the two sphere boxes made in Build: 300 to 500 in x has its middle
    // at 400. Move a box and its node together, or the sphere swings around a point outside
    // itself.
    KwVector sphereNode[2] = {{400.0f, 0.0f, 0.0f}, {-300.0f, 200.0f, 0.0f}};
    bool built = false;
    // Called on each display; the flag makes all calls after the first return at once.
    void Build() {
        if (built) return;
        built = true;
        // Starts at x = 0 and is exactly one tile length long, so copies placed one length apart
        // meet without gap or overlap.
        tile.Box(0.0f, -400.0f, -900.0f, Stage42TileLength, -380.0f, 900.0f, 0x204060FFu);
        sky.Box(-3000.0f, 0.0f, -3000.0f, 3000.0f, 10.0f, 3000.0f, 0x103060FFu);  // a lid high above
        cloud.Box(-2500.0f, -1500.0f, -2500.0f, 2500.0f, -1490.0f, 2500.0f, 0xC0C0D0FFu);
        sphere[0].Box(300.0f, -100.0f, -100.0f, 500.0f, 100.0f, 100.0f, 0x8060C0FFu);
        sphere[1].Box(-400.0f, 100.0f, -100.0f, -200.0f, 300.0f, 100.0f, 0xC06080FFu);
    }
};
Stage42Scenery Scenery;

// Turns and doubles a sphere about its own node. Read from the last call back: the node moves to
// the origin, the model is scaled, turned, put back, then lowered with the rest of the scenery.
// Without the final shift by -n the scaling would also double its distance from the centre.
void Stage42DrawSphere(int i, Angle x, Angle y) {
    const KwVector& n = Scenery.sphereNode[i];
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -2509.281f, 0.0f);
    kwTranslateMatrix(kwGetCurrentMatrix(), n.x, n.y, n.z);
    kwRotateMatrixXOrCurrent(x, nullptr);
    kwRotateMatrixYOrCurrent(y, nullptr);
    kwScaleCurrentMatrix(2.0f, 2.0f, 2.0f);
    kwTranslateMatrix(kwGetCurrentMatrix(), -n.x, -n.y, -n.z);
    kwDrawGcModel(&Scenery.sphere[i].model);
    kwPopMatrixStack();
}

} // namespace

const ObjectList Stage42ObjectList = {27, Stage42Rows};

void Stage42Select() { ModuleRecordSet(&Stage42Record); }

void Stage42Register() { ModuleRegister("stg42", &Stage42Record, Stage42Select); }

float Stage42FirstTileX(float cameraX) {
    // Rounds down to a tile edge and steps back three tiles. At 2.5 lengths this gives -1, so six
    // tiles cover -1 to 5, with three full tiles behind the camera's own and two ahead. Floor
    // keeps this true for negative x, where a cast would round towards zero.
    return std::floor(cameraX / Stage42TileLength) * Stage42TileLength - 3.0f * Stage42TileLength;
}

void Stage42Start() {
    // The opponent: the rival against the lead, the lead against the rival.
    const std::int32_t character = PlayerCharacter[0];
    // A player character other than 0 or 1 loads no opponent here; the duel below is then set up
    // only if player 2 already has a work.
    if (character == 0) {
        NoctelLoad(1);
    } else if (character == 1) {
        TavikLoad(1);
    }
    if (PlayerTaskWorks[1]) {
        PlayerSetStartPos(1);
        PlayerTaskWorks[1]->objectClass = 3;
        PlayerControl[1] = 0;
        PlayerDefeatTaskCreate();
        // Comes after the opponent is loaded, because it reads player 2's character to choose the
        // title texture and to set its health.
        ControlNoctelCreate();
    }
    StageTexturesLoad(Stage42ObjArchives, ObjectTexGroups(), Stage42BgArchives, nullptr);
    StagePlacementStart(&Stage42ObjectList, "set0042_s.bin", "set0042_u.bin", 512);
    CameraDataLoad();
    StageParticleCoreStart();
    StageBackgroundCreate(Stage42BgDisplay);
    LightFileLoad("stg42_light.bin");
    StageFogFileStart("stg42_fog.bin");
    StageHintsStart(42, false);
    kwSetBackgroundColor(0xff001020u, 0xff001020u, 0xff001020u);
    StageFallDeathStart(Stage42Zones);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageModuleHooksFill();
    StageSoundBankLoad("se_vs_noctel.mlt", &Stage42SeTable);
    StageMusicVolumeStart();
    StageMusicStart("boss_05.ADX");
    // The far distance is raised for the scenery: the sky lid reaches 4800 units to each side of
    // the camera, beyond the 3000 that Stage42End sets again.
    kwSetClipDistances(-3.0f, -20000.0f);
}

void Stage42End() {
    MsgerTextFree();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageFogEnd();
    StageParticleCoreEnd();
    // Takes the same tables as the load in Stage42Start, so the two calls must be changed
    // together.
    StageTexturesRelease(Stage42ObjArchives, ObjectTexGroups(), Stage42BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    kwSetClipDistances(-3.0f, -3000.0f);
}

// Reports a miss for player 1 alone; the opponent's falls are dealt with by the duel task. Nothing
// happens while the watcher has a child or once either player is dead, so a fall during those is
// not counted again.
void Stage42FallCheck() {
    if (!KillZoneWatcherTask || KillZoneWatcherTask->child) return;
    const TaskWork* p1 = PlayerTaskWorks[0];
    const TaskWork* p2 = PlayerTaskWorks[1];
    if (!p1 || !p2) return;
    for (int p = 0; p < 2; ++p) {
        const CharacterWork* cw = PlayerCharacterWorks[p];
        if (cw && (cw->powerFlags & PlayerPowerDead)) return;
    }
    if (p1->position.y < Stage42MissHeight) PlayerFallOutMiss(0);
}

// Shifts placements by whole windows so that they come round again in front of player 1. Does
// nothing before the recycling start or without a current list.
void Stage42RecyclePlacements(float playerX) {
    if (playerX < Stage42RecycleStart || !SetObjectListCurrent) return;
    const float window = 2.0f * Stage42RecycleHalf;
    for (int i = 0; i < SetStatusCount; ++i) {
        SetStatus& status = SetStatusTable[i];
        SetEntry* entry = status.entry;
        if (!entry) continue;
        // The low 15 bits are the row; the top bit has to be masked off before the range check.
        const std::uint32_t row = entry->id & 0x7FFFu;
        // The range test stands first because the row is then used as an index. Rows with
        // ObjectClipAlways keep their place.
        if (row >= SetObjectListCurrent->count || (SetObjectListCurrent->rows[row].clipFlags & ObjectClipAlways)) continue;
        // An object that is alive or held alive must not have its placement moved from under it.
        if (status.flags & (SetStatusAlive | SetStatusKeepAlive)) continue;
        // A reference, so the loops below change the stored placement itself.
        float& x = entry->pos[0];
        // Already inside the window, so it is left alone. One that lies 1.5 halves behind is moved
        // by two halves and ends up half a half ahead.
        if (x > playerX - Stage42RecycleHalf && x <= playerX + Stage42RecycleHalf) continue;
        while (x > playerX + Stage42RecycleHalf) x -= window;
        while (x < playerX - Stage42RecycleHalf) x += window;
        // Clears the spawn history and replaces the flags, so the moved placement counts as new
        // and can spawn again.
        status.spawnCount = 0;
        status.state = 0;
        status.flags = SetStatusActive;
    }
}

std::int32_t Stage42Exec() {
    Stage42FallCheck();
    if (const TaskWork* p1 = PlayerTaskWorks[0]) Stage42RecyclePlacements(p1->position.x);
    return 0;
}

void Stage42BgDisplay(Task*) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // Screen 0 is hidden by bit 1 and any other screen by bit 2.
    if ((DisplayHide & (screen == 0 ? 1 : 2)) != 0) return;
    const CameraView* camera = CameraViews[screen < CameraBlockCount ? screen : 0];
    // Without a camera the scenery is drawn around the origin.
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    Scenery.Build();
    const float first = Stage42FirstTileX(eye.x);
    // The tiles follow the camera in x alone and in whole steps, so they seem to stand still while
    // it moves over them.
    for (int k = 0; k < 6; ++k) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), first + Stage42TileLength * static_cast<float>(k), 0.0f, 0.0f);
        kwDrawGcModel(&Scenery.tile.model);
        kwPopMatrixStack();
    }
    KwFogSettings& fog = kwFogSettings();
    // Sky, clouds and spheres are drawn with fog mode 0, and the last line passes the stage's mode
    // again. A locked fog is left alone both times.
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    kwPushMatrixStack();
    // Centring the backdrop on the camera keeps it at a constant distance however far the run
    // goes.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y, eye.z);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 1500.0f, 0.0f);
    // Scaled after the lift, so the lid stays at 1500 above the camera while its half width grows
    // from 3000 to 4800.
    kwScaleCurrentMatrix(1.6f, 1.6f, 1.6f);
    kwDrawGcModel(&Scenery.sky.model);
    kwPopMatrixStack();
    kwDrawGcModel(&Scenery.cloud.model);
    // The angles come straight from the frame clock, so no state is kept between frames. The
    // second sphere turns twice as fast as the first on both axes.
    const Angle frame = static_cast<Angle>(ClockFrameCount);
    Stage42DrawSphere(0, frame + 0x3000, 2 * frame);
    Stage42DrawSphere(1, 2 * frame + 0x3000, 4 * frame);
    kwPopMatrixStack();
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}
