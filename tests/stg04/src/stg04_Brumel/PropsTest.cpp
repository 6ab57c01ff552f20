// Stage 04's props and module: plant and piece types, lifts in step and still,
// the waterfall's scroll, the low area of the background and the object list.
#include "src/stg03_Tolvery/Olvranu.h"
#include "src/stg04_Brumel/Stage04.h"
#include "src/stg04_Brumel/BrumelInternal.h"
#include "tests/stg03/src/stg03_Tolvery/TolveryTestSupport.h"

#include <string>
#include <vector>

namespace {

using tolverytest::Object;
using tolverytest::TolveryWorld;

// Checks stage 04's type rules, lift phases and tables, partly by direct calls and partly with
// objects placed in the stage 03 test world. Object runs an init once and directly, so a refusal
// shows at once as an exec of TaskFree with nothing claimed. The lift tests need no world, since
// phase and step work on a bare TaskWork. The last tests walk the object list and the texture
// groups, whose ends are marked by null pointers.
TEST(BrumelProps, PlantAndPieceTypes) {
    // The plant type is the low four bits of the truncated scale: 16 gives 0 and -1 gives 15. The
    // piece type is held between 0 and 2 instead, so the same two scales give 2 and 0.
    const struct {
        float scaleX;
        int jp, jo2;
    } cases[] = {{0.0f, 0, 0}, {16.0f, 0, 2}, {5.0f, 5, 2}, {1.9f, 1, 1}, {15.0f, 15, 2}, {-1.0f, 15, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(BrumelJpType(c.scaleX), c.jp) << c.scaleX;
        EXPECT_EQ(BrumelJo2Type(c.scaleX), c.jo2) << c.scaleX;
    }
}

TEST_F(TolveryWorld, OnlyTheFirstPlantTypeStopsRunnersAndJoIgnoresItsScale) {
    ASSERT_NE(tolverytest::Player(0, {0, 0, 0}), nullptr);
    // Scale 16 wraps to type 0, so the stump gets the sphere although its scale is not zero.
    Task* stump = Object(BrumelJP, TaskWithWork, {10, 0, 0}, {16, 0, 0});
    Task* fern = Object(BrumelJP, TaskWithWork, {20, 0, 0}, {3, 0, 0});
    ASSERT_NE(stump->work->collision, nullptr) << "type 0 has its sphere";
    EXPECT_EQ(fern->work->collision, nullptr);
    // Both get scale 5: JO stays at type 0, while JO2 is held to its highest type, 2.
    Task* jo = Object(BrumelJO, TaskWithWork | TaskWithExtraWork, {0, 0, 40}, {5, 0, 0});
    Task* jo2 = Object(JO2, TaskWithWork | TaskWithExtraWork, {0, 0, 80}, {5, 0, 0});
    EXPECT_EQ(jo->work->subMode, 0);
    EXPECT_EQ(jo2->work->subMode, 2);
    EXPECT_NE(jo2->velocityWork, nullptr) << "a land node";
}

TEST_F(TolveryWorld, PiecesAndLiftsWithoutAFreeLandNodeStayOut) {
    ASSERT_NE(tolverytest::Player(0, {0, 0, 0}), nullptr);
    std::vector<MovableLandSlot*> taken;
    while (MovableLandSlot* slot = LandObjectAlloc()) taken.push_back(slot);
    // Shows that there was a pool to drain; with no slots from the start the refusals below would
    // prove nothing about a full one.
    ASSERT_FALSE(taken.empty());
    const std::uint8_t solid = TaskWithWork | TaskWithExtraWork;
    for (TaskFunc init : {TaskFunc{JO2}, TaskFunc{SLGATE}, TaskFunc{BrumelOLVRANU}}) {
        Task* t = Object(init, solid, {0, 0, 40});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->velocityWork, nullptr) << "no node claimed";
        EXPECT_EQ(t->exec, TaskFree) << "the object leaves";
        // Init has merely set the exec; this call releases the refused object.
        TaskFree(t);
    }
    // The slots belong to this test until they are given back, as no task owns them.
    for (MovableLandSlot* slot : taken) LandObjectFree(slot);
}

TEST(BrumelLifts, LiftsWithEqualPartsShareThePhaseOfTheFrameCounterAndAStillOneStays) {
    // One leg is 30 updates from scale.x plus half a turn at 0x100 an update, 0x8000 / 0x100 =
    // 128. A full cycle is two legs, 316 updates, so counters 1000 and 1316 meet in the same
    // phase.
    const struct {
        std::uint32_t first, second;
    } cases[] = {{1000, 1000}, {1000, 1000 + 2 * (30 + 128)}, {77, 77 + 4 * (30 + 128)}};
    for (const auto& c : cases) {
        TaskWork a{}, b{};
        for (TaskWork* w : {&a, &b}) {
            w->rotation[2] = 0x100;
            w->scale = {30.0f, 0.0f, 200.0f};
        }
        OlvranuPhase(&a, c.first, 0);
        OlvranuPhase(&b, c.second, 0);
        EXPECT_EQ(a.mode, b.mode) << c.second;
        EXPECT_EQ(a.timer, b.timer) << c.second;
        EXPECT_EQ(a.id, b.id) << c.second;
        EXPECT_FLOAT_EQ(OlvranuStep(&a), OlvranuStep(&b));
    }
    TaskWork still{};
    still.scale = {0.0f, 0.0f, 100.0f};
    EXPECT_EQ(OlvranuTravel(&still, 0), 0) << "no travel without a step";
    EXPECT_EQ(OlvranuTravel(&still), OlvranuStillTravel) << "stage 03's lifts count a half turn";
    // With no wait and no travel the cycle is 0 updates long, so the phase cannot be a plain
    // remainder of the counter.
    OlvranuPhase(&still, 5000, 0);
    const float first = OlvranuStep(&still);
    for (int i = 0; i < 300; ++i) EXPECT_FLOAT_EQ(OlvranuStep(&still), first);
}

TEST(BrumelBackground, TheLowAreaAndTheCurtainFrames) {
    EXPECT_FALSE(BrumelLowArea(6530.0f, -2000.0f));
    EXPECT_TRUE(BrumelLowArea(6600.0f, -2000.0f));
    // The height limit is open: -1827 itself no longer counts as low.
    EXPECT_FALSE(BrumelLowArea(6600.0f, -1827.0f));
    EXPECT_EQ(BrumelCurtainFrame(0), 0);
    EXPECT_EQ(BrumelCurtainFrame(3), 1);
    // A frame lasts three counts and the results fit a cycle of seven frames: 21 / 3 = 7 wraps to
    // 0.
    EXPECT_EQ(BrumelCurtainFrame(21), 0);
    // The scroll wraps at 512: 600 - 512 = 88.
    EXPECT_EQ(TakiScroll(2.0f, 300), 600 & 0x1FF);
    EXPECT_EQ(TakiScroll(0.0f, 300), 0);
}

TEST(BrumelModule, TheObjectListRows) {
    // Must hold before the rows are indexed, since 82 is the last valid one.
    ASSERT_EQ(BrumelObjectList.count, 83u);
    const struct {
        int row;
        const char* name;
        TaskFunc init;
    } rows[] = {{9, "ROLTUTA", BrumelRollVine}, {17, "BANGIETUTA", BrumelBungeeVine}, {22, "YOKOTUTA", YOKOTUTA},
                {23, "TATETUTA", TATETUTA},     {26, "RUSMATU", RUSMATU},            {76, "TAKI", TAKI},
                {80, "JO2", JO2},               {82, "NOINPCOL", nullptr}};
    for (const auto& r : rows) {
        EXPECT_EQ(std::string(BrumelObjectList.rows[r.row].name), r.name);
        // The last row has no init to compare, so just its name is checked.
        if (r.init) {
            EXPECT_EQ(BrumelObjectList.rows[r.row].init, r.init) << r.name;
        }
    }
}

} // namespace

