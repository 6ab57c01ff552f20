/*
 * Checks the pure string helpers for paths, which work without touching the disk: separator runs
 * collapse to one chosen separator, and splitting off a name or folder accepts both kinds.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/runix/base/Path.h"

using Runix::Base::DirectoryOf;
using Runix::Base::FileNameOf;
using Runix::Base::IntToString;
using Runix::Base::NormalizePath;
using Runix::Base::NormalizeSeparators;

TEST(Path, NormalizeSeparatorsTable) {
    // A separator of '\0' falls back to the backslash.
    const struct { const char* in; char sep; const char* out; } cases[] = {
        {"a//b\\\\c", '\\', "a\\b\\c"},
        {"/lead/x", '\\', "\\lead\\x"},
        {"a/\\/b", '/', "a/b"},
        {"a/b", '\0', "a\\b"},
        {"", '\\', ""},
        {"noseparator", '\\', "noseparator"},
        {".\\Config\\StageSelectConfig.ini", '/', "./Config/StageSelectConfig.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeSeparators(c.in, c.sep), c.out) << c.in;
    EXPECT_EQ(NormalizePath("x//y\\\\z"), "x\\y\\z");
}

TEST(Path, LongPathsAreNotCut) {
    std::string longPath;
    for (int i = 0; i < 1000; ++i) longPath += "dir//";
    longPath += "file";
    const std::string normal = NormalizePath(longPath);
    // Each "dir//" shrinks to the four characters "dir\", and "file" adds four more: 4004.
    EXPECT_EQ(normal.size(), 1000u * 4 + 4);
    EXPECT_EQ(FileNameOf(normal), "file");
}

TEST(Path, FileNameAndDirectory) {
    EXPECT_EQ(FileNameOf("folder/sub\\file.dat"), "file.dat");
    // The folder part comes back with backslashes and a closing one, so a plain name yields just
    // "\".
    EXPECT_EQ(DirectoryOf("folder/sub\\file.dat"), "folder\\sub\\");
    EXPECT_EQ(FileNameOf("folder\\sub/file.dat"), "file.dat");
    EXPECT_EQ(DirectoryOf("folder\\sub/file.dat"), "folder\\sub\\");
    EXPECT_EQ(FileNameOf("plain.txt"), "plain.txt");
    EXPECT_EQ(DirectoryOf("plain.txt"), "\\");
    EXPECT_EQ(FileNameOf("dir/"), "");
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToString(0), "0");
}
