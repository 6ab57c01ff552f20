// Dark rings that spread from a player: the rival hunter's black waves on the
// victim of his special, and the same rings around the owner of a time stop.
// A generator task lets one ring go every 14 frames; each ring grows for 32
// frames, drawn as a screen sprite over the fade, smaller the farther away.
#include "src/OBJECT/TwoPlayerVisuals.h"

#include "graphics/kw/KwSprite.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

struct BlackWave {
    std::uint8_t attacker;
    std::uint8_t victim;
    std::int16_t timer;
    KwVector position;
    float scale;
    float alpha;
};

BlackWave* BlackWaveOf(Task* task) {
    return task && task->extraWork ? TaskWorkView<BlackWave>(task->extraWork) : nullptr;
}

constexpr int BlackWaveCount = 11;
// One frame over the whole of the effect list's first texture.
KwTexAnim BlackWaveFrame = {64, 64, 32, 32, 0, 0, 256, 256, 0, 0};

// The rings show in the attacker's own effect sprites: the hunters' list, the
// speed family's for the owner of a time stop.
KwTexList* BlackWaveTextures(int player) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (!cw) return nullptr;
    if (cw->characterId == 4 || cw->characterId == 5) return static_cast<const GrumbolsWork*>(cw)->effectTextures;
    return SpeedEffectTexList(player);
}

void BlackWaveDraw(Task* task) {
    const BlackWave* w = BlackWaveOf(task);
    KwTexList* list = w ? BlackWaveTextures(w->attacker) : nullptr;
    if (!list) return;
    KwVector view{};
    kwTransformPoints(1, &w->position, &view);
    if (view.z >= 0.0f) return;  // behind the camera
    float screen[2] = {0.0f, 0.0f};
    kwProjectToScreen(&w->position, screen);
    const float size = w->scale * BlackWaveDepthScale(view.z) * (TwoPlayerMode ? 0.5f : 1.0f);
    const KwSprite sprite = {{screen[0], screen[1], 0.0f}, size, size, 0, list, &BlackWaveFrame};
    // The sprites' material colour stands in place of white, so white moved
    // by the wave's adjustment (alpha - 1 on the alpha) is (alpha, 1, 1, 1).
    float saved[4];
    std::copy(kwConstantMaterialColour, kwConstantMaterialColour + 4, saved);
    SetConstantMaterialColor(w->alpha, 1.0f, 1.0f, 1.0f);
    EffFogSwitch(false);
    kwDrawSprite2D(0, &sprite, -1.0f, w->alpha >= 1.0f ? 0x22u : 0x20u);
    EffFogSwitch(true);
    std::copy(saved, saved + 4, kwConstantMaterialColour);
}

Task* BlackWaveGeneratorNew() {
    return TaskCreateWithWork(3, "EffectBlackWaveGenerator", BlackWaveGeneratorStep, TaskWithExtraWork);
}

} // namespace

float BlackWaveDepthScale(float viewZ) {
    const float depth = std::fabs(std::trunc(viewZ));
    // Nearer than a unit the square root is zero: the nearest size.
    if (depth <= 0.0f) return 2.0f;
    return std::clamp(1.0f / std::sqrt(0.04f * depth), 0.2f, 2.0f);
}

void BlackWaveStep(Task* task) {
    BlackWave* w = BlackWaveOf(task);
    if (!w) return TaskMarkFree(task);
    const int old = w->timer++;
    w->scale += 0.3f;
    if (old >= 31) {
        task->displayOverFade = nullptr;
        TaskMarkFree(task);
    }
}

void BlackWaveGeneratorStep(Task* task) {
    BlackWaveGenerator* g = BlackWaveGeneratorOf(task);
    if (!g || !PlayerTaskWorkAt(g->victim) || (g->wavesLeft <= 0 && !task->child)) return TaskMarkFree(task);
    const int old = g->countdown--;
    if (old >= 0 || g->wavesLeft <= 0) return;
    g->countdown = 12;
    --g->wavesLeft;
    Task* child = TaskCreateChild(TaskWithExtraWork, BlackWaveStep, task);
    BlackWave* w = BlackWaveOf(child);
    if (!w) return;
    child->name = "EffectBlackWave";
    w->attacker = g->attacker;
    w->victim = g->victim;
    w->position = g->position;
    w->scale = 1.0f;
    w->alpha = 1.0f;
    child->displayOverFade = BlackWaveDraw;
}

Task* BlackWaveEffect() { return BlackWaveGeneratorNew(); }

// The time stop spreads the same rings around its owner.
void TimeStopEffect(int owner) {
    if (!PlayerTaskWorkAt(owner)) return;
    BlackWaveGenerator* g = BlackWaveGeneratorOf(BlackWaveGeneratorNew());
    if (!g) return;
    g->attacker = g->victim = static_cast<std::uint8_t>(owner);
    g->wavesLeft = BlackWaveCount;
    EffectTargetCentre(owner, &g->position);
}
