/*
 * Checks how fog records and stage lights are read from big-endian bytes and applied to shared
 * global state. The fog tests build a record with FogBytes, decode it, and look at what FogSet,
 * FogBlend or the fog tasks leave in kwFogSettings, which the fixture saves and puts back. The
 * light tests decode rows into LightTable and LightTableEx, then run one-frame lamps around a
 * player. Tasks act when TaskRunLevels is called, so those tests step it by hand between checks.
 */
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjLight.h"
#include "graphics/kw/KwLibrary.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Layout: flags word at 0, colour bytes from 4, far at 8, near at 12, zeros up to 528 bytes. Words
// are stored most significant byte first whatever the host order, so 0x00030002 becomes 00 03 00
// 02.
std::vector<std::uint8_t> FogBytes(std::uint32_t flags, float farZ, float nearZ) {
    std::vector<std::uint8_t> b(528, 0);
    auto put = [&](std::size_t at, std::uint32_t w) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
    };
    auto putF = [&](std::size_t at, float f) {
        std::uint32_t w;
        std::memcpy(&w, &f, 4);
        put(at, w);
    };
    put(0, flags);
    b[4] = 0x40, b[5] = 0x60, b[6] = 0x80, b[7] = 0x11;
    putF(8, farZ);
    putF(12, nearZ);
    return b;
}

class FogTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        saved_ = kwFogSettings();
        // A non-zero alpha lets a test see that FogSet leaves that byte alone.
        kwFogSettings().colour = 0x7F000000u;
    }
    void TearDown() override {
        TaskFreeAll();
        kwFogSettings() = saved_;
        MemDeferredRelease(1);
    }
    KwFogSettings saved_{};
};

TEST_F(FogTest, TheColourIsReadAsRedGreenBlueAndAShortFileMeansNoFog) {
    FogFile record;
    // The upper half of the flags word holds the mode index, and bit 1 (value 2) makes the near
    // distance count.
    const auto bytes = FogBytes(0x00030002u, 1234.75f, 200.0f);
    ASSERT_EQ(FogFileDecode(bytes.data(), bytes.size(), &record), 1);
    EXPECT_EQ(record.red, 0x40);
    EXPECT_EQ(record.green, 0x60);
    EXPECT_EQ(record.blue, 0x80);
    FogSet(&record);
    const KwFogSettings& fog = kwFogSettings();
    EXPECT_EQ(fog.colour, 0x7F406080u) << "alpha kept, red green blue from the file";
    EXPECT_EQ(fog.mode, 5) << "mode index 3";
    EXPECT_EQ(fog.nearZ, 200.0f);
    EXPECT_EQ(fog.enable, 1);

    // 100 of 528 bytes is too short: the decoder returns 0 but still writes the record, setting
    // the far distance that FogSet treats as fog off.
    EXPECT_EQ(FogFileDecode(bytes.data(), 100, &record), 0);
    EXPECT_EQ(record.farZ, FogOffDistance);
    FogSet(&record);
    EXPECT_EQ(kwFogSettings().enable, 0) << "a record at 100000 switches fog off";
}

TEST_F(FogTest, SettingAndBlending) {
    FogFile a, b;
    auto decode = [](FogFile& r, std::uint32_t flags, float farZ, float nearZ) {
        const auto bytes = FogBytes(flags, farZ, nearZ);
        FogFileDecode(bytes.data(), bytes.size(), &r);
    };
    decode(a, 0, 1234.75f, 300.0f);
    decode(b, 0, 2000.0f, 600.0f);
    FogSet(&a);
    EXPECT_EQ(kwFogSettings().nearZ, -10.0f) << "without flag bit 1";
    struct Case {
        float t, farZ;
    };
    // t is held to 0..1, so 1.5 gives the second far distance and -0.2 the first. The applied
    // distance is whole: 1234.75 becomes 1234, and halfway (1234.75 + 2000) / 2 = 1617.375 becomes
    // 1617.
    const Case cases[] = {{0.0f, 1234.0f}, {1.5f, 2000.0f}, {-0.2f, 1234.0f}, {0.5f, 1617.0f}};
    for (const Case& c : cases) {
        FogBlend(&a, &b, c.t);
        EXPECT_EQ(kwFogSettings().farZ, c.farZ) << c.t;
        EXPECT_EQ(kwFogSettings().nearZ, -50.0f) << "the blend's near without flag bit 1";
        EXPECT_EQ(kwFogSettings().mode, 5);
    }
    // The second record has no flags, yet near is blended, (100 + 300) / 2 = 200, and index 5
    // gives mode 7: the flags come from the first record.
    decode(a, 0x00050002u, 1000.0f, 100.0f);
    decode(b, 0, 2000.0f, 300.0f);
    FogBlend(&a, &b, 0.5f);
    EXPECT_EQ(kwFogSettings().nearZ, 200.0f);
    EXPECT_EQ(kwFogSettings().mode, 7);
}

TEST_F(FogTest, TheWorkerKeepsTheStageFogAppliedUntilTheManagerGoes) {
    FogFile record;
    // The manager goes on using this record after the call, so the record has to outlive it;
    // FogtaskManFree runs before the local goes.
    FogtaskManCreate("no_such_fog.bin", &record);
    ASSERT_NE(FogManagerTask, nullptr);
    EXPECT_EQ(record.farZ, FogOffDistance);
    const auto bytes = FogBytes(0, 800.0f, 0.0f);
    FogFileDecode(bytes.data(), bytes.size(), &record);  // stage code changes the record
    TaskRunLevels();
    TaskRunLevels();
    EXPECT_EQ(kwFogSettings().farZ, 800.0f);
    EXPECT_EQ(kwFogSettings().enable, 1);
    // The worker is made again when it has gone.
    TaskFree(FogWorkerTask);
    // A wrong distance is planted so that 800 has to come from a new worker applying the record
    // again.
    kwFogSettings().farZ = 5.0f;
    TaskRunLevels();
    TaskRunLevels();
    EXPECT_EQ(kwFogSettings().farZ, 800.0f);
    FogtaskManFree();
    EXPECT_EQ(FogManagerTask, nullptr);
    EXPECT_EQ(kwFogSettings().enable, 0);
    EXPECT_EQ(kwFogSettings().farZ, -100000.0f);
    EXPECT_EQ(kwFogSettings().colour & 0xFFFFFFu, 0xFFFFFFu);
}

