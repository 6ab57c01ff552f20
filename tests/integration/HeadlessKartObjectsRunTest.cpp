// The kart race's scenery: the placed poster, the two airships and the course
// line stand near the start once the race is entered, and posters stand
// beside some of the course's straights; the poster shows its picture and the
// start gate its countdown lamp through the course's material tags.
#include "src/Cart/Cart.h"
#include "graphics/kw/KwBasicModel.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"

namespace headlesskartobjects {
namespace {

class HeadlessKartObjects : public odytest::HeadlessGame {
protected:
    // Being a member of the derived fixture, this is built before the test body calls Start and
    // undone only after TearDown, so the whole run has the sample root as its working directory.
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
    // The texture number the first material tagged `tag` in `model`'s tree shows; -1: none.
    static int TaggedTexture(const char* model, std::uint32_t tag) {
        // Rows are matched to the model by pointer, not by name. The test on root sits in the
        // inner loop's condition, so another model's row runs no pass. An unknown model gives -1,
        // as a null root equals no row's object: the walk stops at the first row without one.
        const KwObject* root = DataDllLookupBasicObject(model);
        for (const DataMaterialTagRow* row = DataDllLookupMaterialTags("PlistTblData"); row && row->object; ++row)
            for (std::uint32_t i = 0; row->object == root && i < row->count; ++i)
                if (row->entries[i].tag == tag) {
                    // The entry names a node and a material index within that node's model. The
                    // mask drops the bits that share the texture word with the index.
                    const auto* basic = static_cast<const KwBasicModel*>(row->entries[i].node->model);
                    return static_cast<int>(basic->materials[row->entries[i].material].texture &
                                            kKwBasicTextureIndexMask);
                }
        return -1;
    }
};

TEST_F(HeadlessKartObjects, PostersAirshipsAndTheLineStandAlongTheCourse) {
    HeadlessControls controls;
    controls.stage = 71;
    // The checks read tasks and model data, not pixels, so no picture has to be drawn.
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && CartKarts[5]; }, 600));
    // The condition is never true, so this simply runs five frames; its result is false by design
    // and is not checked.
    FramesUntil([] { return false; }, 5);

    const std::vector<Task*> posters = odytest::TasksNamed("KANBAN");
    ASSERT_EQ(posters.size(), 1u);
    EXPECT_NE(posters[0]->display, nullptr);
    // The task's scale.x holds a picture number, not a size. It must be a whole number from 0 to
    // 3, so the cast below loses nothing.
    const float picture = posters[0]->work->scale.x;
    EXPECT_TRUE(picture == 0.0f || picture == 1.0f || picture == 2.0f || picture == 3.0f) << picture;
    EXPECT_EQ(TaggedTexture("object_poster_body_body", 0x27), PosterPictureTexture(static_cast<int>(picture)));
    const std::vector<Task*> gates = odytest::TasksNamed("GATE");
    ASSERT_EQ(gates.size(), 1u);
    const int sign = gates[0]->work->subMode;
    ASSERT_LE(sign, 3) << "still counting down";
    // Signs 0, 1 and 2 map to textures 0x48, 0x47 and 0x46; sign 3 has 0x0F, outside that run.
    EXPECT_EQ(TaggedTexture("object_gate_gate_gate", 0x48), sign == 3 ? 0x0F : 0x48 - sign);
    EXPECT_EQ(DataDllLookupBasicObject("object_gate_gate_gate")->child,
              DataDllLookupBasicObject("object_gate_gate_start_p"))
        << "the start panel hangs under the bar";

    const std::vector<Task*> airships = odytest::TasksNamed("HIKOUSEN");
    ASSERT_EQ(airships.size(), 2u);
    for (Task* airship : airships) EXPECT_NE(airship->display, nullptr);

    const std::vector<Task*> lines = odytest::TasksNamed("KAKUSI");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0]->display, nullptr);
    EXPECT_EQ(lines[0]->work->scale.x, 1.0f);
    EXPECT_EQ(lines[0]->work->scale.z, 1.0f);

    ASSERT_NE(CartPartKinds, nullptr);
    bool besideStraights = false, elsewhere = false;
    for (int i = 0; i < CartCourse.partCount; ++i) {
        const CoursePart& part = CartCourse.parts[i];
        for (int j = 0; j < 4; ++j) {
            // Zero marks an empty slot. With a posterCount of 2, posters in slots 0 and 1 count as
            // beside the straight, while one in slot 2 or 3 would set elsewhere.
            if (!part.posters[j]) continue;
            EXPECT_GE(part.posters[j], 1);
            EXPECT_LE(part.posters[j], 4);
            (j < CartPartKinds[part.kind].posterCount ? besideStraights : elsewhere) = true;
        }
    }
    EXPECT_TRUE(besideStraights);
    EXPECT_FALSE(elsewhere) << "a poster only where the part has a place for it";
}

// The ring row makes its five rings once; a ring taken, and a balloon popped,
// come back 3,600 frames later.
TEST_F(HeadlessKartObjects, TakenRingsAndPoppedBalloonsComeBackAMinuteLater) {
    HeadlessControls controls;
    controls.stage = 71;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && CartKarts[5]; }, 600));
    FramesUntil([] { return false; }, 5);
    EXPECT_TRUE(odytest::TasksNamed("G RING").empty()) << "the row ends once its rings are made";
    EXPECT_EQ(odytest::TasksNamed("CartRingExec").size(), 5u);
    const std::vector<Task*> rings = odytest::TasksNamed("CART RING");
    const std::vector<Task*> balloons = odytest::TasksNamed("BALOON");
    ASSERT_FALSE(rings.empty());
    ASSERT_EQ(balloons.size(), 1u);
    // Both pointers are used across the whole wait, so the test relies on these tasks living on
    // while their objects are away.
    Task* ring = rings[0];
    Task* balloon = balloons[0];
    // The modes are set by hand, so no kart has to reach either object. The numbering differs: a
    // ring goes from 3 to 4 when away, a balloon from 4 to 5.
    ring->work->mode = 3;   // taken
    balloon->work->mode = 4; // popping
    balloon->work->timer = 0;
    FramesUntil([] { return false; }, 1);
    EXPECT_EQ(ring->work->mode, 4);
    EXPECT_EQ(ring->work->timer, 3600);
    FramesUntil([] { return false; }, 60);
    EXPECT_EQ(balloon->work->mode, 5) << "popped for 60 frames, then away";
    EXPECT_EQ(balloon->work->timer, 3600);
    // Brings the total to 3,600 frames since the modes were set. The ring's timer was only loaded
    // during the first of them, so it has not run out yet.
    FramesUntil([] { return false; }, 3600 - 61);
    EXPECT_EQ(ring->work->mode, 4) << "still away";
    FramesUntil([] { return false; }, 2);
    EXPECT_EQ(ring->work->mode, 2) << "back and growing";
    // The balloon went away about 60 frames after the ring, so it needs that much longer: 3,664
    // frames in all, against 61 + 3,600.
    FramesUntil([] { return false; }, 62);
    EXPECT_GE(balloon->work->mode, 2) << "back";
    EXPECT_LE(balloon->work->mode, 3);
    EXPECT_EQ(odytest::TasksNamed("CartRingExec").size(), 5u) << "the row's rings are not made again";
}

} // namespace
} // namespace headlesskartobjects
