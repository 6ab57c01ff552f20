// Stage 12's figure targets: two small enemy figures (FIG_OV, FIG_OV2) and a
// large one the players can stand on (FIG_ENE). Each is an enemy to the enemy
// code: struck, it flies apart into its parts for 20 points and is gone for
// the rest of the stage. One init and one set of routines serve all three;
// the kind table holds the differences.
#include "src/stg12_Armorith/Stage12.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwBasicModel.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"

#include <cmath>

namespace {

// ---- The figures' program data ------------------------------------------------------------------

struct FigPartRow {
    // Opposite corners of the part's box, measured from `at` and not from the figure's origin.
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
    KwVector at;  // the part's place in the figure
};

// One figure: a root with its child parts, each a coloured box.
template <int N>
struct FigTree {
    // Once built, the nodes point into this tree's own arrays, so a FigTree must stay where it was
    // built: a copy would still lead to the first tree's models and nodes.
    GcColourModel models[N];
    KwObject nodes[N];
    // Links the rows as a flat tree: row 0 is the root, row 1 its child, and the later rows follow
    // as siblings of row 1. FigureBreak relies on this to reach each part once, in row order.
    void Build(const FigPartRow (&rows)[N]) {
        for (int i = 0; i < N; ++i) {
            const FigPartRow& r = rows[i];
            models[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
            // The middle of the box, from which FigureBreak takes the direction of throw. A gun
            // from (-1, -1, 0) to (1, 1, 9) gets (0, 0, 4.5).
            models[i].model.centre = {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f, (r.z0 + r.z1) * 0.5f};
            nodes[i] = KwObject{};
            nodes[i].model = &models[i].model;
            nodes[i].position = r.at;
            nodes[i].scale = {1.0f, 1.0f, 1.0f};
        }
        nodes[0].child = N > 1 ? &nodes[1] : nullptr;
        for (int i = 1; i + 1 < N; ++i) nodes[i].sibling = &nodes[i + 1];
    }
};

constexpr std::uint32_t FigGrey = 0x707880FFu, FigRed = 0xC03030FFu, FigGun = 0x303030FFu, FigSkin = 0xC0A080FFu;

// A small figure: base, body, head, two arms, gun.
constexpr FigPartRow FigOvRows[6] = {
    {-6, 0, -6, 6, 2, 6, FigGrey, {0, 0, 0}},      {-4, 0, -3, 4, 10, 3, FigRed, {0, 2, 0}},
    {-2.5f, 0, -2.5f, 2.5f, 5, 2.5f, FigSkin, {0, 12, 0}}, {-1.5f, -8, -1.5f, 1.5f, 0, 1.5f, FigRed, {-5.5f, 12, 0}},
    {-1.5f, -8, -1.5f, 1.5f, 0, 1.5f, FigRed, {5.5f, 12, 0}}, {-1, -1, 0, 1, 1, 9, FigGun, {5.5f, 5, 0}}};
// The second small figure: the same build with a shield, on its own list.
constexpr FigPartRow FigOv2Rows[7] = {
    {-6, 0, -6, 6, 2, 6, FigGrey, {0, 0, 0}},      {-4, 0, -3, 4, 10, 3, 0x3050C0FFu, {0, 2, 0}},
    {-2.5f, 0, -2.5f, 2.5f, 5, 2.5f, FigSkin, {0, 12, 0}}, {-1.5f, -8, -1.5f, 1.5f, 0, 1.5f, 0x3050C0FFu, {-5.5f, 12, 0}},
    {-1.5f, -8, -1.5f, 1.5f, 0, 1.5f, 0x3050C0FFu, {5.5f, 12, 0}}, {-5, 0, -0.5f, 5, 12, 0.5f, FigGrey, {0, 2, 5}},
    {-1, -1, 0, 1, 1, 9, FigGun, {5.5f, 5, 0}}};
// The large figure near: a tracked body with a deck, a cabin and guns.
constexpr FigPartRow FigEneNearRows[13] = {
    {-60, 0, -70, 60, 4, 61, FigGrey, {0, 0, 0}},
    {-58, 0, -8, -42, 14, 8, FigGun, {0, 4, -50}},  {42, 0, -8, 58, 14, 8, FigGun, {0, 4, -50}},
    {-58, 0, -8, -42, 14, 8, FigGun, {0, 4, 40}},   {42, 0, -8, 58, 14, 8, FigGun, {0, 4, 40}},
    {-40, 0, -60, 40, 16, 50, 0x506048FFu, {0, 4, 0}}, {-20, 0, -20, 20, 12, 20, 0x607050FFu, {0, 20, -10}},
    {-3, -3, 0, 3, 3, 50, FigGun, {0, 26, 10}},     {-10, 0, -2, 10, 10, 2, 0xD0D0D0FFu, {0, 20, -40}},
    {-2, 0, -2, 2, 14, 2, FigGun, {15, 32, -20}},   {-6, -6, -1, 6, 6, 1, FigRed, {15, 46, -20}},
    {-8, 0, -4, 8, 6, 4, FigGrey, {-25, 20, 30}},   {-8, 0, -4, 8, 6, 4, FigGrey, {25, 20, 30}}};
// The large figure far: the body, its hull, its cabin and gun, in four parts.
constexpr FigPartRow FigEneFarRows[5] = {
    {-60, 0, -70, 60, 4, 61, FigGrey, {0, 0, 0}},   {-58, 0, -60, 58, 14, 50, FigGun, {0, 4, 0}},
    {-40, 0, -60, 40, 16, 50, 0x506048FFu, {0, 4, 0}}, {-20, 0, -20, 20, 12, 20, 0x607050FFu, {0, 20, -10}},
    {-3, -3, 0, 3, 3, 50, FigGun, {0, 26, 10}}};

constexpr CollisionShape FigShape(std::uint32_t flags, float y) {
    return {0x0C, ColliFormSphere, 0x77, 0x20, flags, {0.0f, y, 0.0f}, 10.0f, 0, 0, 0, 0, 0, 0};
}
const CollisionShape FigShapeSmall[1] = {FigShape(0x780400u, 10.0f)};
const CollisionShape FigShapeLarge[1] = {FigShape(0x400u, 0.0f)};

// The rows point at the trees and the land beside them, so all of it lives in one static object
// that is not moved.
struct FigData {
    FigTree<6> ov;
    FigTree<7> ov2;
    FigTree<13> eneNear;
    FigTree<5> eneFar;
    LandBoxModel eneLand;
    FigureKindRow rows[FigureKindCount];
};

// Builds the data on the first call and returns the same object afterwards. The texture list is
// read once, in that first call, and kept in the rows.
FigData& Figures() {
    static FigData* data = nullptr;
    if (data) return *data;
    static FigData storage;
    data = &storage;
    storage.ov.Build(FigOvRows);
    storage.ov2.Build(FigOv2Rows);
    storage.eneNear.Build(FigEneNearRows);
    storage.eneFar.Build(FigEneFarRows);
    // Its land is the deck on top: the figure's collision sphere sits below it at its feet.
    storage.eneLand.Build(-60.0f, 29.0f, -70.0f, 60.188f, 33.1f, 61.0f, 104.78f, {0.094f, 16.55f, -4.5f});
    // The figures are coloured models: every level draws with the stage's object list current.
    KwTexList* tex = ArmorithObjTexList();
    // A lod of 0 switches the far level off in FigureFarLevel, so the small figures name their
    // near tree in both places.
    storage.rows[FigureOv] = {0, 0.0f, tex, &storage.ov.nodes[0], tex, &storage.ov.nodes[0], FigShapeSmall, 1,
                              nullptr, 0, 0};
    // From 300 units away the 13-part tree gives way to the 5-part one. This is the one row with
    // land, and the one whose flag bit 0 makes FigureDisplay change the draw control flags.
    storage.rows[FigureEne] = {1, 300.0f, tex, &storage.eneNear.nodes[0], tex, &storage.eneFar.nodes[0],
                               FigShapeLarge, 1, &storage.eneLand.node, 0, 0};
    storage.rows[FigureOv2] = {0, 0.0f, tex, &storage.ov2.nodes[0], tex, &storage.ov2.nodes[0], FigShapeSmall, 1,
                               nullptr, 0, 0};
    return storage;
}

// ---- The figure task -------------------------------------------------------------------------------

// The large figure's land: its own copy of the land model, placed, and the
// land model's centre in the world.
struct FigureLand {
    // Copied because the row's land node is shared by the whole kind, while each figure needs its
    // own position and yaw.
    KwObject land;
    KwVector centre;
};

// FigureInit fills userData just for a kind with land, so callers test the result for null.
FigureLand* FigureLandOf(const Task* task) { return static_cast<FigureLand*>(task->userData.pointer); }

const FigureKindRow& RowOf(const Task* task) {
    const int kind = task->work->id;
    return FigureKind(kind >= 0 && kind < FigureKindCount ? kind : FigureOv);
}

// Scales the generator's value by 1/32768: 16384 gives 0.5.
float FigRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// Throws the near tree's parts from where the figure stands.
void FigureBreak(Task* task) {
    const TaskWork* w = task->work;
    const FigureKindRow& row = RowOf(task);
    const Angle yaw = static_cast<Angle>(w->rotation[1]);
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, yaw);
    const int held = FigureHeldPart(w->id);
    int index = 0;
    // Takes the sibling first and the child only when there is no sibling. That covers the flat
    // trees of Build: the root has no sibling, so the walk drops to row 1 and runs along its
    // siblings. A node with both links would lose its children here.
    for (const KwObject* n = row.nearTree; n; n = n->sibling ? n->sibling : n->child, ++index) {
        const Angle angles[3] = {n->angles[0], static_cast<Angle>(n->angles[1] + yaw), n->angles[2]};
        KwVector at;
        kwTransformPoint(&m, &at, &n->position, 0);
        KwMatrix part = m;
        kwTranslateMatrix(&part, n->position.x, n->position.y, n->position.z);
        kwRotateMatrixZYX(n->angles[2], n->angles[1], n->angles[0], &part);
        const auto* model = static_cast<const KwGcModel*>(n->model);
        const KwVector centre = model ? model->centre : KwVector{0.0f, 0.0f, 0.0f};
        KwVector d;
        // The box centre serves as a direction, from the part's pivot through its middle. An arm
        // hangs from its pivot with its centre at (0, -4, 0), so its direction is straight down.
        kwTransformPoint(&part, &d, &centre, 1);
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A part centred on its own pivot, such as the large figure's red plate, has no direction;
        // this avoids dividing by zero.
        if (length <= 0.001f) d = {0.0f, 0.001f, 0.0f};
        else d = {d.x / length, d.y / length, d.z / length};
        // Drawn before the test below, so a part uses four random numbers whether it is thrown or
        // not.
        const float r1 = FigRandom(), r2 = FigRandom(), r3 = FigRandom();
        // The lift of 1.8 outweighs the direction and the spread of 0.25 either way: even an arm
        // pointing straight down starts at -1 + 1.8 - 0.25 = 0.55 or more, upwards.
        KwVector v = {d.x + 0.5f * (r1 - 0.5f), d.y + 1.8f + 0.5f * (r2 - 0.5f), d.z + 0.5f * (r3 - 0.5f)};
        // Skipping a part still advances index, so the held part keeps its number.
        if (!FigurePartThrown(EfCrash3DCount(), FigRandom())) continue;
        std::uint32_t flags = 0x8060u;
        // The held part starts without speed and with its own flags, but it had to pass the same
        // test as the others to appear at all.
        if (index == held) {
            v = {0.0f, 0.0f, 0.0f};
            flags = 0x83C0u;
        }
        EfCrash3DModelPiece(&at, angles, w->position.y - 0.5f, &v, nullptr, n->model, row.nearTex, flags);
    }
}

void FigureExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const FigureKindRow& row = RowOf(task);
    // Flags the figure while a player is within the land model's radius plus 15, here 104.78 + 15
    // = 119.78. The centre was worked out once in FigureInit, so this holds as long as the figure
    // stays put.
    if (FigureLand* b = FigureLandOf(task); b && b->land.model) {
        const auto* model = static_cast<const KwBasicModel*>(row.land->model);
        if (PlayerInSphere(&b->centre, model->radius + 15.0f)) w->flags |= 0x100u;
        else w->flags &= static_cast<std::uint16_t>(~0x100u);
    }
    // An unstruck figure registers its collision and waits for the next update. A figure without
    // an enemy record takes this path too, so it cannot be broken.
    EnemyWork* e = EnemyWorkOf(task);
    if (!e || !EnemyCheckDamage(w, e)) {
        ColliRegister(task);
        return;
    }
    FigureBreak(task);
    ScoreAdd(20);
    if (w->collision)
        for (int i = 0; i < w->collision->shapeCount; ++i) w->collision->shapes[i].flags |= ColliShapeDisabled;
    EnemyDefeat(w, e);
    if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~(SetStatusActive | SetStatusAlive));
    // Replacing exec also keeps the break and the score to one time, since this routine no longer
    // runs for the task.
    task->exec = CardCloseOperationExec;
}

