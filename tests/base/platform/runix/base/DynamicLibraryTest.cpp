#include <gtest/gtest.h>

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

TEST(DynamicLibrary, LoadsTheSampleDataLibraryAndFindsItsExports) {
    ASSERT_TRUE(std::filesystem::exists(DynamicLibraryTestSample())) << DynamicLibraryTestSample();
    DynamicLibrary library(DynamicLibraryTestSample().string());
    ASSERT_TRUE(library.IsLoaded()) << library.GetLastError();
    EXPECT_NE(library.GetModule(), nullptr);
    EXPECT_NE(library.FindExport("SampleDataLibraryName"), 0u);
    EXPECT_EQ(library.FindExport("NoSuchSymbol"), 0u);
    EXPECT_EQ(library.FindExport(""), 0u);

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
    const std::uint32_t rva = library.FindExport("SampleDataLibraryName");
    ASSERT_NE(rva, 0u);
    const char text[] = "odyssa2 sample data";
    const std::uint8_t* bytes = library.GetModule()->At(rva, sizeof text);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, text, sizeof text), 0);
}

// A native shared object at the library's path is a file like any other:
// it is read, refused as no PE32 image, and nothing of it runs.
TEST(DynamicLibrary, ANativeLibraryIsReadAsDataAndRefused) {
    const std::filesystem::path native = "/proc/self/exe";
    DynamicLibrary library;
    EXPECT_FALSE(library.Load(native.string()));
    EXPECT_NE(library.GetLastError().find("not a PE32"), std::string::npos) << library.GetLastError();
    EXPECT_FALSE(library.IsLoaded());
}

TEST(DynamicLibrary, FailuresLeaveNothingLoaded) {
    DynamicLibrary library;
    EXPECT_FALSE(library.Load(""));
    EXPECT_FALSE(library.Load("/no/such/library.so"));
    EXPECT_FALSE(library.GetLastError().empty());
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.FindExport("SampleDataLibraryName"), 0u);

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
