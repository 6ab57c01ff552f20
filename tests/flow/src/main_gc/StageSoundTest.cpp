// The game's sound through the real start-up and stage flow, headless: a stage start
// installs the stage's sound banks and starts the stage music; the pause entry of a
// save message pauses and resumes it; leaving stage play frees the music task. The
// camera's views are the listeners of positioned effects, a failing stream shows the
// read-error warning, and the counters' effect and voices reach the slots and voices.
#include <gtest/gtest.h>

#include "platform/sound/StreamSoundSystem.h"
#include "src/Camera/Camera.h"
#include "src/FrontEnd.h"
#include "src/main_gc/Game.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/Sound.h"
#include "src/task/Task.h"
#include "tests/support/BarePlayer.h"
#include "tests/support/SoundTestUtil.h"
#include "tests/support/DrawRecording.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestStageRows.h"
#include "tools/mksample/SoundEncode.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stagesoundtest {

// The stage's own effects (table 5), in cue sheet 5 of the sample stage bank; the
// fourth is heard only within 600 units of a view.
const SeDescriptor StageRows[] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 0, 0, SeDescDistanceGate, 0}};
const SeTable StageTable = {4, StageRows};

struct SoundStage {
    static inline int requestAt = -1;
    static inline int frames = 0;
    static inline const char* music = "advsng_1.adx";
    // As a stage module's start does: its own bank and table, and its music's name.
    static void Start() {
        SeBankLoad("se_ac_sample.mlt", &StageTable);
        BgmSetName(music);
    }
    static void End() {}
    static std::int32_t Exec() {
        if (++frames == requestAt) StageEndRequest = EndGameOver;
        return 0;
    }
    static inline ModuleRecord record = {{'S', 'N', 'D', 'T', 'E', 'S', 'T', ' '}, 0, Start, End, Exec};
};

class StageSound : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path sample = odytest::SampleRoot() / "resource" / "gd_PC";
        const std::filesystem::path gd = dir.path() / "resource" / "gd_PC";
        std::filesystem::create_directories(gd / "MLT" / "se_ac_sample");
        std::filesystem::create_directories(gd / "ADX");
        std::filesystem::copy(sample / "MLT" / "se_ac_sample", gd / "MLT" / "se_ac_sample");
        std::filesystem::copy_file(sample / "ADX" / "advsng_1.adx", gd / "ADX" / "advsng_1.adx");
        cwd = std::make_unique<odytest::ScopedCwd>(dir.path());
        ModuleRegister(testrows::kStageRow, &SoundStage::record);
        FrontEndRegister();
        odytest::BarePlayerConnect();  // the stage's character loads make players
        SoundStage::requestAt = -1;
        SoundStage::frames = 0;
        SoundStage::music = "advsng_1.adx";
        dressdraw::DrawLogClear();
        GameMode = 0;
        GameEndLatch = 0;
        DemoMode = 0;
        NextMode = 0;
        StreamSoundSystem::GetInstance()->Init();
    }
    void TearDown() override {
        StreamSoundSystem::GetInstance()->Finish();
        ModuleUnregister(testrows::kStageRow);
        cwd.reset();
    }
    // Game frames (each with 10 ms of sound output) until `done`; false when it never came.
    static bool FramesUntil(const std::function<bool()>& done, int limit = 3000) {
        return soundtest::PumpUntil(done, [] { EXPECT_EQ(GameRunFrame(), 0); }, limit);
    }
    static bool MusicIs(const char* name) {
        return MusicWork && MusicWork->musicName && std::strcmp(MusicWork->musicName, name) == 0;
    }
    // Starts the game and plays the test stage (two players when asked) until play runs.
    static void PlayStage(bool twoPlayers = false) {
        GameStartup();
        TwoPlayerMode = twoPlayers ? 1 : 0;
        PlayerCharacter[1] = twoPlayers ? 1 : 0;
        FrontEndQueueStage(testrows::kStage, 0, false);
        ASSERT_TRUE(FramesUntil([] { return GameMode == ModeStagePlay && GameState == StatePlay; }));
    }
    // Ends the stage with a game over and shuts the game down.
    static void LeaveStage() {
        SoundStage::requestAt = SoundStage::frames + 2;
        EXPECT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd; }));
        GameShutdown();
        TwoPlayerMode = 0;
    }
    static int WarningDraws() { return static_cast<int>(dressdraw::DrawsOf("message.text.at").size()); }
    // Both voice archives (each voice language) made of these files.
    void WriteVoiceArchives(const std::vector<std::pair<std::string, std::string>>& files) {
        const std::string archive = soundenc::BuildAfs(files);
        for (const char* name : {"event_adx.afs", "event_adx_e.afs"})
            dir.write("resource/gd_PC/" + std::string(name), archive);
    }
    // A mono voice of a soft tone.
    static std::string TestVoice(std::size_t samples) {
        std::vector<std::int16_t> pcm(samples);
        for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(3000 * std::sin(0.05 * double(i)));
        return soundenc::EncodeAdx(pcm, 1, 22050);
    }

    soundtest::ManualKit kit;
    odytest::DrawRecording recording; // the read-error warning's draws
    odytest::TempDir dir;
    std::unique_ptr<odytest::ScopedCwd> cwd;
};

