// Sample pictures of the pause menu: VKC/PauseMenu.pak with the item frames of
// the three language groups (pausemenu_<group>_<items>.png, items 1 = six, 2 =
// five, 3 = four) and the message box (pausemenu_message_box.png). Each is a
// tiny generated picture; the frames' shade tells group and size apart.
#include "tools/common/ToolFiles.h"
#include "tools/pak/PakBuild.h"
#include "tools/picture/PictureBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

pakbuild::PakImageEntry PausePicturesEntry(const std::string& name, const std::string& bytes) {
    pakbuild::PakImageEntry entry;
    entry.name = name;
    entry.sourcePath = pakbuild::NormalisePakName(name);
    entry.bytes = bytes;
    return entry;
}

} // namespace

bool BuildPausePictures(const std::filesystem::path& gd) {
    std::vector<pakbuild::PakImageEntry> entries;
    for (int group = 1; group <= 3; ++group)
        for (int frame = 1; frame <= 3; ++frame) {
            const std::uint32_t shade = 0x30u * static_cast<std::uint32_t>(group) + 0x10u * static_cast<std::uint32_t>(frame);
            const std::string name =
                "PauseMenu\\pausemenu_" + std::to_string(group) + "_" + std::to_string(frame) + ".png";
            entries.push_back(PausePicturesEntry(
                name, picbuild::BuildPng(picbuild::SolidPicture(group == 1 ? 16 : 32, 16, shade << 8 | 0x202000C0u))));
        }
    entries.push_back(PausePicturesEntry("PauseMenu\\pausemenu_message_box.png",
                                         picbuild::BuildPng(picbuild::CheckerPicture(32, 16, 2, 0x101830E0u,
                                                                                     0x283860E0u))));
    std::string error;
    if (toolfiles::WriteWhole(gd / "VKC" / "PauseMenu.pak", pakbuild::BuildPakImage(entries), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace mksample
