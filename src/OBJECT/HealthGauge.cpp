// The walker's health gauge at the bottom of the screen: a frame, a thin
// orange bar for the fraction of the current health point and a thick bar
// whose length and colour show the health. Each player of a two-player game
// has his own on his half of the screen.
#include "src/OBJECT/HealthGauge.h"

#include "src/OBJECT/WalkerFx.h"

#include "src/Kwutil/KwPrimitives.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"

#include <cmath>
#include <utility>

namespace {

constexpr float WalkerGaugeDepth = 0.9091f;
constexpr float WalkerGaugeBarLength = 152.0f;
constexpr std::int32_t WalkerGaugeFrameTexture = 5033;
constexpr std::int32_t WalkerGaugeBarTexture = 3340;

void WalkerGaugeFlatQuad(float x0, float x1, float y0, float y1, std::uint32_t colour) {
    const float z = -WalkerGaugeDepth;
    const KwColorVertex quad[4] = {{x0, y0, z, colour}, {x0, y1, z, colour}, {x1, y0, z, colour}, {x1, y1, z, colour}};
    kwDrawPolygon2D(0, 4, quad);
}

void WalkerGaugeFrame(float x0) {
    // Nine columns: the frame texture's ends at both sides, its middle repeated.
    static const float columns[9] = {0.0f, 32.0f, 48.0f, 64.0f, 80.0f, 96.0f, 112.0f, 128.0f, 160.0f};
    static const float us[9] = {0.0f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0.0f};
    KwTexturedVertex strip[18];
    for (int i = 0; i < 9; ++i) {
        strip[2 * i] = {x0 + columns[i], 418.0f, -WalkerGaugeDepth, us[i], 0.3125f, 0xFFFFFFFFu};
        strip[2 * i + 1] = {x0 + columns[i], 440.0f, -WalkerGaugeDepth, us[i], 1.0f, 0xFFFFFFFFu};
    }
    kwDrawTexturedStrip2D(18, WalkerGaugeFrameTexture, strip, 1);
}

void WalkerGaugeBar(float x0, float x1, std::uint32_t colour) {
    const float z = -WalkerGaugeDepth;
    const KwTexturedVertex quad[4] = {{x0, 426.0f, z, 0.0f, 0.0f, colour},
                                      {x0, 436.0f, z, 0.0f, 1.0f, colour},
                                      {x1, 426.0f, z, 1.0f, 0.0f, colour},
                                      {x1, 436.0f, z, 1.0f, 1.0f, colour}};
    kwDrawTexturedStrip2D(4, WalkerGaugeBarTexture, quad, 1);
}

bool WalkerGaugeShows(int player) {
    if (!HudVisible || StageCleared == 1 || HudSuppressed[0] || HudSuppressed[1]) return false;
    if (TwoPlayerMode && HudTwoPlayerOff == 1) return false;
    const TaskWork* work = PlayerTaskWorkAt(player);
    if (!work || work->objectClass != 1) return false;
    if (SplitScreen && TaskHooks.currentScreen && TaskHooks.currentScreen() != player) return false;
    return true;
}

void WalkerHealthGaugeEffect(int player) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (!cw || !WalkerGaugeShows(player)) return;
    const float aspect = dressdraw::AspectK() / 0.75f;
    const WalkerGaugeLayout g = WalkerGaugeGeometry(cw->health, (cw->upgradeBits & WalkerVorbexArmour) != 0,
                                                    TwoPlayerMode != 0, cw->playerNumber, aspect);
    dressdraw::FogOff fog;
    // Source alpha over inverse source alpha (modes 8 and 6): the other way
    // round the textured frame and bar would draw black.
    kwSetBlendFactor(8, 0);
    kwSetBlendFactor(6, 1);
    WalkerGaugeFlatQuad(g.barStart, g.fractionEnd, 419.0f, 424.0f, 0xFFFFC000u);
    WalkerGaugeFlatQuad(g.fractionEnd, g.barStart + WalkerGaugeBarLength, 419.0f, 424.0f, 0xFF000000u);
    WalkerGaugeFrame(g.frameStart);
    WalkerGaugeBar(g.barStart, g.healthEnd, g.colour);
    if (dressdraw::DrawWatch.drawn) {
        dressdraw::DrawRecord r;
        r.what = "walker.gauge";
        r.x0 = g.barStart, r.y0 = 426.0f, r.x1 = g.healthEnd, r.y1 = 436.0f;
        r.colour = g.colour;
        r.depth = WalkerGaugeDepth;
        r.value = player;
        dressdraw::DrawWatch.drawn(std::move(r));
    }
}

} // namespace

WalkerGaugeLayout WalkerGaugeGeometry(float health, bool armour, bool twoPlayer, int player, float aspect) {
    WalkerGaugeLayout g = {};
    g.frameStart = !twoPlayer ? 240.0f : player == 0 ? 96.0f : 384.0f;
    if (twoPlayer && aspect < 1.6f) g.frameStart += player == 0 ? 30.0f : -30.0f;
    g.barStart = g.frameStart + 4.0f;
    // The signed fractional part: a negative health keeps its sign.
    const float fraction = health >= 0.0f ? health - std::floor(health) : health + std::floor(-health);
    g.fractionEnd = g.barStart + WalkerGaugeBarLength * fraction;
    const float shown = health > 0.0f ? health : 0.0f;
    g.healthEnd = g.barStart + WalkerGaugeBarLength * shown / (armour ? 12.0f : 10.0f);
    g.colour = health <= 0.0f   ? 0xFF000000u
               : health <= 2.0f  ? 0xFFFF0000u
               : health <= 6.0f  ? 0xFFFFFF00u
               : health <= 10.0f ? 0xFF00FFFFu
                                 : 0xFF2244FFu;
    return g;
}

void WalkerGaugeConnect() { WalkerEffectHooks.healthGauge = WalkerHealthGaugeEffect; }
