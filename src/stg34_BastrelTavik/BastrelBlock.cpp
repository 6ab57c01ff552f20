// "BLOCK" and "BLOCK2": solid cubes that slide on a schedule made of their
// placement words (BLOCK along its facing, BLOCK2 up and down), with up to two
// poison faces, each an invisible collider child ("PoisonColi") that stays at
// the block's home.
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/stg34_BastrelTavik/BastrelInternal.h"
#include "src/stg34_BastrelTavik/GlowDraw.h"

#include "graphics/kw/KwMisc.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

namespace {

// Slides solid blocks between two hazard faces, with the place worked out afresh from the frame
// counter and the placement words. BlockScheduleOf decodes the words, BlockPhase finds the point
// in the cycle, BlockOffset or Block2Offset turns it into a distance, and BlockPlace applies that
// to the home point. BlockCreate claims a land slot and the block's record and makes the
// colliders; BlockStep then moves land, camera area and riders together each frame. BlockDraw
// reads the same schedule, and BlockFree gives back what creation claimed.
constexpr const char* BlockSource = "o_bz_block";
// Marks a ground height not looked up yet. It is compared exactly, which works because the value
// is assigned and never computed.
constexpr float BlockNoGround = -1000000.0f;

// The block's own record, hung at the second work slot.
struct BlockWork {
    // The middle of the travel. Places are worked out from here and not from the last position, so
    // rounding errors do not add up.
    KwVector home;
    CameraSetRow* cameraArea;
    MovableLandSlot* land;
    float ground;  // cached ground height under BLOCK
    bool vertical; // BLOCK2
};
BlockWork* BlockWorkOf(Task* task) { return reinterpret_cast<BlockWork*>(task->velocityWork); }

// The low byte of this word is the schedule's phase offset, so it is masked off: 0x4080 faces
// 0x4000 and starts half a cycle on.
Angle BlockFacing(const TaskWork* w) { return w->rotation[1] & 0xFF00; }

// BLOCK's face shapes (BLOCK2's are these turned to face downward).
struct BlockFaceRow {
    std::uint8_t attack;
    std::uint32_t flags;
    KwVector centre;
    float a, b, c;
};
constexpr BlockFaceRow BlockFaceRows[6] = {
    {0x0c, 0x2000u, {0.0f, 0.0f, 26.0f}, 17.0f, 17.0f, 25.0f},
    {0x22, 0x2400u, {0.0f, 0.0f, 25.0f}, 15.0f, 15.0f, 25.1f},
    {0x0c, 0x2000u, {0.0f, 17.5f, 2.5f}, 20.0f, 2.5f, 7.5f},
    {0x0c, 0x2000u, {0.0f, -17.5f, 2.5f}, 20.0f, 2.5f, 7.5f},
    {0x0c, 0x2000u, {17.5f, 0.0f, 2.5f}, 2.5f, 20.0f, 7.5f},
    {0x0c, 0x2000u, {-17.5f, 0.0f, 2.5f}, 2.5f, 20.0f, 7.5f},
};

// One face's six shapes scaled by k. BLOCK2's table maps (x, y, z) to (x, -z, y)
// (facing down) and, for the upper face, negates y again.
void BlockFaceShapes(CollisionShape out[6], float k, bool vertical, bool upper) {
    for (int i = 0; i < 6; ++i) {
        const BlockFaceRow& r = BlockFaceRows[i];
        KwVector centre = r.centre;
        float a = r.a, b = r.b, c = r.c;
        if (vertical) {
            // Turning the shape swaps depth and height, so the extents must swap with the centre:
            // (0, 0, 26) with 17, 17, 25 becomes (0, -26, 0) with 17, 25, 17, and the upper face
            // has its centre at +26.
            centre = {r.centre.x, -r.centre.z, r.centre.y};
            b = r.c;
            c = r.b;
            if (upper) centre.y = -centre.y;
        }
        out[i] = BzShape(3, 0x77, r.attack, r.flags, {centre.x * k, centre.y * k, centre.z * k}, a * k, b * k, c * k);
    }
}

KwVector BlockPlace(const TaskWork* w, const BlockWork* b, float offset) {
    KwVector p = b->home;
    if (b->vertical) {
        p.y += offset;
    } else {
        const Angle facing = BlockFacing(w);
        p.x += kwGetSine(facing) * offset;
        p.z += kwGetCosine(facing) * offset;
    }
    return p;
}

float BlockOffsetOf(const TaskWork* w, bool vertical) {
    const BlockSchedule s = BlockScheduleOf(w);
    return vertical ? Block2Offset(s, ClockFrameCount) : BlockOffset(s, ClockFrameCount);
}

// The sign of `along` chooses which way an upright face is tipped; `turn` counts only for the
// horizontal block.
void BlockFaceDraw(float k, float along, Angle turn, bool vertical) {
    kwPushMatrixStack();
    if (vertical) kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, along, 0.0f);
    else kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, along);
    if (vertical) kwRotateMatrixX(kwGetCurrentMatrix(), along < 0.0f ? 16384 : -16384);
    else kwRotateMatrixY(kwGetCurrentMatrix(), turn);
    kwScaleCurrentMatrix(k, k, k);
    BzDrawWithBits(BzModel::PoisonFace, 0x2400u);
    kwPopMatrixStack();
}

