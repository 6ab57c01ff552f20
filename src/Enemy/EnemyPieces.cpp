// A destroyed robot's pieces: its own part models thrown up (they bounce, smoke
// now and then and fade) and a shower of small generic shards.
#include "src/Enemy/Enemy.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/EnemyModels.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"

#include <algorithm>

namespace {

// Makes one task per flying piece, each with its own EnemyPiece, and moves and draws the pieces
// until their timers run out. EnemyBreakApart starts the part models and then calls
// EnemyDebrisScatter for the shards. The piece's state links movement and display: 0 and 2 fly, 1
// and 3 fade, and a freeze of the game holds 0 and 1. For part models `timer` first counts flight
// steps up and then serves as the brightness, counting down.
float PieceRandom() { return GameRand() / 32768.0f; }

// Pieces made while play is frozen keep moving through later freezes.
std::int8_t PieceFirstState() { return GameFreeze ? 2 : 0; }

// Leaves the freeing to the task's next run by swapping its exec, so the task is not freed while
// its own routine is still running. With the model cleared, a display call before that draws
// nothing.
void PieceEnd(Task* task, EnemyPiece* p) {
    p->model = nullptr;
    p->texList = nullptr;
    task->exec = TaskFree;
}

// On a pushed matrix: to the position, turned Z, X, Y by the angles.
bool PiecePlace(const EnemyPiece* p) {
    // On false nothing was pushed, so callers pop only after true.
    if (!kwPushMatrixStack()) return false;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, p->position[0], p->position[1], p->position[2]);
    if (p->angles[2]) kwRotateMatrixZ(m, p->angles[2]);
    if (p->angles[0]) kwRotateMatrixX(m, p->angles[0]);
    if (p->angles[1]) kwRotateMatrixY(m, p->angles[1]);
    return true;
}

void PieceSpinAndMove(EnemyPiece* p) {
    for (int i = 0; i < 3; ++i) {
        p->angles[i] += p->spin[i];
        p->position[i] += p->velocity[i];
    }
}

} // namespace

