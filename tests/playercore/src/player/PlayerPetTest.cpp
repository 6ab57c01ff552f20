// The pet held up in action 43: it rides the right hand, its touches count as
// its owner's, the character cheers at 30 updates by model kind, and it ends
// with the action.
#include "tests/playercore/src/player/PlayerSoundFixture.h"
#include "tests/support/PlayerSupport.h"

#include "src/c_colli/Collision.h"

namespace playertest {
namespace {

using PlayerPetTest = PlayerSoundTest;

// Finds the pet by its update function, as entering the action hands back no task, and then drives
// it by calling that function directly. The search walks a task list that may close into a ring,
// so it ends at a null link or on coming back to the head. The test steps the pet through its life
// for several model kinds, freeing both tasks each time so that the next search cannot meet an old
// pet.
Task* FindPet() {
    for (Task* t = TaskLevelHeads[2]; t;) {
        if (t->exec == LumonadeExec) return t;
        t = t->next;
        if (t == TaskLevelHeads[2]) break;
    }
    return nullptr;
}

TEST_F(PlayerPetTest, ThePetRidesTheHandCheersAtThirtyAndEndsWithTheAction) {
    struct Case {
        int modelKind, voice;
    };
    // A voice of -1 stands for silence: kind 8 must say nothing even at the thirtieth update.
    for (const Case c : {Case{0, 1517}, Case{1, 1516}, Case{3, 1726}, Case{5, 1243}, Case{8, -1}}) {
        Task* player = odytest::MakePlayer(1, 0, c.modelKind);
        ASSERT_NE(player, nullptr);
        CharacterWork* cw = CharacterWorkOf(player);
        cw->bodyPoints[0] = {1.0f, 2.0f, 3.0f};
        PlayerEnterAction43(player->work, cw);
        ASSERT_EQ(player->work->mode, 43);
        Task* pet = FindPet();
        ASSERT_NE(pet, nullptr);
        EXPECT_EQ(PlayerIndexOfTask(pet), 1);
        ASSERT_NE(pet->work->collision, nullptr);
        EXPECT_EQ(pet->work->collision->shapeCount, 6);
        // The hand moves after the pet was made, so a position copied only at creation would still
        // read 1 and 3 below.
        cw->bodyPoints[0] = {4.0f, 5.0f, 6.0f};
        for (int i = 0; i < 29; ++i) pet->exec(pet);
        EXPECT_FLOAT_EQ(pet->work->position.x, 4.0f);
        EXPECT_FLOAT_EQ(pet->work->position.z, 6.0f);
        EXPECT_TRUE(Voices().empty()) << c.modelKind;
        pet->exec(pet);
        EXPECT_EQ(Voices(), c.voice < 0 ? std::vector<int>{} : std::vector<int>{c.voice}) << c.modelKind;
        player->work->mode = 0;
        // Ending takes two steps: this update only swaps the pet's function for TaskFree, and the
        // task still exists until it is freed below.
        pet->exec(pet);
        EXPECT_EQ(pet->exec, TaskFree) << "the pet goes down with the action";
        TaskFree(pet);
        TaskFree(player);
        // Clears the recorded voices, otherwise the next kind's silence check over its first 29
        // updates would see this one.
        Quiet();
    }
}

} // namespace
} // namespace playertest
