// Stage 25's burning furniture: the fire-breathing wall mouth (standable), the
// fire pot, the standing torch (raised on its pole by scale y, a dark spot on
// the floor under it) and the small torch. Each has a solid body, a flame
// shape that burns a player who touches it, a flame of sixteen frames in one
// of three colours and the crackle near player 0.
#include "src/stg25_Cryptel/Stage25Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/AdditiveModelDraw.h"
#include "src/stg25_Cryptel/FlameStand.h"
#include "src/stg25_Cryptel/TombModels.h"

#include <cmath>

namespace {

// Both values go into the flame shapes, whatever the first name suggests. The solid bodies in this
// file use 0xFF and 0x0C instead.
constexpr std::uint8_t FlameSolid = 0x70, FlameAttack = 0x22;
constexpr std::uint32_t FlameFlags = 0x00400400u;

// Drops the sign and the fraction, then wraps to 0 to 2: a scale z of -4.7 becomes 4 and picks
// colour 1.
int FireColourOf(const TaskWork* w) { return static_cast<int>(std::fabs(w->scale.z)) % 3; }

void Crackle(Task* task, const KwVector& at) { FlameCrackle(task, CryptelSeCrackle, at, 100.0f, 20); }

// The caller gives an offset from the object, not a world position. The flame's frame comes from
// w->timer, which FlameCounterStart and FireTail maintain.
void FireFlame(Task* task, float x, float y, float z, bool face, const KwVector* scale, Angle turn) {
    const TaskWork* w = task->work;
    std::uint16_t* word = nullptr;
    // Must run before the draw, because it also fills in word, which is passed on together with
    // the model.
    KwModel* flame = TombFlameModel(&word);
    FlameDrawAt(w, {flame, word, CryptelFireTexList(FireColourOf(w))}, w->timer, {x, y, z}, face, scale, turn);
}

// Leaves the matrix stack pushed, so each caller must pop once when it has finished drawing in the
// object's space.
void FireBodyBegin(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(CryptelObjectTexList());
}

// The placement stores the excess over 1: 0 keeps the model's own size and 0.5 makes it half as
// large again.
float FireK(const TaskWork* w) { return w->scale.x + 1.0f; }
// The same rule for height. The standing torch does not use it, because its scale y is a plain
// distance.
float FireH(const TaskWork* w) { return w->scale.y + 1.0f; }

// The common last step of the four inits. It sets the destructor to EmptyFunc, so an object that
// needs another one must set it after this call.
void FireStart(Task* task, TaskFunc exec, TaskFunc display, TaskFunc flame, const CollisionShape* shapes, int count) {
    task->exec = exec;
    task->display = display;
    task->displayLate = flame;
    task->destructor = EmptyFunc;
    ColliInit(task, shapes, count, 4);
    FlameCounterStart(task->work);
}

// Each exec ends with this, past its range check, so an object that fails the check neither
// registers its shapes nor advances its flame.
void FireTail(Task* task) {
    ColliRegister(task);
    FlameCounterStep(task->work);
}

// ---- MOUTH ------------------------------------------------------------------------------------

void MouthExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The near distance follows the larger of width and height: 41.1 at normal size, 72.2 when
    // either factor is 2. The mouth has no crackle here, since its init plays it once.
    TombNearFlag(w, TombLandPosition(task), std::fmax(FireK(w), FireH(w)) * 31.1f + 10.0f);
    FireTail(task);
}

void MouthDisplay(Task* task) {
    const TaskWork* w = task->work;
    FireBodyBegin(w);
    // One factor serves both x and z, so the mouth keeps its proportions across and is stretched
    // separately only in height.
    const KwVector s = {FireK(w), FireH(w), FireK(w)};
    DrawGcModelScaledXYZ(TombGcModel(TombGcMouth), &s);
    kwPopMatrixStack();
}

void MouthFlameDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KwVector s = {FireK(w), FireH(w), FireK(w)};
    FireFlame(task, 0.0f, -12.5f, 12.6816f, true, &s, 0);
}

// ---- FIREPOT ----------------------------------------------------------------------------------

void FirepotExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    // The sound point rises with the stretched pot: 8 above the base at normal height, 12 at a
    // height factor of 1.5.
    Crackle(task, {w->position.x, w->position.y + 8.0f * FireH(w), w->position.z});
    FireTail(task);
}

void FirepotDisplay(Task* task) {
    const TaskWork* w = task->work;
    FireBodyBegin(w);
    const KwVector s = {FireK(w), FireH(w), FireK(w)};
    DrawGcModelScaledXYZ(TombGcModel(TombGcFirepot), &s);
    kwPopMatrixStack();
}

void FirepotFlameDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KwVector s = {FireK(w), FireH(w), FireK(w)};
    // The offset is multiplied by the height factor so that the flame stays at the same part of a
    // stretched pot: 17.9449 at factor 1, about 35.9 at 2.
    FireFlame(task, 0.0f, 17.9449f * FireH(w), 0.0f, true, &s, 0);
}

// ---- TORCH ------------------------------------------------------------------------------------

void TorchExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    // Measured from the position that CryptelTorchInit has already raised, so the crackle stays
    // with the flame however tall the pole is.
    Crackle(task, {w->position.x, w->position.y + 60.0f, w->position.z});
    FireTail(task);
}

void TorchDisplay(Task* task) {
    const TaskWork* w = task->work;
    FireBodyBegin(w);
    kwDrawChunkModel(TombCnkModel(TombCnkTorch));
    kwPushMatrixStack();
    // Takes back the height that the init added to the position, which brings the pole down to the
    // placed height. With a scale y of 20 on a floor at 0, the torch is drawn at 20 and the pole
    // at 0.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -w->scale.y, 0.0f);
    kwDrawChunkModel(TombCnkModel(TombCnkTorchPole));
    kwPopMatrixStack();
    kwPopMatrixStack();
}

