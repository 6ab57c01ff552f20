// Stage 28's burning scenery: the torch cup, the fire pot on its plinth, the
// snake dishes (fixed and scalable), the snake head with its burning eyes,
// the snake statue and the awning with its three torches. They burn with the
// tombs' shared flame: a counter picking one of sixteen red frames, the
// flame turned to the camera in the late pass, a fire capsule that hurts and
// the crackle near player 0. The pot, head, statue and awning stand as land.
#include "src/stg28_Tombrel/Stage28.h"
#include "src/stg28_Tombrel/TombrelInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/FlameStand.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int SeCrackle = 5, CrackleVolume = 25;
// Marks each fire capsule in this file, so a change reaches the cup, pot, dishes, eyes and awning,
// and also the wall torches, which borrow the cup's shape.
constexpr std::uint8_t FireBytes0 = 0x70, FireBytes1 = 0x22;
constexpr std::uint32_t FireFlags = 0x400u;

// The flames share one model and one texture word, so a look holds no frame of its own; the frame
// is given afresh with each draw.
FlameLook Look() {
    std::uint16_t* word = nullptr;
    KwModel* model = TombrelFlameModel(&word);
    return {model, word, TombrelFireTexList()};
}

Angle HeadingOf(const TaskWork* w) { return static_cast<Angle>(w->rotation[1]); }

// One flame of the object at `offset`, turned to the camera about Y.
void Flame(const TaskWork* w, const KwVector& offset, std::int32_t frame, const KwVector* scale) {
    // The mask keeps the counter within the sixteen frames, 18 giving 2, so callers can pass the
    // timer as it stands.
    FlameDrawAt(w, Look(), frame & 15, offset, false, scale, FlameCameraTurn(HeadingOf(w)));
}

// The offset is added along the world's axes and is not turned by the heading. A caller whose
// sound lies off the centre must turn it first, as the snake head and awning do.
void Crackle(const void* owner, const TaskWork* w, const KwVector& offset, float range) {
    FlameCrackle(owner, SeCrackle, {w->position.x + offset.x, w->position.y + offset.y, w->position.z + offset.z},
                 range, CrackleVolume);
}

// The steps every burning object starts with: its task functions, its
// shapes, the X and Z turns cleared, the counter at random.
void Kindle(Task* task, TaskFunc exec, TaskFunc display, TaskFunc flame, const CollisionShape* shapes, int count) {
    TaskWork* w = task->work;
    task->exec = exec;
    task->display = display;
    task->displayLate = flame;
    // A land object already has LandPropFree here from StandAsLand, and replacing it would lose
    // the release of its record and node. This is why StandAsLand must run before Kindle.
    if (task->destructor != LandPropFree) task->destructor = EmptyFunc;
    w->rotation[0] = w->rotation[2] = 0;
    // The statue passes no shapes, so it skips this, and its exec registers none either.
    if (count) ColliInit(task, shapes, count, 4);
    FlameCounterStart(w);
}

// The placement's scale holds the excess over full size: 0 means size 1, and 0.5 means 1.5.
float SizeX(const TaskWork* w) { return w->scale.x + 1.0f; }
float SizeY(const TaskWork* w) { return w->scale.y + 1.0f; }

void DrawModel(const TaskWork* w, TombrelModelId id, float s) {
    // An exact test is enough, since a stored scale of 0 gives exactly 1 and the fixed-size
    // objects pass 1 themselves.
    if (s == 1.0f) return DrawAtHeading(w, TombrelModel(id));
    PushAtHeading(w);
    DrawChunkModelScaled(TombrelModel(id), s);
    kwPopMatrixStack();
}

// A burning stand's frame: the crackle at the height over it, its shapes,
// the next flame frame.
void Burn(Task* task, float crackleHeight, float range) {
    // The shapes are registered anew on each exec, so a stand whose range test ends its exec early
    // neither hurts nor blocks in that frame. The counter moves here and not in the draw, which
    // only reads the timer.
    TaskWork* w = task->work;
    Crackle(task, w, {0.0f, crackleHeight, 0.0f}, range);
    ColliRegister(task);
    FlameCounterStep(w);
}

// The flame of a stand of size s (scale x + 1) at height h x s.
void SizedFlame(const TaskWork* w, float h) {
    // Height and flame grow together: a cup of size 2 has its flame at 138.5576, and the 16 by 28
    // model becomes 32 by 56.
    const float s = SizeX(w);
    const KwVector scale = {s, s, s};
    Flame(w, {0.0f, h * s, 0.0f}, w->timer, &scale);
}

// ---- Torch cup ------------------------------------------------------------------------------

void TorchCupExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The sound's height follows the size, but its range stays 100 for a cup of any size.
    Burn(task, 75.0f * SizeX(task->work), 100.0f);
}

void TorchCupDisplay(Task* task) { DrawModel(task->work, TrTorchCup, SizeX(task->work)); }

void TorchCupFlameDisplay(Task* task) { SizedFlame(task->work, 69.2788f); }

// ---- Fire pot -------------------------------------------------------------------------------

void FirePotExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The larger size counts, so that a tall pot or a wide one has its land live before a player
    // reaches it. Sizes 1 and 2 give 70.58 x 2 + 10 = 151.16.
    LandPropNear(task, 70.58f * std::max(SizeX(w), SizeY(w)) + 10.0f);
    ColliRegister(task);
    Crackle(task, w, {0.0f, 8.0f * SizeY(w), 0.0f}, 100.0f);
    FlameCounterStep(w);
}

void FirePotDisplay(Task* task) {
    const TaskWork* w = task->work;
    // The X size serves Z as well, which keeps the pot as deep as it is wide; the placement's
    // scale z is not read.
    const KwVector s = {SizeX(w), SizeY(w), SizeX(w)};
    PushAtHeading(w);
    DrawChunkModelScaledXYZ(TombrelModel(TrFirePot), &s);
    kwPopMatrixStack();
}

void FirePotFlameDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KwVector s = {SizeX(w), SizeY(w), SizeX(w)};
    // The flame is stretched like the pot: with sizes 1 and 2 it sits at 116.4932 and is 16 wide
    // and 56 high.
    Flame(w, {0.0f, 58.2466f * s.y, 0.0f}, w->timer, &s);
}

// ---- Snake dishes ---------------------------------------------------------------------------

constexpr float DishFlameHeight = 108.2681f;

void SnakeDishExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // This dish ignores the placement's scale in its shapes, sound and drawing alike.
    Burn(task, 110.0f, 120.0f);
}

void SnakeDishDisplay(Task* task) { DrawModel(task->work, TrSnakeDish, 1.0f); }

void SnakeDishFlameDisplay(Task* task) {
    const TaskWork* w = task->work;
    Flame(w, {0.0f, DishFlameHeight, 0.0f}, w->timer, nullptr);
}

void SnakeDish2Exec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Only the height is scaled; the range is the fixed dish's 120.
    Burn(task, 110.0f * SizeX(task->work), 120.0f);
}

void SnakeDish2Display(Task* task) { DrawModel(task->work, TrSnakeDish, SizeX(task->work)); }

void SnakeDish2FlameDisplay(Task* task) { SizedFlame(task->work, DishFlameHeight); }

// ---- Snake head -----------------------------------------------------------------------------

constexpr KwVector HeadEyes[2] = {{-68.5973f, 12.7058f, 0.0f}, {68.5973f, 12.7058f, 0.0f}};
constexpr KwVector SmallFlame = {0.5f, 0.5f, 0.5f};

void SneakHeadExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    LandPropNear(task, 310.0f);
    ColliRegister(task);
    // Each eye crackles on its own owner, so both play at once.
    const Angle h = HeadingOf(w);
    // Turns the eyes' places by the heading, because Crackle does not. At heading 0 they lie at x
    // 70 and -70; at a quarter turn (0x4000) the first lies at z -70 and the second at z 70.
    const float c = 70.0f * kwGetCosine(h), s = 70.0f * kwGetSine(h);
    Crackle(task, w, {c, 15.0f, -s}, 120.0f);
    Crackle(reinterpret_cast<const char*>(task) + 1, w, {-c, 15.0f, s}, 120.0f);
    FlameCounterStep(w);
}

void SneakHeadDisplay(Task* task) { DrawModel(task->work, TrSnakeHead, 1.0f); }

void SneakHeadFlameDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Both eyes burn in the same frame, since they share the one timer.
    for (const KwVector& eye : HeadEyes) Flame(w, eye, w->timer, &SmallFlame);
}

// ---- Snake statue ---------------------------------------------------------------------------

int StatueVariant(const TaskWork* w) { return static_cast<int>(std::fabs(w->scale.z)) & 1; }

void SnakeStatueExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    LandPropNear(task, 113.56f);
    FlameCounterStep(task->work);
}

void SnakeStatueDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Only the drawing is raised by 0.2, so the matrix is built here and not by PushAtHeading.
    kwTranslateMatrix(m, w->position.x, w->position.y + 0.2f, w->position.z);
    if (HeadingOf(w)) kwRotateMatrixY(m, HeadingOf(w));
    kwDrawChunkModel(TombrelModel(StatueVariant(w) ? TrStatue1 : TrStatue0));
    kwPopMatrixStack();
}

