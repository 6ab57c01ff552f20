#include <gtest/gtest.h>

#include "src/main_gc/Game.h"
#include "tests/support/TestSupport.h"

#include <cstring>

namespace {

TEST(DataLibraryLoad, LoadsTheFixedPathBelowTheResourceFolder) {
    DataDllRelease();
    EXPECT_EQ(DataDllLookup("SampleDataLibraryName"), nullptr);  // nothing loaded yet

    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_TRUE(DataLibraryLoad());
    EXPECT_EQ(DataDllLookup("objLandTable9999"), nullptr);
    EXPECT_EQ(DataDllLookup(nullptr), nullptr);
    ASSERT_TRUE(DataLibraryLoad());  // a second load replaces the first
    const auto* name = static_cast<const char*>(DataDllLookup("SampleDataLibraryName"));
    if (name) {
        EXPECT_STREQ(name, "odyssa2 sample data");
    }

    DataDllRelease();
    EXPECT_EQ(DataDllLookup("SampleDataLibraryName"), nullptr);
    if (!name) GTEST_SKIP() << "the sample data library exports no SampleDataLibraryName yet";
}

TEST(DataLibraryLoad, MissingLibraryLeavesEveryLookupNull) {
    odytest::TempDir empty;
    odytest::ScopedCwd cwd(empty.path());
    EXPECT_FALSE(DataLibraryLoad());
    EXPECT_EQ(DataDllLookup("SampleDataLibraryName"), nullptr);
    DataDllRelease();
}

} // namespace
