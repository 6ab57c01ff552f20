// The paperweight crusher: a heavy block of land that hangs above the floor,
// drops, bounces a little and rises again. Players ride on it; one caught
// under the falling block is put on its top. Its drop is tied to nothing (a
// stamp), to a player under it (a trap) or to a switch.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

// Moves a block of land up and down above a base position that itself stays put. CrusherStep
// changes the record's height, cycling subMode through top, falling, down and rising. CrusherExec
// then derives the block's top from that height and passes it to the land node, the carried
// players and the collision shapes, so the step has to come first. Drawing and the shadow read the
// same height. ObjectCrusher makes the record, and CrusherDestruct frees it together with the land
// and texture it holds.
struct CrusherWork {
    // Distance of the block above its resting place: 0 is landed, topHeight is fully raised.
    float height;
    float topHeight;
    // Level of the lower collision box relative to the base; it is set to 0 or below.
    float landing;
    // Added to the height per step while falling or bouncing, so negative means down; rising uses
    // a fixed 0.5 instead.
    float speed;
    GimLandNode land;
    TopViewTexture shade;  // the block's outline from above, cast on the floor below
};

namespace {

const char CrusherSourceFile[] = "Crusher";
// Distance from the middle to a corner of the unscaled 40 by 40 block, 20 times the root of 2.
constexpr float CrusherBlockReach = 28.2843f;

LandBoxModel CrusherLandBox;
bool CrusherLandBuilt = false;

// Shape 0 stays on and follows the block. Shapes 1 and 2, at the block and at the landing level,
// are on only during the fall; CrusherPin depends on index 1.
const CollisionShape CrusherShapes[3] = {
    {0, ColliFormSphere, 0x77, 0, 0, {0, 20, 0}, 6.0f, 0, 0, 0, 0, 0, 0},
    {0, ColliFormBox, 0x70, 0xE3, 0x400, {0, 7.5f, 0}, 20.0f, 7.5f, 20.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0, 0, {0, -8.5f, 0}, 20.0f, 7.5f, 20.0f, 0, 0, 0, 0},
};

CrusherWork* CrusherOf(Task* task) { return StageRecordOf<CrusherWork>(task); }
// Mode 0 drops by itself, 1 waits for a player, 2 does so while its switch is off and stays up
// while it is on, 3 drops while its switch is off.
int CrusherMode(const TaskWork* w) { return w->rotation[0] & 3; }
bool CrusherSwitchOn(const TaskWork* w) { return (SwitchTable[w->rotation[2] & 0x1F] & SwitchOn) != 0; }
float CrusherSteps(float v) { return std::fmax(0.0f, std::fmin(300.0f, v)); }
float CrusherReach(const TaskWork* w) { return (std::fmax(w->scale.x, w->scale.z) + 1.0f) * CrusherBlockReach; }

bool CrusherPlayerIn(Task* task, int p, float margin, float height, bool needGround) {
    const TaskWork* pw = PlayerTaskWorkAt(p);
    if (!pw || (needGround && !(pw->flags & 3))) return false;
    const KwVector at = {pw->position.x, pw->position.y, pw->position.z};
    return CrusherInArea(task, &at, margin, height);
}

bool CrusherTrapHolds(Task* task, bool needGround) {
    return CrusherPlayerIn(task, 0, 20.0f, 1000.0f, needGround) || CrusherPlayerIn(task, 1, 20.0f, 1000.0f, needGround);
}

void CrusherShapeOn(Task* task, int n, bool on) {
    if (on) ColliShapeEnable(task, n);
    else ColliShapeDisable(task, n);
}

void CrusherLand(Task* task, CrusherWork* c) {
    TaskWork* w = task->work;
    c->height = 0.0f;
    w->subMode = CrusherDown;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    DustPtclBoxRingFast(&at, 20.0f * (w->scale.x + 1.0f) - 5.0f, 20.0f * (w->scale.z + 1.0f) - 5.0f, w->rotation, 3.0f,
                        1.4f, 0.4f);
    const float sx = 40.0f * (w->scale.x + 1.0f), sz = 40.0f * (w->scale.z + 1.0f);
    // Shakes players within one and a half diagonals: an unscaled block has sides of 40, a
    // diagonal of 56.6 and a range of 84.9.
    const float shake = 1.5f * std::sqrt(sx * sx + sz * sz);
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorkAt(p);
        if (!pw) continue;
        const float dx = pw->position.x - at.x, dy = pw->position.y - at.y, dz = pw->position.z - at.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < shake) VibRequest(p, 0, 20, 5);
    }
    w->timer = 0;
    // The boxes serve the fall alone; left on, shape 1 would go on catching players for
    // CrusherPin.
    CrusherShapeOn(task, 1, false);
    CrusherShapeOn(task, 2, false);
    const float sound[3] = {at.x, at.y, at.z};
    SeRequestAt(0x1004, sound, nullptr, 0, 50);
}