TEST_F(StageSound, StageStartLoadsTheBanksAndStartsTheStageMusic) {
    GameStartup();
    ASSERT_NE(SeWorkData, nullptr);
    FrontEndQueueStage(testrows::kStage, 0, false);
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeStagePlay && GameState == StateFadeIn; }));

    // The stage bank: system and common tables from the stage set-up, the stage's own
    // table and the common tables 4 and 7 from the module's bank load.
    EXPECT_EQ(SeWorkData->tables[0], &SeSystemTable0);
    EXPECT_EQ(SeWorkData->tables[1], &SeCommonTable1);
    EXPECT_EQ(SeWorkData->tables[4], &SeCommonTable4);
    EXPECT_EQ(SeWorkData->tables[5], &StageTable);
    EXPECT_EQ(SeWorkData->tables[7], &SeCommonTable7);
    ASSERT_NE(SoundCueManagerInstance, nullptr);
    EXPECT_NE(SoundCueManagerInstance->cueSheets[5].data, nullptr);
    EXPECT_GE(SeRequest(0x0001, nullptr, 0, 0), 0) << "a stage effect plays";

    // The stage start asked for the stage music: it starts after the short delay.
    ASSERT_NE(BgmTask, nullptr);
    EXPECT_TRUE(MusicIs("advsng_1.adx"));
    EXPECT_EQ(MusicWork->state, 0);
    EXPECT_GT(MusicWork->countdown, 0) << "the start waits out the delay of a music request";
    ASSERT_TRUE(FramesUntil([] { return BgmStatus() == 3; }));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay; }));

    // A save notice holds the game: the pause sound plays alone, the music pauses;
    // closing the message resumes it.
    SaveNoticeOpen();
    EXPECT_TRUE(SoundPaused);
    EXPECT_EQ(MusicWork->state, 4);
    EXPECT_GE(SeFindSlot(nullptr, 0x8002), 0);
    EXPECT_EQ(SeRequest(0x0001, nullptr, 0, 0), -1) << "only the pause sounds play while paused";
    SaveMessageClose();
    EXPECT_FALSE(SoundPaused);
    EXPECT_EQ(MusicWork->state, 1);
    EXPECT_EQ(GameState, StatePlay);

    // Game over: the teardown stops the effects and leaving stage play frees the music
    // (the front end makes its own music task when it opens).
    SoundStage::requestAt = SoundStage::frames + 5;
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeToFrontEnd; }));
    EXPECT_EQ(BgmTask, nullptr);
    EXPECT_EQ(MusicWork, nullptr);
    for (const SeSlot& slot : SeWorkData->slots) EXPECT_EQ(slot.id, -1);
    EXPECT_FALSE(SoundPaused);

    GameShutdown();
    EXPECT_EQ(SeWorkData, nullptr);
    EXPECT_EQ(VoiceLanguageLoaded, -1);
}

// Where a screen's view is and a point `ahead` units along its line of sight and
// `right` units to its right, in the ground plane.
struct ViewFrame {
    KwVector pos{}, forward{}, right{};
    void At(float ahead, float rightward, float out[3]) const {
        out[0] = pos.x + forward.x * ahead + right.x * rightward;
        out[1] = pos.y;
        out[2] = pos.z + forward.z * ahead + right.z * rightward;
    }
};
ViewFrame FrameOfView(const CameraView& view) {
    ViewFrame f;
    f.pos = view.pos;
    const float len = std::sqrt(view.dir.x * view.dir.x + view.dir.z * view.dir.z);
    f.forward = len > 0.0f ? KwVector{view.dir.x / len, 0.0f, view.dir.z / len} : KwVector{0.0f, 0.0f, 1.0f};
    f.right = {-f.forward.z, 0.0f, f.forward.x}; // forward x up
    return f;
}