void FigureDisplay(Task* task) {
    const TaskWork* w = task->work;
    const FigureKindRow& row = RowOf(task);
    // Paired with the clearing at the end; a return between the two would leave the bits on for
    // later draws.
    if (row.flags & 1u) kwDrawControlFlags |= 0x2400u;
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // A missing screen hook or a number out of range falls back to camera 0. Without a camera, the
    // near level is drawn.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    float distance = 0.0f;
    if (camera) {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        distance = kwGetPointDistance(&at, &camera->pos);
    }
    // Chosen for the current screen's camera, so two screens can show the same figure at different
    // levels.
    const bool far = camera && FigureFarLevel(row, distance);
    kwSetTextureList(far ? row.farTex : row.nearTex);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (!(far ? row.farSkip : row.nearSkip)) EpDrawObject(far ? row.farTree : row.nearTree);
    kwPopMatrixStack();
    if (row.flags & 1u) kwDrawControlFlags &= ~0x2400u;
}

void FigureDestructor(Task* task) {
    if (FigureLand* b = FigureLandOf(task)) {
        // The land registered in FigureInit lies inside this block, so it has to be removed before
        // the block is freed.
        if (b->land.model) DynamicLandRemove(task, &b->land);
        MemFree(b, "o_ar_figure", 1);
        task->userData.pointer = nullptr;
    }
    // The holder, the group count and the sounds, and the record itself.
    EnemyDestructor(task);
}