void CrusherStep(Task* task, CrusherWork* c) {
    TaskWork* w = task->work;
    const int mode = CrusherMode(w);
    const bool on = CrusherSwitchOn(w);
    const bool trap = mode == 1 || (mode == 2 && !on);
    switch (w->subMode) {
    case CrusherTop:
        if (mode == 0 || (mode == 3 && !on)) {
            c->landing = 0.0f;
            w->subMode = CrusherFalling;
        } else if (mode == 2 && on) {
            c->landing = 0.0f;
            // A block held by its switch waits in the rising state, where its height is capped,
            // instead of at the top.
            w->subMode = CrusherRising;
        } else if (trap) {
            for (int p = 0; p < 2; ++p) {
                // The trap springs only for a player on the ground; while rising or waiting below,
                // one in the air counts too.
                if (!CrusherPlayerIn(task, p, 20.0f, 1000.0f, true)) continue;
                // Only levels below the base count.
                c->landing = std::fmin(0.0f, PlayerTaskWorkAt(p)->position.y - w->position.y);
                w->subMode = CrusherFalling;
                break;
            }
        }
        break;
    case CrusherRising:
        c->height += 0.5f;
        if (mode == 2 && on) {
            c->height = std::fmin(c->height, c->topHeight);
        } else if (trap && CrusherTrapHolds(task, false)) {
            w->subMode = CrusherFalling;
        } else if (c->height > c->topHeight) {
            c->height = c->topHeight;
            w->subMode = CrusherTop;
        }
        break;
    case CrusherFalling:
        // The height moves by the old speed first, so a drop from rest starts one step later. The
        // speed then runs 0, -0.2, -0.398 and levels off towards -25, where the drag of 0.008
        // equals the pull of 0.2.
        c->height += c->speed;
        c->speed = c->speed * 0.992f - 0.2f;
        if (c->height >= 0.0f) {
            CrusherShapeOn(task, 1, true);
            CrusherShapeOn(task, 2, true);
            const KwVector top = {0.0f, c->height + 7.5f, 0.0f}, low = {0.0f, c->landing - 8.5f, 0.0f};
            ColliShapeSetCentre(task, 1, &top);
            ColliShapeSetCentre(task, 2, &low);
        } else {
            CrusherLand(task, c);
        }
        break;
    case CrusherDown: {
        // The fall speed carries over from landing and becomes the bounce: -5 turns into -5.125,
        // the height goes below 0, and the block leaves upward at 1.54. The height term pulls it
        // back harder the higher it gets.
        c->speed = c->speed * 0.985f - 0.2f - 0.3f * c->height;
        c->height += c->speed;
        if (c->height < 0.0f) {
            c->height = 0.0f;
            c->speed = std::fabs(c->speed) * 0.3f;
        }
        // 51 steps pass before the block may rise; from then on the condition is tested each step.
        if (w->timer < 51) {
            ++w->timer;
            break;
        }
        bool rise = true;
        if (mode == 2) rise = on;
        else if (mode == 1) rise = !CrusherTrapHolds(task, false);
        if (rise) {
            // The falling state starts from whatever speed is stored, so clearing it here makes
            // the next drop begin from rest.
            c->speed = 0.0f;
            c->height = 0.0f;
            w->subMode = CrusherRising;
        }
        break;
    }
    default: w->subMode = CrusherTop; break;
    }
}