Task* EnemyPieceTaskCreate(TaskFunc exec) {
    Task* task = TaskCreate(3, exec, "exec");
    if (!task) return nullptr;
    auto* piece = static_cast<EnemyPiece*>(MemCalloc(1, sizeof(EnemyPiece), "enemy", 1185));
    // A task without a piece is given back at once, so callers get either both or null.
    if (!piece) {
        TaskFree(task);
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(piece);
    return task;
}

// `models` ends with a null entry. A null array gives no parts, but the shards still fly.
void EnemyBreakApart(const TaskWork* work, KwModel* const* models, KwTexList* texList) {
    if (!work) return;
    for (int i = 0; models && models[i]; ++i) {
        Task* task = EnemyPieceTaskCreate(EnemyPieceExec);
        if (!task) continue;
        EnemyPiece* p = EnemyPieceOf(task);
        p->state = PieceFirstState();
        task->display = EnemyPieceDisplayFade;
        p->position[0] = work->position.x;
        p->position[1] = work->position.y;
        p->position[2] = work->position.z;
        // Sideways speed lies between -1 and 1, upward speed between 0.9 and 2.9, so every part
        // starts by rising.
        p->velocity[0] = (PieceRandom() - 0.5f) * 2.0f;
        p->velocity[1] = PieceRandom() * 2.0f + 0.9f;
        p->velocity[2] = (PieceRandom() - 0.5f) * 2.0f;
        for (int a = 0; a < 3; ++a) p->angles[a] = work->rotation[a];
        // Different starting ticks put the parts' ground tests on different steps: a part starting
        // at 0 tests on its 11th step, one starting at 9 on its 2nd.
        p->groundTick = static_cast<std::uint8_t>(i % 10);
        p->timer = 0;
        p->model = models[i];
        // 182.04444 is 65536 / 360, angle units per degree, so each axis turns by up to 10 degrees
        // a step either way.
        for (Angle& s : p->spin) s = AngleFromUnits((0.5f - PieceRandom()) * 20.0f * 182.04444f);
        p->texList = texList;
    }
    const KwVector at{work->position.x, work->position.y, work->position.z};
    EnemyDebrisScatter(TwoPlayerMode ? EnemyDebrisCountTwoPlayer : EnemyDebrisCount, &at, work->rotation);
}

void EnemyDebrisScatter(int count, const KwVector* position, const Angle angles[3]) {
    if (!position) return;
    for (int i = 0; i < count; ++i) {
        Task* task = EnemyPieceTaskCreate(EnemyDebrisExec);
        if (!task) continue;
        EnemyPiece* p = EnemyPieceOf(task);
        p->state = PieceFirstState();
        task->display = EnemyPieceDisplay;
        p->position[0] = position->x;
        p->position[1] = position->y;
        p->position[2] = position->z;
        p->velocity[0] = (PieceRandom() - 0.5f) * 3.0f;
        p->velocity[1] = PieceRandom() * 3.0f + 0.1f;
        p->velocity[2] = (PieceRandom() - 0.5f) * 3.0f;
        // Without angles the shards start unturned.
        for (int a = 0; a < 3; ++a) p->angles[a] = angles ? angles[a] : 0;
        p->groundTick = static_cast<std::uint8_t>(i % 10);
        p->timer = 0;
        // The two shard models are shared by all shards; a piece only points at one and does not
        // own it.
        p->model = EnemyDebrisModel(PieceRandom() < 0.5f ? 0 : 1);
        p->texList = nullptr;
        // Between 50 and 100 degrees a step, always in the positive direction.
        for (Angle& s : p->spin) s = AngleFromUnits((PieceRandom() + 1.0f) * 50.0f * 182.04444f);
    }
}

void EnemyPieceMoveBounce(EnemyPiece* p) {
    const std::uint8_t before = p->groundTick;
    ++p->groundTick;
    p->velocity[1] -= 0.06f;
    if (before > 9) {
        // The ground is tested on every eleventh step only.
        p->groundTick = 0;
        const float h = LandGroundHeight(p->position[0], p->position[1] + 4.0f, p->position[2], nullptr);
        // Only a falling piece within 1 unit of the ground bounces; one already rising would
        // otherwise be sent down again. A speed of -2 becomes 1.6.
        if (p->velocity[1] < 0.0f && std::fabs(h - p->position[1]) < 1.0f) p->velocity[1] = -p->velocity[1] * 0.8f;
    }
    // Comes last, so a bounce already takes effect in this step's movement.
    PieceSpinAndMove(p);
}

// Falls faster than a part and never looks for the ground, so shards drop through it.
void EnemyPieceMove(EnemyPiece* p) {
    p->velocity[1] -= 0.09f;
    PieceSpinAndMove(p);
}

void EnemyPieceExec(Task* task) {
    EnemyPiece* p = EnemyPieceOf(task);
    if (!p) return;
    switch (p->state) {
    case 0:
    case 2: {
        // The timer stands still too, so a freeze does not shorten the flight.
        if (p->state == 0 && GameFreeze) return;
        const std::int16_t flown = p->timer++;
        // Tests the value before the increment, so the change comes on the 121st step. The 255 is
        // the starting brightness of the fade.
        if (flown >= 120) {
            // Both flying states fade in state 1, which a freeze holds still.
            p->timer = 255;
            p->state = 1;
        }
        EnemyPieceMoveBounce(p);
        // The timer passes 30 multiples of 4 in flight, each with about one chance in ten, so a
        // part gives some three puffs.
        if (p->timer % 4 == 0 && PieceRandom() > 0.9f) {
            const KwVector at{p->position[0], p->position[1], p->position[2]};
            const KwVector v{p->velocity[0], p->velocity[1], p->velocity[2]};
            BombPtclCreate(&at, &v, 5.0f);
        }
        return;
    }
    case 1:
    case 3:
        if (p->state == 1 && GameFreeze) return;
        // Tested before the subtraction, so the timer stays above zero: from 255 it falls to 5 in
        // 25 steps and the next step ends the piece.
        if (p->timer < 10) return PieceEnd(task, p);
        p->timer = static_cast<std::int16_t>(p->timer - 10);
        EnemyPieceMoveBounce(p);
        return;
    default: return;
    }
}

void EnemyDebrisExec(Task* task) {
    EnemyPiece* p = EnemyPieceOf(task);
    if (!p) return;
    if (p->state != 2 && (p->state != 0 || GameFreeze)) return;
    // Shards have no fade: after 120 moves they are simply gone.
    if (p->timer++ >= 120) return PieceEnd(task, p);
    EnemyPieceMove(p);
}

void EnemyPieceDisplayFade(Task* task) {
    EnemyPiece* p = EnemyPieceOf(task);
    if (!p || !p->model) return;
    const bool fading = p->state == 1 || p->state == 3;
    // Saved because the flags are global; left changed, they would recolour whatever is drawn
    // afterwards.
    const std::uint32_t savedControl = kwDrawControlFlags;
    if (fading) {
        const float level = std::clamp(p->timer / 255.0f, 0.0f, 1.0f);
        SetConstantMaterialColor(level, level, level, level);
        kwDrawControlFlags |= 0x10;  // the constant colour in place of the model's
    }
    kwSetTextureList(p->texList);
    if (PiecePlace(p)) {
        // Moves the model's centre to the piece's position, so a part spins about its own middle
        // even if its vertices lie elsewhere.
        const KwVector& c = p->model->centre;
        kwTranslateMatrix(kwGetCurrentMatrix(), -c.x, -c.y, -c.z);
        kwDrawChunkModel(p->model);
        kwPopMatrixStack();
    }
    if (fading) {
        kwDrawControlFlags = savedControl;
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// Needs no shift to the centre, since the shard boxes are built around the origin. It sets no
// texture list either, as they are untextured.
void EnemyPieceDisplay(Task* task) {
    EnemyPiece* p = EnemyPieceOf(task);
    if (!p || !p->model) return;
    if (PiecePlace(p)) {
        kwDrawChunkModel(p->model);
        kwPopMatrixStack();
    }
}