void FigureInit(Task* task, FigureKindId kind) {
    // Stored before anything else because RowOf finds the figure's row through it in the later
    // routines.
    task->work->id = static_cast<std::uint8_t>(kind);
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const FigureKindRow& row = FigureKind(kind);
    if (row.land) {
        auto* b = static_cast<FigureLand*>(MemCalloc(1, sizeof(FigureLand), "o_ar_figure", 1));
        // Without memory the task gets none of the figure's routines, collision or enemy record.
        if (!b) return;
        task->userData.pointer = b;
        b->land = *row.land;
        b->land.flags &= ~0x3u;
        b->land.angles[0] = b->land.angles[2] = 0;
        b->land.angles[1] = static_cast<Angle>(w->rotation[1]);
        b->land.position = {w->position.x, w->position.y, w->position.z};
        const auto* model = static_cast<const KwBasicModel*>(row.land->model);
        // The land list is handed the address of the copy inside b, so b must live until the
        // destructor removes it.
        DynamicLandAdd(FixedLandClass(model->radius), &b->land, task);
        const Angle yaw = static_cast<Angle>(w->rotation[1]);
        const float s = kwGetSine(yaw), c = kwGetCosine(yaw);
        const KwVector& local = model->centre;
        // Turns the model's centre by the figure's yaw and adds its position. At a quarter turn s
        // is 1 and c is 0, so the local (0.094, 16.55, -4.5) becomes an offset of (-4.5, 16.55,
        // -0.094).
        b->centre = {w->position.x + local.x * c + local.z * s, w->position.y + local.y,
                     w->position.z - local.x * s + local.z * c};
    }
    task->exec = FigureExec;
    task->destructor = FigureDestructor;
    task->display = FigureDisplay;
    ColliInit(task, row.shapes, static_cast<int>(row.shapeCount), 2);
    if (EnemyWork* e = EnemyWorkInit(task)) e->flags |= EW_EXPLODE;
}

} // namespace

