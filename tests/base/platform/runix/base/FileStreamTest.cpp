/*
 * Checks file access at two levels: a stream opened in one of several modes, and a loader that
 * reads a whole file into memory, in chunks if asked. The stream tests carry one file through
 * create, append, read and truncate, so each step relies on the contents the step before it left.
 * The loader tests compare the loaded bytes with what was written and follow the progress
 * callback. Files are made in temporary folders, so the tests share nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/runix/base/FileLoader.h"
#include "platform/runix/base/FileStream.h"
#include "tests/support/TestSupport.h"

using Runix::Base::FileLoader;
using Runix::Base::FileStream;

TEST(FileStream, ClosedStreamFailsEveryOperation) {
    FileStream stream;
    char byte = 0;
    // 99 is a marker: still finding it after the failed Read and Write shows that they leave the
    // count alone.
    std::size_t done = 99;
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), -1);
    // A closed stream counts as being at its end, so a loop that reads until IsEOF stops.
    EXPECT_TRUE(stream.IsEOF());
    EXPECT_FALSE(stream.Read(&byte, 1, &done));
    EXPECT_FALSE(stream.Write(&byte, 1, &done));
    EXPECT_EQ(done, 99u);
    EXPECT_FALSE(stream.Rewind());
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ(stream.Tell(), -1);
}

TEST(FileStream, ModesCreateTruncateAppendAndRead) {
    odytest::TempDir dir;
    const std::string path = (dir.path() / "data.bin").string();
    FileStream stream;

    EXPECT_FALSE(stream.Open(path, FileStream::kModeRead)) << "rb does not create";
    ASSERT_TRUE(stream.Open(path, FileStream::kModeReadWriteNew));
    std::size_t done = 0;
    EXPECT_TRUE(stream.Write("hello", 5, &done));
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(stream.GetSize(), 5);
    EXPECT_EQ(stream.Tell(), 5) << "GetSize keeps the position";
    EXPECT_TRUE(stream.Close());

    ASSERT_TRUE(stream.Open(path, FileStream::kModeAppendRead));
    // The stream is left open on purpose. The read below finds all 7 bytes only if the next Open
    // closes this file and so gets the two appended ones written out.
    EXPECT_TRUE(stream.Write("!!", 2));
    ASSERT_TRUE(stream.Open(path, FileStream::kModeRead)) << "Open closes the earlier file first";
    char text[16] = {};
    // 16 bytes are asked for and 7 exist. A short read still succeeds, so the caller must go by
    // the count; it also sets the end-of-file state, which Rewind clears again.
    EXPECT_TRUE(stream.Read(text, sizeof(text), &done));
    EXPECT_EQ(done, 7u);
    EXPECT_EQ(std::string(text, done), "hello!!");
    EXPECT_TRUE(stream.IsEOF());
    EXPECT_TRUE(stream.Rewind());
    EXPECT_FALSE(stream.IsEOF());

    ASSERT_TRUE(stream.Open(path, FileStream::kModeReadWrite));
    EXPECT_TRUE(stream.Write("J", 1));
    ASSERT_TRUE(stream.Open(path, FileStream::kModeWrite));
    EXPECT_EQ(stream.GetSize(), 0) << "wb truncates";
    stream.Close();

    // Numbers that name no mode are refused, just below the range as well as far above it.
    for (int mode : {5, -1, 100}) EXPECT_FALSE(stream.Open(path, mode)) << "mode " << mode;
    EXPECT_EQ(stream.GetPath(), path);
}

TEST(FileStream, ExistsAndDelete) {
    odytest::TempDir dir;
    const auto file = dir.write("Sub/File.TXT", "x");
    EXPECT_TRUE(FileStream::Exists(file.string()));
    EXPECT_TRUE(FileStream::Exists((dir.path() / "sub\\file.txt").string())) << "found through the resolver";
    EXPECT_FALSE(FileStream::Exists((dir.path() / "Sub").string())) << "a folder is not a file";
    EXPECT_FALSE(FileStream::Delete((dir.path() / "Sub").string()));
    EXPECT_TRUE(FileStream::Delete((dir.path() / "SUB/FILE.txt").string()));
    EXPECT_FALSE(FileStream::Exists(file.string()));
    EXPECT_FALSE(FileStream::Delete(file.string()));
}

TEST(FileLoader, LoadsWholeFilesInChunksAndEmptyFiles) {
    odytest::TempDir dir;
    std::string bytes;
    // 31 is odd, so the products run through all 256 byte values, zero included. A loader that
    // stopped at a zero byte or altered some value would fail the comparison.
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 31));
    const auto file = dir.write("blob.bin", bytes);

    FileLoader whole;
    ASSERT_TRUE(whole.Load(file.string()));
    ASSERT_EQ(whole.DataSize(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.Data()), whole.DataSize()), bytes);

    FileLoader chunked;
    int calls = 0;
    chunked.SetChunkSize(300);
    // The callback gets the bytes loaded so far, starting at 0. With 1000 bytes in chunks of 300
    // it sees 0, 300, 600 and 900, hence four calls and none at 1000.
    chunked.SetProgress([&](const std::string&, int, std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, 1000u);
        EXPECT_EQ(done, static_cast<std::uint64_t>(calls) * 300);
        ++calls;
        return true;
    });
    ASSERT_TRUE(chunked.Load(file.string()));
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunked.Data()), chunked.DataSize()), bytes);
    chunked.Release();
    EXPECT_EQ(chunked.Data(), nullptr);
    EXPECT_EQ(chunked.DataSize(), 0u);

    FileLoader aborted;
    aborted.SetChunkSize(300);
    // Returns true at 0 and false at 300, so the load is given up at the second call.
    aborted.SetProgress([](const std::string&, int, std::uint64_t done, std::uint64_t) { return done < 300; });
    EXPECT_FALSE(aborted.Load(file.string())) << "a progress callback may stop the load";

    FileLoader empty;
    // An empty file is a successful load of 0 bytes; only the return value tells it from a missing
    // one.
    EXPECT_TRUE(empty.Load(dir.write("empty.bin", "").string()));
    EXPECT_EQ(empty.DataSize(), 0u);

    FileLoader missing;
    EXPECT_FALSE(missing.Load((dir.path() / "missing.bin").string()));
    EXPECT_FALSE(missing.Load(""));
    EXPECT_EQ(missing.Data(), nullptr);
}
