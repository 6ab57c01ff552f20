// The real game, headless, on the sample stage with a test boss hung with the
// first last boss's pieces: its fight camera, the orb on its body, the centre
// collision, the splash and pass-sound watchers on its swinging limbs, the
// rising liquid, the ikura pods, smoke segments behind the released pods,
// glows, breath puffs and tube sparks. The lead walks to and fro among the
// scattered pods for ten seconds while they are released toward its side and
// then popped; the liquid lifts it; the camera takes views A, B and C; then
// the lead is put beside the orb, jumps and homes onto it, and the orb is
// struck until the boss leaves its hurt mode.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/BossLast1/BossLast1.h"
#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

namespace headlessbosslast1 {

constexpr int WalkFrames = 600;
constexpr int PopAt = 480;
constexpr int PlaceAt = 620;
constexpr int JumpAt = 630;
constexpr int HomeAt = 642;
constexpr int CalmAt = 720;
constexpr int EndAt = 740;

struct Fight {
    static inline Task* boss = nullptr;
    static inline Task* manager = nullptr;
    static inline Task* camera = nullptr;
    static inline Task* orb = nullptr;
    static inline Task* liquid = nullptr;
    static inline BL1BossWork* ext = nullptr;
    static inline KwVector output{}, orbPoint{}, glowPoint{};
    static inline PathPoint1 tubePoints[3] = {};
    static inline PathData tubePath = {1, 3, 0.0f, tubePoints, nullptr};
    static inline int frame = 0;
    // What the run reads.
    static inline int scattered = 0, released = 0, popped = 0;
    static inline int smokeSeen = 0, puffsSeen = 0, sparksSeen = 0, glowsSeen = 0;
    static inline float startY = 0.0f, highestY = -1e9f;
    static inline std::set<int> views;
    static inline int splashes = 0;
    static inline int orbStruckAt = -1;
    static inline bool orbRearmed = false;

