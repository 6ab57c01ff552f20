#pragma once
// The sample stage: a stage module played in place of a real one until the
// stages are built, by the headless stage tests and by the stage benchmark.
// It is registered for the row kept for tests and can show an animated object (the
// sample tree's turning arm, played by a motion controller each update and
// drawn as a posed tree each frame) and a ball dropped onto the sample data
// library's stage land (basic models), moved and collided with the land by
// its own task each update; or it lets the first player, made by the stage's
// character load, run on that land.
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwDeformer.h"
#include "graphics/kw/KwBasicModel.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/main_gc/Game.h"
#include "src/player/PlayerCore.h"
#include "tools/land/TestLandCourse.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageObjects.h"
#include "src/set/SetObject.h"
#include "src/main_gc/GameMemory.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "tools/basicmodel/BasicModelBuild.h"
#include "tests/support/GimmickStage.h"
#include "tests/support/GemStage.h"
#include "tests/support/TestStageRows.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace samplestage {

// The stage number whose module row the sample stage fills: the row kept for
// tests, so no real stage's tables or files stand in for the sample's.
constexpr int kSampleStageNumber = testrows::kStage;
// The sample's own placement pair, apart from the real stage 03's set0003.
constexpr const char* SamplePlacementBase = "set0002";

// Tests keep each draw's and each update's values; long runs keep none.
inline bool KeepRecords = false;

struct ArmObject {
    struct Drawn {
        float frame;
        KwVector arm;  // centre of the arm cube's posed vertices
    };
    static inline std::filesystem::path file;  // absolute: runs change the working folder
    static inline KwObject* tree = nullptr;
    static inline KwMotion* motion = nullptr;
    static inline MotionTableRow rows[1] = {};
    static inline MotionCtrl ctrl = {};
    static inline std::vector<Drawn> drawn;  // with KeepRecords

    static void Load() {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t offset = 0;
        char tag[4];
        tree = static_cast<KwObject*>(kwReadChunk(bytes.data(), bytes.size(), &offset, tag));
        motion = static_cast<KwMotion*>(kwReadChunk(bytes.data(), bytes.size(), &offset, tag));
        if (!tree || !motion) return;
        rows[0] = {motion, 0, 0, -1, 0, 0.0f, 60.0f, 0.5f};  // loop over the whole turn at half speed
        InitMotionCtrl(&ctrl, rows, 1);
        if (Task* task = TaskCreate(1, Exec, "ArmObject")) task->display = Display;
    }
    static void Free() {
        kwFreeChunk(tree);
        kwFreeChunk(motion);
        tree = nullptr;
        motion = nullptr;
    }
    static void Exec(Task*) { UpdateMotionCtrl(&ctrl); }
    static void Display(Task*) {
        if (!tree) return;
        PushIdentityMatrix();
        DrawMotionCtrl(&ctrl, tree);
        kwPopMatrixStack();
        if (!KeepRecords) return;
        // The hub's cube is drawn first, then the arm's into the same 24 vertex records.
        KwVector sum{};
        const KwChunkVertex* v = kwChunkVertexBuffer();
        for (int i = 0; i < 24; ++i) {
            sum.x += v[i].position.x;
            sum.y += v[i].position.y;
            sum.z += v[i].position.z;
        }
        drawn.push_back({ctrl.frame, {sum.x / 24.0f, sum.y / 24.0f, sum.z / 24.0f}});
    }
};

struct LandBall {
    static inline Task* task = nullptr;
    static inline std::vector<float> heights;  // with KeepRecords
    static inline bool landed = false;
    static inline bool floorIsBasic = false;

    // False when the land could not be set up.
    static bool StartLand() {
        if (LandManagerInit(LandTableLookup(1)) != 1 || !LandCurrentTable) return false;
        floorIsBasic = LandCurrentTable->entries[0].object->form == KwModelForm::Basic;
        return true;
    }
    // False when the land or the ball could not be set up.
    static bool Start() {
        if (!StartLand()) return false;
        task = TaskCreateWithWork(2, "LandBall", Exec, TaskWithWork);
        if (!task || !MoveWorkAlloc(task)) return false;
        MoveSetGravity(task, -0.1f);
        task->work->position = {-40.0f, 20.0f, -40.0f};
        // Without a player the ball stands in for the first one, so the camera
        // follows it over the land; the slot empties again when the ball goes.
        if (!PlayerTasks[0]) {
            PlayerTaskWorks[0] = task->work;
            task->destructor = [](Task*) { PlayerTaskWorks[0] = PlayerTasks[0] ? PlayerTasks[0]->work : nullptr; };
        }
        return true;
    }
    static void Exec(Task* self) {
        MoveWorkStep(self);
        MoveLandCollide(self);
        if (KeepRecords) heights.push_back(self->work->position.y);
        if (MoveWorkOf(self)->flags & MoveOnGround) landed = true;
    }
};