// ---- Awning ---------------------------------------------------------------------------------

struct AwningTorch {
    KwVector offset;
    // Added to the shared counter so that the three torches do not flicker in step.
    std::int32_t frameShift;
    float size;
};
constexpr AwningTorch AwningTorches[3] = {{{0.0f, 16.2601f, 20.4154f}, 0, 0.3f},
                                         {{-20.3932f, 17.2136f, 13.0681f}, 5, 0.22f},
                                         {{20.3932f, 17.2136f, 13.0681f}, 10, 0.22f}};

void AwningExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    LandPropNear(task, 310.0f);
    ColliRegister(task);
    const Angle h = HeadingOf(w);
    // One sound serves the three torches, placed 20 ahead of the awning: at heading 0 the offset
    // is (0, 20, 20), at a quarter turn (20, 20, 0).
    Crackle(task, w, {20.0f * kwGetSine(h), 20.0f, 20.0f * kwGetCosine(h)}, 120.0f);
    FlameCounterStep(w);
}

void AwningDisplay(Task* task) { DrawModel(task->work, TrAwning, 1.0f); }

void AwningFlameDisplay(Task* task) {
    const TaskWork* w = task->work;
    for (const AwningTorch& t : AwningTorches) {
        const KwVector s = {t.size, t.size, t.size};
        // With the timer at 12 the torches show frames 12, 1 and 6.
        Flame(w, t.offset, (w->timer + t.frameShift) % 16, &s);
    }
}

// The land objects: the record with the node turned by the heading.
bool StandAsLand(Task* task, TombrelLandId id, std::uint32_t clearBits, const KwVector& scale, std::uint32_t flags) {
    Angle angles[3];
    HeadingAngles(task->work, angles);
    // False means there was no memory for the record, and the caller must then stop, leaving the
    // object inert. Running out of land nodes alone still gives true, and the object burns without
    // land.
    return LandPropStart(task, id, clearBits, angles, scale, PosOf(task->work), flags) != nullptr;
}

} // namespace

void SnakeDishShapes(float s, bool poles, CollisionShape out[10], int* count) {
    // After the fire and the bowl the rows come in mirrored pairs, with x and the last turn
    // changing sign. The two poles must stay last, because leaving them out is done by cutting the
    // count to 8.
    const CollisionShape rows[10] = {
        {0, ColliFormCapsule, FireBytes0, FireBytes1, FireFlags, {0.0f, 108.6638f, 0.0f}, 25.0f, 30.0f, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0x77, 0x0C, 0x2000, {0.0f, 56.34f, 0.0f}, 35.0f, 7.5f, 0, 0, 0, 0, 0},
        {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x2000, {73.2643f, 90.7332f, 0.0f}, 12.0f, 31.5f, 0, 0, 0, 0, -0x33E8},
        {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x2000, {-73.2643f, 90.7332f, 0.0f}, 12.0f, 31.5f, 0, 0, 0, 0, 0x33E8},
        {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x2000, {129.7395f, 69.4049f, 0.0f}, 12.0f, 43.25f, 0, 0, 0, 0, 0x227D},
        {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x2000, {-129.7395f, 69.4049f, 0.0f}, 12.0f, 43.25f, 0, 0, 0, 0, -0x227D},
        {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x2000, {124.1292f, -0.3042f, 0.0f}, 12.0f, 53.0f, 0, 0, 0, 0, -0x1ACF},
        {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x2000, {-124.1292f, -0.3042f, 0.0f}, 12.0f, 53.0f, 0, 0, 0, 0, 0x1ACF},
        {0, ColliFormCylinder, 0x77, 0x0C, 0x2000, {89.8929f, -286.273f, 0.0f}, 15.0f, 250.0f, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0x77, 0x0C, 0x2000, {-89.8929f, -286.273f, 0.0f}, 15.0f, 250.0f, 0, 0, 0, 0, 0},
    };
    *count = poles ? 10 : 8;
    // Turns are left alone, as size does not change them. The third extent is not scaled either,
    // which holds only while it is 0 in each row, so a box added here would need it scaled too.
    for (int i = 0; i < *count; ++i) {
        out[i] = rows[i];
        out[i].centre = {rows[i].centre.x * s, rows[i].centre.y * s, rows[i].centre.z * s};
        out[i].a = rows[i].a * s;
        out[i].b = rows[i].b * s;
    }
}

