// Pets among pets in the running game: stage 90 with the sample garden file
// and the neutral garden, where the sample's pet and a second one are grown
// adults. The first, its urge to breed full, calls for a mate; the second,
// its urge past half, answers the call, courts it and an egg is laid.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/PetBody.h"
#include "src/Lumo/PetMind.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <cstring>
#include <memory>
#include <set>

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

} // namespace
} // namespace headlessgardensocial
