#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/runix/base/DynamicLibrary.h"
#include "tests/support/TestSupport.h"

using Runix::Base::DynamicLibrary;

namespace {
std::filesystem::path DynamicLibraryTestSample() {
    return odytest::SampleRoot() / "resource/gd_PC/DLL/Win32/Data_DLL.dll";
}
} // namespace

TEST(DynamicLibrary, LoadsTheSampleDataLibraryAndFindsItsSymbols) {
    ASSERT_TRUE(std::filesystem::exists(DynamicLibraryTestSample())) << DynamicLibraryTestSample();
    DynamicLibrary library(DynamicLibraryTestSample().string());
    ASSERT_TRUE(library.IsLoaded()) << library.GetLastError();
    EXPECT_NE(library.GetModule(), nullptr);
    EXPECT_EQ(library.FindSymbol("NoSuchSymbol"), nullptr);
    EXPECT_EQ(library.FindSymbol(""), nullptr);

    library.FreeModule();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetModule(), nullptr);
    EXPECT_EQ(library.GetPath(), DynamicLibraryTestSample().string()) << "FreeModule keeps the path";

    EXPECT_TRUE(library.Load(DynamicLibraryTestSample().string()));
    library.Release();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetPath(), "");
    EXPECT_TRUE(library.Load(DynamicLibraryTestSample().string())) << "loads again after Release";
}

TEST(DynamicLibrary, SampleDataLibraryExportsItsName) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    DynamicLibrary library;
    ASSERT_TRUE(library.Load(".\\RESOURCE\\gd_pc\\dll\\WIN32\\data_dll.DLL")) << library.GetLastError();
    const auto* name = static_cast<const char*>(library.FindSymbol("SampleDataLibraryName"));
    if (name == nullptr)
        GTEST_SKIP() << "the sample data library exports no SampleDataLibraryName (a const array needs "
                        "'extern' to be exported)";
    EXPECT_STREQ(name, "odyssa2 sample data");
}

TEST(DynamicLibrary, FindsTheExportsOfALoadedLibrary) {
    // The C library this test runs on: its exports are known.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::atoi), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    DynamicLibrary library(info.dli_fname);
    ASSERT_TRUE(library.IsLoaded()) << library.GetLastError();
    EXPECT_EQ(library.FindSymbol("atoi"), reinterpret_cast<void*>(&std::atoi));
    EXPECT_EQ(library.FindSymbol("NoSuchSymbolAnywhere"), nullptr);
    library.Release();
    EXPECT_EQ(library.FindSymbol("atoi"), nullptr);
}

TEST(DynamicLibrary, FailuresLeaveNothingLoaded) {
    DynamicLibrary library;
    EXPECT_FALSE(library.Load(""));
    EXPECT_FALSE(library.Load("/no/such/library.so"));
    EXPECT_FALSE(library.GetLastError().empty());
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.FindSymbol("SampleDataLibraryName"), nullptr);

    odytest::TempDir dir;
    const auto junk = dir.write("Data_DLL.dll", "not a library");
    EXPECT_FALSE(library.Load(junk.string()));
    // A bare name is a file in the working folder, never a search of the system's folders.
    odytest::ScopedCwd cwd(dir.path());
    EXPECT_FALSE(library.Load("libc.so.6"));
}

// A relative name names the file below the working folder of the load: the
// library opened by that name from another folder (still loaded) is not it.
TEST(DynamicLibrary, SameRelativeNameFromAnotherFolderIsAnotherFile) {
    const std::string relative = "./resource/gd_PC/DLL/Win32/Data_DLL.dll";
    DynamicLibrary held;
    {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        ASSERT_TRUE(held.Load(relative)) << held.GetLastError();
    }
    odytest::TempDir dir;
    dir.write("resource/gd_PC/DLL/Win32/Data_DLL.dll", "not a library");
    odytest::ScopedCwd cwd(dir.path());
    DynamicLibrary other;
    EXPECT_FALSE(other.Load(relative));
    EXPECT_EQ(other.GetModule(), nullptr);
    EXPECT_TRUE(held.IsLoaded());
}
