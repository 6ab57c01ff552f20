// Pets and the garden's objects in the running game: stage 90 with the sample
// garden file and a minute in the neutral garden. The hungry pet fetches a
// fruit and eats it, swims in the pond, takes a drive item the player holds
// out to it and absorbs it; two small animals wander, and the one dropped into the pond swims back
// to land. A pet raised to carry seeds, that has won the shovel and the
// watering can, takes the seed player 1 brings it, plants it in an empty spot
// and waters it; a bored pet goes to the television, switches it on and
// watches it from before its screen; in the dark garden one listens to the
// radio, in the hero garden one rides the rocking horse; one calls the neutral
// garden's box open and is startled by its pop-up; one shows the act it
// learnt; a pet that absorbed kind 16 puts on the hat it is given.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/PetBody.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <algorithm>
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
    // Into the neutral garden from the lobby; its first pet with every need
    // and mood at rest.
    void IntoTheGarden(Task** pet, std::uint32_t toys = 0) {
        HeadlessControls controls;
        controls.stage = 90;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        SaveSlotSelected = 0;
        ASSERT_TRUE(InArea(AreaLobby));
        // The garden owns its television and ball.
        if (toys) {
            std::uint8_t* block = AL_SaveGetActive();
            GardenPut32(block + GardenOff::EventBits, GardenGet32(block + GardenOff::EventBits) | toys);
        }
        ModuleHookTable[8](AreaNeut);
        ASSERT_TRUE(InArea(AreaNeut));
        *pet = ALW_GetTask(ALW_Pet, 0);
        ASSERT_NE(*pet, nullptr);
        std::uint8_t* record = AL_PetRecordOf(*pet);
        for (int word = 0; word < 11; ++word)
            if (word != EmoNourish && word != EmoCondition) PetPut16(record, PetOff::Emotions + 2 * word, 0);
        std::memset(record + PetOff::Emotions - 8, 0, 8);
    }
    // A picture of the next frame, kept when asked.
    std::string Picture(const char* name, Task* pet) {
        const std::string shot = (tree_->root() / name).string();
        ScreenshotRequestPath = shot;
        Frames(1, pet);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(shot, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return shot;
    }
    static int Count(const std::string& shot, bool (*match)(const stbi_uc*)) {
        int w = 0, h = 0, n = 0, count = 0;
        stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
        if (!pixels) return -1;
        for (int i = 0; i < w * h; ++i) count += match(pixels + i * 4);
        stbi_image_free(pixels);
        return count;
    }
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

TEST_F(HeadlessGardenObjects, ThePetPlantsTheSeedThePlayerBringsAndWatersIt) {
    Task* pet = nullptr;
    ASSERT_NO_FATAL_FAILURE(IntoTheGarden(&pet));
    std::uint8_t* record = AL_PetRecordOf(pet);
    // A pet raised to 100 RUN points (300 in the garden) that has won the
    // shovel (toy 10) and the watering can (toy 11) in the races.
    PetPut16(record, PetOff::SkillPoints + 2 * 2, 100);
    PetPut16(record, 0x164, static_cast<std::uint16_t>(PetGet16(record, 0x164) | 0x0C00u));
    // An empty spot of the garden, the pet beside it.
    Task* spot = nullptr;
    for (int n = 0; ALW_GetEntry(ALW_Tree, n) && !spot; ++n)
        if (GrowTreeWork* t = ALO_GrowTreeWorkOf(ALW_GetTask(ALW_Tree, n)); t && t->kind == 0 && t->head.mode == 0)
            spot = ALW_GetTask(ALW_Tree, n);
    ASSERT_NE(spot, nullptr) << "an empty spot in the neutral garden";
    const TaskVector at = spot->work->position;
    pet->work->position = {at.x + 8.0f, at.y + 1.0f, at.z};
    AL_SetBehavior(pet, AL_BehaviorIdle, -1);
    Frames(30, pet);

    // Player 1 brings a seed and holds it out right in front of the pet.
    const float h = pet->work->rotation[1] * 6.2831853f / 65536.0f;
    const TaskVector p = pet->work->position;
    const float before[3] = {p.x + std::sin(h) * 2.0f, p.y + 0.5f, p.z + std::cos(h) * 2.0f};
    Task* seed = ALO_SeedCreate(2, before, nullptr, nullptr);
    ASSERT_NE(seed, nullptr);
    PlayerSetPosition(0, p.x + std::sin(h) * 4.0f, p.y, p.z + std::cos(h) * 4.0f);
    PlayerTaskWorks[0]->rotation[1] = static_cast<std::int32_t>(pet->work->rotation[1] + 0x8000) & 0xFFFF;
    PlayerTaskWorks[0]->flags |= PlayerStatusHolding;
    PlayerCharacterWorks[0]->heldObject = seed;
    seed->work->flags |= 0x8000u;
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return AL_CurrentBehavior(pet) == AL_BehaviorPlantSeed && AL_PetWorkOf(pet)->mind.step == 2;
    }, 2400)) << "it takes the seed, carries it to the spot and digs: went " << Seen(AL_BehaviorGoToSeed) << ", held "
              << Seen(AL_BehaviorHoldSeed) << ", carried " << Seen(AL_BehaviorCarrySeed) << ", planting "
              << Seen(AL_BehaviorPlantSeed) << "; the seed at " << seed->work->position.x - pet->work->position.x << ", "
              << seed->work->position.z - pet->work->position.z << " from the pet, the spot at "
              << at.x - pet->work->position.x << ", " << at.z - pet->work->position.z;
    KwObject* shovel = DataDllLookupBasicObject("object_al_tool_shovel");
    ASSERT_NE(shovel, nullptr) << "the shovel in the sample library";
    Frames(2, pet);
    PetWork* w = AL_PetWorkOf(pet);
    ASSERT_NE(w->shape.nodes[11], nullptr);
    EXPECT_EQ(w->shape.nodes[11]->attached, shovel) << "the shovel in its hand";
    // Player 1 back from the digging pet and to its side, looking past it.
    const TaskVector digging = pet->work->position;
    PlayerSetPosition(0, digging.x - 6.0f, digging.y + 1.0f, digging.z - 14.0f);
    PlayerTaskWorks[0]->rotation[1] = 0;
    Frames(40, pet);
    Picture("garden-pet-planting.png", pet);
    // The seed goes into the ground: the spot turns into a planted seed of its kind.
    ASSERT_TRUE(FramesUntil([&] { return spot->work->mode != 0; }, 900)) << "planted";
    EXPECT_EQ(ALO_GrowTreeWorkOf(spot)->kind, 3) << "the seed's kind";
    EXPECT_EQ(ALO_GrowTreeWorkOf(spot)->stage, 1);
    // Then it waters the new plant with the can.
    KwObject* can = DataDllLookupBasicObject("object_al_tool_can");
    ASSERT_NE(can, nullptr) << "the watering can in the sample library";
    bool watering = false;
    const int thirsty = PetGet16(record, PetOff::Emotions + 2 * EmoThirsty);
    ASSERT_TRUE(FramesUntil([&] {
        watering = watering || (AL_CurrentBehavior(pet) == AL_BehaviorWaterPlant && w->shape.nodes[11]->attached == can);
        return AL_CurrentBehavior(pet) == AL_BehaviorWaterDone;
    }, 1500)) << "it waters the plant";
    EXPECT_TRUE(watering) << "the can in its hand";
    EXPECT_GE(PetGet16(record, PetOff::Emotions + 2 * EmoThirsty), thirsty + 1000) << "watering makes it thirsty";
}

