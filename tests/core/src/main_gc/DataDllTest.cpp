/*
 * Checks that the data library can be loaded, searched by export name and released, using a small
 * test library built for the purpose. Each test moves the working directory into its own temporary
 * tree, so the loader's relative path finds either the installed copy or nothing. The loaded
 * handle is global, so the fixture releases it both before and after a test.
 */
#include "src/main_gc/DataDll.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class DataLibrary : public ::testing::Test {
protected:
    void SetUp() override { DataDllRelease(); }
    void TearDown() override { DataDllRelease(); }
    // Installs the test library at the data library's place in a fresh tree.
    void InstallTestLibrary() {
        const auto target = dir_.path() / "resource/gd_PC/DLL/Win32/Data_DLL.dll";
        // copy_file does not create missing directories, so the tree has to exist first.
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(ODYSSA_TEST_DATALIB, target);
    }
    odytest::TempDir dir_;
};

TEST_F(DataLibrary, LookupFindsExportedRecordsByName) {
    InstallTestLibrary();
    odytest::ScopedCwd cwd(dir_.path());
    // Without a loaded library a lookup gives null rather than failing.
    EXPECT_EQ(DataDllLookup("objLandTable99"), nullptr); // before the load
    ASSERT_EQ(DataDllLoad(), 1);
    const auto* table = static_cast<const int*>(DataDllLookup("objLandTable99"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 99);
    EXPECT_STREQ(static_cast<const char*>(DataDllLookup("texlist_test")), "texlist of the test library");
    EXPECT_EQ(DataDllLookup("objLandTable98"), nullptr);
    EXPECT_EQ(DataDllLookup(nullptr), nullptr);

    // Loading again replaces the handle; lookups keep working.
    ASSERT_EQ(DataDllLoad(), 1);
    EXPECT_NE(DataDllLookup("objLandTable99"), nullptr);
    DataDllRelease();
    EXPECT_EQ(DataDllHandle, nullptr);
    EXPECT_EQ(DataDllLookup("objLandTable99"), nullptr);
}

TEST_F(DataLibrary, MissingLibraryLoadsNothingAndLooksUpNull) {
    odytest::ScopedCwd cwd(dir_.path());
    EXPECT_EQ(DataDllLoad(), 0);
    EXPECT_EQ(DataDllLookup("objLandTable99"), nullptr);
}

} // namespace
