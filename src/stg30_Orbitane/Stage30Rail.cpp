// Stage 30's grind rails: each places its path in the world and hands it to a
// path-control child that catches, carries and lets go of the players.
#include "src/stg30_Orbitane/Stage30.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg30_Orbitane/Stage30Models.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Turns rail placements into world-space paths and collision lands for two families of rail.
// Set-up runs the range check, builds a world copy of a static template, keeps it in auxWork and
// lends the same pointer to a path-control child. The curved rail also keeps a RailLand in
// velocityWork, and its second variant adds a child piece with a land of its own. The exec
// functions then refresh the near flag or the glow timer, display draws with the same placement
// the path was built from, and the free functions give back path and land.
constexpr const char* RailSourceFile = "o_ob_glind";

// The curved rail in its own frame: (angle z, segment length, x, y).
struct RailTemplatePoint {
    std::int16_t angleZ;
    float length, x, y;
};
// A point's length is the distance to the next point, so the last holds 0: from (5.25, 0) to
// (5.25, 6.2407) is 6.2407.
constexpr RailTemplatePoint GlindPoints[13] = {
    {-15723, 6.2407f, 5.25f, 0.0f},         {-12626, 6.0470f, 5.25f, 6.2407f},      {-6984, 6.5983f, 3.0042f, 11.8552f},
    {-2166, 7.2428f, -2.6538f, 15.25f},     {-1665, 5.7913f, -9.8965f, 15.25f},     {-4903, 6.1036f, -15.6091f, 16.2021f},
    {-9815, 6.1036f, -21.0683f, 18.9317f},  {-13909, 5.7913f, -23.7979f, 24.3909f}, {-15148, 47.1373f, -24.75f, 30.1035f},
    {-12358, 6.1616f, -24.75f, 77.2407f},   {-6150, 6.1616f, -27.0384f, 82.9616f},  {-1323, 7.2407f, -32.7593f, 85.25f},
    {-1323, 0.0f, -40.0f, 85.25f},
};
// The sum of the segment lengths above, 116.6198 rounded; moving a point changes its neighbouring
// lengths and this total.
constexpr float GlindLength = 116.62f;

PathPoint1 GlindTemplatePoints[13] = {};
PathData GlindTemplate = {1, 13, GlindLength, GlindTemplatePoints, nullptr};
const PathData& GlindTemplatePath() {
    static bool filled = false;
    if (!filled) {
        filled = true;
        for (int i = 0; i < 13; ++i)
            GlindTemplatePoints[i] = {0, GlindPoints[i].angleZ, GlindPoints[i].length, GlindPoints[i].x,
                                      GlindPoints[i].y, 0.0f};
    }
    return GlindTemplate;
}

// The three straight rails: from +L/2 to -L/2 along x.
constexpr float RailBLengths[3] = {100.0f, 150.0f, 200.0f};
// The first point carries the whole length and the last 0, with x at half the length either way:
// 150 gives 75 and -75. These numbers repeat RailBLengths and have to change with it.
const PathPoint1 RailBPoints[3][2] = {
    {{0, 0, 100.0f, 50.0f, 0, 0}, {0, 0, 0.0f, -50.0f, 0, 0}},
    {{0, 0, 150.0f, 75.0f, 0, 0}, {0, 0, 0.0f, -75.0f, 0, 0}},
    {{0, 0, 200.0f, 100.0f, 0, 0}, {0, 0, 0.0f, -100.0f, 0, 0}},
};
const PathData RailBTemplates[3] = {{1, 2, RailBLengths[0], RailBPoints[0], nullptr},
                                    {1, 2, RailBLengths[1], RailBPoints[1], nullptr},
                                    {1, 2, RailBLengths[2], RailBPoints[2], nullptr}};

