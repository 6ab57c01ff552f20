// The garden's places played headless the way the game enters them: stage 90 at
// the lobby with a kept garden that opens every gate. Player 1 is the scripted
// player for about 40 seconds: through the neutral gate to the neutral garden
// (its scenery placed, the camera trailing and turning), back through its
// "LOBBY" link, to the exit (asked, answered no, control back), again through
// the gate and through the garden's "ENTRANCE" link to the stadium, whose back
// item leads to the neutral garden. A picture shows the exit's question with
// the yes/no box.
#include "src/Camera/Camera.h"
#include "src/Lumo/Lumo.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace headlessgardenplaces {
namespace {

using odytest::FindTask;

class HeadlessGardenPlaces : public odytest::GardenRun {
protected:
    void Frames(int n) {
        FramesUntil([] { return false; }, n);
        played_ += n;
    }
    bool Until(const std::function<bool()>& done, int limit) {
        int n = 0;
        const bool ok = FramesUntil([&] { return ++n, done(); }, limit);
        played_ += n;
        return ok;
    }
    // Player 1 put at a shape's place (of the gate's passage, a link's sphere).
    void StepInto(Task* task, int shape) {
        KwVector at{};
        ColliShapeWorldPos(task->work, shape, &at);
        PlayerSetPosition(0, at.x, task->work->position.y, at.z);
    }
    void EnterTheLobby(bool nullDevice) {
        ASSERT_NO_FATAL_FAILURE(StartTheGarden(tree_, "TAVIK2B__ALF_GATES", nullDevice));
        ASSERT_TRUE(InArea(AreaLobby));
    }
    // The exit asks once player 1 has left it and stepped into its centre again.
    void AskAtTheExit() {
        Task* exit = FindTask("ALO_LobbyExitExecutor");
        ASSERT_NE(exit, nullptr);
        PlayerSetPosition(0, 0.0f, 0.0f, 40.0f);
        ASSERT_TRUE(Until([exit] { return !(exit->work->flags & LobbyExitAskedFlag); }, 60)) << "stepped away";
        PlayerSetPosition(0, 0.0f, 3.5f, 0.0f);
        ASSERT_TRUE(Until([] { return YesNoBoxes[0].active != 0; }, 600)) << "asked, then the yes/no box";
        EXPECT_EQ(GameInputActive, 0);
        EXPECT_EQ(YesNoBoxes[0].cursor, 0) << "the box starts on yes";
    }
    void AnswerNo() {
        Task* exit = FindTask("ALO_LobbyExitExecutor");
        Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        EXPECT_EQ(YesNoBoxes[0].cursor, 1);
        Tap(SDL_CONTROLLER_BUTTON_A);
        played_ += 6;
        ASSERT_TRUE(Until([exit] { return exit->work->mode == 1; }, 30));
        EXPECT_EQ(GameInputActive, 1) << "control given back";
        EXPECT_EQ(AL_MsgWarnSlots[0].open, 0);
        EXPECT_EQ(GardenCurrentArea, AreaLobby);
        Frames(30);
        EXPECT_EQ(YesNoBoxes[0].active, 0) << "not asked again while still standing there";
    }
    odytest::GameTree tree_{{"TAVIK2B__ALF_GATES"}};
    odytest::ScopedCwd cwd_{tree_.root()};
    int played_ = 0;
};

TEST_F(HeadlessGardenPlaces, GatesExitGardenLinksAndTheStadium) {
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(true));
    EXPECT_EQ(AL_LobbyVariant(), 4) << "every gate open";
    for (const char* gate : {"ALO_LobbyGateNeutExecutor", "ALO_LobbyGateHeroExecutor", "ALO_LobbyGateDarkExecutor",
                             "ALO_LobbyGateKinderExecutor", "ALO_LobbyExitExecutor"})
        EXPECT_NE(FindTask(gate), nullptr) << gate;
    ASSERT_NE(AL_NormalCameraTask, nullptr);
    EXPECT_NE(FExecTask, nullptr) << "the lobby's menu task";
    Frames(60);

    // The neutral gate: player 1 walks into its passage.
    Task* gate = FindTask("ALO_LobbyGateNeutExecutor");
    ASSERT_NE(gate, nullptr);
    StepInto(gate, 0);
    ASSERT_TRUE(InArea(AreaNeut));
    EXPECT_EQ(GardenPreviousArea, AreaLobby);
    for (const char* scenery : {"PLANT A", "PLANT B", "PLANT C00"}) EXPECT_NE(FindTask(scenery), nullptr) << scenery;

