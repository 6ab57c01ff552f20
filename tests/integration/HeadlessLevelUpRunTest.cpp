// The real game, headless, plays the sample stage's level-up corner: the
// runner goes up the course lane x = 40 through a light switch zone (drawn
// with light 3 while inside, its own light again after) onto the level-up
// pedestal of the lead's flame ring. The ceremony takes the controls, puts
// the runner on the pedestal, plays the jingle and opens the window; the
// player's button closes it, and the upgrade stays obtained and saved.
// Behind the start, a picture block dropped onto a switch presses it.
#include <gtest/gtest.h>

#include "src/Camera/Camera.h"
#include "src/OBJECT/StageZones.h"
#include "src/Text/MsgWindow.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/c_colli/Collision.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tests/support/ZoneStage.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace headlesslevelup {

constexpr Angle TowardPlusZ = 0x4000;
constexpr std::uint32_t ButtonA = 4;

struct LevelUpRun {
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
    static inline bool switchOn = false;

    static Task* Pedestal() {
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatus& s = SetStatusTable[i];
            if (s.entry && (s.flags & SetStatusAlive) && s.task && s.task->display == LevelUpDisplay) return s.task;
        }
        return nullptr;
    }
    static void Place() {
        TaskWork* w = PlayerTaskWorks[0];
        w->position = {40.0f, 0.0f, -150.0f};
        w->rotation[0] = w->rotation[2] = 0;
        w->rotation[1] = TowardPlusZ;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = TowardPlusZ;
        w->flags = PlayerStatusGround;
    }
    static void Frame() {
        ++frame;
        TaskWork* w = PlayerTaskWorks[0];
        if (!w) return;
        if (frame == 1) Place();
        if (frame == 2) lightBefore = LightPlayer[0];
        switchOn = switchOn || (SwitchTable[mksample::ZoneSwitchId] & 1);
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
        if (ceremonyEndedAt >= 0 && frame > ceremonyEndedAt + 30) {
            done = true;
            lightAfterZone = LightPlayer[0];  // on the pedestal, well past the zone
        }
    }
};

class HeadlessLevelUpRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        LevelUpRun::frame = LevelUpRun::ceremonyFrames = 0;
        LevelUpRun::ceremonyEndedAt = LevelUpRun::lightAfterZone = LevelUpRun::lightBefore = -1;
        LevelUpRun::litInZone = LevelUpRun::controlsTaken = LevelUpRun::pauseLocked = false;
        LevelUpRun::clockStopped = LevelUpRun::windowSeen = false;
        LevelUpRun::windowText.clear();
        LevelUpRun::onPedestal = LevelUpRun::done = LevelUpRun::switchOn = false;
        LevelUpRun::cameraDistance = 0.0f;
        LevelUpRun::cameraLevelsInCeremony = LevelUpRun::cameraLevelsAfter = 0;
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

TEST_F(HeadlessLevelUpRun, TheRunnerTakesAnUpgradeThroughTheCeremonyAndTheSaveKeepsIt) {
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 600; ++i) {
        DemoRecord r = {};
        r.angle1 = static_cast<std::uint32_t>(TowardPlusZ);
        r.strength1 = 1.0f;
        records.push_back(r);
    }
    records.resize(records.size() + 1200);
    WriteDemo(records);
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    const auto to = dir.path() / "resource" / "gd_PC";
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0003_zon") + suffix;
        std::filesystem::copy_file(from / name, to / name);
    }
    std::filesystem::create_directories(to / "ADX");
    std::filesystem::copy_file(from / "ADX" / LevelUpJingle, to / "ADX" / LevelUpJingle);
    for (const char* folder : {"Message", "MessageK"}) {
        std::filesystem::create_directories(to / folder);
        for (const char* name : {"mhsyse.prs", "mhsysj.prs", "mh0003e.prs"})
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
        2500, [] { TextLanguage = 1; }));  // the sample's stage texts are the English ones
    EXPECT_TRUE(samplestage::ZoneObjects::started) << "the stage placed its zone objects";
    EXPECT_TRUE(LevelUpRun::switchOn) << "the picture block pressed the switch";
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
