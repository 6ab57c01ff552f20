// Pictures from packs and loose files on the null device: path splitting, the
// shared pack, and which mip chain each source gets.
#include <gtest/gtest.h>

#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/RenderDevice.h"
#include "graphics/rendercore/Resources.h"
#include "platform/loading/Loading.h"
#include "platform/memory/DeferredFree.h"
#include "platform/resource/PakTexture.h"
#include "platform/resource/Resource.h"
#include "platform/runix/resource/PakArchive.h"
#include "tests/support/TestSupport.h"
#include "tools/pak/PakBuild.h"
#include "tools/picture/PictureBuild.h"

#include <string>
#include <vector>

namespace {

namespace rc = Runix::RenderCore;

pakbuild::PakImageEntry PakTexTestEntry(const std::string& name, const std::string& bytes) {
    pakbuild::PakImageEntry e;
    e.name = name;
    e.sourcePath = pakbuild::NormalisePakName(name);
    e.bytes = bytes;
    return e;
}

// A resource tree in a temporary folder (the working folder) and a null device.
//   VKC/pics.pak   pics\a.dds (8 x 8 with its chain), pics\b.png, pics\bad.dds
//   VKC/c.dds      loose, one level
//   VKC/pics/missing.dds  loose, never read: its pack exists
class PakTextureTest : public ::testing::Test {
protected:
    PakTextureTest() : cwd_(dir_.path()) {}
    void SetUp() override {
        ResetLoadingHooks();
        SetResourceDataFolder(kResourceDefaultDataFolder);
        NowLoadingMode = 1;
        device_ = rc::CreateNullRenderDevice(640, 480);
        rc::SetRenderDevice(device_);
        const std::string dds = picbuild::BuildDds(picbuild::SolidPicture(8, 8, 0xFF0000FFu), true);
        dir_.write("resource/gd_PC/VKC/pics.pak",
                   pakbuild::BuildPakImage({PakTexTestEntry("pics\\a.dds", dds),
                                            PakTexTestEntry("pics\\b.png", picbuild::BuildPng(picbuild::SolidPicture(
                                                                               8, 8, 0x00FF00FFu))),
                                            PakTexTestEntry("pics\\bad.dds", "DDS broken")}));
        dir_.write("resource/gd_PC/VKC/c.dds", picbuild::BuildDds(picbuild::SolidPicture(8, 8, 0x0000FFFFu)));
        dir_.write("resource/gd_PC/VKC/pics/missing.dds", dds);
    }
    void TearDown() override {
        PakRelease();
        rc::SetRenderDevice(nullptr);
        delete device_;
        ResetLoadingHooks();
        DeferredFreeUpdate(1);
    }

    odytest::TempDir dir_;
    const std::filesystem::path sample_ = odytest::SampleRoot(); // before the working folder changes
    odytest::ScopedCwd cwd_;
    rc::RenderDevice* device_ = nullptr;
};

TEST(TexturePathSplit, FolderParentPackAndFile) {
    struct Case {
        const char* path;
        const char* folder;
        const char* parent;
        const char* pack;
        const char* file;
    };
    const Case cases[] = {
        {"VKC\\titlemenu\\title_1.dds", "VKC\\titlemenu", "VKC", "titlemenu", "title_1.dds"},
        {"\\VKC\\upsell\\frame.png", "\\VKC\\upsell", "\\VKC", "upsell", "frame.png"},
        {"VKC\\x.png", "VKC", "VKC", "", "x.png"},
        {"a/b\\c/d.dds", "a/b\\c", "a/b", "c", "d.dds"},
        {"plain.dds", "", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TexturePathParts parts = SplitTexturePath(c.path);
        EXPECT_EQ(parts.folder, c.folder);
        EXPECT_EQ(parts.parent, c.parent);
        EXPECT_EQ(parts.pack, c.pack);
        EXPECT_EQ(parts.file, c.file);
    }
    SetResourceDataFolder(kResourceDefaultDataFolder);
    EXPECT_EQ(TexturePackPath(SplitTexturePath("VKC\\titlemenu\\title_1.dds")), "./resource/gd_PC/VKC\\titlemenu.pak");
    EXPECT_EQ(TexturePackPath(SplitTexturePath("VKC\\x.png")), "./resource/gd_PC/VKC\\.pak");
}

TEST_F(PakTextureTest, PathLoadsPickPackOrLooseFileAndTheirMipChains) {
    struct Case {
        const char* path;
        int mips; // -1: no picture
    };
    const Case cases[] = {
        {"VKC\\pics\\a.dds", 4},        // from the pack: the full chain
        {"\\VKC\\Pics\\A.dds", 4},      // leading separator, any case
        {"VKC\\pics\\b.png", 1},        // a ".png" path: one level
        {"VKC\\c.dds", 4},              // no pack "VKC\.pak": the loose file, full chain
        {"VKC\\pics\\missing.dds", -1}, // the pack exists: no loose file is tried
        {"VKC\\pics\\bad.dds", -1},     // refused picture
        {"VKC\\none\\x.dds", -1},       // neither pack nor file
        {"nothing.dds", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TextureHolder* holder = TextureLoadByPath(c.path);
        if (c.mips < 0) {
            EXPECT_EQ(holder, nullptr);
            continue;
        }
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->desc.texture, nullptr);
        EXPECT_TRUE(holder->desc.texture->IsValid());
        EXPECT_EQ(holder->desc.texture->GetWidth(), 8u);
        EXPECT_EQ(holder->desc.texture->GetMipCount(), static_cast<std::uint32_t>(c.mips));
        TextureHolderDelete(holder);
    }
}

TEST_F(PakTextureTest, SharedPackGivesOneLevelPicturesUntilReleased) {
    EXPECT_EQ(PakTextureLoad("pics\\a.dds"), nullptr); // nothing open yet

    LoadingActive = 0;
    PakLoad("\\VKC\\PICS.pak");
    EXPECT_EQ(LoadingActive, 1); // opened on the loading worker
    ASSERT_NE(PakSharedArchive, nullptr);
    ASSERT_NE(PakSharedData, nullptr);
    TextureHolder* a = PakTextureLoad("\\pics\\a.dds");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->desc.texture->GetMipCount(), 1u);
    EXPECT_EQ(PakTextureLoad("\\pics\\bad.dds"), nullptr);
    EXPECT_EQ(PakTextureLoad("\\pics\\none.dds"), nullptr);
    TextureHolderDelete(a);

    // A second open replaces the first; a missing pack leaves an empty one.
    PakLoad("\\VKC\\missing.pak");
    ASSERT_NE(PakSharedData, nullptr);
    EXPECT_EQ(PakSharedData->FileCount(), 0u);
    EXPECT_EQ(PakTextureLoad("\\pics\\a.dds"), nullptr);

    PakRelease();
    EXPECT_EQ(PakSharedArchive, nullptr);
    EXPECT_EQ(PakSharedData, nullptr);
}

TEST_F(PakTextureTest, SampleTitleMenuPicturesLoadByPath) {
    odytest::ScopedCwd sample(sample_);
    TextureHolder* dds = TextureLoadByPath("VKC\\titlemenu\\title_1.dds");
    TextureHolder* png = TextureLoadByPath("\\VKC\\titlemenu\\title_2.png");
    ASSERT_NE(dds, nullptr);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(dds->desc.texture->GetMipCount(), 6u); // 32 x 32 with its chain
    EXPECT_EQ(png->desc.texture->GetMipCount(), 1u);
    TextureHolderDelete(dds);
    TextureHolderDelete(png);
}

} // namespace
