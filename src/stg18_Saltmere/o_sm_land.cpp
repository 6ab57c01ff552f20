// The lagoon's scenery: the well pool (a rim of four walls, a floor players
// stand on and the animated water inside), the standable land pieces (canoe,
// palm, ruin pillars, wall shelf) and the blocking stake, and the plants:
// bushes, flowers and leaves that rustle once when player 1 runs through,
// and water plants that sway all the time.
#include "src/stg18_Saltmere/SaltmereObjects.h"
#include "src/stg18_Saltmere/Stage18Internal.h"

#include "graphics/kw/KwChangedModels.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg14_Skelvane/LandEntrySize.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstring>

namespace {

// The placement stores the size as an excess over 1, so an untouched scale.x of 0 means normal
// size.
float SizeOf(const TaskWork* w) { return w->scale.x + 1.0f; }

// Null when no land slot was free; callers have to allow for that.
MovableLandSlot* SlotOf(const Task* task) { return static_cast<MovableLandSlot*>(task->userData.pointer); }

// The destructor of every piece with a land slot.
void LandSlotTaskDestruct(Task* task) {
    MovableLandSlot* slot = SlotOf(task);
    LandObjectTaskRelease(task, slot);
    task->userData.pointer = nullptr;
}

// A slot from the template with the flags cleared, at the placement, turned
// by the angles and scaled; without a free slot the piece stands without land.
void LandClaim(Task* task, SmLandId id, std::uint32_t clear, const Angle angles[3], const KwVector& scale,
               std::uint32_t entryFlags) {
    MovableLandSlot* slot = LandObjectAlloc();
    // Stored even when null, so that SlotOf and the destructor read a defined value.
    task->userData.pointer = slot;
    if (!slot) return;
    KwObject& n = slot->node;
    // The shared template is copied first and then changed in the copy, so other pieces made from
    // it are unaffected.
    n = *SaltmereLand(id);
    n.flags &= ~clear;
    n.scale = scale;
    for (int i = 0; i < 3; ++i) n.angles[i] = angles[i];
    const TaskWork* w = task->work;
    n.position = {w->position.x, w->position.y, w->position.z};
    DynamicLandAdd(entryFlags, &n, task);
}

KwVector SlotPosition(const Task* task) {
    // A piece that got no slot falls back to its placement, so the near test still works.
    if (const MovableLandSlot* s = SlotOf(task)) return s->node.position;
    const TaskWork* w = task->work;
    return {w->position.x, w->position.y, w->position.z};
}

void NearFlag(TaskWork* w, const KwVector& at, float radius) {
    if (PlayerInSphere(&at, radius)) w->flags |= 0x100;
    else w->flags &= ~0x100;
}

KwTexName CanoeNames[4] = {{"dz_sm_kanoe_blueline64", 0, nullptr}, {"dz_sm_kanoe_deck64", 0, nullptr},
                           {"dz_sm_kanoe_rokkaku64", 0, nullptr}, {"dz_sm_kanoe_tri128", 0, nullptr}};
KwTexName PalmNames[3] = {{"dz_sm_palmetto128", 0, nullptr}, {"dz_sm_palmetto_leaf128", 0, nullptr},
                          {"dz_sm_palmettotree128", 0, nullptr}};
KwTexName ChinNames[2] = {{"kd_sm_hasira3_VQ", 0, nullptr}, {"kd_sm_ido2_VQ", 0, nullptr}};
KwTexName Chin2Names[2] = {{"kd_sm_kabe3_VQ", 0, nullptr}, {"kd_sm_kao1_VQ", 0, nullptr}};
KwTexName Chin3Names[3] = {{"kd_sm_kabe4_VQ", 0, nullptr}, {"kd_sm_kabe6_VQ", 0, nullptr}, {"kd_sm_kao1_VQ", 0, nullptr}};
KwTexName ShelfNames[3] = {{"kd_sm_kabe3_VQ", 0, nullptr}, {"kd_sm_kabe4_VQ", 0, nullptr}, {"kd_sm_yuka1_VQ", 0, nullptr}};
KwTexName StakeNames[1] = {{"kd_sm_hasira4_VQ", 0, nullptr}};
KwTexName WellNames[3] = {{"kd_sm_ido2_VQ", 0, nullptr}, {"kd_sm_ido4_VQ", 0, nullptr}, {"kd_sm_yuka1_VQ", 0, nullptr}};
KwTexList CanoeList = {CanoeNames, 4}, PalmList = {PalmNames, 3}, ChinList = {ChinNames, 2}, Chin2List = {Chin2Names, 2},
          Chin3List = {Chin3Names, 3}, ShelfList = {ShelfNames, 3}, StakeList = {StakeNames, 1}, WellList = {WellNames, 3};

// The order in which the rotations are applied to the matrix. YOnly ignores the X and Z angles,
// both when drawing and for the land.
enum class PieceTurn { ZYX, ZXY, YOnly };

// What differs between the land pieces.
struct PieceRow {
    const char* row;
    // Multiplied by the size, plus a margin of 10, this gives the radius of the near test.
    float nearFactor;
    std::uint32_t clear;  // template flag bits cleared
    PieceTurn turn;
    // Decides whether model is read as an SmGcId or an SmCnkId, so the two fields must be changed
    // together.
    bool gc;
    int model;            // SmGcId or SmCnkId
    SmLandId land;
    KwTexList* texList;
};

// The rows are chosen by position: each ObjectSm function below passes a fixed index, so the order
// must not change.
const PieceRow Pieces[6] = {
    {"CANOE", 110.0f, 7u, PieceTurn::ZYX, true, SmGcCanoe, SmLandCanoe, &CanoeList},
    {"PALM", 87.0f, 7u, PieceTurn::ZXY, true, SmGcPalm, SmLandPalm, &PalmList},
    {"CHIN", 87.0f, 7u, PieceTurn::ZYX, false, SmCnkChin, SmLandChin, &ChinList},
    {"CHIN2", 45.0f, 3u, PieceTurn::ZYX, false, SmCnkChin2, SmLandChin2, &Chin2List},
    {"CHIN3", 39.0f, 7u, PieceTurn::ZYX, false, SmCnkChin3, SmLandChin3, &Chin3List},
    {"SHELF", 60.0f, 7u, PieceTurn::YOnly, true, SmGcShelf, SmLandShelf, &ShelfList},
};


// The piece's row travels in the task's id byte.
const PieceRow& PieceOf(const Task* task) { return Pieces[task->work->id < 6 ? task->work->id : 0]; }

void PieceExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const PieceRow& r = PieceOf(task);
    // A canoe of normal size gets a radius of 1 * 110 + 10 = 120.
    NearFlag(task->work, SlotPosition(task), SizeOf(task->work) * r.nearFactor + 10.0f);
}

