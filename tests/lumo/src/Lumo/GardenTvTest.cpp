// The television's programmes and switching off, the radio's tracks, and the
// ball's wear under a pet's teeth.
#include "src/Lumo/GardenItem.h"
#include "src/Lumo/Lumo.h"
#include "src/c_colli/Collision.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

namespace lumotest {
namespace tv {

constexpr float Here[3] = {0.0f, 0.0f, 0.0f};

// Fixture for the television, the radio and the ball. No collision pass runs: Frame writes the
// touch into the toy's own collision record and then calls its exec, so a test decides for each
// frame which shape code the toy meets.
class Toys : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        GardenCurrentArea = GardenNextArea = AreaNeut;
        toucher_ = Thing();
        shape_ = {0xB1, ColliFormSphere, 0, 0, 0, {0, 0, 0}, 1, 0, 0, 0, 0, 0, 0};
        ColliInit(toucher_, &shape_, 1, 0);
    }
    // One frame of the toy, touched by a shape of this code (0: untouched).
    void Frame(Task* toy, int code = 0) {
        // A touch is one hit entry naming toucher_, followed by an entry of -1 that ends the list.
        // An untouched frame puts that end mark first, so a touch does not carry over into the
        // next frame.
        CollisionRecord* rec = toy->work->collision;
        if (code) {
            // The code is changed both in the fixture's shape and in the one reached through the
            // task's collision record, so the toy meets the new code whichever of the two is read.
            shape_.code = static_cast<std::uint8_t>(code);
            toucher_->work->collision->shapes[0].code = static_cast<std::uint8_t>(code);
            rec->flags |= ColliRecTouched;
            rec->hits[0] = {0, 0, 0, toucher_};
            rec->hits[1] = {-1, -1, 0, nullptr};
        } else {
            rec->hits[0] = {-1, -1, 0, nullptr};
        }
        toy->exec(toy);
    }
    Task* toucher_ = nullptr;
    CollisionShape shape_{};
};

TEST_F(Toys, TheTelevisionChangesChannelInItsOrder) {
    struct Case {
        int running, next;
    };
    // A touch with code 0xB1 moves a running programme to the start of the next one: 6 and 8 both
    // lead to 9, 10 to 11, and 12 back round to 7.
    const Case cases[] = {{6, 9}, {8, 9}, {10, 11}, {12, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.running);
        Task* tv = ALO_TVCreate(Here);
        ASSERT_NE(tv, nullptr);
        EXPECT_EQ(AL_CurrentTV, tv);
        EXPECT_EQ(AL_TvPicture(tv), 15);
        tv->work->mode = static_cast<std::uint8_t>(c.running);
        Frame(tv, 0xB1);
        EXPECT_EQ(tv->work->mode, c.next);
        // Freeing the television also clears AL_CurrentTV, so each row starts without one.
        TaskFree(tv);
        EXPECT_EQ(AL_CurrentTV, nullptr);
    }
}

// On at a pet's touch; after the switching on, a programme runs until 3,600
// frames after the last change; then it switches off and stays dark.
TEST_F(Toys, TheTelevisionGoesOffAMinuteAfterItsLastChange) {
    Task* tv = ALO_TVCreate(Here);
    ASSERT_NE(tv, nullptr);
    Frame(tv, 0xAF);
    ASSERT_EQ(tv->work->mode, 1);
    int frames = 0;
    while (tv->work->mode < 5 && frames < 100) Frame(tv), ++frames;
    ASSERT_GE(tv->work->mode, 5);
    // Three frames pass before the change so that a clock which was not restarted by it would end
    // the programme too early and miss the 3,600.
    for (int i = 0; i < 3; ++i) Frame(tv);
    Frame(tv, 0xB1);
    const int changed = tv->work->mode;
    int on = 0;
    while (tv->work->mode != 4 && on < 5000) Frame(tv), ++on;
    EXPECT_EQ(on, 3600) << "frames after the change";
    EXPECT_NE(changed, 4);
    while (tv->work->mode != 0 && on < 6000) Frame(tv), ++on;
    EXPECT_EQ(AL_TvPicture(tv), 15);
}

