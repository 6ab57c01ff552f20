// The extra karts picked on the kart screen and the far-kart rule.
#include "src/Cart/Cart.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how a choice byte from the kart screen becomes an extra kart, and the model rules that go
// with karts. KartExtraOf turns the byte into a kind and a model, and KartExtraModelsLoad uses the
// players' choices to swap that kind's parameter row and cue row. Those rows are globals, so the
// KartExtraLoad fixture puts the defaults back around its cases. The remaining tests cover the
// distance at which the far model is used and the lamps of the kinds.
TEST(KartExtra, ChoicesPickTheirKindAndModel) {
    struct Case {
        std::uint8_t choice;
        int kind, model;
    };
    // 0x80 to 0x87 are the valid choices, and 0x7F and 0x88 test the values just outside. 0x86 and
    // 0x87 give the same kind and model as 0x82 and 0x83.
    const Case cases[] = {
        {0x80, 2, 0}, {0x81, 6, 3},  {0x82, 4, 1},  {0x83, 5, 4},  {0x84, 3, 2}, {0x85, 7, 5},
        {0x86, 4, 1}, {0x87, 5, 4},  {0x7F, -1, -1}, {0x00, -1, -1}, {0x88, -1, -1}, {0xFF, -1, -1},
    };
    for (const Case& c : cases) {
        const KartExtraChoice e = KartExtraOf(c.choice);
        EXPECT_EQ(e.kind, c.kind) << std::hex << int{c.choice};
        EXPECT_EQ(e.model, c.model) << std::hex << int{c.choice};
    }
}

class KartExtraLoad : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(KartParamRows, KartParamsDefault, sizeof KartParamRows);
        std::memset(KartSpecial, 0, sizeof KartSpecial);
    }
    void TearDown() override {
        KartMenuResults = {};
        TwoPlayerMode = 0;
        CartStory = 0;
        CartVariant = 0;
        KartExtraModelsRelease();
        std::memcpy(KartParamRows, KartParamsDefault, sizeof KartParamRows);
        // Without an extra kart a kind uses the cue row of its own number.
        for (int kind = 0; kind < KartKindCount; ++kind) KartCueRows[kind] = kind;
    }
    // Compares bytes, so the rows must be exact copies; even 0.0 against -0.0 would count as a
    // difference.
    static bool SameParams(const KartParams& a, const KartParams& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(KartExtraLoad, ARacePlayersChoiceReplacesItsKindsParametersAndBoosterCues) {
    struct Case {
        const char* name;
        int story, twoPlayers;
        std::uint8_t choices[2];
        // Up to two kinds, one for each player. The -1 matches nothing, since the loop over kinds
        // starts at 0.
        int replaced[2]; // kinds, -1 none
    };
    const Case cases[] = {
        {"one player's extra kart", 0, 0, {0x83, 0x85}, {5, -1}},
        {"two players' extra karts", 0, 1, {0x80, 0x85}, {2, 7}},
        {"a normal choice keeps the kart", 0, 1, {0x7F, 0x04}, {-1, -1}},
        {"the story courses keep their kart", 1, 0, {0x80, 0x80}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, so it is called by hand to give each case
        // default rows.
        SetUp();
        CartStory = c.story;
        CartVariant = c.story ? 0 : 2;
        TwoPlayerMode = static_cast<std::uint8_t>(c.twoPlayers);
        KartMenuResults.extraKart[0] = c.choices[0];
        // Set for one player as well: in the first case 0x85 must be ignored and kind 7 keep its
        // defaults.
        KartMenuResults.extraKart[1] = c.choices[1];
        KartExtraModelsLoad();
        for (int kind = 0; kind < KartKindCount; ++kind) {
            const bool replaced = kind == c.replaced[0] || kind == c.replaced[1];
            // The extra rows start at kind 2, so kind 5 is compared with extra row 3. The index is
            // worked out only for a replaced kind, so kinds 0 and 1 never reach below the table.
            EXPECT_TRUE(SameParams(KartParamRows[kind], replaced ? KartParamsExtra[kind - 2] : KartParamsDefault[kind]))
                << "kind " << kind;
            // An extra kart's cues lie 6 rows on: kind 5 reads row 11.
            EXPECT_EQ(KartCueRows[kind], replaced ? kind + 6 : kind) << "kind " << kind;
        }
        KartExtraModelsRelease();
    }
}

TEST(KartFarModel, BeyondTwoHundredUnitsWhenTheKartHasOne) {
    KwObject far{};
    KartWork k{};
    k.farModel = &far;
    EXPECT_FALSE(KartUseFarModel(&k, 199.0f * 199.0f));
    // The distance is passed squared, and 40000 is exactly 200 units, which is not yet beyond the
    // limit.
    EXPECT_FALSE(KartUseFarModel(&k, 40000.0f));
    EXPECT_TRUE(KartUseFarModel(&k, 201.0f * 201.0f));
    k.farModel = nullptr;
    EXPECT_FALSE(KartUseFarModel(&k, 4000.0f * 4000.0f));
}

} // namespace

namespace {

TEST(KartHeadlights, KindOneHasOneLampTheRaceKindsFourWithRedBrakeLamps) {
    struct Case {
        int kind, count;
        bool brakeLit;
    };
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 4, true}, {5, 4, true}, {7, 4, true}, {8, 0, false}};
    for (const Case& c : cases) {
        // Starts at -1 so that a count of 0 must have been written by the call.
        int count = -1;
        const KwVector* lamps = KartLampPoints(c.kind, &count);
        EXPECT_EQ(count, c.count) << "kind " << c.kind;
        EXPECT_EQ(KartBrakeLampsLit(c.kind, 1), c.brakeLit) << "kind " << c.kind;
        EXPECT_FALSE(KartBrakeLampsLit(c.kind, 0)) << "kind " << c.kind;
        // The points are read only when there are four, as nothing is asked of the pointer for
        // kinds without lamps.
        if (count == 4) {
            EXPECT_GT(lamps[0].z, 0.0f) << "the front pair ahead";
            EXPECT_LT(lamps[2].z, 0.0f) << "the brake pair behind";
            EXPECT_FLOAT_EQ(lamps[0].x, -lamps[1].x);
            EXPECT_FLOAT_EQ(lamps[2].x, -lamps[3].x);
        }
    }
}

} // namespace