void RotateZYX(KwMatrix* m, const std::int32_t* rot) {
    // Angles are narrowed to 16 bits before the test, so a full turn of 65536 counts as zero and
    // is skipped.
    if (static_cast<Angle>(rot[2])) kwRotateMatrixZ(m, static_cast<Angle>(rot[2]));
    if (static_cast<Angle>(rot[1])) kwRotateMatrixY(m, static_cast<Angle>(rot[1]));
    if (static_cast<Angle>(rot[0])) kwRotateMatrixX(m, static_cast<Angle>(rot[0]));
}

void RotateZXY(KwMatrix* m, const std::int32_t* rot) {
    if (static_cast<Angle>(rot[2])) kwRotateMatrixZ(m, static_cast<Angle>(rot[2]));
    if (static_cast<Angle>(rot[0])) kwRotateMatrixX(m, static_cast<Angle>(rot[0]));
    if (static_cast<Angle>(rot[1])) kwRotateMatrixY(m, static_cast<Angle>(rot[1]));
}

void PieceDisp(Task* task) {
    const TaskWork* w = task->work;
    const PieceRow& r = PieceOf(task);
    const float s = SizeOf(w);
    // The same bits are cleared at the end, so the setting does not reach whatever is drawn next.
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (r.turn == PieceTurn::ZYX) RotateZYX(m, w->rotation);
    else if (r.turn == PieceTurn::ZXY) RotateZXY(m, w->rotation);
    else if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(r.texList);
    if (r.gc) DrawGcModelScaled(SaltmereGc(static_cast<SmGcId>(r.model)), s);
    else DrawChunkModelScaled(SaltmereCnk(static_cast<SmCnkId>(r.model)), s);
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void PieceStart(Task* task, int index) {
    // The range check comes before any slot is claimed, so an early return leaves nothing to
    // release.
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const PieceRow& r = Pieces[index];
    // Must be stored before PieceExec or PieceDisp runs, since both find their row through it.
    w->id = static_cast<std::uint8_t>(index);
    task->exec = PieceExec;
    task->display = PieceDisp;
    task->destructor = LandSlotTaskDestruct;
    const float s = SizeOf(w);
    Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]),
                       static_cast<Angle>(w->rotation[2])};
    std::uint32_t entry = 0x20000001u;
    // Keeps the land in step with the drawing, which turns a YOnly piece about Y alone.
    if (r.turn == PieceTurn::YOnly) angles[0] = angles[2] = 0;
    if (r.turn == PieceTurn::ZXY) {
        // The palm is turned Z, X, Y; its land node turns Z, Y, X.
        KwMatrix m = kwIdentityMatrix();
        // The same three numbers mean another orientation in another order. The turn is therefore
        // built as a matrix in the drawing's order and split again into the angles the land node
        // needs.
        RotateZXY(&m, w->rotation);
        MatrixToAnglesZYX(&m, &angles[0], &angles[1], &angles[2]);
        entry = 1u;
        // This writes to the shared palm model, so it holds for all palms; each new one stores the
        // same value again.
        if (KwGcModel* palm = SaltmereGc(SmGcPalm)) palm->radius = 150.0f;
    }
    LandClaim(task, r.land, r.clear, angles, {s, s, s}, entry);
}

} // namespace

