// The three guard-robot boss modules: their records, the start that loads the
// arena (land, placement, camera data, particles, music, lights, texts, hooks,
// textures, sounds), the end that releases it, the first frame that creates
// the boss, the arena keepers and the third arena's screen tint.
#include "src/BossWardmech/BossWardmech.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/adx/Bgm.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/Wmech.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/stg17_Dorvick/RoadSigns.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg17_Dorvick/Stage17.h"
#include "src/texture/TexArchive.h"

#include <cmath>

// Sets up, runs and releases three boss arenas through one module record each.
// BossWardmechRegister ties a name to a record and a select function that makes the record
// current. A record's init function loads the arena's data, its exec function creates the boss and
// puts a keeper on SubProgramTask that holds the player inside the arena, and its free function
// releases what init loaded. The three share object rows, lights, sounds and small helpers, so a
// change to one of those reaches more than one arena. Each free function has to pass the same
// texture kind and archive list that its init used.
ModuleRecord ScorchelModuleRecord = {{'B', 'O', 'S', 'S', '0', ' ', ' ', ' '}, 0, ScorchelModuleInit, ScorchelModuleFree,
                                     ScorchelModuleExec};
ModuleRecord StomporModuleRecord = {{'S', 'T', 'O', 'M', 'P', 'O', 'R', ' '}, 0, StomporModuleInit, StomporModuleFree,
                                    StomporModuleExec};
ModuleRecord MorvaskModuleRecord = {{'M', 'O', 'R', 'V', 'A', 'S', 'K', ' '}, 0, MorvaskModuleInit, MorvaskModuleFree,
                                    MorvaskModuleExec};

namespace {

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W10 = TaskWithWork | TaskWithAuxWork;

} // namespace

