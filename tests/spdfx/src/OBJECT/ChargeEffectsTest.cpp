// Charge swirls, the Vorra-control bursts and the metal double's jets.
#include "tests/spdfx/src/OBJECT/SpeedFxFixture.h"

#include "src/OBJECT/ChargeEffects.h"

#include "graphics/kw/KwChunkDraw.h"

#include <cstring>
#include <utility>

namespace {

using spdfxtest::SpeedFxFixture;

class ChargeEffects : public SpeedFxFixture {};

// Both swirls write two vertices an update after their first two, then fade;
// the rival's outward swirl turns the other way.
TEST_F(ChargeEffects, SwirlsSpiralFifteenUpdatesAndTheRivalsSpinsTheOtherWay) {
    struct Case {
        void (*loader)(int);
        void (*create)(int);
        TaskFunc exec;
        bool negative;
    };
    const Case cases[] = {
        {tavik::TavikLoad, LightChargeSwirlCreate, SwirlInwardExec, false},
        {tavik::TavikLoad, LightChargeSpinCreate, SwirlOutwardExec, false},
        {tavik::NoctelLoad, LightChargeSpinCreate, SwirlOutwardExec, true},
        {tavik::NoctelLoad, LightChargeSwirlCreate, SwirlInwardExec, false},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Load(c.loader, 0));
        c.create(0);
        Task* swirl = Newest(3, c.exec);
        ASSERT_NE(swirl, nullptr);
        EXPECT_EQ(swirl->work->timer, 2);
        EXPECT_EQ(swirl->work->rotation[2] < 0, c.negative);
        int updates = 0;
        while (swirl->exec == c.exec && updates < 40) swirl->exec(swirl), ++updates;
        EXPECT_EQ(updates, 15);
        EXPECT_EQ(swirl->work->timer, SwirlVertexCount);
        // The fade takes 8 of alpha a turn from 255: 31 turns to reach 8 or less.
        int fades = 0;
        while (swirl->exec != TaskFree && fades < 100) swirl->exec(swirl), ++fades;
        EXPECT_EQ(fades, 32);
        TaskFree(swirl);
        TaskFree(task_);
    }
}

// The inward swirl shrinks onto the body; the outward one grows and sinks.
TEST_F(ChargeEffects, TheInwardSwirlClosesOnTheBody) {
    ASSERT_NO_FATAL_FAILURE(Load(tavik::TavikLoad, 0));
    PlaceAt({0.0f, 0.0f, 0.0f});
    LightChargeSwirlCreate(0);
    Task* swirl = Newest(3, SwirlInwardExec);
    ASSERT_NE(swirl, nullptr);
    const float start = swirl->work->scale.x;
    EXPECT_GE(start, 25.0f);
    EXPECT_LE(start, 40.0f);
    EXPECT_NE(swirl->work->collision, nullptr);
    for (int i = 0; i < 15; ++i) swirl->exec(swirl);
    EXPECT_NEAR(swirl->work->scale.x, start * std::pow(0.85f, 15.0f), 1e-3f);
    const auto* b = reinterpret_cast<const SwirlBlock*>(swirl->auxWork);
    EXPECT_FLOAT_EQ(b->vertices[SwirlVertexCount - 1].u, 1.0f);
    EXPECT_FLOAT_EQ(b->vertices[SwirlVertexCount - 1].v, 1.0f);
    EXPECT_FLOAT_EQ(b->vertices[4].u, 0.5625f);
    EXPECT_FLOAT_EQ(b->vertices[7].u, 0.4375f);
    TaskFree(swirl);
}