// A pet turned to look at a point (the pets see only what lies ahead).
void FaceTowards(Task* pet, const TaskVector& at) {
    const float a = std::atan2(at.x - pet->work->position.x, at.z - pet->work->position.z);
    pet->work->rotation[1] = static_cast<std::int32_t>(a * 65536.0f / 6.2831853f) & 0xFFFF;
}

// A bored pet beside a garden's only toy, with nothing learnt to play, on its
// own decisions (its toy pause over).
Task* BoredBeside(Task* toy, float dx, float dz) {
    const TaskVector at = toy->work->position;
    const float place[3] = {at.x + dx, at.y + 2.0f, at.z + dz};
    Task* pet = CreateLumo(nullptr, 0, nullptr, place, 0);
    if (!pet) return nullptr;
    pet->work->position = {place[0], place[1], place[2]};
    FaceTowards(pet, at);
    return pet;
}
void Bored(Task* pet) {
    std::uint8_t* record = AL_PetRecordOf(pet);
    for (int word = 0; word < 11; ++word)
        if (word != EmoNourish && word != EmoCondition) PetPut16(record, PetOff::Emotions + 2 * word, 0);
    std::memset(record + PetOff::Emotions - 8, 0, 8);
    std::memset(record + 0x160, 0, 6);
    GardenPut32(record + PetOff::Experience, 0);
    AL_SetEmotionValue(pet, 8 + EmoTedious, 10000);
    AL_PetWorkOf(pet)->mind.timers[8] = 0;
    AL_SetBehavior(pet, AL_BehaviorIdle, -1);
}

