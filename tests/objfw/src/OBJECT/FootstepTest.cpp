// Footsteps: a planted foot sounds once it has moved more than the body
// radius since it last sounded; only the lead's and the hunter's feet count,
// each with its own uprightness, and only on the ground with the footprint bit.
#include "src/OBJECT/ObjectEffects.h"

#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/sound/Sound.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Indices into bodyPoints, which holds positions and, from PlayerBodyVectorBase on, directions.
// The first foot plays the third argument of ObjectAsiotoCreate, the second foot the fourth.
constexpr int FirstFootPoint = 3, SecondFootPoint = 2;
constexpr int FirstFootAxis = PlayerBodyVectorBase + 5, SecondFootAxis = PlayerBodyVectorBase + 4;
constexpr int BodyAxis = PlayerBodyVectorBase + 8;

class FootstepTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        SoundInit();
        // Static because the sound work keeps pointers to them after SetUp returns. All tables
        // share the same 256 empty rows, so the tests need no sound data and look only at which
        // ids take a slot.
        static const SeDescriptor rows[256] = {};
        static const SeTable table = {256, rows};
        for (const SeTable*& t : SeWorkData->tables) t = &table;
        player_ = odytest::MakePlayer(0);
        ASSERT_NE(player_, nullptr);
        cw_ = CharacterWorkOf(player_);
        // This is the distance a foot has to exceed: a move of 3 sounds, a move of exactly 2 does
        // not.
        cw_->physics.collisionRadius = 2.0f;
        cw_->powerFlags |= PlayerPowerFootprints;
        player_->work->flags |= 1;
        cw_->bodyPoints[BodyAxis] = {0, 1, 0};
        cw_->bodyPoints[FirstFootAxis] = cw_->bodyPoints[SecondFootAxis] = {0, 1, 0};
    }
    void TearDown() override {
        TaskFreeAll();
        SoundShutdown();
        MemDeferredRelease(1);
    }
    // A negative id marks a free slot. Ids come back in slot order, so a comparison also checks
    // which foot sounded first.
    static std::vector<int> Effects() {
        std::vector<int> ids;
        for (const SeSlot& slot : SeWorkData->slots)
            if (slot.id >= 0) ids.push_back(slot.id);
        return ids;
    }
    Task* player_ = nullptr;
    CharacterWork* cw_ = nullptr;
};

TEST_F(FootstepTest, APlantedFootSoundsAfterMovingMoreThanTheBodyRadius) {
    const struct {
        const char* what;
        std::uint8_t modelKind;
        // Unit vectors. The body axis is straight up, so y is the cosine of the foot's tilt: 0.9
        // is too little for the lead, while the hunter passes at 0.7 and fails at 0.6.
        KwVector footAxis;
        float moved;
        bool sounds;
    } cases[] = {
        {"lead, upright, moved 3", 0, {0, 1, 0}, 3.0f, true},
        {"lead, moved only the radius", 0, {0, 1, 0}, 2.0f, false},
        {"lead, foot tilted (0.9)", 0, {0, 0.9f, 0.43589f}, 3.0f, false},
        {"hunter, foot at 0.7", 4, {0, 0.7f, 0.71414f}, 3.0f, true},
        {"hunter, foot at 0.6", 4, {0, 0.6f, 0.8f}, 3.0f, false},
        {"another kind never", 8, {0, 1, 0}, 3.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cw_->modelKind = c.modelKind;
        cw_->bodyPoints[FirstFootPoint] = {0, 0, 0};
        cw_->bodyPoints[SecondFootPoint] = {0, 0, 0};
        // The feet are at the origin when the task is created, so the distance is measured from
        // there. Only the first foot moves afterwards; the second stays silent although it is
        // upright.
        Task* steps = ObjectAsiotoCreate(0, nullptr, 4, 3);
        ASSERT_NE(steps, nullptr);
        cw_->bodyPoints[FirstFootAxis] = c.footAxis;
        cw_->bodyPoints[FirstFootPoint] = {c.moved, 0, 0};
        SeSlotsClear();
        ObjectAsiotoExec(steps);
        const std::vector<int> expected = c.sounds ? std::vector<int>{4} : std::vector<int>{};
        EXPECT_EQ(Effects(), expected);
        if (c.sounds) {
            // Clearing the slots first shows that the second update adds nothing: the foot is now
            // 0 away from where it last sounded.
            SeSlotsClear();
            ObjectAsiotoExec(steps);
            EXPECT_TRUE(Effects().empty()) << "the foot sounded here already";
        }
        TaskFree(steps);
        // SetUp runs once for the whole test, so the upright axis is put back by hand before the
        // next case.
        cw_->bodyPoints[FirstFootAxis] = {0, 1, 0};
    }
}

TEST_F(FootstepTest, BothFeetInTurnOnTheGroundWithTheFootprintBitOnly) {
    cw_->modelKind = 0;
    Task* parent = TaskCreateWithWork(1, "BgExec", EmptyFunc, TaskWithWork);
    Task* steps = ObjectAsiotoCreate(0, parent, 9, 7);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->parent, parent) << "a child of the stage's task";
    cw_->bodyPoints[FirstFootPoint] = {5, 0, 0};
    cw_->bodyPoints[SecondFootPoint] = {0, 0, 5};
    // The silent rows must come first. Both feet are already 5 away, and a blocked update must not
    // count as a step, or the last row would find nothing left to sound. With that row first, the
    // others would be silent merely because the feet had not moved.
    for (const auto& [ground, bit, sounds] : {std::tuple{false, true, false}, std::tuple{true, false, false},
                                                 std::tuple{true, true, true}}) {
        player_->work->flags = ground ? 1 : 0;
        cw_->powerFlags = bit ? PlayerPowerFootprints : 0;
        SeSlotsClear();
        ObjectAsiotoExec(steps);
        const std::vector<int> expected = sounds ? std::vector<int>{9, 7} : std::vector<int>{};
        EXPECT_EQ(Effects(), expected) << ground << bit;
    }
    EXPECT_EQ(ObjectAsiotoCreate(3, nullptr, 1, 1), nullptr) << "no player, no footsteps";
    TaskFree(player_);
    ObjectAsiotoExec(steps);  // the player gone: idle, not ended
    // An unchanged exec shows that the update neither ended the task nor replaced its handler.
    EXPECT_EQ(steps->exec, ObjectAsiotoExec);
}

} // namespace