void BlockDraw(Task* task) {
    const TaskWork* w = task->work;
    BlockWork* b = BlockWorkOf(task);
    if (!b) return;
    const BlockSchedule s = BlockScheduleOf(w);
    const std::uint32_t flags = static_cast<std::uint32_t>(w->rotation[2]);
    const float half = w->scale.z * 0.5f;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), b->home.x, b->home.y, b->home.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), BlockFacing(w));
    // The faces hang on the home point, half of scale z to either side, so they stand still while
    // the block passes between them.
    if (!(flags & 0x1000)) BlockFaceDraw(s.k, b->vertical ? -half : half, 0x8000, b->vertical);
    if (!(flags & 0x100)) BlockFaceDraw(s.k, b->vertical ? half : -half, 0, b->vertical);
    kwPopMatrixStack();

    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), BlockFacing(w));
    kwPushMatrixStack();
    if (b->vertical) {
        // The model is turned over with the reversed flag, so that it points along its travel in
        // both directions.
        if (s.reversed) kwRotateMatrixX(kwGetCurrentMatrix(), 0x8000);
    } else {
        kwRotateMatrixX(kwGetCurrentMatrix(), s.reversed ? 16384 : -16384);
    }
    kwScaleCurrentMatrix(s.k, s.k, s.k);
    BzDrawWithBits(b->vertical ? BzModel::Block2 : BzModel::Block, 0x2400u);
    kwPopMatrixStack();
    // The two glow faces, front and back along the facing, flash on the block's own rhythm.
    kwScaleCurrentMatrix(s.k, s.k, s.k);
    const std::int32_t period = BlockGlowPeriod(s);
    const float levels[2] = {BlockGlowLevel(ClockFrameCount, 0, period),
                             BlockGlowLevel(ClockFrameCount, static_cast<std::int32_t>(period * 0.4f), period)};
    for (int i = 0; i < 2; ++i) {
        if (levels[i] < 0.0f) continue;
        const float colour[4] = {levels[i], levels[i], levels[i], levels[i]};
        kwPushMatrixStack();
        if (i == 1) kwRotateMatrixY(kwGetCurrentMatrix(), 0x8000);
        DrawChunkModelColored(BzGlowFaceModel(), colour);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();

    if (!b->vertical && (flags & 15) % 3 == 1) {
        // Looked up once, on the first draw, from just below the block's underside at 15 k. The
        // patch then follows the block in x and z but keeps this height.
        if (b->ground == BlockNoGround)
            b->ground = LandGroundHeight(w->position.x, w->position.y - 30.0f * s.k * 0.5f - 0.01f, w->position.z, nullptr);
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, b->ground + 0.01f, w->position.z);
        kwScaleCurrentMatrix(s.k, s.k, s.k);
        BzModelDraw(BzModel::GroundPatch);
        kwPopMatrixStack();
    }
}