TEST_F(HeadlessGardenObjects, ABoredPetSwitchesTheTelevisionOnAndWatchesItFromBeforeTheScreen) {
    Task* pet = nullptr;
    ASSERT_NO_FATAL_FAILURE(IntoTheGarden(&pet, 0x01u));
    Frames(2, pet);
    Task* tv = AL_CurrentTV;
    ASSERT_NE(tv, nullptr);
    ASSERT_EQ(tv->work->mode, 0) << "off";
    // The set's heading points out of its back: its screen faces the other way.
    const float h = static_cast<float>(tv->work->rotation[1] & 0xFFFF) * (6.2831853f / 65536.0f);
    const float screen[2] = {-std::sin(h), -std::cos(h)};
    // The pet behind the set, with nothing learnt to play: it has to walk round.
    std::uint8_t* record = AL_PetRecordOf(pet);
    std::memset(record + 0x160, 0, 6);
    GardenPut32(record + PetOff::Experience, 0);
    const TaskVector set = tv->work->position;
    pet->work->position = {set.x - screen[0] * 20.0f, set.y + 1.0f, set.z - screen[1] * 20.0f};
    FaceTowards(pet, set);
    PlayerSetPosition(0, 150.0f, 0.0f, -150.0f);
    AL_SetEmotionValue(pet, 8 + EmoTedious, 10000);
    AL_PetWorkOf(pet)->mind.timers[8] = 0;
    AL_SetBehavior(pet, AL_BehaviorIdle, -1);
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return tv->work->mode != 0;
    }, 4000)) << "the pet's call switches it on: went " << Seen(AL_BehaviorGoWatchTv) << ", walked "
              << Seen(AL_BehaviorWalkToPartner) << ", called " << Seen(AL_BehaviorCall) << ", at "
              << pet->work->position.x - set.x << ", " << pet->work->position.z - set.z << " from the set";
    EXPECT_TRUE(Seen(AL_BehaviorWalkToPartner) && Seen(AL_BehaviorCall)) << "it walked to the set and called";
    ASSERT_TRUE(FramesUntil([&] { return tv->work->mode >= 5; }, 120)) << "a programme";
    // It goes round to a viewing point before the screen, turns to the set and watches.
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return AL_CurrentBehavior(pet) == AL_BehaviorWatchTv && AL_PetWorkOf(pet)->mind.step == 1;
    }, 3000)) << "it watches: walked to the point " << Seen(AL_BehaviorWalkToTarget) << ", faced the set "
              << Seen(AL_BehaviorFacePartner) << "; at " << pet->work->position.x - set.x << ", "
              << pet->work->position.z - set.z << " from the set, its screen towards " << screen[0] << ", " << screen[1];
    const TaskVector seat = pet->work->position;
    const float dx = seat.x - set.x, dz = seat.z - set.z, distance = std::hypot(dx, dz);
    EXPECT_GT(distance, 5.0f);
    EXPECT_LT(distance, 16.0f) << "near the set";
    EXPECT_GT((dx * screen[0] + dz * screen[1]) / distance, 0.7f) << "before its screen";
    const float facing = static_cast<float>(pet->work->rotation[1] & 0xFFFF) * (6.2831853f / 65536.0f);
    EXPECT_LT((std::sin(facing) * dx + std::cos(facing) * dz) / distance, -0.7f) << "facing the set";
    Frames(300, pet);
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorWatchTv) << "it goes on watching while the set's field reaches it";
    // Player 1 behind the watching pet and to its side, looking past it at the screen.
    // (The camera trails the player from where it came: first farther out.)
    PlayerSetPosition(0, seat.x + dx / distance * 40.0f, seat.y + 1.0f, seat.z + dz / distance * 40.0f);
    Frames(60, pet);
    {
        const float px = seat.x + dx / distance * 12.0f - dz / distance * 5.0f,
                    pz = seat.z + dz / distance * 12.0f + dx / distance * 5.0f;
        PlayerSetPosition(0, px, seat.y + 1.0f, pz);
        ASSERT_NO_FATAL_FAILURE(Face(px, pz, set.x, set.z));
    }
    Frames(40, pet);
    Picture("garden-pet-television.png", pet);
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorWatchTv);

    // The drama's music streams from the garden's files: the set switched back
    // to the end of its switching on draws programmes until the drama comes.
    const auto music = [](const char* name) {
        return MusicWork && MusicWork->interruptName && std::strcmp(MusicWork->interruptName, name) == 0 &&
               BgmStatus() == 3;
    };
    bool drama = false;
    for (int tries = 0; tries < 60 && !drama; ++tries) {
        tv->work->mode = 2;
        tv->work->rotation[0] = 3;
        tv->work->id = 5;
        Frames(1, pet);
        drama = tv->work->mode == 11 || tv->work->mode == 12;
    }
    ASSERT_TRUE(drama) << "the drama drawn";
    EXPECT_TRUE(FramesUntil([&] { return music("lumo_g_tv_drama.adx"); }, 60)) << "the drama's music plays";

    // Carried away from the set, it stops watching at once and ends a little later.
    PetMindBlock* mind = &AL_PetWorkOf(pet)->mind;
    pet->work->position = {seat.x + dx / distance * 30.0f, seat.y + 1.0f, seat.z + dz / distance * 30.0f};
    Frames(2, pet);
    EXPECT_EQ(mind->step, 2) << "no longer watching";
    ASSERT_TRUE(FramesUntil([&] { return AL_CurrentBehavior(pet) != AL_BehaviorWatchTv; }, 212));
    EXPECT_GE(mind->timers[8], 1700u) << "toys paused";
}