// A player under the falling block goes onto its top instead of inside it.
void CrusherPin(Task* task, float topY) {
    const TaskWork* w = task->work;
    // Bit 0x100 of rotation[0] turns this off.
    if ((w->rotation[0] & 0x100) || !w->collision) return;
    for (int i = 0; i < ColliHitCount(task); ++i) {
        const CollisionHit* hit = ColliGetHit(task, i);
        if (!hit || hit->otherShape < 0) break;
        if (hit->myShape != 1 || !hit->other) continue;
        const int p = PlayerIndexOfTask(hit->other);
        TaskWork* pw = PlayerTaskWorkAt(p);
        if (p < 0 || !pw) continue;
        const KwVector at = {pw->position.x, pw->position.y, pw->position.z};
        // The area is measured from the base, not the moving block, so only a player within 20
        // units of the base level is moved.
        if (!CrusherInArea(task, &at, 10.0f, 20.0f)) continue;
        KwVector before = at;
        PlayerGetHistory(p, 1, &before, nullptr);
        const KwVector onTop = {before.x, topY, before.z};
        // The history entry and the task's position get the same point, so the two agree after the
        // jump.
        PlayerSetHistoryPosition(p, &onTop, 0);
        pw->position = {onTop.x, onTop.y, onTop.z};
    }
}

} // namespace

float CrusherHeight(Task* crusher) {
    const CrusherWork* c = CrusherOf(crusher);
    return c ? c->height : 0.0f;
}
float CrusherTopHeight(Task* crusher) {
    const CrusherWork* c = CrusherOf(crusher);
    return c ? c->topHeight : 0.0f;
}
float CrusherLandingLevel(Task* crusher) {
    const CrusherWork* c = CrusherOf(crusher);
    return c ? c->landing : 0.0f;
}

bool CrusherInArea(Task* crusher, const KwVector* point, float margin, float height) {
    const TaskWork* w = crusher->work;
    const float dx = w->position.x - point->x, dy = w->position.y - point->y, dz = w->position.z - point->z;
    const float a = -GimRadians(w->rotation[1]);
    // The offset is turned by minus the yaw into the block's own axes; at a quarter turn x becomes
    // -dz and z becomes dx. The sign is lost in fabs, so it makes no difference that the offset
    // runs from point to crusher.
    const float x = dx * std::cos(a) + dz * std::sin(a), z = -dx * std::sin(a) + dz * std::cos(a);
    return std::fabs(x) < 20.0f * (w->scale.x + 1.0f) + margin && std::fabs(dy) < height &&
           std::fabs(z) < 20.0f * (w->scale.z + 1.0f) + margin;
}

void ObjectCrusher(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    CrusherWork* c = StageRecordMake<CrusherWork>(task, CrusherSourceFile);
    if (!c) return;
    if (!task->extraWork) task->extraWork = TaskAllocWork3();
    GimmickModelsBuild();
    task->exec = CrusherExec;
    task->display = CrusherDisplay;
    task->displayShade = CrusherShade;
    task->destructor = CrusherDestruct;
    w->subMode = CrusherTop;
    w->scale.x = CrusherSteps(w->scale.x);
    w->scale.z = CrusherSteps(w->scale.z);
    // The sign of scale.y is ignored: -20 and 20 both give 50.
    c->topHeight = std::fabs(w->scale.y) + 30.0f;
    c->height = c->topHeight;
    c->speed = 0.0f;
    TopViewTexCreate(&c->shade, 32);
    // One land box is built for all crushers; the node's scale gives each its size.
    if (!CrusherLandBuilt) {
        CrusherLandBox.BuildCentred(20.0f, -20.0f, 0.0f, 20.0f, CrusherBlockReach);
        CrusherLandBuilt = true;
    }
    const KwVector at = {w->position.x, w->position.y + 20.0f + c->height, w->position.z};
    c->land.Add(task, &CrusherLandBox, 0x8000001u | GimLandSizeClass(CrusherReach(w) + 10.0f), at,
                static_cast<Angle>(w->rotation[1]), 0, {w->scale.x + 1.0f, 1.0f, w->scale.z + 1.0f});
    ColliInit(task, CrusherShapes, 3, 4);
    if (CollisionRecord* rec = w->collision) {
        for (int n = 1; n <= 2; ++n) {
            rec->shapes[n].a = 20.0f * (w->scale.x + 1.0f);
            rec->shapes[n].c = 20.0f * (w->scale.z + 1.0f);
        }
    }
    CrusherShapeOn(task, 1, false);
    CrusherShapeOn(task, 2, false);
    w->rotation[0] &= 0x103;
    w->rotation[2] &= 0x10FF;
}

