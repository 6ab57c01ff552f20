// Stage 32's module: the record, the 93-row object list, the start and end
// with the hunt's tables, and the per-frame function that switches the land's
// height bands and drops meteors and fireballs round the players.
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/akahige/Akahige.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg14_Skelvane/Stage14.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/texture/TexArchive.h"

#include <array>
#include <cmath>
#include <vector>

// The name field is eight characters, padded with spaces. The three functions are the stage's
// start, end and per-frame entry points.
ModuleRecord Stage32Record = {{'S', 'T', 'G', '3', '2', ' ', ' ', ' '}, 0, Stage32Start, Stage32End, Stage32Exec};

Task* Stage32BgTask = nullptr;
// Stage32Exec only compares these two counts with their caps before it drops something; it does
// not change them itself.
std::int32_t Stage32MeteorCount = 0;
std::int32_t Stage32FireBallCount = 0;

namespace {

// Each row uses one of these to say which work blocks its task is created with. An object that
// reads extra, velocity or aux work needs a row that asks for that block.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The size comes from Stage32ObjectRows, so the constant and the rows must change together: one
// row too many does not compile, and one too few leaves a zeroed row with a null function at the
// end.
constexpr ObjectListRow Stage32Rows[Stage32ObjectRows] = {
    {W2, 2, 0x0010, 0.0f, Ring, "RING"},
    {W2, 2, 0x0020, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x0020, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0000, 0.0f, SpringExec, "SPRA"},
    {W2, 2, 0x0000, 0.0f, SpringBExec, "SPRB"},
    {W2, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP"},
    {W2, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU"},
    {W14, 2, 0x0000, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0030, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0000, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x0001, 1210000.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0084, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0001, 1210000.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET"},
    {W6, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0000, 0.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0000, 0.0f, ObjectHintBox, "HINTBOX"},
    {W3, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER"},
    {W3, 2, 0x0000, 0.0f, WeightPresserExec, "SSS"},
    {W2, 2, 0x0000, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0000, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {W3, 2, 0x0000, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0000, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0000, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W2, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 1000000.0f, PedestalInit, "GRBDAI"},
    {W6, 2, 0x0000, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x0004, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0000, 0.0f, DoorInit, "KDDOOR"},
    {W2, 2, 0x0030, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W2, 2, 0x0020, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W2, 2, 0x0020, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W2, 2, 0x0000, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W2, 2, 0x0000, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W2, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W2, 2, 0x0000, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0002, 0.0f, RangeCheckOnlyObject, "EFLENSF0"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0004, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0004, 0.0f, VorraExec, "E VORRA"},
    {W2, 2, 0x0004, 0.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0001, 360000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W2, 2, 0x0004, 360000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0001, 250000.0f, ObjectSlTank, "TANK"},
    {W6, 2, 0x0001, 2250000.0f, ObjectAirCont, "AIRCONT"},
    {W2, 2, 0x0001, 640000.0f, ObjectMeteo, "METEO"},
    {W2, 2, 0x0001, 2250000.0f, ObjectSlContBox, "SLCONTBOX"},
    {W3, 2, 0x0001, 490000.0f, ObjectMeteoBig, "METEOBIG"},
    {W2, 2, 0x0001, 360000.0f, ObjectSlBar, "BAR"},
    {W6, 2, 0x0001, 2250000.0f, ObjectSlStage, "STAGE"},
    {W2, 2, 0x0001, 360000.0f, ObjectSlBoring, "BORING"},
    {W2, 2, 0x0001, 4000000.0f, ObjectSlBline, "BLINE"},
    {W2, 2, 0x0001, 9000000.0f, ObjectBigShutter, "BIGSHUTTER"},
    {W2, 2, 0x0001, 250000.0f, ObjectSlFence, "FENCE"},
    {W6, 2, 0x0001, 2250000.0f, ObjectMeteoShut, "METEOSHUT"},
    {W6, 2, 0x0001, 360000.0f, ObjectSlDmark, "DMARK"},
    {W2, 2, 0x0001, 360000.0f, ObjectSlPole, "POLE"},
    {W2, 2, 0x0001, 250000.0f, ObjectIron3, "IRON3"},
    {W2, 2, 0x0001, 250000.0f, ObjectSolid3, "SOLID3"},
    {W3, 2, 0x0000, 0.0f, ObjectSlPic, "PIC"},
    {W2, 2, 0x0000, 0.0f, ObjectHazBomb, "O HAZ BOMB"},
    {W2, 2, 0x0031, 90000.0f, SgItemBoxExec, "SG_ITEMBOX"},
    {W2, 2, 0x0011, 90000.0f, SgRingExec, "SG_RING"},
    {W2, 2, 0x0001, 90000.0f, SgSpringExec, "SG_SPRA"},
    {W2, 2, 0x0001, 90000.0f, SgSpringBExec, "SG_SPRB"},
    {W2, 2, 0x0001, 90000.0f, SgSearchBoxInit, "SG_SEARCHBOX"},
    {W2, 2, 0x0000, 0.0f, ObjectSlContWood, "SLCONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectLightEff, "LIGHTEFF"},
    {W2, 2, 0x0001, 1000000.0f, KxWind, "WIND"},
    {W2, 2, 0x0001, 1000000.0f, KxWind2, "WIND2"},
    {W2, 2, 0x0004, 0.0f, AkahigeExec, "E AKAHIGE"},
};

// The object archives: the stage's own, the common effects and objects, the
// land's animated and scrolled lists, and the land's own list (linked, not
// loaded) last; the background's archive and the land's list again after.
TexListEntry Stage32ObjEntries[31] = {};
// The order of the entries matters: the footprints use the first two, and Stage32PicTexList takes
// entries 5, 6 and 7.
TexList Stage32ObjList = {Stage32ObjEntries, 31};
// The background archive's 24 textures by name: the land's floor, the
// valley's thirteen frames and the layers' and sky's ten.
TexListEntry Stage32BgEntries[24] = {
    {"sl_ground", 0, nullptr}, {"sl_tani01", 0, nullptr}, {"sl_tani02", 0, nullptr}, {"sl_tani03", 0, nullptr},
    {"sl_tani04", 0, nullptr}, {"sl_tani05", 0, nullptr}, {"sl_tani06", 0, nullptr}, {"sl_tani07", 0, nullptr},
    {"sl_tani08", 0, nullptr}, {"sl_tani09", 0, nullptr}, {"sl_tani10", 0, nullptr}, {"sl_tani11", 0, nullptr},
    {"sl_tani12", 0, nullptr}, {"sl_tani13", 0, nullptr}, {"sl_bg00", 0, nullptr},   {"sl_bg01", 0, nullptr},
    {"sl_bg02", 0, nullptr},   {"sl_bg03", 0, nullptr},   {"sl_bg04", 0, nullptr},   {"sl_bg05", 0, nullptr},
    {"sl_bg06", 0, nullptr},   {"sl_bg07", 0, nullptr},   {"sl_bg08", 0, nullptr},   {"sl_bg09", 0, nullptr}};
TexList Stage32BgList = {Stage32BgEntries, 24};
// Slots 3, 4 and 5 are completed by Stage32Start, which writes to them by index, so a new archive
// must not be put in front of them without changing those indices. The last pair stays null to end
// the table.
TexArchivePair Stage32ObjArchives[] = {{"objtex_stg32", &Stage32ObjList},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"landtx32_ma", nullptr},
                                       {"landtx32_uv", nullptr},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Slot 1 gets the land's own list in Stage32Start; the pair after it stays null as the end mark.
TexArchivePair Stage32BgArchives[] = {{"bgtex32", &Stage32BgList}, {nullptr, nullptr}, {nullptr, nullptr}};
// The background's texture-list table: the valley's frames are linked to the
// background archive by name.
TexList* Stage32BgGroup[] = {nullptr, nullptr};
// Both levels end with a null. The first slot of the group is filled in Stage32Start before the
// textures are loaded.
TexList* const* Stage32BgGroups[] = {Stage32BgGroup, nullptr};

constexpr LightEntry Stage32LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage32LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// One zone for every character; the zone's model is the stage's data and the
// sample carries none (the miss comes from the fall-out height).
KillZoneRow Stage32Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// Bank 5 cues 0 to 10 (the objects), bank 6 cue 0 (the fireballs' roar).
const SeDescriptor Stage32SeRows[12] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                        {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0},
                                        {5, 8, 0, 0, 0}, {5, 9, 0, 0, 0}, {5, 10, 0, 0, 0}, {6, 0, 0, 0, 0}};
// The count must match the rows: eleven cues of bank 5 and one of bank 6 make 12.
const SeTable Stage32SeTable = {12, Stage32SeRows};

// The stage's one motion (62 nodes) comes with the stage's files.
StageMotionRow Stage32MotionRows[2] = {{86, 62, nullptr}, {-1, 0, nullptr}};

// The hunt: the common 148 hiding places.
constexpr std::array<HintRow, Stage32HintRows + 1> Stage32HintTable = HuntPlaceHintTable();
// Loaded in Stage32Start and freed in Stage32End, which also sets it back to null.
HintFile* Stage32HuntHints = nullptr;

// The pieces' eight closed paths: their point counts are the stage's; the
// sample lays each out as a ring round a spot of the land.
struct Stage32PathRow {
    std::int16_t count;
    float radius;
    float x, y, z;
};
// The point counts and radii put neighbouring points about 3.5 to 5 units apart. The fifth ring
// lies at height 240, above the 200 line that Stage32LandBands uses; the others lie at 20.
constexpr Stage32PathRow Stage32PathRows[Stage32HuntPathCount] = {
    {121, 80.0f, 300.0f, 20.0f, 300.0f},   {51, 40.0f, -300.0f, 20.0f, 300.0f},
    {41, 30.0f, 300.0f, 20.0f, -300.0f},   {161, 90.0f, -300.0f, 20.0f, -300.0f},
    {161, 90.0f, 0.0f, 240.0f, 0.0f},      {41, 30.0f, 500.0f, 20.0f, 0.0f},
    {51, 40.0f, -500.0f, 20.0f, 0.0f},     {81, 60.0f, 0.0f, 20.0f, 500.0f}};

// Owns the points, and its paths and list point into its own storage. It must therefore outlive
// StagePathTable's use of it, and must not be copied or have its vectors resized once built.
struct Stage32Paths {
    std::vector<float> points[Stage32HuntPathCount];
    StagePath paths[Stage32HuntPathCount];
    const StagePath* list[Stage32HuntPathCount + 1];
    bool built = false;
    void Build() {
        // The rings never change, so a second start of the stage keeps the first build and the
        // pointers already made.
        if (built) return;
        built = true;
        for (int p = 0; p < Stage32HuntPathCount; ++p) {
            const Stage32PathRow& r = Stage32PathRows[p];
            points[p].resize(static_cast<std::size_t>(3 * r.count));
            for (int i = 0; i < r.count; ++i) {
                // Dividing by the count leaves the last point one step short of the first, so the
                // closed ring has no doubled point. With 41 points the step is about 8.8 degrees
                // and the last point lies at about 351.
                const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(r.count);
                points[p][3 * i] = r.x + r.radius * std::cos(a);
                points[p][3 * i + 1] = r.y;
                points[p][3 * i + 2] = r.z + r.radius * std::sin(a);
            }
            // The length is that of the true circle, a little more than the sum of the straight
            // pieces: for radius 30 with 41 points, about 188.5 against 188.3. The cast works
            // because the vector holds x, y and z in sequence for each point.
            paths[p] = {0, r.count, 6.2831853f * r.radius,
                        reinterpret_cast<const float(*)[3]>(points[p].data())};
            list[p] = &paths[p];
        }
        // The list is one longer than the path count to make room for this end mark.
        list[Stage32HuntPathCount] = nullptr;
    }
};
Stage32Paths Stage32PathSet;
// An empty list for the path manager. The hunt's rings do not go through it; they are published in
// StagePathTable.
PathData* Stage32NoPaths[1] = {nullptr};

FogFile Stage32Fog = {};
// Set in Stage32Start and cleared in Stage32End. It can be null in between if no table was found,
// so its users test it first.
LandTable* Stage32Land = nullptr;

// A missing list is reported and comes back as null, and Stage32Start stores the result without a
// test. In an archive slot that has no name, such a null looks the same as the pair that ends the
// table.
TexList* Stage32LandTexList(const char* name) {
    auto* list = static_cast<TexList*>(DataDllLookupTexList(name));
    if (!list) RuntimeDiagnostic("Stage 32: the data library holds no \"%s\".\n", name);
    return list;
}

// The land fireball's target: one vertex of a solid entry's model, through
// its root's place and turns. False when the entry's model has no vertex.
bool Stage32LandVertex(const LandEntry& entry, float r, KwVector* out) {
    // Only the root object counts: child objects are not visited, and the root's scale is not
    // applied.
    const KwObject* root = entry.object;
    // Only a basic model carries the vertex array read here.
    if (!root || !root->model || root->form != KwModelForm::Basic) return false;
    const auto* model = static_cast<const KwBasicModel*>(root->model);
    const int n = model->pointCount;
    if (n < 1 || !model->points) return false;
    // Spreads r over three passes of the vertex array and folds them back with the remainder. With
    // 10 vertices, r = 0.5 gives 15 and so vertex 5. The remainder also keeps the index inside the
    // array when r is close to 1.
    const int i = static_cast<int>(r * 3.0f * static_cast<float>(n)) % n;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, root->position.x, root->position.y, root->position.z);
    // The turns follow the move in the matrix, so a vertex is turned round the object's own origin
    // first and then carried to its place.
    kwRotateMatrixZYX(static_cast<Angle>(root->angles[2]), static_cast<Angle>(root->angles[1]),
                      static_cast<Angle>(root->angles[0]), &m);
    kwTransformPoint(&m, out, &model->points[i], 0);
    return true;
}

} // namespace

const ObjectList Stage32ObjectList = {Stage32ObjectRows, Stage32Rows};

void Stage32Select() { ModuleRecordSet(&Stage32Record); }

// Makes the stage known under its name, together with its record and the function that makes that
// record the current one.
void Stage32Register() { ModuleRegister("stg32", &Stage32Record, Stage32Select); }

// Dividing by 32768 keeps the result below 1 as long as GameRand returns no more than 32767. Each
// call uses up one number, so adding, dropping or reordering calls changes the values that later
// draws get.
float Stage32Random() { return static_cast<float>(GameRand()) / 32768.0f; }

// Decides which height band of the land is solid, from the player's place. Above 200 only the
// upper band is. At 200 or below it is the lower band, except in the central square, where neither
// is. At (50, 150, 50) all the banded land lets go; at (50, 150, 150) the lower band holds.
void Stage32LandBands(LandTable* table, float x, float y, float z) {
    if (!table || !table->entries) return;
    // A square and not a circle, with its edge outside: x = 100 is no longer central.
    const bool central = std::fabs(x) < 100.0f && std::fabs(z) < 100.0f;
    for (int i = 0; i < table->entryCount; ++i) {
        LandEntry& e = table->entries[i];
        // Entries with neither band bit keep whatever solid flag they have.
        if (!(e.flags & 0x60000000u)) continue;
        bool solid;
        if (y > 200.0f) solid = e.centre.y > 200.0f;
        else if (!central) solid = e.centre.y <= 200.0f;
        else solid = false;
        // The flag is written both ways on each call, so a band that was switched off comes back
        // as soon as the player's place allows it.
        e.flags = solid ? (e.flags | LandFlagSolid) : (e.flags & ~LandFlagSolid);
    }
}

int Stage32LandFireEntry(int entryCount, int drawCount, std::uint32_t frame) {
    // A table without entries past its draw count has none to aim at (the
    // modulo would divide by zero or reach past the table).
    if (drawCount < 0 || entryCount <= drawCount) return -1;
    // Steps through the entries after the draw count as the frames go by. With 50 entries, a draw
    // count of 30 and frame 47, the remainder of 47 by 20 is 7, which gives entry 37.
    return drawCount + static_cast<int>(frame % static_cast<std::uint32_t>(entryCount - drawCount));
}

// A miss counts as running for as long as the kill-zone watcher has a child task. The test for the
// first player comes first, so callers may use that player's work once this returns true.
bool Stage32MissRunning() { return PlayerTaskWorks[0] && KillZoneWatcherTask && KillZoneWatcherTask->child; }

// Tests the miss and the roll itself, so it can be called with any r; it returns null when no puff
// is due. The size runs from 3 up to 6.5: a sizeR of 0.4 gives 4.4.
Particle* Stage32BurningFallPuff(float r, float sizeR) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (!Stage32MissRunning() || !(r > 0.5f)) return nullptr;
    const KwVector at = {p0->position.x, p0->position.y, p0->position.z};
    // The puff takes on the player's velocity so that it moves along with the fall. Without a
    // velocity work it starts at rest.
    KwVector v = {0, 0, 0};
    if (PlayerVelocityWorks[0]) v = PlayerVelocityOf(PlayerVelocityWorks[0])->velocity;
    return BombPtclCreate(&at, &v, 3.0f + 3.5f * sizeR);
}

std::int32_t Stage32Exec() {
    const TaskWork* p0 = PlayerTaskWorks[0];
    // True only when the first player exists and the second doesn't. The land has one set of solid
    // flags, so the bands follow the player only in that case.
    const bool onePlayer = !PlayerTaskWorks[1] && p0;
    if (onePlayer) Stage32LandBands(Stage32Land, p0->position.x, p0->position.y, p0->position.z);
    // The burning fall while a miss runs: the size is drawn only for a puff.
    if (Stage32MissRunning()) {
        if (const float r = Stage32Random(); r > 0.5f) Stage32BurningFallPuff(r, Stage32Random());
    }
    // Meteors round the camera.
    if (const CameraView* view = CameraViews[0]; view && Stage32Random() < 0.1f &&
                                                  Stage32MeteorCount < Stage32MeteorCap) {
        // Each meteor starts 3000 to 3500 out from the camera and 2500 above it, in a random
        // direction.
        const float out = 3000.0f + 500.0f * Stage32Random();
        // The roll covers two full turns, and 182.04445 converts degrees into units of 65536 to
        // the turn. A roll of 0.75 gives 540 degrees, which points the same way as 180, so all
        // directions stay equally likely.
        const Angle turn = static_cast<Angle>(static_cast<std::int32_t>(Stage32Random() * 720.0f * 182.04445f));
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, turn);
        const KwVector local = {out, 2500.0f, 0.0f};
        KwVector at;
        kwTransformPoint(&m, &at, &local, 0);
        // If no task can be made, the meteor is dropped for this frame and nothing has been
        // counted.
        if (Task* t = TaskCreateWithWork(2, "ObjectMeteoFall_stg32", ObjectMeteoFall_stg32, TaskWithWork)) {
            TaskWork* w = t->work;
            w->position = {at.x + view->pos.x, at.y + view->pos.y, at.z + view->pos.z};
            const float vz = (2.0f * Stage32Random() - 1.0f) * 40.0f;
            const float vx = (2.0f * Stage32Random() - 1.0f) * 40.0f;
            // The scale fields hand the fall its vector: 50 down, and between -40 and 40 along x
            // and z. A roll of 0.75 gives 20.
            w->scale = {vx, -50.0f, vz};
            w->rotation[2] = 100;
            // Started at once, so the count holds it before the next frame's check.
            ObjectMeteoFall_stg32(t);
        }
    }
    // Everything below is for a lone first player. This return also covers the case of no player
    // at all, so p0 can be read without a further test. The meteors above don't depend on it.
    if (!onePlayer) return 0;
    // Fireballs at land near the player.
    if (Stage32FireBallCount < Stage32FireBallCap && Stage32Random() < 0.1f) {
        GroundQuery q{};
        // The probe starts at a random point near the player: up to 250 away along x and z, and
        // from 40 below to 60 above in height.
        q.point.y = p0->position.y + 10.0f + (Stage32Random() - 0.5f) * 100.0f;
        q.point.x = p0->position.x + (Stage32Random() - 0.5f) * 500.0f;
        q.point.z = p0->position.z + (Stage32Random() - 0.5f) * 500.0f;
        LandRaySixDir(&q);
        // Picks one of the six probed sides. The roll gives 0 to 54, so 0.5 becomes 27 and then
        // side 3. As 55 is one more than nine sixes, side 0 comes up slightly more often than the
        // rest.
        const int k = static_cast<int>(Stage32Random() * 55.0f) % 6;
        const LandSurfaceHit& hit = q.side[k];
        // Surfaces that face downwards, such as ceilings, are refused; upright walls, with a
        // normal y of 0, still pass. When the side has no hit, there is no fireball this time and
        // no second try.
        if (hit.hit && hit.normal.y >= 0.0f) {
            KwVector target = q.point;
            // The sides come in pairs, two to an axis: 0 and 1 for x, 2 and 3 for y, 4 and 5 for
            // z. The hit gives one coordinate along its axis, and the other two stay those of the
            // probe point.
            if (k < 2) target.x = hit.coordinate;
            else if (k < 4) target.y = hit.coordinate;
            else target.z = hit.coordinate;
            // The second argument is true when the surface lacks the 0x20 flag. The land's entries
            // below follow the same rule.
            Stage32FireBallCreate(target, !(hit.flags & 0x20u));
        }
    }
    // Fireballs onto the land's collided entries.
    // (The land's fireballs keep to the same cap: the stage never has more than three.)
    if (Stage32Land && Stage32Random() < 0.003f && Stage32FireBallCount < Stage32FireBallCap) {
        // The roll decides whether to fire and the frame counter decides at which entry. The index
        // can be -1 when the table has nothing past its visible entries, hence the test that
        // follows.
        const int e = Stage32LandFireEntry(Stage32Land->entryCount, Stage32Land->visibleCount, ClockFrameCount);
        // The bands were updated earlier in this same frame, so land that is switched off at the
        // moment is not a target.
        if (e >= 0 && (Stage32Land->entries[e].flags & LandFlagSolid)) {
            KwVector target;
            if (Stage32LandVertex(Stage32Land->entries[e], Stage32Random(), &target))
                Stage32FireBallCreate(target, !(Stage32Land->entries[e].flags & 0x20u));
        }
    }
    return 0;
}

// Builds the stage in an order that matters: the land comes first, then the texture lists looked
// up by name, then the texture load that reads them. The hunt's paths are built before they are
// published, and the hooks installed here have their counterparts in Stage32End.
void Stage32Start() {
    // Queued land with the table's own distance.
    LandTable* land = LandTableLookup(32);
    StageLandStartAs(32, {land ? land->drawDistance : 0.0f, 1.0f, true, 128});
    // Prefers the table the land code now holds as current and falls back on the one looked up
    // above. Both may be null.
    Stage32Land = LandCurrentTable ? LandCurrentTable : land;
    // The slot numbers follow the order of Stage32ObjArchives. They must be filled before
    // StageTexturesLoad runs, because the table starts with null in them.
    Stage32ObjArchives[3].list = Stage32LandTexList("texlist_landtx32_ma");
    Stage32ObjArchives[4].list = Stage32LandTexList("texlist_landtx32_uv");
    Stage32ObjArchives[5].list = Stage32LandTexList("texlist_landtx32");
    Stage32BgArchives[1].list = Stage32ObjArchives[5].list;
    Stage32BgGroup[0] = Stage32LandTexList("texlist_landtx32_tani");
    StageTexturesLoad(Stage32ObjArchives, ObjectTexGroups(), Stage32BgArchives, Stage32BgGroups);
    StagePlacementStart(&Stage32ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage32LightA, Stage32LightB, "stg32_light.bin");
    StageMusicVolumeStart();
    StageMusicStart(Stage32Music);
    PathManagerInit(Stage32NoPaths);
    // The background task also carries the footprints, so when it can't be created there are none.
    // The second player's prints are made only if that player exists at this point.
    if (Task* bg = StageBackgroundCreate(Stage32BgDisplay)) {
        bg->exec = Stage32BgExec;
        bg->displayLate = Stage32BgLateDisplay;
        bg->destructor = Stage32BgDestruct;
        Stage32BgTask = bg;
        FootprintCreate(bg, 0);
        if (PlayerTaskWorks[1]) FootprintCreate(bg, 1);
    }
    StageFallDeathStart(Stage32Zones);
    StageMotionsRegister(Stage32MotionRows);
    // Each hook installed here must be removed in Stage32End with the same function, so a new one
    // needs a line in both places.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    // The hunt: the hints of every target, their texts, the pieces' paths.
    CurrentHintTable = Stage32HintTable.data();
    Stage32HuntHints = HintMessageLoad("eh0032");
    // Build must come before the next line, as it fills the list that the path table then points
    // to.
    Stage32PathSet.Build();
    StagePathTable = {Stage32HuntPathCount, Stage32PathSet.list};
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    // A locked fog keeps its present state: it is marked as enabled, but the settings are not
    // applied here.
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
    StageHintsStart(32, true);
    StageModuleHooksFill();
    FogtaskManCreate("stg32_fog.bin", &Stage32Fog);
    StageSoundBankLoad("se_ac_slh.mlt", &Stage32SeTable);
    LandModChgCreate(DataDllLookupChunkLandTable("objLandTable0032_ma"));
    ExplosionTexLoad();
    EnemyBombTexLoad();
    // Space: slow fall, long life; kept after the stage until another sets its own.
    EfCrash3DTuning = {0.99f, 0.03f, 90, 30.0f};
}

// Undoes what Stage32Start set up. The hints and the land are dropped from this module's pointers
// as well, so that nothing here goes on using them after the stage has ended.
void Stage32End() {
    StageFogEnd();
    if (Stage32HuntHints) HintMessageFree(Stage32HuntHints);
    Stage32HuntHints = nullptr;
    // The table pointed into Stage32PathSet; a count of -1 with a null list marks that no paths
    // are set. The rings themselves are kept for the next start.
    StagePathTable = {-1, nullptr};
    StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHintsEnd();
    StageParticleCoreEnd();
    // Takes the same tables as the load in Stage32Start, with the slots filled there still in
    // place, so they must not be cleared before this call.
    StageTexturesRelease(Stage32ObjArchives, ObjectTexGroups(), Stage32BgArchives, Stage32BgGroups);
    StagePlacementEnd();
    StageLandEnd();
    StageMotionsRelease(Stage32MotionRows);
    // With this cleared, the land checks in Stage32Exec fail and no fireball or band change can
    // reach the released table.
    Stage32Land = nullptr;
}

// The prints are the first two textures of the stage's object list.
KwTexList* Stage32FootprintTexList() { return &Stage32ObjList; }
KwTexList* Stage32ObjectTexList() { return &Stage32ObjList; }

KwTexList* Stage32PicTexList(float scaleX) {
    // Three one-texture views into the stage's object list, after the prints
    // and the big meteor's lights.
    static TexList looks[3] = {{{Stage32ObjEntries + 5, 1}}, {{Stage32ObjEntries + 6, 1}}, {{Stage32ObjEntries + 7, 1}}};
    // PicPictureIndex must return 0 to 2 here. The views are static because callers keep using the
    // returned pointer after this function ends, and they point at the entries themselves, so they
    // show whatever textures the stage has loaded there.
    return &looks[PicPictureIndex(scaleX)];
}