// The dark garden's radio: a bored pet goes to it, switches it on with its
// call, takes a place near it and listens to the track it plays; carried
// away, it stops listening.
TEST_F(HeadlessGardenObjects, ABoredPetSwitchesTheRadioOnAndListens) {
    HeadlessControls controls;
    controls.stage = 90;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(InArea(AreaLobby));
    std::uint8_t* block = AL_SaveGetActive();
    GardenPut32(block + GardenOff::EventBits, GardenGet32(block + GardenOff::EventBits) | 0x02u);
    ModuleHookTable[8](AreaDark);
    ASSERT_TRUE(InArea(AreaDark));
    Task* radio = AL_CurrentRadio;
    ASSERT_NE(radio, nullptr) << "the dark garden's radio";
    PlayerSetPosition(0, radio->work->position.x + 60.0f, radio->work->position.y, radio->work->position.z + 60.0f);
    Task* pet = BoredBeside(radio, 18.0f, 6.0f);
    ASSERT_NE(pet, nullptr);
    Frames(2, pet);
    Bored(pet);
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return AL_CurrentBehavior(pet) == AL_BehaviorListenRadio && AL_PetWorkOf(pet)->mind.step == 1;
    }, 4000)) << "it listens: went " << Seen(AL_BehaviorGoListenRadio) << ", walked " << Seen(AL_BehaviorWalkToPartner)
              << ", called " << Seen(AL_BehaviorCall) << ", radio mode " << static_cast<int>(radio->work->mode);
    EXPECT_TRUE(Seen(AL_BehaviorGoListenRadio) || Seen(AL_BehaviorWalkToTarget)) << "it went to the radio";
    const int track = radio->work->mode;
    ASSERT_GE(track, 3) << "a track plays";
    ASSERT_LE(track, 6);
    char name[32];
    std::snprintf(name, sizeof name, "lumo_g_radicase%d.adx", track - 2);
    EXPECT_TRUE(FramesUntil([&] {
        return MusicWork && MusicWork->interruptName && std::strcmp(MusicWork->interruptName, name) == 0 &&
               BgmStatus() == 3;
    }, 60)) << name << " plays";
    const TaskVector seat = pet->work->position;
    const float distance = std::hypot(seat.x - radio->work->position.x, seat.z - radio->work->position.z);
    EXPECT_LT(distance, 16.0f) << "near the radio";
    Frames(300, pet);
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorListenRadio) << "it goes on listening";
    const TaskVector at = radio->work->position;
    {
        const float px = seat.x + (seat.x - at.x) / distance * 12.0f, pz = seat.z + (seat.z - at.z) / distance * 12.0f;
        PlayerSetPosition(0, px, seat.y + 1.0f, pz);
        ASSERT_NO_FATAL_FAILURE(Face(px, pz, at.x, at.z));
    }
    Frames(40, pet);
    Picture("garden-pet-radio.png", pet);
    pet->work->position = {at.x + (seat.x - at.x) / distance * 45.0f, seat.y + 1.0f,
                           at.z + (seat.z - at.z) / distance * 45.0f};
    Frames(2, pet);
    EXPECT_EQ(AL_PetWorkOf(pet)->mind.step, 2) << "carried away, it stops listening";
}