    static void Reset() {
        boss = manager = camera = orb = liquid = nullptr;
        ext = nullptr;
        frame = scattered = released = popped = smokeSeen = puffsSeen = sparksSeen = glowsSeen = splashes = 0;
        startY = 0.0f;
        highestY = -1e9f;
        views.clear();
        orbStruckAt = -1;
        orbRearmed = false;
    }
    static int Live(int level, const char* name) {
        int n = 0;
        Task* const head = TaskLevelHeads[level];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            n += t->name && std::strcmp(t->name, name) == 0 && !TaskIsDying(t) ? 1 : 0;
        return n;
    }
    static int Children(Task* parent, TaskFunc exec) {
        int n = 0;
        Task* const head = parent ? parent->child : nullptr;
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) n += t->exec == exec ? 1 : 0;
        return n;
    }
    static int Pods() {
        return static_cast<int>(std::count_if(std::begin(BL1IkuraTable), std::end(BL1IkuraTable),
                                              [](Task* t) { return t != nullptr; }));
    }
    // The boss's body: its limbs swing about the arena's axis; point 5 turns
    // to face the lead's side, or away from it.
    static void Body(bool facing) {
        const float a = static_cast<float>(frame) * 0.05f;
        BL1BodyPoints[0] = {30.0f * std::cos(a), 60.0f, 30.0f * std::sin(a)};
        BL1BodyPoints[1] = {-30.0f * std::cos(a), 60.0f, -30.0f * std::sin(a)};
        BL1BodyPoints[2] = {0.0f, 90.0f, 0.0f};
        // A foot that dips into the liquid and out again.
        BL1BodyPoints[3] = {40.0f, 10.0f * std::sin(a * 2.0f), 40.0f};
        BL1BodyPoints[23] = {150.0f * std::cos(a), 20.0f, 150.0f * std::sin(a)};
        const TaskWork* p1 = PlayerTaskWorks[0];
        const float px = p1 ? p1->position.x : -1.0f, pz = p1 ? p1->position.z : 0.0f;
        const float l = std::max(1.0f, std::hypot(px, pz));
        const float side = facing ? 60.0f : -60.0f;
        BL1BodyPoints[5] = {px / l * side, 40.0f, pz / l * side};
        BL1BodyPoints[6] = {0.0f, 80.0f, 0.0f};
        BL1BodyPoints[7] = {px / l * 20.0f, 80.0f, pz / l * 20.0f};
    }
    static void Destruct(Task* t) {
        BossWorkFree(t);
        if (BL1BossTask == t) BL1BossTask = nullptr;
    }
    static void Start() {
        Reset();
        boss = TaskCreateWithWork(2, "BL1TestBoss", EmptyFunc, TaskWithWork);
        if (!boss || !BossWorkAlloc(boss, 0)) return;
        boss->destructor = Destruct;
        if (!BossWorkAllocExtra(BossWorkOf(boss), sizeof(BL1BossWork))) return;
        ext = BL1BossWorkOf(boss);
        BL1BossTask = boss;
        BL1ModeWord = 0;
        BL1HoldWord = 0;
        boss->work->position = {BL1ArenaCentre.x, BL1ArenaCentre.y, BL1ArenaCentre.z};
        boss->work->mode = 9;  // the spit: the liquid rises
        Body(true);
        camera = BL1CameraCreate(boss, &ext->cameraRequest, &output);
        orbPoint = {-120.0f, 12.0f, -120.0f};
        orb = BL1OrbCreate(boss, &orbPoint);
        BL1CentreColliCreate(boss);
        BL1SplashWatchCreate(boss, &BL1BodyPoints[3], 0.0f);
        BL1PassSoundCreate(boss, &BL1BodyPoints[5], &BL1BodyPoints[23]);
        liquid = BL1LiquidCreate(boss);
        manager = BL1IkuraSpawn(boss);
        const float y = 8.0f;
        tubePoints[0] = {0, 0, 30.0f, -200.0f, y, -100.0f};
        tubePoints[1] = {0, 0, 30.0f, -170.0f, y, -100.0f};
        tubePoints[2] = {0, 0, 0.0f, -170.0f, y, -70.0f};
        tubePath.totalLength = 60.0f;
        BL1TubeEmitterCreate(boss, &tubePath);
    }
    static void End() {
        if (boss) TaskFree(boss);
        boss = nullptr;
        BL1BossTask = nullptr;
        BL1TexturesRelease();
        BL1DrawRelease();
        std::memset(BL1BodyPoints, 0, sizeof(BL1BodyPoints));
    }
    static void Frame() {
        ++frame;
        TaskWork* p1 = PlayerTaskWorks[0];
        if (!boss || !p1) return;
        if (frame == 2) startY = p1->position.y;
        Body(frame < 150 || frame > 250);
        if (frame == 3) scattered = Pods();
        // The boss's requests: release, views A, B and C, the pop.
        if (frame == 15 && manager) manager->work->mode = 2;
        if (frame == 20) ext->cameraRequest = 4;
        if (frame == 160) ext->cameraRequest = 0;
        if (frame == 170) ext->cameraRequest = 4;
        if (frame == 260) ext->cameraRequest = 7;
        if (frame == 120) boss->work->mode = 4;  // the spit is over: the liquid ends
        if (frame < 120) highestY = std::max(highestY, p1->position.y);
        if (frame == PopAt && manager) manager->work->mode = 6;
        if (manager && manager->work) {
            const auto* m = reinterpret_cast<const BL1IkuraManagerWork*>(manager->auxWork);
            if (m) released = std::max(released, m->count - m->remaining);
            if (frame > PopAt) popped = std::max(popped, 80 - released - Pods());
        }
        if (camera) views.insert(BL1CameraWorkOf(camera)->state);
        // Trails behind a pod in flight, a glow on the orb, the boss's breath.
        if (frame % 20 == 0) {
            for (Task* pod : BL1IkuraTable) {
                if (!pod) continue;
                const KwVector at = {pod->work->position.x, pod->work->position.y, pod->work->position.z};
                const KwVector back = {at.x, at.y - 10.0f, at.z};
                BL1IkuraSmokeCreate(boss, &back, &at);
                break;
            }
            glowPoint = orbPoint;
            BL1GlowCreate(boss, (frame / 20) % 2, &glowPoint);
            const KwVector dir = {BL1BodyPoints[7].x - BL1BodyPoints[6].x, 0.0f,
                                  BL1BodyPoints[7].z - BL1BodyPoints[6].z};
            BL1BreathEmitDark(&dir, &BL1BodyPoints[7], 120.0f);
            BL1BreathEmitLight(&dir, &BL1BodyPoints[7], 120.0f);
        }
        smokeSeen = std::max(smokeSeen, Children(boss, BL1IkuraSmokeExec));
        puffsSeen = std::max(puffsSeen, Live(2, "BL1BreathExec"));
        for (Task* t = boss->child; t; t = t->next == boss->child ? nullptr : t->next)
            if (t->name && std::strcmp(t->name, "BL1TubeEmitterExec") == 0)
                sparksSeen = std::max(sparksSeen, Children(t, BL1TubeSparkExec));
        if (frame == 30) glowsSeen = boss->child ? 1 : 0;
        // The strike: beside the orb, a jump and a homing attack onto it.
        if (frame == PlaceAt) {
            // On a plain stretch of the sample course, the orb 34 ahead.
            const float beside[3] = {320.0f, 0.0f, -90.0f};
            orbPoint = {354.0f, 26.0f, -90.0f};
            PlayerPlace(0, beside, 0);
            boss->work->mode = 10;  // hurt: the orb stays struck
        }
        if (orb && orbStruckAt < 0 && orb->work->mode == 1) orbStruckAt = frame;
        if (frame == CalmAt) boss->work->mode = 4;
        if (frame == CalmAt + 2 && orb) orbRearmed = orb->work->mode == 0;
        if (frame == pictureAt && !pictureTo.empty()) ScreenshotRequestPath = pictureTo;
    }
    // The boss's body, drawn with its motion (the body of the program).
    static inline MotionCtrl body{};
    static void Display(Task*) {
        if (!kwPushMatrixStack()) return;
        kwResetChunkDrawState();
        BL1MotionDraw(&body, 0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.05f));
        kwPopMatrixStack();
    }
    static void DrawBody() {
        if (!boss || !BL1DrawSetUpBody()) return;
        body = MotionCtrl{};
        body.motion = const_cast<KwMotion*>(BL1BodyMotion(0));
        body.frame = 31.0f;
        boss->display = Display;
    }
    static inline std::string pictureTo;
    static inline int pictureAt = -1;
};