// The weights carry a second record, the save point a fourth and the launchers
// and crushers a third: rows without them would leave those objects no room.
const ObjectListRow WmechSharedRows[WmechSharedRowCount] = {
    {W3, 2, 0, 0.0f, WeightSmallExec, "SAMPLE S"},
    {W3, 2, 0, 0.0f, WeightMediumExec, "SAMPLE M"},
    {W3, 2, 0, 0.0f, WeightLargeExec, "SAMPLE L"},
    {W3, 2, 0, 0.0f, WeightStandExec, "SAMPLESW"},
    {W2, 2, 0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0, 0.0f, Ring, "RING"},
    {W2, 2, 0, 0.0f, RingLineInit, "RINGLINE"},
    {W2, 2, 0, 0.0f, RingCircleInit, "RINGCIRC"},
    {W2, 2, 0, 0.0f, SpringExec, "SPRINGA"},
    {W2, 2, 0, 0.0f, SpringBExec, "SPRINGB"},
    {W2, 2, 0, 0.0f, ThreeSpringExec, "3SPRING"},
    {W2, 2, 0, 0.0f, DashPanelExec, "KASOKU"},
    {W10, 2, 0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0, 0.0f, ObjectItemBalloon, "BALLOON"},
    {W2, 2, 0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W6, 2, 0, 0.0f, BigJumpExec, "BIGJUMP"},
    {W6, 2, 0, 0.0f, ObjectRocketLauncher, "ROCKETK"},
    {W6, 2, 0, 0.0f, RocketMissileInit, "MISSSILE"},
    {W6, 2, 0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0, 0.0f, ObjectSkullLying, "SKULL"},
    {W2, 2, 0, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0, 0.0f, OvExec, "E OV"},
    {W2, 2, 0, 0.0f, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0, 0.0f, OrpelExec, "E ORPEL"},
    {W2, 2, 0, 0.0f, OlvranExec, "E OLVRAN"},
    {W2, 2, 0, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {W2, 2, 0, 0.0f, GhostExec, "E GHOST"},
    {W2, 2, 0, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W2, 2, 0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
};

namespace {

// Joins the 44 shared rows with an arena's own, which start at index 44, so a shared object has
// the same index in every list. N must cover both parts, as the constructor does not compare them:
// 44 shared and 2 own rows make the 46 of the first list.
template <int N>
struct WmechList {
    ObjectListRow rows[N];
    WmechList(std::initializer_list<ObjectListRow> own) : rows{} {
        for (int i = 0; i < WmechSharedRowCount; ++i) rows[i] = WmechSharedRows[i];
        int i = WmechSharedRowCount;
        for (const ObjectListRow& r : own) rows[i++] = r;
    }
};

const WmechList<46> ScorchelRows({{W3, 2, 2, 0.0f, ObjectMessenger, "MSGER"}, {W2, 2, 0, 0.0f, DummyObjectExec, "DMYOBJ"}});
const WmechList<52> StomporRows({
    {W2, 2, 1, 640000.0f, SbSInit, "SB_S"},
    {W2, 2, 1, 1000000.0f, CARKAZ, "CARKAZ"},
    {W2, 2, 1, 640000.0f, GLIGHT2, "GLIGHT2"},
    {W2, 2, 1, 640000.0f, RobjInit, "ROBJ"},
    {W3, 2, 2, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 1, 640000.0f, GLIGHT, "GLIGHT"},
    {W2, 2, 1, 640000.0f, TREEST, "TREEST"},
    {W2, 2, 1, 1440000.0f, SignboardsInit, "SIGNBOARDS"},
});
// Has one row of its own, hence 45. A new shared row means raising N here and in the other two
// lists, and the counts in the three ObjectList records as well.
const WmechList<45> MorvaskRows({{W3, 2, 2, 0.0f, ObjectMessenger, "MSGER"}});

// Scene lights, each module's own copy.
constexpr LightEntry LightMain = {{0.0f, 0.707f, 0.707f}, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry LightDim = {{0.0f, 0.707f, 0.707f}, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f};
constexpr LightEntry LightRed = {{0.0f, 0.707f, 0.707f}, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f};

// The boss sound ids 0..19 on bank 5; the engine hums (4..6) carry far, the
// pass sounds (9..11) half as far.
constexpr SeDescriptor WmechSeRow(int id) {
    // The last field is chosen by id: 5 gives 1600, 10 gives 800 and 12 gives 0. Id 4 is the only
    // one with 2 in the third field.
    return {5, static_cast<std::int8_t>(id), static_cast<std::int8_t>(id == 4 ? 2 : 0), 0,
            static_cast<std::uint16_t>(id >= 4 && id <= 6 ? 1600 : id >= 9 && id <= 11 ? 800 : 0)};
}
constexpr SeDescriptor WmechSeRows[20] = {WmechSeRow(0),  WmechSeRow(1),  WmechSeRow(2),  WmechSeRow(3),
                                          WmechSeRow(4),  WmechSeRow(5),  WmechSeRow(6),  WmechSeRow(7),
                                          WmechSeRow(8),  WmechSeRow(9),  WmechSeRow(10), WmechSeRow(11),
                                          WmechSeRow(12), WmechSeRow(13), WmechSeRow(14), WmechSeRow(15),
                                          WmechSeRow(16), WmechSeRow(17), WmechSeRow(18), WmechSeRow(19)};
// The count is written by hand and has to match the number of rows above.
const SeTable WmechSeTable = {20, WmechSeRows};

// The arena objects' archives.
TexListEntry BwmEntries[80] = {};
TexList BwmTexList = {{BwmEntries, 80}};

// The row with the null name closes the list. The Morvask arena loads and frees this same list, so
// an archive added here is loaded there too.
const TexArchivePair ScorchelArchives[] = {{"efftex_common", &EffectCommonTexList},
                                           {"objtex_common", &ObjectCommonTexList},
                                           {nullptr, nullptr}};
// The arena's road objects are stage 17's: its texture sheet fills that stage's list.
TexArchivePair StomporArchives[] = {{"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {"objtex_stgbwm", &BwmTexList},
                                    {"objtex_stg17", nullptr},
                                    {nullptr, nullptr}};

// A missing land table is reported but does not stop the start: the caller goes on with placement,
// camera and the rest.
void WmechLand(const char* name) {
    LandTable* table = DataDllLookupLandTable(name);
    if (!table) {
        RuntimeDiagnostic("Guard-robot arena: the data library holds no \"%s\"; the arena runs without land.\n", name);
        return;
    }
    LandManagerInitLit(table);
}

// The argument picks the slot for one more copy of the main light: 3 in two arenas and 8 in
// Stompor's, where slot 3 is left as it was. The player is then given slot 0 and the objects slot
// 2, both holding the main light.
void WmechLights(int fourth) {
    LightSetEntry(0, &LightMain);
    LightSetEntry(1, &LightDim);
    LightSetEntry(2, &LightMain);
    LightSetEntry(fourth, &LightMain);
    LightSetEntry(4, &LightRed);
    LightPlayer[0] = LightPlayer[1] = 0;
    LightScreen = 0;
    LightObject = 2;
}

void WmechMusic() {
    BgmFadeIn(0);
    BgmPlayOrDefer("boss_01.adx");
}

// The start's common end: hooks, the explosion textures and the sounds.
void WmechEndOfStart(bool clearColour) {
    ExplosionTexLoad();
    if (clearColour) kwSetBackgroundColor(0, 0, 0);
    StageSoundBankLoad("se_ac_wm.mlt", &WmechSeTable);
    StageModuleHooksFill();
}

// The kind must be the number that the arena's start gave to WmechTexLoad: 1 for Scorchel, 0 for
// Stompor and 2 for Morvask. The hook is removed with the same function address it was installed
// with.
void WmechCommonFree(int kind, const TexArchivePair* archives) {
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageParticleCoreEnd();
    WmechTexRelease(kind);
    TexArchiveListFree(archives, ObjectTexGroups());
}

} // namespace

// The counts in these three records repeat the template sizes of the row lists and have to change
// together with them.
const ObjectList ScorchelObjectList = {46, ScorchelRows.rows};
const ObjectList StomporObjectList = {52, StomporRows.rows};
const ObjectList MorvaskObjectList = {45, MorvaskRows.rows};

void BossWardmechRegister() {
    ModuleRegister("boss_scorchel", &ScorchelModuleRecord, ScorchelModuleSelect);
    ModuleRegister("boss_stompor", &StomporModuleRecord, StomporModuleSelect);
    ModuleRegister("boss_mrvk", &MorvaskModuleRecord, MorvaskModuleSelect);
}

void ScorchelModuleSelect() { ModuleRecordSet(&ScorchelModuleRecord); }
void StomporModuleSelect() { ModuleRecordSet(&StomporModuleRecord); }
void MorvaskModuleSelect() { ModuleRecordSet(&MorvaskModuleRecord); }

void ScorchelModuleInit() {
    WmechLand("objLandTableBossGuard0");
    StagePlacementStart(&ScorchelObjectList, "SET_B_SCORCHEL_S.BIN", "SET_B_SCORCHEL_U.BIN", 512);
    CameraDataLoad();
    StageParticleCoreStart();
    WmechMusic();
    WmechLights(3);
    // Comes after WmechLights, so whatever the file sets is applied on top of the fixed entries
    // and not overwritten by them.
    LightFileLoad("stg61_light.bin");
    StageHintsStart(61, false);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    WmechTexLoad(1);
    TexArchiveListLoad(ScorchelArchives, ObjectTexGroups());
    WmechEndOfStart(true);
}

void StomporModuleInit() {
    WmechLand("objLandTableBossStompor");
    StagePlacementStart(&StomporObjectList, "set_b_stompor_s.bin", "set_b_stompor_u.bin", 512);
    CameraDataLoad();
    StageParticleCoreStart();
    WmechLights(8);
    LightFileLoad("stg60_light.bin");
    // The list of the fourth archive row is null until now, because it comes from a call and not
    // from a constant. It has to be filled in before the load on the next line, which is also why
    // this array, unlike Scorchel's, is not const.
    StomporArchives[3].list = static_cast<TexList*>(DorvickObjectTexList());
    TexArchiveListLoad(StomporArchives, ObjectTexGroups());
    // The parked cars are stage 13's: their kinds look up its models. The
    // signs, lamps and road objects are stage 17's.
    CarKindRowsBind();
    DorvickModelsBind();
    StageHintsStart(60, false);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    WmechTexLoad(0);
    ExplosionTexLoad();
    WmechMusic();
    StageSoundBankLoad("se_ac_wm.mlt", &WmechSeTable);
    StageModuleHooksFill();
}

void MorvaskModuleInit() {
    WmechLand("objLandTableBossMorvask");
    StagePlacementStart(&MorvaskObjectList, "set_b_mrvk_s.bin", "set_b_mrvk_u.bin", 512);
    CameraDataLoad();
    StageParticleCoreStart();
    WmechMusic();
    // No light file is loaded for this arena, so the fixed entries set here are not followed by
    // one as in the other two starts.
    WmechLights(3);
    StageHintsStart(62, false);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    TexArchiveListLoad(ScorchelArchives, ObjectTexGroups());
    WmechTexLoad(2);
    ExplosionTexLoad();
    StageModuleHooksFill();
    // This arena alone creates a fog task, and its free function ends the fog before anything
    // else.
    FogtaskManCreate("stgmk_fog.bin", &StageFogRecord);
    kwSetBackgroundColor(0, 0, 0);
    StageSoundBankLoad("se_ac_wm.mlt", &WmechSeTable);
}

void ScorchelModuleFree() {
    WmechCommonFree(1, ScorchelArchives);
    StagePlacementEnd();
    StageHintsEnd();
    StageLandEnd();
}

// Releases the shared part first, handing over the same archive array that the start completed
// with stage 17's list, and the land last, as the other two free functions do.
void StomporModuleFree() {
    WmechCommonFree(0, StomporArchives);
    StageHintsEnd();
    StagePlacementEnd();
    StageLandEnd();
}

void MorvaskModuleFree() {
    StageFogEnd();
    WmechCommonFree(2, ScorchelArchives);
    StagePlacementEnd();
    StageHintsEnd();
    StageLandEnd();
    // The background is set to black again on leaving, as it was at the start, so the next screen
    // does not depend on what changed it in between.
    kwSetBackgroundColor(0, 0, 0);
}

std::int32_t ScorchelModuleExec() {
    CreateBossScorchel(&ScorchelStartPoint);
    // The start is over at this point, so the task's step function is replaced: from now on it
    // runs the arena keeper, not what it ran before. Without the task the boss is still created,
    // but nothing here holds the player in.
    if (SubProgramTask) SubProgramTask->exec = ScorchelArenaExec;
    return 0;
}

std::int32_t StomporModuleExec() {
    CreateBossStompor(&StomporStartPoint);
    if (SubProgramTask) SubProgramTask->exec = StomporArenaExec;
    return 0;
}

std::int32_t MorvaskModuleExec() {
    CreateBossMorvask(&MorvaskStartPoint);
    if (SubProgramTask) {
        // This arena uses the same rectangle as Scorchel's, so changing those limits changes both.
        // The tint goes into a separate display slot and does not disturb the keeper.
        SubProgramTask->exec = ScorchelArenaExec;
        SubProgramTask->displayLate = MorvaskScreenTint;
    }
    return 0;
}

void ScorchelArenaExec(Task*) { WmechKeepPlayerInRect(); }
void StomporArenaExec(Task*) { StomporKeepPlayerInCircle(); }

void WmechKeepPlayerInRect() {
    TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    // Each axis is limited by itself, so a player at x 230 and z -180 is put at the corner 200,
    // -175, while one who leaves on a single side can still slide along it. Height is not touched.
    p->position.x = std::fmin(200.0f, std::fmax(-200.0f, p->position.x));
    p->position.z = std::fmin(175.0f, std::fmax(-175.0f, p->position.z));
}

void StomporKeepPlayerInCircle() {
    TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    const float d = std::sqrt(p->position.x * p->position.x + p->position.z * p->position.z);
    // A player at exactly 120 is left alone. The early return also means that a player at the
    // centre, with no direction to normalise, never gets to the call below. The radius equals
    // ArenaRadius, which the boss code passes to its missiles.
    if (d <= 120.0f) return;
    KwVector v = {p->position.x, p->position.y, p->position.z};
    kwNormalizeVector(&v);
    p->position.x = 120.0f * v.x;
    p->position.z = 120.0f * v.z;
}

std::uint32_t MorvaskTintColour(std::uint32_t frame) {
    // The blend weight is 1 when the sine is 0 and 0 when the sine is at either peak. With 65536
    // angle units to a full turn, 512 a frame repeats the pulse every 64 frames. The colour
    // follows from the frame number alone, so no state is kept between calls.
    const float t = 1.0f - std::fabs(kwGetSine(static_cast<Angle>(frame * 512u)));
    return ColorLerp(0x30FF0000u, 0x0EFF3010u, t);
}

void MorvaskScreenTint(Task*) {
    const std::uint32_t colour = MorvaskTintColour(GameFrameCount);
    ScreenFillColor(&colour);
}