const FigureKindRow& FigureKind(int kind) { return Figures().rows[kind >= 0 && kind < FigureKindCount ? kind : 0]; }

// The limit itself counts as far: with a lod of 300, 299.9 is near and 300 is far.
bool FigureFarLevel(const FigureKindRow& row, float distance) { return row.lod > 0.0f && distance >= row.lod; }

// With fewer than ten pieces in flight the part is thrown for certain; from ten on, about two in
// five are. FigureBreak asks for the count again at each part, so a large figure can reach the
// limit partway through its own break.
bool FigurePartThrown(int inFlight, float chance) { return inFlight < 10 || chance < 0.4f; }

// The number is the part's row: 10 is the large figure's red plate, 5 the second small figure's
// shield. The -1 matches no part, as FigureBreak counts from 0.
int FigureHeldPart(int kind) { return kind == FigureEne ? 10 : kind == FigureOv2 ? 5 : -1; }

void ObjectArFigOv(Task* task) { FigureInit(task, FigureOv); }
void ObjectArFigEne(Task* task) { FigureInit(task, FigureEne); }
void ObjectArFigOv2(Task* task) { FigureInit(task, FigureOv2); }

void ObjectArFigAi(Task* task) {
    // Shared by all such entries, so the message appears once however many are placed.
    static bool told = false;
    if (!told) {
        told = true;
        RuntimeDiagnostic("FIG_AI names no figure kind: its placed entries are left out.\n");
    }
    if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~(SetStatusActive | SetStatusAlive));
    // The task is not freed here but when its exec next runs.
    task->exec = TaskFree;
}
