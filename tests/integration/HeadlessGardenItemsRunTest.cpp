// The garden's deliveries and toys in the running game: stage 90 with the
// sample garden file, from the lobby into the neutral garden with three
// creatures and a drive item brought from the stages and, in the saved garden,
// a stocked market and a fruit, a seed, a hat and an egg bought (eight eggs
// already in the garden). The player walks
// about while the things land one every 17 frames in front of it; the egg's
// icon stays. A pet's touch switches the television on, and the ball kicked
// into the pond floats.
#include "src/Lumo/GardenItem.h"
#include "src/Lumo/Lumo.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessgardenitems {
namespace {

class HeadlessGardenItems : public odytest::GardenRun {
protected:
    void SetUp() override {
        GardenRun::SetUp();
        FrameSaveClock();
    }
    // The picture of the next frame, as RGBA rows.
    std::vector<unsigned char> Shot(const char* name, int* w, int* h) {
        const std::string path = HeadlessGame::Shot(tree_->root(), name);
        int n = 0;
        stbi_uc* pixels = stbi_load(path.c_str(), w, h, &n, 4);
        std::vector<unsigned char> out;
        if (pixels) out.assign(pixels, pixels + (*w) * (*h) * 4);
        stbi_image_free(pixels);
        return out;
    }
    std::unique_ptr<odytest::GameTree> tree_ =
        std::make_unique<odytest::GameTree>(std::initializer_list<const char*>{"TAVIK2B__ALF", "TAVIK2B__ALF_MARKET"});
    odytest::ScopedCwd cwd_{tree_->root()};
};

int Count(int category) { return ALW_Counts[category]; }

TEST_F(HeadlessGardenItems, DeliveriesLandBeforeThePlayerAndTheToysPlay) {
    // The garden whose market is stocked and whose four purchases wait.
    std::filesystem::rename(tree_->saveFolder() / "TAVIK2B__ALF_MARKET", tree_->saveFolder() / "TAVIK2B__ALF");
    HeadlessControls controls;
    controls.stage = 90;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && GardenCurrentArea == AreaLobby; }, 900));

    // Three creatures and a drive item brought back, four items bought; the
    // neutral garden owns its television and ball.
    ExtraRecord* brought = ExtraRecordOfPlayer(0);
    brought->count = 0;
    for (int kind : {2, 5, 22, 11}) brought->entries[10 + brought->count++] = {kind, 30};
    ASSERT_EQ(AL_PurchaseQueue.count, 4) << "the saved purchases";
    EXPECT_EQ(AL_PurchaseQueue.entries[3].kind, ItemKindEgg);
    ASSERT_EQ(AL_MarketStock.count, 5) << "the saved stock";
    EXPECT_EQ(AL_MarketStock.restockTime, 20000u);
    std::uint8_t* block = AL_SaveGetActive();
    GardenPut32(block + GardenOff::EventBits, GardenGet32(block + GardenOff::EventBits) | 0x01u | 0x08u);
    ModuleHookTable[8](AreaNeut);
    ASSERT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaNeut; }, 900));
    const int eggs = Count(ALW_Egg);
    for (int i = eggs; i < 8; ++i) AL_CreateEgg(nullptr, nullptr, 0, nullptr, 0);
    ASSERT_GE(Count(ALW_Egg), 8);
    // From here every frame: what has landed, and where the player stands.
    const int minimals = Count(ALW_Minimal), fruits = Count(ALW_Fruit), seeds = Count(ALW_Seed),
              hats = Count(ALW_Hat);
    const auto things = [] { return Count(ALW_Minimal) + Count(ALW_Fruit) + Count(ALW_Seed) + Count(ALW_Hat); };
    int frames = 0, last = things();
    std::vector<int> landed;
    watch_ = [&] {
        if (++frames == 150) Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
        const int now = things();
        if (now > last) landed.push_back(frames);
        last = now;
    };
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay; }, 900));
    ASSERT_NE(AL_CurrentTV, nullptr);
    ASSERT_NE(AL_CurrentBall, nullptr);

    // The player walks a little while the things come.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -0.4f);
    FramesUntil([&] { return landed.size() >= 7 || frames >= 40 * 60; }, 40 * 60);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    watch_ = nullptr;
    ASSERT_EQ(landed.size(), 7u) << "four creatures, then the hat, the seed and the fruit";
    // One every 17 frames; the waiting egg's turn passes between the creatures and the hat.
    for (std::size_t i = 1; i < landed.size(); ++i) EXPECT_EQ(landed[i] - landed[i - 1], i == 4 ? 34 : 17);
    EXPECT_EQ(Count(ALW_Minimal) - minimals, 4);
    EXPECT_EQ(Count(ALW_Fruit) - fruits, 1);
    EXPECT_EQ(Count(ALW_Seed) - seeds, 1);
    EXPECT_EQ(Count(ALW_Hat) - hats, 1);
    ASSERT_EQ(AL_PurchaseQueue.count, 1) << "the egg waits";
    EXPECT_EQ(AL_PurchaseQueue.entries[0].kind, ItemKindEgg);

    // The waiting egg's icon at the bottom left (its centre at 64, 56 of 640 x 480).
    Frames(120);
    int w = 0, h = 0;
    const auto strip = Shot("garden-purchase-icon.png", &w, &h);
    ASSERT_FALSE(strip.empty());
    int light = 0;
    for (int y = h * 44 / 480; y < h * 68 / 480; ++y)
        for (int x = w * 52 / 640; x < w * 76 / 640; ++x) {
            const unsigned char* p = &strip[(y * w + x) * 4];
            light += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(light, (w * 24 / 640) * (h * 24 / 480) / 2) << "the egg's icon";

    // A pet's touch switches the television on.
    Task* tv = AL_CurrentTV;
    Task* pet = ALW_GetTask(ALW_Pet, 0);
    ASSERT_NE(pet, nullptr);
    const float at[3] = {tv->work->position.x, tv->work->position.y, tv->work->position.z};
    AL_FieldCreateChild(pet, 175, 3.5f, at, 10);
    ASSERT_TRUE(FramesUntil([&] { return tv->work->mode != 0; }, 30)) << "switched on";
    ASSERT_TRUE(FramesUntil([&] { return tv->work->mode >= 5; }, 60)) << "a programme";
    // The drama's pictures, seen from in front of the set: its screen looks
    // along +z, where its viewers stand, and the garden's camera stays on the
    // -z side of the player here, so the set is turned to the camera.
    tv->work->mode = 11;
    tv->work->rotation[1] = 0;
    PlayerSetPosition(0, at[0] - 8.0f, 0.5f, at[2] - 16.0f);
    PlayerTaskWorks[0]->rotation[1] = 0;
    Frames(90);
    const auto screen = Shot("garden-television.png", &w, &h);
    ASSERT_FALSE(screen.empty());
    int purple = 0;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = &screen[i * 4];
        purple += p[0] > p[1] + 40 && p[2] > p[1] + 60;
    }
    EXPECT_GT(purple, 200) << "the television's picture";

    // The ball kicked into the pond floats there.
    Task* ball = AL_CurrentBall;
    ball->work->position = {-35.0f, 3.0f, -100.0f};
    if (MoveWork* move = MoveWorkOf(ball)) move->velocity = {0.0f, 0.2f, -0.6f};
    ball->work->mode = 1;
    bool floated = false;
    float lowest = 100.0f;
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        floated |= AL_BallInWater != 0;
        if (floated) lowest = std::min(lowest, ball->work->position.y);
    }
    EXPECT_TRUE(floated);
    EXPECT_GT(lowest, -5.0f) << "it stays up";
}

} // namespace
} // namespace headlessgardenitems
