// The real game, headless, plays the sample stage's level-up corner. First
// the runner (the lead, with his own model and motions) picks up the stage's
// picture block, carries it along +x beside a switch that stays on only while
// something presses it, lets go of the stick where setting the block down
// puts it on the switch, and sets it down. He walks into a rope reel's
// handle, is wound up hanging from it, jumps off at the top and is thrown
// off at the reel's speed. He runs into an invisible cube, which stops him at
// its face. Then he goes up the course lane x = 40 through a
// link chain whose last zone pays its reward, and a light switch zone (drawn
// with light 3 while inside, his own light again after), past a spark
// emitter, onto the level-up pedestal of the lead's flame ring. The ceremony
// takes the controls, puts the runner on the pedestal, plays the jingle and
// opens the window; the player's button closes it, and the upgrade stays
// obtained and saved. The block still holds the switch down with the runner
// far away on the pedestal.
#include <gtest/gtest.h>

#include "graphics/kw/KwVectorMath.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageZones.h"
#include "src/Text/MsgWindow.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/c_colli/Collision.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tests/support/ZoneStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace headlesslevelup {

constexpr Angle TowardPlusZ = 0x4000;
constexpr std::uint32_t ButtonA = 4;

enum LegId { PickUp, CarryAndSetDown, Reel, Blocked, ToThePedestal, LegCount };

struct Leg {
    int frames;
    Angle stick;     // the stick's direction (full strength; none for 0 frames of stick)
    int stickUntil;  // frames of the leg the stick is held
    int pressAt;     // the frame of the leg the action button is pressed on (-1: never)
};

// The carry walks with the block until setting it down would put it on the
// switch (the player lets go of the stick), then sets it down once the runner
// stands (the player presses the button); on the reel the player jumps off
// once the runner has hung at the top a while: all as the run goes, below.
// The reel leg walks at the handle, the blocked leg runs at the cube.
const Leg Legs[LegCount] = {
    {40, 0, 0, 20},
    {240, 0, 240, -1},
    {400, 0, 30, -1},
    {150, 0, 150, -1},
    {1800, TowardPlusZ, 600, -1},
};
// Carrying, the runner brakes by about this much speed a frame once the stick
// is let go.
constexpr float CarryBrake = 0.06f;

struct LevelUpRun {
    static inline int leg = -1;
    static inline int legFrame = 0;
    static inline int frame = 0;
    static inline int ceremonyFrames = 0;
    static inline int ceremonyEndedAt = -1;
    static inline bool litInZone = false;
    static inline int lightAfterZone = -1;
    static inline int lightBefore = -1;
    static inline bool controlsTaken = false;
    static inline bool pauseLocked = false;
    static inline bool clockStopped = false;
    static inline bool windowSeen = false;
    static inline std::string windowText;
    static inline bool onPedestal = false;
    static inline float cameraDistance = 0.0f;
    static inline int cameraLevelsInCeremony = 0;
    static inline int cameraLevelsAfter = 0;
    static inline bool done = false;
    // The picture block and the switch.
    static inline bool switchOnBeforeCarry = false;
    static inline bool pickedUp = false;       // the runner held the block
    static inline float carriedTo = 1e9f;      // the runner from the switch as he lets go of the stick
    static inline bool pressedToSetDown = false;
    static inline KwVector heldSide = {0, 0, 0};  // where the held block sits from the runner as the pick-up ends
    static inline bool letGoOfStick = false;
    static inline bool putDown = false;        // let go of it in the put-down leg
    static inline float blockFromSwitch = 1e9f;  // horizontally, once put down
    static inline bool switchOnAtEnd = false;
    // The link chain on the way to the pedestal.
    static inline int furthestLink = -1;
    static inline bool chainEnded = false;      // back to no chain after the last zone
    static inline int popupsAtChainEnd = 0;
    static inline std::uint32_t scoreBefore = 0;
    static inline std::uint32_t scoreGained = 0;
    static inline int mostSparks = 0;  // the emitter's line sparks alive at once
    // The rope reel.
    static inline bool hung = false;           // held by the reel, hanging from its handle
    static inline float highestOnReel = -1e9f;
    static inline int framesUpThere = 0;
    static inline float hangingAtTop = 0.0f;    // as the player jumps off, the spring settled
    static inline bool jumpedOff = false;
    static inline float launchSpeed = -1.0f;   // the first update after the reel let go
    static inline Angle launchHeading = 0;
    static inline float launchedAt = 0.0f;
    static inline float furthestAtCube = -1e9f;  // the runner's furthest x running at the invisible cube
    static inline float runnerFromSwitchAtEnd = 0.0f;