// The translation goes in first so that the rotation turns the rail about its own origin.
// RailTurnTo applies the same sequence to the current matrix, which keeps the drawn rail on its
// path.
KwMatrix RailPlacement(const KwVector* position, const std::int32_t* rotation) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, position->x, position->y, position->z);
    kwRotateMatrixZYX(static_cast<Angle>(rotation[2]), static_cast<Angle>(rotation[1]), static_cast<Angle>(rotation[0]),
                      &m);
    return m;
}

// Angles of a path point are 16-bit: a whole turn more or less is the same angle.
std::int16_t RailWrap(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)); }
// The difference is wrapped before the test, so a step across the half turn counts by its short
// way: 32000 against -32000 gives 64000, wrapped to -1536, which is small. Exactly 0x3000 is not
// too large.
bool RailStepTooLarge(std::int16_t a, std::int16_t b) {
    const std::int16_t d = RailWrap(a - b);
    return d < -0x3000 || d > 0x3000;
}

// The world copy of a template: each point's angles read back from the placement
// turned by the point's own; with `continuous` a point whose angle jumps past
// 0x3000 from its predecessor takes the other reading of the same turn.
PathData* RailWorldPath(const KwVector* position, const std::int32_t* rotation, const PathData* source,
                        bool continuous) {
    if (!source || source->pointCount <= 0 || !source->points) return nullptr;
    auto* header = static_cast<PathData*>(MemCalloc(1, sizeof(PathData), RailSourceFile, 1));
    auto* points = static_cast<PathPoint1*>(MemCalloc(static_cast<std::size_t>(source->pointCount), sizeof(PathPoint1),
                                                      RailSourceFile, 2));
    if (!header || !points) {
        if (header) MemFree(header, RailSourceFile, 3);
        if (points) MemFree(points, RailSourceFile, 4);
        return nullptr;
    }
    const KwMatrix placement = RailPlacement(position, rotation);
    const auto* in = static_cast<const PathPoint1*>(source->points);
    // At most one of these is set. It stays in force for the following points until another jump
    // switches it.
    bool flipX = false, flipZ = false;
    for (int i = 0; i < source->pointCount; ++i) {
        // The point's own turn follows the placement, so it acts in the rail's frame. The
        // template's angleY is applied about z, and the result's angleY likewise holds the z
        // reading; the y angle read back is dropped.
        KwMatrix m = placement;
        if (in[i].angleY) kwRotateMatrixZ(&m, in[i].angleY);
        if (in[i].angleX) kwRotateMatrixX(&m, in[i].angleX);
        Angle x = 0, y = 0, z = 0;
        MatrixToAnglesZXY(&m, &x, &y, &z);
        const int readX = x, readZ = z;
        std::int16_t px = RailWrap(readX), pz = RailWrap(readZ);
        // Both alternatives start from the raw reading, not from px and pz, so one replaces the
        // other instead of adding to it. With x 0x1000 and z 0x7000, flipA gives -0x7000 and
        // 0x1000, flipB gives 0x7000 and -0x1000.
        auto flipA = [&] {
            px = RailWrap(readX - 0x8000);
            pz = RailWrap(0x8000 - readZ);
        };
        auto flipB = [&] {
            px = RailWrap(0x8000 - readX);
            pz = RailWrap(readZ - 0x8000);
        };
        // The standing flip is applied first, then the result is compared with the previous
        // point's stored angles, which may be flipped themselves. The points must therefore be
        // worked through in order. The z angle is tested only when x did not jump.
        if (continuous) {
            if (flipX) flipA();
            else if (flipZ) flipB();
            if (i > 0) {
                if (RailStepTooLarge(px, points[i - 1].angleX)) {
                    flipA();
                    flipX = true;
                    flipZ = false;
                } else if (RailStepTooLarge(pz, points[i - 1].angleY)) {
                    flipB();
                    flipZ = true;
                    flipX = false;
                }
            }
        }
        // Positions go through the placement alone; the point's own turn affects its angles, not
        // its place. The placement does not scale, so segment lengths are copied unchanged.
        const KwVector local = {in[i].x, in[i].y, in[i].z};
        KwVector world;
        kwTransformPoint(&placement, &world, &local, 0);
        points[i] = {px, pz, in[i].length, world.x, world.y, world.z};
    }
    *header = *source;
    // The header copy brought the template's pointer along. It must be replaced, or
    // RailWorldPathFree would pass static memory to MemFree.
    header->points = points;
    return header;
}

