// Stage 00's module: the record, its object list, its rail paths, and the
// start and end in the stage's own order of the shared steps.
#include "src/stg00/Stage00.h"
#include "src/stg40_Pursane/GravityCylinder.h"

#include "src/Enemy/akahige/Akahige.h"
#include "src/Enemy/batabata/Batabata.h"
#include "src/Enemy/beeton/Beeton.h"
#include "src/Enemy/e1000/E1000.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/saru/Saru.h"
#include "src/Enemy/uni/Uni.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/Camera/CameraArea.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/texture/TexArchive.h"

namespace {
// Puts a stage together from tables and hands them to the shared stage steps. Stage00Register
// files the record and the select callback under "stg00", Stage00Select makes the record the
// current one, and the record carries the start, end and exec functions. Stage00Start brings up
// the land first and the sound bank near the end; Stage00End takes the hooks out and ends the land
// last. Both functions must name the same hooks, archives and texture groups. The exec does no
// work of its own and returns 0.
std::int32_t Stage00Exec() { return 0; }
} // namespace

// The name is spelled as eight characters filled up with blanks, not as a C string.
ModuleRecord Stage00Record = {{'S', 'T', 'G', '0', '0', ' ', ' ', ' '}, 0, Stage00Start, Stage00End, Stage00Exec};

