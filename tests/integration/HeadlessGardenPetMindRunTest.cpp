// The pet's mind in the running game: stage 90 with the sample garden file,
// the lobby's neutral gate request and thirty seconds in the neutral garden.
// The sample's child pet idles and roams by its own decisions, answers player
// 1's whistle (the switch button brings it up, the action button blows it; a
// like of the character above 50) and comes over, gets drowsy and falls
// asleep once its SLEEPY is raised, and sleeps with its head ball in the
// picture; player 1 then leaves through the garden's lobby exit.
#include "src/Camera/Camera.h"
#include "src/Lumo/Lumo.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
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
#include <set>
#include <string>

namespace headlessgardenmind {
namespace {

using odytest::FindTask;

class HeadlessPetMind : public odytest::GardenRun {
protected:
    void SetUp() override {
        GardenRun::SetUp();
        FrameSaveClock();
    }
    // Frames while noting every behaviour the pet runs.
    void Frames(int n, Task* pet = nullptr) {
        for (int i = 0; i < n; ++i) {
            FramesUntil([] { return false; }, 1);
            if (pet && AL_PetWorkOf(pet)) seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        }
    }
    bool Seen(PetBehavior b) const { return seen_.count(reinterpret_cast<void*>(b)) != 0; }
    std::set<void*> seen_;
    std::unique_ptr<odytest::GameTree> tree_ =
        std::make_unique<odytest::GameTree>(std::initializer_list<const char*>{"TAVIK2B__ALF"});
    odytest::ScopedCwd cwd_{tree_->root()};
};

TEST_F(HeadlessPetMind, ThePetRoamsAnswersTheWhistleSleepsAndPlayerOneLeaves) {
    HeadlessControls controls;
    controls.stage = 90;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && GardenCurrentArea == AreaLobby; }, 900));
    ASSERT_NE(ModuleHookTable[8], nullptr);
    ModuleHookTable[8](AreaNeut);
    ASSERT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaNeut && GameState == StatePlay; }, 900));
    Task* pet = ALW_GetTask(ALW_Pet, 0);
    ASSERT_NE(pet, nullptr);
    PetWork* work = AL_PetWorkOf(pet);
    ASSERT_NE(work, nullptr);
    std::uint8_t* record = work->record;
    // Fed, rested and content (the sample's needs are random): what it does next
    // is its own choice of roaming. Player 1 well away, so the pet is left to itself.
    for (int word = 0; word < 11; ++word)
        if (word != EmoNourish && word != EmoCondition) PetPut16(record, PetOff::Emotions + 2 * word, 0);
    std::memset(record + PetOff::Emotions - 8, 0, 8);
    PlayerSetPosition(0, 150.0f, 0.0f, -150.0f);

    // Ten seconds of its own: it idles, decides and roams.
    const TaskVector start = pet->work->position;
    float farthest = 0.0f;
    for (int i = 0; i < 600; ++i) {
        Frames(1, pet);
        farthest = std::fmax(farthest, std::hypot(pet->work->position.x - start.x, pet->work->position.z - start.z));
    }
    EXPECT_TRUE(Seen(AL_BehaviorIdle));
    EXPECT_TRUE(Seen(AL_BehaviorRoam) || Seen(AL_BehaviorCrawl) || Seen(AL_BehaviorWalk)) << "it decided to roam";
    EXPECT_GT(farthest, 3.0f) << "and walked";
    EXPECT_GT(work->mind.motion.currentRow, -1);

    // Player 1 whistles nearby: a pet that likes the character answers and comes.
    AL_CharacterMemory(record, AL_CurrentCharacter())[0] = 80;
    const TaskVector at = pet->work->position;
    PlayerSetPosition(0, at.x + 30.0f, at.y + 2.0f, at.z);
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode == 0; }, 60)) << "standing";
    // Standing, the action window holds the whistle behind its first icon: the
    // switch button brings it up and the action button whistles.
    watch_ = [this, pet] {
        if (AL_PetWorkOf(pet)) seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
    };
    Tap(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(PlayerCharacterWorks[0]->actionIcon, 42) << "the whistle offered";
    Button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode == 42; }, 3)) << "player 1 whistles";
    Button(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_TRUE(FramesUntil([this] { return Seen(AL_BehaviorAnswerWhistle); }, 3));
    watch_ = nullptr;
    EXPECT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 42; }, 300)) << "the whistle ends";
    ASSERT_TRUE(FramesUntil([&] { return AL_CurrentBehavior(pet) == AL_BehaviorComeToPlayer; }, 400));
    const float before = std::hypot(PlayerTaskWorks[0]->position.x - pet->work->position.x,
                                    PlayerTaskWorks[0]->position.z - pet->work->position.z);
    Frames(240, pet);
    const float after = std::hypot(PlayerTaskWorks[0]->position.x - pet->work->position.x,
                                   PlayerTaskWorks[0]->position.z - pet->work->position.z);
    EXPECT_LT(after, before) << "it came to the player";

    // Raised SLEEPY: drowsy first (at 8000), then asleep (above 8000 past the drowsy band).
    PetPut16(record, PetOff::Emotions, 8000);
    work->mind.timers[15] = 0;
    work->mind.timers[14] = 5000;
    AL_SetBehavior(pet, AL_BehaviorIdle, -1);
    ASSERT_TRUE(FramesUntil([&] { return AL_CurrentBehavior(pet) == AL_BehaviorDrowsy; }, 400)) << "drowsy";
    PetPut16(record, PetOff::Emotions, 10000);
    ASSERT_TRUE(FramesUntil([&] { return AL_CurrentBehavior(pet) == AL_BehaviorSleep; }, 2000)) << "asleep";
    // Falling asleep deepens the sleep once a parameter update has passed.
    EXPECT_TRUE(FramesUntil([&] { return PetGet16(record, PetOff::SleepDepth) > 0; }, 1500));
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorSleep);
    EXPECT_EQ(work->face.eye, 7) << "sleeping eyes";

    // The sleeping pet in front of the camera, its head ball above it, out in
    // the open where no garden tree stands between.
    PlayerSetPosition(0, 20.0f, 0.0f, 60.0f);
    Frames(30);
    const CameraView* view = CameraViews[0];
    ASSERT_NE(view, nullptr);
    const float dx = view->dir.x, dz = view->dir.z, length = std::hypot(dx, dz);
    ASSERT_GT(length, 0.0f);
    pet->work->position.x = view->pos.x + dx / length * 14.0f;
    pet->work->position.z = view->pos.z + dz / length * 14.0f;
    pet->work->rotation[1] = static_cast<std::int32_t>(std::atan2(-dx, -dz) * 65536.0 / 6.283185307179586);
    Frames(30);
    const std::string shot = (tree_->root() / "garden-pet-asleep.png").string();
    ScreenshotRequestPath = shot;
    Frames(1);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "garden-pet-asleep.png",
                                   std::filesystem::copy_options::overwrite_existing);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    int body = 0, ball = 0;
    for (int y = h / 4; y < h; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            const stbi_uc* p = pixels + (y * w + x) * 4;
            body += p[2] > p[0] + 40 && p[1] > p[0] + 20 && p[2] < 2 * p[1];
            ball += p[0] > 230 && p[1] > 200 && p[2] < 100;
        }
    stbi_image_free(pixels);
    EXPECT_GT(body, 150) << "the sleeping pet";
    EXPECT_GT(ball, 5) << "its head mark";
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorSleep) << "still asleep";

    // Player 1 leaves through the garden's lobby exit.
    PlayerSetPosition(0, -130.0f, 0.0f, 40.0f);
    Frames(10);
    Task* exit = FindTask("LOBBY");
    ASSERT_NE(exit, nullptr);
    const TaskVector e = exit->work->position;
    PlayerSetPosition(0, e.x, e.y, e.z);
    EXPECT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaLobby && GameState == StatePlay; }, 900))
        << "to the lobby";
}

} // namespace
} // namespace headlessgardenmind