    static Task* Placed(void (*display)(Task*)) {
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatus& s = SetStatusTable[i];
            if (s.entry && (s.flags & SetStatusAlive) && s.task && s.task->display == display) return s.task;
        }
        return nullptr;
    }
    static Task* Pedestal() { return Placed(LevelUpDisplay); }
    static Task* Block() { return Placed(PicDisplay); }
    static float FromSwitch(const TaskWork* w) {
        return std::hypot(w->position.x - mksample::ZoneSwitchAt[0], w->position.z - mksample::ZoneSwitchAt[2]);
    }
    static bool SwitchOn() { return (SwitchTable[mksample::ZoneSwitchId] & 1) != 0; }
    static void Place(int l) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        cw->actionIcon = 0;  // a fresh window: the button takes the first queued icon
        if (l == CarryAndSetDown) return;  // goes on from where the pick-up left him
        KwVector at = {40.0f, 0.0f, -150.0f};
        if (l == PickUp) {
            // Facing the block along +x, touching its side.
            const float* block = mksample::ZonePictureAt;
            at = {block[0] - (mksample::ZonePictureRadius + cw->physics.collisionRadius) + 0.5f, 0.0f, block[2]};
        } else if (l == Reel) {
            // A few steps short of the reel's handle, walking at it.
            at = {mksample::ZoneReelAt[0] - 16.0f, 0.0f, mksample::ZoneReelAt[2]};
        } else if (l == Blocked) {
            // A run-up at the invisible cube.
            at = {mksample::ZoneCubeNearX - 60.0f, 0.0f, mksample::ZoneCubeAt[2]};
        }
        w->position = {at.x, at.y, at.z};
        w->rotation[0] = w->rotation[2] = 0;
        w->rotation[1] = Legs[l].stick;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = Legs[l].stick;
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
        cw->localVelocity = {0, 0, 0};
        w->mode = 0;
        w->flags = PlayerStatusGround | (w->flags & PlayerStatusForced);
    }
    // The player lets go of the stick: the records of the rest of the leg
    // hold it still.
    static void LetGoOfStick() {
        const int left = Legs[leg].frames - legFrame + 1;
        for (int i = 1; i <= left; ++i) {
            const std::uint32_t at = ClockFrameCount + static_cast<std::uint32_t>(i);
            if (at < static_cast<std::uint32_t>(DemoRecordCount)) DemoRecords[at].strength1 = 0.0f;
        }
        letGoOfStick = true;
    }
    // The player presses the action button on the next update.
    static void PressAction() {
        const std::uint32_t at = ClockFrameCount + 1;
        if (at < static_cast<std::uint32_t>(DemoRecordCount)) DemoRecords[at].held[0] = DemoRecords[at].pressed[0] = PadB;
        pressedToSetDown = true;
    }
    static void WatchTheBlock(const TaskWork* w, const CharacterWork* cw) {
        const Task* block = Block();
        if (!block) return;
        const bool held = cw->heldObject == block && (block->work->flags & ComObjCarried);
        if (leg == PickUp && legFrame == 1) switchOnBeforeCarry = SwitchOn();
        pickedUp = pickedUp || held;
        // Held, the block sits at the runner's side; set down, it goes a
        // cylinder's radius and a body's width out that way. The player lets go
        // of the stick where that lands it on the switch once the runner has
        // braked to a stop, and sets it down as soon as he stands.
        const KwVector side = {block->work->position.x - w->position.x, 0.0f, block->work->position.z - w->position.z};
        const float sideLength = std::hypot(side.x, side.z);
        if (leg == PickUp && held && sideLength > 0.0f) heldSide = {side.x / sideLength, 0.0f, side.z / sideLength};
        if (leg != CarryAndSetDown) return;
        const float reach = mksample::ZonePictureRadius + cw->physics.collisionRadius;
        const float speed = cw->localVelocity.x;
        const float slide = speed > 0.0f ? speed * speed / (2.0f * CarryBrake) : 0.0f;
        if (held && !letGoOfStick && w->position.x + slide + reach * heldSide.x >= mksample::ZoneSwitchAt[0]) {
            carriedTo = FromSwitch(w);
            LetGoOfStick();
        }
        if (held && letGoOfStick && !pressedToSetDown && w->mode == 21 && speed == 0.0f) PressAction();
        if (pickedUp && pressedToSetDown && !held && !putDown && !(w->flags & PlayerStatusHolding)) putDown = true;
        if (putDown) blockFromSwitch = FromSwitch(block->work);
    }
    static Task* ReelTask() {
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatus& s = SetStatusTable[i];
            if (s.entry && (s.entry->id & 0x7FFF) == mksample::ZoneReel && (s.flags & SetStatusAlive) && s.task)
                return s.task;
        }
        return nullptr;
    }
    // The runner walks into the handle, is wound up hanging from it, and the
    // player jumps off once he has hung at the top a while.
    static void WatchTheReel(const TaskWork* w) {
        const Task* reel = ReelTask();
        if (!reel) return;
        const bool holding = (reel->work->mode & RopeReelHolding) != 0;
        if (holding && w->mode == RopeReelHangAction) hung = true;
        if (hung && holding) {
            highestOnReel = std::max(highestOnReel, w->position.y);
            if (w->position.y > 40.0f) ++framesUpThere;
        }
        if (hung && !jumpedOff && framesUpThere > 60) {
            hangingAtTop = w->position.y;
            const std::uint32_t at = ClockFrameCount + 1;
            if (at < static_cast<std::uint32_t>(DemoRecordCount)) DemoRecords[at].held[0] = DemoRecords[at].pressed[0] = PadA;
            jumpedOff = true;
        }
        if (jumpedOff && !holding && launchSpeed < 0.0f) {
            launchSpeed = VecLength(PlayerVelocityOf(PlayerVelocityWorks[0])->velocity);
            launchHeading = w->rotation[1];
            launchedAt = w->position.y;
        }
    }
    static void Frame() {
        ++frame;
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (!w || !cw) return;
        if (odytest::DemoLegAdvance(leg, legFrame, LegCount, [](int l) { return Legs[l].frames; })) Place(leg);
        if (leg >= LegCount) return;
        WatchTheBlock(w, cw);
        if (leg == Reel) WatchTheReel(w);
        if (leg == Blocked) furthestAtCube = std::max(furthestAtCube, w->position.x);
        if (leg == ToThePedestal && legFrame == 1) {
            lightBefore = LightPlayer[0];
            scoreBefore = Score;
        }
        if (leg == ToThePedestal) {
            mostSparks = std::max(mostSparks, LnSparkState().live);
            if (CurrentLinkNumber > furthestLink) furthestLink = CurrentLinkNumber;
            if (!chainEnded && furthestLink == mksample::ZoneLinkCount - 1 && CurrentLinkNumber == -1) {
                chainEnded = true;
                popupsAtChainEnd = PopupCount;
            }
        }
        if (w->position.z > -125.0f && w->position.z < -115.0f && LightPlayer[0] == mksample::ZoneLight) litInZone = true;
        Task* pedestal = Pedestal();
        if (!pedestal) return;
        if (pedestal->work->mode == 1) {
            ++ceremonyFrames;
            controlsTaken = controlsTaken || PlayerControl[0] == 0;
            pauseLocked = pauseLocked || PauseForbidden == 1;
            clockStopped = clockStopped || ClockStopped == 1;
            if (!windowSeen && EfMsgWndCurrent) windowText = EfMsgWndOf(EfMsgWndCurrent)->picture.text;
            windowSeen = windowSeen || EfMsgWndCurrent != nullptr;
            // Put there as the ceremony starts; its own step may carry it a little on.
            onPedestal = onPedestal || (ceremonyFrames == 1 && std::fabs(w->position.x - mksample::ZoneLevelUpAt[0]) < 3.0f &&
                                        std::fabs(w->position.z - mksample::ZoneLevelUpAt[2]) < 3.0f);
            cameraDistance = CameraEasySet[0].dist;
            cameraLevelsInCeremony = CameraTopLevel(0);
            // The player reads the name and presses the button. A demo leaves the
            // pad alone while the controller is off, so the press is made here.
            PadStates[0].pressed = ceremonyFrames > 60 ? ButtonA : 0;
        } else if (pedestal->work->mode == 2 && ceremonyFrames > 0 && ceremonyEndedAt < 0) {
            ceremonyEndedAt = frame;
            PadStates[0].pressed = 0;
            cameraLevelsAfter = CameraTopLevel(0);
        }
        // The chain's pop-up adds its points as it goes, 121 frames after it shows.
        const bool pointsIn = chainEnded && PopupCount == 0;
        if (ceremonyEndedAt >= 0 && frame > ceremonyEndedAt + 30 && (pointsIn || frame > ceremonyEndedAt + 300)) {
            done = true;
            scoreGained = Score - scoreBefore;
            lightAfterZone = LightPlayer[0];  // on the pedestal, well past the zone
            switchOnAtEnd = SwitchOn();
            runnerFromSwitchAtEnd = FromSwitch(w);
        }
    }
};