namespace {

// The first column of a row: which work blocks its task gets. All four sets include TaskWithWork,
// since an init such as MODMOD reads task->work without testing it.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W10 = TaskWithWork | TaskWithAuxWork;

// The array size is fixed at 59. One row too many does not compile; one too few leaves an empty
// row at the end that Stage00ObjectList still counts. The fourth column is a squared distance, set
// here just in rows with flag 0x0001: 4000000 is 2000 units, 640000 is 800 and 9000000 is 3000.
constexpr ObjectListRow Stage00Rows[Stage00ObjectRows] = {
    {W3, 2, 0x0000, 0.0f, WeightSmallExec, "SAMPLE S"},
    {W3, 2, 0x0000, 0.0f, WeightMediumExec, "SAMPLE M"},
    {W3, 2, 0x0000, 0.0f, WeightLargeExec, "SAMPLE L"},
    {W3, 2, 0x0000, 0.0f, WeightStandExec, "SAMPLESW"},
    {W3, 2, 0x0000, 0.0f, WeightUpperExec, "SAMPLE U"},
    {W2, 2, 0x0000, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0x0010, 0.0f, Ring, "RING"},
    {W2, 2, 0x0020, 0.0f, RingLineInit, "RINGLINE"},
    {W2, 2, 0x0020, 0.0f, RingCircleInit, "RINGCIRC"},
    {W2, 2, 0x0000, 0.0f, SpringExec, "SPRINGA"},
    {W2, 2, 0x0000, 0.0f, SpringBExec, "SPRINGB"},
    {W2, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {W2, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU"},
    {W10, 2, 0x0000, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0030, 0.0f, ObjectItemBalloon, "BALLOON"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W6, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKETK"},
    {W6, 2, 0x0000, 0.0f, RocketMissileInit, "MISSSILE"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0000, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0000, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0x0000, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0000, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x0004, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x0004, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x0004, 0.0f, OvExec, "E OV"},
    {W2, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W2, 2, 0x0001, 4000000.0f, OlvranExec, "E OLVRAN"},
    {W2, 2, 0x0000, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {W2, 2, 0x0004, 0.0f, GhostExec, "E GHOST"},
    {W2, 2, 0x0004, 0.0f, UniExec, "E UNI"},
    {W2, 2, 0x0004, 0.0f, SaruExec, "E SARU"},
    {W2, 2, 0x0004, 0.0f, E1000Exec, "E 1000"},
    {W2, 2, 0x0004, 0.0f, VorraExec, "E VORRA"},
    {W2, 2, 0x0004, 0.0f, PathVorraExec, "E PATHVORRA"},
    {W2, 2, 0x0004, 0.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0004, 0.0f, PathGhostExec, "E PATHGHOST"},
    {W2, 2, 0x0004, 0.0f, BeetonExec, "E BEETON"},
    {W2, 2, 0x0004, 0.0f, BatabataExec, "E BATABATA"},
    {W2, 2, 0x0004, 0.0f, AkahigeExec, "E AKAHIGE"},
    {W2, 2, 0x0000, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0001, 9000000.0f, GCylInit, "G CYL"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
};

// The effect and object archives: the stage's only table.
TexArchivePair Stage00Archives[] = {{"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {nullptr, nullptr}};

// Bank 5 rows 0-10 and 51-53, bank 6 row 0.
const SeDescriptor Stage00SeRows[15] = {
    {5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},  {5, 4, 0, 0, 0},
    {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0}, {5, 8, 0, 0, 0},  {5, 9, 0, 0, 0},
    {5, 10, 0, 0, 0}, {5, 51, 0, 0, 0}, {5, 52, 0, 0, 0}, {5, 53, 0, 0, 0}, {6, 0, 0, 0, 0}};

// The three rails: straight runs along -z (heading 0) of 200, 301.6 and 2580
// units over 3, 3 and 59 points, side by side at x -200, 0 and 200.
struct Stage00Rails {
    // The paths array below points into these three arrays, so the struct must stay where it was
    // built: a copy's paths would still point at the first object's points.
    PathPoint1 shortRail[3];
    PathPoint1 middleRail[3];
    PathPoint1 longRail[59];
    PathData paths[3];
    // Every length and count is written twice, once for Fill and once in the path row. The pairs
    // must agree, or the row would describe another rail than its points do.
    Stage00Rails() {
        Fill(shortRail, 3, 200.0f, -200.0f);
        Fill(middleRail, 3, 301.6f, 0.0f);
        Fill(longRail, 59, 2580.0f, 200.0f);
        paths[0] = {1, 3, 200.0f, shortRail, PathCtrlNearPoint};
        paths[1] = {1, 3, 301.6f, middleRail, PathCtrlNearPoint};
        paths[2] = {1, 59, 2580.0f, longRail, PathCtrlNearPoint};
    }
    // Needs a count of at least 2, because the length is divided by count - 1.
    static void Fill(PathPoint1* points, int count, float length, float x) {
        // Three points have two gaps, so 200 units give a step of 100; 59 points have 58 gaps, so
        // 2580 units give about 44.5.
        const float step = length / static_cast<float>(count - 1);
        // The third value is the distance to the next point, and 0 at the last one, which has
        // none. The short rail gets z 0, -100 and -200 with distances 100, 100 and 0, all at
        // height 20.
        for (int i = 0; i < count; ++i)
            points[i] = {0, 0, i + 1 < count ? step : 0.0f, x, 20.0f, -static_cast<float>(i) * step};
    }
};
// Built by its constructor at program start, so the points are filled long before Stage00Start
// passes them on.
Stage00Rails Rails;

} // namespace

const ObjectList Stage00ObjectList = {Stage00ObjectRows, Stage00Rows};
// The 15 must follow the size of Stage00SeRows, as nothing ties the two together.
const SeTable Stage00SeTable = {15, Stage00SeRows};
// Holds addresses inside Rails, not copies. A fourth rail needs a larger array here and in the
// header, with the null kept last.
PathData* Stage00Paths[4] = {&Rails.paths[0], &Rails.paths[1], &Rails.paths[2], nullptr};

void Stage00Register() { ModuleRegister("stg00", &Stage00Record, Stage00Select); }

// Loads nothing: it only makes this record the current one.
void Stage00Select() { ModuleRecordSet(&Stage00Record); }

// The camera data, the paths, the light file and the sound bank have no step of their own in
// Stage00End.
void Stage00Start() {
    StageLandStartUnlit(0, 0);
    // The same archive table and texture groups go to StageTexturesRelease at the end.
    StageTexturesLoad(Stage00Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage00ObjectList, "set0000_s.bin", "set0000_u.bin", 512);
    CameraDataLoad();
    StageParticleCoreStart();
    PathManagerInit(Stage00Paths);
    LightFileLoad("stg00_light.bin");
    // Five pairs of slot and function. Stage00End repeats them one by one, so a hook added here
    // needs its removal there.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageSoundBankLoad("b04_test.mlt", &Stage00SeTable);
    // Comes after the five installs, so it finds the stage's own hooks already in their slots.
    StageModuleHooksFill();
}

void Stage00End() {
    // The hooks go first, while the particles and textures are still up.
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageParticleCoreEnd();
    StageTexturesRelease(Stage00Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementEnd();
    // The land was the first thing started and is the last to go, after the placed objects have
    // ended.
    StageLandEnd();
}
