// The player's effect and sound tasks: the afterimage's twenty updates, the
// delayed and looping sounds, the water ripple and splash through the stage
// hook table, the victory pose with its camera and the two-player start poses,
// the flute with its notes and the faded drawing of the effects.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/player/PlayerEffectInternal.h"

#include <cstring>
#include <memory>

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/OBJECT/Object.h"
#include "src/main_gc/Game.h"
#include "src/score/Score.h"

namespace {

using namespace playertest;

// The null test comes first and the guard word is read before exec, so the fields of a task whose
// memory was given back are not used. A task that is still allocated but has TaskFree as its exec
// also counts as dead: it has asked for its own end.
bool Alive(Task* task) { return task && MemGuardWord(task) != GuardFreed && task->exec != TaskFree; }

// What the stage hooks were asked for.
struct HookSeen {
    int ripples = 0, splashes = 0;
    // The size starts at -1 so that a hook that was never called can be told from a splash of size
    // 0; the splash table below expects both.
    float rippleScale = 0.0f, splashSize = -1.0f;
};
// The hooks are plain function pointers without a context argument, so what they saw has to be
// kept in a global. SetUp clears it, and a test clears it again between its own parts.
HookSeen Seen;
void SeenRipple(const KwVector*, const KwVector*, float scale) {
    ++Seen.ripples;
    Seen.rippleScale = scale;
}
void SeenSplash(const KwVector*, const std::int32_t*, float size, float) {
    ++Seen.splashes;
    Seen.splashSize = size;
}

class PlayerEffectTest : public OnePlayerTest {
protected:
    void SetUp() override {
        // The base goes first, because it makes the player that w_, cw_ and task_ lead to.
        OnePlayerTest::SetUp();
        EndCameraMotions();
        VictoryPoseMask = PoseInProgress = PoseCameraFlag = 0;
        PreviousWinnerModelKind = -1;
        TimeUpFlag = 0;
        // Well away from the counter's reset: a pose started at a count of 10 ends on its first
        // update, as a later test shows, and the other pose tests need it to go on.
        ClockFrameCount = 1000;
        Seen = {};
        // Kept for TearDown, since the two-player test puts the game into StatePlay.
        savedState_ = GameState;
    }
    void TearDown() override {
        EndCameraMotions();
        GameState = savedState_;
        VictoryPoseMask = PoseInProgress = PoseCameraFlag = 0;
        // Empties the hook table, so that the ripple test can begin with a stage that has no
        // hooks.
        StageHooks = {};
        TwoPlayerMode = 0;
        OnePlayerTest::TearDown();
    }
    std::int16_t savedState_ = 0;
    // A pose leaves its camera motion on the first screen's mode stack (an
    // earlier test may leave other modes above it): each test starts, and
    // leaves, the screens' cameras as a fresh program has them.
    static void EndCameraMotions() {
        for (CameraBlock& block : CameraBlocks) block = CameraBlock{};
    }
    // Calls the task's exec directly, without the scheduler, so that nothing else moves on between
    // the updates. Life is checked before each call: a task that ends early is not called again,
    // and n is an upper limit rather than an exact count.
    static void Run(Task* task, int n) {
        for (int i = 0; i < n && Alive(task); ++i) task->exec(task);
    }
};

TEST_F(PlayerEffectTest, AnAfterimageLastsTwentyUpdatesOrEndsWithItsPlayer) {
    Task* image = CreatePlayerAfterimage(nullptr, nullptr, nullptr, 0.0f, 0);
    ASSERT_NE(image, nullptr);
    // Nineteen updates leave it alive and the next one ends it, which pins the length at exactly
    // twenty from both sides.
    Run(image, 19);
    EXPECT_TRUE(Alive(image));
    Run(image, 1);
    EXPECT_FALSE(Alive(image)) << "ends on its twentieth update";

    image = CreatePlayerAfterimage(nullptr, nullptr, nullptr, 0.0f, 0);
    TaskFree(task_);
    // The player is gone, so the fixture must not keep a pointer to it. The new image would have
    // nineteen more updates to live, but ends on its first one without a player.
    task_ = nullptr;
    Run(image, 1);
    EXPECT_FALSE(Alive(image));
}

TEST_F(PlayerEffectTest, DelayedAndLoopingSoundsEndWhenDueOrWhenTheActionChanges) {
    for (int delay : {1, 3}) {
        Task* sound = CreateDelayedSe(0x7001, delay);
        // For a delay of 1 this runs no update at all, so the sound must end on its very first
        // one; for a delay of 3 it lives through two and ends on the third.
        Run(sound, delay - 1);
        EXPECT_TRUE(Alive(sound)) << delay;
        Run(sound, 1);
        EXPECT_FALSE(Alive(sound)) << "plays and ends on update " << delay;
    }
    w_->mode = 12;
    // The last argument is the action the sound belongs to. It matches the mode set just above, so
    // the loop goes on until mode becomes 1.
    Task* loop = CreateLoopSe(0x7001, 0, 12);
    Run(loop, 5);
    EXPECT_TRUE(Alive(loop));
    w_->mode = 1;
    Run(loop, 1);
    EXPECT_FALSE(Alive(loop)) << "stops as soon as the player changes action";
}

TEST_F(PlayerEffectTest, RipplesAndSplashesGoThroughTheStageHooks) {
    const KwVector surface = {0.0f, 5.0f, 0.0f};
    w_->position = {0.0f, 0.0f, 0.0f};
    // Sideways movement, since ripples and splashes both depend on the player's speed. With the
    // player moving, the zero count below can come only from the empty hook table.
    cw_->localVelocity = {2.0f, 0.0f, 0.0f};
    PlayerWaterRipple(0, surface);
    PlayerSplash(0, surface);
    EXPECT_EQ(Seen.ripples + Seen.splashes, 0) << "a stage without the hooks makes none";

    StageHooks.waterRipple = SeenRipple;
    StageHooks.splash = SeenSplash;
    // The draw is random, so the count is held to a range: 15 percent of 1000 is about 150, and
    // the limits leave fifty on either side.
    for (int i = 0; i < 1000; ++i) PlayerWaterRipple(0, surface);
    EXPECT_GT(Seen.ripples, 100);
    EXPECT_LT(Seen.ripples, 200) << "on about 15 percent of the frames";
    EXPECT_FLOAT_EQ(Seen.rippleScale, 0.1f * cw_->physics.collisionRadius);
    // The count has to start from zero again, or the ripples of the moving player would hide the
    // result for the standing one.
    Seen = {};
    cw_->localVelocity = {};
    for (int i = 0; i < 100; ++i) PlayerWaterRipple(0, surface);
    EXPECT_EQ(Seen.ripples, 0) << "a player standing still makes no ripples";

    // Over a pit or deep water no ground is found: a splash sized by the
    // height above ground is a low one, not one sized by the distance to the
    // no-ground mark (millions of drops).
    const struct {
        // Every row but those with LandNoGround takes the default ground of 0, so that above is
        // the height itself. Character 0 gets a size of 20 at height 20 and of 0 at height 5,
        // while characters 2 and 6 get 0.8 and 3 at height 20. At speed 0.5 the expected -1 means
        // that the hook is not called.
        int character;
        float speed, above, size, ground = 0.0f;
    } cases[] = {{0, 2.0f, 20.0f, 20.0f}, {2, 2.0f, 20.0f, 0.8f}, {6, 2.0f, 20.0f, 3.0f},
                 {0, 2.0f, 5.0f, 0.0f},   {0, 0.5f, 20.0f, -1.0f}, {4, 2.0f, 20.0f, 0.0f, LandNoGround},
                 {6, 2.0f, 20.0f, 3.0f, LandNoGround}};
    for (const auto& c : cases) {
        // Puts splashSize back to -1; without this the slow row would show the size left by the
        // row before it.
        Seen = {};
        cw_->characterId = static_cast<std::int8_t>(c.character);
        cw_->localVelocity = {c.speed, 0.0f, 0.0f};
        // With LandNoGround here, character 4 gets the low splash of size 0, while character 6
        // keeps the 3 it has over solid ground.
        cw_->groundHeight = c.ground;
        PlayerSplash(0, {0.0f, c.above, 0.0f});
        EXPECT_FLOAT_EQ(Seen.splashSize, c.size) << c.character << " " << c.speed << " " << c.above;
    }
}

TEST_F(PlayerEffectTest, TheVictoryPoseHoldsThePlayerUnderItsCameraUntilThePoseEnds) {
    PlayerStartVictoryPose(0, 119);
    EXPECT_EQ(w_->mode, 54);
    EXPECT_EQ(cw_->motion.requestedRow, 119);
    // One bit for each player: bit 0 is player 0, and the two-player test sees 2 for the second
    // player.
    EXPECT_EQ(VictoryPoseMask, 1);
    EXPECT_EQ(PoseInProgress, 1);
    EXPECT_NE(CameraMotionPlaying(0), nullptr) << "the lead's pose camera";
    // The pose's task is reached as the head of the level 2 list; the check of its exec makes sure
    // that it is the right one before it is run by hand.
    Task* effect = TaskLevelHeads[2];
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->exec, PoseEffectMan);
    // Stands in for the motion player, which does not run here: the requested row 119 has now
    // become the current one. The pose then lasts until the ended flag is seen on that row.
    cw_->motion.currentRow = 119;
    Run(effect, 10);
    EXPECT_TRUE(Alive(effect));
    cw_->motion.motionFlags |= PlayerMotionEnded;  // the pose motion is over
    Run(effect, 1);
    EXPECT_FALSE(Alive(effect));
    EXPECT_EQ(VictoryPoseMask, 0);
    EXPECT_EQ(PoseInProgress, 0);
    // The pose lets the player go by leaving code 15 in subMode together with the forced flag, and
    // it clears its own mask in the same update.
    EXPECT_EQ(w_->subMode, 15);
    EXPECT_TRUE(w_->flags & PlayerStatusForced);

