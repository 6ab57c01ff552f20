// Stage 27's pulsing lamps: each row's phase puts its lamp a quarter cycle
// further on, every vertex colour of the lamp's first vertex chunk is written,
// and the background asks for the lamps-only lighting mode and gives the
// default back when it ends.
#include "src/stg27_Driftel/Stage27.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/main_gc/DataRecords.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

TEST(Stage27Lamps, ThePhaseShiftsTheLampByAQuarterCycle) {
    struct Case {
        std::uint16_t timer;
        std::int32_t phase;
        std::uint32_t colour;
    };
    for (const Case c : {Case{0, 1, 0xFFFFFFFFu}, Case{0, 3, 0xFF000000u}, Case{0, 5, 0xFFFFFFFFu}}) {
        EXPECT_EQ(DriftelLampColour(c.timer, c.phase), c.colour) << c.phase;
    }
    const std::uint32_t grey = DriftelLampColour(0, 0), half = DriftelLampColour(0, 2);
    EXPECT_EQ(grey, half) << "phases 0 and 2 both stand halfway";
    EXPECT_GT(grey & 0xFFu, 0x70u);
    EXPECT_LT(grey & 0xFFu, 0x90u);
}

TEST(Stage27Lamps, EveryVertexColourOfEachRowIsWrittenAndEmptyRowsAreSkipped) {
    std::uint32_t words[2 + 3 * 4 + 1] = {35u | (13u << 16), 3u << 16};
    for (int i = 0; i < 3; ++i) words[5 + 4 * i] = 0xFF123456u;
    words[14] = 255u;
    KwModel model = {words, nullptr, {0, 0, 0}, 1.0f, sizeof words / 4, 0};
    KwObject node = {0u, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    DataLampRow rows[2] = {{&node, 1}, {nullptr, 0}};
    EXPECT_EQ(DriftelLampStep(rows, 2, 0), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(words[5 + 4 * i], 0xFFFFFFFFu) << i;
    EXPECT_EQ(DriftelLampStep(nullptr, 2, 0), 0);
}

TEST(Stage27Lamps, TheBackgroundSetsTheLampModeAndItsEndGivesTheDefaultBack) {
    Task bg{};
    kwLightMode = 2;
    DriftelBgInit(&bg);
    EXPECT_EQ(kwLightMode, 1);
    DriftelBgDestruct(&bg);
    EXPECT_EQ(kwLightMode, 2);
}

} // namespace