float SmPieceNearRadius(const char* row, float s) {
    // Finds the row by name and applies PieceExec's formula: PALM at size 2 gives 2 * 87 + 10 =
    // 184. An unknown name gives 0.
    for (const PieceRow& r : Pieces)
        if (std::strcmp(r.row, row) == 0) return s * r.nearFactor + 10.0f;
    return 0.0f;
}

void ObjectSmCanoe(Task* task) { PieceStart(task, 0); }
void ObjectSmPalm(Task* task) { PieceStart(task, 1); }
void ObjectSmChin(Task* task) { PieceStart(task, 2); }
void ObjectSmChin2(Task* task) { PieceStart(task, 3); }
void ObjectSmChin3(Task* task) { PieceStart(task, 4); }
void ObjectSmShelf(Task* task) { PieceStart(task, 5); }

// ---- STAKE ---------------------------------------------------------------------------------------

namespace {

void StakeDisp(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    RotateZXY(m, w->rotation);
    kwSetTextureList(&StakeList);
    // The whole part of scale.z picks the look, even or odd; fabs lets negative values work too,
    // so -3.7 becomes 3 and gives the second model.
    const int look = static_cast<int>(std::fabs(w->scale.z)) & 1;
    DrawGcModelScaled(SaltmereGc(look ? SmGcStake1 : SmGcStake0), SizeOf(w));
    kwPopMatrixStack();
}

} // namespace

void ObjectSmStake(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = StakeDisp;
    task->exec = ObjectRangeColliExec;
    task->destructor = EmptyFunc;
    const float s = SizeOf(task->work);
    // The shape is built at the piece's size, and its centre is raised by 7.25 times that size, so
    // it grows upward from the placement instead of around it.
    const CollisionShape capsule = {0, ColliFormCapsule, 0x77, 0x0C, 0x2000, {0.0f, 7.25f * s, 0.0f},
                                    2.5f * s, 7.25f * s, 0, 0, 0, 0, 0};
    ColliInit(task, &capsule, 1, 4);
}

// ---- POOL ----------------------------------------------------------------------------------------