    // Nothing once the stage is cleared.
    TaskFreeAll();
    // TaskFreeAll took the first player too, so w_ and cw_ are stale from here on. That is why the
    // check below goes through task_->work.
    task_ = MakePlayer(0, 0, 0);
    StageCleared = 1;
    PlayerStartVictoryPose(0, 119);
    EXPECT_NE(task_->work->mode, 54);
    // Put back by hand, since this fixture's SetUp and TearDown do not touch it.
    StageCleared = 0;
}

// The stage torn down in the middle of a pose: the mask goes with the pose's
// task, or the next stage's players would be hidden and never stop blinking.
TEST_F(PlayerEffectTest, APoseFreedWithTheStageTakesItsMaskAlong) {
    PlayerStartVictoryPose(0, 119);
    ASSERT_EQ(VictoryPoseMask, 1);
    // The pose's task gets no further update, so the mask can be cleared only by the freeing of
    // the task itself.
    TaskFreeAll();
    EXPECT_EQ(VictoryPoseMask, 0);
    EXPECT_EQ(PoseCameraFlag & 1, 0);
    // The player was freed with the rest; this gives the fixture a live one again for its
    // teardown.
    task_ = MakePlayer(0, 0, 0);
}

// A shake left running (until changed) would throw the pose camera about; a
// character without a pose camera keeps the view, shake and all.
TEST_F(PlayerEffectTest, ThePoseCameraStartsSteadyOutOfAShake) {
    // Character 0 has a pose camera and character 2 has none; the expected shake values below are
    // chosen by that flag.
    const struct {
        int character;
        bool camera;
    } cases[] = {{0, true}, {2, false}};
    CameraBlock& block = CameraBlocks[0];
    for (const auto& c : cases) {
        // Clears the player and the pose effect of the case before, so that each character starts
        // from an empty task list.
        TaskFreeAll();
        task_ = MakePlayer(0, c.character, 0);
        ASSERT_NE(task_, nullptr);
        block.shakeMode = 1;
        // A negative timer makes the shake one without an end, so that it cannot run out by itself
        // and pass for having been stopped by the pose.
        block.shakeTimer = -1;
        block.shakeAmplitude = 3.0f;
        block.shakeOffset = {1.0f, -1.0f, 0.5f};
        PlayerStartVictoryPose(0, 119);
        EXPECT_EQ(task_->work->mode, 54) << c.character;
        EXPECT_EQ(CameraMotionPlaying(0) != nullptr, c.camera) << c.character;
        // For character 0 the mode and the offset must both be zero at once, before any update.
        // For character 2 the mode stays 1 and the offset stays at 1, -1 and 0.5.
        EXPECT_EQ(block.shakeMode, c.camera ? 0u : 1u) << c.character;
        EXPECT_EQ(block.shakeOffset.x, c.camera ? 0.0f : 1.0f) << c.character;
        EXPECT_EQ(block.shakeOffset.y, c.camera ? 0.0f : -1.0f) << c.character;
        EXPECT_EQ(block.shakeOffset.z, c.camera ? 0.0f : 0.5f) << c.character;
        // The next character must start without a camera motion, or its own check for one would
        // see this one.
        if (CameraMotionPlaying(0)) CameraEndMotion(0);
    }
    block.shakeMode = 0;
    block.shakeTimer = 0;
    block.shakeAmplitude = 0.0f;
    block.shakeOffset = {};
}