// A square platform of dynamic land beside the land's first floor, moving
// along +x a little every update and carrying whoever stands on it through
// the carry records of its ExtraWork.
struct MovingPlatform {
    static constexpr float start[3] = {0.0f, 30.0f, -300.0f};
    static constexpr float step = 0.25f;
    static inline std::unique_ptr<basicbuild::BasicModelData> model;
    static inline KwObject node = {};
    static inline Task* task = nullptr;

    static bool Start() {
        basicbuild::ModelDesc desc;
        desc.materials.push_back({});
        desc.points = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, -10}, {10, 0, 10}};
        basicbuild::MeshSetDesc quads;
        quads.kind = kKwBasicQuads;
        quads.polygons.push_back({0, 1, 2, 3});
        desc.meshSets.push_back(quads);
        desc.centre = {0, 0, 0};
        desc.radius = 15.0f;
        model = basicbuild::Build(desc);
        node = basicbuild::Node(&model->model);
        node.position = {start[0], start[1], start[2]};
        task = TaskCreateWithWork(2, "MovingPlatform", Exec, TaskWithWork | TaskWithExtraWork);
        if (!task) return false;
        task->work->position = {start[0], start[1], start[2]};
        task->destructor = [](Task* self) { DynamicLandRemove(self, &node); };
        DynamicLandAdd(LandFlagMoving | LandFlagSolid, &node, task);
        return true;
    }
    static void Exec(Task* self) {
        node.position.x += step;
        self->work->position.x += step;
        if (CarryRecords* carry = CarryRecordsOf(self)) carry->player[0].displacement = {step, 0.0f, 0.0f};
    }
};

// The stage's fall-out zones over the test land's two drops: under the
// shallow drop for every character, under the deep drop for character 0 only.
// Like every stage's kill-zone table, data of the stage module.
struct KillZones {
    static inline std::unique_ptr<basicbuild::BasicModelData> models[2];
    static inline KwObject nodes[2] = {};
    static inline KillZoneRow rows[3] = {};

    static KwObject* Zone(int i, float z0, float z1) {
        basicbuild::ModelDesc desc;
        desc.materials.push_back({});
        const float x0 = testland::DropX + 1.0f, x1 = testland::CourseX1, y = -40.0f;
        desc.points = {{x0, y, z0}, {x0, y, z1}, {x1, y, z0}, {x1, y, z1}};
        basicbuild::MeshSetDesc quads;
        quads.kind = kKwBasicQuads;
        quads.polygons.push_back({0, 1, 2, 3});
        desc.meshSets.push_back(quads);
        desc.centre = {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f};
        desc.radius = x1 - x0;
        models[i] = basicbuild::Build(desc);
        nodes[i] = basicbuild::Node(&models[i]->model);
        return &nodes[i];
    }
    static bool Start() {
        rows[0] = {0x040000FFu, Zone(0, testland::DropZ0, testland::DropZ1)};
        rows[1] = {0x04000001u, Zone(1, testland::DeepDropZ0, testland::DeepDropZ1)};
        rows[2] = {0, nullptr};
        return CreateKillPlayerFallingDownStageP(rows) == 1;
    }
};

// A looping path round the land's first floor, for the path rides.
struct LoopPath {
    static constexpr PathPoint1 points[4] = {
        {0, 0, 100.0f, -200.0f, 0.0f, -140.0f},
        {0, 0, 80.0f, -100.0f, 0.0f, -140.0f},
        {0, 0, 100.0f, -100.0f, 0.0f, -60.0f},
        {0, 0, 80.0f, -200.0f, 0.0f, -60.0f},
    };
    static inline const PathData path = {static_cast<std::int16_t>(0x8001), 4, 360.0f, points, nullptr};
};