void PoolRimShapes(float s, CollisionShape out[4]) {
    // Each row holds a wall's centre and then its three sizes. Only the level values are scaled,
    // matching PoolDisp, which leaves the height at 1. At size 2 the first wall sits at z 50 with
    // sizes 50, 4.5 and 10.
    static constexpr float rim[4][6] = {{0, 4.5f, 25, 25, 4.5f, 5},
                                        {0, 4.5f, -25, 25, 4.5f, 5},
                                        {20, 4.5f, 0, 5, 4.5f, 30},
                                        {-20, 4.5f, 0, 5, 4.5f, 30}};
    for (int i = 0; i < 4; ++i)
        out[i] = {0, ColliFormBox, 0x77, 0x0C, 0x2000, {rim[i][0] * s, rim[i][1], rim[i][2] * s},
                  rim[i][3] * s, rim[i][4], rim[i][5] * s, 0, 0, 0, 0};
}

bool PoolNear(float s, float d, float floorY, float playerY) {
    // The player must be less than 20 units above or below the floor, besides being within the
    // radius; the limits themselves count as outside.
    return d < s * 50.0f + 10.0f && floorY > playerY - 20.0f && floorY < playerY + 20.0f;
}

namespace {

void PoolFloorFollow(Task* task) {
    // Without a parent the floor keeps its last placement.
    const TaskWork* pw = task->parent ? task->parent->work : nullptr;
    if (!pw) return;
    TaskWork* w = task->work;
    w->position = pw->position;
    for (int i = 0; i < 3; ++i) w->rotation[i] = pw->rotation[i];
    w->scale = pw->scale;
}

void PoolFloorInit(Task* task) {
    // Must come first: the size and angles used below are read from the placement copied here.
    PoolFloorFollow(task);
    task->display = EmptyFunc;
    task->exec = PoolFloorExec;
    task->destructor = LandSlotTaskDestruct;
    const TaskWork* w = task->work;
    const float s = SizeOf(w);
    const Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]),
                             static_cast<Angle>(w->rotation[2])};
    // The land is scaled level but not in height, like the drawn well. It is placed once;
    // PoolFloorExec does not move the node afterwards.
    LandClaim(task, SmLandPoolFloor, 7u, angles, {s, 1.0f, s}, LandEntrySizeFlags(s * 50.0f) | 3u);
}

void PoolDisp(Task* task) {
    const TaskWork* w = task->work;
    const float s = SizeOf(w);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(&WellList);
    const KwVector scale = {s, 1.0f, s};
    DrawChunkModelScaledXYZ(SaltmereCnk(SmCnkWell), &scale);
    kwPopMatrixStack();
}

// The water inside: the stage's animated sheet, shrunk to the well's inside.
void PoolWaterDisp(Task* task) {
    const TaskWork* w = task->work;
    const float s = SizeOf(w);
    // The low 14 bits of this word are the texture number and the top two are kept. The number
    // runs from 15 to 28 with the clock, which animates the water; it is set before the model is
    // drawn.
    std::uint16_t* word = SaltmereSheetTextureWord();
    *word = static_cast<std::uint16_t>((*word & 0xC000u) | ((15u + ClockFrameCount % 14u) & 0x3FFFu));
    kwEnterChangedModel(SaltmereSheetModel());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + 7.0f, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwScaleCurrentMatrix(s, 1.0f, s);
    // The rim's walls are centred at x 20 and z 25 and are 5 thick to each side, leaving 15 and 20
    // inside. The sheet is shrunk from 150 to those values, on top of the pool's own size.
    kwScaleCurrentMatrix(15.0f / 150.0f, 1.0f, 20.0f / 150.0f);
    kwSetTextureList(SaltmereSheetTexListEntry());
    kwDrawChunkModel(SaltmereSheetModel());
    kwPopMatrixStack();
}

} // namespace

void PoolFloorExec(Task* task) {
    PoolFloorFollow(task);
    TaskWork* w = task->work;
    const float s = SizeOf(w);
    const MovableLandSlot* slot = SlotOf(task);
    const TaskWork* p1 = PlayerTaskWorks[0];
    const KwVector at = SlotPosition(task);
    bool near = false;
    // PlayerInSphere has already tested the distance with the radius PoolNear uses, so 0 is passed
    // and only the height check remains to decide. Without a slot the flag stays off.
    if (slot && p1 && PlayerInSphere(&at, s * 50.0f + 10.0f))
        near = PoolNear(s, 0.0f, slot->node.position.y, p1->position.y);
    if (near) w->flags |= 0x100;
    else w->flags &= ~0x100;
}

