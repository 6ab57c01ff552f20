// Camera files: decoding with bounds, the combined and separate forms, the sample
// stage's file; camera areas: entry, release, gates and collision volumes.
#include "src/file_ctl/FileCtl.h"
#include "tests/support/TestSupport.h"
#include "tests/world/src/Camera/CameraTestSupport.h"
#include "tools/camera/CameraFileBuilder.h"

#include <fstream>

namespace {

using camtest::CameraTest;

camfile::SetRow Sphere(std::uint32_t mode, std::uint32_t adjust, std::uint32_t level, KwVector c, float r) {
    const float centre[3] = {c.x, c.y, c.z}, size[3] = {r, 0.0f, r * r};
    const std::int32_t rot[3] = {0, 0, 0};
    return camfile::SetRow(mode, adjust, level, 1, centre, rot, size);
}

camfile::SetRow Box(std::uint32_t mode, std::uint32_t level, KwVector c, KwVector half, std::int32_t yaw = 0,
                    std::uint32_t shape = 3) {
    const float centre[3] = {c.x, c.y, c.z}, size[3] = {half.x, half.y, half.z};
    const std::int32_t rot[3] = {0, yaw, 0};
    return camfile::SetRow(mode, 0, level, shape, centre, rot, size);
}

void Load(const std::vector<camfile::SetRow>& rows) {
    const auto bytes = camfile::EncodeSetRows(rows);
    ASSERT_EQ(CameraSetDecode(bytes.data(), bytes.size(), CameraSetTable0, CameraSet0Rows),
              static_cast<int>(rows.size()));
}

TEST_F(CameraTest, SetRowsAndLineRecordsDecodeFieldByField) {
    auto row = Sphere(CamFix, AdjThree2, 4, {1.5f, -2.0f, 3.0f}, 10.0f);
    row.F(13, 7.25f).U(18, 0x1234);
    Load({row});
    const CameraSetRow& r = CameraSetTable0[0];
    EXPECT_EQ(r.U(0), CamFix);
    EXPECT_EQ(r.U(1), AdjThree2);
    EXPECT_EQ(r.U(2), 4u);
    EXPECT_FLOAT_EQ(r.F(5), -2.0f);
    EXPECT_FLOAT_EQ(r.F(12), 100.0f);
    EXPECT_FLOAT_EQ(r.F(13), 7.25f);
    EXPECT_EQ(r.U(18), 0x1234u);

    const auto lines = camfile::SampleStageLines();
    const auto bytes = camfile::EncodeLines(lines);
    ASSERT_EQ(CameraLineDecode(bytes.data(), bytes.size(), CameraLines[0], CameraLineRecords), 3);
    EXPECT_FLOAT_EQ(CameraLines[0][2].point.z, 200.0f);
    EXPECT_EQ(CameraLines[0][1].neighbour[0], 0);
    EXPECT_EQ(CameraLines[0][1].next, 2);
    EXPECT_EQ(CameraLines[0][2].next, -1);
    EXPECT_EQ(CameraLines[0][0].start, 1);

    // A table's room bounds what may be loaded into it.
    std::vector<std::uint8_t> big((CameraSet12Rows + 1) * CameraSetRowBytes, 0);
    EXPECT_EQ(CameraSetDecode(big.data(), big.size(), CameraSetTable1, CameraSet12Rows), -1);
}

TEST_F(CameraTest, CombinedFileHeaderAndPartsAreBounded) {
    const auto set = camfile::EncodeSetRows({Sphere(CamFix, 0, 2, {0, 0, 0}, 5)});
    const auto demoSet = camfile::EncodeSetRows({Sphere(CamLeave, 0, 3, {0, 0, 0}, 5), Sphere(CamLeave, 0, 3, {9, 0, 0}, 5)});
    const auto lines = camfile::EncodeLines(camfile::SampleStageLines());
    // Demo play with only two parts uses parts 1 and 2.
    auto two = camfile::EncodeCombined({set, lines});
    ASSERT_TRUE(CameraCombinedDecode(two.data(), two.size(), true));
    EXPECT_EQ(CameraSetTable0[0].U(0), CamFix);
    EXPECT_EQ(CameraLineCount[0], 3);
    EXPECT_EQ(CameraLineCount[1], 3);
    // Demo play with four parts uses parts 3 and 4.
    CameraDataClear();
    auto four = camfile::EncodeCombined({set, lines, demoSet, lines});
    ASSERT_TRUE(CameraCombinedDecode(four.data(), four.size(), true));
    EXPECT_EQ(CameraSetTable0[0].U(0), CamLeave);
    EXPECT_EQ(CameraSetTable0[1].U(0), CamLeave);

    // Damaged headers: a count above 7, sizes past the data, a truncated header.
    auto tooMany = two;
    tooMany[3] = 8;
    EXPECT_FALSE(CameraCombinedDecode(tooMany.data(), tooMany.size(), false));
    auto pastEnd = two;
    pastEnd[7] = 0xFF; // first size grows by 255
    EXPECT_FALSE(CameraCombinedDecode(pastEnd.data(), pastEnd.size(), false));
    auto huge = two;
    huge[4] = 0x7F;
    EXPECT_FALSE(CameraCombinedDecode(huge.data(), huge.size(), false));
    EXPECT_FALSE(CameraCombinedDecode(two.data(), 20, false));
    // A part larger than its table.
    std::vector<std::uint8_t> bigSet((CameraSet0Rows + 2) * CameraSetRowBytes, 0);
    auto tooBig = camfile::EncodeCombined({bigSet, lines});
    EXPECT_FALSE(CameraCombinedDecode(tooBig.data(), tooBig.size(), false));
}

TEST_F(CameraTest, DamagedCombinedFilesNeverReadPastTheirData) {
    // Seeded random damage of a good file: every result is either a clean refusal
    // or tables filled from inside the data.
    const auto good = camfile::EncodeCombined({camfile::EncodeSetRows(camfile::SampleStageRows()),
                                               camfile::EncodeLines(camfile::SampleStageLines())});
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(next() % 6);
        for (int f = 0; f < flips; ++f) bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next());
        const std::size_t cut = round % 3 == 0 ? next() % bytes.size() : bytes.size();
        std::vector<std::uint8_t> exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CameraDataClear();
        CameraCombinedDecode(exact.data(), exact.size(), round % 2 == 0);
        EXPECT_LE(CameraLineCount[0], CameraLineRecords);
    }
}