void RailWorldPathFree(PathData* path) {
    if (!path) return;
    MemFree(const_cast<void*>(path->points), RailSourceFile, 5);
    MemFree(path, RailSourceFile, 6);
}

// The rail's collision land: a node over a copy of its land template.
struct RailLand {
    KwObject node;
    KwBasicModel model;
};
RailLand* RailLandOf(Task* task) { return reinterpret_cast<RailLand*>(task->velocityWork); }

// Position and rotation are read once here, so they must be set before the call. If the allocation
// fails no land is entered.
RailLand* RailLandEnter(Task* task, const KwBasicModel& model, std::uint32_t flags) {
    auto* land = static_cast<RailLand*>(MemCalloc(1, sizeof(RailLand), RailSourceFile, 8));
    if (!land) return nullptr;
    const TaskWork* w = task->work;
    const Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]),
                             static_cast<Angle>(w->rotation[2])};
    task->velocityWork = reinterpret_cast<VelocityWork*>(land);
    Stage30LandEnter(task, &land->node, &land->model, model, {w->position.x, w->position.y, w->position.z}, angles,
                     flags, 15.0f);
    return land;
}

void RailLandLeave(Task* task) {
    if (RailLand* land = RailLandOf(task)) {
        // The node lies inside the block, so it leaves the dynamic lands before the memory goes.
        // The null afterwards makes a second call do nothing.
        DynamicLandRemove(task, &land->node);
        MemFree(land, RailSourceFile, 9);
        task->velocityWork = nullptr;
    }
}

void RailNearFlag(Task* task, float radius) {
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, radius)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

// The speed is cut to a whole number first, so 0.5 gives no scroll. The mask keeps the offset in 0
// to 511: speed 3 at frame 200 gives 600, which becomes 88.
std::int16_t RailScroll(float speed) {
    return static_cast<std::int16_t>((static_cast<std::int32_t>(speed) * static_cast<std::int32_t>(ClockFrameCount)) & 0x1ff);
}

void RailTurnTo(const TaskWork* w) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), kwGetCurrentMatrix());
}

void GlindSetUp(Task* task, std::uint8_t variant) {
    task->work->subMode = variant;
    if (ObjectRangeCheckDefault(task)) return;
    Stage30ModelSet& models = Stage30Models();
    task->exec = GlindExec;
    task->display = GlindDisplay;
    task->destructor = GlindFree;
    const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
    PathData* path = RailPathBuild(&at, task->work->rotation);
    task->auxWork = reinterpret_cast<AuxWork*>(path);
    // The control borrows the path, and GlindFree releases it. With a null path no control is
    // made, but the rail still gets its land.
    RailControlCreate(task, path);
    RailLandEnter(task, models.glindLand[variant].model, 1u);
    if (variant == 1) {
        // GlindBPieceInit places the land from the piece's own work, so position and rotation have
        // to be copied before it runs.
        if (Task* piece = TaskCreateChild(TaskWithWork, GlindBPieceInit, task)) {
            piece->work->position = task->work->position;
            for (int i = 0; i < 3; ++i) piece->work->rotation[i] = task->work->rotation[i];
        }
    }
}

} // namespace

// The path travels in a zeroed PathCtrlWork in the child's auxWork. If that record cannot be
// allocated the child is freed again, since it would have no path to follow.
Task* RailControlCreate(Task* rail, PathData* path) {
    if (!path) return nullptr;
    Task* control = TaskCreateChild(0, PathCtrlOrientedUp, rail);
    if (!control) return nullptr;
    auto* record = static_cast<PathCtrlWork*>(MemCalloc(1, sizeof(PathCtrlWork), RailSourceFile, 7));
    if (!record) {
        TaskFree(control);
        return nullptr;
    }
    record->path = path;
    control->auxWork = reinterpret_cast<AuxWork*>(record);
    return control;
}