void ObjectSmPool(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The floor task is created first; if that fails, the pool gets neither display nor collision,
    // so no rim appears without its floor.
    if (!TaskCreateChild(TaskWithWork, PoolFloorInit, task)) return;
    task->display = PoolDisp;
    task->displayLate = PoolWaterDisp;
    task->exec = ObjectRangeColliExec;
    task->destructor = EmptyFunc;
    CollisionShape rim[4];
    PoolRimShapes(SizeOf(task->work), rim);
    ColliInit(task, rim, 4, 4);
    ColliCalcRadius(task);
}

// ---- Plants --------------------------------------------------------------------------------------

int PlantRustleStep(int frame, bool runThrough) {
    // 0 means at rest. A started rustle counts from 1 to 19 and returns to 0, and running through
    // again in the meantime does not restart it.
    if (frame != 0) return frame + 1 >= 20 ? 0 : frame + 1;
    return runThrough ? 1 : 0;
}

float PlantSwayStep(float frame, float scaleY) {
    constexpr float n = 19.0f;
    // scaleY is an offset from a speed of 1 frame per call. Frame 18.5 at normal speed becomes
    // 19.5 and wraps to 0.5.
    frame += std::fabs(scaleY + 1.0f);
    if (frame >= n) frame -= n;
    // One subtraction is not enough for a very large speed: 18 + 26 = 44 leaves 25, which is still
    // outside, so the sway restarts at 0.
    if (frame >= n) frame = 0.0f;
    return frame;
}

bool PlantPlayerInside(float dy, float d, float s, float h, float r) {
    // The height range includes its ends and reaches from 15 below the plant's foot to its scaled
    // height; the distance must be smaller than the scaled radius.
    return dy >= -15.0f && dy <= s * h && d < s * r;
}

namespace {

KwTexName SasaNames[1] = {{"dz_sm_palmetto_leaf128", 0, nullptr}};
KwTexName FlowerNames[3] = {{"dz_sm_plant_alpha128", 0, nullptr}, {"dz_sm_plant_sitabae64", 0, nullptr},
                            {"dz_sm_plant_sitabae_kuki64", 0, nullptr}};
KwTexName LeafNames[1] = {{"dz_sm_plant_happa128", 0, nullptr}};
KwTexName Plant2Names[2] = {{"dz_sm_aquaplant_kuki8", 0, nullptr}, {"dz_sm_aquaplant_short64a", 0, nullptr}};
KwTexName Plant3Names[2] = {{"dz_sm_plant_maruha64", 0, nullptr}, {"dz_sm_plant_maruha_kuki8", 0, nullptr}};
KwTexList SasaList = {SasaNames, 1}, FlowerList = {FlowerNames, 3}, LeafList = {LeafNames, 1},
          Plant2List = {Plant2Names, 2}, Plant3List = {Plant3Names, 2};

struct PlantRow {
    // Height and radius at normal size; PlantPlayerInside multiplies both by the plant's size.
    float h, r;
    bool gc;
    int models[2];
    KwTexList* texList;
};
const PlantRow Rustlers[3] = {{14.0f, 4.0f, true, {SmGcSasa0, SmGcSasa1}, &SasaList},
                              {12.0f, 7.0f, false, {SmCnkFlower0, SmCnkFlower1}, &FlowerList},
                              {6.0f, 7.0f, false, {SmCnkLeaf0, SmCnkLeaf1}, &LeafList}};

const PlantRow& RustlerOf(const Task* task) { return Rustlers[task->work->id < 3 ? task->work->id : 0]; }

void RustleExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const PlantRow& r = RustlerOf(task);
    bool through = false;
    // The player is looked at only while the plant rests, so the sound below plays once per rustle
    // and not on each frame of it.
    if (w->timer == 0) {
        const TaskWork* p = PlayerTaskWorks[0];
        const CharacterWork* cw = PlayerCharacterWorks[0];
        if (p && cw && (p->flags & 3)) {
            const float dx = p->position.x - w->position.x, dz = p->position.z - w->position.z;
            // The speed condition means that a player who stands still inside the plant does not
            // set it off.
            through = PlantPlayerInside(p->position.y - w->position.y, std::sqrt(dx * dx + dz * dz), SizeOf(w), r.h, r.r) &&
                      cw->localVelocity.x > 0.2f;
        }
        if (through) SeRequest(8, task, 0, 50);
    }
    w->timer = static_cast<std::uint16_t>(PlantRustleStep(w->timer, through));
}