// What the players meet on the sample stage: an attacker (a list-2 shape that
// hurts players), a holdable (class 10, carried), a pullable (class 13) and
// the stage's ring slot (the scattered rings). Each object registers its
// collision every update; a held object rides in front of its holder.
struct PlayerProps {
    static inline CollisionShape attackShape = {0, ColliFormSphere, 0, 0x21, 0, {0, 2, 0}, 3.0f, 0, 0, 0, 0, 0, 0};
    static inline CollisionShape boxShape = {0, ColliFormBox, 0x11, 0, 0, {0, 2, 0}, 2.0f, 2.0f, 2.0f, 0, 0, 0, 0};
    static inline CollisionShape pullShape = {0, ColliFormBox, 0x11, 0, 0, {0, 3, 0}, 3.0f, 3.0f, 3.0f, 0, 0, 0, 0};
    static inline Task* attacker = nullptr;
    static inline Task* holdable = nullptr;
    static inline Task* pullable = nullptr;

    static Task* Make(const char* name, CollisionShape* shape, int kind, int holdClass, const KwVector& at) {
        Task* task = TaskCreateWithWork(2, name, Exec, TaskWithWork | TaskWithVelocityWork);
        if (!task || !ColliInit(task, shape, 1, kind)) return task;
        if (holdClass) ObjectSetHoldClass(task->work, holdClass);
        task->work->position = {at.x, at.y, at.z};
        return task;
    }
    static void Start() {
        StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
        const KwVector away = {0.0f, -5000.0f, 0.0f};
        attacker = Make("SampleAttacker", &attackShape, 2, 0, away);
        holdable = Make("SampleHoldable", &boxShape, 4, 10, away);
        pullable = Make("SamplePullable", &pullShape, 4, 13, away);
    }
    static void End() {
        StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
        attacker = holdable = pullable = nullptr;
    }
    static void Exec(Task* self) {
        TaskWork* w = self->work;
        if (w->flags & 0x8000) {
            // Held: carried above and ahead of the player that holds it.
            for (int p = 0; p < PlayerArraySize; ++p) {
                const TaskWork* holder = PlayerTaskWorks[p];
                if (!holder) continue;
                const float h = holder->rotation[1] * 6.2831853f / 65536.0f;
                w->position = {holder->position.x + 4.0f * std::cos(h), holder->position.y + 6.0f,
                               holder->position.z + 4.0f * std::sin(h)};
                break;
            }
            return;
        }
        ColliRegister(self);
    }
};

// The stage's placed rings and loose objects (its set file: rings are row 0
// of its object list, switches, boxes, crates and animals rows 1 to 4), drawn
// through the stage's draw queue, with the particle core for their sparkles.
struct PlacedRings {
    static constexpr ObjectListRow rows[5] = {
        {TaskWithWork, 2, 0x10, 0.0f, Ring, "RING"},
        // The loose objects (tools/mksample/ObjectSetFiles.cpp).
        {TaskWithWork, 2, 0, 0.0f, ObjectSwitch, "SWITCH"},
        {TaskWithWork, 2, 0, 0.0f, SolidBoxInit, "SOLIDBOX"},
        {TaskWithWork, 2, 0, 0.0f, ContWoodInit, "CONTWOOD"},
        {TaskWithWork, 2, 0, 0.0f, MinimalObjectInit, "MINIMAL"},
    };
    static constexpr ObjectList list = {5, rows};
    static inline SetFile* file = nullptr;
    static bool Start() {
        if (file) End();  // a start again without an end (a restart) keeps one file
        EpTaskCreate(128, nullptr);
        ParticleCoreCreate();
        file = SetFileLoad(SamplePlacementBase, 64);
        if (!file || SetObjectInit(&list, file) != 1) return false;
        SetStatusRearm();
        return true;
    }
    static void End() {
        SetObjectKill();
        SetFileFree(file);
        file = nullptr;
    }
};

