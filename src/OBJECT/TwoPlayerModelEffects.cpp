// The model effects of the two-player specials: blades and rings that swirl
// around the victim of the lead's wind cutter, hearts that storm up around
// the victim of the pink girl's attack, the heart she blows as a kiss, and
// the rival's twelve spears. None of them hurts anyone.
#include "src/OBJECT/TwoPlayerVisuals.h"

#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/player/PlayerEffectFade.h"

namespace {

constexpr const char* ModelEffectsFile = "TwoPlayerModelEffects.cpp";
constexpr int VorraSpearModel = 101;

// One record serves every model effect (each kind uses its own fields).
struct ModelEffect {
    std::uint8_t attacker, victim;
    // Counts up from a start that may be negative; below zero the effect is still waiting and is
    // not drawn.
    std::int16_t timer;
    // alpha is an offset to the model's own: 0 leaves it as it is, and fades run down to -1. rise
    // is extra height; rate and accumulator serve the heart generator.
    float alpha, scale, rise, rate, accumulator;
    Angle yaw, pitch, roll;
    KwVector position, offset, velocity;
    bool fading;
    int model;
};

ModelEffect* ModelEffectOf(Task* task) { return task ? reinterpret_cast<ModelEffect*>(task->auxWork) : nullptr; }

// Makes a task with a zeroed record, or returns null with the task freed again if there is no
// memory. Callers set the fields that differ from zero and the display, without which the task
// draws nothing.
Task* ModelEffectTask(int level, const char* name, TaskFunc exec) {
    Task* task = TaskCreate(level, exec, name);
    if (!task) return nullptr;
    auto* e = static_cast<ModelEffect*>(MemCalloc(1, sizeof(ModelEffect), ModelEffectsFile, 30));
    if (!e) {
        TaskFree(task);
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(e);
    return task;
}

// Clears both display slots, as the spears use display and the other models displayLate, so the
// model is not drawn after the task is marked.
void ModelEffectEnd(Task* task) {
    task->displayLate = nullptr;
    task->display = nullptr;
    TaskMarkFree(task);
}

// The model at the effect's place, in the attacker's effect textures; only
// once the effect's delay is over.
void ModelEffectDraw(Task* task) {
    const ModelEffect* e = ModelEffectOf(task);
    KwTexList* list = e ? SpeedEffectTexList(e->attacker) : nullptr;
    KwObject* model = e ? PlayerSlotModel(e->model) : nullptr;
    // The push comes last in the test, so the early return leaves no matrix to pop.
    if (!e || e->timer < 0 || !list || !model || !kwPushMatrixStack()) return;
    EffFogSwitch(false);
    // The effect's alpha added to the model's own; the spears also darker.
    const float shade = e->model == VorraSpearModel ? -0.5f : 0.0f;
    const PlayerEffectFade fade(e->alpha, shade, shade, shade);
    kwSetTextureList(list);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, e->position.x, e->position.y + e->rise, e->position.z);
    if (e->roll) kwRotateMatrixZ(m, e->roll);
    // Y before X is also the order VorraSpearEffect uses for the flight direction; the two have to
    // match for a spear and its path to turn alike.
    kwRotateMatrixY(m, e->yaw);
    if (e->pitch) kwRotateMatrixX(m, e->pitch);
    kwScaleCurrentMatrix(e->scale, e->scale, e->scale);
    kwResetChunkDrawState();
    kwDrawChunkObject(model);
    kwPopMatrixStack();
    EffFogSwitch(true);
}

} // namespace

KwVector ModelEffectPosition(Task* task) {
    const ModelEffect* e = ModelEffectOf(task);
    return e ? e->position : KwVector{0.0f, 0.0f, 0.0f};
}

int ModelEffectTimer(Task* task) {
    const ModelEffect* e = ModelEffectOf(task);
    return e ? e->timer : 0;
}

// ---- Wind cutter ----

void WindCutterBladeStep(Task* task) {
    // A blade waits out its negative timer, shrinks and spins for about 20 calls, then fades while
    // it goes on shrinking. Alpha falls from 1.3 to -1 by 0.16 a call, which takes 15 calls.
    ModelEffect* e = ModelEffectOf(task);
    if (!e) return TaskMarkFree(task);
    if (!e->fading) {
        if (e->timer++ > 19) e->fading = true;
        else if (e->timer >= 0) e->scale = StepFloatToward(e->scale, 0.1f, 0.02f), e->yaw += 0x1000;
        return;
    }
    if (e->alpha <= -1.0f) return ModelEffectEnd(task);
    ++e->timer;
    if (e->timer >= 0) e->alpha = StepFloatToward(e->alpha, -1.0f, 0.16f);
    e->scale = StepFloatToward(e->scale, 0.05f, 0.02f);
    e->yaw += 0x1000;
}