PathData* RailPathBuild(const KwVector* position, const std::int32_t* rotation) {
    return RailWorldPath(position, rotation, &GlindTemplatePath(), true);
}

// The straight templates have zero angles at both ends, so both points read back the same angles
// and there is no jump to smooth.
PathData* RailBPathBuild(const KwVector* position, const std::int32_t* rotation, const PathData* path) {
    return RailWorldPath(position, rotation, path, false);
}

void RailPathFree(PathData* path) { RailWorldPathFree(path); }
void RailBPathFree(PathData* path) { RailWorldPathFree(path); }

// The double modulo keeps negative kinds in range: -1 gives 2, and 4 gives 1. GlindRbDisplay folds
// scale.x the same way, so model and path match. The result is static and not for RailBPathFree.
const PathData* GlindRbTemplate(int kind) { return &RailBTemplates[((kind % 3) + 3) % 3]; }

PathData* RailWorldPathOf(Task* task) { return task ? reinterpret_cast<PathData*>(task->auxWork) : nullptr; }

void GlindInit(Task* task) { GlindSetUp(task, 0); }
void GlindBInit(Task* task) { GlindSetUp(task, 1); }

void GlindExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const RailLand* land = RailLandOf(task);
    RailNearFlag(task, land ? land->model.radius + 15.0f : 15.0f);
}

void GlindDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage30ModelSet& models = Stage30Models();
    kwPushMatrixStack();
    RailTurnTo(w);
    EpDrawModel(&models.glind[w->subMode ? 1 : 0].model);
    EpDrawModelUV(&models.glindStrip.model, RailScroll(w->scale.x), 0);
    kwPopMatrixStack();
}

void GlindFree(Task* task) {
    RailPathFree(RailWorldPathOf(task));
    task->auxWork = nullptr;
    RailLandLeave(task);
}

void GlindBPieceInit(Task* task) {
    task->exec = GlindBPieceExec;
    task->destructor = GlindBPieceFree;
    RailLandEnter(task, Stage30Models().glindLand[1].model, 0x400001u);
}

void GlindBPieceExec(Task* task) {
    const RailLand* land = RailLandOf(task);
    RailNearFlag(task, land ? land->model.radius + 15.0f : 15.0f);
}

void GlindBPieceFree(Task* task) { RailLandLeave(task); }

void GlindRbInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = GlindRbExec;
    task->display = GlindRbDisplay;
    task->destructor = GlindRbFree;
    const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
    PathData* path = RailBPathBuild(&at, task->work->rotation, GlindRbTemplate(static_cast<int>(task->work->scale.x)));
    task->auxWork = reinterpret_cast<AuxWork*>(path);
    RailControlCreate(task, path);
}

void GlindRbExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // 0x280 is 640 of 65536 angle units, so a glow cycle takes about 102 frames. The 16-bit wrap
    // is a full turn and causes no jump.
    if (!GameFreeze) task->work->timer = static_cast<std::uint16_t>(task->work->timer + 0x280);
}

void GlindRbDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage30ModelSet& models = Stage30Models();
    const int kind = ((static_cast<int>(w->scale.x) % 3) + 3) % 3;
    kwPushMatrixStack();
    RailTurnTo(w);
    EpDrawModel(&models.railB[kind].model);
    EpDrawModelUV(&models.railStrip.model, RailScroll(w->scale.y), 0);
    const float f = (kwGetSine(static_cast<Angle>(w->timer)) + 1.0f) * 0.5f;
    EpDrawModelColor(&models.railGlow.model, ColorLerp(0xffffffffu, 0xff303030u, f));
    kwPopMatrixStack();
}

void GlindRbFree(Task* task) {
    RailBPathFree(RailWorldPathOf(task));
    task->auxWork = nullptr;
}