// The stage's short course (its set file's rows 5 and up, see
// tools/mksample/CourseSetFiles.h) with the common stage objects: the list
// numbers the placed ring 0, the loose objects 1 to 4 (never placed on the
// course: their range is below any distance), then the ring line, spring, item
// box, dash panel, save point and goal ring. The stage fills the item panel's and the blast's
// hook slots and the scattered rings' slot at its start and clears them at its end.
struct CourseObjects {
    static constexpr ObjectListRow rows[11] = {
        {TaskWithWork, 2, 0x10, 0.0f, Ring, "RING"},
        {TaskWithWork, 2, ObjectClipOwnDistance, -1.0f, ObjectSwitch, "SWITCH"},
        {TaskWithWork, 2, ObjectClipOwnDistance, -1.0f, SolidBoxInit, "SOLIDBOX"},
        {TaskWithWork, 2, ObjectClipOwnDistance, -1.0f, ContWoodInit, "CONTWOOD"},
        {TaskWithWork, 2, ObjectClipOwnDistance, -1.0f, MinimalObjectInit, "MINIMAL"},
        {TaskWithWork, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
        {TaskWithWork, 2, 0, 0.0f, SpringExec, "SPRA"},
        {TaskWithWork, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX"},
        {TaskWithWork, 2, 0, 0.0f, DashPanelExec, "KASOKU"},
        {TaskWithWork | TaskWithAuxWork, 2, 0, 0.0f, SavePointExec, "SAVEPOINT"},
        {TaskWithWork, 2, 0, 0.0f, GoalRingInit, "GOALRING"},
    };
    static constexpr ObjectList list = {11, rows};
    static inline SetFile* file = nullptr;
    static bool Start() {
        if (file) End();  // a start again without an end (a restart) keeps one file
        EpTaskCreate(128, nullptr);
        ParticleCoreCreate();
        StageObjectHooksInstall();
        StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
        file = SetFileLoad(SamplePlacementBase, 64);
        if (!file || SetObjectInit(&list, file) != 1) return false;
        SetStatusRearm();
        return true;
    }
    static void End() {
        SetObjectKill();
        SetFileFree(file);
        file = nullptr;
        StageObjectHooksRemove();
        StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    }
};

// What a walker meets on the sample stage: test enemies (each with the common
// enemy record and one sphere in the boss-body list 3) and a class-23 box of
// the enemy list, placed by the test. An enemy hit by a homing shot counts as
// destroyed. The enemy records are freed with their tasks.
struct WalkerTargets {
    static constexpr int count = 3;
    static inline CollisionShape enemyShape = {0, ColliFormSphere, 0x70, 0x00, 0x400, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0};
    static inline CollisionShape boxShape = {0, ColliFormSphere, 0x70, 0x00, 0x400, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0};
    static inline Task* enemies[count] = {};
    static inline Task* box = nullptr;

    static Task* Make(const char* name, CollisionShape* shape, int list, std::uint8_t objectClass) {
        Task* task = TaskCreateWithWork(2, name, Exec, TaskWithWork);
        if (!task) return nullptr;
        if (EnemyWorkInit(task)) task->destructor = EnemyDestructor;
        task->work->objectClass = objectClass;
        task->work->position = {0.0f, -5000.0f, 0.0f};
        ColliInit(task, shape, 1, list);
        return task;
    }
    static void Start() {
        for (Task*& e : enemies) e = Make("SampleWalkerTarget", &enemyShape, 3, 0);
        box = Make("SampleLockBlocker", &boxShape, 2, 23);
        if (box) box->work->scale = {8.0f, 8.0f, 8.0f};
    }
    static void End() {
        for (Task*& e : enemies) e = nullptr;
        box = nullptr;
    }
    static void Exec(Task* self) {
        TaskWork* w = self->work;
        if (EnemyWork* e = EnemyWorkOf(self); e && (w->flags & 0x4)) e->flags |= EW_KIND_FLAG;
        ColliRegister(self);
    }
};

// The shared effects the stage offers its players and characters through the
// stage hook table (dust, water ripples, the explosion flash, splashes, the
// fire sphere), with the particle core they spawn into.
struct EffectSlots {
    static void Start() {
        // Stages set their own fragment flight at their start and leave it
        // there; this one flies them as the game does by default.
        EfCrash3DTuning = EfCrashDefaultTuning;
        ParticleCoreCreate();
        EffectTexLoad();
        SplashTexLoad();
        StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
        StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
        StageHookInstall(StageHooks.flash, &FlashManagerCreateEx);
        StageHookInstall(StageHooks.splash, &SplashEffect);
        StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    }
    static void End() {
        StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
        StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
        StageHookRemove(StageHooks.flash, &FlashManagerCreateEx);
        StageHookRemove(StageHooks.splash, &SplashEffect);
        StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
        EffectTexRelease();
        SplashTexRelease();
    }
};

struct Stage {
    static inline bool showArm = false;
    static inline bool rings = false;  // the placed rings of the stage's set file
    static inline bool ringsStarted = false;
    static inline bool killZones = false;
    static inline bool onLand = false;
    // The first player runs on the land (no ball): the land lies away from this
    // stage's start position, so the stage puts the player on its floor, facing
    // +x, at the first update of play.
    static inline bool playerOnLand = false;
    static constexpr float playerStart[3] = {-180.0f, 0.0f, -120.0f};
    static inline bool platform = false;
    static inline bool props = false;  // the players' props and the ring slot
    static inline bool walkerTargets = false;
    static inline bool effects = false;  // the shared effects' hook slots
    static inline bool course = false;  // the course with the common stage objects (not with `rings`)
    static inline bool courseStarted = false;
    static inline bool gimmicks = false;  // the gimmicks' own set file (not with `course` or `rings`)
    static inline bool gimmicksStarted = false;
    static inline bool gems = false;  // the hunt's gem pieces (not with `rings` or `course`)
    static inline bool gemsStarted = false;
    // Called at every update of play, after the stage's own work (tests script the stage with it).
    static inline void (*everyFrame)() = nullptr;
    // Called last by the stage's start and first by its end (a test's stage data: hint files, hooks).
    static inline void (*onStart)() = nullptr;
    static inline void (*onEnd)() = nullptr;
    static inline bool landStarted = false;
    static inline int starts = 0;
    static inline int ends = 0;
    static inline int frames = 0;
    static inline int requestAt = -1; // posts requestValue on this frame of play
    static inline std::uint16_t requestValue = 0;
    static inline bool sawRight = false;
    static void Start() {
        ++starts;
        NextStageNumber = kSampleStageNumber;
        if (showArm) ArmObject::Load();
        if (onLand) landStarted = LandBall::Start();
        if (playerOnLand) landStarted = LandBall::StartLand();
        if (platform) MovingPlatform::Start();
        if (killZones) KillZones::Start();
        if (props) PlayerProps::Start();
        if (rings) ringsStarted = PlacedRings::Start();
        if (walkerTargets) WalkerTargets::Start();
        if (effects) EffectSlots::Start();
        if (course) courseStarted = CourseObjects::Start();
        if (gimmicks) gimmicksStarted = GimmickObjects::Start();
        if (gems) gemsStarted = GemObjects::Start();
        if (onStart) onStart();
    }
    static void End() {
        ++ends;
        if (onEnd) onEnd();
        if (props) PlayerProps::End();
        if (rings) PlacedRings::End();
        if (walkerTargets) WalkerTargets::End();
        if (effects) EffectSlots::End();
        if (course) CourseObjects::End();
        if (gimmicks) GimmickObjects::End();
        if (gems) GemObjects::End();
        if (showArm) ArmObject::Free();
    }
    static std::int32_t Exec() {
        ++frames;
        if (playerOnLand && frames == 1) PlayerPlace(0, playerStart, 0);
        if (PadStates[0].held & PadRight) sawRight = true;
        if (frames == requestAt) StageEndRequest = requestValue;
        if (everyFrame) everyFrame();
        return 0;
    }
    static inline ModuleRecord record = {{'S', 'T', 'G', 'T', 'E', 'S', 'T', ' '}, 0, Start, End, Exec};

    // Back to a stage that has not run, without the arm.
    static void Reset() {
        starts = ends = frames = 0;
        requestAt = -1;
        requestValue = 0;
        sawRight = false;
        showArm = false;
        onLand = false;
        playerOnLand = false;
        platform = false;
        killZones = false;
        props = false;
        rings = false;
        ringsStarted = false;
        walkerTargets = false;
        effects = false;
        course = false;
        courseStarted = false;
        gimmicks = false;
        gimmicksStarted = false;
        gems = false;
        gemsStarted = false;
        everyFrame = nullptr;
        onStart = onEnd = nullptr;
        MovingPlatform::task = nullptr;
        landStarted = false;
        KeepRecords = false;
        ArmObject::drawn.clear();
        LandBall::task = nullptr;
        LandBall::heights.clear();
        LandBall::landed = false;
        LandBall::floorIsBasic = false;
    }
};

inline void Register() { ModuleRegister(StageModuleName(kSampleStageNumber), &Stage::record); }
inline void Unregister() { ModuleUnregister(StageModuleName(kSampleStageNumber)); }

} // namespace samplestage
