// Pets and the garden's objects in the running game: stage 90 with the sample
// garden file and a minute in the neutral garden. The hungry pet fetches a
// fruit and eats it, swims in the pond, takes a drive item the player holds
// out to it and absorbs it; two small animals wander, and the one dropped into the pond swims back
// to land.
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

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace headlessgardenobjects {
namespace {

class HeadlessGardenObjects : public odytest::GardenRun {
protected:
    void SetUp() override {
        GardenRun::SetUp();
        FrameSaveClock();
    }
    void Frames(int n, Task* pet) {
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

TEST_F(HeadlessGardenObjects, ThePetEatsSwimsAndAbsorbsAndTheAnimalsWander) {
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
    for (int word = 0; word < 11; ++word)
        if (word != EmoNourish && word != EmoCondition) PetPut16(record, PetOff::Emotions + 2 * word, 0);
    std::memset(record + PetOff::Emotions - 8, 0, 8);
    PlayerSetPosition(0, 150.0f, 0.0f, -150.0f);
    Frames(30, pet);

    // Hungry, with a fruit in sight: it walks over, picks it up and eats.
    const TaskVector at = pet->work->position;
    const float ahead[3] = {at.x + std::sin(pet->work->rotation[1] * 6.2831853f / 65536.0f) * 12.0f, at.y + 1.0f,
                            at.z + std::cos(pet->work->rotation[1] * 6.2831853f / 65536.0f) * 12.0f};
    Task* fruit = ALO_FruitCreate(1, ahead, 0, nullptr, nullptr);
    ASSERT_NE(fruit, nullptr);
    PetPut16(record, PetOff::Emotions + 2 * EmoHunger, 9000);
    work->mind.timers[14] = 5000; // no complaining first
    AL_SetBehavior(pet, AL_BehaviorIdle, -1);
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return AL_CurrentBehavior(pet) == AL_BehaviorEatFruit;
    }, 1800)) << "it fetched the fruit";
    EXPECT_TRUE(Seen(AL_ChainFetchFruit) || Seen(AL_BehaviorPostureA) || Seen(AL_BehaviorWalkToPartner));
    // A bite counts once an emotion period has passed: wait for the biting
    // step, then for the period (the needs' counter back at 0).
    ASSERT_TRUE(FramesUntil([&] { return work->mind.step == 6; }, 1800)) << "it bites";
    PetPut16(record, 298, 0);
    const int hungry = PetGet16(record, PetOff::Emotions + 2 * EmoHunger);
    Frames(1, pet);
    EXPECT_EQ(PetGet16(record, PetOff::Emotions + 2 * EmoHunger), hungry - 2400) << "a bite";
    EXPECT_NE(ALW_GetPartner(pet), nullptr) << "the fruit in its hand";
    // Player 1 a little away, facing the eating pet, so the camera behind it sees the pet.
    const TaskVector eating = pet->work->position;
    PlayerSetPosition(0, eating.x, eating.y + 1.0f, eating.z - 12.0f);
    PlayerTaskWorks[0]->rotation[1] = 0;
    Frames(60, pet);
    const std::string shot = (tree_->root() / "garden-pet-eating.png").string();
    ScreenshotRequestPath = shot;
    Frames(1, pet);
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorEatFruit) << "still eating";
    int pw = 0, ph = 0, pn = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &pw, &ph, &pn, 4);
    ASSERT_NE(pixels, nullptr);
    int body = 0;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const stbi_uc* p = pixels + (y * pw + x) * 4;
            body += p[2] > p[0] + 40 && p[1] > p[0] + 20 && p[2] < 2 * p[1];
        }
    stbi_image_free(pixels);
    EXPECT_GT(body, 150) << "the eating pet in the picture";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "garden-pet-eating.png",
                                   std::filesystem::copy_options::overwrite_existing);

    // It eats the fruit to the end: four bites give the whole of kind 1's
    // ability column, and the fruit leaves the garden.
    const auto column = [&] { return record[PetOff::SkillProgress + 4] + 100 * record[PetOff::SkillLevel + 4]; };
    const int fed = column();
    const auto inGarden = [](Task* t) {
        for (int n = 0; ALW_GetEntry(ALW_Fruit, n); ++n)
            if (ALW_GetEntry(ALW_Fruit, n)->task == t) return true;
        return false;
    };
    ASSERT_TRUE(FramesUntil([&] { return !inGarden(fruit); }, 1200)) << "the fruit is eaten";
    EXPECT_EQ(column() - fed, 99) << "the four bites' abilities";

    // A fruit thrown down rolls and comes to rest on the ground.
    const TaskVector by = PlayerTaskWorks[0]->position;
    const float drop[3] = {by.x + 6.0f, by.y + 4.0f, by.z + 6.0f};
    const float toss[3] = {0.3f, 0.2f, 0.1f};
    const float seedAt[3] = {drop[0] - 4.0f, drop[1], drop[2]};
    const float hatAt[3] = {drop[0] + 4.0f, drop[1], drop[2] - 2.0f};
    Task* rolling = ALO_FruitCreate(4, drop, 0, toss, nullptr);
    Task* seed = ALO_SeedCreate(2, seedAt, toss, nullptr);
    Task* hat = ALO_ObakeHeadCreate(1, hatAt, 0, toss, nullptr);
    ASSERT_TRUE(rolling && seed && hat);
    bool moved = false;
    ASSERT_TRUE(FramesUntil([&] {
        moved |= rolling->work->mode == 2;
        return rolling->work->mode == 1 && seed->work->mode == 1 && hat->work->mode == 1;
    }, 900)) << "fruit, seed and hat come to rest";
    EXPECT_TRUE(moved);
    EXPECT_GT(std::hypot(rolling->work->position.x - drop[0], rolling->work->position.z - drop[2]), 1.0f) << "it rolled";
    const std::string lying = (tree_->root() / "garden-fruit-lying.png").string();
    const TaskVector rest = rolling->work->position;
    PlayerSetPosition(0, rest.x - 7.0f, rest.y + 1.0f, rest.z - 18.0f);
    PlayerTaskWorks[0]->rotation[1] = 0;
    Frames(30, pet);
    ScreenshotRequestPath = lying;
    Frames(1, pet);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(lying, std::filesystem::path(keep) / "garden-fruit-lying.png",
                                   std::filesystem::copy_options::overwrite_existing);

    // In the pond: it swims.
    AL_SetBehavior(pet, AL_BehaviorIdle, -1);
    pet->work->position = {-70.0f, -6.0f, -100.0f};
    Frames(5, pet);
    EXPECT_EQ(work->mind.reactionFlags & 0x5, 0x5) << "in deep water";
    const TaskVector inWater = pet->work->position;
    Frames(300, pet);
    EXPECT_TRUE(Seen(AL_BehaviorSwimPoor) || Seen(AL_BehaviorSwimNormal) || Seen(AL_BehaviorSwimFast) ||
                Seen(AL_BehaviorSwimThird) || Seen(AL_BehaviorSwimRest));
    EXPECT_GT(std::hypot(pet->work->position.x - inWater.x, pet->work->position.z - inWater.z), 0.5f)
        << "it swam";

    // Back on land beside a drive item: it goes to it and absorbs it.
    pet->work->position = {40.0f, 2.0f, 20.0f};
    AL_SetBehavior(pet, AL_BehaviorIdle, -1);
    Frames(30, pet);
    // Player 1 holds it out right in front of the pet, which takes it.
    const float h = pet->work->rotation[1] * 6.2831853f / 65536.0f;
    const float item[3] = {pet->work->position.x + std::sin(h) * 2.0f, pet->work->position.y + 0.5f,
                           pet->work->position.z + std::cos(h) * 2.0f};
    Task* drive = ALO_VorraDriveCreate(0, item, nullptr, nullptr);
    ASSERT_NE(drive, nullptr);
    PlayerSetPosition(0, pet->work->position.x + std::sin(h) * 4.0f, pet->work->position.y,
                      pet->work->position.z + std::cos(h) * 4.0f);
    PlayerTaskWorks[0]->rotation[1] = static_cast<std::int32_t>(pet->work->rotation[1] + 0x8000) & 0xFFFF;
    PlayerTaskWorks[0]->flags |= PlayerStatusHolding;
    PlayerCharacterWorks[0]->heldObject = drive;
    drive->work->flags |= 0x8000u;
    const float walk[3] = {20.0f, 2.0f, 40.0f};
    const float pond[3] = {-60.0f, -6.0f, -95.0f};
    Task* walker = AL_MinimalCreate(2, walk, 0, nullptr, nullptr);
    Task* swimmer = AL_MinimalCreate(9, pond, 0, nullptr, nullptr);
    ASSERT_TRUE(walker && swimmer);
    bool swam = false;
    float walked = 0.0f;
    for (int i = 0; i < 1200; ++i) {
        Frames(1, pet);
        if (MinimalAnimalWork* a = AL_MinimalWorkOf(swimmer)) swam |= a->state == 5;
        if (MinimalAnimalWork* a = AL_MinimalWorkOf(walker))
            walked = std::fmax(walked, std::hypot(a->head.position.x - walk[0], a->head.position.z - walk[2]));
    }
    EXPECT_TRUE(Seen(AL_BehaviorGoToAnimal) || Seen(AL_BehaviorAbsorb)) << "it went for the drive item";
    EXPECT_TRUE(Seen(AL_BehaviorAbsorb)) << "and absorbed it";
    EXPECT_TRUE(swam) << "the animal in the pond swims";
    EXPECT_GT(walked, 1.0f) << "the other wanders";
}

} // namespace
} // namespace headlessgardenobjects