// ---- Lights ---------------------------------------------------------------------------

std::string LightRows(int rows, std::size_t rowBytes, float first) {
    std::string out;
    for (int n = 0; n < rows; ++n)
        for (std::size_t w = 0; w < rowBytes / 4; ++w) {
            // Every word of row n holds first + n, so a value found in the table tells which row
            // it came from.
            float f = first + static_cast<float>(n);
            std::uint32_t v;
            std::memcpy(&v, &f, 4);
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (24 - 8 * i)));
        }
    return out;
}

TEST(LightFile, WholeRowsOnlyAndTheRestKeepsTheStageStart) {
    for (LightEntry& e : LightTable) e = {{0, 0, 0}, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    // Two whole rows and half of a third; then a file longer than the table.
    std::string base = LightRows(3, 32, 1.0f).substr(0, 80);
    // 80 bytes are two and a half 32-byte rows. Passing no override buffer makes the decoder fill
    // LightTableEx from the base rows.
    int rows = 0, exRows = 0;
    LightFileDecode(reinterpret_cast<const std::uint8_t*>(base.data()), base.size(), nullptr, 0, &rows, &exRows);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(LightTable[1].intensity, 2.0f);
    EXPECT_EQ(LightTable[2].intensity, 9.0f) << "the cut row is left as it was";
    EXPECT_EQ(LightTableEx[1].colour.x, 2.0f * 2.0f) << "override rows derived: colour x intensity";
    EXPECT_EQ(LightTableEx[0].flags, 0u);
    const std::string longFile = LightRows(20, 32, 1.0f), ex = LightRows(13, 48, 0.0f);
    LightFileDecode(reinterpret_cast<const std::uint8_t*>(longFile.data()), longFile.size(),
                    reinterpret_cast<const std::uint8_t*>(ex.data()), ex.size(), &rows, &exRows);
    EXPECT_EQ(rows, 12);
    EXPECT_EQ(exRows, 12);
    char name[64];
    LightCompanionName("stg30_light.bin", name, sizeof name);
    EXPECT_STREQ(name, "stg30_light_gc.bin");
}

TEST(LightFile, AMissingFileKeepsTheStageStartLights) {
    // The characters draw with row 0: a stage whose light file is missing
    // keeps the colours its start wrote instead of a black row.
    const LightEntry start{{0.0f, -0.707f, 0.707f}, 1.0f, 0.2f, 1.0f, 1.0f, 1.0f};
    LightSetEntry(0, &start);
    LightFileLoad("no_such_stage_light.bin");
    EXPECT_EQ(LightTable[0].intensity, 1.0f);
    EXPECT_EQ(LightTable[0].red, 1.0f);
    EXPECT_FLOAT_EQ(LightTableEx[0].ambient.x, 0.2f);
    LightFileDecode(reinterpret_cast<const std::uint8_t*>(""), 0, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(LightTable[0].red, 0.0f) << "a file that is there but empty clears row 0, as the loader always did";
}

TEST(ObjectLights, FalloffAndTheSelectorComingBack) {
    GameMemoryInstall();
    TaskWork player{};
    player.position = {10.0f, 0.0f, 0.0f};
    TaskWork* saved = PlayerTaskWorks[0];
    // The table now points at a local, so the old pointer has to go back before the test returns.
    PlayerTaskWorks[0] = &player;
    ASSERT_NE(EfObjLightCreate(), nullptr);
    const LightEntry lamp{{0, 0, 0}, 1.0f, 0.5f, 1.0f, 0.8f, 0.6f};
    const KwVector at{0.0f, 0.0f, 0.0f};
    EXPECT_EQ(EfObjLightAdd(0, &at, &lamp, 10.0f), nullptr) << "exactly at the range";
    // The player stands 10 away: the weight is 1 - 10 / 20 = 0.5, which takes red from 1.0 to 0.5.
    // At range 10 the weight would be 0, and no lamp is made.
    LightEntry* added = EfObjLightAdd(0, &at, &lamp, 20.0f);
    ASSERT_NE(added, nullptr);
    EXPECT_FLOAT_EQ(added->red, 0.5f) << "half the range: half the colour";
    EXPECT_FLOAT_EQ(added->direction.x, 1.0f);
    // One lamp is in already, so starting at 1 fills the list to ObjLightMax and the next add
    // finds no room.
    for (int i = 1; i < ObjLightMax; ++i) EfObjLightAdd(0, &at, &lamp, 20.0f);
    EXPECT_EQ(EfObjLightAdd(0, &at, &lamp, 20.0f), nullptr) << "16 a player";
    TaskRunLevels();
    EXPECT_EQ(LightPlayer[0], 6);
    EXPECT_EQ(EfObjLightCount(0), 0) << "lights live one frame";
    // The pass before switched the selector to row 6 and emptied the list; this one finds no lamps
    // and puts row 0 back.
    TaskRunLevels();
    EXPECT_EQ(LightPlayer[0], 0) << "no lights: back to the player's own row";
    TaskFreeAll();
    PlayerTaskWorks[0] = saved;
    MemDeferredRelease(1);
}

} // namespace
