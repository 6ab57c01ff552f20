// Stage 40's short grind rails placed as objects: a straight template of 100,
// 150 or 200 put into the world at the object's place and turn, with the
// grind-rail control over it, so each behaves like the stage's own rail paths.
#include "src/stg40_Pursane/Stage40.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/stg40_Pursane/Stage40Models.h"

namespace {

// The three straight rails: from +L/2 to -L/2 along z.
constexpr float RailLengths[3] = {100.0f, 150.0f, 200.0f};
const PathPoint1 RailPoints[3][2] = {
    {{0, 0, 100.0f, 0, 0, 50.0f}, {0, 0, 0.0f, 0, 0, -50.0f}},
    {{0, 0, 150.0f, 0, 0, 75.0f}, {0, 0, 0.0f, 0, 0, -75.0f}},
    {{0, 0, 200.0f, 0, 0, 100.0f}, {0, 0, 0.0f, 0, 0, -100.0f}},
};
const PathData RailTemplates[3] = {{1, 2, RailLengths[0], RailPoints[0], nullptr},
                                   {1, 2, RailLengths[1], RailPoints[1], nullptr},
                                   {1, 2, RailLengths[2], RailPoints[2], nullptr}};

} // namespace

int Stage40RailVariant(float scaleX) {
    // trunc(scale x) mod 3, kept non-negative for rails placed with a negative scale.
    const int k = static_cast<int>(scaleX) % 3;
    return k < 0 ? k + 3 : k;
}

const PathData* Stage40RailTemplate(int variant) { return &RailTemplates[((variant % 3) + 3) % 3]; }

// Stage 30's straight rails are placed the same way: translate, turn Z, Y, X,
// and each point's angles read back from the turn with the point's own.
PathData* RailPieceBuild(const KwVector* position, const std::int32_t* rotation, const PathData* rail) {
    return RailBPathBuild(position, rotation, rail);
}

void RailPieceFree(PathData* path) { RailBPathFree(path); }

void Stage40GlindRbInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = Stage40GlindRbExec;
    task->display = Stage40GlindRbDisplay;
    task->destructor = Stage40GlindRbFree;
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    PathData* path = RailPieceBuild(&at, w->rotation, Stage40RailTemplate(Stage40RailVariant(w->scale.x)));
    task->auxWork = reinterpret_cast<AuxWork*>(path);
    RailControlCreate(task, path);
}

void Stage40GlindRbExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The glow turns on while the game is frozen too.
    task->work->timer = static_cast<std::uint16_t>(task->work->timer + 0x280);
}

void Stage40GlindRbDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage40ModelSet& models = Stage40Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), kwGetCurrentMatrix());
    EpDrawModel(&models.rail[Stage40RailVariant(w->scale.x)].model);
    const auto shift = static_cast<std::int16_t>((static_cast<std::int32_t>(w->scale.y) *
                                                  static_cast<std::int32_t>(ClockFrameCount)) & 0x1ff);
    EpDrawModelUV(&models.railStrip.model, shift, 0);
    const float f = (kwGetSine(static_cast<Angle>(w->timer)) + 1.0f) * 0.5f;
    EpDrawModelColor(&models.railGlow.model, ColorLerp(0xFFFFFFFFu, 0xFF303030u, f));
    kwPopMatrixStack();
}

void Stage40GlindRbFree(Task* task) {
    RailPieceFree(RailWorldPathOf(task));
    task->auxWork = nullptr;
}