TEST_F(CameraTest, SeparateFilesLoadWithDemoAndCharacterVariants) {
    odytest::TempDir dir;
    const auto gd = dir.path() / "resource" / "gd_PC";
    std::filesystem::create_directories(gd);
    const std::string s = CameraCharacterLetter(0);
    ASSERT_TRUE(camfile::WriteBytes(gd / camfile::SetFileName(5, "", ""),
                                    camfile::EncodeSetRows({Sphere(CamFix, 0, 2, {0, 0, 0}, 5)})));
    ASSERT_TRUE(camfile::WriteBytes(gd / camfile::SetFileName(5, "", "D"),
                                    camfile::EncodeSetRows({Sphere(CamLeave, 0, 2, {0, 0, 0}, 5)})));
    ASSERT_TRUE(camfile::WriteBytes(gd / camfile::SetFileName(5, s, ""),
                                    camfile::EncodeSetRows({Sphere(CamPoint, 0, 3, {0, 0, 0}, 5)})));
    ASSERT_TRUE(camfile::WriteBytes(gd / camfile::LineFileName(5, ""),
                                    camfile::EncodeLines(camfile::SampleStageLines())));
    odytest::ScopedCwd cwd(dir.path());
    StageNumber = 5;
    CameraDataLoad();
    EXPECT_EQ(CameraSetTable0[0].U(0), CamFix);
    EXPECT_EQ(CameraSetTable1[0].U(0), CamPoint);
    EXPECT_EQ(CameraSetTable2[0].U(0), 0u);
    EXPECT_EQ(CameraLineCount[0], 3);
    DemoMode = 1;
    CameraDataLoad();
    EXPECT_EQ(CameraSetTable0[0].U(0), CamLeave);
    EXPECT_EQ(CameraSetTable1[0].U(0), 0u);
    EXPECT_EQ(CameraLineCount[0], 0);
    // A file larger than its table is refused; the table stays empty.
    std::vector<camfile::SetRow> many(CameraSet12Rows + 5, Sphere(CamFix, 0, 2, {0, 0, 0}, 5));
    ASSERT_TRUE(camfile::WriteBytes(gd / camfile::SetFileName(5, s, ""), camfile::EncodeSetRows(many)));
    DemoMode = 0;
    CameraDataLoad();
    EXPECT_EQ(CameraSetTable1[0].U(0), 0u);
}