    // Ten seconds of walking: the camera trails 25 units behind, then turns.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    Frames(600);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    Frames(120);
    NormalCameraWork* camera = AL_NormalCameraWorkOf(AL_NormalCameraTask);
    ASSERT_NE(camera, nullptr);
    const TaskVector p = PlayerTaskWorks[0]->position;
    const auto heading = [camera, &p] {
        return std::atan2(camera->head.position.x - p.x, camera->head.position.z - p.z);
    };
    EXPECT_NEAR(std::hypot(camera->head.position.x - p.x, camera->head.position.z - p.z), 25.0f, 2.0f);
    const float before = heading();
    // The second stick pushed sideways holds the shoulder button.
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, -1.0f);
    Frames(32);
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
    Frames(60);
    float turned = std::fabs(heading() - before);
    if (turned > 3.14159f) turned = 6.28318f - turned;
    EXPECT_GT(turned, 0.5f) << "the shoulder button turned the camera";

    // "LOBBY" back; the exit asks and a no gives control back.
    // Near the link (placed objects stand only near the player), then into it.
    PlayerSetPosition(0, -130.0f, 0.0f, 40.0f);
    Frames(10);
    Task* lobby = FindTask("LOBBY");
    ASSERT_NE(lobby, nullptr);
    StepInto(lobby, 0);
    ASSERT_TRUE(InArea(AreaLobby));
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(AskAtTheExit());
    ASSERT_NO_FATAL_FAILURE(AnswerNo());

    // Through the gate again, then the garden's "ENTRANCE" to the stadium.
    StepInto(FindTask("ALO_LobbyGateNeutExecutor"), 0);
    ASSERT_TRUE(InArea(AreaNeut));
    Frames(30);
    PlayerSetPosition(0, 80.0f, 0.0f, 60.0f);
    Frames(10);
    Task* entrance = FindTask("ENTRANCE");
    ASSERT_NE(entrance, nullptr);
    StepInto(entrance, 0);
    ASSERT_TRUE(InArea(AreaStadium));
    ASSERT_NE(CaveMenuWorkPtr, nullptr);
    EXPECT_NE(FindTask("CaveKibbitoExec"), nullptr);
    Frames(60);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(CaveMenuWorkPtr->cursor, 2) << "down on the back item keeps it";
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(InArea(AreaNeut)) << "the back item";
    EXPECT_EQ(GardenPreviousArea, AreaStadium);
    EXPECT_EQ(CaveMenuWorkPtr, nullptr);
    if (played_ < 2400) Frames(2400 - played_);
    EXPECT_EQ(GameState, StatePlay);
}

TEST_F(HeadlessGardenPlaces, TheExitsQuestionAndTheYesNoBox) {
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(false));
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(AskAtTheExit());
    Frames(20);
    const std::string shot = (tree_.root() / "lobby_exit.png").string();
    ScreenshotRequestPath = shot;
    Frames(1);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    const auto at640 = [&](float x, float y) {
        return pixels + (static_cast<int>(y * h / 480.0f) * w + static_cast<int>(x * w / 640.0f)) * 4;
    };
    // The box at (120, 240), 120 wide: its light rim, the yellow yes row, the blue no row.
    const stbi_uc* rim = at640(123.0f, 300.0f);
    EXPECT_GT(rim[0], 180);
    EXPECT_GT(rim[2], 200);
    const stbi_uc* yes = at640(135.0f, 258.0f);
    EXPECT_GT(yes[0], 200);
    EXPECT_GT(yes[1], 150);
    EXPECT_LT(yes[2], 120) << int(yes[0]) << "," << int(yes[1]) << "," << int(yes[2]);
    const stbi_uc* no = at640(135.0f, 306.0f);
    EXPECT_LT(no[0], 100);
    EXPECT_GT(no[2], 90) << int(no[0]) << "," << int(no[1]) << "," << int(no[2]);
    // The question's panel above it with white text.
    int white = 0;
    for (float y = 136.0f; y < 170.0f; y += 1.0f)
        for (float x = 136.0f; x < 500.0f; x += 1.0f) {
            const stbi_uc* p = at640(x, y);
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(white, 60) << "the question";
    stbi_image_free(pixels);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "lobby_exit.png",
                                   std::filesystem::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(AnswerNo());

    // Asked again after stepping away: a yes leaves the garden.
    ASSERT_NO_FATAL_FAILURE(AskAtTheExit());
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([] { return GardenNextArea == AreaNone && GardenPreviousArea == AreaLobby; }, 30));
    EXPECT_TRUE(Until([] { return GameMode != ModeStagePlay; }, 60000)) << "the garden left";
}

} // namespace
} // namespace headlessgardenplaces
