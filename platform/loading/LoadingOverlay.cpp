/*
 * Draws the loading screen's tips and icon on top of whatever the wait has already drawn. Each
 * call advances the counters by one step, so the animation speed follows the number of calls and
 * not the clock. The quads go out through the drawPicture hook in 640 x 480 units, the tips before
 * the icon. The page, timer and counters are globals that outlive a wait, so the next load carries
 * on from them.
 */
#include "platform/loading/Loading.h"

std::uint8_t NowLoadingIconShown = 1;
std::int32_t TipsPage = 0;
std::int32_t TipsSpriteFrame = 0;
std::int32_t LoadingIconCounter = 0;

const std::int32_t TipsRowTable[14] = {0, 3, 5, 8, 10, 12, 15, 18, 20, 22, 24, 27, 29, 31};

namespace {

void LoadingOverlayDraw(LoadingPicture picture, const LoadingQuad& quad) {
    LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.drawPicture) hooks.drawPicture(picture, quad);
}

LoadingQuad LoadingOverlayQuad(float x, float y, float width, float height, float u0, float v0,
                               float u1, float v1) {
    LoadingQuad quad;
    quad.x = x;
    quad.y = y;
    quad.width = width;
    quad.height = height;
    quad.depth = 0.0f;
    quad.u0 = u0;
    quad.v0 = v0;
    quad.u1 = u1;
    quad.v1 = v1;
    quad.colour = 0xFFFFFFFFu;
    return quad;
}

} // namespace

void DrawLoadingOverlay() {
    LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.setOverlayConstant) hooks.setOverlayConstant();

    // The icon runs through frames 1 to 14, two overlay frames each.
    LoadingIconCounter += 1;
    std::int32_t frame = LoadingIconCounter / 2;
    // Counts 2 and 3 give frame 1, and 28 and 29 give frame 14. Count 30 would give 15, so it
    // restarts at 2, not 0, which keeps frame 0 out of the loop.
    if (frame > 14) {
        frame = 1;
        LoadingIconCounter = 2;
    }

    if (LoadingTipsShown != 0) {
        // The page turns before it is drawn, so from the starting values page 1 comes first and
        // page 0 follows page 12.
        if (TipsTimer == 0) TipsPage = (TipsPage + 1) % kTipsPageCount;
        TipsSpriteFrame = (TipsSpriteFrame + 1) % 24;

        float screenWidth = 640.0f, screenHeight = 480.0f;
        if (hooks.screenSize) hooks.screenSize(&screenWidth, &screenHeight);
        const float aspect = (screenWidth / 640.0f) / (screenHeight / 480.0f);
        const float s = aspect <= 1.0f ? 0.9f : 1.0f;
        // The tips are laid out 960 units wide and kThird scales them to 640. At 1280 x 720 the
        // aspect is 1.33, so s is 1 and left is 6.5; at 4:3 s is 0.9 and left is 53.85.
        const float left = (960.0f - 947.0f * s) / 2.0f;
        constexpr float kThird = 2.0f / 3.0f;

        const std::int32_t f = TipsSpriteFrame;
        // Nine frames to a row: frame 10 is column 1 of row 1.
        const float column = static_cast<float>(f % 9);
        const float row = static_cast<float>(f / 9);
        LoadingOverlayDraw(LoadingPicture::TipsSprite,
                           LoadingOverlayQuad((left - 5.0f) * kThird,
                                              240.0f - 67.6f * s * 0.5f * kThird, 52.0f * s * kThird,
                                              67.6f * s * kThird, column / 9.0f, row * 76.0f / 256.0f,
                                              (column + 1.0f) / 9.0f,
                                              (row + 1.0f) * 76.0f / 256.0f));

        // Page 3 spans rows 8 to 10, so it is 60 layout units high before scaling. Page 12 reads
        // entry 13, the end mark. The top edge ignores the row count, so longer pages grow
        // downwards.
        const std::int32_t a = TipsRowTable[TipsPage];
        const std::int32_t b = TipsRowTable[TipsPage + 1];
        LoadingOverlayDraw(LoadingPicture::TipsPage,
                           LoadingOverlayQuad((left + 50.0f) * kThird, 240.0f - 52.0f * s * 0.5f * kThird,
                                              890.0f * s * kThird,
                                              static_cast<float>(b - a) * 30.0f * s * kThird,
                                              30.0f / 1024.0f, static_cast<float>(a) * 30.0f / 1024.0f,
                                              920.0f / 1024.0f, static_cast<float>(b) * 30.0f / 1024.0f));

        TipsTimer = (TipsTimer + 1) % kTipsPageFrames;
    }

    if (NowLoadingIconShown != 0) {
        // Integer arithmetic as the game has always done it (frame 0, shown only
        // on the very first overlay frame, gives column -1 of row 0).
        const std::int32_t c = (frame - 1) % 4;
        const std::int32_t r = (frame - 1) / 4;
        LoadingOverlayDraw(LoadingPicture::LoadingIcon,
                           LoadingOverlayQuad(340.0f, 400.0f, 54.4f, 54.4f, c / 4.0f, r / 4.0f,
                                              (c + 1) / 4.0f, (r + 1) / 4.0f));
        LoadingOverlayDraw(LoadingPicture::LoadingText,
                           LoadingOverlayQuad(403.0f, 412.0f, 256.0f, 64.0f, 0.0f, 0.0f, 1.0f, 1.0f));
    }
}