// A frozen player's jets keep their alpha and offset until the freeze ends;
// the fades by kind.
TEST_F(ChargeEffects, AFrozenPlayersJetHoldsItsAlphaAndOffset) {
    ASSERT_NO_FATAL_FAILURE(Load(MetalTavikLoad, 0));
    tw_->bodyPoints[19] = {-1.0f, 0.0f, 0.0f};
    struct Case {
        int kind;
        float fade;
    };
    for (const Case c : {Case{0, 0.19f}, Case{1, 0.14f}, Case{3, 0.25f}, Case{2, 0.1f}}) {
        MTJetCreate(c.kind, 0, 1.0f);
        Task* jet = Newest(TaskChildLevel, MTJetExecutor);
        if (!jet) {
            for (Task* t = task_->child; t; t = t->next == task_->child ? nullptr : t->next)
                if (t->exec == MTJetExecutor) jet = t;
        }
        ASSERT_NE(jet, nullptr) << c.kind;
        EXPECT_FLOAT_EQ(jet->work->scale.y, c.fade);
        EXPECT_FLOAT_EQ(jet->work->scale.x, 1.0f);
        FrozenPlayersMask = 1;
        KwVector before;
        std::memcpy(&before, jet->work->rotation, sizeof before);
        for (int i = 0; i < 5; ++i) jet->exec(jet);
        EXPECT_FLOAT_EQ(jet->work->scale.x, 1.0f);
        KwVector after;
        std::memcpy(&after, jet->work->rotation, sizeof after);
        EXPECT_FLOAT_EQ(after.x, before.x);
        EXPECT_LT(before.x, 0.0f) << "back along the body axis";
        FrozenPlayersMask = 0;
        jet->exec(jet);
        EXPECT_NEAR(jet->work->scale.x, 1.0f - c.fade, 1e-5f);
        std::memcpy(&after, jet->work->rotation, sizeof after);
        EXPECT_LT(after.x, before.x) << "moved on back";
        TaskFree(jet);
    }
}

// The second player's burst draws rings until t = 50 and nothing after,
// although the task lives its 60 updates.
TEST_F(ChargeEffects, TheBurstDrawsNothingAfterFifty) {
    struct Case {
        float t;
        int rings;
    };
    KwObject ring{};
    KwTexList list{};
    const Case cases[] = {{0.0f, 1},  {4.0f, 2},  {9.0f, 2},  {12.0f, 2}, {15.0f, 3}, {22.0f, 2},
                          {31.0f, 0}, {40.0f, 1}, {50.0f, 1}, {50.5f, 0}, {59.0f, 0}, {61.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(VorraSecondBurstDraw(c.t, {0, 0, 0}, 1.0f, &list, &ring), c.rings) << c.t;
    EXPECT_EQ(VorraSecondBurstDraw(10.0f, {0, 0, 0}, 1.0f, &list, nullptr), 0) << "no ring model";
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    // The moving player's burst: four rings up to t = 16.
    for (const Case& c : {Case{2.0f, 1}, Case{10.0f, 2}, Case{14.0f, 2}, Case{16.5f, 0}})
        EXPECT_EQ(VorraMoveBurstDraw(c.t, {0, 0, 0}, &list, &ring), c.rings) << c.t;
}

TEST_F(ChargeEffects, TheBurstTaskLivesSixtyUpdatesAndTheMoveEffectEndsWithItsPlayer) {
    ASSERT_NO_FATAL_FAILURE(Load(tavik::TavikLoad, 0));
    ASSERT_NO_FATAL_FAILURE(Load(tavik::NoctelLoad, 1));
    const KwVector at = {1.0f, 2.0f, 3.0f};
    VorraControlBurstCreate(&at);
    Task* burst = Newest(3, VorraBurstExec);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(SpeedEffOf(burst)->window.textures, SpeedList(SpeedListRival)->textures);
    EXPECT_EQ(UpdatesToEnd(burst), 61);

    VorraControlEffectCreate(0);
    Task* effect = Newest(3, VorraControlExec);
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->name, "TavikEffectVorraControlEffectExecutor");
    PlayerCharacterWorks[0]->powerFlags |= PlayerPowerDead;
    effect->exec(effect);
    EXPECT_EQ(effect->exec, TaskFree);
    TaskFree(effect);
}

} // namespace

