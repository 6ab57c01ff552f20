// Pets among pets in the running game: stage 90 with the sample garden file
// and the neutral garden, where the sample's pet and a second one are grown
// adults. The first, its urge to breed full, calls for a mate; the second,
// its urge past half, answers the call, courts it and an egg is laid. Bored
// pets back from the kindergarten with a skill or a song learnt play and sing
// on their own decisions.
#include "src/Lumo/Kinder.h"
#include "src/Lumo/Lumo.h"
#include "src/Lumo/PetBody.h"
#include "src/Lumo/PetMind.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace headlessgardensocial {
namespace {

class HeadlessGardenSocial : public odytest::GardenRun {
protected:
    void SetUp() override {
        GardenRun::SetUp();
        FrameSaveClock();
    }
    // A grown adult at rest: every need and mood at 0.
    static void Adult(Task* pet) {
        ASSERT_NE(AL_ShapeChangeType(pet, 5), 0);
        std::uint8_t* r = AL_PetRecordOf(pet);
        for (int word = 0; word < 11; ++word)
            if (word != EmoNourish && word != EmoCondition) PetPut16(r, PetOff::Emotions + 2 * word, 0);
        std::memset(r + PetOff::Emotions - 8, 0, 8);
    }
    std::unique_ptr<odytest::GameTree> tree_ =
        std::make_unique<odytest::GameTree>(std::initializer_list<const char*>{"TAVIK2B__ALF"});
    odytest::ScopedCwd cwd_{tree_->root()};
};

TEST_F(HeadlessGardenSocial, TwoAdultsMateAndLayAnEgg) {
    HeadlessControls controls;
    controls.stage = 90;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(InArea(AreaLobby));
    ASSERT_NE(ModuleHookTable[8], nullptr);
    ModuleHookTable[8](AreaNeut);
    ASSERT_TRUE(InArea(AreaNeut));
    PlayerSetPosition(0, 150.0f, 0.0f, -150.0f);
    Task* caller = ALW_GetTask(ALW_Pet, 0);
    ASSERT_NE(caller, nullptr);
    const TaskVector at = caller->work->position;
    const float beside[3] = {at.x + 6.0f, at.y + 0.5f, at.z};
    Task* mate = CreateLumo(nullptr, 0, nullptr, beside, 0);
    ASSERT_NE(mate, nullptr);
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(Adult(caller));
    ASSERT_NO_FATAL_FAILURE(Adult(mate));
    const int eggs = ALW_Counts[ALW_Egg];

    // The call and the courtship, each pet on its own decisions.
    AL_SetEmotionValue(caller, 8 + EmoBreed, 10000);
    AL_SetEmotionValue(mate, 8 + EmoBreed, 6000);
    AL_SetBehavior(caller, AL_BehaviorIdle, -1);
    AL_SetBehavior(mate, AL_BehaviorIdle, -1);
    std::set<PetBehavior> callerDid, mateDid;
    watch_ = [&] {
        if (AL_PetWorkOf(caller)) callerDid.insert(AL_CurrentBehavior(caller));
        if (AL_PetWorkOf(mate)) mateDid.insert(AL_CurrentBehavior(mate));
    };
    ASSERT_TRUE(Until([&] { return callerDid.count(AL_BehaviorMateCall) != 0; }, 900)) << "the mating call";
    // The other comes to rest beside the caller, where the call reaches it.
    const TaskVector calling = caller->work->position;
    mate->work->position = {calling.x + 6.0f, calling.y + 0.5f, calling.z};
    AL_SetBehavior(mate, AL_BehaviorIdle, -1);
    ASSERT_TRUE(Until([&] { return mateDid.count(AL_BehaviorCourtship) != 0; }, 600)) << "the other answers";
    EXPECT_TRUE(Until([&] { return ALW_Counts[ALW_Egg] > eggs; }, 2400))
        << "an egg laid; courting " << (AL_CurrentBehavior(mate) == AL_BehaviorCourtship) << " at step "
        << AL_PetWorkOf(mate)->mind.step << ", the caller calling " << (AL_CurrentBehavior(caller) == AL_BehaviorMateCall)
        << " at step " << AL_PetWorkOf(caller)->mind.step;

    watch_ = nullptr;
}

TEST_F(HeadlessGardenSocial, BoredPetsPlayTheSkillTheyLearntAndSingTheirSong) {
    HeadlessControls controls;
    controls.stage = 90;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(InArea(AreaLobby));
    ModuleHookTable[8](AreaNeut);
    ASSERT_TRUE(InArea(AreaNeut));
    PlayerSetPosition(0, 150.0f, 0.0f, -150.0f);
    // Six pets far apart, so none touches another's field: three back from
    // the kindergarten with the maraca play learnt (lesson 7), three with the
    // first song (lesson 20, part 0). They have learnt nothing else, are bored
    // and want for nothing else.
    std::vector<Task*> players, singers;
    const float places[6][2] = {{40, 20}, {-150, -150}, {80, -160}, {-120, 40}, {-160, -40}, {90, 80}};
    Task* first = ALW_GetTask(ALW_Pet, 0);
    ASSERT_NE(first, nullptr);
    for (int n = 0; n < 6; ++n) {
        const float at[3] = {places[n][0], 2.0f, places[n][1]};
        Task* pet = n == 0 ? first : CreateLumo(nullptr, 0, nullptr, at, 0);
        ASSERT_NE(pet, nullptr);
        pet->work->position = {at[0], at[1], at[2]};
        (n < 3 ? players : singers).push_back(pet);
    }
    Frames(2);
    for (int n = 0; n < 6; ++n) {
        Task* pet = (n < 3 ? players : singers)[static_cast<std::size_t>(n % 3)];
        std::uint8_t* r = AL_PetRecordOf(pet);
        for (int word = 0; word < 11; ++word)
            if (word != EmoNourish && word != EmoCondition) PetPut16(r, PetOff::Emotions + 2 * word, 0);
        std::memset(r + PetOff::Emotions - 8, 0, 8);
        std::memset(r + 0x160, 0, 6);
        GardenPut32(r + PetOff::Experience, 0);
        if (n < 3) AL_KinderLessonSetLearntOf(r, 7, 0);
        else AL_KinderLessonSetLearntOf(r, 20, 0);
        AL_SetEmotionValue(pet, 8 + EmoTedious, 10000);
        AL_SetBehavior(pet, AL_BehaviorIdle, -1);
    }
    ASSERT_EQ(AL_PetRecordOf(players[0])[0x163], 0x04) << "skill play 2 known";
    ASSERT_EQ(AL_SongLevel(AL_PetRecordOf(singers[0])[0x162]), 0) << "the first song known";

    Task* playing = nullptr;
    bool sang = false, propsHung = false;
    KwObject* maraca = DataDllLookupBasicObject("object_al_skill_maraca");
    ASSERT_NE(maraca, nullptr) << "the play's prop in the sample library";
    watch_ = [&] {
        for (Task* pet : players) {
            PetWork* w = AL_PetWorkOf(pet);
            if (!w || AL_CurrentBehavior(pet) != AL_SkillPlayTable[2]) continue;
            if (!playing) playing = pet;
            propsHung = propsHung || (w->shape.nodes[4] && w->shape.nodes[4]->attached == maraca &&
                                      w->shape.nodes[11] && w->shape.nodes[11]->attached == maraca);
        }
        for (Task* pet : singers)
            if (AL_PetWorkOf(pet) && AL_CurrentBehavior(pet) == AL_SongTable[0]) sang = true;
    };
    ASSERT_TRUE(Until([&] { return playing != nullptr; }, 15000)) << "a skill play";
    Frames(30);
    EXPECT_TRUE(propsHung) << "the maracas on both hands";
    // Player 1 in front of the playing pet, facing it, for the picture.
    const TaskVector at = playing->work->position;
    PlayerSetPosition(0, at.x - 3.0f, at.y + 1.0f, at.z - 9.0f);
    PlayerTaskWorks[0]->rotation[1] = 0;
    Frames(40);
    const std::string shot = (tree_->root() / "garden-pet-skill-play.png").string();
    ScreenshotRequestPath = shot;
    Frames(1);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "garden-pet-skill-play.png",
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(Until([&] { return sang; }, 15000)) << "a song";
    watch_ = nullptr;
}

// The self-play choice's starter called from the pet's own behaviour step, as
// the decision calls it.
int StartPerformanceInItsMind(Task* task) { return AL_StartPerformance(task) ? 0 : 1; }

// Five bored pets, each back from the kindergarten with one performance learnt
// (lessons 0 to 4), are started the way the self-play choice starts them: each
// gives its own performance with its own motions, for as long as the field it
// puts up in front of it lasts. A sixth, bored and knowing none, has nothing to
// perform; standing before the first performer it stops and watches.
TEST_F(HeadlessGardenSocial, PetsGiveThePerformanceTheyLearntAndOneWatches) {
    HeadlessControls controls;
    controls.stage = 90;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(InArea(AreaLobby));
    ModuleHookTable[8](AreaNeut);
    ASSERT_TRUE(InArea(AreaNeut));
    PlayerSetPosition(0, 150.0f, 0.0f, -150.0f);
    std::vector<Task*> pets;
    const float places[6][2] = {{40, 20}, {-150, -150}, {80, -160}, {-120, 40}, {-160, -40}, {90, 80}};
    for (int n = 0; n < 6; ++n) {
        const float at[3] = {places[n][0], 2.0f, places[n][1]};
        Task* pet = n == 0 ? ALW_GetTask(ALW_Pet, 0) : CreateLumo(nullptr, 0, nullptr, at, 0);
        ASSERT_NE(pet, nullptr);
        pet->work->position = {at[0], at[1], at[2]};
        pets.push_back(pet);
    }
    Task* watcher = pets[5];
    Frames(30);
    for (Task* pet : pets) {
        std::uint8_t* r = AL_PetRecordOf(pet);
        for (int word = 0; word < 11; ++word)
            if (word != EmoNourish && word != EmoCondition) PetPut16(r, PetOff::Emotions + 2 * word, 0);
        std::memset(r + PetOff::Emotions - 8, 0, 8);
        std::memset(r + 0x160, 0, 6);
        GardenPut32(r + PetOff::Experience, 0);
        AL_SetEmotionValue(pet, 8 + EmoTedious, 10000);
    }
    for (int n = 0; n < 5; ++n) {
        AL_KinderLessonSetLearntOf(AL_PetRecordOf(pets[n]), n, 0);
        ASSERT_EQ(AL_PetRecordOf(pets[n])[0x161], 1u << n) << "performance " << n << " known";
        AL_SetBehavior(pets[n], StartPerformanceInItsMind, -1);
    }
    EXPECT_EQ(AL_StartPerformance(watcher), 0) << "none learnt";
    AL_SetBehavior(watcher, AL_BehaviorIdle, -1);

    // The rows each performer plays while it performs (once the blend out of
    // what it did before is over).
    std::set<int> rows[5];
    int performed[5] = {};
    bool audience = false;
    watch_ = [&] {
        for (int n = 0; n < 5; ++n) {
            if (!AL_PetWorkOf(pets[n]) || AL_CurrentBehavior(pets[n]) != AL_PerformanceTable[n]) continue;
            if (performed[n]++ > 60) rows[n].insert(AL_MotionRow(pets[n]));
        }
        if (AL_PetWorkOf(watcher)) {
            const PetBehavior b = AL_CurrentBehavior(watcher);
            audience = audience || b == AL_BehaviorAudienceA || b == AL_BehaviorAudienceB;
        }
    };
    Frames(10);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(AL_CurrentBehavior(pets[n]), AL_PerformanceTable[n]) << "performing " << n;
    EXPECT_EQ(AL_StartPerformance(pets[0]), 0) << "not a second performance inside its own field";
    // The watcher put down in front of the first performer, inside its field.
    {
        const TaskVector at = pets[0]->work->position;
        const float a = static_cast<float>(pets[0]->work->rotation[1] & 0xFFFF) * (6.2831853f / 65536.0f);
        watcher->work->position = {at.x + std::sin(a) * 8.0f, at.y + 0.5f, at.z + std::cos(a) * 8.0f};
        AL_SetBehavior(watcher, AL_BehaviorIdle, -1);
    }
    EXPECT_TRUE(Until([&] { return audience; }, 900)) << "the other pet watches";
    Until([&] { return std::all_of(performed, performed + 5, [](int f) { return f > 1200; }); }, 1300);
    watch_ = nullptr;
    const std::set<int> allowed[5] = {
        {369, 371, 373, 375}, {377, 379, 381, 382}, {387}, {388, 389}, {312, 314, 315, 316, 317}};
    const int first[5] = {369, 377, 387, 388, 312};
    for (int n = 0; n < 5; ++n) {
        EXPECT_GT(performed[n], 1200) << "performance " << n << " lasts while its field does";
        for (int row : rows[n]) EXPECT_TRUE(allowed[n].count(row)) << "performance " << n << " plays row " << row;
        if (n >= 2) EXPECT_TRUE(rows[n].count(first[n])) << "performance " << n << " starts with " << first[n];
    }
    EXPECT_GT(rows[0].size() + rows[1].size(), 2u) << "the dances change their figure";
}

} // namespace
} // namespace headlessgardensocial
