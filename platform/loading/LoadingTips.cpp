// The tips pictures of the loading screen: the animated sprite sheet and the
// page picture of the tips pack of the text language, pad or keyboard prompts.
#include "platform/loading/Loading.h"

#include "platform/resource/PakTexture.h"
#include "platform/config/LaunchConfig.h"

#include <cstdio>

TextureHolder* TipsSpriteTexture = nullptr;
TextureHolder* TipsPageTexture = nullptr;

void LoadTipsPictures(std::int32_t language) {
    LoadingTipsShown = 0;
    NowLoadingIconShown = 0;
    const bool pad = InputWay[0] != 0;
    const char* folder = pad ? "tips" : "tipsK";
    char name[64];
    std::snprintf(name, sizeof name, "\\VKC\\%s%d.pak", folder, static_cast<int>(language));
    PakLoad(name);
    if (TipsSpriteTexture == nullptr) {
        std::snprintf(name, sizeof name, "\\%s%d\\kibbit.dds", folder, static_cast<int>(language));
        TipsSpriteTexture = PakTextureLoad(name);
    }
    if (TipsPageTexture == nullptr) {
        std::snprintf(name, sizeof name, "\\%s%d\\tips.dds", folder, static_cast<int>(language));
        TipsPageTexture = PakTextureLoad(name);
    }
    if (PakSharedArchive != nullptr) PakRelease();
    LoadingActive = 0;
    LoadingFrames = 0;
    NowLoadingIconShown = 1;
}

void FreeTipsPictures() {
    TextureHolderDelete(TipsSpriteTexture);
    TipsSpriteTexture = nullptr;
    TextureHolderDelete(TipsPageTexture);
    TipsPageTexture = nullptr;
}