TEST_F(Toys, TheDramaHoldsAPictureFor152Frames) {
    Task* tv = ALO_TVCreate(Here);
    // Mode 11 starts the drama, and the one frame after it is the start itself, left out of the
    // count. From then on id returns to 0 with each new picture, which over 4 x 152 = 608 frames
    // must happen four times.
    tv->work->mode = 11;
    Frame(tv);
    int changes = 0, since = 0;
    for (int i = 0; i < 152 * 4; ++i) {
        Frame(tv);
        ++since;
        if (tv->work->id == 0) {
            EXPECT_EQ(since, 152);
            since = 0;
            ++changes;
        }
    }
    EXPECT_EQ(changes, 4);
}

TEST_F(Toys, TheRadioGoesOnToTheNextTrackAndOffAfterAMinute) {
    Task* radio = ALO_RadicaseCreate(Here);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(AL_CurrentRadio, radio);
    // The tracks are modes 3 to 6 and form a ring. The last row leaves the radio in mode 3 with a
    // change just made, and the count below starts from there.
    const int order[4][2] = {{3, 4}, {4, 5}, {5, 6}, {6, 3}};
    for (auto [from, to] : order) {
        radio->work->mode = static_cast<std::uint8_t>(from);
        Frame(radio, 0xB1);
        EXPECT_EQ(radio->work->mode, to);
    }
    // Counts up to mode 2, the switching off; a touch with code 0xAF in that mode turns the radio
    // on again at once, to mode 1.
    int frames = 0;
    while (radio->work->mode != 2 && frames < 5000) Frame(radio), ++frames;
    EXPECT_EQ(frames, 3601);
    // Switching off and on again in one frame.
    Frame(radio, 0xAF);
    EXPECT_EQ(radio->work->mode, 1);
    TaskFree(radio);
    EXPECT_EQ(AL_CurrentRadio, nullptr);
}

// Chewing wears the ball: a wear step every 181 frames, gone at the last one,
// telling its pet.
TEST_F(Toys, AChewedBallWearsOutAndTellsItsPet) {
    const float still[3] = {0, 0, 0};
    Task* ball = ALO_BallCreate(Here, still);
    ASSERT_NE(ball, nullptr);
    // A null second vector is refused, while a vector of zeros makes a ball.
    EXPECT_EQ(ALO_BallCreate(Here, nullptr), nullptr);
    // The first exec only hands over to ALO_BallExec, so it is run before the wear is read and the
    // frames are counted.
    ball->exec(ball);
    ASSERT_EQ(ball->exec, ALO_BallExec);
    // The ball keeps its wear steps in id, and the whole life is worked out from it: 181 frames
    // for each step.
    const int wear = ball->work->id;
    ASSERT_GT(wear, 0);
    Task* pet = Thing();
    // The pet must be registered and linked to the ball, or there would be no one to receive the
    // ball's last message.
    ALW_Register(pet, ALW_Pet, 0, 0);
    ALW_Link(pet, ball);
    ball->work->mode = 3;
    ball->work->subMode = 0;
    int frames = 0;
    // The ball's end shows as a change of its exec, so the loop needs no knowledge of what the
    // ball does next.
    while (ball->exec == ALO_BallExec && frames < 10000) {
        // The pet's part is played here: before each frame the chewing message and the attached
        // flag are set afresh in the ball's entry.
        if (ALW_Entry* e = ALW_EntryOf(ball)) {
            e->message = 2;
            e->flags |= ALW_AttachedFlag;
        }
        ball->exec(ball);
        ++frames;
    }
    EXPECT_EQ(frames, 181 * wear);
    EXPECT_EQ(ALW_TakeMessage(pet), 4);
}

} // namespace tv
} // namespace lumotest
