// The HUD: score, time, rings, lives, the key icon and the two-player win markers,
// and DispNumber, which draws every number of the 2D screens.
#include "src/score/Score.h"

#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"

#include <cmath>

// Lays out the in-game HUD and hands each picture and digit to huddraw as quads, glyphs or
// sprites. HudDraw picks the elements from the play mode and stage, and every number ends in
// DispNumber, which adds HudOffsetX and HudOffsetY itself. HudOffsetX is shared state: drawing
// player 0's rings, or the kart's, rewrites it for the screen's aspect, and later draws use the
// value left behind. Ring drawing therefore has to come before whatever should line up with it.
float HudOffsetX = 40.0f;
float HudOffsetY = HudOffsetYPlay;
std::uint8_t HudVisible = 1;
std::uint8_t HudTwoPlayerOff = 0;
std::uint8_t HudSuppressed[2] = {};
std::uint8_t HudLivesShown = 1;
std::uint8_t HudRingsShown = 1;
std::uint8_t OverlayVisible = 1;
std::uint8_t HudSecondCharacter = 0;

namespace {

using huddraw::DrawKind;
using huddraw::DrawList;

constexpr std::uint32_t HudWhite = 0xFFFFFFFFu;
constexpr float HudLayerDepth = 0.90909f;

// Zero counts as one digit, so a value of 0 still gets a glyph.
int HudDigitCount(std::uint32_t v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// Screen aspect relative to 4:3: 640 x 480 gives 1.0, 1280 x 720 gives 2.0 / 1.5 = 1.333.
float HudAspectK() {
    const float w = huddraw::ScreenWidth();
    const float h = huddraw::ScreenHeight();
    return (w / 640.0f) / (h / 480.0f);
}

bool HudWide() {
    return huddraw::ScreenWidth() / huddraw::ScreenHeight() > 1.6f;
}

// Flags 0x49 combine scale, fixed digits from max and leading zeros, so 7 with max 999 shows as
// 007.
NumberDesc HudCountDesc(std::uint32_t max, float x, float y, std::uint32_t value) {
    return NumberDesc{0x49, 0, max, value, x, y, 0.5f, HudWhite};
}

// Cells 1 and 3 are colons, the others two-digit numbers. At scale 0.5 a glyph is 16 wide: the
// minutes end at x + 24, the colon fills x + 24 to x + 40, and the seconds begin there.
void HudTimeRow(float x, float y, float scale, int minutes, int seconds, int hundredths) {
    const std::uint32_t values[5] = {static_cast<std::uint32_t>(minutes), 0, static_cast<std::uint32_t>(seconds), 0,
                                     static_cast<std::uint32_t>(hundredths)};
    const std::uint32_t maxes[5] = {99, 0, 59, 0, 99};
    for (int i = 0; i < 5; ++i) {
        const bool separator = i == 1 || i == 3;
        NumberDesc d{static_cast<std::uint8_t>(separator ? 0x21 : 0x49), 0, maxes[i], values[i],
                     x + 24.0f * static_cast<float>(i), y, scale, HudWhite};
        DispNumber(d);
    }
}

} // namespace

int HundredthsOfFrames(int frames) {
    // 0.01666 lies just under 1/60, so 3 frames give 4.998 and round up to 5; 59 frames give 98.29
    // and show as 99.
    return static_cast<int>(std::ceil(static_cast<float>(frames) * 100.0f * 0.01666f));
}

std::uint16_t HudBlinkValue(std::uint32_t clockFrames) {
    const int f = static_cast<int>(clockFrames & 0xFF);
    int t;
    if (f >= 192) t = 255 - f;
    else if (f >= 128) t = f - 128;
    else if (f >= 64) t = 127 - f;
    else t = f;
    // t peaks at 63, so b peaks at 252. Multiplying by 257 copies b into both bytes (252 becomes
    // 0xFCFC), which fills the two low colour bytes equally.
    const std::uint16_t b = static_cast<std::uint8_t>(4 * t);
    return static_cast<std::uint16_t>(b * 257);
}

void DispNumber(const NumberDesc& desc) {
    const float s = (desc.flags & 0x01) ? desc.scale : 1.0f;
    const float w = static_cast<float>(desc.digitSize ? desc.digitSize : 32) * s;
    std::uint32_t v = desc.value;
    int n;
    if (desc.flags & 0x08) {
        // Only fixed-digit numbers are clamped; without 0x08, max is ignored.
        if (v > desc.max) v = desc.max;
        n = HudDigitCount(desc.max);
    } else {
        n = HudDigitCount(v);
    }
    if (desc.flags & 0x10) n = 2;
    // Smaller depths are nearer, so a higher layer number draws in front of a lower one.
    const float z = (desc.flags & 0x80) ? 1.0f : HudLayerDepth - static_cast<float>(desc.layout & 7) * 0.00001f;
    float dy = -w / 2.0f;
    if (desc.layout & 0x10) dy = 0.0f;
    else if (desc.layout & 0x20) dy = -w;
    float dx;
    if (desc.layout & 0x80) dx = static_cast<float>(n - 1) * w;
    else if (desc.layout & 0x40) dx = w;
    else dx = static_cast<float>(n - 1) * w / 2.0f;
    // x starts at the lowest digit, since the loop peels digits off with % 10 and moves left.
    float x = HudOffsetX + desc.x + dx;
    const float y = HudOffsetY + desc.y + dy;
    bool drawing = true;
    for (int i = 0; i < n; ++i) {
        int glyph;
        if (desc.flags & 0x20) {
            glyph = 10;
        } else {
            glyph = static_cast<int>(v % 10);
            v /= 10;
        }
        // Flag 0x10 takes the glyph from the running module's number hook (the
        // kart's course atlas); without a hook the console glyphs serve.
        ModuleNumberStyle style = {};
        const bool hooked = (desc.flags & 0x10) && ModuleHookTable[5] &&
                            ModuleHookTable[5](reinterpret_cast<std::intptr_t>(&style)) && style.texList;
        if (drawing && hooked) huddraw::DrawModuleGlyph(style.rect, x, y, x + w, y + w, z, desc.colour, desc.blend);
        else if (drawing) huddraw::DrawGlyph(glyph, x, y, x + w, y + w, z, desc.colour, desc.blend);
        // Once v runs out, the remaining places stay blank unless leading zeros are asked for. The
        // test follows the first glyph, so a plain 0 is still drawn.
        drawing = (desc.flags & 0x40) || (desc.flags & 0x10) || v != 0;
        x -= w;
    }
}

void HudDraw() {
    if (!HudVisible) return;
    huddraw::FogSet(false);
    const std::uint16_t b = HudBlinkValue(ClockFrameCount);
    const int stage = static_cast<std::int16_t>(StageNumber);
    // Boss and rival stages drop the score and the key icon, and the time and rings move up a row.
    const bool boss = stage > 60 || StageIsRival(stage);
    if (TwoPlayerMode == 0) {
        if (!boss) ScoreHudDraw();
        TimeHudDraw(boss);
        if (HudRingsShown == 1) RingsHudDraw(boss ? 1 : 0, b, 0);
        if (HudLivesShown == 1) LivesHudDraw();
        if (!boss) KeyIconDraw();
    } else {
        if (HudRingsShown == 1) {
            RingsHudDraw(2, b, 0);
            RingsHudDraw(2, b, 1);
        }
        WinMarkersDraw(0);
        WinMarkersDraw(1);
    }
    huddraw::FogSet(true);
}

// The score's last digit stays at offset 128 and the number grows to the left; dim zeros fill the
// rest of eight places. For 1234 the digits span 80 to 144 and max 9999 gives four zeros from 16
// to 80. From 10,000,000 on no zeros are needed.
void ScoreHudDraw() {
    NumberDesc score{0x01, 0x40, 0, Score, 112.0f, 36.0f, 0.5f, HudWhite};
    DispNumber(score);
    std::uint32_t max = 0;
    if (Score < 10) max = 9999999;
    else if (Score < 100) max = 999999;
    else if (Score < 1000) max = 99999;
    else if (Score < 10000) max = 9999;
    else if (Score < 100000) max = 999;
    else if (Score < 1000000) max = 99;
    else if (Score < 10000000) max = 9;
    if (max == 0) return;
    NumberDesc zeros{0x49, 0x80, max, 0, 16.0f, 36.0f, 0.5f, 0x80303030u};
    DispNumber(zeros);
}

void TimeHudDraw(bool bossLayout) {
    HudTimeRow(24.0f, bossLayout ? 36.0f : 52.0f, 0.5f, PlayTime.minutes, PlayTime.seconds,
               HundredthsOfFrames(PlayTime.frames));
}

// Row 0 is the normal layout, 1 the boss layout and 2 two-player; other values fall back to 0.
void RingsHudDraw(int row, std::uint16_t blink, int player) {
    static const float numberY[3] = {88.0f, 72.0f, 56.0f};
    static const float iconTop[3] = {64.0f, 48.0f, 32.0f};
    if (row < 0 || row > 2) row = 0;
    const float k = HudAspectK();
    float numberX;
    float iconLeft;
    if (player == 0) {
        // Stays at 40 on a 4:3 screen and becomes -52 at 16:9. The value persists after the call.
        HudOffsetX = 40.0f - (k - 1.0f) * 276.0f;
        iconLeft = HudOffsetX + 12.0f;
        numberX = 64.0f;
    } else {
        // DispNumber adds the HudOffsetX set by player 0's draw, so that draw must come first.
        // Player 1's icon takes absolute positions instead.
        numberX = 384.0f - (64.0f / k - 320.0f) * (k - 1.0f);
        if (HudWide()) {
            numberX += 17.0f;
            iconLeft = 389.0f;
            numberX -= 36.0f;
        } else {
            iconLeft = 336.0f;
        }
    }
    const float top = iconTop[row] + HudOffsetY;
    huddraw::DrawQuad(DrawKind::Icon, DrawList::Console, 11, iconLeft, top, iconLeft + 32.0f, top + 32.0f,
                      HudLayerDepth, HudWhite);
    const int who = HudSecondCharacter ? 1 : (player == 1 ? 1 : 0);
    // A negative count cast to unsigned would become huge and be clamped to 999, so it is raised
    // to 0 first.
    const int rings = Rings[who] < 0 ? 0 : Rings[who];
    NumberDesc d = HudCountDesc(999, numberX, numberY[row], static_cast<std::uint32_t>(rings));
    if (rings == 0) d.colour = 0xFFFF0000u | blink;
    DispNumber(d);
}

void LivesHudDraw() {
    PlayerModel model{};
    if (!PlayerModelGet(0, model) || model.modelKind < 0) return;
    // Life-icon lists exist for kinds 0 to 16 only; higher kinds use list 0.
    const int index = HudSecondCharacter ? 10 : (model.modelKind > 16 ? 0 : model.modelKind);
    float left = HudOffsetX + 16.0f;
    float bottom = HudOffsetY + 443.0f;
    // Grows this icon by 1.28 to the left and downward; its top and right edges stay put.
    if (index == 1) {
        left -= 1.28f;
        bottom += 1.28f;
    }
    const float z = index == 0 ? 1.0f : 0.5f;
    const float top = HudOffsetY + 411.0f;
    huddraw::DrawQuad(DrawKind::Icon, DrawList::LifeIcon, 0, left, top, HudOffsetX + 48.0f, bottom, z, HudWhite,
                      index);
    float numberX = 64.0f;
    // These kinds have a two-picture icon: the second half goes 32 to the right and the number
    // shifts by 8 to clear it.
    if (index == 3 || index == 7) {
        huddraw::DrawQuad(DrawKind::Icon, DrawList::LifeIcon, 1, left + 32.0f, top, HudOffsetX + 80.0f, bottom, z,
                          HudWhite, index);
        numberX = 72.0f;
    }
    const int lives = Lives[0] < 0 ? 0 : Lives[0];
    DispNumber(HudCountDesc(99, numberX, 431.0f, static_cast<std::uint32_t>(lives)));
}

void KeyIconDraw() {
    if (!LumoKeyTaken) return;
    // DrawSprite passes z on unmapped, so it takes a negative view depth; -2.0 matches screen
    // depth 1.0 of the quads.
    huddraw::DrawSprite(DrawList::Console, 17, HudOffsetX + 112.0f, HudOffsetY + 80.0f, 1.0f, -2.0f);
}

void WinMarkersDraw(int player) {
    if (TwoPlayerMode == 2 || player < 0 || player > 1) return;
    const float k = HudAspectK();
    const float t = (k - 1.0f) * 288.0f;
    const float ratio = huddraw::ScreenWidth() / huddraw::ScreenHeight();
    // Exactly 1.6 counts as wide here, while HudWide needs more than 1.6.
    const float c = ratio >= 1.6f ? 58.0f : 35.0f;
    // Positions are absolute, outermost marker first, and mirrored about x 320: at 4:3 they are 67
    // and 105 against 573 and 535.
    const float xs[2][2] = {{32.0f - t + c, 70.0f - t + c}, {608.0f + t - c, 570.0f + t - c}};
    for (int i = 0; i < 2; ++i) {
        // With one win the first marker uses texture 14 and the second 15.
        const int texture = TwoPlayerBoutWins[player] > i ? 14 : 15;
        huddraw::DrawSprite(DrawList::Console, texture, xs[player][i], 424.0f, 1.0f, -2.0f);
    }
}

// The position is still shifted by HudOffsetX and HudOffsetY inside DispNumber.
void TimeDraw(float x, float y, int minutes, int seconds, int hundredths) {
    HudTimeRow(x, y, 0.7f, minutes, seconds, hundredths);
}

void RingsHudDrawKart(std::uint16_t blink, int player, float y) {
    const float savedY = HudOffsetY;
    // y already holds the caller's full vertical position, so DispNumber must not add the offset;
    // it is put back at the end. HudOffsetX keeps its new value, which LivesHudDrawKart then uses.
    HudOffsetY = 0.0f;
    const float k = HudAspectK();
    HudOffsetX = 40.0f - (k - 1.0f) * 276.0f;
    huddraw::DrawQuad(DrawKind::Icon, DrawList::Console, 11, HudOffsetX + 12.0f, y + 48.0f, HudOffsetX + 44.0f,
                      y + 80.0f, HudLayerDepth, HudWhite);
    const int slot = player == 1 ? 1 : 0;
    const int rings = Rings[slot] < 0 ? 0 : Rings[slot];
    NumberDesc d = HudCountDesc(999, 64.0f, 88.0f + y - 16.0f, static_cast<std::uint32_t>(rings));
    if (rings == 0) d.colour = 0xFFFF0000u | blink;
    DispNumber(d);
    HudOffsetY = savedY;
}

void LivesHudDrawKart(int icon) {
    // An icon outside the lists skips the lives number as well.
    if (icon < 0 || icon > 16) return;
    huddraw::DrawSprite(DrawList::LifeIcon, 0, HudOffsetX + 32.0f, 424.0f, 1.0f, -2.0f, icon);
    float numberX = 64.0f;
    if (icon == 3 || icon == 7) {
        huddraw::DrawSprite(DrawList::LifeIcon, 1, HudOffsetX + 64.0f, 424.0f, 1.0f, -2.0f, icon);
        numberX = 72.0f;
    }
    const int lives = Lives[0] < 0 ? 0 : Lives[0];
    DispNumber(HudCountDesc(99, numberX, 431.0f, static_cast<std::uint32_t>(lives)));
}

// HudVisible and HudLivesShown are left as they are.
void HudStageReset() {
    HudRingsShown = 1;
    HudSecondCharacter = 0;
}