std::vector<DemoRecord> DemoScript() {
    return odytest::DemoLegScript(Legs, LegCount, [](const Leg& l, int i) {
        DemoRecord r = {};
        if (i < l.stickUntil) {
            r.angle1 = static_cast<std::uint32_t>(static_cast<std::uint16_t>(l.stick));
            r.strength1 = 1.0f;
        }
        if (i == l.pressAt) r.held[0] = r.pressed[0] = PadB;
        return r;
    });
}

class HeadlessLevelUpRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        LevelUpRun::leg = -1;
        LevelUpRun::legFrame = LevelUpRun::frame = LevelUpRun::ceremonyFrames = 0;
        LevelUpRun::ceremonyEndedAt = LevelUpRun::lightAfterZone = LevelUpRun::lightBefore = -1;
        LevelUpRun::litInZone = LevelUpRun::controlsTaken = LevelUpRun::pauseLocked = false;
        LevelUpRun::clockStopped = LevelUpRun::windowSeen = false;
        LevelUpRun::windowText.clear();
        LevelUpRun::onPedestal = LevelUpRun::done = false;
        LevelUpRun::cameraDistance = 0.0f;
        LevelUpRun::cameraLevelsInCeremony = LevelUpRun::cameraLevelsAfter = 0;
        LevelUpRun::switchOnBeforeCarry = LevelUpRun::pickedUp = false;
        LevelUpRun::letGoOfStick = LevelUpRun::pressedToSetDown = LevelUpRun::putDown = LevelUpRun::switchOnAtEnd = false;
        LevelUpRun::blockFromSwitch = LevelUpRun::carriedTo = 1e9f;
        LevelUpRun::heldSide = {0, 0, 0};
        LevelUpRun::furthestLink = -1;
        LevelUpRun::chainEnded = false;
        LevelUpRun::popupsAtChainEnd = 0;
        LevelUpRun::scoreBefore = LevelUpRun::scoreGained = 0;
        LevelUpRun::mostSparks = 0;
        LevelUpRun::hung = LevelUpRun::jumpedOff = false;
        LevelUpRun::highestOnReel = -1e9f;
        LevelUpRun::framesUpThere = 0;
        LevelUpRun::hangingAtTop = 0.0f;
        LevelUpRun::launchSpeed = -1.0f;
        LevelUpRun::launchHeading = 0;
        LevelUpRun::launchedAt = 0.0f;
        LevelUpRun::furthestAtCube = -1e9f;
        LevelUpRun::runnerFromSwitchAtEnd = 0.0f;
        samplestage::Stage::everyFrame = LevelUpRun::Frame;
        samplestage::Stage::onStart = samplestage::ZoneObjects::Start;
        samplestage::Stage::onEnd = samplestage::ZoneObjects::End;
        std::memset(UpgradeFlags, 0, UpgradeFlagCount);
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        std::memset(UpgradeFlags, 0, UpgradeFlagCount);
    }
};