void BlockCreate(Task* task, bool vertical) {
    TaskWork* w = task->work;
    BlockWork* b = BlockWorkOf(task);
    const KwVector home = b ? b->home : BzPosition(w);
    {
        // BlockPlace needs a record, and none is allocated yet, so a temporary one carries the
        // home point and the axis.
        BlockWork probe = {home, nullptr, nullptr, BlockNoGround, vertical};
        const KwVector at = BlockPlace(w, &probe, BlockOffsetOf(w, vertical));
        w->position = {at.x, at.y, at.z};
    }
    if (BzOutOfRange(task)) return;
    const BlockSchedule s = BlockScheduleOf(w);
    // Without a land slot the block would be a picture nobody can stand on: it
    // stays out until a slot is free.
    MovableLandSlot* land = BzLandAdd(task, BzBlockLand(), BzPosition(w), BlockFacing(w), s.k);
    if (!land) return;
    b = static_cast<BlockWork*>(MemCalloc(1, sizeof(BlockWork), BlockSource, 1));
    // The destructor is not attached yet, so the land slot claimed above has to be released here
    // or it would stay taken.
    if (!b) {
        LandObjectTaskRelease(task, land);
        return;
    }
    b->home = home;
    b->land = land;
    b->ground = BlockNoGround;
    b->vertical = vertical;
    task->velocityWork = reinterpret_cast<VelocityWork*>(b);
    task->exec = vertical ? Block2Exec : BlockExec;
    task->display = BlockDraw;
    task->destructor = BlockFree;
    // Just inside the half side of 15 k that the solid block has.
    const float e = 14.9f * s.k;
    const CollisionShape cube = BzShape(3, 0x77, 0x0c, 0x2000u, {0, 0, 0}, e, e, e);
    ColliInit(task, &cube, 1, 4);
    ColliCalcRadius(task);
    const std::uint32_t flags = static_cast<std::uint32_t>(w->rotation[2]);
    if (flags & 0x10) {
        // The factor is the square root of 3, so this is the diagonal of a cube of side 30 k:
        // about 52 for k = 1.
        const float r = 30.0f * s.k * 1.7320508f;
        const float values[10] = {0.0f, w->position.x, w->position.y, w->position.z, 0.0f, 0.0f, 0.0f, r, r, r};
        std::uint32_t words[10];
        // The area takes raw words, so the floats are copied as bits; an ordinary conversion would
        // round them to integers. The first word is a true integer and is therefore written
        // afterwards.
        std::memcpy(words, values, sizeof words);
        words[0] = 1;
        b->cameraArea = CameraAddCollisionArea(words);
    }
    if (!(flags & 0x1000)) {
        const float half = w->scale.z * 0.5f;
        const Angle facing = BlockFacing(w);
        for (int i = 0; i < 2; ++i) {
            Task* child = TaskCreateChild(TaskWithWork, PoisonColi, task);
            if (!child) break;  // the block slides on without that face's hazard
            child->destructor = EmptyFunc;
            // The signs match the drawn faces: the upright block has its first collider below home
            // and its second above, the other one ahead and then behind along the facing.
            const float along = i == 0 ? half : -half;
            KwVector at = home;
            if (vertical) {
                at.y -= along;
            } else {
                at.x += kwGetSine(facing) * along;
                at.z += kwGetCosine(facing) * along;
            }
            child->work->position = {at.x, at.y, at.z};
            child->work->rotation[1] = vertical ? facing : (i == 0 ? facing : (facing ^ 0x8000));
            CollisionShape shapes[6];
            BlockFaceShapes(shapes, s.k, vertical, vertical && i == 1);
            ColliInit(child, shapes, 6, 4);
        }
    }
}