// The plants' shape motions are a bend of the whole plant: it leans away and
// springs back through the motion's frames.
Angle PlantBend(float frame, float frames, int amplitude) {
    // One full sine over the motion. With 20 frames and amplitude 0x800, frame 5 leans fully one
    // way, frame 10 is upright and frame 15 leans fully the other way. The int cast lets negative
    // values wrap into a 16-bit angle.
    return static_cast<Angle>(static_cast<int>(kwGetSine(static_cast<Angle>(static_cast<int>(frame * 65536.0f / frames))) *
                                               static_cast<float>(amplitude)));
}

void RustleDisp(Task* task) {
    const TaskWork* w = task->work;
    const PlantRow& r = RustlerOf(task);
    // scale.z is a look selector here: an even whole part picks the first model, an odd one the
    // second.
    const int variant = static_cast<int>(std::fabs(w->scale.z)) % 2;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    RotateZXY(m, w->rotation);
    // Applied after the placement's rotation, so the plant bends about its own X axis however it
    // is turned.
    if (w->timer) kwRotateMatrixX(m, PlantBend(static_cast<float>(w->timer), 20.0f, 0x800));
    kwSetTextureList(r.texList);
    if (r.gc) DrawGcModelScaled(SaltmereGc(static_cast<SmGcId>(r.models[variant])), SizeOf(w));
    else DrawChunkModelScaled(SaltmereCnk(static_cast<SmCnkId>(r.models[variant])), SizeOf(w));
    kwPopMatrixStack();
}

void RustleStart(Task* task, int index) {
    if (ObjectRangeCheckDefault(task)) return;
    task->work->id = static_cast<std::uint8_t>(index);
    task->exec = RustleExec;
    // Row 0 is drawn through the normal display callback, the flower and the leaf through the
    // sorted one.
    if (index == 0) task->display = RustleDisp;
    else task->displaySorted = RustleDisp;
    task->destructor = EmptyFunc;
    task->work->timer = 0;
}

void SwayExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // For these plants scale.z is the running frame and scale.y the speed, so neither is a size.
    w->scale.z = PlantSwayStep(w->scale.z, w->scale.y);
}

void SwayDisp(Task* task) {
    const TaskWork* w = task->work;
    // The id chooses the model and its texture list together; the two must stay paired.
    const bool second = w->id == 1;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    RotateZXY(m, w->rotation);
    kwRotateMatrixZ(m, PlantBend(w->scale.z, 19.0f, 0x600));
    kwSetTextureList(second ? &Plant3List : &Plant2List);
    DrawChunkModelScaled(SaltmereCnk(second ? SmCnkPlant3 : SmCnkPlant2), SizeOf(w));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void SwayStart(Task* task, int index) {
    if (ObjectRangeCheckDefault(task)) return;
    task->work->id = static_cast<std::uint8_t>(index);
    task->exec = SwayExec;
    task->display = SwayDisp;
    task->destructor = EmptyFunc;
    // Clears whatever the placement held, so that the frame starts inside the range 0 to 19 which
    // PlantSwayStep keeps.
    task->work->scale.z = 0.0f;
}

} // namespace

// The indexes select rows of Rustlers; those of the two water plants below are compared with 1 in
// SwayDisp instead.
void ObjectSmSasa(Task* task) { RustleStart(task, 0); }
void ObjectSmFlower(Task* task) { RustleStart(task, 1); }
void ObjectSmLeaf(Task* task) { RustleStart(task, 2); }
void ObjectSmPlant2(Task* task) { SwayStart(task, 0); }
void ObjectSmPlant3(Task* task) { SwayStart(task, 1); }