TEST_F(PlayerEffectTest, APoseStartedRightAfterTheCounterResetFreesThePlayer) {
    // The other tests use 1000. With so low a count the pose ends on its first update, though its
    // motion has neither started nor ended.
    ClockFrameCount = 10;
    PlayerStartVictoryPose(0, 119);
    ASSERT_EQ(VictoryPoseMask, 1);
    Run(TaskLevelHeads[2], 1);
    EXPECT_EQ(VictoryPoseMask, 0) << "the other player is not left hidden";
    EXPECT_EQ(w_->subMode, 15) << "the pose (action 54) ends only with code 15";
}

TEST_F(PlayerEffectTest, TheTwoPlayerStartPosesLastLongerForTheLargerForm) {
    TwoPlayerMode = 1;
    GameState = StatePlay;
    Task* second = MakePlayer(1, 1, 1);
    ASSERT_NE(second, nullptr);
    // Only the first player's form changes. Kind 8 adds 60 updates both to the whole countdown
    // (304 against 244) and to the first pose (182 against 122).
    for (int firstKind : {0, 8}) {
        cw_->modelKind = static_cast<std::int8_t>(firstKind);
        CreatePoseEffect2PStart();
        Task* poses = TaskLevelHeads[2];
        ASSERT_NE(poses, nullptr);
        EXPECT_EQ(w_->mode, 54);
        EXPECT_EQ(second->work->mode, 54);
        Run(poses, 1);
        // The countdown has already lost one after the first update: 303 or 243.
        EXPECT_EQ(TwoPlayerStartCountdown, (firstKind == 8 ? 304 : 244) - 1);
        int firstPose = 0;
        // Counts the further updates spent in state 0. The limit of 1000 ends the loop, and fails
        // the count below, if the state never changes.
        while (Alive(poses) && TwoPlayerStartState == 0 && firstPose < 1000) {
            Run(poses, 1);
            ++firstPose;
        }
        EXPECT_EQ(firstPose, firstKind == 8 ? 182 : 122) << firstKind;
        // Bit 1 alone: once the first pose is over, the mask names the second player.
        EXPECT_EQ(VictoryPoseMask, 2);
        // More than enough for the rest: 243 - 122 and 303 - 182 both leave 121 updates at one a
        // time.
        Run(poses, 200);
        EXPECT_FALSE(Alive(poses));
        EXPECT_EQ(VictoryPoseMask, 0);
        EXPECT_EQ(w_->subMode, 15);
        TaskFree(poses);
    }
}