void BlockStep(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    BlockWork* b = BlockWorkOf(task);
    if (!b) return;
    const BlockSchedule s = BlockScheduleOf(w);
    const KwVector next = BlockPlace(w, b, BlockOffsetOf(w, b->vertical));
    const std::uint32_t phase = BlockPhase(s, ClockFrameCount);
    KwVector move = {0.0f, 0.0f, 0.0f};
    // The displacement has to be taken before the position is overwritten. It stays zero at phase
    // 0 and from 4m on, because there the block jumps back to the start of its travel: BLOCK at
    // 4m, BLOCK2 at 0. Passing that jump on would fling a rider the length of the path.
    if (phase >= 1 && phase < 4 * s.m) move = {next.x - w->position.x, next.y - w->position.y, next.z - w->position.z};
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (int p = 0; p < 2; ++p) carry->player[p].displacement = move;
    w->position = {next.x, next.y, next.z};
    if (b->cameraArea) b->cameraArea->SetV(4, next);
    if (b->land) b->land->node.position = next;
    if (PlayerInSphere(&next, 57.5f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
    ColliRegister(task);
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (p1) {
        const float dx = p1->position.x - next.x, dy = p1->position.y - next.y, dz = p1->position.z - next.z;
        // Compares squares, which spares the root; the distance is measured to the first player
        // alone.
        if (dx * dx + dy * dy + dz * dz < 200.0f * 200.0f) SeRequestOnTaskTimed(task, 1, 75, 15);
    }
}

} // namespace

BlockSchedule BlockScheduleOf(const TaskWork* w) {
    BlockSchedule s;
    // A rotation word of 0x0F05 gives m = 15 and w = 5: 60 frames of movement and 20 of rest.
    s.m = (static_cast<std::uint32_t>(w->rotation[0]) >> 8) & 0xFF;
    s.w = static_cast<std::uint32_t>(w->rotation[0]) & 0xFF;
    s.q = static_cast<std::uint32_t>(w->rotation[1]) & 0xFF;
    s.k = w->scale.x + 1.0f;
    s.extra = w->scale.z;
    const float whole = std::trunc(std::fabs(w->scale.y));
    // The bound comes before the cast, since converting a float too large for the integer type is
    // undefined; a NaN fails the comparison as well and counts as not reversed. A scale y of 3.7
    // or -3.7 has the whole part 3 and reverses the block.
    s.reversed = whole < 4.0e9f && (static_cast<std::uint32_t>(whole) & 1u) != 0;
    return s;
}

std::uint32_t BlockPhase(const BlockSchedule& s, std::uint32_t frame) {
    const std::uint32_t cycle = 4 * s.m + 4 * s.w;
    // A cycle of length 0 has no schedule: the block rests.
    if (cycle == 0) return 0;
    // Summed as doubles, so a large frame number plus the offset cannot wrap. With a cycle of 80
    // and q = 128 the offset is 40, and frame 50 gives 90, which is phase 10.
    const double shifted = std::trunc(static_cast<double>(frame) + (s.q * 256.0 / 65536.0) * cycle);
    return static_cast<std::uint32_t>(std::fmod(shifted, static_cast<double>(cycle)));
}

float BlockOffset(const BlockSchedule& s, std::uint32_t frame) {
    // The extra 60 k carries the block past both faces. For k = 1, extra 60 and m = 15 the faces
    // are at 30 and -30 and the offset runs from 60 through 0 at phase 30 to -58 at phase 59, then
    // returns to 60 for the rest.
    const float travel = 2.0f * 30.0f * s.k + s.extra;
    const float h = travel * 0.5f;
    const std::uint32_t phase = BlockPhase(s, frame);
    float offset = h;
    // With m = 0 no phase is below 4m, so the division by zero is not reached and the block rests
    // at h.
    if (phase < 4 * s.m) offset = h - (travel / static_cast<float>(4 * s.m)) * static_cast<float>(phase);
    return s.reversed ? -offset : offset;
}

float Block2Offset(const BlockSchedule& s, std::uint32_t frame) {
    const float travel = 30.0f * s.k + s.extra;
    const float h = travel * 0.5f;
    const std::uint32_t phase = BlockPhase(s, frame);
    float offset = h;
    // Runs from -h up to h, the opposite way to BlockOffset, and so rests where it arrives. With k
    // = 1, extra 60 and m = 15 it goes from -45 in steps of 1.5 and waits at 45.
    if (phase < 4 * s.m) offset = (travel / static_cast<float>(4 * s.m)) * static_cast<float>(phase) - h;
    return s.reversed ? -offset : offset;
}

std::int32_t BlockGlowPeriod(const BlockSchedule& s) {
    // No travel (scale z 0) or no movement gives no usable period: 1.
    const double p = std::trunc(30.0 * std::fabs(s.k) * 4.0 * s.m / std::fabs(s.extra));
    // Catches the infinity or NaN from dividing by zero and keeps the cast in range. In the usual
    // case k = 1, m = 15 and extra 60 give 30 * 4 * 15 / 60 = 30 frames.
    if (!std::isfinite(p) || p < 1.0 || p > 1.0e9) return 1;
    return static_cast<std::int32_t>(p);
}

float BlockGlowLevel(std::uint32_t frame, std::int32_t start, std::int32_t period) {
    if (period < 1) period = 1;
    const std::int32_t t = static_cast<std::int32_t>(frame % static_cast<std::uint32_t>(period));
    std::int32_t a = static_cast<std::int32_t>(0.1 * period);
    std::int32_t b = static_cast<std::int32_t>(0.3 * period);
    // At least one frame each, so that a short period cannot make the ramps divide by zero.
    if (a < 1) a = 1;
    if (b < 1) b = 1;
    const std::int32_t s = start;
    // For period 30 and start 0, a is 3 and b is 9: the level is 0, 0.3, 0.6 at t = 0 to 2, then 1
    // up to t = 11, then 0.9, 0.6, 0.3, and from t = 15 on the face is not drawn.
    if (t >= s && t < s + a) return 0.9f * static_cast<float>(t - s) / static_cast<float>(a);
    if (t >= s + a && t < s + a + b) return 1.0f;
    if (t >= s + a + b && t < s + 2 * a + b) return 0.9f * static_cast<float>(s + 2 * a + b - t) / static_cast<float>(a);
    return -1.0f;
}

void BlockInit(Task* task) { BlockCreate(task, false); }
void Block2Init(Task* task) { BlockCreate(task, true); }
void BlockExec(Task* task) { BlockStep(task); }
void Block2Exec(Task* task) { BlockStep(task); }

void PoisonColi(Task* task) { ColliRegister(task); }

void BlockFree(Task* task) {
    BlockWork* b = BlockWorkOf(task);
    if (!b) return;
    // Clears the word that creation set to 1. The area and the land slot are reached through the
    // record, so both must be dealt with before it is freed.
    if (b->cameraArea) b->cameraArea->words[0] = 0;
    LandObjectTaskRelease(task, b->land);
    MemFree(b, BlockSource, 2);
    // With the slot empty, a later call to BlockStep, BlockDraw or this function finds no record
    // and returns.
    task->velocityWork = nullptr;
}
