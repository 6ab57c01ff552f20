// Sparkles off a treasure hunter's glove: short-lived additive sprites that
// drift along the hunter's movement (and a little toward +x, +y, +z even when
// it stands), drawn with the hunter's own effect textures. One-player play only.
#include "src/OBJECT/SpeedFx.h"

#include "src/figure/grumbols/Grumbols.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"

namespace {

// The hunter's effect sprite: six frames of its effect textures, the last
// reused when the archive has fewer.
KwTexList* GloveSparkleTextures(int player) {
    const CharacterWork* cw = SpeedCharacter(player);
    if (!cw || (cw->characterId != 4 && cw->characterId != 5)) return nullptr;
    return static_cast<const GrumbolsWork*>(cw)->effectTextures;
}

void GloveSparkleDraw(Task* task) {
    const SpeedEffWork* e = SpeedEffOf(task);
    KwTexList* list = e ? GloveSparkleTextures(e->player) : nullptr;
    if (!list || !list->count || !kwPushMatrixStack()) return;
    const int frame = std::min<int>(e->counter / 4, static_cast<int>(list->count) - 1);
    kwSetAlphaBlend(1, 4, 1);
    SpeedSpriteDraw(list, frame, e->position, e->scale, e->scale, 0, 0x30);
    kwSetAlphaBlend(1, 4, 5);
    kwPopMatrixStack();
}

void GloveSparkleEffect(const KwVector* position, int player) {
    if (!position || TwoPlayerMode) return;
    Task* task = SpeedEffTaskCreate(GloveSparkleExec);
    if (!task) return;
    SpeedEffWork* e = SpeedEffOf(task);
    e->mode = 0;
    e->player = static_cast<std::uint8_t>(player);
    e->counter = static_cast<std::int16_t>(static_cast<int>(4.0f * EffRandom()) & 3);
    e->position = {position->x + 0.2f - 0.4f * EffRandom(), position->y + 0.2f - 0.4f * EffRandom(),
                   position->z + 0.2f - 0.4f * EffRandom()};
    const KwVector v = EffToLength(SpeedPlayerVelocity(player), 0.4f);
    e->point = {v.x + 0.1f - 0.05f * EffRandom(), v.y + 0.1f - 0.05f * EffRandom(), v.z + 0.1f - 0.05f * EffRandom()};
    e->scale = 0.1f + 0.04f * EffRandom();
    task->destructor = EmptyFunc;
    task->displayLate = GloveSparkleDraw;
}

} // namespace

void GloveSparkleExec(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (!e || ++e->counter > 23) {
        task->displayLate = nullptr;
        return TaskMarkFree(task);
    }
    SpeedDrift(e);
}

void GloveSparkleConnect() { SpeedEffectHooks.gloveSparkle = GloveSparkleEffect; }