// The hero garden's rocking horse: a bored pet walks to it, jumps on, rides it
// rocking for half a minute, jumps off and leaves toys alone for a while.
TEST_F(HeadlessGardenObjects, ABoredPetRidesTheRockingHorse) {
    HeadlessControls controls;
    controls.stage = 90;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(InArea(AreaLobby));
    std::uint8_t* block = AL_SaveGetActive();
    GardenPut32(block + GardenOff::EventBits, GardenGet32(block + GardenOff::EventBits) | 0x40u);
    ModuleHookTable[8](AreaHero);
    ASSERT_TRUE(InArea(AreaHero));
    Task* horse = nullptr;
    for (int n = 0; n < ALW_Counts[ALW_Toy] && !horse; ++n)
        if (ALW_Entry* e = ALW_GetEntry(ALW_Toy, n); e && e->kind == 7) horse = e->task;
    ASSERT_NE(horse, nullptr) << "the hero garden's rocking horse";
    PlayerSetPosition(0, horse->work->position.x + 60.0f, horse->work->position.y, horse->work->position.z + 60.0f);
    Task* pet = BoredBeside(horse, 14.0f, 8.0f);
    ASSERT_NE(pet, nullptr);
    Frames(2, pet);
    Bored(pet);
    PetMindBlock* mind = &AL_PetWorkOf(pet)->mind;
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return AL_CurrentBehavior(pet) == AL_BehaviorRideToy && mind->step == 3;
    }, 4000)) << "it rides: went " << Seen(AL_BehaviorGoRideToy) << ", walked " << Seen(AL_BehaviorWalkToTarget)
              << ", faced " << Seen(AL_BehaviorFaceTarget) << ", riding " << Seen(AL_BehaviorRideToy) << " at step "
              << mind->step;
    EXPECT_TRUE(Seen(AL_BehaviorGoRideToy) && Seen(AL_BehaviorWalkToTarget)) << "it went to the horse";
    Frames(60, pet);
    const TaskVector on = pet->work->position, at = horse->work->position;
    EXPECT_LT(std::hypot(on.x - at.x, on.z - at.z), 1.0f) << "on the horse";
    EXPECT_EQ(pet->work->rotation[1], horse->work->rotation[1]) << "facing its way";
    EXPECT_EQ(horse->work->mode, 1) << "the horse rocks";
    PlayerSetPosition(0, at.x - 10.0f, at.y + 1.0f, at.z - 12.0f);
    ASSERT_NO_FATAL_FAILURE(Face(at.x - 10.0f, at.z - 12.0f, at.x, at.z));
    Frames(40, pet);
    Picture("garden-pet-riding.png", pet);
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return AL_CurrentBehavior(pet) != AL_BehaviorRideToy;
    }, 1900)) << "the ride ends";
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorToyJumpOff) << "it jumps off";
    EXPECT_GE(mind->timers[8], 1700u) << "toys paused";
    EXPECT_TRUE(FramesUntil([&] { return AL_CurrentBehavior(pet) != AL_BehaviorToyJumpOff; }, 300)) << "and lands";
}

