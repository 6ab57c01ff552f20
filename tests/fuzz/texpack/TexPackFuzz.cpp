// The readers of .pak entries, each on the input as a pack of the resource
// tree: the texture-pack list loader (its ".inf" table and the pictures it
// names), a texture list entry with its own pack, pictures taken by path and
// from the shared pack, as the screens load them.
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwTexTable.h"
#include "platform/loading/AsynDo.h"
#include "platform/loading/Loading.h"
#include "platform/loading/LoadingHooks.h"
#include "platform/resource/PakJobs.h"
#include "platform/resource/PakTexture.h"
#include "platform/runix/resource/PakArchive.h"
#include "platform/texlist/TexList.h"
#include "tests/fuzz/FuzzGraphics.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterScratchTree();
    // Reads run their loading job here: a worker thread for each costs more than the read.
    VKC_AsynDoRunOnCaller(true);
    fuzzsupport::StartNullGraphics();
    ResetLoadingHooks();
    NowLoadingMode = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteFile("resource/gd_PC/prs/fuzz.pak", data, size);

    KwTexName names[8] = {};
    KwTexList list{names, 0};
    TexArchiveLoadFromPak("fuzz", &list, 8);
    fuzzsupport::ResetTextures();

    KwTexName own[1] = {{"fuzz", 0, nullptr}};
    KwTexList ownList{own, 1};
    TexListLoadByNames(&ownList);
    fuzzsupport::ResetTextures();

    // The entry names the pack holds, as a screen would ask for them.
    std::vector<std::string> files;
    {
        std::unique_ptr<Runix::Resource::PakArchive> archive(Runix::Resource::PakArchive::Create());
        if (auto* directory = archive->OpenMemory(data, static_cast<std::int64_t>(size))) {
            std::vector<Runix::Resource::PakEntry> entries;
            directory->ListEntries(entries);
            for (const auto& e : entries)
                if (files.size() < 4) files.push_back(e.name);
        }
    }
    PakLoad("prs\\fuzz.pak");
    for (const std::string& name : files) {
        TextureHolderDelete(PakTextureLoad(name.c_str()));
        const std::size_t slash = name.find_last_of("\\/");
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        TextureHolderDelete(TextureLoadByPath(("prs\\fuzz\\" + file).c_str()));
    }
    PakRelease();
    fuzzsupport::EndInput();
    return 0;
}