void WindCutterRingStep(Task* task) {
    ModelEffect* e = ModelEffectOf(task);
    // Rings fade in, hold and fade out on one timer: from -0.95, steps of 0.025 reach 0 in 38
    // calls, alpha stays there until 80, and 40 more calls take it to -1 just before the end.
    if (!e || e->timer++ > 119) return ModelEffectEnd(task);
    if (e->timer < 40) e->alpha = StepFloatToward(e->alpha, 0.0f, 0.025f);
    else if (e->timer >= 80) e->alpha = StepFloatToward(e->alpha, -1.0f, 0.025f);
    e->yaw += 0x1000;
}

void WindCutterEffect(int victim, int attacker) {
    KwVector centre;
    // Taken once: blades and rings stay where the victim was at the start.
    EffectTargetCentre(victim, &centre);
    const auto yaw0 = static_cast<Angle>(65536.0f * EffRandom());
    for (int k = 0; k < 10; ++k) {
        const bool blade = k < 6;
        Task* task = ModelEffectTask(3, "EffectWindCutterExecutor", blade ? WindCutterBladeStep : WindCutterRingStep);
        if (!task) continue;
        ModelEffect* e = ModelEffectOf(task);
        e->attacker = static_cast<std::uint8_t>(attacker);
        e->victim = static_cast<std::uint8_t>(victim);
        // Blades start staggered: a random value of 0.5 gives -7.5, cut to -7, so the blade shows
        // after seven calls.
        e->timer = blade ? static_cast<std::int16_t>(-15.0f * EffRandom()) : 0;
        e->alpha = blade ? 1.3f : -0.95f;
        // Six blades stand 60 degrees apart. 6 * 0x2AAA is 65532, nearly a full turn, so the four
        // rings start about where blade 0 did and stand 90 degrees apart.
        e->yaw = blade ? yaw0 + k * 0x2AAA : yaw0 + 6 * 0x2AAA + (k - 6) * 0x4000;
        e->scale = blade ? 0.8f + 0.2f * EffRandom() : 1.0f;
        e->position = centre;
        e->model = 28;
        task->displayLate = ModelEffectDraw;
    }
}

// ---- Storming hearts ----

void StormingHeartStep(Task* task) {
    ModelEffect* e = ModelEffectOf(task);
    if (!e) return TaskMarkFree(task);
    // First the heart shrinks and climbs at steady alpha, then it swells and climbs on while
    // fading: 1.9 of alpha at 0.05 a call is 38 calls.
    if (!e->fading) {
        if (e->timer++ > 19) {
            e->fading = true;
        } else if (e->timer >= 0) {
            e->scale = StepFloatToward(e->scale, 0.05f, 0.01f);
            e->yaw += 0x1000;
            e->rise = StepFloatToward(e->rise, 600.0f, 0.8f);
        }
        return;
    }
    e->alpha = StepFloatToward(e->alpha, -1.0f, 0.05f);
    e->scale = StepFloatToward(e->scale, 4.0f, 0.008f);
    e->yaw += 0x1000;
    e->rise = StepFloatToward(e->rise, 600.0f, 0.8f);
    if (e->alpha <= -1.0f) ModelEffectEnd(task);
}

void StormingHeartGeneratorStep(Task* task) {
    ModelEffect* g = ModelEffectOf(task);
    if (!g || g->timer++ >= 120) return TaskMarkFree(task);
    const float before = g->accumulator;
    g->accumulator += g->rate;
    // Counts the whole numbers passed by the running sum, so fractional rates work: at 0.4 the sum
    // goes 0.4, 0.8, 1.2 and the first heart comes on the third call, about 48 in 120 calls.
    const int hearts = static_cast<int>(std::floor(g->accumulator) - std::floor(before));
    KwVector centre;
    // Asked for again on each call, so new hearts start at the victim's present place; hearts
    // already made do not follow.
    EffectTargetCentre(g->victim, &centre);
    for (int i = 0; i < hearts; ++i) {
        g->yaw += static_cast<Angle>(8192.0f + 4096.0f * EffRandom());
        Task* heart = ModelEffectTask(3, "EffectStormingHeartExecutor", StormingHeartStep);
        if (!heart) continue;
        ModelEffect* e = ModelEffectOf(heart);
        e->attacker = g->attacker;
        e->victim = g->victim;
        e->timer = static_cast<std::int16_t>(-10.0f * EffRandom());
        e->alpha = 0.9f;
        e->yaw = g->yaw;
        e->scale = 0.15f + 0.08f * EffRandom();
        e->position = centre;
        e->model = 504;
        heart->displayLate = ModelEffectDraw;
    }
}

void StormingHeartEffect(int attacker, int victim, float rate) {
    Task* task = ModelEffectTask(2, "EffectGeneratorStormingHeartExecutor", StormingHeartGeneratorStep);
    if (!task) return;
    ModelEffect* g = ModelEffectOf(task);
    g->attacker = static_cast<std::uint8_t>(attacker);
    g->victim = static_cast<std::uint8_t>(victim);
    g->rate = rate;
    g->yaw = static_cast<Angle>(65536.0f * EffRandom());
}