void TorchFlameDisplay(Task* task) {
    const TaskWork* w = task->work;
    // The dark spot lies on the floor under the raised torch.
    FireBodyBegin(w);
    // Undoes the raising as the pole does, but stays 0.1 higher so that the spot does not lie in
    // the same plane as the floor.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.1f - w->scale.y, 0.0f);
    kwDrawChunkModel(TombCnkModel(TombCnkDarkSpot));
    kwPopMatrixStack();
    // Drawn after the pop, because FlameDrawAt is given the work and an offset and must not
    // inherit the shift made for the spot.
    FireFlame(task, 0.0f, 57.1593f, 0.0f, true, nullptr, 0);
}

// ---- TORCH2 -----------------------------------------------------------------------------------

void Torch2Exec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    // This torch has a single size factor, so its height follows FireK and not FireH.
    Crackle(task, {w->position.x, w->position.y + 8.0f * FireK(w), w->position.z});
    FireTail(task);
}

void Torch2Display(Task* task) {
    const TaskWork* w = task->work;
    FireBodyBegin(w);
    DrawGcModelScaled(TombGcModel(TombGcTorch2), FireK(w));
    kwPopMatrixStack();
}

void Torch2FlameDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Unlike the other three flames, this one passes false for face and gets its turn from
    // FlameCameraTurn, which takes the torch's own yaw. Height and forward offset both grow with
    // the torch.
    FireFlame(task, 0.0f, 6.8318f * FireK(w), 5.1163f * FireK(w), false, nullptr, FlameCameraTurn(static_cast<Angle>(w->rotation[1])));
}

} // namespace

void CryptelMouthInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const float k = FireK(w), h = FireH(w);
    // Width and forward offset follow k, height and vertical offset follow h, in line with the
    // scale used to draw the mouth.
    const CollisionShape shape = {0, ColliFormCylinder, FlameSolid, FlameAttack, FlameFlags, {0.0f, -3.842f * h, 12.6816f * k},
                                  3.5f * k, 11.725f * h, 0.0f, 0, 0, 0, 0};
    FireStart(task, MouthExec, MouthDisplay, MouthFlameDisplay, &shape, 1);
    // Set after FireStart, because the collision work is looked up only once ColliInit has run,
    // and skipped if there is none.
    if (w->collision) w->collision->radius = 20.0f;
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    // The land gets the same yaw and the same three factors as the drawn model, so the surface a
    // player stands on matches what is seen.
    TombLandClaim(task, TombLandMouth, 7u, angles, {k, h, k}, 0x40000001u);
    // Must follow FireStart, which has just set EmptyFunc; the other way round the claimed land
    // would not be released.
    task->destructor = TombLandRelease;
    // The crackle once, as the mouth comes.
    const KwVector at = {w->position.x, w->position.y - 5.0f * h, w->position.z};
    Crackle(task, at);
}

void CryptelFirepotInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const float k = FireK(w), h = FireH(w);
    // The pot is drawn with its yaw alone, so the two tilts are cleared to keep the work in line
    // with the drawn pose.
    w->rotation[0] = w->rotation[2] = 0;
    // The burning shape comes first and the solid body second. The body's centre and its second
    // size are both 11 * h, which puts its foot at the pot's origin when that size is taken as a
    // half-height.
    const CollisionShape shapes[2] = {
        {0, ColliFormCylinder, FlameSolid, FlameAttack, FlameFlags, {0.0f, 37.0f * h, 0.0f}, 9.0f * k, 20.0f * h, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 11.0f * h, 0.0f}, 15.0f * k, 11.0f * h, 0, 0, 0, 0, 0}};
    FireStart(task, FirepotExec, FirepotDisplay, FirepotFlameDisplay, shapes, 2);
}

void CryptelTorchInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    w->rotation[0] = w->rotation[2] = 0;
    // From here on the position means the raised torch, and everything that needs the floor
    // subtracts scale y again. It must happen once only; FireStart replaces the exec below.
    w->position.y += w->scale.y;
    // The flame, the pole and a box under the flame, in that order. None of the sizes is scaled,
    // because scale y is a height here and not a factor.
    const CollisionShape shapes[3] = {
        {0, ColliFormCylinder, FlameSolid, FlameAttack, FlameFlags, {0.0f, 72.5f, 0.0f}, 6.0f, 10.0f, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 27.5f, 0.0f}, 2.0f, 27.5f, 0, 0, 0, 0, 0},
        {0, ColliFormBox, 0xFF, 0x0C, 0x2000, {0.0f, 57.5f, 0.0f}, 7.071f, 2.5f, 7.071f, 0, 0, 0x2000, 0}};
    FireStart(task, TorchExec, TorchDisplay, TorchFlameDisplay, shapes, 3);
}

void CryptelTorch2Init(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const float k = FireK(w);
    w->rotation[0] = w->rotation[2] = 0;
    // The burning shape sits 5 * k forward of the origin, close to the drawn flame's 5.1163 * k,
    // while the solid body stays centred.
    const CollisionShape shapes[2] = {
        {0, ColliFormCylinder, FlameSolid, FlameAttack, FlameFlags, {0.0f, 15.5f * k, 5.0f * k}, 3.0f * k, 5.0f * k, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 2.5f * k, 0.0f}, 10.0f * k, 2.5f * k, 0, 0, 0, 0, 0}};
    FireStart(task, Torch2Exec, Torch2Display, Torch2FlameDisplay, shapes, 2);
}
