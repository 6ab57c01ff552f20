// Stage 28's iron swing bar: stage 13's bar (grab, swing, the release window
// a third of a turn before the launch angle, the flight to the placement's
// landing point under its own camera) standing between two posts of their
// own, its bar turning, the glowing release arc drawn as the stage's own
// 22-point band and the flight camera on the level just above the player's.
#include "src/stg28_Tombrel/Stage28.h"
#include "src/stg28_Tombrel/TombrelInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg34_BastrelTavik/Bastrel.h"

namespace {

constexpr int SeWindow = 14;

// The arc's colour into each of its points, then drawn.
void TombrelArcDraw(std::uint32_t colour) {
    KwModel* arc = TombrelModel(TrIronArc);
    if (!arc || !arc->vertexList) return;
    std::uint32_t* words = arc->vertexList;
    // After the two header words each point is x, y, z and its colour.
    for (int i = 0; i < IronArcPoints; ++i) words[2 + 4 * i + 3] = colour;
    kwDrawChunkModel(arc);
}

KwGcModel* NoGcArc() { return nullptr; }

const IronBarStyle TombrelBarStyle = {"o_tr_ironbar", SeWindow, false, false, NoGcArc, TombrelArcDraw, true};

void TombrelIronBarDisplay(Task* task) {
    const TaskWork* w = task->work;
    PushAtHeading(w);
    for (int side = 0; side < 2; ++side) {
        kwPushMatrixStack();
        if (side) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(0x8000));
        kwDrawChunkModel(TombrelModel(TrIronPost));
        kwPopMatrixStack();
    }
    // The bar turns about its own length.
    kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(GameFrameCount * 384u));
    kwDrawChunkModel(TombrelModel(TrIronBar));
    kwPopMatrixStack();
    ObjectIronBarDisplay(task);
}

} // namespace

void TombrelIronBar(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    Task* posts = TaskCreateChild(TaskWithWork, PoisonColi, task);
    if (!posts) return;
    posts->work->position = w->position;
    posts->work->rotation[0] = posts->work->rotation[2] = 0;
    posts->work->rotation[1] = w->rotation[1];
    w->rotation[2] &= 15;
    if (!IronBarSetUp(task, &TombrelBarStyle)) return;
    task->display = TombrelIronBarDisplay;
    // The grab cylinder: 22 along the bar, thicker by the placement's extra radius.
    if (CollisionRecord* rec = w->collision; rec && rec->shapeCount > 0) {
        rec->shapes[0].a = 3.0f + static_cast<float>(w->rotation[2]);
        rec->shapes[0].b = 22.0f;
        ColliCalcRadius(task);
    }
    static const CollisionShape postShapes[2] = {
        {0, ColliFormOrientedCylinder, 0x77, 0x00, 0x00800000u, {37.1f, 0.0f, 0.0f}, 10.0f, 7.2f, 0, 0, 0, 0, 0x4000},
        {0, ColliFormOrientedCylinder, 0x77, 0x00, 0x00800000u, {-37.1f, 0.0f, 0.0f}, 10.0f, 7.2f, 0, 0, 0, 0, 0x4000},
    };
    ColliInit(posts, postShapes, 2, 4);
}