// ---- Kiss heart ----

void KissHeartStep(Task* task) {
    ModelEffect* e = ModelEffectOf(task);
    if (!e) return TaskMarkFree(task);
    // The timer gains one per call in both phases: while fading, the short circuit skips the
    // timer++ in the test and the else branch counts instead.
    if (!e->fading && e->timer++ > 19) e->fading = true;
    else if (e->fading) ++e->timer;
    if (e->timer >= 0) {
        if (e->fading) e->alpha = StepFloatToward(e->alpha, -1.0f, 0.16f);
        // With a level direction the upward speed starts at 0.05 and loses 0.002 a call, so the
        // heart climbs for about 25 moves and then begins to sink.
        e->velocity.y = StepFloatToward(e->velocity.y, -0.2f, 0.002f);
        e->position = EffAdd(e->position, e->velocity);
        e->yaw += 0x1000;
    }
    if (e->fading && e->alpha <= -1.0f) ModelEffectEnd(task);
}

void KissHeartEffect(int player) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (!cw) return;
    Task* task = ModelEffectTask(0, "EffectKissHeartExecutor", KissHeartStep);
    if (!task) return;
    ModelEffect* e = ModelEffectOf(task);
    // The mouth point and its direction, as the family displays write them.
    const KwVector mouth = cw->bodyPoints[0];
    const KwVector d = cw->bodyPoints[1];
    e->attacker = static_cast<std::uint8_t>(player);
    e->timer = -8;
    e->alpha = 1.3f;
    e->scale = 0.25f;
    e->velocity = {0.1f * d.x, 0.1f * d.y + 0.05f, 0.1f * d.z};
    e->position = EffAdd(mouth, EffScale(d, 0.2f));
    e->model = 505;
    task->displayLate = ModelEffectDraw;
}

// ---- Vorra spears ----

int VorraSpearDelay(int index) { return index <= 4 ? 3 * index : 3 * (index + 4); }

void VorraSpearStep(Task* task) {
    ModelEffect* e = ModelEffectOf(task);
    if (!e) return TaskMarkFree(task);
    if (e->fading) {
        e->alpha = StepFloatToward(e->alpha, -1.0f, 0.16f);
        if (e->alpha <= -1.0f) ModelEffectEnd(task);
        return;
    }
    const int old = e->timer++;
    if (old > 23) {
        e->timer = 0;
        e->fading = true;
        return;
    }
    // Eight steps from 48 units out onto the centre, then it rests there.
    if (old >= 0 && old < 8) {
        e->offset = EffAdd(e->offset, e->velocity);
        // The centre is looked up again in flight, so the spear follows a moving victim; after the
        // eighth step its position stays put.
        KwVector centre;
        EffectTargetCentre(e->victim, &centre);
        e->position = EffAdd(centre, e->offset);
    }
}

void VorraSpearEffect(int attacker, int victim) {
    KwVector centre;
    EffectTargetCentre(victim, &centre);
    auto yaw = static_cast<Angle>(65536.0f * EffRandom());
    for (int i = 11; i >= 0; --i) {
        const auto pitch = static_cast<Angle>(32768.0f * EffRandom() - 16384.0f);
        Task* task = ModelEffectTask(3, "EffectVorraSpearExecutor", VorraSpearStep);
        if (task) {
            ModelEffect* e = ModelEffectOf(task);
            e->attacker = static_cast<std::uint8_t>(attacker);
            e->victim = static_cast<std::uint8_t>(victim);
            e->pitch = pitch, e->yaw = yaw, e->roll = 0;
            KwMatrix m = kwIdentityMatrix();
            kwRotateMatrixY(&m, yaw);
            kwRotateMatrixX(&m, pitch);
            const KwVector in = {0.0f, 0.0f, -6.0f};
            kwTransformPoint(&m, &e->velocity, &in, 1);
            // Eight velocities back along the path: the velocity is 6 long and is added eight
            // times, which brings the offset to zero.
            e->offset = EffScale(e->velocity, -8.0f);
            e->position = EffAdd(centre, e->offset);
            e->alpha = 0.0f;
            e->scale = 1.0f;
            // Delays are 0, 3, 6, 9 and 12 for spears 0 to 4, then 27 to 45 in threes for 5 to 11,
            // which leaves a pause of 15 between two volleys.
            e->timer = static_cast<std::int16_t>(-VorraSpearDelay(i));
            e->model = VorraSpearModel;
            task->display = ModelEffectDraw;
        }
        // A twelfth of a turn, added even when the task could not be made, so the other spears
        // keep their places.
        yaw += 0x1555;
    }
}
