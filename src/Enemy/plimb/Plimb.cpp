/*
 * Puts a still-standing figure on the stage and plays one looping motion on it. A figure starts in
 * mode 0, where the exec runs the set-up; once enemy work exists, the set-up chooses the motion
 * row, hooks up drawing and leaves mode 0, and later steps just advance the motion. The models,
 * the motion table and the texture list are shared by the figures. The first set-up that finds no
 * keeper loads the textures and makes a keeper task, whose destructor releases them.
 */
#include "src/Enemy/plimb/Plimb.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/EnemyModels.h"
#include "src/c_colli/Collision.h"
#include "graphics/kw/KwChunkDraw.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/texture/TexArchive.h"

Task* PlimbTexKeeper = nullptr;
namespace {
KwTexName PlimbTexNames[8] = {};
} // namespace
KwTexList PlimbTexList = {PlimbTexNames, 8};

namespace {

// The cat, data of the program: a body and a head, and 24 looping poses of its own
// lengths (frames per step by row as the poses were authored).
struct PlimbData {
    EnemyChunkModel body, head;
    KwObject headNode = {};
    KwObject bodyNode = {};
    KwMotion poses[PlimbPoseCount] = {};
    EnemyMotionEntry table[PlimbPoseCount] = {};
    // Shared by the figures, so later set-ups must not rebuild; the nodes and table rows point
    // into this same object, which therefore must not be moved or copied.
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        EnemyBoxModelBuild(body, {12.0f, 7.0f, 6.0f}, {0.0f, 7.0f, 0.0f});
        EnemyBoxModelBuild(head, {5.0f, 5.0f, 5.0f});
        headNode.model = &head.model;
        headNode.position = {14.0f, 16.0f, 0.0f};
        headNode.scale = {1.0f, 1.0f, 1.0f};
        bodyNode.model = &body.model;
        bodyNode.scale = {1.0f, 1.0f, 1.0f};
        bodyNode.child = &headNode;
        static constexpr float speeds[PlimbPoseCount] = {0.5f, 0.5f, 0.5f, 0.3f, 0.3f, 0.3f, 0.3f, 0.5f,
                                                         0.3f, 1.0f, 0.5f, 0.5f, 0.5f, 0.3f, 1.0f, 1.0f,
                                                         0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.5f, 0.3f, 0.0f};
        for (int i = 0; i < PlimbPoseCount; ++i) {
            poses[i] = EnemyStillMotion(static_cast<std::uint32_t>(30 + 2 * i));
            // Row 23 holds row 0's motion, standing still.
            table[i] = {&poses[i == 23 ? 0 : i], EnemyMotionLoop, static_cast<std::int8_t>(i), 1.0f, speeds[i]};
        }
    }
};
PlimbData Plimb;

void PlimbSetUp(Task* task) {
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return;  // no memory yet: try again next step
    TaskWork* w = task->work;
    const int pose = PlimbPoseOf(w->scale.x);
    w->subMode = static_cast<std::uint8_t>(pose);
    e->home[0] = w->position.x;
    e->home[1] = w->position.y;
    e->home[2] = w->position.z;
    Plimb.Build();
    // Pose 23 starts on row 6, while subMode keeps the 23 that was asked for.
    const int row = pose == 23 ? 6 : pose;
    EnemyMotionSetup(&e->motion, Plimb.table, PlimbPoseCount, &Plimb.bodyNode, row);
    w->mode = pose == 1 ? 2 : 1;
    e->motion.request = static_cast<std::int8_t>(row);
    EnemyMotionStep(&e->motion);
    e->shadeSize = 12.0f;
    e->shadeAspect = 1.2f;
    task->display = PlimbDisplay;
    task->destructor = EnemyDestructor;
    // What follows only loads the shared textures, so a figure that finds a keeper is already
    // complete here.
    if (PlimbTexKeeper) return;
    TexArchiveLoad("E_PLIMBTEX", &PlimbTexList);
    Task* keeper = TaskCreate(0, EmptyFunc, "ManTex");
    if (!keeper) {
        // Without a keeper nothing would release the textures later, so they go at once and the
        // next figure's set-up can load them again.
        TexListRelease(&PlimbTexList);
        return;
    }
    PlimbTexKeeper = keeper;
    kwSetTextureList(&PlimbTexList);
    LightSelect(2);
    kwFogSettings().enable = 1;
    kwRefreshFog();
    keeper->auxWork = TaskAllocWork4();
    keeper->destructor = PlimbTexRelease;
}

} // namespace

int PlimbPoseOf(float parameter) {
    // Written as a negated test so that NaN also gives 0. -0.5 passes and truncates to 0, 23.9
    // gives 23, 24.0 gives 0.
    if (!(parameter > -1.0f && parameter < 24.0f)) return 0;
    return static_cast<int>(parameter);
}

void PlimbExec(Task* task) {
    TaskWork* w = task->work;
    // Tested before the set-up, so no enemy work or textures are taken in two-player play.
    if (TwoPlayerMode) {
        ObjectDeletePermanent(task);
        return;
    }
    if (w->mode != 0 && ObjectRangeCheckDefault(task)) return;
    if (w->mode == 0) {
        PlimbSetUp(task);
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    if (e && !GameFreeze) {
        ++w->timer;
        EnemyStorePosition(e, w);
        EnemyMotionStep(&e->motion);
    }
    ColliRegister(task);
}

void PlimbDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!e) return;
    kwSetTextureList(&PlimbTexList);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZOrCurrent(w->rotation[2], nullptr);
    if (w->rotation[0]) kwRotateMatrixXOrCurrent(w->rotation[0], nullptr);
    // Angles count 65536 to the turn, so 16384 adds a quarter turn; a heading of -16384 sums to
    // zero and needs no rotation.
    if (w->rotation[1] + 16384) kwRotateMatrixYOrCurrent(w->rotation[1] + 16384, nullptr);
    EnemyMotionDraw(&e->motion);
    kwPopMatrixStack();
    EnemyDrawShade(e, w);
}

void PlimbTexRelease(Task* task) {
    TexListRelease(&PlimbTexList);
    // Emptied only if it still names this task, so the end of one keeper can't forget another.
    if (PlimbTexKeeper == task) PlimbTexKeeper = nullptr;
}