// The neutral garden's surprise box: a bored pet walks up to it and calls; the
// call opens the lid, the pop-up springs out and the pet beside it is startled.
TEST_F(HeadlessGardenObjects, ABoredPetCallsTheBoxOpenAndItsPopUpStartlesIt) {
    Task* pet = nullptr;
    ASSERT_NO_FATAL_FAILURE(IntoTheGarden(&pet, 0x04u));
    Frames(2, pet);
    Task* box = ALO_BoxTask;
    ASSERT_NE(box, nullptr) << "the neutral garden's box";
    ASSERT_NE(ALW_EntryOf(box), nullptr);
    EXPECT_EQ(ALW_EntryOf(box)->kind, 8);
    const TaskVector at = box->work->position;
    PlayerSetPosition(0, at.x + 60.0f, at.y, at.z + 60.0f);
    pet->work->position = {at.x - 14.0f, at.y + 2.0f, at.z + 8.0f};
    FaceTowards(pet, at);
    Bored(pet);
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return box->work->mode != 0;
    }, 4000)) << "the pet's call opens it: went " << Seen(AL_BehaviorGoToToy) << ", walked "
              << Seen(AL_BehaviorWalkToPartner) << ", called " << Seen(AL_BehaviorCall) << ", at "
              << pet->work->position.x - at.x << ", " << pet->work->position.z - at.z << " from the box";
    EXPECT_TRUE(Seen(AL_BehaviorGoToToy) && Seen(AL_BehaviorWalkToPartner) && Seen(AL_BehaviorCall))
        << "it went to the box and called";
    EXPECT_FALSE(Seen(AL_BehaviorGoRideToy) || Seen(AL_BehaviorRideToy)) << "a box is not ridden";
    EXPECT_LT(std::hypot(pet->work->position.x - at.x, pet->work->position.z - at.z), 5.0f) << "beside the box";
    // Half the calls arm the pop-up; this one is made to.
    if (!(box->work->subMode & 1)) {
        box->work->subMode = 1;
        box->work->scale = {0.0f, 0.01f, 0.0f};
    }
    ASSERT_TRUE(FramesUntil([&] { return AL_CurrentBehavior(pet) == AL_BehaviorObjectHit; }, 200))
        << "startled by the pop-up: box mode " << static_cast<int>(box->work->mode) << ", lid "
        << box->work->scale.x << ", pet at " << pet->work->position.x - at.x << ", "
        << pet->work->position.z - at.z;
    EXPECT_GE(box->work->mode, 2) << "the lid opens";
    Frames(20, pet);
    EXPECT_GT(box->work->scale.y, 3.0f) << "the pop-up is out";
    // Player 1 comes up from the far side of the box's front, the camera
    // trailing it, and stands off its shoulder, looking past the box.
    for (const float far : {60.0f, 30.0f}) {
        PlayerSetPosition(0, at.x, at.y + 1.0f, at.z + far);
        ASSERT_NO_FATAL_FAILURE(Face(at.x, at.z + far, at.x, at.z));
        Frames(far > 40.0f ? 10 : 20, pet);
    }
    const float px = at.x + 14.0f, pz = at.z + 4.0f;
    PlayerSetPosition(0, px, at.y + 1.0f, pz);
    ASSERT_NO_FATAL_FAILURE(Face(px, pz, at.x, at.z));
    Frames(20, pet);
    const std::string shot = Picture("garden-pet-box.png", pet);
    // The pop-up stands out of the box: the yellow above the orange body and
    // over its columns (looked for within two box widths of it, away from the
    // yellow flowers further off).
    struct Patch {
        int count = 0, left = 1 << 20, right = -1, top = 1 << 20;
        double x = 0.0;
    };
    Patch popup, body;
    {
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
        ASSERT_NE(pixels, nullptr);
        const auto scan = [&](Patch* into, auto match, int from, int to) {
            for (int y = 0; y < h; ++y)
                for (int x = std::max(from, 0); x < std::min(to, w); ++x) {
                    const stbi_uc* p = pixels + (y * w + x) * 4;
                    if (!match(p)) continue;
                    ++into->count;
                    into->x += x;
                    into->left = std::min(into->left, x);
                    into->right = std::max(into->right, x);
                    into->top = std::min(into->top, y);
                }
        };
        scan(&body, [](const stbi_uc* p) { return p[0] > 180 && p[1] > 60 && p[1] < 130 && p[2] < 90; }, 0, w);
        const int across = body.right - body.left;
        scan(&popup, [](const stbi_uc* p) { return p[0] > 220 && p[1] > 210 && p[2] < 100; }, body.left - 2 * across,
             body.right + 2 * across);
        stbi_image_free(pixels);
    }
    ASSERT_GT(body.count, 150) << "the orange box drawn";
    ASSERT_GT(popup.count, 150) << "the yellow pop-up drawn";
    popup.x /= popup.count;
    const double width = body.right - body.left;
    EXPECT_LT(std::abs(popup.x - (body.left + body.right) * 0.5), width / 4) << "over the middle of the box";
    EXPECT_GT(body.top - popup.top, width / 2) << "springing high above it";
    // The box closes again by itself; the startled pet goes back to its own decisions.
    EXPECT_TRUE(FramesUntil([&] { return box->work->mode == 0; }, 600)) << "closed again";
    EXPECT_TRUE(FramesUntil([&] { return AL_CurrentBehavior(pet) != AL_BehaviorObjectHit; }, 520));
}