TEST_F(CameraTest, SampleStageCameraFileLoads) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    StageNumber = 1;
    CameraDataLoad();
    EXPECT_EQ(CameraSetTable0[0].U(0), CamFix);
    EXPECT_EQ(CameraSetTable0[1].U(0), CamPoint);
    EXPECT_EQ(CameraSetTable0[2].U(0), CamCollision);
    EXPECT_EQ(CameraLineCount[0], 3);
    StageNumber = 2; // no camera files: everything empty
    CameraDataLoad();
    EXPECT_EQ(CameraSetTable0[0].U(0), 0u);
}

TEST_F(CameraTest, AreasSetLevelsAndReleaseThemWhenLeft) {
    StageNumber = 60;
    CameraInit(1);
    Task* player = AddPlayer(0, {0, 0, 0});
    Load({Sphere(CamFix, AdjThree1, 2, {0, 0, 0}, 20), Sphere(CamLeave, AdjNone, 4, {15, 0, 0}, 10)});
    Move(player, {10, 0, 0}); // inside both
    Update();
    EXPECT_EQ(CameraGetMode(0, 2), CamFix);
    EXPECT_EQ(CameraGetMode(0, 4), CamLeave);
    EXPECT_EQ(CameraTopLevel(0), 4);
    EXPECT_EQ(B().modes[4].areaKind, 1u);
    EXPECT_EQ(B().modes[4].param, &CameraSetTable0[1]);
    // While the higher level is the top, the lower row restarts each update.
    B().modes[2].frames = 7;
    Update();
    EXPECT_EQ(B().modes[2].frames, 0u);
    // Leaving the top area releases it; level 2 is now the top and still holds.
    Move(player, {-10, 0, 0});
    Update();
    EXPECT_EQ(CameraTopLevel(0), 2);
    EXPECT_EQ(CameraGetMode(0, 4), 0u);
    EXPECT_EQ(B().adjusts[2].mode, AdjThree1);
    // Leaving everything drops to level 0.
    Move(player, {100, 0, 0});
    Update();
    EXPECT_EQ(CameraTopLevel(0), 0);
    // Re-entering sets the mode again.
    Move(player, {0, 0, 0});
    Update();
    EXPECT_EQ(CameraTopLevel(0), 2);
}

TEST_F(CameraTest, OnlyTheTopIsTestedForLeaving) {
    StageNumber = 60;
    CameraInit(1);
    Task* player = AddPlayer(0, {0, 0, 0});
    Load({Sphere(CamFix, 0, 2, {0, 0, 0}, 20)});
    Update();
    ASSERT_EQ(CameraTopLevel(0), 2);
    CameraPushMode(0, CamFix2); // code pushes level 3
    Move(player, {100, 0, 0});
    Update();
    EXPECT_EQ(CameraGetMode(0, 2), CamFix); // left, but not the top
    CameraReleaseMode(0, 3);
    Update();
    EXPECT_EQ(CameraTopLevel(0), 0);
}

