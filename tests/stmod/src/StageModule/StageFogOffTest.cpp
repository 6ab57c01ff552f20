// The fog-off start: the fog manager runs over the stage's file (or its variant
// files) while fog itself starts switched off; a lock keeps the library's fog.
#include "src/StageModule/StageModule.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/FogTask.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using stage42test::Stage42World;

class StageFogOff : public Stage42World {
protected:
    void TearDown() override {
        FogtaskManFree();
        kwFogSettings().lock = 0;
        kwFogSettings().enable = 0;
        Stage42World::TearDown();
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(StageFogOff, TheFileLoadsUnderTheManagerWithFogOff) {
    kwFogSettings().enable = 1;
    StageFogFileStartOff("stg09_fog.bin");
    EXPECT_NE(FogManagerTask, nullptr);
    EXPECT_EQ(FogCurrent.a, &StageFogRecord);
    EXPECT_FLOAT_EQ(StageFogRecord.farZ, 2500.0f) << "the stage's record read";
    EXPECT_EQ(kwFogSettings().enable, 0);
}

TEST_F(StageFogOff, TheVariantFilesLoadIntoTheirRecords) {
    FogFile under = {}, above = {};
    const char* const files[2] = {"stg07_fog.bin", "stg07_fogB.bin"};
    FogFile* const records[2] = {&under, &above};
    kwFogSettings().enable = 1;
    StageFogVariantsStartOff(files, records, 2);
    EXPECT_NE(FogManagerTask, nullptr);
    EXPECT_FLOAT_EQ(under.farZ, 400.0f);
    EXPECT_FLOAT_EQ(above.farZ, 6000.0f);
    EXPECT_EQ(kwFogSettings().enable, 0);
}

} // namespace