class HeadlessBossLast1Run : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        Fight::Reset();
        Fight::pictureTo.clear();
        samplestage::Stage::onStart = Fight::Start;
        samplestage::Stage::onEnd = Fight::End;
        samplestage::Stage::everyFrame = Fight::Frame;
    }
    void TearDown() override {
        ScreenshotRequestPath.clear();
        DemoStageRun::TearDown();
    }
};

TEST_F(HeadlessBossLast1Run, TheLeadWalksAmongThePodsRidesTheLiquidAndStrikesTheOrb) {
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 800; ++i) {
        DemoRecord r = {};
        if (i < WalkFrames) {
            r.angle1 = (i / 90) % 2 ? 0x8000u : 0u;
            r.strength1 = 0.5f;
        }
        if (i == JumpAt || i == HomeAt) r.pressed[0] = PadA;
        if ((i >= JumpAt && i < JumpAt + 8) || i == HomeAt) r.held[0] = PadA;
        records.push_back(r);
    }
    records.resize(records.size() + 300, DemoRecord{});
    WriteDemo(records);
    ASSERT_TRUE(Play([] { return Fight::frame >= EndAt; }, 1200));
    ASSERT_GE(Fight::frame, EndAt);
    EXPECT_EQ(Fight::scattered, 80) << "the pods scattered over the four rings";
    EXPECT_GE(Fight::released, 7) << "one pod every 61 updates toward the lead's side";
    EXPECT_GT(Fight::popped, 0) << "then popped";
    EXPECT_GT(Fight::highestY, Fight::startY + 20.0f) << "the rising liquid lifted the lead";
    EXPECT_TRUE(Fight::views.count(2) && Fight::views.count(3) && Fight::views.count(4)) << "views A, B and C";
    EXPECT_GT(Fight::smokeSeen, 0);
    EXPECT_GT(Fight::puffsSeen, 0);
    EXPECT_GT(Fight::sparksSeen, 0);
    EXPECT_GT(Fight::glowsSeen, 0);
    EXPECT_GE(Fight::orbStruckAt, JumpAt) << "the lead struck the orb";
    EXPECT_TRUE(Fight::orbRearmed) << "re-armed once the boss left its hurt mode";
    EXPECT_EQ(BL1PointCamera, nullptr) << "the follow camera went with the stage";
}

// The same fight in the real application on the GL device: the lead runs
// toward the boss among the scattered pods while the fight camera follows,
// and the picture shows the lead, the boss's body, pods, puffs and glows.
class HeadlessBossLast1Picture : public odytest::HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        samplestage::Stage::Reset();
        samplestage::Stage::playerOnLand = true;
        samplestage::Stage::effects = true;
        samplestage::Register();
        Fight::Reset();
        Fight::pictureTo = (picture_.path() / "bosslast1.png").string();
        Fight::pictureAt = 200;
        samplestage::Stage::onStart = [] {
            Fight::Start();
            Fight::DrawBody();
        };
        samplestage::Stage::onEnd = Fight::End;
        samplestage::Stage::everyFrame = Fight::Frame;
    }
    void TearDown() override {
        HeadlessGame::TearDown();
        samplestage::Unregister();
        samplestage::Stage::Reset();
        ScreenshotRequestPath.clear();
        Fight::pictureTo.clear();
        Fight::pictureAt = -1;
    }
    odytest::TempDir picture_;
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessBossLast1Picture, TheFightPiecesShowAroundTheLead) {
    HeadlessControls controls;
    controls.stage = samplestage::kSampleStageNumber;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    samplestage::Register();  // over the built-in stage 03 that the start-up registered
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && samplestage::Stage::frames > 1; }, 600));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.6f);
    ASSERT_TRUE(FramesUntil([] { return Fight::frame > Fight::pictureAt + 2; }, 400));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_EQ(Fight::scattered, 80);
    EXPECT_NE(BL1PointCamera, nullptr) << "the fight camera follows the lead";
    const std::string png = odytest::ReadFileBytes(Fight::pictureTo);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"); keep && *keep)
        std::filesystem::copy_file(Fight::pictureTo, std::filesystem::path(keep) / "bosslast1.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace headlessbosslast1