void CrusherExec(Task* task) {
    TaskWork* w = task->work;
    if (ObjectRangeCheckDefault(task)) return;
    CrusherWork* c = CrusherOf(task);
    // During a freeze the block stands still, but the land, carry and collision updates below go
    // on.
    if (GameFreeze) CrusherShapeOn(task, 1, false);
    else CrusherStep(task, c);
    const float topY = w->position.y + 20.0f + c->height;
    if (c->land.slot) {
        KwObject& node = c->land.slot->node;
        // Taken before the node moves, since its old height is needed: a top going from 50 to 47
        // carries the players by -3.
        if (CarryRecords* carry = CarryRecordsOf(task))
            for (CarryRecord& r : carry->player) r.displacement = {0.0f, topY - node.position.y, 0.0f};
        node.position.y = topY;
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, CrusherReach(w) + 32.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
    const KwVector centre = {0.0f, c->height + 20.0f, 0.0f};
    ColliShapeSetCentre(task, 0, &centre);
    CrusherPin(task, topY);
    ColliCalcRadius(task);
    ColliRegister(task);
}

void CrusherDisplay(Task* task) {
    const TaskWork* w = task->work;
    const CrusherWork* c = CrusherOf(task);
    if (!w || !c) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + c->height + 20.0f, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    SetDrawControlFlags(0x2400);
    GimTexSet(GimTex::CrusherBlock);
    // Drawn before the scale is applied, so the top keeps its size while lamps and body stretch.
    GimDraw(GimCnk::CrusherTop);
    ClearDrawControlFlags(0x2400);
    kwScaleCurrentMatrix(w->scale.x + 1.0f, 1.0f, w->scale.z + 1.0f);
    GimTexSet(GimTex::CrusherLamp);
    const int mode = CrusherMode(w);
    if ((mode == 2 || mode == 3) && CrusherSwitchOn(w)) {
        // Held by its switch: both lamps dark.
        CnkModelDrawTint(0xFF101010u, GimChunk(GimCnk::CrusherLamp0));
        CnkModelDrawTint(0xFF202020u, GimChunk(GimCnk::CrusherLamp1));
    } else {
        const float pulse = 0.5f + 0.5f * std::sin(GimRadians(static_cast<std::int32_t>(GameFrameCount * 0x900u)));
        CnkModelDrawTint(ColorLerp(0xFF101010u, 0xFFFFFFFFu, pulse), GimChunk(GimCnk::CrusherLamp0));
        CnkModelDrawTint(ColorLerp(0xFF202020u, 0xFFFFFFFFu, BlinkFadeRatio(30, 5, 15)), GimChunk(GimCnk::CrusherLamp1));
    }
    SetDrawControlFlags(0x2400);
    GimTexSet(GimTex::CrusherBody);
    GimDraw(GimCnk::CrusherBody);
    ClearDrawControlFlags(0x2400);
    kwPopMatrixStack();
}

void CrusherShade(Task* task) {
    // The block rendered from straight above into its own small texture,
    // which a point light casts onto the floor below as its outline.
    const TaskWork* w = task->work;
    CrusherWork* c = CrusherOf(task);
    if (!w || !c || !c->shade.target) return;
    const float sx = w->scale.x + 1.0f, sz = w->scale.z + 1.0f;
    // For an unscaled block r is 1.414, so 20 * r is the distance to its corner, 28.28.
    const float r = std::sqrt(sx * sx + sz * sz);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    TopViewTexRenderBegin(&c->shade, 1.05f * r, 1.0f, 0.0f, &at);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + c->height + 20.0f, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwScaleCurrentMatrix(sx, 1.0f, sz);
    GimTexSet(GimTex::CrusherBody);
    kwDrawGcModel(GimGcModel(GimGc::CrusherBody));
    kwPopMatrixStack();
    TopViewTexRenderEnd();
    PointLightAdd(&at, 2, 20.0f * r, &c->shade.light, 0, &c->shade.projection);
}

void CrusherDestruct(Task* task) {
    if (CrusherWork* c = CrusherOf(task)) {
        // Both live inside the record, so they go before it is freed.
        TopViewTexRelease(&c->shade);
        c->land.Remove(task);
    }
    StageRecordFree(task, CrusherSourceFile);
}