TEST_F(StageSound, CameraViewsAreTheListenersOfPositionedEffects) {
    PlayStage();
    ASSERT_NE(CameraViews[0], nullptr);
    EXPECT_EQ(CameraViews[1], nullptr) << "one player, one view";
    // The stage places its camera away from the origin, looking along +x.
    CameraEasySet[0] = CameraWork{};
    CameraEasySet[0].pos = {1000.0f, 20.0f, -500.0f};
    CameraEasySet[0].target = {1300.0f, 20.0f, -500.0f};
    ASSERT_NE(CameraPushMode(0, CamEasySet), nullptr);
    ASSERT_TRUE(FramesUntil([] { return CameraViews[0]->pos.x == 1000.0f; }, 10));
    const ViewFrame view = FrameOfView(*CameraViews[0]);

    // The distance gate measures from the view: near is heard, beyond 600 is refused.
    float point[3];
    view.At(100.0f, 0.0f, point);
    EXPECT_GE(SeRequestAt(0x0003, point, nullptr, 0, 0), 0);
    view.At(700.0f, 0.0f, point);
    EXPECT_EQ(SeRequestAt(0x0003, point, nullptr, 0, 0), -1);

    // Pan follows the side of the view an effect is on.
    static const int right = 1, left = 2;
    float onRight[3], onLeft[3];
    view.At(50.0f, 300.0f, onRight);
    view.At(50.0f, -300.0f, onLeft);
    ASSERT_GE(SeLoopAt(0x0001, onRight, &right, 0), 0);
    ASSERT_GE(SeLoopAt(0x0001, onLeft, &left, 0), 0);
    SeAutoPan(&right, 0x0001);
    SeAutoPan(&left, 0x0001);

    // Doppler: an effect coming toward the view rises in pitch.
    static const int coming = 3;
    view.At(400.0f, 0.0f, point);
    ASSERT_GE(SeLoopAt(0x0001, point, &coming, 0), 0);
    for (int frame = 1; frame <= 3; ++frame) {
        FrameOfView(*CameraViews[0]).At(400.0f - 20.0f * frame, 0.0f, point);
        SeSetPosition(&coming, 0x0001, point);
        EXPECT_EQ(GameRunFrame(), 0);
    }
    const SeSlot& r = SeWorkData->slots[SeFindSlot(&right, 0x0001)];
    const SeSlot& l = SeWorkData->slots[SeFindSlot(&left, 0x0001)];
    EXPECT_GT(r.pan, 0);
    EXPECT_LT(l.pan, 0);
    EXPECT_GT(SeWorkData->slots[SeFindSlot(&coming, 0x0001)].pitch, 0);
    LeaveStage();
}

// A music file or voice that cannot be read shows the warning and gives the sound
// back; data that is simply not there stays silent without one.
TEST_F(StageSound, AFailingStreamShowsTheReadErrorWarning) {
    WriteVoiceArchives({{"v000.adx", TestVoice(2205)}, {"v001.adx", "not a stream"}});
    dir.write("resource/gd_PC/ADX/broken.adx", "not a stream either");

    struct Case {
        const char* music;
        int voice; // played once play runs; -1 none
        bool warned;
    };
    const Case cases[] = {
        {"broken.adx", -1, true},   // the music stream fails
        {"absent.adx", -1, false},  // no such music: silent
        {"advsng_1.adx", 1, true},  // a voice that fails to decode
        {"advsng_1.adx", 7, false}, // a voice the archive does not hold: silent
        {"advsng_1.adx", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.music) + " voice " + std::to_string(c.voice));
        SoundStage::music = c.music;
        dressdraw::DrawLogClear();
        const unsigned diagnostics = RuntimeDiagnosticCount();
        PlayStage();
        CardWarningByte = 5; // a card-warning kind survives the warning
        if (c.voice >= 0) {
            EXPECT_GE(VoicePlay(c.voice), 0);
        }
        FramesUntil([] { return WarningDraws() > 0; }, 200);
        EXPECT_EQ(WarningDraws() > 0, c.warned);
        EXPECT_EQ(CardWarningByte, 5);
        EXPECT_FALSE(SoundPaused);
        if (!c.warned && std::strcmp(c.music, "absent.adx") == 0) {
            EXPECT_EQ(BgmStatus(), 0) << "the missing music is not played";
            EXPECT_GT(RuntimeDiagnosticCount(), diagnostics);
        }
        if (c.warned) {
            // The sound came back: the music plays on (or is being started again),
            // the voices were stopped.
            EXPECT_EQ(MusicWork->state, 1);
            for (const VoiceChannel& v : MusicWork->voices) {
                EXPECT_NE(v.handle->GetStatus(), Runix::Sound::kAdxStatusError);
            }
        }
        CardWarningByte = 0;
        LeaveStage();
    }
}

TEST_F(StageSound, CountersPlayTheExtraLifeEffectAndTheSpecialAttackVoice) {
    // The runner's special-attack voice, in an archive of the voice numbers.
    std::vector<std::pair<std::string, std::string>> voices(1520);
    voices[1519] = {"v1519.adx", TestVoice(22050)};
    WriteVoiceArchives(voices);

    // A hundred rings give a life: the life effect takes a slot and starts.
    PlayStage();
    const std::int16_t lives = Lives[0];
    RingsAdd(0, 100);
    EXPECT_EQ(Lives[0], lives + 1);
    const int slot = SeFindSlot(nullptr, 0x1008);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(GameRunFrame(), 0);
    EXPECT_EQ(SeWorkData->slots[slot].id, 0x1008);
    EXPECT_FALSE(SeWorkData->slots[slot].flags & SeFlagStartPending);
    LeaveStage();

    // Two players: the runner reaching its first level calls its voice (the only
    // voice of the archive that plays).
    PlayStage(true);
    ASSERT_NE(PlayerTasks[0], nullptr);
    Rings[0] = 18;
    RingsAdd(0, 4);
    EXPECT_EQ(SpecialAttackLevel[0][0], 1);
    ASSERT_TRUE(FramesUntil([] {
        for (const VoiceChannel& v : MusicWork->voices)
            if (v.priority == 2 && v.lastStatus == Runix::Sound::kAdxStatusPlaying) return true;
        return false;
    }, 500));
    LeaveStage();
}

} // namespace stagesoundtest