namespace {

int MetalJetDrawnFor = -1;
void MetalJetRecord(int player) { MetalJetDrawnFor = player; }

// The metal double's display keeps his body root's matrix with him; his late
// pass draws the charge models there only in the charge attack (action 87,
// row 244).
TEST_F(ChargeEffects, TheMetalDoublesChargeModelsAreDrawnAtTheRootHisDisplayKept) {
    ASSERT_NO_FATAL_FAILURE(Load(MetalTavikLoad, 1));
    ASSERT_NE(PlayerSlotModel(530), nullptr) << "the sample's charge models";
    ASSERT_NE(PlayerSlotModel(531), nullptr);
    w_->position = {12.0f, 3.0f, -4.0f};
    w_->rotation[0] = w_->rotation[1] = w_->rotation[2] = 0;
    kwResetMatrixStack();
    task_->display(task_);
    EXPECT_NEAR(tw_->jetMatrix.m[3], 12.0f, 1e-3f);
    EXPECT_NEAR(tw_->jetMatrix.m[7], 3.0f, 1e-3f);
    EXPECT_NEAR(tw_->jetMatrix.m[11], -4.0f, 1e-3f);
    SpeedEffectHooks.metalJetModels = MetalJetRecord;
    struct Case {
        int action, row;
        int drawnFor;
    };
    for (const Case c : {Case{87, 244, 1}, Case{87, 6, -1}, Case{1, 244, -1}}) {
        MetalJetDrawnFor = -1;
        w_->mode = static_cast<std::uint8_t>(c.action);
        tw_->motion.requestedRow = static_cast<std::uint16_t>(c.row);
        task_->displayLate(task_);
        EXPECT_EQ(MetalJetDrawnFor, c.drawnFor) << "action " << c.action << " row " << c.row;
    }
    w_->mode = 0;
    // The draw itself keeps the matrix stack as it found it, and draws for the metal double only.
    SpeedEffectsConnect();
    kwResetMatrixStack();
    MetalJetModelsDraw(1);
    MetalJetModelsDraw(0);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

// The glow's texture slides down its faces with the frame clock: every v
// coordinate of its strips is its own plus 8 a frame (the clock taken modulo
// 512); a glow whose list is shorter than the record keeps its coordinates.
TEST_F(ChargeEffects, TheMetalDoublesChargeGlowScrollsWithTheFrameClock) {
    ASSERT_NO_FATAL_FAILURE(Load(MetalTavikLoad, 1));
    auto* glow = static_cast<KwModel*>(kwNodeConsoleModel(PlayerSlotModel(MetalGlowSlot)));
    ASSERT_NE(glow, nullptr);
    const std::uint32_t clockWas = GameFrameCount;
    // {face, vertex}: the first word of each face strip is its count, then index, u, v per vertex.
    auto uv = [glow](int face, int vertex) {
        const std::uint16_t* v = glow->polygonList + 10 + 13 * face + 3 * vertex;
        return std::pair{static_cast<int>(v[1]), static_cast<int>(v[2])};
    };
    for (const std::uint32_t clock : {0u, 5u, 517u}) {
        GameFrameCount = clock;
        MetalJetModelsDraw(1);
        // The spinner is drawn last, posed by its own motion (the counters restart with its draw).
        EXPECT_EQ(kwChunkDrawCounters().stripChunks, 1u) << "clock " << clock;
        const int slide = static_cast<int>(clock % 512) * MetalGlowScrollStep;
        for (const int face : {0, 5}) {
            EXPECT_EQ(uv(face, 0), std::pair(0, slide)) << "clock " << clock << " face " << face;
            EXPECT_EQ(uv(face, 3), std::pair(255, 255 + slide)) << "clock " << clock << " face " << face;
        }
    }
    const std::uint32_t words = glow->polygonWords;
    glow->polygonWords = 40;
    GameFrameCount = 9;
    MetalJetModelsDraw(1);
    EXPECT_EQ(uv(0, 0), std::pair(0, 517 % 512 * MetalGlowScrollStep)) << "kept";
    glow->polygonWords = words;
    GameFrameCount = clockWas;
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

} // namespace
