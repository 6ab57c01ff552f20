#pragma once
// A test enemy kind for runs on the sample stage: a box-bodied walker that
// uses every common enemy routine in the order the enemy kinds do (range
// check, its own move with the land probe and the three responses, the damage
// test with score, pieces and defeat, the end-of-step position, its collision),
// placed from the tool-built set file set0002_enm (two of hunt group 7, one
// without a group; its first parameter is its walking speed).
#include "src/Enemy/Enemy.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Kwutil/KwMotion.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "tests/support/PlacedSetFile.h"

namespace enemystage {

struct TestEnemyKind {
    static constexpr std::uint32_t Points = 100;
    static inline CollisionShape shape = {0, ColliFormSphere, 0x77, 0x00, ColliShapeDamageable, {0.0f, 5.0f, 0.0f},
                                          6.0f, 0.0f, 0.0f, 0, 0, 0, 0};
    static inline EnemyChunkModel body;
    static inline EnemyChunkModel parts[3];
    static inline KwModel* pieceList[4] = {};
    static inline KwObject tree{};
    static inline KwMotion still{};
    static inline EnemyMotionEntry motions[1] = {};
    // What the run reads.
    static inline int setUps = 0;
    static inline int defeats = 0;

    static void Build() {
        if (body.model.vertexList) return;
        EnemyBoxModelBuild(body, {5.0f, 5.0f, 5.0f}, {0.0f, 5.0f, 0.0f});
        for (int i = 0; i < 3; ++i) {
            EnemyBoxModelBuild(parts[i], {2.0f + i, 2.0f, 2.0f});
            pieceList[i] = &parts[i].model;
        }
        tree.model = &body.model;
        tree.scale = {1.0f, 1.0f, 1.0f};
        still = EnemyStillMotion(30);
        motions[0] = {&still, EnemyMotionLoop, 0, 1.0f, 1.0f};
    }

    static void Display(Task* task) {
        const EnemyWork* e = EnemyWorkOf(task);
        const TaskWork* w = task->work;
        if (!e || !w || !kwPushMatrixStack()) return;
        kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
        if (w->rotation[1]) kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
        EnemyMotionDraw(&e->motion);
        kwPopMatrixStack();
    }

    static void SetUp(Task* task) {
        EnemyWork* e = EnemyWorkInitGroup(task);
        if (!e) return;
        Build();
        TaskWork* w = task->work;
        task->destructor = EnemyDestructor;
        task->display = Display;
        // The feet at the position.
        e->probeBottom = -5.0f;
        e->flags |= EW_KEEP_ON_LEDGE | EW_EXPLODE;
        ColliInit(task, &shape, 1, 3);
        EnemyMotionSetup(&e->motion, motions, 1, &tree, 0);
        w->mode = 1;
        ++setUps;
    }

    static void Exec(Task* task) {
        TaskWork* w = task->work;
        if (!w) return;
        if (w->mode == 0) SetUp(task);
        EnemyWork* e = EnemyWorkOf(task);
        if (!e || w->mode == 0) return;
        if (ObjectRangeCheckDefault(task)) return;
        if (!GameFreeze) Move(w, e);
        if (EnemyCheckDamage(w, e)) {
            ScoreAddEnemyDefeat(Points);
            EnemyBreakApart(w, pieceList, nullptr);
            EnemyDefeat(w, e);
            ++defeats;
            ObjectDeletePermanent(task);
            task->exec = TaskFree;
            return;
        }
        if (!GameFreeze) EnemyStorePosition(e, w);
        ColliRegister(task);
    }

    // Falls, and walks along its facing at its speed once landed.
    static void Move(TaskWork* w, EnemyWork* e) {
        const float speed = w->scale.x;
        if (!(e->flags & EW_NOT_LANDED)) {
            e->velocity[0] = speed * kwGetCosine(w->rotation[1]);
            e->velocity[2] = -speed * kwGetSine(w->rotation[1]);
        }
        e->velocity[1] -= 0.1f;
        w->position.x += e->velocity[0];
        w->position.y += e->velocity[1];
        w->position.z += e->velocity[2];
        EnemyLandProbe(w, e);
        EnemyHitCeiling(e, w);
        EnemyHitFloor(e, w);
        EnemyHitWall(e, w);
        EnemyMotionStep(&e->motion);
    }
};

// The enemies of set0002_enm, placed by their own placement list.
struct EnemyObjects {
    static constexpr ObjectListRow rows[1] = {
        {TaskWithWork, 2, 0, 0.0f, TestEnemyKind::Exec, "E TEST"},
    };
    static constexpr ObjectList list = {1, rows};
    static inline SetFile* file = nullptr;
    static bool Start() {
        TestEnemyKind::setUps = TestEnemyKind::defeats = 0;
        return odytest::PlaceSetFile(file, "set0002_enm", list);
    }
    static void End() {
        odytest::RemoveSetFile(file);
    }
};

} // namespace enemystage
