// The ectoplasm aura of the speed-up special: for a second a small emitter
// follows the player and drops one pale blue glow a frame around its effect
// centre; each glow rises, fades and is drawn as an additive screen square.
#include "src/OBJECT/TwoPlayerVisuals.h"

#include "src/Kwutil/KwPrimitives.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"

#include <cmath>

namespace {

// Runs two kinds of task: an emitter that follows one player, and the glows it leaves behind. Each
// emitter step finds the player's effect centre and creates one glow at a random offset from it. A
// glow then lives on its own record, independent of the emitter: its step moves, dims and ages it,
// while its draw callback projects the position to a screen rectangle and draws it with the packed
// colour.
constexpr int EctoplasmTexture = ItemTexThunder + 9;  // "barria_t10"

struct EctoplasmGlow {
    std::uint8_t variant;
    std::int16_t life;
    float red, green, blue;
    KwVector position, velocity;
};

EctoplasmGlow* EctoplasmGlowOf(Task* task) { return task ? reinterpret_cast<EctoplasmGlow*>(task->auxWork) : nullptr; }

// The clamp keeps a channel within its eight bits, so it cannot spill into its neighbour when
// packed: 0.6 gives 153, and 1.2 gives 255.
std::uint32_t EctoplasmChannel(float c) { return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

void EctoplasmGlowDraw(Task* task) {
    const EctoplasmGlow* g = EctoplasmGlowOf(task);
    EctoplasmScreenQuad quad;
    // Every early exit comes before the fog and blend changes, so there is no state to restore on
    // this path.
    if (!g || !ItemEffectTexList || !EctoplasmProject(g->position, SplitScreen != 0, &quad)) return;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 1);
    kwSetTextureList(ItemEffectTexList);
    kwSetTextureIndex(EctoplasmTexture);
    const std::uint32_t colour = EctoplasmColour(g->red, g->green, g->blue);
    const KwTexturedVertex corners[4] = {{quad.x0, quad.y0, quad.z, 0.0f, 0.0f, colour},
                                         {quad.x0, quad.y1, quad.z, 0.0f, 1.0f, colour},
                                         {quad.x1, quad.y0, quad.z, 1.0f, 0.0f, colour},
                                         {quad.x1, quad.y1, quad.z, 1.0f, 1.0f, colour}};
    kwDrawTexturedQuad2D(corners, 1);
    kwSetAlphaBlend(1, 4, 5);
    EffFogSwitch(true);
}

void EctoplasmGlowCreate(const KwVector& at) {
    Task* task = TaskCreate(3, EctoplasmGlowStep, "EffectEctoplasmExecutor");
    if (!task) return;
    auto* g = static_cast<EctoplasmGlow*>(MemCalloc(1, sizeof(EctoplasmGlow), "Ectoplasm.cpp", 60));
    if (!g) return TaskFree(task);
    task->auxWork = reinterpret_cast<AuxWork*>(g);
    g->life = 30;
    g->red = 0.5f, g->green = 0.6f, g->blue = 0.7f;
    g->position = at;
    // Moving against gravity makes the glow rise whichever way the stage's gravity points.
    g->velocity = {-0.1f * Gravity.direction.x, -0.1f * Gravity.direction.y, -0.1f * Gravity.direction.z};
    task->displayLate = EctoplasmGlowDraw;
}

} // namespace

std::uint32_t EctoplasmColour(float red, float green, float blue) {
    return 0xFF000000u | (EctoplasmChannel(red) << 16) | (EctoplasmChannel(green) << 8) | EctoplasmChannel(blue);
}

// Needs the view matrix on top of the stack, and leaves the output untouched when it returns
// false. The half height is 0.8 world units scaled by depth: at depth 10 with a vertical
// projection factor of 1 it is 240 / 10 * 0.8 = 19.2 pixels. Split mode doubles the horizontal
// offset from the centre and the half width, but not the vertical values.
bool EctoplasmProject(const KwVector& position, bool split, EctoplasmScreenQuad* out) {
    KwVector v;
    kwTransformPoint(kwGetCurrentMatrix(), &v, &position, 0);
    // At or behind the camera plane there is no square to draw.
    if (v.z >= 0.0f) return false;
    const float w = 1.0f / -v.z;
    const float k = split ? 2.0f : 1.0f;
    const float* p = kwGetScreenProjection().m;
    const float sx = 320.0f * p[0], sy = 240.0f * p[5];
    const float x = 320.0f + w * k * sx * v.x;
    const float y = 240.0f - w * sy * v.y;
    const float h = w * sy * 0.8f;
    *out = {x - k * h, y - h, x + k * h, y + h, v.z};
    return true;
}

void EctoplasmGlowStep(Task* task) {
    EctoplasmGlow* g = EctoplasmGlowOf(task);
    if (!g) return TaskMarkFree(task);
    g->position = EffAdd(g->position, g->velocity);
    // The alpha stays full, so darkening the colour is what fades an additive glow; after 30 steps
    // about 55 percent is left.
    g->red *= 0.98f, g->green *= 0.98f, g->blue *= 0.98f;
    // While the mask is set the glow keeps moving and dimming, but its life does not run down.
    if (FrozenPlayersMask) return;
    if (--g->life < 1) {
        task->displayLate = nullptr;
        TaskMarkFree(task);
    }
}

void EctoplasmEmitterStep(Task* task) {
    TaskWork* w = task->work;
    const int player = w ? w->subMode : -1;
    const TaskWork* pw = PlayerTaskWorkAt(player);
    const CharacterWork* cw = pw ? PlayerCharacterWorks[player] : nullptr;
    // The order matters: the pointers are tested before they are used, and the timer counts down
    // only when all other tests pass. Starting at 60, it lets 60 steps through and ends the task
    // on the next.
    if (!w || !pw || !cw || (cw->powerFlags & PlayerPowerDead) || w->timer-- == 0) return TaskMarkFree(task);
    const bool walker = cw->characterId == 6 || cw->characterId == 7;
    w->scale.x = pw->scale.x;
    // Offsets reach half the spread either way: at scale 1 that is 3 units, or 7.5 for characters
    // 6 and 7.
    w->scale.y = w->scale.x * (walker ? 15.0f : 6.0f);
    KwVector centre;
    EffectTargetCentre(player, &centre);
    w->position = {centre.x, centre.y, centre.z};
    const float spread = w->scale.y;
    EctoplasmGlowCreate({centre.x + (0.5f - EffRandom()) * spread, centre.y + (0.5f - EffRandom()) * spread,
                         centre.z + (0.5f - EffRandom()) * spread});
}

// Running emitters are not looked for, so a second call for the same player adds another one
// beside the first.
void EctoplasmEffect(int player) {
    if (!PlayerTaskWorkAt(player)) return;
    Task* task = EffTaskNew(2, "PlayerEffectEctoplasmExecutor", EctoplasmEmitterStep);
    if (!task) return;
    task->work->subMode = static_cast<std::uint8_t>(player);
    task->work->timer = 60;
}