TEST_F(HeadlessLevelUpRun, TheRunnerCarriesABlockRidesTheReelAndTakesAnUpgradeThroughTheCeremony) {
    WriteDemo(DemoScript());
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    const auto to = dir.path() / "resource" / "gd_PC";
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002_zon") + suffix;
        std::filesystem::copy_file(from / name, to / name);
    }
    // The lead's own model and motions: his pick-up plays until it reaches the frame that takes the block.
    for (const char* file : {"TAVIKMDL.PRS", "TAVIKMTN.PRS", "TAVIKTEX.PRS", "PLCOMMTN.PRS"})
        std::filesystem::copy_file(from / file, to / file);
    std::filesystem::create_directories(to / "ADX");
    std::filesystem::copy_file(from / "ADX" / LevelUpJingle, to / "ADX" / LevelUpJingle);
    for (const char* folder : {"Message", "MessageK"}) {
        std::filesystem::create_directories(to / folder);
        for (const char* name : {"mhsyse.prs", "mhsysj.prs", "mh0002e.prs"})
            std::filesystem::copy_file(from / folder / name, to / folder / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    for (const char* font : {"efmsgfont_kanji24.bin", "efmsgfont_ascii24S.bin", "efmsgfont_ascii24E.bin"})
        std::filesystem::copy_file(from / font, to / font);
    const LevelUpRow& row = LevelUpRowAt(LevelUpRowIndex(mksample::ZoneLevelUpScaleX));
    ASSERT_EQ(row.number, 3u) << "scale x 30.9 is the lead's flame ring";
    std::uint32_t bitsAfter = 0;
    ASSERT_TRUE(Play(
        [&] {
            if (PlayerCharacterWorks[0]) bitsAfter = PlayerCharacterWorks[0]->upgradeBits;
            return LevelUpRun::done;
        },
        3000, [] { TextLanguage = 1; }));  // the sample's stage texts are the English ones
    EXPECT_TRUE(samplestage::ZoneObjects::started) << "the stage placed its zone objects";
    EXPECT_FALSE(LevelUpRun::switchOnBeforeCarry) << "the switch is up while the block stands away";
    EXPECT_TRUE(LevelUpRun::pickedUp) << "the runner picked the picture block up";
    EXPECT_LT(LevelUpRun::carriedTo, 20.0f) << "and carried it up to the switch";
    EXPECT_TRUE(LevelUpRun::putDown) << "and put it down";
    EXPECT_LT(LevelUpRun::blockFromSwitch, 8.0f) << "on the switch";
    EXPECT_GT(LevelUpRun::runnerFromSwitchAtEnd, 50.0f) << "the runner is far from the switch at the end";
    EXPECT_TRUE(LevelUpRun::switchOnAtEnd) << "the block alone holds the switch down";
    EXPECT_TRUE(LevelUpRun::hung) << "the runner grabbed the reel's handle and hung from it";
    // Wound up to the top, where the rope bounces on its spring and settles:
    // the handle 28 below the reel, his hands 16.3 under it.
    EXPECT_GT(LevelUpRun::highestOnReel, LevelUpRun::hangingAtTop);
    EXPECT_NEAR(LevelUpRun::hangingAtTop, mksample::ZoneReelAt[1] - 3.5f - 28.0f - 16.3f, 1.0f);
    EXPECT_TRUE(LevelUpRun::jumpedOff);
    EXPECT_NEAR(LevelUpRun::launchSpeed, mksample::ZoneReelLaunchSpeed, 0.2f) << "thrown off at the reel's speed";
    EXPECT_EQ(LevelUpRun::launchHeading, static_cast<Angle>(0x8000)) << "turned about by the reel";
    EXPECT_GT(LevelUpRun::launchedAt, 40.0f) << "from up there";
    EXPECT_LT(LevelUpRun::furthestAtCube, mksample::ZoneCubeNearX) << "the invisible cube stopped the runner";
    EXPECT_GT(LevelUpRun::furthestAtCube, mksample::ZoneCubeNearX - 8.0f) << "at its face";
    EXPECT_EQ(LevelUpRun::furthestLink, mksample::ZoneLinkCount - 1) << "the runner ran the link chain to its last zone";
    EXPECT_TRUE(LevelUpRun::chainEnded) << "whose limit ran out";
    EXPECT_EQ(LevelUpRun::popupsAtChainEnd, 1) << "showing its reward";
    EXPECT_EQ(LevelUpRun::scoreGained, static_cast<std::uint32_t>(mksample::ZoneLinkPoints)) << "which the score takes";
    EXPECT_GT(LevelUpRun::mostSparks, 10) << "the emitter beside the pedestal gave off its sparks";
    EXPECT_NE(LevelUpRun::lightBefore, mksample::ZoneLight);
    EXPECT_TRUE(LevelUpRun::litInZone) << "the light switch zone lit the runner with its light";
    EXPECT_EQ(LevelUpRun::lightAfterZone, LevelUpRun::lightBefore) << "and gave back the runner's own light on leaving";
    ASSERT_GT(LevelUpRun::ceremonyFrames, 0) << "the runner reached the pedestal";
    EXPECT_TRUE(LevelUpRun::controlsTaken);
    EXPECT_TRUE(LevelUpRun::pauseLocked);
    EXPECT_TRUE(LevelUpRun::clockStopped);
    EXPECT_TRUE(LevelUpRun::windowSeen) << "the window naming the upgrade";
    EXPECT_EQ(LevelUpRun::windowText, "YOU GOT THE TAVIK'S FLAME RING") << "system text 50 + row 2, its voice header not drawn";
    EXPECT_TRUE(LevelUpRun::onPedestal) << "player 1 stood on the pedestal";
    EXPECT_FLOAT_EQ(LevelUpRun::cameraDistance, 60.0f) << "scale y + 20";
    EXPECT_GE(LevelUpRun::ceremonyEndedAt, 0) << "the button closed the window and ended the ceremony";
    EXPECT_GT(LevelUpRun::ceremonyFrames, 60) << "the window waited for the button";
    EXPECT_EQ(LevelUpRun::cameraLevelsAfter, LevelUpRun::cameraLevelsInCeremony - 1) << "the camera given back";
    EXPECT_EQ(PlayerControl[0], 1) << "controls back";
    EXPECT_EQ(PauseForbidden, 0);
    EXPECT_EQ(ClockStopped, 0);
    EXPECT_TRUE(bitsAfter & row.bits) << "the runner has the upgrade's bits";
    EXPECT_EQ(UpgradeFlags[row.number], 1) << "obtained for good";
    EXPECT_EQ(SaveBlockLive.persistentState[row.number], 1) << "and saved";
}

} // namespace headlesslevelup