// The wall torches call this with size 1 and stretch the fire themselves, so changing these
// numbers moves their fire as well.
void TorchCupShapes(float s, CollisionShape out[2]) {
    // The fire keeps its length 35 at every size.
    out[0] = {0, ColliFormCapsule, FireBytes0, FireBytes1, FireFlags, {0.0f, 65.0f * s, 0.0f}, 25.0f * s, 35.0f, 0, 0, 0, 0, 0};
    out[1] = {0, ColliFormCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 15.0f * s, 0.0f}, 30.0f * s, 15.0f * s, 0, 0, 0, 0, 0};
}

// `s` is the width and `t` the height. Unlike the cup's, this fire's length follows the size: with
// `t` at 2 the centre is at 110 and the length is 50.
void FirePotShapes(float s, float t, CollisionShape out[2]) {
    out[0] = {0, ColliFormCapsule, FireBytes0, FireBytes1, FireFlags, {0.0f, 55.0f * t, 0.0f}, 20.0f * s, 25.0f * t, 0, 0, 0, 0, 0};
    out[1] = {0, ColliFormCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 10.0f * t, 0.0f}, 30.0f * s, 10.0f * t, 0, 0, 0, 0, 0};
}

void TORCHCUP(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    CollisionShape shapes[2];
    // The shapes take the size once, here, while the draws read it each time, so a scale changed
    // later would part the two.
    TorchCupShapes(SizeX(task->work), shapes);
    Kindle(task, TorchCupExec, TorchCupDisplay, TorchCupFlameDisplay, shapes, 2);
}

void FIREPOT(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    // The land gets the same three sizes as the drawn model, so what a player stands on matches
    // what is seen.
    if (!StandAsLand(task, TrLandFirePot, 7u, {SizeX(w), SizeY(w), SizeX(w)}, 0x20000001u)) return;
    CollisionShape shapes[2];
    FirePotShapes(SizeX(w), SizeY(w), shapes);
    Kindle(task, FirePotExec, FirePotDisplay, FirePotFlameDisplay, shapes, 2);
}

void SNAKEDISH2(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    CollisionShape shapes[10];
    int count = 0;
    // Without poles 8 shapes are filled, so the count must be passed on and not the array's
    // length.
    SnakeDishShapes(SizeX(task->work), false, shapes, &count);
    Kindle(task, SnakeDish2Exec, SnakeDish2Display, SnakeDish2FlameDisplay, shapes, count);
}

void SNAKEDISH(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    CollisionShape shapes[10];
    int count = 0;
    SnakeDishShapes(1.0f, true, shapes, &count);
    Kindle(task, SnakeDishExec, SnakeDishDisplay, SnakeDishFlameDisplay, shapes, count);
}

void SNEAKHEAD(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!StandAsLand(task, TrLandHead, 3u, {1.0f, 1.0f, 1.0f}, 1u)) return;
    CollisionShape eyes[2];
    // The capsules sit at the same points as the eye flames, so what burns is what hurts.
    for (int i = 0; i < 2; ++i)
        eyes[i] = {0, ColliFormCapsule, FireBytes0, FireBytes1, FireFlags, HeadEyes[i], 4.0f, 13.0f, 0, 0, 0, 0, 0};
    Kindle(task, SneakHeadExec, SneakHeadDisplay, SneakHeadFlameDisplay, eyes, 2);
}

void SNAKESTATUE(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Land and model are both chosen by the lowest bit of scale z's whole part, its sign dropped,
    // so they cannot differ: 2.9 picks the first statue, -3.7 the second.
    const TombrelLandId land = StatueVariant(task->work) ? TrLandStatue1 : TrLandStatue0;
    if (!StandAsLand(task, land, 7u, {1.0f, 1.0f, 1.0f}, 0x20000001u)) return;
    Kindle(task, SnakeStatueExec, SnakeStatueDisplay, EmptyFunc, nullptr, 0);
}

void AWNING(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!StandAsLand(task, TrLandAwning, 3u, {1.0f, 1.0f, 1.0f}, 1u)) return;
    CollisionShape fires[3];
    // The rows follow the order of AwningTorches, whose offsets they are paired with: the larger
    // middle torch first, then the two side ones.
    const float sizes[3][2] = {{3.5f, 5.0f}, {3.0f, 3.0f}, {3.0f, 3.0f}};
    for (int i = 0; i < 3; ++i)
        fires[i] = {0, ColliFormCapsule, FireBytes0, FireBytes1, FireFlags, AwningTorches[i].offset, sizes[i][0], sizes[i][1], 0, 0, 0, 0, 0};
    Kindle(task, AwningExec, AwningDisplay, AwningFlameDisplay, fires, 3);
}