// A bored pet that has learnt act 12 shows it on its own decision: it stands
// a while, then stamps, and a puff of dust rises behind it with a field there
// for the others to feel.
TEST_F(HeadlessGardenObjects, ABoredPetShowsTheActItLearntWithItsDustPuff) {
    Task* pet = nullptr;
    ASSERT_NO_FATAL_FAILURE(IntoTheGarden(&pet));
    Frames(2, pet);
    PlayerSetPosition(0, pet->work->position.x + 60.0f, pet->work->position.y, pet->work->position.z + 60.0f);
    Bored(pet);
    GardenPut32(AL_PetRecordOf(pet) + PetOff::Experience, 1u << 12);
    PetMindBlock* mind = &AL_PetWorkOf(pet)->mind;
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return AL_CurrentBehavior(pet) == AL_BehaviorAct12 && mind->step == 1;
    }, 6000)) << "the act shown";
    const int particles = ParticleLiveCount();
    ASSERT_TRUE(FramesUntil([&] { return AL_CurrentBehavior(pet) != AL_BehaviorAct12 || mind->step == 2; }, 250));
    ASSERT_EQ(AL_CurrentBehavior(pet), AL_BehaviorAct12);
    EXPECT_GT(ParticleLiveCount(), particles) << "the dust puff";
    const Task* field = reinterpret_cast<Task*>(AL_PetWorkOf(pet)->scratch[3]);
    ASSERT_TRUE(field && field->work && field->work->collision);
    EXPECT_EQ(field->work->collision->shapes[0].code, 0x97);
    const Angle h = pet->work->rotation[1];
    EXPECT_NEAR(field->work->position.x, pet->work->position.x - kwGetSine(h) * 3.0f, 0.5f) << "behind the pet";
    EXPECT_NEAR(field->work->position.z, pet->work->position.z - kwGetCosine(h) * 3.0f, 0.5f);
}