// Stage 03's objects placed here draw with stage 03's list: stage 04 links it
// by name to its own archive, so each of its names is one of the archive's;
// so are the names of the props' and swinging vines' own lists, and both
// groups are among the stage's groups.
TEST(BrumelModule, StageThreesObjectsFindTheirTexturesInThisStagesArchive) {
    const KwTexList* archive = BrumelTexListEntry();
    ASSERT_EQ(archive->count, static_cast<std::uint32_t>(BrumelObjectTextureCount));
    auto named = [&](const char* name) {
        for (std::uint32_t i = 0; i < archive->count; ++i)
            if (archive->textures[i].name && name && std::string(archive->textures[i].name) == name) return true;
        return false;
    };
    for (TexList* const* group : {BrumelPropTexGroup(), BrumelSwingTexGroup()}) {
        bool listed = false;
        // Looks for the group by its address: an equal copy that is not registered with the stage
        // would not count.
        for (TexList* const* const* g = BrumelObjectTexGroups(); *g; ++g) listed = listed || *g == group;
        EXPECT_TRUE(listed);
        for (TexList* const* list = group; *list; ++list)
            for (std::uint32_t i = 0; i < (*list)->count; ++i) {
                const char* name = (*list)->textures[i].name;
                EXPECT_TRUE(named(name)) << (name ? name : "(unnamed)");
            }
    }
    // Ties the loop above to stage 03: its list is the first in the prop group, so its names were
    // among those looked up.
    EXPECT_EQ(BrumelPropTexGroup()[0], TolveryTexListEntry());
}
