// Stage 12's figure targets without a stage: the kind table (levels, land,
// collision spheres), the far level by camera distance, the parts' throw
// rule while the fragment manager is busy, and the row name FIG_AI, which
// names no kind.
#include "graphics/kw/KwBasicModel.h"
#include "src/c_colli/Collision.h"
#include "src/set/SetStatus.h"
#include "src/task/Task.h"
#include "src/stg12_Armorith/Stage12.h"

#include <gtest/gtest.h>

namespace {

// Goes to the sibling first and to the child only when there is no sibling, so the count is right
// for trees in which just the last node of a sibling row has children. A null root gives 0.
int Walk(const KwObject* root) {
    int n = 0;
    for (const KwObject* node = root; node; node = node->sibling ? node->sibling : node->child) ++n;
    return n;
}

TEST(Stage12Figure, KindsHaveTheirTreesLevelsShapesAndLand) {
    struct Case {
        int kind;
        int nearParts, farParts;
        float lod, sphereY;
        bool land;
        std::uint32_t flags;
        int held;  // the part that drops in place: the tenth or fifth child
    };
    const Case cases[] = {
        {FigureOv, 6, 6, 0.0f, 10.0f, false, 0, -1},
        {FigureEne, 13, 5, 300.0f, 0.0f, true, 1, 10},
        {FigureOv2, 7, 7, 0.0f, 10.0f, false, 0, 5},
    };
    for (const Case& c : cases) {
        const FigureKindRow& row = FigureKind(c.kind);
        EXPECT_EQ(Walk(row.nearTree), c.nearParts) << c.kind << ": the root, then every child part";
        EXPECT_EQ(Walk(row.farTree), c.farParts) << c.kind;
        EXPECT_FLOAT_EQ(row.lod, c.lod) << c.kind;
        EXPECT_EQ(row.flags, c.flags) << c.kind;
        // An assertion that stops the test, because shapes[0] is read on the next lines and an
        // empty table would have no such entry.
        ASSERT_EQ(row.shapeCount, 1u);
        EXPECT_EQ(row.shapes[0].form, ColliFormSphere);
        EXPECT_FLOAT_EQ(row.shapes[0].centre.y, c.sphereY) << c.kind;
        EXPECT_FLOAT_EQ(row.shapes[0].a, 10.0f);
        EXPECT_EQ(row.land != nullptr, c.land) << c.kind;
        // The two masks are joined with OR, so a single set bit in either the near or the far one
        // makes the check fail.
        EXPECT_EQ(row.nearSkip | row.farSkip, 0u);
        EXPECT_EQ(FigureHeldPart(c.kind), c.held) << c.kind;
    }
    EXPECT_NE(FigureKind(FigureOv).nearTree, FigureKind(FigureOv2).nearTree) << "FIG_OV2 is a figure of its own";
    // The large figure's land: radius 104.78, so r + 15 puts it in the second class.
    const auto* model = static_cast<const KwBasicModel*>(FigureKind(FigureEne).land->model);
    // Stops here on a null model; the radius and centre below are read through this pointer.
    ASSERT_NE(model, nullptr);
    EXPECT_FLOAT_EQ(model->radius, 104.78f);
    EXPECT_FLOAT_EQ(model->centre.y, 16.55f);
    EXPECT_EQ(FixedLandClass(model->radius), 0x20000001u);
}

TEST(Stage12Figure, OnlyTheLargeFigureTurnsFarFrom300) {
    struct Case {
        int kind;
        float distance;
        bool far;
    };
    // 299.9 and 300.0 sit on both sides of the limit: the far level starts at the distance itself,
    // not beyond it. A row with lod 0 stays near even at 5000, so 0 means no far level and must
    // not be compared as a distance.
    const Case cases[] = {{FigureEne, 299.9f, false}, {FigureEne, 300.0f, true}, {FigureEne, 5000.0f, true},
                          {FigureOv, 5000.0f, false}, {FigureOv2, 0.0f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(FigureFarLevel(FigureKind(c.kind), c.distance), c.far) << c.kind << " at " << c.distance;
}

TEST(Stage12Figure, PartsFlyAlwaysBelowTenFragmentsElseFourInTen) {
    struct Case {
        int inFlight;
        float chance;
        bool thrown;
    };
    // With nine in flight the chance value is ignored, so 0.99 still throws. From ten on it must
    // lie strictly below 0.4: 0.39 throws and 0.4 does not, however many more are in flight.
    const Case cases[] = {{0, 0.99f, true}, {9, 0.99f, true}, {10, 0.39f, true},
                          {10, 0.4f, false}, {50, 0.0f, true}, {50, 0.9f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(FigurePartThrown(c.inFlight, c.chance), c.thrown) << c.inFlight << " " << c.chance;
}

TEST(Stage12Figure, AnEntryNamedFigAiEndsAndStaysOut) {
    TaskWork work{};
    SetStatus status{};
    // Both bits are set beforehand so that the check below sees them being cleared.
    status.flags = SetStatusActive | SetStatusAlive;
    Task task{};
    task.work = &work;
    task.setStatus = &status;
    task.exec = ObjectArFigAi;
    for (int i = 0; i < 2; ++i) {
        // Called directly in both rounds, although exec already points to TaskFree after the
        // first. The second round shows that a repeated call leaves the same result, and the task
        // on the stack is not freed.
        ObjectArFigAi(&task);
        EXPECT_EQ(task.exec, TaskFree);
        EXPECT_EQ(status.flags & (SetStatusActive | SetStatusAlive), 0);
    }
}

} // namespace