TEST_F(HeadlessGardenObjects, APetThatAbsorbedKindSixteenPutsOnTheHatItIsGiven) {
    Task* pet = nullptr;
    ASSERT_NO_FATAL_FAILURE(IntoTheGarden(&pet));
    std::uint8_t* record = AL_PetRecordOf(pet);
    record[PetOff::Hat] = 0;
    GardenPut32(record + PetOff::Experience, GardenGet32(record + PetOff::Experience) & ~(1u << 16));
    pet->work->position = {40.0f, 2.0f, 20.0f};
    AL_SetBehavior(pet, AL_BehaviorIdle, -1);
    Frames(30, pet);
    // Player 1 holds an object out right in front of the pet (it takes it) and lets go.
    const auto holdOut = [&](Task* object) {
        const float h = pet->work->rotation[1] * 6.2831853f / 65536.0f;
        PlayerSetPosition(0, pet->work->position.x + std::sin(h) * 4.0f, pet->work->position.y,
                          pet->work->position.z + std::cos(h) * 4.0f);
        PlayerTaskWorks[0]->rotation[1] = static_cast<std::int32_t>(pet->work->rotation[1] + 0x8000) & 0xFFFF;
        PlayerTaskWorks[0]->flags |= PlayerStatusHolding;
        PlayerCharacterWorks[0]->heldObject = object;
        object->work->flags |= 0x8000u;
    };
    const auto ahead = [&](float up, float out[3]) {
        const float h = pet->work->rotation[1] * 6.2831853f / 65536.0f;
        out[0] = pet->work->position.x + std::sin(h) * 2.0f;
        out[1] = pet->work->position.y + up;
        out[2] = pet->work->position.z + std::cos(h) * 2.0f;
    };

    // A hat before it has absorbed kind 16: looked at and thrown away.
    float at[3];
    ahead(0.5f, at);
    Task* first = ALO_ObakeHeadCreate(1, at, 0, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    holdOut(first);
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return Seen(AL_BehaviorDropHat);
    }, 1200)) << "it refuses the hat";
    EXPECT_FALSE(Seen(AL_BehaviorWearHat));
    EXPECT_EQ(record[PetOff::Hat], 0);
    FramesUntil([&] { return AL_CurrentBehavior(pet) != AL_BehaviorDropHat; }, 600);
    PlayerReleaseHeldObject(0, PlayerTaskWorks[0]);
    Frames(240, pet);

    // An animal of kind 16 held out: it goes to it and absorbs it.
    ahead(0.5f, at);
    Task* animal = AL_MinimalCreate(16, at, 0, nullptr, nullptr);
    ASSERT_NE(animal, nullptr);
    holdOut(animal);
    ASSERT_TRUE(FramesUntil([&] { return (GardenGet32(record + PetOff::Experience) & (1u << 16)) != 0; }, 2400))
        << "it absorbs the animal";
    PlayerReleaseHeldObject(0, PlayerTaskWorks[0]);
    FramesUntil([&] { return AL_CurrentBehavior(pet) != AL_BehaviorAbsorb; }, 1200);
    Frames(60, pet);

    // Now the hat goes on its head.
    seen_.clear();
    ahead(0.5f, at);
    Task* hat = ALO_ObakeHeadCreate(3, at, 0, nullptr, nullptr);
    ASSERT_NE(hat, nullptr);
    holdOut(hat);
    ASSERT_TRUE(FramesUntil([&] {
        seen_.insert(reinterpret_cast<void*>(AL_CurrentBehavior(pet)));
        return record[PetOff::Hat] != 0;
    }, 1800)) << "it puts the hat on: went " << Seen(AL_BehaviorGoToHat) << ", looked " << Seen(AL_BehaviorLookAtHat)
              << ", dropped " << Seen(AL_BehaviorDropHat) << ", wearing " << Seen(AL_BehaviorWearHat) << ", absorbing "
              << Seen(AL_BehaviorAbsorb) << "; hats in the garden " << ALW_Counts[ALW_Hat] << ", record hat "
              << static_cast<int>(record[PetOff::Hat]) << ", flag 16 "
              << ((GardenGet32(record + PetOff::Experience) >> 16) & 1u);
    EXPECT_EQ(record[PetOff::Hat], 3) << "the hat's kind";
    EXPECT_TRUE(Seen(AL_BehaviorGoToHat) || Seen(AL_BehaviorLookAtHat));
    PlayerReleaseHeldObject(0, PlayerTaskWorks[0]);
    // Player 1 back from the pet and to its side, looking past it.
    const TaskVector wearing = pet->work->position;
    PlayerSetPosition(0, wearing.x - 6.0f, wearing.y + 1.0f, wearing.z - 14.0f);
    PlayerTaskWorks[0]->rotation[1] = 0;
    Frames(90, pet);
    Picture("garden-pet-hat.png", pet);
}

} // namespace
} // namespace headlessgardenobjects
