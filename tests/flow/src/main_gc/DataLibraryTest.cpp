/*
 * Loads the data library from a path relative to the working folder and looks names up in it,
 * checking that a look-up gives null before a load, after a failed load and after a release.
 */
#include <gtest/gtest.h>

#include "src/main_gc/Game.h"
#include "tests/support/TestSupport.h"

#include <cstring>

namespace {

TEST(DataLibraryLoad, LoadsTheFixedPathBelowTheResourceFolder) {
    // Drops a library another test in this process may have loaded, so the first look-up starts
    // from nothing.
    DataDllRelease();
    EXPECT_EQ(DataDllLookupText("SampleDataLibraryName"), nullptr);  // nothing loaded yet

    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_TRUE(DataLibraryLoad());
    EXPECT_EQ(DataDllLookupLandTable("objLandTable9999"), nullptr);
    EXPECT_EQ(DataDllLookupText(nullptr), nullptr);
    ASSERT_TRUE(DataLibraryLoad());  // a second load replaces the first
    const char* name = DataDllLookupText("SampleDataLibraryName");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "odyssa2 sample data");

    DataDllRelease();
    EXPECT_EQ(DataDllLookupText("SampleDataLibraryName"), nullptr);
}

TEST(DataLibraryLoad, MissingLibraryLeavesEveryLookupNull) {
    odytest::TempDir empty;
    odytest::ScopedCwd cwd(empty.path());
    EXPECT_FALSE(DataLibraryLoad());
    EXPECT_EQ(DataDllLookupText("SampleDataLibraryName"), nullptr);
    DataDllRelease();
}

} // namespace