// A flute of two nodes whose tune lasts 30 frames, in a data folder of its
// own; player 0 stands in the flute's first row.
class PlayerFluteTest : public PlayerEffectTest {
protected:
    static constexpr float TuneFrames = 30.0f;
    void SetUp() override {
        // First, because the rows set at the end of this function are written through the cw_ that
        // it prepares.
        PlayerEffectTest::SetUp();
        playerbuild::ModelFileDesc models;
        models.tree.models.push_back(chunkbuild::CubeModel(0.25f));
        models.tree.nodes.resize(2);
        models.tree.nodes[0].child = 1;
        // Node 0 has no model of its own and its child carries the cube, so the motion below must
        // cover two nodes as well.
        models.tree.nodes[1].model = 0;
        models.entries.push_back({0, 0, 0});
        playerbuild::MotionFileDesc motions;
        motions.motions = {playerbuild::TurningMotion(static_cast<std::uint32_t>(TuneFrames), 2, 0.0f)};
        motions.entries = {{0, 2, 0, 0}};
        dir_.write("resource/gd_PC/FLUTEMDL.PRS", playerbuild::Packed(playerbuild::ModelFileImage(models)));
        dir_.write("resource/gd_PC/FLUTEMTN.PRS", playerbuild::Packed(playerbuild::MotionFileImage(motions)));
        // The loader opens its files by a path relative to the working folder, so the folder has
        // to be entered after the files are written and before the load.
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
        PlayerEffectDataLoad();
        // Current and requested row agree on the flute's first row; a flute made by a test would
        // otherwise take the tune for over.
        cw_->motion.currentRow = 82;
        cw_->motion.requestedRow = 82;
    }
    void TearDown() override {
        // Gives back the load made in SetUp. The working folder is left next, before dir_ is
        // destroyed with the fixture.
        PlayerEffectDataRelease();
        cwd_.reset();
        PlayerEffectTest::TearDown();
    }
    static PlayerFluteWork* Flute(Task* task) { return static_cast<PlayerFluteWork*>(PlayerEffectRecordOf(task)); }
    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(PlayerFluteTest, TheFluteFadesAtTheTunesEdgesAndPlaysNotesOnlyBetween) {
    struct Case {
        float frame, alpha;
        int notes;
    };
    // Fading in below frame 5, out above 6 from the end (frame 24 of 30).
    const Case cases[] = {{0.0f, 0.0f, 0},  {2.5f, 0.5f, 0}, {4.9f, 0.98f, 0}, {5.0f, 1.0f, 1},
                          {24.0f, 1.0f, 1}, {25.0f, 0.8f, 0}, {29.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        Task* flute = CreateFluteEffect(0);
        ASSERT_NE(flute, nullptr);
        Flute(flute)->tip = {1.0f, 2.0f, 3.0f};
        Flute(flute)->direction = {0.0f, 0.0f, 1.0f};
        cw_->motion.frame = c.frame;
        // Notes outlive the flute that made them, so those of earlier rows must be taken off the
        // count.
        const int before = TasksNamed("psExecuteNote");
        Run(flute, 1);
        EXPECT_NEAR(Flute(flute)->alpha, c.alpha, 1e-5f) << c.frame;
        EXPECT_EQ(TasksNamed("psExecuteNote") - before, c.notes) << c.frame;
        TaskFree(flute);
    }
}

// A character holds the flute for as long as it lives: loaded with its
// record, given back by its teardown, whoever else let go before.
TEST_F(PlayerFluteTest, ACharacterHoldsTheFluteFromItsLoadToItsTeardown) {
    static const CollisionShape body{};
    Task* member = TaskCreateWithWork(1, "FamilyMember", EmptyFunc, TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    ASSERT_NE(member, nullptr);
    auto* cw = static_cast<CharacterWork*>(MemCalloc(1, sizeof(CharacterWork), __FILE__, __LINE__));
    // The teardown given here calls PlayerTeardownWork, the step that must give the flute back
    // when the member is freed.
    const PlayerFamilyLoad load{1, 0, 0, [](Task* t) { PlayerTeardownWork(CharacterWorkOf(t)); }, nullptr, 0, &body, 1, 2};
    ASSERT_EQ(PlayerLoadFamilyRecord(member, cw, load), nullptr);
    // The data is counted by its holders. The fixture's hold goes first, so that the member's is
    // the last one and its effect can be seen alone.
    PlayerEffectDataRelease();  // the fixture's own hold
    Task* flute = CreateFluteEffect(0);
    EXPECT_NE(flute, nullptr) << "the member still holds the data";
    if (flute) TaskFree(flute);
    TaskFree(member);
    flute = CreateFluteEffect(0);
    EXPECT_EQ(flute, nullptr) << "its teardown gave the data back";
    if (flute) TaskFree(flute);
    // Makes up for the release above; TearDown will release once more.
    PlayerEffectDataLoad();  // for the fixture's teardown
}

TEST_F(PlayerFluteTest, ANoteLeavesTheTipRisesAndFadesAway) {
    Task* flute = CreateFluteEffect(0);
    Flute(flute)->tip = {1.0f, 2.0f, 3.0f};
    Flute(flute)->direction = {0.0f, 0.0f, 1.0f};
    // Between frames 5 and 24, where one update of the flute sends out a note.
    cw_->motion.frame = 10.0f;
    Run(flute, 1);
    ASSERT_EQ(TasksNamed("psExecuteNote"), 1);
    // The list is searched by name, as other tasks may share the level. The count of 1 checked
    // just before makes sure that there is a note to find.
    Task* note = TaskLevelHeads[3];
    while (std::strcmp(note->name, "psExecuteNote") != 0) note = note->next;
    const auto* w = static_cast<const PlayerNoteWork*>(PlayerEffectRecordOf(note));
    // The tip is at z = 3 and the direction is a unit vector along z, so two units out is 5. The
    // note itself has not been updated yet.
    EXPECT_FLOAT_EQ(w->position.z, 5.0f) << "two units out along the flute";
    EXPECT_GT(w->velocity.z, 0.0f);
    EXPECT_GT(w->velocity.y, 0.0f) << "up against gravity";
    // The note lives for 120 updates and then fades for 20, so it is still there after 139, at
    // full scale, and is gone after the 140th.
    Run(note, 139);
    ASSERT_TRUE(Alive(note));
    EXPECT_GT(w->position.y, 2.0f);
    EXPECT_FLOAT_EQ(w->scale, 1.0f);
    Run(note, 1);
    EXPECT_FALSE(Alive(note)) << "faded out twenty updates after its 120th";
}

TEST_F(PlayerFluteTest, TheFluteShowsInBothTuneRowsAndEndsWithTheTuneOrItsPlayer) {
    Task* flute = CreateFluteEffect(0);
    // The requested row is still 82 from SetUp. The flute ends only when both rows have left the
    // first one, which is what the change further down brings about.
    cw_->motion.currentRow = 83;
    Run(flute, 1);
    EXPECT_TRUE(Alive(flute)) << "the first row is still asked for";
    EXPECT_EQ(Flute(flute)->shown, 1);
    cw_->motion.requestedRow = 83;
    Run(flute, 1);
    EXPECT_FALSE(Alive(flute));

    flute = CreateFluteEffect(0);
    TaskFree(task_);
    task_ = nullptr;
    Run(flute, 1);
    EXPECT_FALSE(Alive(flute));
    EXPECT_EQ(CreateFluteEffect(0), nullptr) << "no player, no flute";
}

TEST_F(PlayerFluteTest, TheFluteEntriesStartTheFluteAndTheTunesFirstNoteIsDelayed) {
    PlayerEnterAction46(w_, cw_);
    EXPECT_EQ(w_->mode, 46);
    EXPECT_EQ(cw_->motion.nextRow, 83);
    EXPECT_EQ(TasksNamed("psExecuteFlute"), 1);

    // Characters 0 and 5 wait 20 updates for the first note and character 3 waits 42.
    struct Case {
        int character, delay;
    };
    for (const Case& c : {Case{0, 20}, Case{5, 20}, Case{3, 42}}) {
        cw_->characterId = static_cast<std::int8_t>(c.character);
        // Sounds from earlier rounds may still be listed, so the difference is checked. The search
        // below also passes over those that are no longer alive.
        const int before = TasksNamed("PSubCallSEWithWait");
        PlayerEnterAction42(w_, cw_);
        EXPECT_EQ(w_->mode, 42);
        ASSERT_EQ(TasksNamed("PSubCallSEWithWait") - before, 1);
        Task* sound = TaskLevelHeads[3];
        while (std::strcmp(sound->name, "PSubCallSEWithWait") != 0 || !Alive(sound)) sound = sound->next;
        // One update short of the delay, 19 or 41, the sound must still wait; the next one plays
        // it and ends it.
        Run(sound, c.delay - 1);
        EXPECT_TRUE(Alive(sound)) << c.character;
        Run(sound, 1);
        EXPECT_FALSE(Alive(sound)) << c.character;
    }
}

TEST_F(PlayerEffectTest, WithoutTheEffectFilesThePlayerPlaysWithoutAFluteOrPoseEffect) {
    odytest::TempDir empty;
    odytest::ScopedCwd cwd(empty.path());
    const unsigned before = DiagnosticCount();
    PlayerEffectDataLoad();
    // The second load adds a hold but does not try the files again, so the count stays at two
    // diagnostics. The two releases at the end match the two loads.
    PlayerEffectDataLoad();
    EXPECT_EQ(DiagnosticCount() - before, 2u) << "one for the flute, one for the pose effects, once";
    // The action must be entered all the same: the missing flute may cost the effect but not the
    // player's move.
    PlayerEnterAction45(w_, cw_);
    EXPECT_EQ(w_->mode, 45);
    EXPECT_EQ(TasksNamed("psExecuteFlute"), 0);
    KwObject* model = nullptr;
    const KwMotion* motion = nullptr;
    EXPECT_FALSE(PlayerPoseEffectOf(0, &model, &motion));
    PlayerEffectDataRelease();
    PlayerEffectDataRelease();
}

TEST(PlayerEffectFadeTest, AFadedDrawAddsTheColourUnderSourceAlphaAndPutsTheStateBack) {
    // This test has no fixture, so it saves the drawing state itself and puts it back at the end,
    // for the tests that follow in the same program.
    const std::uint32_t savedFlags = kwDrawControlFlags, savedBlend = kwMaterialBlendWord;
    float savedColour[4];
    std::memcpy(savedColour, kwConstantMaterialColour, sizeof savedColour);
    // Starts with the flag that the fade must take away, and with a blend word whose lower bits
    // are not zero, so that lost bits would show.
    kwDrawControlFlags = kKwDrawGlobalColour;
    kwMaterialBlendWord = 0x12345678u;
    SetConstantMaterialColor(1.0f, 0.5f, 0.5f, 0.5f);
    {
        // The constructor changes the state and the destructor restores it, so the inner block
        // sets the moment at which the old values must be back.
        const PlayerEffectFade fade(-0.6f, 0.0f, -0.25f, 0.0f);
        EXPECT_EQ(kwDrawControlFlags & (kKwDrawGlobalColour | kKwDrawAddColour), kKwDrawAddColour);
        // The top six bits are replaced and the lower 26 are kept: 0x12345678 leaves 0x02345678,
        // and the word becomes 0x96345678.
        EXPECT_EQ(kwMaterialBlendWord, 0x94000000u | (0x12345678u & 0x03FFFFFFu));
        EXPECT_FLOAT_EQ(kwConstantMaterialColour[0], -0.6f);
        EXPECT_FLOAT_EQ(kwConstantMaterialColour[2], -0.25f);
    }
    EXPECT_EQ(kwDrawControlFlags, kKwDrawGlobalColour);
    EXPECT_EQ(kwMaterialBlendWord, 0x12345678u);
    EXPECT_FLOAT_EQ(kwConstantMaterialColour[0], 1.0f);
    kwDrawControlFlags = savedFlags;
    kwMaterialBlendWord = savedBlend;
    SetConstantMaterialColor(savedColour[0], savedColour[1], savedColour[2], savedColour[3]);
}

} // namespace
