// Stage 05's object list: the common objects, the enemies the stage places and
// the stage's own objects, 88 rows in the order the placement files number them.
#include "src/stg05_Gravick/Stage05.h"

#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/stg03_Tolvery/ModelMarker.h"

namespace {

// The four masks give a row's first value, the set of work blocks its task is created with. Each
// one contains TaskWithWork, so every object in the table has the basic block, and the longer
// names add to it. A row's mask has to match what its function uses: when an object starts to need
// another block, change its row along with its code.
constexpr std::uint8_t W = TaskWithWork;
// Adds the velocity block, for example for the liftable ornament (PICKOR1) and both rows that run
// ObjectSkullObj.
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;
// Adds the extra block. The trains, the turntable, the gravestones and the solid walls take it,
// while the swaying scenery, the fire statue and the mist gates make do with W.
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
// Extra and auxiliary blocks together; SAVEPOINT is the one row that asks for both.
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
// The shared default for a row's fourth value. Changing it moves every row that names it, so an
// object that needs another value writes its own number, as GSTRAIN does with 4000000 and SGRING
// with 90000.
constexpr float Near = 360000.0f;

// A row is found by its position, so the order must stay as it is, and equal rows are not spare.
// KORWALL stands at index 49 and again at 51; dropping the second would move PICKOR1 from 52 to
// 51, and every later number would then pick the wrong object. One function may serve several
// rows: KORWALL_S runs KorWallInit like KORWALL but with 640000 in place of 4000000, and FENCE_S
// differs from FENCE in the same way. The fixed size makes a row too many a compile error, but a
// row too few compiles and leaves a zero-filled entry with a null function at the end.
constexpr ObjectListRow Stage05Rows[Stage05ObjectRows] = {
    {W, 2, 0x0011, Near, Ring, "RING   "},
    {W, 2, 0x0001, Near, SpringExec, "SPRA   "},
    {W, 2, 0x0001, Near, SpringBExec, "SPRB   "},
    {W, 2, 0x0001, Near, DashPanelExec, "KASOKU "},
    {WEA, 2, 0x0001, Near, SavePointExec, "SAVEPOINT"},
    {W, 2, 0x0001, Near, ObjectSwitch, "SWITCH   "},
    {W, 2, 0x0031, Near, ItemBoxExec, "ITEMBOX   "},
    {W, 2, 0x0031, Near, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W, 2, 0x0001, Near, ObjectIronBall, "IRONBALL2"},
    {WE, 2, 0x0001, Near, BigJumpExec, "BIGJUMP   "},
    {WE, 2, 0x0001, Near, ObjectRocketLauncher, "ROCKET   "},
    {W, 2, 0x0005, Near, ZuvekExec, "E ZUVEK"},
    {W, 2, 0x0001, Near, MODMOD, "MODMOD "},
    {W, 2, 0x0031, Near, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W, 2, 0x0001, Near, GoalRingInit, "GOALRING"},
    {W, 2, 0x0085, Near, ObjectGem, "GEM"},
    {WE, 2, 0x0001, Near, ObjectCrusher, "BUNCHIN"},
    {W, 2, 0x0021, Near, RingLineInit, "RING_LINEAR"},
    {W, 2, 0x0021, Near, RingCircleInit, "RING_CIRCLE"},
    {W, 2, 0x0001, Near, ThreeSpringExec, "3SPRING"},
    {W, 2, 0x0001, Near, ObjectDynamite, "DYNAMITE"},
    {W, 2, 0x0001, Near, RopeReelExec, "UDREEL"},
    {W, 2, 0x0001, Near, PetPipeExec, "LUMOPIPE"},
    {W, 2, 0x0001, Near, ObjectCage, "ORI"},
    {W, 2, 0x0001, Near, ContWoodInit, "CONTWOOD"},
    {W, 2, 0x0001, Near, ObjectIronContainer, "CONTIRON"},
    {W, 2, 0x0001, Near, LevelUpExec, "LEVUPDAI"},
    {WE, 2, 0x0001, Near, RocketMissileInit, "ROCKETMISSSILE"},
    {W, 2, 0x0001, Near, ObjectSkullLying, "SKULL"},
    {W, 2, 0x0005, Near, QevExec, "E QEV"},
    {W, 2, 0x0005, Near, GhostExec, "E GHOST"},
    {W, 2, 0x0005, Near, SearchBoxInit, "SCHBOX"},
    {W, 2, 0x0001, Near, ObjectHintBox, "HINTBOX"},
    {W, 2, 0x0001, 810000.0f, PedestalInit, "GRBDAI"},
    {WV, 2, 0x0001, Near, WeightPresserExec, "SSS"},
    {W, 2, 0x0001, Near, DrumCanInit, "DRMCN"},
    {WE, 2, 0x0002, 4000000.0f, TrainInit, "GSTRAIN"},
    {W, 2, 0x0001, Near, FireStatueInit, "FIRZIZ"},
    {W, 2, 0x0001, Near, ScenerySmallInit, "GVK_SM"},
    {W, 2, 0x0001, Near, SceneryBigInit, "GVK_BG"},
    {W, 2, 0x0001, Near, ShedInit, "GKSHED"},
    {WE, 2, 0x0001, Near, GraveStoneInit, "GRVSTONE"},
    {WE, 2, 0x0002, 4000000.0f, TerminalInit, "TERMINAL"},
    {W, 2, 0x0001, Near, SceneryTimInit, "TIM"},
    {W, 2, 0x0001, Near, SceneryWoodeadInit, "WOODEAD"},
    {W, 2, 0x0001, 1000000.0f, SceneryFenceInit, "FENCE"},
    {W, 2, 0x0001, 1000000.0f, SceneryFencesInit, "FENCES"},
    {W, 2, 0x0001, Near, SolidBoxInit, "SOLIDBOX"},
    {WE, 2, 0x0001, 4000000.0f, KorSasiInit, "KORSASI"},
    {WE, 2, 0x0001, 4000000.0f, KorWallInit, "KORWALL"},
    {WV, 2, 0x0001, Near, ObjectSkullObj, "KSKULL"},
    {WE, 2, 0x0001, 4000000.0f, KorWallInit, "KORWALL"},
    {WV, 2, 0x0001, Near, OrnamentInit, "PICKOR1"},
    {W, 2, 0x0001, Near, SceneryKakasiInit, "KAKASI"},
    {W, 2, 0x0001, Near, SceneryKusaInit, "KUSA"},
    {W, 2, 0x0001, Near, MinimalObjectInit, "MINIMAL"},
    {W, 2, 0x0001, Near, AnimalSpotExec, "WSMMLS"},
    {WV, 2, 0x0001, Near, ObjectSkullObj, "PSKULL"},
    {WE, 2, 0x0001, 640000.0f, LinkedPlatformInit, "KDASIBA"},
    {W, 2, 0x0005, Near, LinkedWarpHoleInit, "KDWARPHOLE"},
    {WE, 2, 0x0001, Near, DoorInit, "KDDOOR"},
    {W, 2, 0x0031, Near, LinkedItemBoxInit, "KDITEMBOX"},
    {W, 2, 0x0001, Near, ObjectPetContainer, "CONTLUMO"},
    {W, 2, 0x0021, Near, GdRingLineInit, "KDDRNGL"},
    {W, 2, 0x0021, Near, GdRingCircleInit, "KDDRNGC"},
    {W, 2, 0x0001, Near, LinkedSpringInit, "KDSPRING"},
    {W, 2, 0x0001, Near, LinkedSpringBInit, "KDSPRINGB"},
    {W, 2, 0x0001, Near, EffectEmitterExec, "EFFOBJ0"},
    {W, 2, 0x0001, Near, ColliSphereExec, "SPHERE"},
    {W, 2, 0x0001, Near, ColliCylinderExec, "CCYL"},
    {W, 2, 0x0001, Near, ColliCubeExec, "CCUBE"},
    {W, 2, 0x0001, Near, ColliWallExec, "CWALL"},
    {W, 2, 0x0001, Near, ColliCircleExec, "CCIRCLE"},
    {WV, 2, 0x0001, Near, ObjectMessenger, "MSGER"},
    {W, 2, 0x0001, Near, SgSpringExec, "SGSPRING"},
    {W, 2, 0x0001, Near, SgSpringBExec, "SGSPRINGB"},
    {W, 2, 0x0011, 90000.0f, SgRingExec, "SGRING"},
    {W, 2, 0x0031, 90000.0f, SgItemBoxExec, "SGITEMBOX"},
    {W, 2, 0x0001, Near, SgSearchBoxInit, "SGSCHBOX"},
    {W, 2, 0x0085, 1000000.0f, ObjectGem, "GEM_F"},
    {W, 2, 0x0005, Near, PlimbExec, "PLIMB THE CAT"},
    {W, 2, 0x0001, Near, LinkZoneExec, "LINKLINK"},
    {W, 2, 0x0005, 1000000.0f, PathEnemyExec, "E PATH"},
    {W, 2, 0x0005, 0.0f, GoldExec, "E GOLD"},
    {W, 2, 0x0001, Near, TrainGateInit, "GSGATE"},
    {WE, 2, 0x0001, 640000.0f, KorWallInit, "KORWALL_S"},
    {W, 2, 0x0001, Near, SceneryFenceInit, "FENCE_S"},
    {W, 2, 0x0001, Near, SceneryFencesInit, "FENCES_S"},
};

} // namespace

// The count and the array size come from the same constant, so a new row means raising
// Stage05ObjectRows in the header too. The list holds just a pointer to the rows, which is sound
// because they live as long as the program. The extern declaration in the header is what makes
// this const object visible outside this source file; the rows themselves can be reached only
// through it.
const ObjectList Stage05ObjectList = {Stage05ObjectRows, Stage05Rows};