TEST_F(CameraTest, GatesFireOncePerCrossingAndBoxesTurn) {
    StageNumber = 60;
    CameraInit(1);
    Task* player = AddPlayer(0, {0, 0, -6});
    Move(player, {0, 0, -5});
    // A gate at the origin facing z, 10 wide, 10 high; a box turned by 45 degrees.
    Load({Box(CamLeave, 3, {0, 0, 0}, {10, 10, 0}, 0, 2), Box(CamFix, 2, {100, 0, 0}, {20, 5, 2}, 8192)});
    Update();
    EXPECT_EQ(CameraTopLevel(0), 0);
    Move(player, {0, 0, 5}); // crossed
    Update();
    EXPECT_EQ(CameraTopLevel(0), 3);
    EXPECT_EQ(B().modes[3].areaKind, 2u);
    Move(player, {0, 0, 7}); // gates are not released by leaving
    Update();
    EXPECT_EQ(CameraTopLevel(0), 3);
    CameraReleaseMode(0, 3);
    Move(player, {20, 0, 9}); // still on the far side, outside the gate's reach
    Update();
    EXPECT_EQ(CameraTopLevel(0), 0);

    // The box's long axis runs along the diagonal: (110, 0, -10) is inside the turned
    // box, (110, 0, 10) is not (with either turn direction, one of the two is).
    Move(player, {110, 0, -10});
    Update();
    const bool first = CameraTopLevel(0) == 2;
    CameraReleaseMode(0, 2);
    Move(player, {110, 0, 10});
    Update();
    const bool second = CameraTopLevel(0) == 2;
    EXPECT_NE(first, second);
}

TEST_F(CameraTest, RowsOutsideTheTablesAreRefused) {
    StageNumber = 60;
    CameraInit(1);
    AddPlayer(0, {0, 0, 0});
    auto badMode = Sphere(99, 0, 2, {0, 0, 0}, 20);
    auto badAdjust = Sphere(CamFix, 40, 3, {0, 0, 0}, 20);
    auto badLevel = Sphere(CamFix, 0, 16, {0, 0, 0}, 20);
    auto badShape = Sphere(CamFix, 0, 5, {0, 0, 0}, 20);
    badShape.U(3, 7);
    Load({badMode, badAdjust, badLevel, badShape});
    Update(3);
    EXPECT_EQ(CameraTopLevel(0), 0);
}

TEST_F(CameraTest, CollisionVolumesPushTheCameraOut) {
    StageNumber = 60;
    CameraInit(1);
    AddPlayer(0, {0, 0, 0});
    Load({Sphere(CamCollision, 0, 0, {0, 0, 0}, 10), Box(CamCollision, 0, {100, 0, 0}, {10, 10, 20})});
    CameraWorking.pos = {3, 4, 0};
    EXPECT_EQ(CameraCollisionAreas(CameraSetTable(0), 0), 1);
    EXPECT_NEAR(camtest::Dist(CameraWorking.pos, {0, 0, 0}), 10.0f, 1e-3f);
    // In the box the shallowest side wins: x depth 2, y depth 9, z depth 15.
    CameraWorking.pos = {108, 1, 5};
    EXPECT_EQ(CameraCollisionAreas(CameraSetTable(0), 0), 1);
    EXPECT_NEAR(CameraWorking.pos.x, 110.0f, 1e-3f);
    EXPECT_NEAR(CameraWorking.pos.z, 5.0f, 1e-3f);
    // A run-time area is added to the first free row and cleared with the others.
    const std::uint32_t words[10] = {1, 0, 0, 0, 0, 0, 0, 0x41200000u /*10*/, 0, 0x42C80000u /*100*/};
    CameraSetRow* row = CameraAddCollisionArea(words);
    ASSERT_EQ(row, &CameraSetTable0[2]);
    EXPECT_EQ(row->U(0), CamCollision);
    EXPECT_EQ(row->U(2), 1u);
    CameraClearAddedAreas();
    EXPECT_EQ(CameraSetTable0[2].U(0), 0u);
    EXPECT_EQ(CameraSetTable0[0].U(0), CamCollision); // file rows stay
}

TEST_F(CameraTest, ColliLrLocksRotationWhileTheTargetIsInside) {
    StageNumber = 60;
    CameraInit(1);
    AddPlayer(0, {0, 0, 0});
    Load({Sphere(CamColliLr, 0, 0, {0, 0, 0}, 10)});
    CameraWorking.target = {1, 0, 0};
    CameraWorking.pos = {1, 0, 40};
    CameraCurrentScreen = 0;
    CameraCollide();
    EXPECT_EQ(CameraRotationLock[0], 1);
    CameraWorking.target = {50, 0, 0};
    CameraCollide();
    EXPECT_EQ(CameraRotationLock[0], 0);
}

} // namespace
